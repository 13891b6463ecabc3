// Expressions and values past the runtime's limits end in a run-time error with the runtime's
// generic code, never in a crash, an uncaught exception or undefined behaviour.
#include <gtest/gtest.h>

#include <string>

#include "runtime/err/error.h"
#include "runtime/expr/eval_loop.h"
#include "runtime/expr/expr.h"
#include "table_fixture.h"

namespace {

std::string repeat(const std::string& s, size_t n) {
    std::string r;
    r.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) r += s;
    return r;
}

// "E <genCode>" for a line that fails, else the value as the ? command shows it.
std::string outcome(const std::string& text) {
    try {
        return xb::shownValue(xb::evalText(text));
    } catch (const xb::RuntimeError& e) {
        return "E " + std::to_string(e.error().genCode);
    }
}

class LimitsTest : public kxtest::TableTest {};

TEST_F(LimitsTest, PastTheLimitsIsARuntimeError) {
    const std::string e_arg = "E " + std::to_string(xb::EG_ARG);
    const std::string e_bound = "E " + std::to_string(xb::EG_BOUND);
    const std::string e_str = "E " + std::to_string(xb::EG_STROVERFLOW);
    const std::string e_syntax = "E " + std::to_string(xb::EG_SYNTAX);
    const std::string e_limit = "E " + std::to_string(xb::EG_LIMIT);
    xb::assignMemvar("A", xb::evalText("{{1}}"));
    const std::string tall = repeat("1+", 900) + "1";
    xb::assignMemvar("B", xb::evalText("{|n| IIF(n > 0, EVAL(b, n - 1) + " + tall + ", 0)}"));
    struct Case {
        std::string text;
        std::string want;
    } cases[] = {
        // operator chains without parentheses, and assignments, are bounded in height
        {repeat("1+", 50000) + "1", e_syntax},
        {repeat("!", 1000000) + ".T.", e_syntax},
        {repeat(".NOT. ", 5000) + ".T.", e_syntax},
        {repeat("1=", 5000) + "1", e_syntax},
        {repeat("x := ", 100000) + "1", e_syntax},
        {tall, "       901"},
        {repeat("!", 500) + ".T.", ".T."},
        // a tall expression inside a block that calls itself stops before the stack runs out
        {"EVAL(b, 990)", e_limit},
        {"EVAL(b, 3)", "      2703"},
        // chained subscripts are one subscript list
        {"a" + repeat("[1]", 2), "         1"},
        {"a" + repeat("[1]", 100000), e_arg},
        // arrays and texts past the limits
        {"ASIZE({}, 2^31)", e_bound},
        {"LEN(ASIZE({}, 1000))", "      1000"},
        {"PADR('x', 2 * 10^9)", e_str},
        {"PADL('x', 2 * 10^9)", e_str},
        {"PADC('x', 2 * 10^9)", e_str},
        {"LEN(PADC('x', 1000, '*'))", "      1000"},
        {"REPLICATE('ab', 2^28)", e_str},
        {"SPACE(2^28 + 1)", e_str},
        {"STRTRAN(REPLICATE('a', 300000), 'a', REPLICATE('b', 1000))", e_str},
        {"LEN(STRTRAN(REPLICATE('a', 300), 'a', REPLICATE('b', 1000)))", "    300000"},
        {"LEN(STUFF(SPACE(2^28), 1, 0, 'x'))", e_str},
        {"LEN(SPACE(2^28) + 'x')", e_str},
        {"LEN(SPACE(2^28) - 'x')", e_str},
        // stored dates shorter than eight characters
        {"ADDNUM('A', '20', '0')", e_arg},
        {"CHKNUM('A', '20', '0', 1)", e_arg},
        // dates past 31 December 9999
        {"YEAR(DATE() + 10^9)", e_arg},
        {"DATE() + 10^10", e_arg},
        {"10^10 + DATE()", e_arg},
        {"STOD('99991231') + 1", e_arg},
        {"STOD('00010102') - 10^10", "  /  /  "},
        {"YEAR(STOD('99991230') + 1)", " 9999"},
        // widths and decimals no number has
        {"MAKESTR(1, 2^31, 2)", e_arg},
        {"MAKESTR(-1, -2^31, 2)", e_arg},
        {"MAKESTR(1, 10, -2^31)", e_arg},
        {"MAKESTR(12345, 10^9)", e_arg},
        {"MAKESTR(12.5, 8, 2)", "   12.50"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(c.text), c.want) << c.text.substr(0, 80);
}

}  // namespace
