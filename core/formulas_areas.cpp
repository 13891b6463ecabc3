// Small helpers of the tax, formula and balance routines: the GST switch and rounding.
#include "core/formulas_areas.h"

#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"

namespace kx::areas {

bool gstSystem() { return xb::alltrim(rs::F_GSTSYS.text()) == "1"; }

double round(double x, int dec) { return xb::roundHalfAway(x, dec); }

bool countsAsZero(double x) {
    double q = rs::QMAX.number();
    if (q == 0) q = 9999999999.99;
    return q + x == q;
}

}  // namespace kx::areas
