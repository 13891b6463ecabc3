// GETS: checks, the back and Esc flags, the code look-up, time spans and the arithmetic pop-up.
#include <cmath>

#include "runtime/err/error.h"

#include "runtime/value/strings.h"
#include "ui/browse.h"
#include "ui_fixture.h"

namespace {

using kxtest::UiTest;
using xb::Value;
namespace rs = kx::rs;

kx::GetsField field(int row, int col, const char* mode = "x") {
    kx::GetsField f;
    f.row = row;
    f.col = col;
    f.mode = mode;
    return f;
}

TEST_F(UiTest, GetsFailingConditionShowsItsMessageAndSetsBack) {
    rs::F_BEEP.set(Value::num(1));
    Value v = Value::str("B1234");
    kx::GetsField f = field(5, 10);
    f.cond[0] = " mvar # 'A'";
    f.msg[0] = "Account of group A only";
    ASSERT_TRUE(h.run("{Enter}y", [&] { kx::GETS(v, f); }));
    EXPECT_TRUE(f.back);
    EXPECT_FALSE(f.valid);
    EXPECT_FALSE(f.esc);
    EXPECT_EQ(h.term().bells(), 1);
    ASSERT_EQ(rec.shots.size(), 2u);
    EXPECT_TRUE(rec.shots[1].has(23, "Account of group A only"));  // the warning box waits for a key
    EXPECT_EQ(h.term().cursorShape(), 0);
    // The field was marked while read and shown in the normal colour afterwards.
    EXPECT_EQ(rec.shots[0].ch(5, 15), 17);
    EXPECT_EQ(rec.shots[0].attr(5, 15), attrOf(rs::COLR3B));
    EXPECT_EQ(h.text(5, 10, 6), "B1234 ");
    EXPECT_EQ(h.attr(5, 10), attrOf(rs::COLR1));
}

TEST_F(UiTest, GetsPassingConditionsSetValidAndUpperCaseModeX) {
    Value v = Value::str("     ");
    kx::GetsField f = field(5, 10);
    f.cond[0] = " mvar # 'A'";
    f.msg[0] = "Account of group A only";
    f.cond[1] = " len(trim(mvar)) < 5";
    f.msg[1] = "Five characters";
    // "T3" is a placeholder: never evaluated (there is no variable T3).
    ASSERT_TRUE(h.run("a12{Enter}y", [&] { kx::GETS(v, f); }));
    EXPECT_TRUE(f.back);                                   // the second condition fails
    ASSERT_TRUE(h.run("a1234", [&] { kx::GETS(v, f); }));  // typing past the end accepts
    EXPECT_EQ(v.s(), "A1234");
    EXPECT_TRUE(f.valid);
    EXPECT_FALSE(f.back);

    // Mode "X" keeps the case.
    Value w = Value::str("   ");
    kx::GetsField g = field(6, 10, "X");
    ASSERT_TRUE(h.run("ab{Enter}", [&] { kx::GETS(w, g); }));
    EXPECT_EQ(w.s(), "ab ");
    EXPECT_TRUE(g.valid);
}

TEST_F(UiTest, GetsUpSetsBackWithoutChecksAndEscSetsEsc) {
    Value v = Value::str("B1234");
    kx::GetsField f = field(5, 10);
    f.cond[0] = " mvar # 'A'";
    f.msg[0] = "never shown";
    ASSERT_TRUE(h.run("{Up}", [&] { kx::GETS(v, f); }));  // no warning box: no key is waited for
    EXPECT_TRUE(f.back);
    EXPECT_FALSE(f.valid);
    EXPECT_FALSE(f.esc);

    ASSERT_TRUE(h.run("zz{Esc}", [&] { kx::GETS(v, f); }));
    EXPECT_TRUE(f.esc);
    EXPECT_FALSE(f.back);
    EXPECT_EQ(v.s(), "B1234");  // Esc drops the typing

    // A blank text with "T1B" hands the list to the caller.
    Value b = Value::str("     ");
    kx::GetsField t = field(5, 10);
    t.cond[0] = "T1B";
    ASSERT_TRUE(h.run("{Enter}", [&] { kx::GETS(b, t); }));
    EXPECT_EQ(t.cond[0], "TBL");
    EXPECT_FALSE(t.valid);
}

TEST_F(UiTest, GetsThroughTheRegistryWritesItsSlots) {
    Value v = Value::str("x    "), back = Value::logic(false), esc = Value::logic(false);
    Value valid = Value::logic(false), seek = Value::logic(false), c1 = Value::str("T1B");
    xb::ArgList a;
    a.add(Value::num(3));
    a.add(Value::num(4));
    a.addRef(v);
    a.addRef(back);
    a.addRef(esc);
    a.add(Value::str(" mvar = 'Q'"));
    a.add(Value::str("No Q please"));
    for (int i = 2; i <= 5; ++i) {
        a.add(Value::str("T" + std::to_string(i)));
        a.add(Value::str("M" + std::to_string(i)));
    }
    a.addRef(seek);
    a.add(Value::str("T6"));
    a.add(Value::str("M6"));
    a.add(Value::str("x"));
    a.add(Value::str("*"));
    a.add(Value::str(""));
    a.add(Value::str(""));
    a.add(Value::num(22));
    a.addRef(valid);
    ASSERT_TRUE(h.run("q{Enter}y", [&] { xb::callProc("GETS", std::move(a)); }));
    EXPECT_EQ(v.s(), "Q    ");
    EXPECT_TRUE(back.l());
    EXPECT_FALSE(valid.l());
    EXPECT_TRUE(rec.shots.back().has(23, "No Q please"));
}

TEST_F(UiTest, GetsNumberShowsKeyHelpAndTakesTheArithmeticPopup) {
    Value n = Value::numw(0, 7, 2);
    kx::GetsField f = field(5, 10, "'9999.99'");
    f.cond[0] = " mvar > 1000";
    f.msg[0] = "Too much";
    ASSERT_TRUE(h.run("{PgDn}100*1.18{Enter}", [&] { kx::GETS(n, f); }));
    EXPECT_NEAR(n.n(), 118.0, 1e-9);
    EXPECT_TRUE(f.valid);
    EXPECT_FALSE(f.back);
    ASSERT_FALSE(rec.shots.empty());
    EXPECT_TRUE(
        rec.shots[0].has(24, "'ESC'= Previous field   \x11\xC4\xD9 = Proceed  'PGUP/PGDN'= Arithmetic expression"));
    EXPECT_EQ(rec.shots[0].ch(5, 17), 17);  // marker just after the seven-column field
    EXPECT_EQ(h.text(5, 10, 7), " 118.00");

    // In the sales and purchase modules the field ends in a column of 11 characters.
    rs::O_PRG.set(Value::str("1"));
    Value m = Value::numw(5, 7, 2);
    kx::GetsField g = field(6, 10, "'9999.99'");
    ASSERT_TRUE(h.run("{Enter}", [&] { kx::GETS(m, g); }));
    EXPECT_EQ(h.text(6, 14, 7), "   5.00");
}

// A figure worked out in the calculator is taken only when the field can hold it; a refused one
// leaves the field as it was, still open.
TEST_F(UiTest, CalculatorFigureThatDoesNotFitTheFieldIsRefused) {
    struct Case {
        const char* mode;
        Value start;
        const char* expr;
        bool taken;
        double want;
    };
    const std::vector<Case> cases = {
        {"'9999999.9999'", Value::numw(0, 12, 4), "12345555320755435520", false, 0},
        {"'9999.99'", Value::numw(0, 7, 2), "9999.99", true, 9999.99},
        {"'9999.99'", Value::numw(5, 7, 2), "3000", false, 5},  // 5*3000: the field keeps its 5
        {"'9999.99'", Value::numw(5, 7, 2), "2", true, 10},
        {"'999'", Value::numw(0, 3, 0), "1-6", true, -5},
        {"'999'", Value::numw(0, 3, 0), "1-1000", false, 0},  // no place for the sign
        {"x", Value::numw(0, 5, 2), "99.99", true, 99.99},    // no picture: the value's own width
        {"x", Value::numw(0, 5, 2), "100", false, 0},
    };
    for (const Case& c : cases) {
        rec.shots.clear();
        Value n = c.start;
        kx::GetsField f = field(5, 10, c.mode);
        // A refused figure is acknowledged and the field, read again, is left with Esc.
        const std::string keys = std::string("{PgDn}") + c.expr + "{Enter}" + (c.taken ? "" : "x{Esc}");
        ASSERT_TRUE(h.run(keys, [&] { kx::GETS(n, f); })) << c.expr;
        EXPECT_EQ(h.keysLeft(), 0u) << c.expr;
        EXPECT_NEAR(n.n(), c.want, 1e-9) << c.expr;
        EXPECT_EQ(f.valid, c.taken) << c.expr;
        bool told = false;
        for (const auto& s : rec.shots) told = told || s.has(23, "Figure too large for the field");
        EXPECT_EQ(told, !c.taken) << c.expr;
    }
}

TEST_F(UiTest, GetsNumberPictureFromAVariable) {
    xb::declarePublic("TPIC0", Value::str("'9999999.99'"));
    Value n = Value::num(12.5, 2);
    kx::GetsField f = field(5, 10, "TPIC0");
    ASSERT_TRUE(h.run("{Enter}", [&] { kx::GETS(n, f); }));
    EXPECT_EQ(rec.shots[0].ch(5, 20), 17);  // ten columns wide
    EXPECT_EQ(h.text(5, 10, 10), "     12.50");
}

TEST_F(UiTest, GetsDateIsEditedWithTheCentury) {
    Value d = Value::date(xb::dateEncode(2024, 3, 15));
    kx::GetsField f = field(5, 10, "d");
    ASSERT_TRUE(h.run("{Enter}", [&] { kx::GETS(d, f); }));
    EXPECT_EQ(rec.shots[0].text(5, 10, 10), "15/03/2024");
    EXPECT_EQ(rec.shots[0].ch(5, 20), 17);
    EXPECT_TRUE(f.valid);
    EXPECT_FALSE(xb::settings().century);  // put back afterwards
}

// A text that is no date (31/02) stays in the field with "Invalid date" on row 23; corrected, it
// is taken.
TEST_F(UiTest, GetsRefusesABadDateWithItsMessage) {
    Value d = Value::date(xb::dateEncode(2024, 3, 15));
    kx::GetsField f = field(5, 10, "d");
    // The script ends while the field waits after the refusal.
    EXPECT_FALSE(h.run("{Ctrl-Y}31022024{Enter}", [&] { kx::GETS(d, f); }));
    EXPECT_NE(h.row(23).find("Invalid date"), std::string::npos) << h.dump();
    EXPECT_EQ(d.j(), xb::dateEncode(2024, 3, 15));
    ASSERT_TRUE(h.run("{Ctrl-Y}01042024{Enter}", [&] { kx::GETS(d, f); }));
    EXPECT_EQ(d.j(), xb::dateEncode(2024, 4, 1));
}

TEST_F(UiTest, GetsTabActsAsEnterUnlessABrowserIsOpen) {
    Value v = Value::str("AB");
    kx::GetsField f = field(5, 10);
    ASSERT_TRUE(h.run("{Tab}", [&] { kx::GETS(v, f); }));
    EXPECT_TRUE(f.valid);
    EXPECT_TRUE(xb::getKey(xb::K_TAB).isNil());  // the binding lives only while the field is read
}

TEST_F(UiTest, GetsCtrlEnterIsTheFieldsOnlyExitKey) {
    Value v = Value::str("AB");
    kx::GetsField f = field(5, 10);
    ASSERT_TRUE(h.run("x{Ctrl-Enter}", [&] { kx::GETS(v, f); }));
    EXPECT_EQ(v.s(), "XB");
    EXPECT_TRUE(f.valid);
    EXPECT_FALSE(f.back);
    EXPECT_EQ(rs::PROCKEY.num(), xb::K_CTRL_ENTER);
    bool acted = false;
    kx::GETKEYS(acted);
    EXPECT_EQ(rs::ZNW.str(), "N");  // Ctrl-J leaves no action code
    // F2 is not armed in a field: it does nothing there.
    ASSERT_TRUE(h.run("{F2}{Enter}", [&] { kx::GETS(v, f); }));
    EXPECT_EQ(rs::PROCKEY.num(), 0);
    EXPECT_TRUE(f.valid);
}

TEST_F(UiTest, GetsCopiesAndPastesThroughTheClipboard) {
    Value v = Value::str("HELLO     ");
    kx::GetsField f = field(5, 10, "X");
    ASSERT_TRUE(h.run("{Ctrl-C}{Enter}", [&] { kx::GETS(v, f); }));
    EXPECT_EQ(xb::clipboardText(), "HELLO");
    Value w = Value::str("          ");
    ASSERT_TRUE(h.run("{Ctrl-V}{Enter}", [&] { kx::GETS(w, f); }));
    EXPECT_EQ(w.s(), "HELLO     ");
    ASSERT_TRUE(h.run("{PgDn}", [] { EXPECT_EQ(xb::inkey(0), xb::K_PGDN); }));  // PgDn is not a copy
    EXPECT_EQ(xb::clipboardText(), "HELLO");
}

TEST_F(UiTest, AutoKeysAcceptOrLeaveTheNextFieldOnce) {
    Value v = Value::str("AB");
    kx::GetsField f = field(5, 10);
    rs::MKEYB.set(Value::num(1));
    ASSERT_TRUE(h.run("", [&] { kx::GETS(v, f); }));  // accepted without a key
    EXPECT_TRUE(f.valid);
    EXPECT_EQ(rs::MKEYB.num(), 0);
    rs::MKEYB.set(Value::num(9));
    rs::U_BX.set(Value::logic(true));
    ASSERT_TRUE(h.run("", [&] { kx::GETS(v, f); }));
    EXPECT_TRUE(f.esc);
    EXPECT_EQ(rs::MKEYB.get().s(), "0");
}

TEST_F(UiTest, PictureAndOptionTexts) {
    std::string pic, quoted;
    kx::PICT_DEC(2, 10, pic, quoted);
    EXPECT_EQ(pic, "9999999.99");
    EXPECT_EQ(quoted, "'9999999.99'");
    kx::PICT_DEC(0, 6, pic, quoted);
    EXPECT_EQ(pic, "999999");
    Value a = Value::num(1234.5, 2);
    kx::PIC_AMT(a, 99999.99);
    EXPECT_EQ(a.s(), " 1234.50");
    Value b = Value::num(123456.7, 2);
    kx::PIC_AMT(b, 99999.99);
    EXPECT_EQ(b.s(), "  123457");
    EXPECT_EQ(kx::GETOPTION("<F7>=Selective"), "Selective                 <F7>");
}

TEST_F(UiTest, GetsTimeSpanAcrossMidnight) {
    Value t = Value::str("");
    kx::GetsField f = field(10, 30, "t");
    // 22.30 to 01.15, confirmed as a date change.
    // Typing into the last place of "99.99" accepts the field.
    ASSERT_TRUE(h.run("22.3{Enter}1.15Y", [&] { kx::GETS(t, f); }));
    EXPECT_EQ(h.keysLeft(), 0u);
    EXPECT_EQ(t.s(), "22.30 1.15 2.45");
    EXPECT_TRUE(f.valid);
    EXPECT_EQ(h.text(10, 18, 5), "From:");
    EXPECT_EQ(h.text(10, 30, 5), "UpTo:");
    EXPECT_EQ(h.text(10, 42, 5), "Dur.:");
    EXPECT_EQ(h.text(10, 47, 5), " 2.45");
    bool asked = false;
    for (const auto& s : rec.shots) asked = asked || s.has(23, "Is it a date change?,Press <Y> to confirm");
    EXPECT_TRUE(asked);
}

TEST_F(UiTest, GetsTimeSpanChecksAndSteps) {
    Value t = Value::str("");
    kx::GetsField f = field(10, 30, "t");
    // 25.00 is refused, 9.75 has bad minutes; the end before the start not confirmed is asked again;
    // Up on the end goes back to the start.
    ASSERT_TRUE(h.run({{"start 25.00, and the warning", "25{Enter}x"},
                       {"start 9.75, and the warning", "9.75x"},
                       {"start", "9.1{Enter}"},
                       {"end before the start", "8{Enter}"},
                       {"not confirmed", "n"},
                       {"end: back to the start", "{Up}"},
                       {"start", "9.2{Enter}"},
                       {"end", "10.3{Enter}"}},
                      [&] { kx::GETS(t, f); }))
        << h.stoppedAt();
    EXPECT_EQ(t.s(), " 9.2010.30 1.10");
    bool badTime = false, badMinutes = false;
    for (const auto& s : rec.shots) {
        badTime = badTime || s.has(23, "Invalid time:Press any key to acknowledge");
        badMinutes = badMinutes || s.has(23, "Invalid minutes:Press any key to acknowledge");
    }
    EXPECT_TRUE(badTime);
    EXPECT_TRUE(badMinutes);

    // Esc on the start ends; Up on the start leaves backwards.
    Value u = Value::str("");
    kx::GetsField g = field(10, 30, "t");
    ASSERT_TRUE(h.run("{Esc}", [&] { kx::GETS(u, g); }));
    EXPECT_TRUE(g.esc);
    ASSERT_TRUE(h.run("{Up}", [&] { kx::GETS(u, g); }));
    EXPECT_TRUE(g.back);
    EXPECT_FALSE(g.esc);

    // Mode "u": only a duration.
    Value d = Value::str("");
    kx::GetsField k = field(10, 30, "u");
    ASSERT_TRUE(h.run("3.15", [&] { kx::GETS(d, k); }));
    EXPECT_EQ(d.s(), " 0.00 3.15 3.15");
}

TEST_F(UiTest, ArithmeticTextChecks) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"100*1.18", true}, {"(1+2)*3", true}, {"1-(2)", true},    {"-5+2", true},  {"12.5/5", true}, {"1..2", false},
        {"2(3)", false},    {"(1+2)3", false}, {"1+*2", false},    {"1+", false},   {"*2", false},    {"/2", false},
        {".5", false},      {")1", false},     {"((1+2))", false}, {"(1+2", false}, {"1+2)", false},  {"1 + 2", false},
        {"1+a", false},     {"1.(2)", false},  {"(+)", false},     {"5.", false},   {"5(", false},    {"1.2.3", true},
    };
    for (const auto& c : cases) EXPECT_EQ(kx::arithmeticTextOk(c.text), c.ok) << c.text;
}

