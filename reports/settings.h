// Stored answers of the report dialogs (per report key, in the firm's area table) and the filter
// that narrows a work area to the bills and vouchers picked one by one.
#pragma once

#include <string>
#include <vector>

#include "runtime/value/value.h"
#include "runtime/vars/procs.h"

namespace kx {

// SETTINGS: mode "0" reads the answers stored for key into answers (each keeps its type; a
// missing row or a missing piece leaves it as it is), "1" stores them, "2" clears the row.
void SETTINGS(const std::string& mode, const std::string& key, const std::vector<xb::Value*>& answers);

// The stored text of the answers: each encoded (numbers trimmed, dates "yyyymmdd", text as it is)
// and joined with "~", as many whole answers as fit in 100 characters.
std::string encodeAnswers(const std::vector<xb::Value*>& answers);

// The filter-answers file of the report code (the key's first three characters): "f_" + code +
// ".txt" in the firm folder; "" for a code that is not three letters or digits.
std::string filterFileName(const std::string& key);
// GETFILT: mode "0" reads the file into options, records (values above 0) and answers (each in
// its type; texts trimmed), "1" writes them (options 3 wide, records 8 wide, at most 50
// answers), "2" erases the file.
void GETFILT(const std::string& mode, const std::string& key, std::vector<double>& options,
             std::vector<double>& records, const std::vector<xb::Value*>& answers);

// F_FILTER: kind "X" sales bills, "Y" purchase bills, "Z" vouchers, "N" stock vouchers; narrows the
// current work area to the records picked into that list (nothing when it is empty).
void F_FILTER(const std::string& kind);

extern const xb::ProcTable kSettingsProcs;  // settings.cpp

}  // namespace kx
