// The audit log: every bill, voucher, godown and narration row that is written or given up is
// copied as one text line ("|" between its parts) into the day file DATELOG of the firm's backup
// folder, lines parted by a single carriage return. Also the small text-file and folder helpers
// that go with it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace kx {

// The audit line of the current record of the selected table: O_PRG, alias, time "hh:mm:ss",
// record number, action letter ("N" new, "O" old version, "D" given up, "A" added), then every
// field in table order (numbers in their width and decimals without leading blanks, dates as
// displayed, other fields trimmed).
std::string auditLine(std::string_view action);

// GETLOGS: adds to lines (an array, made when it is not one) the audit line of each record of
// the table open under alias. Nothing when DATELOG is empty or the table is not open; the table
// stays on the record it stood on and the caller's area stays selected.
void GETLOGS(std::string_view alias, const std::vector<uint32_t>& records, xb::Value& lines, std::string_view action);

// WRITETXT: writes the lines to the day file (made, with its folder, when missing), each after a
// carriage return except the first line of an empty file, under an exclusive lock that is
// waited for; then empties LOGLINES. Nothing for a blank file name. Returns the file name.
std::string WRITETXT(std::string_view file, const xb::Value& lines);

// CREATETXT: writes a new file of the lines, parted by CR LF (none after the last). False when
// it could not be written.
bool CREATETXT(std::string_view file, const std::vector<std::string>& lines);

// CREATEDIR: makes the folder when its name is longer than two characters and it does not
// exist; true when it could not be made (after the box saying so).
bool CREATEDIR(std::string_view folder);

}  // namespace kx