TEST_F(UiTest, PopRefusesWrongTextAndTakesAValidOne) {
    Value n = Value::num(0);
    bool taken = false;
    // A faulty text is refused with its message and asked again (prefilled); then a valid one.
    ASSERT_TRUE(h.run("1..2{Enter}x{BS}{BS}{BS}*3+4{Enter}", [&] { taken = kx::POP(n); }));
    EXPECT_TRUE(taken);
    EXPECT_NEAR(n.n(), 7.0, 1e-9);
    bool refused = false;
    for (const auto& s : rec.shots)
        refused = refused || s.has(23, "Wrong arithmetic expression:Press any key to acknowledge");
    EXPECT_TRUE(refused);
    EXPECT_TRUE(rec.shots[0].has(23, "Enter arithmetic expression,<SPACE> not allowed"));
    EXPECT_EQ(rec.shots[0].ch(1, 0), 0xDE);
    EXPECT_EQ(h.row(1), "");  // the pop-up is gone

    // Cancelled: (100) has the leading number 0; Esc, PgUp; an empty text. The value stays.
    struct Case {
        double value;
        const char* keys;
    } cancels[] = {{0, "(100){Enter}"}, {9, "12{Esc}"}, {0, "{Enter}"}, {9, "5{PgUp}"}, {0, "0+5{Enter}"}};
    for (const auto& c : cancels) {
        Value m = Value::num(c.value);
        ASSERT_TRUE(h.run(c.keys, [&] { taken = kx::POP(m); })) << c.keys;
        EXPECT_FALSE(taken) << c.keys;
        EXPECT_EQ(m.n(), c.value) << c.keys;
    }
    // Division by zero is a wrong expression, not a crash.
    Value z = Value::num(0);
    ASSERT_TRUE(h.run("5/0{Enter}x{Esc}", [&] { taken = kx::POP(z); }));
    EXPECT_FALSE(taken);
}

