/*
 * Checks the numeric behaviour of values: how STR lays out literals, fields and the results of
 * arithmetic from their width and decimals, and the explicit-width formatter against printf over
 * many random values. It also checks STRZERO, half-away rounding, how VAL reads a leading number
 * and sets its width and decimals, INT, ABS and the two kinds of modulo, and how operator errors
 * and text or date arithmetic behave. Values come from Value::num, whose width is derived, or
 * Value::numw, whose width is given, and are read back as text through strValue.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "runtime/err/error.h"
#include "runtime/value/numbers.h"
#include "runtime/value/ops.h"
#include "value_test_util.h"

namespace {

using xb::Value;

// The guard saves the settings before SET DECIMALS is changed to 4 further down. A literal takes
// ten integer places, a point and its decimals: num(10.5, 2) gives 10 + 1 + 2 = 13 characters.
// 5000000000 fits ten places, but its negative needs eleven, so it moves to twenty integer places:
// 20 + 1 + 1 = 22 characters. Division takes SET DECIMALS (2 here) unless both operands are
// integers and the quotient is exact, as 10 / 2 shows. The % operator keeps the dividend's sign.
TEST(Numbers, StrOfLiteralsFieldsAndComputedValues) {
    valuetest::SettingsGuard g;
    struct Case {
        Value v;
        const char* want;
    } cases[] = {
        // literals: ten integer places, then the decimals they were written with
        {Value::num(10), "        10"},
        {Value::num(10.5, 1), "        10.5"},
        {Value::num(10.5, 2), "        10.50"},
        {Value::num(-10, 0), "       -10"},
        {Value::num(5000000000.0, 1), "5000000000.0"},
        {Value::num(-5000000000.0, 1), "         -5000000000.0"},
        {Value::num(12345678901.0), "         12345678901"},
        // fields keep their own width
        {Value::numw(101.127, 7, 3), "101.127"},
        {Value::numw(0, 11, 3), "      0.000"},
        {Value::numw(12.5, 6, 2), " 12.50"},
        // + and - take the larger decimals, * adds them, / takes SET DECIMALS
        {xb::add(Value::num(1.5, 1), Value::num(2.25, 2)), "         3.75"},
        {xb::sub(Value::numw(10, 8, 2), Value::num(3)), "         7.00"},
        {xb::mul(Value::num(1.5, 1), Value::num(2.25, 2)), "         3.375"},
        {xb::mul(Value::numw(12.5, 10, 2), Value::numw(3, 10, 3)), "        37.50000"},
        {xb::div(Value::num(10), Value::num(4)), "         2.50"},
        {xb::div(Value::num(10), Value::num(2)), "         5"},
        {xb::div(Value::num(1), Value::num(3)), "         0.33"},
        {xb::div(Value::num(7.5, 1), Value::num(2.5, 1)), "         3.00"},
        {xb::negate(Value::numw(20.876, 6, 3)), "       -20.876"},
        {xb::negate(Value::num(10)), "       -10"},
        {xb::mod(Value::num(-7), Value::num(3)), "        -1"},
        {xb::mod(Value::num(4), Value::num(2.0, 1)), "         0.00"},
        {xb::mul(Value::num(4), Value::num(2.0, 1)), "         8.0"},
        {xb::div(Value::num(4), Value::num(2.0, 1)), "         2.00"},
        {xb::div(Value::num(2), Value::num(4)), "         0.50"},
        // a number too wide for its own width
        {Value::numw(123456.78, 6, 2), "******"},
    };
    for (auto& c : cases) EXPECT_EQ(xb::strValue(c.v), c.want) << c.want;

    // With SET DECIMALS at 4, a division shows four decimals. The guard puts the earlier value
    // back when the test ends.
    xb::settings().decimals = 4;
    EXPECT_EQ(xb::strValue(xb::div(Value::num(1), Value::num(3))), "         0.3333");
}

// strWidth rounds half away to the decimals asked for. A value that cannot fit fills the whole
// width with asterisks, the minus sign included (-100000 in 6). A negative width falls back to the
// default ten places, and negative decimals act as 0. -0.001 rounds to zero and prints without a
// minus sign.
TEST(Numbers, StrWithWidthAndDecimals) {
    struct Case {
        double n;
        int w;
        int d;
        const char* want;
    } cases[] = {
        {10, 5, 0, "   10"},
        {10.5, 5, 0, "   11"},
        {-10.5, 5, 0, "  -11"},
        {100000, 5, 0, "*****"},
        {100000, 8, 0, "  100000"},
        {-100000, 6, 0, "******"},
        {10, 5, 1, " 10.0"},
        {-10.5, 5, 1, "-10.5"},
        {-100000, 8, 1, "********"},
        {10.5, -5, 0, "        11"},
        {10.5, 5, -1, "   11"},
        {2.675, 6, 2, "  2.68"},
        {1.005, 5, 2, " 1.01"},
        {-2.675, 6, 2, " -2.68"},
        {-0.001, 6, 2, "  0.00"},
        {0.5, 3, 0, "  1"},
        {1234567.891, 10, 2, "1234567.89"},
        {12345678.5, 10, 2, "**********"},
    };
    for (auto& c : cases) EXPECT_EQ(xb::strWidth(c.n, c.w, c.d), c.want) << c.n << "," << c.w << "," << c.d;
}

TEST(Numbers, StrAgreesWithPrintfOnTheRoundedValue) {
    // The digits STR writes by hand must be those printf writes for the rounded number.
    uint64_t seed = 12345;
    // A fixed seed makes every run check the same 20000 values.
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // Magnitudes reach about 1e8 and are divided by 1 to 1000, which gives fractions with up
        // to four decimals asked of them.
        double mag = double((seed >> 20) % 100000000) / double(1 + (seed >> 5) % 1000);
        double n = (seed & 1) ? -mag : mag;
        int d = int((seed >> 12) % 5);
        double r = xb::roundHalfAway(n, d);
        char want[64];
        std::snprintf(want, sizeof want, "%20.*f", d, r);
        std::string w = want;
        // printf writes a minus sign for a negative value that rounds to zero, and strNum does
        // not. When no nonzero digit is left, the minus sign is removed and a blank is put in
        // front so the width stays 20.
        if (w.find_first_of("123456789") == std::string::npos) {
            auto p = w.find('-');
            if (p != std::string::npos) w = " " + w.substr(0, p) + w.substr(p + 1);
        }
        ASSERT_EQ(xb::strNum(n, 20, d), w) << n << " dec " << d;
    }
}

TEST(Numbers, StrZero) {
    // STRZERO has the same widths as STR but fills with zeros after the sign: -10.5 with 2
    // decimals fills 13 places. A value that does not fit still gives asterisks.
    EXPECT_EQ(xb::strZero(Value::num(10)), "0000000010");
    EXPECT_EQ(xb::strZero(Value::num(-10.5, 2)), "-000000010.50");
    EXPECT_EQ(xb::strZero(10.5, 5, 0), "00011");
    EXPECT_EQ(xb::strZero(-10, 5, 0), "-0010");
    EXPECT_EQ(xb::strZero(100000, 5, 0), "*****");
    EXPECT_EQ(xb::strZero(7, 3, 0), "007");
}

TEST(Numbers, RoundHalfAwayOnValuesJustBelowAHalf) {
    struct Case {
        double n;
        int d;
        double want;
    } cases[] = {
        {2.675, 2, 2.68},  {1.005, 2, 1.01}, {-2.675, 2, -2.68},   {1.115, 2, 1.12},
        {8.345, 2, 8.35},  {0.285, 2, 0.29}, {1.0049999, 2, 1.0},  {0.5, 0, 1},
        {-0.5, 0, -1},     {2.5, 0, 3},      {1250, -2, 1300},     {1249, -2, 1200},
        {123.456, 0, 123}, {0.045, 2, 0.05}, {4.4999999999, 0, 4}, {9999999999.995, 2, 10000000000.0},
        {1e-20, 2, 0},     {0, 2, 0},
    };
    // Values such as 2.675 are stored slightly below the half in binary and must still round up. A
    // negative place count rounds to tens or hundreds, so 1250 at -2 gives 1300 and 1249 gives
    // 1200. 1.0049999 is truly below the half and stays 1.0.
    for (auto& c : cases) EXPECT_DOUBLE_EQ(xb::roundHalfAway(c.n, c.d), c.want) << c.n << "," << c.d;
    // An interest piece as the books compute it.
    EXPECT_DOUBLE_EQ(xb::roundHalfAway(10000 * 18.0 * 30 / (365 * 100.0), 2), 147.95);
    // roundValue also sets the result's decimals to the count asked for, so STR shows 2.68 and not
    // 2.680.
    Value r = xb::roundValue(Value::num(2.675, 3), 2);
    EXPECT_EQ(r.dec(), 2);
    EXPECT_EQ(xb::strValue(r), "         2.68");
    EXPECT_EQ(xb::strValue(xb::roundValue(Value::num(2.5, 1), 0)), "         3");
}

TEST(Numbers, ValReadsTheLeadingNumberOnly) {
    // The text's length is the width and all after its first point the decimals.
    struct Case {
        const char* text;
        double n;
        int dec;
        const char* str;
    } cases[] = {
        {"12ab", 12, 0, "  12"},
        {"(100)", 0, 0, "    0"},
        {"  -12.50xyz", -12.5, 5, "  -12.50000"},
        {"100.20", 100.2, 2, "100.20"},
        {".5", 0.5, 1, "0.5"},
        {"", 0, 0, "         0"},
        {"abc", 0, 0, "  0"},
        {"1e3", 1, 0, "  1"},
        {"+7", 7, 0, " 7"},
        {"- 5", 0, 0, "  0"},
        {"12.", 12, 0, " 12"},
        {"\xB3"
         "12",
         0, 0, "  0"},
    };
    for (auto& c : cases) {
        Value v = xb::valText(c.text);
        EXPECT_DOUBLE_EQ(v.n(), c.n) << c.text;
        EXPECT_EQ(v.dec(), c.dec) << c.text;
        EXPECT_EQ(xb::strValue(v), c.str) << c.text;
    }
}

TEST(Numbers, IntAbsMod) {
    // INT truncates toward zero and drops the decimals. ABS keeps the field's width 6 and 2
    // decimals, so STR still gives " 12.50".
    EXPECT_EQ(xb::intValue(Value::num(-3.7, 1)).n(), -3);
    EXPECT_EQ(xb::intValue(Value::num(3.7, 1)).dec(), 0);
    EXPECT_EQ(xb::absValue(Value::numw(-12.5, 6, 2)).n(), 12.5);
    EXPECT_EQ(xb::strValue(xb::absValue(Value::numw(-12.5, 6, 2))), " 12.50");
    EXPECT_EQ(xb::modFn(-7, 3), 2);  // MOD() takes the sign of the divisor
    EXPECT_EQ(xb::modFn(7, -3), -2);
    EXPECT_EQ(xb::modFn(7, 3), 1);
    // MOD by zero returns the dividend unchanged.
    EXPECT_EQ(xb::modFn(7, 0), 7);
    EXPECT_EQ(xb::mod(Value::num(-7), Value::num(3)).n(), -1);  // % takes the dividend's
}

TEST(Numbers, OperatorErrorsGoThroughTheErrorSystem) {
    // An operator error raises a RuntimeError that names the operator as the operation and carries
    // the generic argument code.
    try {
        xb::add(Value::num(1), Value::str("a"));
        FAIL() << "no error";
    } catch (const xb::RuntimeError& e) {
        EXPECT_EQ(e.error().genCode, xb::EG_ARG);
        EXPECT_EQ(e.error().operation, "+");
        EXPECT_EQ(e.error().subCode, 1081);
    }
    try {
        xb::div(Value::num(1), Value::num(0));
        FAIL() << "no error";
    } catch (const xb::RuntimeError& e) {
        EXPECT_EQ(e.error().genCode, xb::EG_ZERODIV);
    }
    // A default answer of the error block makes a zero division 0; a substitute replaces it.
    auto old = xb::setErrorBlock([](xb::Error& e) {
        if (e.genCode == xb::EG_ZERODIV) return xb::ErrorAnswer::byDefault();
        return xb::ErrorAnswer::substitute(Value::str("sub"));
    });
    EXPECT_EQ(xb::div(Value::num(5), Value::num(0)).n(), 0);
    EXPECT_EQ(xb::mul(Value::str("x"), Value::num(2)).s(), "sub");
    xb::setErrorBlock(std::move(old));
}

TEST(Numbers, TextAndDateArithmetic) {
    // Text + text joins as it is. Text - text moves the left side's trailing blanks to the end of
    // the result: "ab  " - "cd" gives "abcd  ".
    EXPECT_EQ(xb::add(Value::str("ab "), Value::str("cd")).s(), "ab cd");
    EXPECT_EQ(xb::sub(Value::str("ab  "), Value::str("cd")).s(), "abcd  ");
    // A number added to a date, on either side, moves it by days across the leap day: 0228 + 2 is
    // 0301. February 28 is day 59, so minus 59 lands on the year before's December 31. 2024 has
    // 366 days, so the gap to 20250101 is 366 - 59 + 1 = 308, with 0 decimals.
    Value d = Value::date(xb::dateFromDtos("20240228"));
    EXPECT_EQ(xb::dateToDtos(xb::add(d, Value::num(2)).j()), "20240301");
    EXPECT_EQ(xb::dateToDtos(xb::add(Value::num(1), d).j()), "20240229");
    EXPECT_EQ(xb::dateToDtos(xb::sub(d, Value::num(59)).j()), "20231231");
    Value diff = xb::sub(Value::date(xb::dateFromDtos("20250101")), d);
    EXPECT_EQ(diff.n(), 308);
    EXPECT_EQ(diff.dec(), 0);
    EXPECT_EQ(xb::add(Value::date(0), Value::num(5)).j(), 0);  // the empty date stays empty
}

}  // namespace
