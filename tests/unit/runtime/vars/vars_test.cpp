// Memvars (publics, privates by frame, names known at run time), the procedure registry and the
// call stack.
#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/err/error.h"
#include "runtime/expr/expr.h"
#include "runtime/runtime.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"

namespace {

// Each test starts from a fresh runtime with no memvars and no error block, so a missing name or
// procedure throws rather than calling a handler. TearDown clears both again so one test's publics
// or handler cannot reach the next.
class VarsTest : public ::testing::Test {
protected:
    void SetUp() override {
        xb::initRuntime();
        xb::clearMemvars();
        xb::setErrorBlock(nullptr);
    }
    void TearDown() override {
        xb::clearMemvars();
        xb::setErrorBlock(nullptr);
    }
};

// getMemvar raises when the name is missing (as the last test shows), so this helper is only for
// names that exist.
double num(std::string_view name) { return xb::getMemvar(name).n(); }

TEST_F(VarsTest, PublicKeepsItsValueWhenDeclaredAgain) {
    // Names are matched without regard to case, so "mvl", "MVL" and "Mvl" are one public.
    // Declaring it public again with 9 leaves the 4 it already holds.
    xb::declarePublic("mvl");
    EXPECT_TRUE(xb::getMemvar("MVL").isLogic());  // a new public is .F.
    xb::assignMemvar("Mvl", xb::Value::num(4));
    xb::declarePublic("MVL", xb::Value::num(9));
    EXPECT_EQ(num("mvl"), 4);
}

// A private hides the public while the procedure that made it runs, and is gone after it returns,
// also when the procedure ends by an error.
TEST_F(VarsTest, PrivatesHideAndRestoreAcrossACall) {
    // A Var handle is looked up each time it is read. Inside T_FAILS, X.num() reads the private 3
    // at the moment of the throw.
    static const xb::Var X{"X"};
    xb::declarePublic("X", xb::Value::num(1));
    xb::registerProc("T_INNER", [](xb::Args&) -> xb::Value {
        xb::declarePrivate("X", xb::Value::num(2));
        // The expression sees the private 2, not the public 1, so seen is 20.
        xb::Value seen = xb::evalText("x * 10");
        xb::evalText("y_new := 5");  // assignment to an unknown name: a private of this call
        return seen;
    });
    xb::registerProc("T_FAILS", [](xb::Args&) -> xb::Value {
        xb::declarePrivate("X", xb::Value::num(3));
        throw xb::Break{xb::Value::num(X.num())};
    });
    EXPECT_EQ(xb::callProc("T_INNER").n(), 20);
    // Returning pops T_INNER's frame with its privates, so the public 1 is visible again.
    EXPECT_EQ(X.num(), 1);
    EXPECT_FALSE(xb::memvarExists("Y_NEW"));
    EXPECT_THROW(xb::callProc("T_FAILS"), xb::Break);
    // The frame is popped even though Break propagates out of callProc.
    EXPECT_EQ(X.num(), 1);
    EXPECT_EQ(xb::evalText("x").n(), 1);
}

TEST_F(VarsTest, PrivateOfACallerIsSeenByTheCallee) {
    // The private made here is found by T_READ through the caller's frame. assignMemvar updates
    // that same slot (1 to 2) and does not create a new private in T_READ.
    xb::registerProc("T_OUTER", [](xb::Args&) -> xb::Value {
        xb::declarePrivate("MDEPTH", xb::Value::num(1));
        return xb::callProc("T_READ");
    });
    xb::registerProc("T_READ", [](xb::Args&) -> xb::Value {
        xb::assignMemvar("MDEPTH", xb::Value::num(xb::getMemvar("MDEPTH").n() + 1));
        return xb::getMemvar("MDEPTH");
    });
    EXPECT_EQ(xb::callProc("T_OUTER").n(), 2);
    EXPECT_FALSE(xb::memvarExists("MDEPTH"));
}

TEST_F(VarsTest, VarHandleFollowsTheVisibleSlot) {
    static const xb::Var H{"HND"};
    EXPECT_FALSE(H.exists());
    H.set(xb::Value::str("top"));  // creates a private at the top level
    EXPECT_EQ(H.str(), "top");
    {
        // ProcFrame pushes a frame for the life of the block. Leaving the block pops it and the
        // "inner" private, so the handle falls back to the top-level "top".
        xb::ProcFrame f("T_SCOPE");
        xb::declarePrivate("HND", xb::Value::str("inner"));
        EXPECT_EQ(H.str(), "inner");
        EXPECT_EQ(xb::evalText("hnd").s(), "inner");
    }
    EXPECT_EQ(H.str(), "top");
}

TEST_F(VarsTest, NamesBuiltAtRunTime) {
    // the number words W00..W90 and the heads E_ + letter are made by name
    for (int i = 0; i <= 90; i += 10) {
        // For i = 50, i / 10 is 5 and the name is "W50", so the loop makes W00, W10 and so on up
        // to W90.
        std::string name = "W" + std::string(1, char('0' + i / 10)) + "0";
        xb::assignMemvar(name, xb::Value::num(i));
    }
    for (char c = 'A'; c <= 'C'; ++c) xb::assignMemvar(std::string("E_") + c, xb::Value::str(std::string(1, c)));
    // 0 + 50 + 90 = 140, read through names in mixed case.
    EXPECT_EQ(xb::evalText("w00 + w50 + W90").n(), 140);
    EXPECT_EQ(xb::evalText("e_a + e_B + E_c").s(), "ABC");
    // findMemvar returns a pointer, or nullptr for a missing name, without raising an error.
    EXPECT_EQ(xb::findMemvar("w30")->n(), 30);
    EXPECT_EQ(xb::findMemvar("W31"), nullptr);
}

TEST_F(VarsTest, MissingVariableRaisesAndMayBeCreatedByTheBlock) {
    int calls = 0;
    // The block gets EG_NOVAR with the name upper-cased ("LATE", although the handle says "late").
    // It declares the public and answers retry, so the lookup is repeated once and finds 8.
    xb::setErrorBlock([&](xb::Error& e) {
        ++calls;
        EXPECT_EQ(e.genCode, xb::EG_NOVAR);
        EXPECT_EQ(e.operation, "LATE");
        xb::declarePublic("LATE", xb::Value::num(8));
        return xb::ErrorAnswer::retry();
    });
    static const xb::Var L{"late"};
    EXPECT_EQ(L.num(), 8);
    EXPECT_EQ(calls, 1);
    xb::setErrorBlock(nullptr);
    EXPECT_THROW(xb::getMemvar("NEVER_MADE"), xb::RuntimeError);
}

TEST_F(VarsTest, RegistryCallsByNameAnyCase) {
    // The procedure is registered in lower case but is found in any case. The binary_search checks
    // below rely on procNames returning upper-case names in sorted order.
    xb::registerProc("t_twice", [](xb::Args& a) -> xb::Value { return xb::Value::num(a[0].n() * 2); });
    EXPECT_EQ(xb::callProc("T_TWICE", {xb::Value::num(4)}).n(), 8);
    EXPECT_EQ(xb::callProc("t_Twice", {xb::Value::num(5)}).n(), 10);
    EXPECT_NE(xb::findProc("T_TWICE"), nullptr);
    EXPECT_EQ(xb::findProc("T_NOT_THERE"), nullptr);
    auto names = xb::procNames();
    EXPECT_TRUE(std::binary_search(names.begin(), names.end(), "T_TWICE"));
    EXPECT_FALSE(std::binary_search(names.begin(), names.end(), "T_NOT_THERE"));
}

TEST_F(VarsTest, UnknownProcedureRaisesAndDefaults) {
    std::string op;
    // An unknown procedure raises EG_NOFUNC with canRetry set. Answering byDefault makes callProc
    // return NIL, and the operation is the name upper-cased.
    xb::setErrorBlock([&](xb::Error& e) {
        op = e.operation;
        EXPECT_EQ(e.genCode, xb::EG_NOFUNC);
        EXPECT_TRUE(e.canRetry);
        return xb::ErrorAnswer::byDefault();
    });
    EXPECT_TRUE(xb::callProc("mopnone").isNil());
    EXPECT_EQ(op, "MOPNONE");
    xb::setErrorBlock(nullptr);
    EXPECT_THROW(xb::callProc("MOPNONE"), xb::RuntimeError);
}

// Each retry of the same failure counts in e.tries; the call goes ahead once the name exists.
TEST_F(VarsTest, RetriesOfAMissingProcedureAreCounted) {
    std::vector<int> tries;
    // Each retry of the same failure increments e.tries. On the third call the block registers
    // T_LATER, so that retry succeeds and the block has run exactly three times.
    xb::setErrorBlock([&](xb::Error& e) {
        tries.push_back(e.tries);
        if (e.tries == 3) xb::registerProc("T_LATER", [](xb::Args&) -> xb::Value { return xb::Value::num(1); });
        return xb::ErrorAnswer::retry();
    });
    EXPECT_EQ(xb::callProc("T_LATER").n(), 1);
    EXPECT_EQ(tries, (std::vector<int>{1, 2, 3}));
}

TEST_F(VarsTest, ArgumentsByValueAndByReference) {
    xb::registerProc("T_SWAPX", [](xb::Args& a) -> xb::Value {
        // a[0] is bound to mine by reference, so the swap writes "theirs" back into mine.
        std::swap(a[0], a[1]);
        a[5] = xb::Value::num(1);  // past the passed ones: a scratch slot
        // The write to a[5] does not raise the count, which stays at the 2 arguments passed.
        return xb::Value::num(double(a.count()));
    });
    xb::Value mine = xb::Value::str("mine");
    xb::ArgList args;
    args.addRef(mine);
    args.add(xb::Value::str("theirs"));
    EXPECT_EQ(xb::callProc("T_SWAPX", std::move(args)).n(), 2);
    EXPECT_EQ(mine.s(), "theirs");
}

TEST_F(VarsTest, CallStackNamesLinesAndCounts) {
    xb::registerProc("T_LEVEL2", [](xb::Args&) -> xb::Value {
        // The line number is set on the current frame. procname(1) names the caller, and pcount()
        // is 3 because the trailing NIL counts as an argument.
        xb::setProcLine(42);
        return xb::evalText("procname() + \"/\" + procname(1) + \"/\" + str(procline(), 2) + \"/\" + str(pcount(), 1)");
    });
    xb::registerProc("T_LEVEL1", [](xb::Args&) -> xb::Value {
        xb::setProcLine(7);
        return xb::callProc("T_LEVEL2", {xb::Value::num(1), xb::Value::num(2), xb::Value()});
    });
    EXPECT_EQ(xb::callProc("T_LEVEL1").s(), "T_LEVEL2/T_LEVEL1/42/3");
    // After the outer call returns, no frame remains and the current procedure name is empty.
    EXPECT_EQ(xb::callDepth(), 0);
    EXPECT_EQ(xb::procName(), "");
}

}  // namespace