TEST_F(UiTest, PopPrefillsTheValueAndRestoresKeyBindings) {
    xb::setKey('*', Value::str("F33_"));
    Value n = Value::num(50);
    bool taken = false;
    ASSERT_TRUE(h.run("2{Enter}", [&] { taken = kx::POP(n); }));
    EXPECT_TRUE(taken);
    EXPECT_NEAR(n.n(), 100.0, 1e-9);
    EXPECT_TRUE(rec.shots[0].has(2, "50*"));
    EXPECT_EQ(xb::getKey('*').s(), "F33_");
    xb::setKey('*', Value());
}

TEST_F(UiTest, CalculatorShowsTheResultUntilAKey) {
    ASSERT_TRUE(h.run("6/4{Enter}x", [] { kx::F12(); }));
    ASSERT_GE(rec.shots.size(), 2u);
    EXPECT_TRUE(rec.shots.back().has(2, "6/4 =        1.50"));
    EXPECT_EQ(h.row(2), "");
}

// --- code look-up ----------------------------------------------------------------------------

struct SeenView {
    std::string kind, title, prg, prefix;
    std::string at;  // the record the list opened on (its name)
};
std::vector<SeenView> g_views;
std::string g_viewAnswer;  // "" Enter on the line the table stands on, "E" Esc, "F7" the criteria key

