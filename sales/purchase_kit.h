// Small helpers the purchase entry's files share: run-state variables by name, the refusal and
// question boxes and a date question over a "yyyymmdd" variable. Internal to the purchase entry.
#pragma once

#include <string>

#include "masters/areas_kit.h"
#include "runtime/value/value.h"

namespace kx::pkit {

// A run-state variable as text or number ("" / 0 when it is not there), and set as public.
std::string vtext(const char* name);
double vnum(const char* name);
void put(const char* name, xb::Value v);
// A refusal told on the help row: kAgain, or kNext when there is none.
kit::Step refused(const std::string& why);
// A question answered "Y".
bool yes(const std::string& question);
// A date question over the "yyyymmdd" variable var (the bill date offered when it is blank); Esc
// leaves (first) or goes back.
kit::Step askDate(int row, const char* label, const char* help, const char* var, bool first);

}  // namespace kx::pkit
