/*
 * Checks how Values compare: text under the EXACT setting and the exact-equal operator, dates,
 * numbers, logicals, NIL, array identity and substring containment. It also checks the argument
 * error raised for mismatched types. Each TextCase row holds, for one pair under one EXACT
 * setting, the expected result of every operator. The loop checks all seven operators plus equal
 * and exactEqual against the same row.
 */
#include <gtest/gtest.h>

#include "runtime/err/error.h"
#include "runtime/value/ops.h"
#include "value_test_util.h"

namespace {

using xb::CmpOp;
using xb::Value;

// eq serves both = and <>, since the loop expects Ne to be its negation.
struct TextCase {
    const char* l;
    const char* r;
    bool exactSet;
    bool eq, exactEq, lt, le, gt, ge;
};

// With EXACT off, = compares only as far as the right text goes, so ABC equals an empty right side
// and the ordering flags follow the same prefix rule. ExactEq compares whole texts, trailing
// blanks included, so only the last row, with identical bytes, is exactly equal.
TEST(Compare, TextUnderTheEqualsRules) {
    valuetest::SettingsGuard g;
    const TextCase cases[] = {
        // SET EXACT off: = compares up to the right operand's length
        {"ABC", "", false, true, false, false, true, false, true},
        {"", "ABC", false, false, false, true, true, false, false},
        {"ABCD", "ABC", false, true, false, false, true, false, true},
        {"ABC", "ABCD", false, false, false, true, true, false, false},
        {"ABC ", "ABC", false, true, false, false, true, false, true},
        {"ABC", "ABC ", false, false, false, true, true, false, false},
        {"ABC", "DEF", false, false, false, true, true, false, false},
        {"ABC", " ", false, false, false, false, false, true, true},
        // SET EXACT on: trailing blanks do not count, but a longer text is not equal
        {"ABC ", "ABC", true, true, false, false, true, false, true},
        {"ABC", "ABC  ", true, true, false, false, true, false, true},
        {"ABCD", "ABC", true, false, false, false, false, true, true},
        {"ABC", "", true, false, false, false, false, true, true},
        // bytes compare unsigned: box characters sort after letters
        {"\xB3", "z", false, false, false, false, false, true, true},
        {"A\xBA", "A\xBA", true, true, true, false, true, false, true},
    };
    for (const auto& c : cases) {
        xb::settings().exact = c.exactSet;
        Value l = Value::str(c.l), r = Value::str(c.r);
        std::string at = std::string("'") + c.l + "' vs '" + c.r + "' exact " + (c.exactSet ? "on" : "off");
        EXPECT_EQ(xb::compareOp(CmpOp::Eq, l, r).l(), c.eq) << at;
        EXPECT_EQ(xb::compareOp(CmpOp::Ne, l, r).l(), !c.eq) << at;
        EXPECT_EQ(xb::compareOp(CmpOp::ExactEq, l, r).l(), c.exactEq) << at;
        EXPECT_EQ(xb::compareOp(CmpOp::Lt, l, r).l(), c.lt) << at;
        EXPECT_EQ(xb::compareOp(CmpOp::Le, l, r).l(), c.le) << at;
        EXPECT_EQ(xb::compareOp(CmpOp::Gt, l, r).l(), c.gt) << at;
        EXPECT_EQ(xb::compareOp(CmpOp::Ge, l, r).l(), c.ge) << at;
        EXPECT_EQ(xb::equal(l, r), c.eq) << at;
        EXPECT_EQ(xb::exactEqual(l, r), c.exactEq) << at;
    }
}

// Dates, numbers and logicals order by value, and numbers are equal whatever their width and
// decimals. NIL equals only NIL, and an empty string is not equal to NIL.
TEST(Compare, OtherTypes) {
    Value d1 = Value::date(xb::dateFromDtos("20240101")), d2 = Value::date(xb::dateFromDtos("20240102"));
    EXPECT_TRUE(xb::compareOp(CmpOp::Lt, d1, d2).l());
    EXPECT_TRUE(xb::compareOp(CmpOp::Lt, Value::date(0), d1).l());  // the empty date first
    EXPECT_TRUE(xb::compareOp(CmpOp::Eq, Value::num(1.5, 1), Value::numw(1.5, 8, 2)).l());
    EXPECT_TRUE(xb::compareOp(CmpOp::Gt, Value::num(-1), Value::num(-2)).l());
    EXPECT_TRUE(xb::compareOp(CmpOp::Lt, Value::logic(false), Value::logic(true)).l());
    EXPECT_TRUE(xb::compareOp(CmpOp::Eq, Value(), Value()).l());
    EXPECT_FALSE(xb::compareOp(CmpOp::Eq, Value(), Value::num(0)).l());
    EXPECT_TRUE(xb::compareOp(CmpOp::Ne, Value::str(""), Value()).l());
    // ExactEq on arrays tests identity: b shares a's array, while c is a new one of the same size.
    Value a = Value::array(1), b = a, c = Value::array(1);
    EXPECT_TRUE(xb::compareOp(CmpOp::ExactEq, a, b).l());
    EXPECT_FALSE(xb::compareOp(CmpOp::ExactEq, a, c).l());
    // contains asks whether the left text occurs in the right one; an empty left text is not
    // found.
    EXPECT_TRUE(xb::contains(Value::str("BC"), Value::str("ABCD")));
    EXPECT_FALSE(xb::contains(Value::str(""), Value::str("ABCD")));
    EXPECT_FALSE(xb::contains(Value::str("X"), Value::str("ABCD")));
}

// Each mismatched pair must throw a RuntimeError whose Error carries EG_ARG and the operator's
// text. This covers >= on two NILs, though = on NILs is allowed, and = on two arrays.
TEST(Compare, MismatchedTypesRaiseArgumentError) {
    struct Case {
        CmpOp op;
        Value l, r;
        const char* opText;
    } cases[] = {
        {CmpOp::Eq, Value::str("1"), Value::num(1), "="},
        {CmpOp::Lt, Value::num(1), Value::date(5), "<"},
        {CmpOp::Ge, Value(), Value(), ">="},
        {CmpOp::Eq, Value::array(0), Value::array(0), "="},
    };
    for (auto& c : cases) {
        try {
            xb::compareOp(c.op, c.l, c.r);
            ADD_FAILURE() << c.opText << " did not raise";
        } catch (const xb::RuntimeError& e) {
            EXPECT_EQ(e.error().genCode, xb::EG_ARG);
            EXPECT_EQ(e.error().operation, c.opText);
        }
    }
    // containsOp with a number on the left throws rather than returning false.
    EXPECT_THROW(xb::containsOp(Value::num(1), Value::str("1")), xb::RuntimeError);
}

}  // namespace