// The look-ups' list in the browser's place: what it was asked, and the answer of the test.
void fakeView(kx::ViewCall& c) {
    SeenView seen;
    seen.kind = c.fl;
    seen.title = c.mes1;
    seen.prg = c.prg;
    seen.prefix = c.v2;
    seen.at = xb::eof() ? "<eof>" : xb::rtrim(xb::fieldGet(xb::fieldPos("MNE") ? "MNE" : "IIN").s());
    g_views.push_back(seen);
    if (g_viewAnswer == "E") {
        xb::dbGoBottom();
        xb::dbSkip(1);
        c.prg = "E";
    } else if (g_viewAnswer == "F7" && g_views.size() == 1) {
        kx::rs::PROCKEY.set(Value::num(xb::K_F7));
        c.prg = "O";
    }
}
int g_criteria = 0;
Value fakeCriteria(xb::Args&) {
    ++g_criteria;
    return {};
}

struct LookupTest : UiTest {
    kx::ViewerStandIn view{fakeView};
    kxtest::ProcStub criteria{"MRP5E", fakeCriteria};
    LookupTest() {
        g_views.clear();
        g_viewAnswer.clear();
        g_criteria = 0;
        useDataFolder();
    }
    void accounts() {
        makeTable("master");
        addRow({{"MCE", Value::str("A0001")}, {"MNE", Value::str("RAMESH TRADERS")}, {"CUCODE", Value::str("RAM")}});
        addRow({{"MCE", Value::str("B0001")}, {"MNE", Value::str("BHARAT STORES")}, {"CUCODE", Value::str("BHA")}});
        xb::dbSetOrder(1);
    }
    // Items named alike in both name fields (edition A lists items in the order of the second).
    void items() {
        makeTable("product");
        for (auto [code, name] :
             {std::pair{"I0001", "SALT"}, {"I0002", "SUGAR"}, {"I0003", "SUNFLOWER OIL"}, {"I0004", "TEA"}})
            addRow({{"IIC", Value::str(code)}, {"IIN", Value::str(name)}, {"IIN1", Value::str(name)}});
        xb::dbSetOrder(1);
    }
};

