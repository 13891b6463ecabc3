/*
 * Checks TRANSFORM: text, numbers without and with a template, dates and logicals, and the parsing
 * of a picture into function letters, a scroll width and a template. A picture that starts with @
 * carries function letters up to the first blank, and the rest is the template. Each table goes
 * through runCases, which compares transform(value, picture) with the expected text. A few tests
 * change the date format or the century setting, and a SettingsGuard restores them.
 */
#include <gtest/gtest.h>

#include "runtime/value/setfn.h"
#include "runtime/value/transform.h"
#include "value_test_util.h"

namespace {

using xb::Value;

struct Case {
    Value v;
    const char* pic;
    const char* want;
};

// On a mismatch the picture is named, since many cases share a value.
void runCases(const std::vector<Case>& cases) {
    for (const auto& c : cases) EXPECT_EQ(xb::transform(c.v, c.pic), c.want) << "picture '" << c.pic << "'";
}

// ! upper-cases the byte in its place, while A and 9 keep it. Other template letters stand in
// their place instead of the value's byte. Without @R the output is as long as the shorter of
// template and value ("Hall" gives 4). With @R the letters are inserted and the output is padded
// to the template. @B left-aligns, @Z blanks the value and @S3 shows only the first 3 bytes.
TEST(Transform, Text) {
    runCases({
        {Value::str("hello"), "", "hello"},
        {Value::str("hello"), "@!", "HELLO"},
        {Value::str("Hallo   "), "!!!!!", "HALLO"},
        {Value::str("Hallo   "), "!!A9!", "HAllO"},
        {Value::str("Hallo   "), "ZQA9!", "ZQllO"},  // literals take the place of a character
        {Value::str("Hall"), "ZQA9!", "ZQll"},
        {Value::str("Hallo   "), "@! AA", "HA"},
        {Value::str("Hi"), "@R !!!", "HI "},
        {Value::str("abc"), "@!R XXXX", "ABC "},
        {Value::str("abcdef"), "@R! !lkm!", "ABkmC"},  // @R inserts literals
        {Value::str("27AAACB1234C1Z5"), "@R 99-XXXXXXXXXX-XXX", "27-AAACB1234C-1Z5"},
        {Value::str("9876543210"), "@R 99999-99999", "98765-43210"},
        {Value::str("t"), "Y", "Y"},
        {Value::str("a"), "@! Y", "N"},
        {Value::str("  H "), "@B", "H   "},
        {Value::str("Hello"), "@Z", "     "},
        {Value::str("Hello"), "@S3", "Hel"},
        {Value::str("ab\xBA"
                    "cd"),
         "@!",
         "AB\xBA"
         "CD"},  // high bytes pass unchanged
        {Value::str("\x80\x81x"), "@R !-!-!", "\x80-\x81-X"},
        {Value::memo("memo"), "@!", "MEMO"},
    });
}

// Without a template a number is laid out as STR lays it out. @E writes a comma for the point. @(
// puts the parentheses outside the padding and @) right around the digits. @X drops the minus and
// adds " DB", @C adds " CR" to a value that is not negative, and @Z blanks a zero.
TEST(Transform, NumbersWithoutTemplate) {
    valuetest::SettingsGuard g;
    runCases({
        {Value::num(100.2, 1), "", "       100.2"},
        {Value::num(1), "", "         1"},
        {Value::num(-20), "", "       -20"},
        {Value::num(1), "@B", "1         "},
        {Value::num(123456.78, 2), "@E", "    123456,78"},
        {Value::num(-12345.0, 2), "@(", "(    12345.00)"},
        {Value::num(-12345.0, 2), "@)", "    (12345.00)"},
        {Value::num(-1234), "@(", "(     1234)"},
        {Value::num(-1234), "@B", "-1234     "},
        {Value::numw(3.1, 4, 2), "@X", "3.10"},
        {Value::num(-12345.123, 3), "@X", "     12345.123 DB"},
        {Value::num(0), "@Z", "          "},
        {Value::numw(7, 4, 0), "@C", "   7 CR"},
    });
}

TEST(Transform, NumbersWithTemplate) {
    // 9 and # take digits right-aligned, and a negative value spends one of them on the minus.
    // Leading $ or * fill the unused places. A value that does not fit turns every digit place
    // into an asterisk but keeps the literals, so -0.8 in ".9999" has no place for its sign. A
    // comma shows only after a digit, so 150 in "99,999" has none.
    runCases({
        {Value::num(15), "9999", "  15"},
        {Value::num(1.5, 1), "99.99", " 1.50"},
        {Value::num(1.5, 1), "9999", "   2"},
        {Value::num(-15), "9999", " -15"},
        {Value::num(-1.5, 1), "99.99", "-1.50"},
        {Value::num(-15), "$999", "$-15"},
        {Value::num(41), "$$$9", "$$41"},
        {Value::num(41), "***9", "**41"},
        {Value::num(15000), "9999", "****"},
        {Value::num(15000), "99,999", "15,000"},
        {Value::num(1500), "99,999", " 1,500"},
        {Value::num(150), "99,999", "   150"},
        {Value::num(150), "99,99", " 1,50"},
        {Value::num(15), " AX##", " AX15"},
        {Value::num(2334), "Xxxxx: #####", "Xxxxx:  2334"},
        {Value::num(0.8, 1), ".9999", ".8000"},
        {Value::num(-0.8, 1), ".9999", ".****"},
        {Value::num(0.8, 1), "9.99", "0.80"},
        {Value::num(0), "9999", "   0"},
        {Value::num(99999), "9.999", "*.***"},
        {Value::num(123), "99.-", "**.-"},
        {Value::num(100), "9999.", " 100."},
        {Value::num(-123.45, 2), "999,999.99", "   -123.45"},
        {Value::num(-123456.78, 2), "999,999,999.99", "   -123,456.78"},
        {Value::num(1234), "9 999", "1 234"},
        {Value::num(2.675, 3), "9.99", "2.68"},  // rounds half away
        {Value::num(9999999999.99, 2), "999999999.99", "*********.**"},
        {Value::num(250000, 0), "999999999.99", "   250000.00"},
        // picture functions with a template
        {Value::num(41), "@Z 9999", "  41"},
        {Value::num(0), "@Z 9999", "    "},
        {Value::num(41), "@B 9999", "41  "},
        {Value::num(7), "@B 99.9", "7.0 "},
        {Value::num(7), "@C 99.9", " 7.0 CR"},
        {Value::num(-7), "@C 99.9", "-7.0"},
        {Value::num(7), "@X 99.9", " 7.0"},
        {Value::num(-7), "@X 99.9", " 7.0 DB"},
        {Value::num(7), "@( 99.9", " 7.0"},
        {Value::num(-7), "@( 99.9", "(7.0)"},
        {Value::num(1234), "@E 9,999.99", "1.234,00"},
        {Value::num(12.2, 1), "@E 9,999.99", "   12,20"},
        {Value::num(-134.24, 2), "@E 99,999.99", "  -134,24"},
        {Value::num(-1234), "@X 9999", "1234 DB"},
        {Value::num(-5), "@(Z $###,##9.99", "(      5.00)"},
        {Value::num(-10), "@)Z $###,##9.99", "$    (10.00)"},
        {Value::num(-20), "@Z $###,##9.99", "$    -20.00"},
        {Value::num(-12345), "@( $999999", "( 12345)"},
        {Value::num(-12345), "@) $999999", "$(12345)"},
        {Value::num(-12345), "@) #999999", " (12345)"},
        {Value::num(100), "@B $99999", "$  100"},
        {Value::num(0), "@BZX $99999", "      "},
        {Value::num(-10), "@(X $99999", "(   10) DB"},
        {Value::num(1234.5, 1), "@R 9999.99", "1234.50"},
    });
}

// Dates follow SET DATEFORMAT, which is set to mm/dd/yy here and restored by the guard. @E puts
// the day first. An empty date keeps its separators between blanks. Logicals print T or F, and the
// Y template prints Y or N.
TEST(Transform, DatesAndLogicals) {
    valuetest::SettingsGuard g;
    xb::setPut(xb::SET_DATEFORMAT, Value::str("mm/dd/yy"));
    Value d = Value::date(xb::dateEncode(1992, 5, 9));
    runCases({
        {d, "", "05/09/92"},
        {d, "@E", "09/05/92"},
        {d, "@D", "05/09/92"},
        {d, "@Z", "        "},
        {Value::date(0), "", "  /  /  "},
        {Value::logic(true), "", "T"},
        {Value::logic(false), "", "F"},
        {Value::logic(true), "Y", "Y"},
        {Value::logic(false), "Y", "N"},
        {Value::logic(false), "L", "F"},
        {Value::logic(true), "X", "X"},
        {Value::logic(true), "@R X!", "X!T"},
        {Value::logic(true), "@R #ylnt", "T  nt"},
        {Value::logic(true), "@Z #", " "},
    });
    // With the day first and the century on, both the plain picture and @E give 09/05/1992. A NIL
    // value gives empty text whatever the picture.
    xb::setPut(xb::SET_DATEFORMAT, Value::str("dd/mm/yy"));
    xb::setCentury(true);
    EXPECT_EQ(xb::transform(d, ""), "09/05/1992");
    EXPECT_EQ(xb::transform(d, "@E"), "09/05/1992");
    EXPECT_EQ(xb::transform(Value(), "@!"), "");
}

TEST(Transform, PictureParsing) {
    // S followed by digits sets the scroll width, 10 here. The function letters stop at the blank
    // and the template is the rest. A picture that does not start with @ is all template, quotes
    // included.
    xb::Picture p = xb::parsePicture("@RS10! 999");
    EXPECT_TRUE(p.has('R'));
    EXPECT_TRUE(p.has('!'));
    EXPECT_EQ(p.scroll, 10);
    EXPECT_EQ(p.tmpl, "999");
    xb::Picture q = xb::parsePicture("'99.9'");
    EXPECT_EQ(q.funcs, "");
    EXPECT_EQ(q.tmpl, "'99.9'");
}

}  // namespace
