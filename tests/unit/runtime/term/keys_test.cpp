#include <gtest/gtest.h>

#include "runtime/term/headless.h"
#include "runtime/term/keys.h"
#include "runtime/value/settings.h"
#include "runtime/vars/procs.h"

namespace {

struct KeyFixture : ::testing::Test {
    xb::Settings saved = xb::settings();
    xb::HeadlessTerminal term;
    xb::KeyBindings keys = xb::saveKeyBindings();
    // The body runs before the members are destroyed, so bindings, filter and settings are put
    // back while the terminal still exists.
    ~KeyFixture() override {
        xb::restoreKeyBindings(keys);
        xb::setKeyFilter({});
        xb::settings() = saved;
    }
};

// Wraps a C++ callable as a code block so a test can bind a lambda to a key; call ignores the
// arguments the runtime passes it.
class FnBlock : public xb::CodeBlock {
public:
    explicit FnBlock(std::function<xb::Value()> f) : f_(std::move(f)) {}
    xb::Value call(std::span<xb::Value>) override { return f_(); }

private:
    std::function<xb::Value()> f_;
};

// Builds a block Value that shares ownership of a new FnBlock around the callable.
xb::Value block(std::function<xb::Value()> f) { return xb::Value::block(std::make_shared<FnBlock>(std::move(f))); }

// Each case is typed as its script name and must come back from inkey and lastKey as its code.
// lastKeyShift must give 1 for Shift names, 2 for Ctrl and 4 for Alt. Several codes are shared,
// such as {Home} and {Ctrl-A} both 1, or {Ins} and {Ctrl-V} both 22, so only the shift state tells
// them apart.
TEST_F(KeyFixture, EveryScriptNameReachesInkeyAsItsCode) {
    struct Case {
        const char* name;
        int code;
        int shift;
    } cases[] = {
        {"{Enter}", 13, 0},
        {"{Esc}", 27, 0},
        {"{F1}", 28, 0},
        {"{F2}", -1, 0},
        {"{F7}", -6, 0},
        {"{F10}", -9, 0},
        {"{F11}", -40, 0},
        {"{F12}", -41, 0},
        {"{Shift-F1}", -10, 1},
        {"{Shift-F10}", -19, 1},
        {"{Shift-F11}", -42, 1},
        {"{Shift-F12}", -43, 1},
        {"{Ctrl-F1}", -20, 2},
        {"{Ctrl-F10}", -29, 2},
        {"{Ctrl-F12}", -45, 2},
        {"{Alt-F1}", -30, 4},
        {"{Alt-F10}", -39, 4},
        {"{Alt-F12}", -47, 4},
        {"{Ins}", 22, 0},
        {"{Del}", 7, 0},
        {"{Home}", 1, 0},
        {"{End}", 6, 0},
        {"{PgUp}", 18, 0},
        {"{PgDn}", 3, 0},
        {"{Up}", 5, 0},
        {"{Down}", 24, 0},
        {"{Left}", 19, 0},
        {"{Right}", 4, 0},
        {"{Tab}", 9, 0},
        {"{Shift-Tab}", 271, 1},
        {"{BS}", 8, 0},
        {"{Ctrl-Left}", 26, 2},
        {"{Ctrl-Right}", 2, 2},
        {"{Ctrl-Home}", 29, 2},
        {"{Ctrl-End}", 23, 2},
        {"{Ctrl-PgUp}", 31, 2},
        {"{Ctrl-PgDn}", 30, 2},
        {"{Ctrl-Enter}", 10, 2},
        {"{Alt-A}", 286, 4},
        {"{Alt-B}", 304, 4},
        {"{Alt-H}", 291, 4},
        {"{Alt-Q}", 272, 4},
        {"{Alt-M}", 306, 4},
        {"{Alt-Z}", 300, 4},
        {"{Alt-1}", 376, 4},
        {"{Alt-9}", 384, 4},
        {"{Alt-0}", 385, 4},
        {"{Ctrl-A}", 1, 2},
        {"{Ctrl-C}", 3, 2},
        {"{Ctrl-V}", 22, 2},
        {"{Ctrl-Y}", 25, 2},
        {"{Ctrl-W}", 23, 2},
        {"{Space}", 32, 0},
        {"a", 97, 0},
        {"Z", 90, 0},
        {"\xBA", 186, 0},
        {"{Key 297}", 297, 0},
        {"{{}", '{', 0},
        {"}", '}', 0},
    };
    for (const auto& c : cases) {
        term.type(c.name);
        EXPECT_EQ(xb::inkey(0), c.code) << c.name;
        EXPECT_EQ(xb::lastKey(), c.code) << c.name;
        EXPECT_EQ(xb::lastKeyShift(), c.shift) << c.name;
        // The name a script writes for the code reads back as the same code.
        auto evs = xb::parseKeyScript(xb::keyName(c.code));
        // The round trip compares codes, not names, because keyName returns one name for a code
        // that two script names share.
        ASSERT_EQ(evs.size(), 1u) << c.name;
        EXPECT_EQ(evs[0].code, c.code) << c.name << " " << xb::keyName(c.code);
    }
    // One script mixes plain letters, braced names and a repeat count; {Down 3} yields three 24s,
    // so the loop expects ten codes.
    term.type("ABC{Enter}{F2}{Alt-B}{Down 3}x");
    for (int want : {65, 66, 67, 13, -1, 304, 24, 24, 24, int('x')}) EXPECT_EQ(xb::inkey(0), want);
    // An unknown modifier and an unclosed brace are both rejected with invalid_argument when the
    // script is parsed.
    EXPECT_THROW(xb::parseKeyScript("{Hyper-Q}"), std::invalid_argument);
    EXPECT_THROW(xb::parseKeyScript("{Enter"), std::invalid_argument);
}

TEST_F(KeyFixture, InkeyWaitsAsAsked) {
    EXPECT_EQ(xb::inkey(), 0);     // no argument: does not wait
    EXPECT_EQ(xb::inkey(0.2), 0);  // nothing typed within the time
    // {Idle} is a script event, not a key; it makes the timed wait on the next line give up with 0
    // before q is read.
    term.type("{Idle}q");
    EXPECT_EQ(xb::inkey(5), 0);  // an idle tick ends a timed wait
    EXPECT_EQ(xb::inkey(0), 'q');
    EXPECT_THROW(xb::inkey(0), xb::KeysExhausted);  // waits for ever on an empty script
}

// With maxIdleWaits set to 50, the terminal counts waiting reads that find nothing and ends a
// polling loop with KeysExhausted instead of letting it spin.
TEST(HeadlessOptions, APollingLoopOnAnEmptyScriptIsStopped) {
    xb::HeadlessTerminal::Options opt;
    opt.maxIdleWaits = 50;
    xb::HeadlessTerminal term(opt);
    int polls = 0;
    // Polls with a short timeout until a code from 1 to 254 arrives, so both {F2} at -1 and a
    // timeout at 0 keep it looping.
    auto wait0 = [&] {
        int k;
        do {
            ++polls;
            k = xb::inkey(0.1);
        } while (k < 1 || k > 254);
        return k;
    };
    // The first loop skips the {F2} code and returns a.
    term.type("{F2}a");
    EXPECT_EQ(wait0(), 'a');
    for (int i = 0; i < 1000; ++i) xb::inkey();  // reads that do not wait are not counted
    EXPECT_THROW(wait0(), xb::KeysExhausted);
    // Fewer than 60 polls shows that the 50-wait limit, not the loop, ended the second call.
    EXPECT_LT(polls, 60);
}

// With OnEmpty::ReturnKey and maxEmptyReturns 2, an empty script answers two waiting reads with
// 27, the {Esc} code from the table above; the third read throws.
TEST(HeadlessOptions, UsedUpScriptCanAnswerWithAStandInKey) {
    xb::HeadlessTerminal::Options opt;
    opt.onEmpty = xb::HeadlessTerminal::OnEmpty::ReturnKey;
    opt.maxEmptyReturns = 2;
    xb::HeadlessTerminal term(opt);
    EXPECT_EQ(xb::inkey(0), 27);
    EXPECT_EQ(xb::inkey(0), 27);
    EXPECT_THROW(xb::inkey(0), xb::KeysExhausted);
}

TEST_F(KeyFixture, TypeAheadBuffer) {
    term.type("s");
    xb::keyboard("AB");
    EXPECT_EQ(xb::nextKey(), 'A');
    EXPECT_EQ(xb::nextKey(), 'A');  // NEXTKEY does not take the key
    xb::keyboard("XY");             // KEYBOARD empties the buffer first
    EXPECT_EQ(xb::inkey(0), 'X');
    EXPECT_EQ(xb::inkey(0), 'Y');
    EXPECT_EQ(xb::inkey(0), 's');  // the operator's keys come after
    // Seventy keys are more than the buffer keeps, and the bounds only require between 50 and 69
    // to stay.
    xb::keyboard(std::string(70, 'k'));
    EXPECT_GE(xb::typeaheadCount(), 50);
    EXPECT_LT(xb::typeaheadCount(), 70);
    term.type("t");
    // clearTypeahead empties only the buffer; the t still waiting in the terminal script is read
    // next.
    xb::clearTypeahead();
    EXPECT_EQ(xb::typeaheadCount(), 0);
    EXPECT_EQ(xb::inkey(0), 't');  // a script is what the operator types later
    // keyPut adds one code and keyboardAdd appends text without first emptying the buffer, so both
    // stay, in order: -41 and then 13.
    xb::keyPut(xb::K_F12);
    xb::keyboardAdd("\r");
    EXPECT_EQ(xb::inkey(0), -41);
    EXPECT_EQ(xb::inkey(0), 13);
}

// Mouse events reach inkey only when the mask asks for them. One {LClick} yields 1002 and then
// 1003 before the double click's 1006. mRow and mCol report the position of the last mouse event
// read.
TEST_F(KeyFixture, MouseEventsFollowTheEventMask) {
    term.type("{LClick 5,10}{DblClick 7,3}{WheelDown}m");
    EXPECT_EQ(xb::inkey(0), 'm');  // keyboard only: mouse events are dropped
    term.type("{LClick 5,10}{DblClick 7,3}{WheelDown}{RClick 1,2}");
    // setEventMask sets the mask for later reads. The last read passes its own mask in place of
    // it.
    xb::setEventMask(xb::INKEY_ALL);
    EXPECT_EQ(xb::inkey(0), 1002);
    EXPECT_EQ(xb::mRow(), 5);
    EXPECT_EQ(xb::mCol(), 10);
    EXPECT_EQ(xb::inkey(0), 1003);
    EXPECT_EQ(xb::inkey(0), 1006);
    EXPECT_EQ(xb::mRow(), 7);
    EXPECT_EQ(xb::inkey(0), 1015);
    EXPECT_EQ(xb::inkey(0, xb::INKEY_RUP), 1005);  // the right press is not asked for
    EXPECT_EQ(xb::mCol(), 2);
}

// Counts calls to the procedure bound by name; the check inside requires every call to bring three
// arguments.
int g_hotCalls = 0;
xb::Value hotProc(xb::Args& a) {
    ++g_hotCalls;
    EXPECT_EQ(a.count(), 3u);
    return {};
}

// A block bound with setKey runs when inkeyWait meets its key, and the key is used up rather than
// returned.
TEST_F(KeyFixture, SetKeyBindingsFireInWaitStatesAndCanBeSavedAndRestored) {
    int fired = 0;
    xb::setKey(xb::K_F2, block([&] {
                   ++fired;
                   // The same key inside its own procedure does not fire again.
                   EXPECT_EQ(xb::inkeyWait(0), xb::K_F2);
                   return xb::Value();
               }));
    // The first {F2} fires the block. Inside it, the block's own inkeyWait reads the second {F2}
    // as a plain key, so fired stays 1 and the outer wait returns z.
    term.type("{F2}{F2}z");
    EXPECT_EQ(xb::inkeyWait(0), 'z');
    EXPECT_EQ(fired, 1);
    term.type("{F2}");
    EXPECT_EQ(xb::inkey(0), xb::K_F2);  // INKEY() is not a wait state
    EXPECT_EQ(fired, 1);

    xb::registerProc("TESTHOT", hotProc);
    xb::KeyBindings before = xb::saveKeyBindings();
    // A string binding names a procedure. Lower-case testhot on Alt-B finds the same one, so both
    // keys add to g_hotCalls.
    xb::setKey(xb::K_F2, xb::Value::str("TESTHOT"));
    xb::setKey(xb::K_ALT_B, xb::Value::str("testhot"));
    term.type("{F2}{Alt-B}w");
    EXPECT_EQ(xb::inkeyWait(0), 'w');
    EXPECT_EQ(g_hotCalls, 2);
    // restoreKeyBindings puts back the whole table as saved. F2 returns to its block, and Alt-B,
    // unbound at the save, goes back to NIL.
    xb::restoreKeyBindings(before);
    EXPECT_TRUE(xb::getKey(xb::K_F2).isBlock());
    EXPECT_TRUE(xb::getKey(xb::K_ALT_B).isNil());
    // Binding NIL removes the key's binding.
    xb::setKey(xb::K_F2, xb::Value());
    EXPECT_TRUE(xb::getKey(xb::K_F2).isNil());
}

TEST_F(KeyFixture, ShiftStateTellsCtrlVFromIns) {
    // A copy-and-paste filter: Ctrl-V pastes the clipboard, Ins stays Ins.
    xb::setClipboardText("PASTE");
    // A filter that returns true swallows the event. Ctrl-V is told from Ins, which shares code
    // 22, by the KS_CTRL bit, and is replaced by the clipboard text in the buffer.
    xb::setKeyFilter([](xb::KeyEvent& ev) {
        if (ev.code == xb::K_CTRL_V && (ev.shift & xb::KS_CTRL)) {
            xb::keyboardAdd(xb::clipboardText());
            return true;
        }
        return false;
    });
    term.type("{Ins}{Ctrl-V}");
    EXPECT_EQ(xb::inkey(0), xb::K_INS);
    std::string got;
    // The five characters of PASTE come from the type-ahead buffer that the filter filled.
    for (int i = 0; i < 5; ++i) got += char(xb::inkey(0));
    EXPECT_EQ(got, "PASTE");
    // {PgDn} and {Ctrl-C} share code 3, and only lastKeyShift tells them apart.
    term.type("{PgDn}{Ctrl-C}");
    EXPECT_EQ(xb::inkey(0), 3);
    EXPECT_EQ(xb::lastKeyShift(), 0);
    EXPECT_EQ(xb::inkey(0), 3);
    EXPECT_EQ(xb::lastKeyShift(), xb::KS_CTRL);
}

TEST_F(KeyFixture, BellReachesTheBackend) {
    // The headless backend counts each bell call.
    xb::bell();
    xb::bell();
    EXPECT_EQ(term.bells(), 2);
}

}  // namespace
