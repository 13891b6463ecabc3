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

// F_FILTER: kind "X" sales bills, "Y" purchase bills, "Z" vouchers, "N" stock vouchers; narrows the
// current work area to the records picked into that list (nothing when it is empty).
void F_FILTER(const std::string& kind);

extern const xb::ProcTable kSettingsProcs;  // settings.cpp

}  // namespace kx
