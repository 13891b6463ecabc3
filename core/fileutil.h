// Whole text files, table copies and tables serialised as text, by name for the modules and the
// stored formats that need them. Every file name is a DOS name (runtime/sys/paths.h): called from
// stored text, a name outside the data tree or a hidden place (the installation secret) reads as
// refused, never as the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

// READFILE: the whole file as one text, NUL characters dropped, trailing blanks trimmed. A file
// that cannot be opened shows "Open file <name> error Dos error <code>" and ends the program
// through its normal exit (in-use entries and the firm's flag put right); a place stored text may
// not reach gives "" with that message instead.
std::string READFILE(std::string_view file);
// AREADFILE: the file's lines; a carriage return or a line feed ends a line, empty lines are
// dropped, NUL characters dropped. Open failures as READFILE.
std::vector<std::string> AREADFILE(std::string_view file);
// WRITFILE: the trimmed text as the whole file (no line break), written beside it and renamed into
// place; false, with the reason on the message line, when the write fails.
bool WRITFILE(std::string_view file, std::string_view text);
// APPENDFILE: every record of the table open as source appended to the one open as target, the
// fields of the same name copied; committed. False when either alias is not open.
bool APPENDFILE(std::string_view target, std::string_view source);
// FILESIZE: the size in bytes, 0 when missing.
int64_t fileSizeOrZero(std::string_view file);
// GETFIELD: whether the current table has a field of that name.
bool GETFIELD(std::string_view name);

// DBFTOSTR: the table as text: the structure (fields joined by "!", each name, type, width and
// decimals joined by chr(23)), "$", the records (joined by chr(24), values by chr(23): numbers in
// their decimals without leading blanks, dates as displayed, the rest trimmed), then "$" + extra1
// and "$" + extra2 when given. A missing table shows its name + " .not. found" and gives "";
// the caller's tables stay as they were.
std::string DBFTOSTR(std::string_view file, const std::optional<std::string>& extra1 = {},
                     const std::optional<std::string>& extra2 = {});
// STRTODBF: creates the table from the structure part of text and appends its records; extra1
// and extra2 receive the extra texts. A malformed text (unknown type, width or decimals out of
// range, a duplicate or bad field name, a record with more values than fields) or a table open
// here or elsewhere is refused with a message and nothing is created: the refusal text comes
// back in *why and the result is false.
bool STRTODBF(std::string_view file, std::string_view text, std::string* extra1, std::string* extra2,
              std::string* why = nullptr);

// CSV_ID: "A", the codes of the first two characters in three digits each, the last three
// characters ("cA001" gives "A099065001"); SYSTEM_ID turns it back.
std::string CSV_ID(std::string_view id);
std::string SYSTEM_ID(std::string_view text);

// WINDOWXP: whether the system folder (systemroot, default C:\WINDOWS) holds
// system32\wbem\wmic.exe; version gets the environment's "os".
bool WINDOWXP(std::string* version);

}  // namespace kx
