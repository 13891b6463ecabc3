// Numbers as the xBase runtime prints and reads them: STR, STRZERO, VAL, ROUND, INT, MOD.
#pragma once

#include <string>
#include <string_view>

#include "runtime/value/value.h"

namespace xb {

// ROUND: half away from zero on the decimal value the double stands for (2.675 -> 2.68,
// 1.005 -> 1.01), so values a double holds just below a half still round up. dec may be negative
// (ROUND(1250, -2) is 1300).
double roundHalfAway(double x, int dec);

// The number right-aligned in width with dec decimals (rounded half away from zero); a number
// that does not fit is width asterisks. width < 1 is taken as 10 (plus the decimals and point).
std::string strNum(double n, int width, int dec);
// STR(n): the number in the width and decimals it carries (SET FIXED on: SET DECIMALS decimals).
std::string strValue(const Value& n);
// STR(n, width [, dec]) as the runtime function takes its arguments (dec < 0 counts as 0).
std::string strWidth(double n, int width, int dec = 0);
// STRZERO: as STR, with leading zeros in place of blanks (the sign first).
std::string strZero(const Value& n);
std::string strZero(double n, int width, int dec = 0);

// VAL: the leading number of the text (blanks first are skipped; "12ab" is 12, "(100)" is 0).
// The text's length is the width and everything after its first point the decimals ("12ab"
// prints "  12", "1.2.3" prints "1.200"); "" gives the default width.
Value valText(std::string_view s);

// Sized results of the number functions.
Value roundValue(const Value& n, int dec);  // ROUND(n, dec): dec decimals, default width
Value intValue(const Value& n);             // INT: toward zero, no decimals
Value absValue(const Value& n);             // ABS: keeps width and decimals
double modFn(double a, double b);           // MOD(): the sign of the divisor (b = 0 gives a)
// MOD(a, b): the sign of the divisor, SET DECIMALS decimals at the default width; operands that
// are not numbers or a zero divisor raise the % operator's errors.
Value modValue(const Value& a, const Value& b);

// The printable text of a number as QOUT and TRANSFORM without picture show it (same as STR(n)).
inline std::string numText(const Value& n) { return strValue(n); }

}  // namespace xb
