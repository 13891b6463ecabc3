// VAL, MOD and TYPE answer as the reference xBase runtime does, printed as the ? command prints
// them; errors as "E <genCode> <subCode> <operation>".
#include "fixture.h"
#include "runtime/expr/eval_loop.h"

namespace {

using xbtest::ExprTest;

std::string printed(const std::string& text) {
    try {
        return xb::shownValue(xb::evalText(text));
    } catch (const xb::RuntimeError& e) {
        const xb::Error& r = e.error();
        return "E " + std::to_string(r.genCode) + " " + std::to_string(r.subCode) + " " + r.operation;
    }
}

TEST_F(ExprTest, ValModAndTypeAnswerAsTheReferenceRuntime) {
    struct Case {
        const char* text;
        const char* want;
    } cases[] = {
        // VAL: the text's length is the width, all after its first point the decimals
        {"VAL(\"12ab\")", "  12"},
        {"VAL(\"(100)\")", "    0"},
        {"VAL(\"1.2.3\")", "1.200"},
        {"VAL(\"1e3\")", "  1"},
        {"VAL(\"\")", "         0"},
        {"VAL(\" \")", "0"},
        {"VAL(\"-+\")", " 0"},
        {"VAL(\"..\")", "0.0"},
        {"VAL(\"-.\")", " 0"},
        {"VAL(\"1.\")", " 1"},
        {"VAL(\"1...\")", "1.00"},
        {"VAL(\" -1.\")", "  -1"},
        {"VAL(\"-.1\")", "-0.1"},
        {"VAL(\"-.0\")", "0.0"},
        {"VAL(\" --.1\")", "  0.0"},
        {"VAL(\" 13.1.9\")", " 13.100"},
        {"VAL(\"   12 -\")", "     12"},
        {"VAL(\" 12. 0\")", " 12.00"},
        {"VAL(\"+++12\")", "    0"},
        {"VAL(CHR(9) + \"12\")", " 12"},
        {"VAL(\"15.1A10\")", "15.1000"},
        {"VAL(\"1HELLO.\")", "      1"},
        {"VAL(\"-200 \")", " -200"},
        {"VAL(\"5000000000\")", "5000000000"},
        {"VAL(\"15E21\")", "   15"},
        {"VAL(\"0x10\")", "   0"},
        {"VAL(\"1.2.3\") + 1", "         2.200"},
        {"SET(2, .T.), VAL(\"1.2.3\")", "1.20"},
        {"VAL(10)", "E 1 1098 VAL"},
        // MOD: the divisor's sign, SET DECIMALS decimals, the % operator's errors
        {"MOD(7, 3)", "         1.00"},
        {"MOD(-7, 3)", "         2.00"},
        {"MOD(7, -3)", "        -2.00"},
        {"MOD(7.5, 2)", "         1.50"},
        {"MOD(-3, -2)", "        -1.00"},
        {"MOD(-3, 3)", "         0.00"},
        {"MOD(100, 60, \"A\")", "        40.00"},
        {"SET(3, 4), MOD(7.5, 2)", "         1.5000"},
        {"SET(3, 0), MOD(7, 3)", "         1"},
        {"MOD(1, 0)", "E 5 1341 %"},
        {"MOD(\"A\", 100)", "E 1 1085 %"},
        {"MOD(100)", "E 1 1085 %"},
        // TYPE: text that compiles but fails when evaluated is "UE"; a name not there is "U"
        {"TYPE(\"'a' + 1\")", "UE"},
        {"TYPE(\"1 / 0\")", "UE"},
        {"TYPE(\"{}[1]\")", "UE"},
        {"TYPE(\"dbzap()\")", "UE"},
        {"TYPE(\"1 +\")", "UE"},
        {"TYPE(\"undefined_x\")", "U"},
        {"TYPE(\"nosuch_fn()\")", "U"},
        {"TYPE(\"'a'\")", "C"},
        {"TYPE(\"VAL('1.5')\")", "N"},
        {"TYPE(NIL)", "E 1 1121 TYPE"},
        {"TYPE(100)", "E 1 1121 TYPE"},
    };
    for (const auto& c : cases) {
        xb::settings() = xb::Settings{};
        EXPECT_EQ(printed(c.text), c.want) << c.text;
    }
}

}  // namespace
