// Small helpers of the tax, formula and balance routines: the GST switch and rounding.
// The work-area guard and the field readers they use come with it.
#pragma once

#include <string>

#include "core/fields.h"
#include "core/workareas.h"
#include "runtime/value/value.h"

namespace kx::areas {

// The firm works under the GST system (F_GSTSYS "1").
bool gstSystem();
// Rounding of money and rates as the runtime's ROUND does.
double round(double x, int dec);
// The one zero test of amounts: x counts as zero when adding it to QMAX leaves QMAX.
bool countsAsZero(double x);

}  // namespace kx::areas
