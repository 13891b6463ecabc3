// Small helpers of the tax, formula and balance routines: the GST switch and rounding.
#include "core/formulas_areas.h"

#include "core/runstate_firm.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"

namespace kx::areas {

bool gstSystem() { return xb::alltrim(rs::F_GSTSYS.text()) == "1"; }

double round(double x, int dec) { return xb::roundHalfAway(x, dec); }

}  // namespace kx::areas
