// The xBase operators on values: arithmetic that sizes its result as the xBase runtime does, and
// comparison with the = / == rules. The expression engine calls these for every operator.
//
// A pair of types the operator does not take raises EG_ARG through the error system (operation set
// to the operator, e.g. "+", subcode as the xBase runtime numbers it); the result is then the error
// block's substitute (NIL on a default). Division by zero raises EG_ZERODIV the same way.
#pragma once

#include "runtime/value/value.h"

namespace xb {

// --- arithmetic -------------------------------------------------------------------------------
// N+N (decimals: the larger), C+C (joined), M as C, D+N and N+D (days on).
Value add(const Value& a, const Value& b);
// N-N (decimals: the larger), C-C (trailing blanks of a moved to the end), D-N (days back),
// D-D (days between, a number).
Value sub(const Value& a, const Value& b);
// N*N: decimals are the sum of the operands' decimals.
Value mul(const Value& a, const Value& b);
// N/N: decimals from SET DECIMALS (a whole result of whole operands has none).
Value div(const Value& a, const Value& b);
// N%N: the remainder with the sign of the dividend (the % operator); sized as a division.
Value mod(const Value& a, const Value& b);
// N^N and N**N.
Value power(const Value& a, const Value& b);
// Unary minus (keeps the decimals; default width).
Value negate(const Value& a);

// --- comparison -------------------------------------------------------------------------------
enum class CmpOp { Eq, ExactEq, Ne, Lt, Le, Gt, Ge };

// The result of a comparison operator as a logical Value (or the error block's substitute when
// the pair of types cannot be compared). Text: = # < <= > >= compare up to the right operand's
// length while SET EXACT is off; with SET EXACT on trailing blanks do not count; == is byte-exact.
// NIL compares equal only to NIL (= == # only). Arrays and blocks: == is identity.
Value compareOp(CmpOp op, const Value& a, const Value& b);

// The = operator as a plain bool (reads SET EXACT); false for pairs that cannot be compared.
bool equal(const Value& a, const Value& b);
// The == operator (byte-exact text).
bool exactEqual(const Value& a, const Value& b);
// Order of two values of the same kind under the = rule (<0, 0, >0); for < > <= >=.
// Values of different kinds order by kind (no error: for sorting); NIL first.
int compare(const Value& a, const Value& b);
// The same under == (byte-exact text): the order ASORT and index keys use.
int compareExact(const Value& a, const Value& b);
// a $ b: a is a substring of b (both text); false otherwise. As in the xBase runtime, an empty a
// is found nowhere.
bool contains(const Value& a, const Value& b);
// The $ operator: as contains(), raising EG_ARG when either side is not text.
Value containsOp(const Value& a, const Value& b);

}  // namespace xb
