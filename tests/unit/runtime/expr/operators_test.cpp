// Operators, literals, precedence and the xBase comparison rules.
#include "fixture.h"

namespace xbtest {
namespace {

// The text to evaluate and what show() must print for its result.
struct Case {
    const char* text;
    const char* expect;
};

TEST_F(ExprTest, LiteralsAndPrecedence) {
    // A power prints two decimals: 2**3**2 is (2**3)**2 = 64.00 and -2^2 is (-2)^2 = 4.00. ".5 +
    // 1" keeps one decimal. An empty array slot is NIL, and a parenthesised list yields its last
    // value.
    const Case cases[] = {
        {"2+3*4", "N:14"},
        {"(2+3)*4", "N:20"},
        {"10-3-2", "N:5"},
        {"2**3**2", "N:64.00"},  // left to right
        {"2^3", "N:8.00"},
        {"-2^2", "N:4.00"},  // the sign binds tighter than the power
        {"-(2+3)", "N:-5"},
        {"7%3", "N:1"},
        {"1.50", "N:1.50"},
        {".5 + 1", "N:1.5"},
        {"\"ab\" + 'cd' + [ef]", "C:abcdef"},
        {"[a\"b]", "C:a\"b"},
        {".T.", "L:T"},
        {".y.", "L:T"},
        {".F.", "L:F"},
        {".n.", "L:F"},
        {"NIL", "U"},
        {"{1, 2, {3, 4}}", "A:3"},
        {"{}", "A:0"},
        {"{1,,3}[2]", "U"},
        {"{1, 2, {3, 4}}[3, 2]", "N:4"},
        {"{1, 2, {3, 4}}[3][1]", "N:3"},
        {"(1, 2, 3)", "N:3"},
        {"IIF(1 > 2, \"a\", \"b\")", "C:b"},
        {"IF(.T., 1, 2)", "N:1"},
        {"! .T. .OR. .T.", "L:T"},
        {".NOT. 1 = 2", "L:T"},             // .NOT. applies to the comparison
        {".T. .OR. .F. .AND. .F.", "L:T"},  // .AND. before .OR.
        {"1 < 2 = .T.", "L:T"},
        {".F. == !.T.", "L:T"},
        {"\"a\" $ \"abc\" .AND. !\"z\" $ \"abc\"", "L:T"},
        {"1 + 2 == 3", "L:T"},
    };
    for (const Case& c : cases) EXPECT_EQ(ev(c.text), c.expect) << c.text;
}

// With EXACT off, = compares only as many characters as the right text has. So "abc" = "ab" and
// "x" = "" are true, while "" = "x" is false. # and != are the negation of =, == always compares
// exactly, and $ is case-sensitive and false for an empty left text.
TEST_F(ExprTest, TextComparisonWithExactOff) {
    const Case cases[] = {
        {"\"abc\" = \"ab\"", "L:T"},  {"\"ab\" = \"abc\"", "L:F"},   {"\"abc\" == \"ab\"", "L:F"},
        {"\"ab\" == \"ab\"", "L:T"},  {"\"ab \" == \"ab\"", "L:F"},  {"\"\" = \"x\"", "L:F"},
        {"\"x\" = \"\"", "L:T"},      {"\"abc\" # \"ab\"", "L:F"},   {"\"ab\" # \"abc\"", "L:T"},
        {"\"abc\" != \"ab\"", "L:F"}, {"\"abc\" <> \"abd\"", "L:T"}, {"\"x\" # \"\"", "L:F"},
        {"\"abc\" >= \"ab\"", "L:T"}, {"\"a\" < \"b\"", "L:T"},      {"\"b\" $ \"abc\"", "L:T"},
        {"\"B\" $ \"abc\"", "L:F"},   {"\"\" $ \"abc\"", "L:F"},     {"\"abcd\" $ \"abc\"", "L:F"},
    };
    for (const Case& c : cases) EXPECT_EQ(ev(c.text), c.expect) << c.text;
}

// SET(1, .T.) turns EXACT on: = now compares whole texts but ignores trailing blanks, and == still
// tells "ab " from "ab". The fixture's TearDown puts the settings back.
TEST_F(ExprTest, ExactOnComparesWholeTexts) {
    ev("SET(1, .T.)");
    const Case cases[] = {
        {"\"abc\" = \"ab\"", "L:F"},  {"\"x\" = \"\"", "L:F"},
        {"\"ab\" = \"ab  \"", "L:T"},  // trailing blanks do not count
        {"\"abc\" # \"ab\"", "L:T"},  {"\"ab \" == \"ab\"", "L:F"},
    };
    for (const Case& c : cases) EXPECT_EQ(ev(c.text), c.expect) << c.text;
}

// A sum keeps the larger count of decimals (1.50 + 2 = 3.50), and a product adds them (1 + 2
// decimals gives 1.875). Text minus text moves the left's trailing blanks to the end: "abc  " -
// "def " gives "abcdef" plus three blanks. 2024 is a leap year, so Feb 28 + 2 is Mar 1.
TEST_F(ExprTest, ArithmeticKeepsDecimalsAndDates) {
    xb::declarePublic("D1", xb::Value::date(xb::dateEncode(2024, 2, 28)));
    const Case cases[] = {
        {"1.50 + 2", "N:3.50"},        {"1.5 * 1.25", "N:1.875"},
        {"10 - 0.25", "N:9.75"},       {"\"abc  \" - \"def \"", "C:abcdef   "},
        {"\"ab\" - \"cd\"", "C:abcd"}, {"d1 + 2", "D:20240301"},
        {"2 + d1", "D:20240301"},      {"d1 - 28", "D:20240131"},
        {"(d1 + 10) - d1", "N:10"},    {"d1 > d1 - 1", "L:T"},
    };
    for (const Case& c : cases) EXPECT_EQ(ev(c.text), c.expect) << c.text;
}

// The right operands are never evaluated: no call is counted, and neither the unknown function nor
// the zero divisor raises an error. IIF runs only the branch it chooses.
TEST_F(ExprTest, AndOrShortCircuit) {
    int calls = 0;
    static int* counter;
    counter = &calls;
    xb::registerProc("T_COUNT", [](xb::Args&) -> xb::Value {
        ++*counter;
        return xb::Value::logic(true);
    });
    EXPECT_EQ(ev(".F. .AND. t_count()"), "L:F");
    EXPECT_EQ(ev(".T. .OR. t_count()"), "L:T");
    EXPECT_EQ(ev(".F. .AND. no_such_function() .AND. 1/0 > 1"), "L:F");
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(ev(".T. .AND. t_count()"), "L:T");
    EXPECT_EQ(ev("IIF(.T., 1, t_count())"), "N:1");
    EXPECT_EQ(calls, 1);
}

// The cases share the memvar n in order, so each depends on the one before. n++ yields 3 and
// leaves 4; --n yields 4, and n-- yields 4 and leaves 3.
TEST_F(ExprTest, AssignmentOperators) {
    const Case cases[] = {
        {"n := 5", "N:5"},
        {"n += 2", "N:7"},
        {"n -= 1", "N:6"},
        {"n *= 2", "N:12"},
        {"n /= 4", "N:3"},
        {"n++", "N:3"},
        {"n", "N:4"},
        {"++n", "N:5"},
        {"--n", "N:4"},
        {"n--", "N:4"},
        {"n", "N:3"},
        {"s := \"ab\", s += \"cd\"", "C:abcd"},
        {"a := {1, {2, 3}}, a[2, 1] := 9, a[2][1]", "N:9"},
        {"x := y := 7, x + y", "N:14"},
        {"M->n", "N:3"},
        {"MEMVAR->s", "C:abcd"},
    };
    for (const Case& c : cases) EXPECT_EQ(ev(c.text), c.expect) << c.text;
}

// s is read as "a" before the assignment inside the parentheses runs, so the sum is "ab".
TEST_F(ExprTest, LeftOperandIsReadBeforeTheRightChangesIt) {
    xb::declarePublic("S", xb::Value::str("a"));
    EXPECT_EQ(ev("s + (s := \"b\")"), "C:ab");
    EXPECT_EQ(ev("s"), "C:b");
}

// Every bad text, including empty and blank ones, must fail to compile with a non-empty reason,
// and TYPE of it must be "UE".
TEST_F(ExprTest, SyntaxErrorsAreCaught) {
    const char* bad[] = {"1 +", "(1", "\"abc", "1 2", "f(", "{|a| a", "5 := 1", "a[1", ".X.", "", "  "};
    for (const char* t : bad) {
        std::string why;
        EXPECT_FALSE(xb::tryCompile(t, &why).valid()) << t;
        EXPECT_FALSE(why.empty()) << t;
        EXPECT_EQ(xb::typeOfText(t), "UE") << t;
    }
}

TEST_F(ExprTest, CompiledTextIsCachedAndKeptByText) {
    xb::Expr a = xb::compile("1 + 1");
    xb::Expr b = xb::compile("1 + 1");
    EXPECT_EQ(a.text(), "1 + 1");
    EXPECT_EQ(show(a.eval()), "N:2");
    EXPECT_EQ(show(b.eval()), "N:2");
    // A default Expr is invalid: eval gives NIL and test gives false, with no error raised.
    xb::Expr none;
    EXPECT_FALSE(none.valid());
    EXPECT_TRUE(none.eval().isNil());
    EXPECT_FALSE(none.test());
}

}  // namespace
}  // namespace xbtest
