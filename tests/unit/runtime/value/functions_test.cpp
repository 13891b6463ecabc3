// The value functions as stored expressions reach them: by name through the procedure registry.
#include <gtest/gtest.h>

#include "runtime/err/error.h"
#include "runtime/runtime.h"
#include "runtime/vars/procs.h"
#include "value_test_util.h"

namespace {

using xb::ArgList;
using xb::Value;

// Fixture for the by-name calls. SetUp registers the value functions before each test so that
// callProc can find them. The guard member copies the settings when the fixture is built and
// restores them when it is destroyed, so the SET and __SETCENTURY calls below do not reach other
// tests.
class ValueFunctions : public ::testing::Test {
protected:
    void SetUp() override { xb::registerValueFunctions(); }
    valuetest::SettingsGuard guard;
};

TEST_F(ValueFunctions, CallsByName) {
    // Lookup ignores case, since "substr" finds the same function. SUBSTR without a count runs to
    // the end of the text. STR with one argument gives ten integer places plus the value's own
    // decimals, so 10.5 with 2 decimals is 13 characters. A width of 5 and no decimals rounds half
    // away to 11.
    EXPECT_EQ(xb::callProc("SUBSTR", ArgList{Value::str("ABCDEF"), Value::num(2), Value::num(3)}).s(), "BCD");
    EXPECT_EQ(xb::callProc("substr", ArgList{Value::str("ABCDEF"), Value::num(4)}).s(), "DEF");
    EXPECT_EQ(xb::callProc("STR", ArgList{Value::num(10.5, 2)}).s(), "        10.50");
    EXPECT_EQ(xb::callProc("STR", ArgList{Value::num(10.5, 2), Value::num(5)}).s(), "   11");
    EXPECT_EQ(xb::callProc("STR", ArgList{Value::num(10.5, 2), Value::num(6), Value::num(1)}).s(), "  10.5");
    // VAL stops at the first character that is not part of a number, so "12ab" reads 12. TRANSFORM
    // with a NIL picture returns the text unchanged.
    EXPECT_EQ(xb::callProc("VAL", ArgList{Value::str("12ab")}).n(), 12);
    EXPECT_EQ(xb::callProc("ROUND", ArgList{Value::num(2.675, 3), Value::num(2)}).n(), 2.68);
    EXPECT_EQ(xb::callProc("TRANSFORM", ArgList{Value::num(1234), Value::str("@E 9,999.99")}).s(), "1.234,00");
    EXPECT_EQ(xb::callProc("TRANSFORM", ArgList{Value::str("ab"), Value()}).s(), "ab");
    EXPECT_EQ(xb::callProc("PADR", ArgList{Value::num(12), Value::num(4)}).s(), "12  ");
    EXPECT_EQ(xb::callProc("PADL", ArgList{Value::str("7"), Value::num(3), Value::str("0")}).s(), "007");
    // LEN counts the elements of an array and the bytes of a text, so two high bytes count as 2.
    EXPECT_EQ(xb::callProc("LEN", ArgList{Value::array(3)}).n(), 3);
    EXPECT_EQ(xb::callProc("LEN", ArgList{Value::str("\xBA\xBA")}).n(), 2);
    EXPECT_EQ(xb::callProc("VALTYPE", ArgList{Value::date(0)}).s(), "D");
    EXPECT_EQ(xb::callProc("VALTYPE", ArgList{}).s(), "U");
    EXPECT_TRUE(xb::callProc("EMPTY", ArgList{Value::str("   ")}).l());
    EXPECT_EQ(xb::callProc("MAX", ArgList{Value::num(1), Value::num(2.5, 1)}).n(), 2.5);
    // MOD follows the sign of the divisor: -7 mod 3 is 2, not -1.
    EXPECT_EQ(xb::callProc("MOD", ArgList{Value::num(-7), Value::num(3)}).n(), 2);
    EXPECT_EQ(xb::callProc("CHR", ArgList{Value::num(179)}).s(), "\xB3");
    // STOD then DTOS round-trips a leap day. CTOD of an empty text gives the empty date, which
    // DTOS writes as eight blanks.
    EXPECT_EQ(xb::callProc("DTOS", ArgList{xb::callProc("STOD", ArgList{Value::str("20240229")})}).s(), "20240229");
    EXPECT_EQ(xb::callProc("DTOS", ArgList{xb::callProc("CTOD", ArgList{Value::str("")})}).s(), "        ");
    EXPECT_EQ(xb::callProc("YEAR", ArgList{xb::callProc("STOD", ArgList{Value::str("20240229")})}).n(), 2024);
    EXPECT_EQ(xb::callProc("DATE").type(), xb::Type::Date);
    // AADD changes the array that a refers to, because array values share their elements. ARRAY(2)
    // plus one added item is 3 items, and ASCAN reports the 1-based position 3 for "z".
    Value a = xb::callProc("ARRAY", ArgList{Value::num(2)});
    xb::callProc("AADD", ArgList{a, Value::str("z")});
    EXPECT_EQ(a.a().items.size(), 3u);
    EXPECT_EQ(xb::callProc("ASCAN", ArgList{a, Value::str("z")}).n(), 3);
}

// SET and __SETCENTURY both return the old setting while storing the new one. The default format
// mm/dd/yy comes back from the first call. Turning the century on (the old flag was off) widens
// the stored format's year to yyyy, and DTOC then writes four or two year digits to match.
TEST_F(ValueFunctions, SetAndCentury) {
    EXPECT_EQ(xb::callProc("SET", ArgList{Value::num(xb::SET_DATEFORMAT), Value::str("dd/mm/yy")}).s(), "mm/dd/yy");
    EXPECT_FALSE(xb::callProc("__SETCENTURY", ArgList{Value::str("ON")}).l());
    EXPECT_EQ(xb::callProc("SET", ArgList{Value::num(xb::SET_DATEFORMAT)}).s(), "dd/mm/yyyy");
    Value d = xb::callProc("CTOD", ArgList{Value::str("05/01/2024")});
    EXPECT_EQ(xb::callProc("DTOC", ArgList{d}).s(), "05/01/2024");
    EXPECT_TRUE(xb::callProc("__SETCENTURY", ArgList{Value::logic(false)}).l());
    EXPECT_EQ(xb::callProc("DTOC", ArgList{d}).s(), "05/01/24");
    // SET_EXACT returns the old false. The new true is visible through settings() until the
    // fixture's guard restores it.
    EXPECT_EQ(xb::callProc("SET", ArgList{Value::num(xb::SET_EXACT), Value::logic(true)}).l(), false);
    EXPECT_TRUE(xb::settings().exact);
}

// Each case gives a wrong type, or a NIL where a value is needed. The call must throw a
// RuntimeError with the generic argument code and with the function's name as the operation.
TEST_F(ValueFunctions, WrongArgumentTypesRaiseArgumentError) {
    struct Case {
        const char* fn;
        ArgList args;
    } cases[] = {
        {"SUBSTR", ArgList{Value::num(1), Value::num(1)}},
        {"STR", ArgList{Value::str("A")}},
        {"STR", ArgList{Value::num(100), Value::num(10), Value()}},
        {"VAL", ArgList{Value::num(1)}},
        {"UPPER", ArgList{Value::date(1)}},
        {"TRANSFORM", ArgList{Value(), Value::str("@!")}},
        {"TRANSFORM", ArgList{Value::str("x"), Value::num(100)}},
        {"DTOC", ArgList{Value::str("20240101")}},
        {"CTOD", ArgList{Value::num(1)}},
        {"LEN", ArgList{Value::num(5)}},
        {"ROUND", ArgList{Value::num(5)}},
        {"AEVAL", ArgList{Value::array(1), Value::num(1)}},
    };
    for (auto& c : cases) {
        try {
            // Each case's arguments are used once, so they are moved into the call.
            xb::callProc(c.fn, std::move(c.args));
            // Reached only when the call returned normally instead of throwing.
            ADD_FAILURE() << c.fn << " did not raise";
        } catch (const xb::RuntimeError& e) {
            EXPECT_EQ(e.error().genCode, xb::EG_ARG) << c.fn;
            EXPECT_EQ(e.error().operation, c.fn);
        }
    }
}

// 1e5 by 1e5 asks for ten billion elements, and this must raise a bound error rather than try to
// allocate. A modest ARRAY(3, 2) still nests, so each of the three rows is a two-item array.
TEST_F(ValueFunctions, ArrayOfAnAbsurdSizeIsABoundError) {
    try {
        xb::callProc("ARRAY", ArgList{Value::num(1e5), Value::num(1e5)});
        ADD_FAILURE() << "no error";
    } catch (const xb::RuntimeError& e) {
        EXPECT_EQ(e.error().genCode, xb::EG_BOUND);
    }
    EXPECT_EQ(xb::callProc("ARRAY", ArgList{Value::num(3), Value::num(2)}).a().items[2].a().items.size(), 2u);
}

TEST_F(ValueFunctions, BlocksAreCalledForAscanAevalAsort) {
    // ASCAN with a block returns the first 1-based position where the block yields true: only 3 is
    // above 2, at position 1. ASORT calls its block with two elements as a before-b test, so a
    // greater-than block sorts descending to 3, 2, 1.
    Value a = Value::array({Value::num(3), Value::num(1), Value::num(2)});
    Value gt1 = valuetest::block([](std::span<Value> v) { return Value::logic(v[0].n() > 2); });
    EXPECT_EQ(xb::callProc("ASCAN", ArgList{a, gt1}).n(), 1);
    Value desc = valuetest::block([](std::span<Value> v) { return Value::logic(v[0].n() > v[1].n()); });
    // The two NILs fill the middle parameters so that the block lands in the fourth argument.
    xb::callProc("ASORT", ArgList{a, Value(), Value(), desc});
    EXPECT_EQ(a.a().items[0].n(), 3);
    EXPECT_EQ(a.a().items[2].n(), 1);
    double sum = 0;
    // The block captures sum by reference and returns NIL. AEVAL is checked only through this side
    // effect: 3 + 2 + 1 = 6.
    Value add = valuetest::block([&](std::span<Value> v) {
        sum += v[0].n();
        return Value();
    });
    xb::callProc("AEVAL", ArgList{a, add});
    EXPECT_EQ(sum, 6);
}

}  // namespace