TEST_F(LookupTest, AnExactCodeIsTakenWithoutAList) {
    accounts();
    Value v = Value::str("");
    kx::GetsField f = field(5, 10);
    f.lookup = "Y";
    f.kind = "1";
    f.group = "A";
    ASSERT_TRUE(h.run("a0001{Enter}", [&] { kx::GETS(v, f); }));
    EXPECT_EQ(v.s(), "A0001");
    EXPECT_FALSE(f.back);
    EXPECT_TRUE(g_views.empty());

    // A code of another group is blanked and sent back.
    Value w = Value::str("");
    ASSERT_TRUE(h.run("b0001{Enter}", [&] { kx::GETS(w, f); }));
    EXPECT_EQ(w.s(), "     ");
    EXPECT_TRUE(f.back);

    // The user code (order 6) identifies one account too.
    Value u = Value::str("");
    kx::GetsField g = f;
    g.group = "";
    ASSERT_TRUE(h.run("bha{Enter}", [&] { kx::GETS(u, g); }));
    EXPECT_EQ(u.s(), "B0001");
    EXPECT_TRUE(g_views.empty());
}

TEST_F(LookupTest, APartialItemNameOpensTheListAtTheFirstMatch) {
    items();
    Value v = Value::str("");
    kx::GetsField f = field(5, 10);
    f.lookup = "Y";
    f.kind = "I";
    ASSERT_TRUE(h.run("su{Enter}", [&] { kx::GETS(v, f); }));
    ASSERT_EQ(g_views.size(), 1u);
    EXPECT_EQ(g_views[0].at, "SUGAR");
    EXPECT_EQ(g_views[0].kind, "I");
    EXPECT_EQ(g_views[0].title, "<Select Product or add New>");
    EXPECT_EQ(g_views[0].prg, "AIPRG1");
    EXPECT_TRUE(xb::getMemvar("GFLDLIST").isArray()) << "the item list's extra fields are read first";
    EXPECT_EQ(v.s(), "I0002");  // the line chosen
    EXPECT_FALSE(f.back);
    EXPECT_EQ(rec.shots[0].text(5, 10, 20), std::string(20, ' '));  // edition A: padded to 20

    // Esc in the list sends the field back, not the screen out.
    g_viewAnswer = "E";
    Value w = Value::str("");
    ASSERT_TRUE(h.run("t{Enter}", [&] { kx::GETS(w, f); }));
    EXPECT_EQ(g_views.back().at, "TEA");
    EXPECT_TRUE(f.back);
    EXPECT_FALSE(f.esc);

    // F7 in the list runs the selective criteria and lists again.
    g_views.clear();
    g_viewAnswer = "F7";
    Value x = Value::str("");
    ASSERT_TRUE(h.run("s{Enter}", [&] { kx::GETS(x, f); }));
    EXPECT_EQ(g_views.size(), 2u);
    EXPECT_EQ(g_criteria, 1);
}

