// Light-bar menus, the exit-key protocol and the hot keys.
#include "ui_fixture.h"

namespace {

using kxtest::UiTest;
using xb::Value;
namespace rs = kx::rs;

// Builds an array Value with one string element per item, kept in the given order; the menu tests
// write each prompt as row|col|text|help.
Value strings(std::initializer_list<const char*> items) {
    Value a = Value::array();
    for (const char* s : items) a.a().items.push_back(Value::str(s));
    return a;
}

// Counts calls to the stub registered as MRP5A; it is global, so each test that reads it sets it
// to 0 first.
int g_ledgers = 0;
Value fakeLedger(xb::Args&) {
    ++g_ledgers;
    return {};
}

// Tracing the first run: choice 0 starts on One, two Downs reach Three, and the third Down stays
// there. Right changes nothing, and Enter returns 3. The recorder holds five shots for the five
// keys, and the last shot shows row 7 highlighted.
TEST_F(UiTest, LightBarMenuMovesStopsAtTheEndsAndShowsHelp) {
    Value prompts = strings({"5|10|One|first help", "6|10|Two|second help", "7|10|Three|third help"});
    int got = -1;
    ASSERT_TRUE(h.run("{Down}{Down}{Down}{Right}{Enter}", [&] { got = kx::MENUCH(prompts, 0, false); }));
    EXPECT_EQ(got, 3);  // Down on the last prompt stays on it
    ASSERT_EQ(rec.shots.size(), 5u);
    const auto& first = rec.shots[0];
    EXPECT_EQ(first.text(5, 10, 3), "One");
    EXPECT_EQ(first.attr(5, 10), attrOf(rs::COLR4R));  // choice 0 counts as 1
    EXPECT_EQ(first.attr(6, 10), attrOf(rs::COLR1));
    EXPECT_TRUE(first.has(23, "first help"));
    EXPECT_TRUE(rec.shots[2].has(23, "third help"));
    EXPECT_EQ(rec.shots[4].attr(7, 10), attrOf(rs::COLR4R));

    // Starting on 3, two Ups reach One and the third stays there. Left changes nothing, and PgDn
    // chooses like Enter, so the result is 1.
    ASSERT_TRUE(h.run("{Up}{Up}{Up}{Left}{PgDn}", [&] { got = kx::MENUCH(prompts, 3, false); }));
    EXPECT_EQ(got, 1);  // Up on the first prompt stays on it; PgDn chooses
    // Esc returns 0 whatever prompt is lit.
    ASSERT_TRUE(h.run("{Down}{Esc}", [&] { got = kx::MENUCH(prompts, 1, false); }));
    EXPECT_EQ(got, 0);
}

// With M_SELECT "1", a move onto row 6 lights Two, a single click does nothing, and the double
// click chooses it, giving 2.
TEST_F(UiTest, MenuMouseDoubleClickChoosesWhenTheFirmAsksForIt) {
    Value prompts = strings({"5|10|One|", "6|10|Two|"});
    rs::M_SELECT.set(Value::str("1"));
    int got = -1;
    // A move below the choice steps down; a single click does nothing; a double click chooses.
    ASSERT_TRUE(h.run("{Move 6,11}{LClick 6,11}{DblClick 6,11}", [&] { got = kx::MENUCH(prompts, 1, false); }));
    EXPECT_EQ(got, 2);
    // No key is left, so the double click is what ended the menu.
    EXPECT_EQ(h.keysLeft(), 0u);
    rs::M_SELECT.set(Value::str("0"));
    // With M_SELECT "0", one left click on row 5 chooses One, giving 1.
    ASSERT_TRUE(h.run("{LClick 5,11}", [&] { got = kx::MENUCH(prompts, 1, false); }));
    EXPECT_EQ(got, 1);
}

// Unarmed keys such as F2 are ignored by the list. Keys armed with ADDKEYS end it and wait in
// PROCKEY for GETKEYS.
TEST_F(UiTest, ExitKeysEndAListOnlyWhenArmed) {
    Value prompts = strings({"5|10|One|", "6|10|Two|"});
    int got = -1;
    bool acted = false;
    // F2 not armed: nothing special; the list ends with Enter and GETKEYS leaves every code "N".
    ASSERT_TRUE(h.run("{F2}{Down}{Enter}", [&] { got = kx::MENUCH(prompts, 1, false); }));
    EXPECT_EQ(got, 2);
    kx::GETKEYS(acted);
    for (const xb::Var* v : {&rs::ZNW, &rs::ZNW1, &rs::ZNW2, &rs::ZNW3}) EXPECT_EQ(v->str(), "N") << v->name();

    // Arms F2 and Del for the next list only. Down then F2 ends it on choice 2, with F2 kept in
    // PROCKEY.
    kx::ADDKEYS(std::vector<int>{xb::K_F2, xb::K_DEL});
    ASSERT_TRUE(h.run("{Down}{F2}", [&] { got = kx::MENUCH(prompts, 1, false); }));
    EXPECT_EQ(got, 2);
    EXPECT_EQ(rs::PROCKEY.num(), xb::K_F2);
    // GETKEYS turns F2 into ZNW "2" and sets PROCKEY back to 0. It also empties EXITKEYS, so
    // arming lasts one list.
    kx::GETKEYS(acted);
    EXPECT_EQ(rs::ZNW.str(), "2");
    EXPECT_FALSE(acted);
    EXPECT_EQ(rs::PROCKEY.num(), 0);
    EXPECT_TRUE(rs::EXITKEYS.get().a().items.empty());
}

// One row of the table: the key, the number put second in KEYCASE, the MVL0 text, and the four
// action codes expected.
struct KeyCase {
    int key;
    int variant;
    const char* mvl0;
    const char* znw;
    const char* znw1;
    const char* znw2;
    const char* znw3;
};

// The same key can map to different codes. F3 gives "3", or "F" with variant 1. F7 with variant 1
// moves to the fourth code as "X". '+' also fills the second code when MVL0 is "A". Key 0 leaves
// all four as "N".
TEST_F(UiTest, GetkeysTurnsExitKeysIntoActionCodes) {
    const KeyCase cases[] = {
        {xb::K_F1, 0, " ", "1", "N", "N", "N"},
        {xb::K_F2, 0, " ", "2", "N", "N", "N"},
        {xb::K_F3, 0, " ", "3", "N", "N", "N"},
        {xb::K_F3, 1, " ", "F", "N", "N", "N"},
        {xb::K_F4, 0, " ", "4", "N", "N", "N"},
        {xb::K_F6, 0, " ", "6", "N", "N", "N"},
        {xb::K_F7, 0, " ", "7", "N", "N", "N"},
        {xb::K_F7, 1, " ", "N", "N", "N", "X"},
        {xb::K_F8, 0, " ", "8", "N", "N", "N"},
        {xb::K_F9, 0, " ", "9", "N", "N", "N"},
        {xb::K_F10, 0, " ", "a", "N", "N", "N"},
        {xb::K_F11, 0, " ", "b", "N", "N", "N"},
        {xb::K_CTRL_ENTER, 0, " ", "N", "N", "N", "N"},
        {xb::K_DEL, 0, " ", "D", "N", "N", "N"},
        {xb::K_TAB, 0, " ", "s", "N", "N", "N"},
        {xb::K_INS, 0, " ", "I", "N", "N", "N"},
        {'!', 0, " ", "a", "N", "N", "N"},
        {'!', 1, " ", "R", "N", "N", "N"},
        {'#', 0, " ", "#", "N", "N", "N"},
        {'$', 0, " ", "$", "N", "N", "N"},
        {'*', 0, " ", "N", "N", "R", "N"},
        {'+', 0, " ", "4", "N", "N", "N"},
        {'+', 0, "A", "4", "+", "N", "N"},
        {'-', 0, " ", "F", "N", "N", "N"},
        {'/', 0, " ", "/", "N", "N", "N"},
        {'\\', 0, " ", "\\", "N", "N", "N"},
        {'@', 0, " ", "@", "N", "N", "N"},
        {0, 0, " ", "N", "N", "N", "N"},
    };
    for (const KeyCase& c : cases) {
        // MVL0 is set on every pass because the '+' rows read it, and otherwise one row would
        // carry its value into the next.
        rs::MVL0.set(Value::str(c.mvl0));
        // A list armed with another key first, then the key itself, ended by the key.
        kx::ADDKEYS(std::vector<int>{xb::K_F5, c.key});
        // KEYCASE is {1, variant}; GETKEYS empties it, so it is rebuilt for each case.
        Value variants = Value::array();
        variants.a().items.push_back(Value::num(1));
        variants.a().items.push_back(Value::num(c.variant));
        rs::KEYCASE.set(variants);
        rs::PROCKEY.set(Value::num(c.key));
        std::string z, z1, z2, z3;
        bool acted = false;
        kx::GETKEYS(z, z1, z2, z3, acted);
        EXPECT_EQ(z, c.znw) << "key " << c.key << " variant " << c.variant;
        EXPECT_EQ(z1, c.znw1) << "key " << c.key;
        EXPECT_EQ(z2, c.znw2) << "key " << c.key;
        EXPECT_EQ(z3, c.znw3) << "key " << c.key;
        EXPECT_FALSE(acted);
        EXPECT_TRUE(rs::KEYCASE.get().a().items.empty());
        EXPECT_TRUE(rs::EXITKEYS.get().a().items.empty());
        EXPECT_EQ(rs::PROCKEY.num(), 0);
    }
}

TEST_F(UiTest, GetkeysLetsHotOptionsActOnce) {
    kxtest::ProcStub ledger("MRP5A", fakeLedger);
    g_ledgers = 0;
    kx::ADDKEYS(std::vector<int>{xb::K_F5});
    rs::PROCKEY.set(Value::num(xb::K_F5));
    bool acted = false;
    // Through the registry, with every slot by reference.
    Value z = Value::str(""), z1 = z, z2 = z, z3 = z, flag = Value::logic(false);
    xb::ArgList a;
    for (Value* v : {&z, &z1, &z2, &z3, &flag}) a.addRef(*v);
    xb::callProc("GETKEYS", std::move(a));
    EXPECT_EQ(z.s(), "5");
    EXPECT_TRUE(flag.l());
    // F5 acted through the ledger stub exactly once and set the flag.
    EXPECT_EQ(g_ledgers, 1);
    // Already acted: the hot key is not run again. O_PRG "F" keeps F5 from the ledger.
    kx::ADDKEYS(std::vector<int>{xb::K_F5});
    rs::PROCKEY.set(Value::num(xb::K_F5));
    // With acted already true, GETKEYS does not run the hot key a second time.
    acted = true;
    kx::GETKEYS(acted);
    EXPECT_EQ(g_ledgers, 1);
    // When O_PRG is "F", F5 is no hot option, and neither is a plain 'A'.
    rs::O_PRG.set(Value::str("F"));
    EXPECT_FALSE(kx::HOTOPTIONS(xb::K_F5));
    EXPECT_FALSE(kx::HOTOPTIONS('A'));
}

TEST_F(UiTest, HotKeyStubsEndTheInputAndLeaveTheirCode) {
    // Each stub writes its code into its variable and queues keys. "\r" is Enter alone, and
    // "\x1B\r" is Esc then Enter, which ends the input.
    struct StubCase {
        const char* name;
        const xb::Var* var;
        const char* code;
        const char* keys;
    } cases[] = {
        {"F2_", &rs::ZNW, "2", "\r"},      {"F10_", &rs::ZNW, "a", "\r"},     {"F11_", &rs::ZNW, "b", "\r"},
        {"F22_", &rs::ZNW3, "i", "\r"},    {"F33_", &rs::ZNW, "R", "\r"},     {"F92_", &rs::ZNW, "\\", "\r"},
        {"TAB_", &rs::ZNW, "S", "\r"},     {"DELS_", &rs::ZNW, "D", "\r"},    {"K_43", &rs::ZNW, "4", "\x1B\r"},
        {"K_45", &rs::ZNW, "3", "\x1B\r"}, {"K_F6", &rs::ZNW, "6", "\x1B\r"},
    };
    for (const auto& c : cases) {
        // Clearing first means only this stub's queued keys are read back below.
        xb::clearTypeahead();
        // The variable is reset to "N" so the check sees the stub's own write and not a previous
        // case's.
        c.var->set(Value::str("N"));
        xb::callProc(c.name);
        EXPECT_EQ(c.var->str(), c.code) << c.name;
        std::string got;
        while (xb::typeaheadCount() > 0) got += char(xb::inkey());
        EXPECT_EQ(got, c.keys) << c.name;
    }
    xb::clearTypeahead();
    kx::K_10();
    // K_10 queues twenty keys.
    EXPECT_EQ(xb::typeaheadCount(), 20);
    xb::clearTypeahead();
    // DELS also unbinds Del.
    xb::setKey(xb::K_DEL, Value::str("DELS"));
    kx::DELS();
    EXPECT_TRUE(xb::getKey(xb::K_DEL).isNil());
    xb::clearTypeahead();
}

// A key bound to a stub ends GETS as if accepted. The typed x is upper-cased by the default mode
// "x", and ZNW is left at "2".
TEST_F(UiTest, BoundStubEndsAGetsFieldWithItsCode) {
    xb::setKey(xb::K_F2, Value::str("F2_"));
    Value v = Value::str("ABC  ");
    kx::GetsField f;
    f.row = 5;
    f.col = 10;
    ASSERT_TRUE(h.run("x{F2}", [&] { kx::GETS(v, f); }));
    EXPECT_EQ(rs::ZNW.str(), "2");
    EXPECT_EQ(v.s(), "XBC  ");
    EXPECT_FALSE(f.back);
    EXPECT_TRUE(f.valid);
    // The binding is removed so it cannot reach later tests.
    xb::setKey(xb::K_F2, Value());
}

// The phrase code is MVN followed by the letter or digit of the Alt key. Alt-C gives a blank,
// since C is not a phrase key.
TEST_F(UiTest, AltKeyGivesThePhraseCode) {
    rs::MVN.set(Value::str("7"));
    ASSERT_TRUE(h.run("{Alt-Q}{Alt-C}{Alt-5}", [&] {
        xb::inkey(0);
        kx::ALTKEY1();
        EXPECT_EQ(rs::MX.str(), "7Q");
        xb::clearTypeahead();
        xb::inkey(0);
        kx::ALTKEY1();
        EXPECT_EQ(rs::MX.str(), " ");  // C is not a phrase key
        xb::clearTypeahead();
        xb::inkey(0);
        kx::ALTKEY1();
        EXPECT_EQ(rs::MX.str(), "75");
        // A phrase code also leaves Enter queued after it.
        EXPECT_EQ(xb::inkey(), xb::K_ENTER);
    }));
}

TEST_F(UiTest, HotMenuChoosesTheKeyOfItsLine) {
    int got = -1;
    // Two Downs reach the third line, whose key is Alt-H.
    ASSERT_TRUE(h.run("{Down}{Down}{Enter}", [&] { got = kx::HOTMENU(); }));
    EXPECT_EQ(got, xb::K_ALT_H);
    ASSERT_FALSE(rec.shots.empty());
    EXPECT_EQ(rec.shots[0].text(9, 52, 13), "Ledgers  (F5)");
    EXPECT_EQ(rec.shots[0].text(12, 52, 14), "Backup (Alt-B)");
    // The menu box is drawn from row 8, column 50, with its lines from row 9 at column 52; row 9
    // is blank once it closes.
    EXPECT_EQ(rec.shots[0].ch(8, 50), 0xDE);
    EXPECT_EQ(h.row(9), "");
    ASSERT_TRUE(h.run("{Esc}", [&] { got = kx::HOTMENU(); }));
    // Esc returns 0 rather than a key.
    EXPECT_EQ(got, 0);
}

TEST_F(UiTest, PopupHotOptionsEntryOpensTheHotMenuAndStartsAgain) {
    kxtest::ProcStub ledger("MRP5A", fakeLedger);
    g_ledgers = 0;
    // The true flag adds a hot options entry after the two prompts, so two Downs from the first
    // prompt reach it. The result is the key code of the prompt chosen, not its position.
    Value prompts = strings({"-6|<F7>=Selective", "22|<Ins>=To Insert"});
    int got = 0;
    // Hot options entry -> the hot menu's first line (ledger) acts -> the pop-up starts on its first
    // entry again -> Enter chooses F7.
    ASSERT_TRUE(h.run("{Down}{Down}{Enter}{Enter}{Enter}", [&] { got = kx::MENUCH(prompts, 1, true); }));
    EXPECT_EQ(g_ledgers, 1);
    EXPECT_EQ(got, xb::K_F7);
}

}  // namespace
