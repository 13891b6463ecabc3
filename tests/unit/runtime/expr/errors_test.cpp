// Errors of expressions reach the error block with the xBase runtime's codes, and its answer
// (retry, default, a substitute, or leaving by BREAK) decides what happens next.
#include "fixture.h"

namespace xbtest {
namespace {

struct Seen {
    int genCode = 0;
    int subCode = 0;
    std::string operation;
    bool canRetry = false, canDefault = false, canSubstitute = false;
};

class ErrorsTest : public ExprTest {
protected:
    std::vector<Seen> seen;
    void answerWith(xb::ErrorAnswer answer) {
        xb::setErrorBlock([this, answer](xb::Error& e) {
            seen.push_back({e.genCode, e.subCode, e.operation, e.canRetry, e.canDefault, e.canSubstitute});
            return answer;
        });
    }
};

TEST_F(ErrorsTest, EachKindReachesTheBlockWithItsCode) {
    struct Case {
        const char* text;
        int genCode;
        int subCode;
        const char* operation;
    } cases[] = {
        {"1 +", xb::EG_SYNTAX, 1449, "&"},
        {"nosuchvar", xb::EG_NOVAR, 1003, "NOSUCHVAR"},
        {"nosuchfn(1)", xb::EG_NOFUNC, 1001, "NOSUCHFN"},
        {"\"a\" + 1", xb::EG_ARG, 1081, "+"},
        {"\"a\" * 2", xb::EG_ARG, 1083, "*"},
        {"1 < \"a\"", xb::EG_ARG, 1073, "<"},
        {"1 $ \"a\"", xb::EG_ARG, 1109, "$"},
        {"1 .AND. .T.", xb::EG_ARG, 1078, ".AND."},
        {".NOT. 1", xb::EG_ARG, 1077, ".NOT."},
        {"1 / 0", xb::EG_ZERODIV, 1340, "/"},
        {"{1, 2}[3]", xb::EG_BOUND, 1132, "array access"},
        {"eval(5)", xb::EG_NOMETHOD, 1004, "EVAL"},
    };
    answerWith(xb::ErrorAnswer::substitute(xb::Value::str("sub")));
    for (auto& c : cases) {
        seen.clear();
        xb::Value v = xb::evalText(c.text);
        ASSERT_EQ(seen.size(), 1u) << c.text;
        EXPECT_EQ(seen[0].genCode, c.genCode) << c.text;
        EXPECT_EQ(seen[0].subCode, c.subCode) << c.text;
        EXPECT_EQ(seen[0].operation, c.operation) << c.text;
        // only a missing function may be tried again: an expression under trial cannot be
        if (c.genCode != xb::EG_NOFUNC) {
            EXPECT_FALSE(seen[0].canRetry) << c.text;
        }
    }
}

TEST_F(ErrorsTest, WithoutABlockErrorsReachTheCaller) {
    try {
        xb::evalText("1 / 0");
        FAIL() << "no error";
    } catch (const xb::RuntimeError& e) {
        EXPECT_EQ(e.error().genCode, xb::EG_ZERODIV);
        EXPECT_EQ(e.error().description, "Zero divisor");
    }
    EXPECT_THROW(xb::evalText("undefinedname"), xb::RuntimeError);
    EXPECT_THROW(xb::compile("(1"), xb::RuntimeError);
}

// The handler's "retry" to an error that cannot be retried makes the failed value true; its
// "default" makes it false. A faulty filter then lets every record through (or none).
TEST_F(ErrorsTest, RetryAndDefaultOfExpressionErrors) {
    answerWith(xb::ErrorAnswer::retry());
    EXPECT_EQ(ev("undefinedname"), "L:T");
    EXPECT_EQ(ev("\"a\" + 1"), "L:T");
    EXPECT_TRUE(xb::compile("bad .and.").test());
    EXPECT_TRUE(xb::compile("bde >= z_date1").test());
    answerWith(xb::ErrorAnswer::byDefault());
    EXPECT_EQ(ev("undefinedname"), "L:F");
    EXPECT_FALSE(xb::compile("bad .and.").valid());  // a syntax error may be defaulted: no expression
    EXPECT_EQ(ev("1 / 0"), "N:0");
}

TEST_F(ErrorsTest, RetryOfAMissingFunctionCallsItOnceRegistered) {
    int tries = 0;
    xb::setErrorBlock([&](xb::Error& e) {
        ++tries;
        if (e.genCode == xb::EG_NOFUNC)
            xb::registerProc(e.operation, [](xb::Args& a) -> xb::Value { return xb::Value::num(a[0].n() * 2); });
        return xb::ErrorAnswer::retry();
    });
    EXPECT_EQ(ev("late_fn(21)"), "N:42");
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(ev("late_fn(2)"), "N:4");
    EXPECT_EQ(tries, 1);
}

TEST_F(ErrorsTest, BlockMayLeaveByBreak) {
    xb::setErrorBlock([](xb::Error& e) -> xb::ErrorAnswer { xb::breakOut(xb::Value::num(e.genCode)); });
    xb::Value got;
    bool finished = xb::beginSequence([] { xb::evalText("1 + nothing_here"); }, [&](const xb::Value& v) { got = v; });
    EXPECT_FALSE(finished);
    EXPECT_EQ(show(got), "N:14");
    // BREAK() from text unwinds too
    xb::setErrorBlock(nullptr);
    finished = xb::beginSequence([] { xb::evalText("break(\"out\")"); }, [&](const xb::Value& v) { got = v; });
    EXPECT_FALSE(finished);
    EXPECT_EQ(show(got), "C:out");
}

TEST_F(ErrorsTest, ErrorsInsideBlocksLeaveNoFrameBehind) {
    xb::declarePublic("K", xb::Value::num(1));
    xb::Value outer = xb::evalText("{|a| {|b| a + b + \"x\"}}");
    xb::Value inner = xb::evalBlock(outer, {xb::Value::num(1)});
    EXPECT_THROW(xb::evalBlock(inner, {xb::Value::num(2)}), xb::RuntimeError);
    EXPECT_EQ(ev("eval({|k| k}, 5) + k"), "N:6");
}

TEST_F(ErrorsTest, TypeOfText) {
    xb::declarePublic("N", xb::Value::num(1));
    xb::declarePublic("D", xb::Value::date(xb::dateEncode(2024, 1, 1)));
    xb::declarePublic("A", xb::Value::array(2));
    const std::pair<const char*, const char*> cases[] = {
        {"n", "N"},
        {"d", "D"},
        {"a", "A"},
        {"\"x\"", "C"},
        {".t.", "L"},
        {"{|| 1}", "B"},
        {"n + 1", "N"},
        {"d + 1", "D"},
        {"NIL", "U"},
        {"undefined_thing", "U"},
        {"n + undefined_thing", "U"},
        {"nosuch->fld", "U"},
        {"1 +", "UE"},
        {"(", "UE"},
        {"n +* 2", "UE"},
        {"\"a\" + 1", "UE"},
    };
    for (auto& [t, e] : cases) EXPECT_EQ(xb::typeOfText(t), e) << t;
    // TYPE() never bothers the error block
    answerWith(xb::ErrorAnswer::byDefault());
    EXPECT_EQ(ev("type(\"zz9\")"), "C:U");
    EXPECT_EQ(ev("type(\"1 +\")"), "C:UE");
    EXPECT_TRUE(seen.empty());
}

// Text may reach the runtime's value functions and the system's procedures, but nothing that runs
// programs or writes, renames or erases files.
TEST_F(ErrorsTest, DangerousFunctionsAreNotReachableFromText) {
    static int ran;
    ran = 0;
    auto fn = [](xb::Args&) -> xb::Value {
        ++ran;
        return xb::Value::logic(true);
    };
    for (const char* name : {"FERASE", "RUN", "DBZAP", "__DBZAP", "DBPACK", "__DBPACK", "__DBAPP", "DBREINDEX",
                             "ORDLISTREBUILD", "DBAPPEND", "FIELDPUT", "DBDELETE"})
        xb::registerProc(name, fn);
    xb::registerProc("T_SPAWN", fn, xb::PROC_NOT_FROM_TEXT);
    xb::registerProc("T_SAFE", fn);
    answerWith(xb::ErrorAnswer::byDefault());
    for (const char* t :
         {"ferase(\"c:\\x.dbf\")", "Run(\"ls\")", "t_spawn()", "eval({|| ferase(\"x\")})",
          "set(24, \"c:\\autoexec.bat\")", "dbcreate(\"x\", {})", "dbzap()", "__DbZap()", "dbpack()", "__dbpack()",
          "__dbapp(\"c:\\other\")", "dbreindex()", "ordlistrebuild()", "eval({|| dbzap()})"}) {
        seen.clear();
        EXPECT_EQ(ev(t), "U") << t;
        ASSERT_EQ(seen.size(), 1u) << t;
        EXPECT_EQ(seen[0].genCode, xb::EG_NOFUNC) << t;
    }
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(ev("t_safe()"), "L:T");
    EXPECT_EQ(ran, 1);
    // ordinary record writes stay reachable: stored text and xbeval drive tables
    EXPECT_EQ(ev("dbappend() .and. fieldput(1, 2) .and. dbdelete()"), "L:T");
    EXPECT_EQ(ran, 4);
    EXPECT_EQ(ev("set(24)"), "C:");  // reading the setting is fine
    // C++ code still calls them by name
    xb::callProc("T_SPAWN");
    xb::callProc("DBZAP");
    EXPECT_EQ(ran, 6);
}

// Text that calls itself without end stops with an error instead of running out of stack.
TEST_F(ErrorsTest, EndlessSelfReferenceStops) {
    xb::declarePublic("SELFM", xb::Value::str("&selfm"));
    xb::declarePublic("SELFB", xb::Value());
    EXPECT_THROW(xb::evalText("&selfm"), xb::RuntimeError);
    EXPECT_THROW(xb::evalText("selfb := {|| eval(selfb)}, eval(selfb)"), xb::RuntimeError);
    std::string deep = std::string(5000, '(') + "1" + std::string(5000, ')');
    EXPECT_FALSE(xb::tryCompile(deep).valid());
    EXPECT_FALSE(xb::tryCompile(std::string(5000, '-') + "1").valid());
    // the engine still works afterwards
    EXPECT_EQ(ev("eval({|a| a * 2}, 4)"), "N:8");
}

TEST_F(ErrorsTest, ErrorlevelAndQuit) {
    EXPECT_EQ(ev("errorlevel(3)"), "N:0");
    EXPECT_EQ(xb::errorLevel(), 3);
    try {
        xb::quit();
        FAIL();
    } catch (const xb::QuitRequest& q) {
        EXPECT_EQ(q.code, 3);
    }
    xb::setErrorLevel(0);
}

}  // namespace
}  // namespace xbtest