TEST_F(LookupTest, AMissingInsertProcedureRaisesTheRuntimeError) {
    accounts();
    kxtest::ProcStub missing("MAPRG1", nullptr);  // whatever earlier tests registered
    kx::ViewerStandIn addPath([](kx::ViewCall& c) {
        xb::callProc(c.prg);  // the browser's add path calls the Ins procedure by name
    });
    Value v = Value::str("");
    kx::GetsField f = field(5, 10);
    f.lookup = "Y";
    f.kind = "1";
    bool raised = false;
    try {
        h.run("{Enter}", [&] { kx::GETS(v, f); });
    } catch (const xb::RuntimeError& e) {
        raised = e.error().genCode == xb::EG_NOFUNC;
    }
    EXPECT_TRUE(raised);
}

TEST_F(LookupTest, SeekCheckUsesTheSixthCondition) {
    accounts();
    Value v = Value::str("     ");
    kx::GetsField f = field(5, 10);
    f.seek = true;
    f.cond6 = " .not. found()";
    f.msg6 = "Such account not exists";
    ASSERT_TRUE(h.run("z9999y", [&] { kx::GETS(v, f); }));  // the fifth character accepts the field
    EXPECT_TRUE(f.back);
    EXPECT_TRUE(rec.shots.back().has(23, "Such account not exists"));
    ASSERT_TRUE(h.run("b0001", [&] { kx::GETS(v, f); }));
    EXPECT_TRUE(f.valid);
    EXPECT_EQ(xb::fieldGet("MNE").s().substr(0, 13), "BHARAT STORES");
}

}  // namespace

namespace {

TEST_F(LookupTest, SplcharPicksTheFirstFreeCharacter) {
    makeTable("sysfirm");
    addRow({{"VN", Value::str("6!")}});
    addRow({{"VN", Value::str("6#")}});
    addRow({{"VN", Value::str("6A")}});
    Value code = Value::str(" ");
    bool found = false;
    kx::SPLCHAR(code, found, "6", "Y");  // '!' taken, '"' skipped, '#' taken
    EXPECT_TRUE(found);
    EXPECT_EQ(code.s(), "$");
    kx::SPLCHAR(code, found, "6", "Y", 'a');  // lower case counts as its upper-case code
    EXPECT_EQ(code.s(), "B");
    // Asked, and answered with anything but Y: nothing picked.
    ASSERT_TRUE(h.run("n", [&] { kx::SPLCHAR(code, found, "6"); }));
    EXPECT_FALSE(found);
    EXPECT_TRUE(rec.shots[0].has(23, "Press <Y> to pick code automatically"));
}

}  // namespace
