// Small helpers of the tax, formula and balance routines: arguments, the GST switch and rounding.
#include "core/formulas_areas.h"

#include "core/runstate_firm.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"

namespace kx::areas {

std::string argText(const xb::Value& v) { return v.isStr() ? v.s() : std::string(); }
double argNum(const xb::Value& v) { return v.isNum() ? v.n() : 0.0; }

bool gstSystem() { return xb::alltrim(rs::F_GSTSYS.text()) == "1"; }

double round(double x, int dec) { return xb::roundHalfAway(x, dec); }

}  // namespace kx::areas
