/*
 * Implements the operators by dispatching on operand types. Each arithmetic function handles the
 * type pairs it accepts and sends every other pair to argError, which raises EG_ARG with the
 * operator's text and subcode and returns whatever the error system gives back. Comparison goes
 * through orderOf, which orders only two values of the same kind and passes text to cmpText.
 * compareOp, equal and exactEqual add the NIL, array and block rules on top of it, while compare
 * and compareExact fall back to rankOf so that mixed kinds still sort. SET EXACT and SET DECIMALS
 * are read from settings() on each call, so a change applies from the next operation.
 */
#include "runtime/value/ops.h"

#include <cmath>
#include <cstring>

#include "runtime/err/error.h"
#include "runtime/value/settings.h"
#include "runtime/value/strings.h"

namespace xb {

namespace {

// The xBase runtime's subcodes of the operators' argument errors.
Value argError(const char* op, int subCode, const Value& a, const Value& b) {
    // The raiseValue result is returned as is, so the operator's result is whatever the error
    // handling supplies.
    return raiseValue(EG_ARG, "Argument error", op, {a, b}, "BASE", subCode);
}

Value zeroDivide(const char* op, int subCode, const Value& a, const Value& b) {
    // Built field by field so canDefault and canSubstitute can be set; a substitute answer becomes
    // the result, and any other answer gives 0 with no decimals.
    Error e;
    e.genCode = EG_ZERODIV;
    e.subCode = subCode;
    e.operation = op;
    e.args = {a, b};
    e.canDefault = true;
    e.canSubstitute = true;
    ErrorAnswer ans = raise(e);
    if (ans.kind == ErrorAnswer::Substitute) return ans.value;
    return Value::num(0, 0);
}

// Used by addition and subtraction: 1.5 + 2.25 keeps two decimals.
inline int maxDec(const Value& a, const Value& b) { return a.dec() > b.dec() ? a.dec() : b.dec(); }

// A date moved by n days (whole days, toward zero). A day before 0001-01-01 gives the empty
// date; past 9999-12-31, or a count that is no number, is an argument error of the operator.
Value dateShift(const Value& date, double n, const char* op, int subCode, const Value& a, const Value& b) {
    // The empty date is day 0, so it is checked before any arithmetic.
    int32_t j = date.j();
    if (j == 0) return Value::date(0);  // the empty date stays empty
    // trunc drops the fraction toward zero before adding: day 10 plus -2.7 gives day 8, not 7.
    double r = double(j) + std::trunc(n);
    // Written as a negated <= so that a NaN count also fails the test and reaches the argument
    // error.
    if (!(r <= double(kLastDay))) return argError(op, subCode, a, b);
    // A result at or before day 0 gives the empty date rather than an error.
    if (r <= 0) return Value::date(0);
    return Value::date(int32_t(r));
}

// Text comparison under the xBase rules; exact: byte-for-byte (==).
int cmpText(const std::string& a, const std::string& b, bool exact) {
    size_t la = a.size(), lb = b.size();
    // An exact request from the caller wins; SET EXACT is consulted only when the caller asked for
    // the = rule.
    if (!exact && settings().exact) {
        // SET EXACT on: trailing blanks do not count; the rest compares in full.
        while (la > lb && a[la - 1] == ' ') --la;
        while (lb > la && b[lb - 1] == ' ') --lb;
        // Blanks are trimmed only down to the other text's length, so "AB  " against "AB" compares
        // at length 2 and is equal; after that the rest compares as under ==, so "ABC" is greater
        // than "AB".
        exact = true;
    }
    size_t m = la < lb ? la : lb;
    if (m) {
        int c = std::memcmp(a.data(), b.data(), m);
        if (c) return c < 0 ? -1 : 1;
    }
    if (la == lb) return 0;
    // SET EXACT off: the left text compares equal when it starts with the right one.
    if (exact || lb > la) return la < lb ? -1 : 1;
    // Reached only with exact off and the left text longer: "ABCD" = "AB" is equal, while "AB" =
    // "ABCD" already returned -1.
    return 0;
}

inline int sign3(double a, double b) { return a < b ? -1 : a > b ? 1 : 0; }

// Fallback order of kinds for compare and compareExact: NIL, logical, date, number, text with
// memo, array, block; 7 covers any value outside the enum.
int rankOf(Type t) {
    switch (t) {
    case Type::Nil:
        return 0;
    case Type::Logic:
        return 1;
    case Type::Date:
        return 2;
    case Type::Num:
        return 3;
    case Type::Char:
    case Type::Memo:
        return 4;
    case Type::Array:
        return 5;
    case Type::Block:
        return 6;
    }
    return 7;
}

// Same-kind order; returns false when the pair cannot be ordered.
bool orderOf(const Value& a, const Value& b, bool exact, int& out) {
    if (a.isStr() && b.isStr()) {
        out = cmpText(a.s(), b.s(), exact);
        return true;
    }
    if (a.isNum() && b.isNum()) {
        out = sign3(a.n(), b.n());
        return true;
    }
    if (a.isDate() && b.isDate()) {
        out = a.j() < b.j() ? -1 : a.j() > b.j() ? 1 : 0;
        return true;
    }
    if (a.isLogic() && b.isLogic()) {
        out = int(a.l()) - int(b.l());
        return true;
    }
    return false;
}

// Each comparison operator's argument error has its own subcode, 1070 to 1076.
int cmpOpSubCode(CmpOp op) {
    switch (op) {
    case CmpOp::ExactEq:
        return 1070;
    case CmpOp::Eq:
        return 1071;
    case CmpOp::Ne:
        return 1072;
    case CmpOp::Lt:
        return 1073;
    case CmpOp::Le:
        return 1074;
    case CmpOp::Gt:
        return 1075;
    case CmpOp::Ge:
        return 1076;
    }
    return 0;
}

// The operator text put in the error's operation field; Ne is reported as "<>".
const char* cmpOpName(CmpOp op) {
    switch (op) {
    case CmpOp::ExactEq:
        return "==";
    case CmpOp::Eq:
        return "=";
    case CmpOp::Ne:
        return "<>";
    case CmpOp::Lt:
        return "<";
    case CmpOp::Le:
        return "<=";
    case CmpOp::Gt:
        return ">";
    case CmpOp::Ge:
        return ">=";
    }
    return "?";
}

}  // namespace

// Joined text has its combined length, summed as doubles, checked by textFits first; too long
// raises EG_STROVERFLOW with subcode 1209.
Value add(const Value& a, const Value& b) {
    if (a.isNum() && b.isNum()) return Value::num(a.n() + b.n(), maxDec(a, b));
    if (a.isStr() && b.isStr()) {
        if (!textFits(double(a.s().size()) + double(b.s().size())))
            return raiseValue(EG_STROVERFLOW, "String overflow", "+", {a, b}, "BASE", 1209);
        std::string s;
        s.reserve(a.s().size() + b.s().size());
        s += a.s();
        s += b.s();
        return Value::str(std::move(s));
    }
    if (a.isDate() && b.isNum()) return dateShift(a, b.n(), "+", 1081, a, b);
    if (a.isNum() && b.isDate()) return dateShift(b, a.n(), "+", 1081, a, b);
    return argError("+", 1081, a, b);
}

Value sub(const Value& a, const Value& b) {
    if (a.isNum() && b.isNum()) return Value::num(a.n() - b.n(), maxDec(a, b));
    if (a.isStr() && b.isStr()) {
        if (!textFits(double(a.s().size()) + double(b.s().size())))
            return raiseValue(EG_STROVERFLOW, "String overflow", "-", {a, b}, "BASE", 1210);
        // The trailing blanks of the left text move to the end of the result.
        const std::string& l = a.s();
        // Example: "AB  " - "CD" gives "ABCD  ", the same length as plain joining.
        size_t keep = l.size();
        while (keep && l[keep - 1] == ' ') --keep;
        std::string s;
        s.reserve(l.size() + b.s().size());
        s.append(l, 0, keep);
        s += b.s();
        s.append(l.size() - keep, ' ');
        return Value::str(std::move(s));
    }
    if (a.isDate() && b.isNum()) return dateShift(a, -b.n(), "-", 1082, a, b);
    // Date minus date is a whole count of days, negative when the right date is later; an empty
    // date takes part as day 0.
    if (a.isDate() && b.isDate()) return Value::num(double(a.j()) - double(b.j()), 0);
    return argError("-", 1082, a, b);
}

Value mul(const Value& a, const Value& b) {
    // 1.5 * 2.25 carries 1 + 2 = 3 decimals.
    if (a.isNum() && b.isNum()) return Value::num(a.n() * b.n(), a.dec() + b.dec());
    return argError("*", 1083, a, b);
}

Value div(const Value& a, const Value& b) {
    if (a.isNum() && b.isNum()) {
        if (b.n() == 0) return zeroDivide("/", 1340, a, b);
        double r = a.n() / b.n();
        // Example: 6/2 gives 3 with no decimals; 7/2 gives 3.5 with SET DECIMALS decimals, as does
        // any quotient of 1e15 or more.
        if (a.dec() == 0 && b.dec() == 0 && r == std::trunc(r) && std::fabs(r) < 1e15) return Value::num(r, 0);
        return Value::num(r, settings().decimals);
    }
    return argError("/", 1084, a, b);
}

Value mod(const Value& a, const Value& b) {
    if (a.isNum() && b.isNum()) {
        if (b.n() == 0) return zeroDivide("%", 1341, a, b);
        // fmod keeps the dividend's sign: -7 % 3 is -1, where modFn, used by MOD(), gives 2.
        double r = std::fmod(a.n(), b.n());
        if (r == 0) r = 0.0;
        // Sized as a division: whole operands give a whole number, else SET DECIMALS.
        return Value::num(r, a.dec() == 0 && b.dec() == 0 ? 0 : settings().decimals);
    }
    return argError("%", 1085, a, b);
}

Value power(const Value& a, const Value& b) {
    // SET DECIMALS decimals in every case, even for 2^3.
    if (a.isNum() && b.isNum()) return Value::num(std::pow(a.n(), b.n()), settings().decimals);
    return argError("^", 1088, a, b);
}

Value negate(const Value& a) {
    if (a.isNum()) {
        double r = -a.n();
        // Negating 0 would give -0, which is turned into 0.
        if (r == 0) r = 0.0;
        return Value::num(r, a.dec());  // the default width, like any computed number
    }
    return raiseValue(EG_ARG, "Argument error", "-", {a}, "BASE", 1080);
}

Value compareOp(CmpOp op, const Value& a, const Value& b) {
    bool exact = op == CmpOp::ExactEq;
    // NIL and the identity of arrays and blocks are handled only for the equality operators. With
    // < and the like, or with = and <> on arrays, orderOf fails and an argument error follows.
    if (op == CmpOp::Eq || op == CmpOp::ExactEq || op == CmpOp::Ne) {
        if (a.isNil() || b.isNil()) {
            bool eq = a.isNil() && b.isNil();
            return Value::logic(op == CmpOp::Ne ? !eq : eq);
        }
        if (exact && a.isArray() && b.isArray()) return Value::logic(a.aptr() == b.aptr());
        if (exact && a.isBlock() && b.isBlock()) return Value::logic(a.blk() == b.blk());
    }
    int c = 0;
    if (!orderOf(a, b, exact, c)) return argError(cmpOpName(op), cmpOpSubCode(op), a, b);
    switch (op) {
    case CmpOp::Eq:
    case CmpOp::ExactEq:
        return Value::logic(c == 0);
    case CmpOp::Ne:
        return Value::logic(c != 0);
    case CmpOp::Lt:
        return Value::logic(c < 0);
    case CmpOp::Le:
        return Value::logic(c <= 0);
    case CmpOp::Gt:
        return Value::logic(c > 0);
    case CmpOp::Ge:
        return Value::logic(c >= 0);
    }
    return Value::logic(false);
}

bool equal(const Value& a, const Value& b) {
    // Unlike compareOp, a pair that cannot be compared gives false instead of raising an error.
    if (a.isNil() || b.isNil()) return a.isNil() && b.isNil();
    int c = 0;
    return orderOf(a, b, false, c) && c == 0;
}

bool exactEqual(const Value& a, const Value& b) {
    if (a.isNil() || b.isNil()) return a.isNil() && b.isNil();
    if (a.isArray() && b.isArray()) return a.aptr() == b.aptr();
    if (a.isBlock() && b.isBlock()) return a.blk() == b.blk();
    int c = 0;
    return orderOf(a, b, true, c) && c == 0;
}

int compare(const Value& a, const Value& b) {
    int c = 0;
    if (orderOf(a, b, false, c)) return c;
    // Mixed kinds order by rank: a date before any number, a number before any text; two arrays or
    // two blocks give 0.
    int ra = rankOf(a.type()), rb = rankOf(b.type());
    return ra < rb ? -1 : ra > rb ? 1 : 0;
}

int compareExact(const Value& a, const Value& b) {
    int c = 0;
    if (orderOf(a, b, true, c)) return c;
    int ra = rankOf(a.type()), rb = rankOf(b.type());
    return ra < rb ? -1 : ra > rb ? 1 : 0;
}

bool contains(const Value& a, const Value& b) {
    if (!a.isStr() || !b.isStr()) return false;
    // An empty left side counts as not found, although find would match it at position 0.
    if (a.s().empty()) return false;
    return b.s().find(a.s()) != std::string::npos;
}

Value containsOp(const Value& a, const Value& b) {
    // A side that is not text raises the argument error with subcode 1109.
    if (!a.isStr() || !b.isStr()) return argError("$", 1109, a, b);
    return Value::logic(contains(a, b));
}

}  // namespace xb
