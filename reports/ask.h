// Small pieces the report dialogs share: a date of the run state and a choice of options drawn
// across one row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/vars/memvar.h"

namespace kx::ask {

// The date (julian) of a run-state variable holding a date or "yyyymmdd"; 0 when none.
int32_t runDate(const xb::Var& v);
// The options drawn across the row from col; the number chosen (1 first), 0 after Esc.
int across(int row, int col, const std::vector<std::string>& opts, int first);
// A date asked at row, col: false after Esc or the back key; refused (and asked again) with
// " Beyond the financial year" outside the year when inYear.
bool date(xb::Value& v, int row, int col, bool inYear);

}  // namespace kx::ask
