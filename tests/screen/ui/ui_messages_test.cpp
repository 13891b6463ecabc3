// Message lines, warning boxes, frames and mouse keys on the headless terminal.
#include "ui_fixture.h"

namespace {

using kxtest::UiTest;
using xb::Value;
namespace rs = kx::rs;

TEST_F(UiTest, WarnCentresRow23BetweenMarkers) {
    ASSERT_TRUE(h.run("", [] { kx::WARN(23, "  Saved  ", "w+"); }));
    // "Saved": 40 - 5/2 = 37.5, written from column 37.
    EXPECT_EQ(h.text(23, 37, 5), "Saved");
    EXPECT_EQ(h.ch(23, 36), 16);
    EXPECT_EQ(h.ch(23, 42), 17);
    EXPECT_EQ(h.attr(23, 36), xb::colorStringAttr("r*/G+", 0));
    EXPECT_EQ(h.attr(23, 37), attrOf(rs::COLR4));
    EXPECT_EQ(h.attr(23, 0), attrOf(rs::COLR4));  // the whole row in the message colour
    EXPECT_EQ(h.cursorRow(), 23);
    EXPECT_EQ(h.cursorCol(), 80);

    // A blank text leaves the cleared row without markers.
    ASSERT_TRUE(h.run("", [] { kx::WARN(23, "   ", ""); }));
    EXPECT_EQ(h.row(23), "");
}

TEST_F(UiTest, WarnOnOtherRowsFramesOrStartsAtTheColumn) {
    ASSERT_TRUE(h.run("", [] { kx::WARN(5, "Hello", ""); }));
    std::string want = std::string(37, '\x11') + "Hello" + std::string(38, '\x10');
    EXPECT_EQ(h.term().rowText(5), want);
    EXPECT_EQ(h.attr(5, 40), attrOf(rs::COLR5));

    ASSERT_TRUE(h.run("", [] { kx::WARN(6, std::string(90, 'x'), ""); }));
    EXPECT_EQ(h.term().rowText(6), std::string(80, 'x'));  // cut at 80

    ASSERT_TRUE(h.run("", [] {
        xb::dispOutAt(7, 0, "old text on the row");
        kx::WARN(7, "abcdefgh", "", 75);
    }));
    EXPECT_EQ(h.term().rowText(7), std::string(75, ' ') + "abcde");  // cleared, then cut at the row's end

    // Through the registry, three arguments centre and four place.
    ASSERT_TRUE(h.run("", [] {
        xb::callProc("WARN", {Value::num(8), Value::str("Mid"), Value::str("w")});
        xb::callProc("WARN", {Value::num(9), Value::str("At2"), Value::str("w"), Value::num(2)});
    }));
    EXPECT_EQ(h.text(8, 38, 3), "Mid");
    EXPECT_EQ(h.text(9, 0, 5), "  At2");
}

TEST_F(UiTest, Warn1CentresInTheMessageColourForWhite) {
    ASSERT_TRUE(h.run("", [] {
        kx::WARN1(3, "abcd", "w+/b");
        kx::WARN1(4, "abcd", "R/B");
    }));
    EXPECT_EQ(h.text(3, 38, 4), "abcd");
    EXPECT_EQ(h.attr(3, 38), attrOf(rs::COLR4));
    EXPECT_EQ(h.attr(4, 38), xb::colorStringAttr("R/B", 0));
}

TEST_F(UiTest, BwarnWithFourArgumentsPlacesTheTextAndRestoresTheScreen) {
    std::string answer;
    ASSERT_TRUE(h.run("y", [&] {
        for (int r = 0; r < 25; ++r) xb::dispOutAt(r, 0, std::string(80, '.'));
        Value ans;
        xb::ArgList b;
        b.add(Value::num(12));
        b.add(Value::str("Hello"));
        b.addRef(ans);
        b.add(Value::num(5));
        xb::callProc("BWARN", std::move(b));
        answer = ans.s();
    }));
    EXPECT_EQ(answer, "y");
    ASSERT_EQ(rec.shots.size(), 1u);
    const auto& s = rec.shots[0];
    EXPECT_EQ(s.text(12, 5, 5), "Hello");
    EXPECT_EQ(s.ch(11, 0), 0xDE);   // left end of the top edge
    EXPECT_EQ(s.ch(11, 1), 0xDF);   // top edge
    EXPECT_EQ(s.ch(11, 78), 0xDD);  // right end
    EXPECT_EQ(s.ch(13, 1), 0xDC);   // bottom edge
    EXPECT_EQ(s.ch(12, 79), 0xB2);  // right shadow
    EXPECT_EQ(s.ch(14, 2), 0xB2);   // shadow row from two columns after the left edge
    EXPECT_EQ(s.ch(14, 1), '.');
    EXPECT_EQ(h.term().bells(), 0);
    for (int r = 11; r <= 14; ++r) EXPECT_EQ(h.term().rowText(r), std::string(80, '.')) << r;
}

TEST_F(UiTest, BwarnWithFiveArgumentsCentresAndBeeps) {
    std::string answer;
    ASSERT_TRUE(h.run("n", [&] { answer = kx::BWARN(12, "Hello", 5, 2); }));
    EXPECT_EQ(answer, "n");
    ASSERT_EQ(rec.shots.size(), 1u);
    EXPECT_EQ(rec.shots[0].text(12, 36, 5), "Hello");  // centred in 76 columns, the column ignored
    EXPECT_EQ(rec.shots[0].text(12, 5, 5), "     ");
    EXPECT_EQ(h.term().bells(), 2);
}

TEST_F(UiTest, BwarnAfterAMouseClickWaitsForARealKey) {
    std::string answer;
    ASSERT_TRUE(h.run("{LClick 5,5}Y", [&] {
        EXPECT_EQ(xb::inkey(0), xb::K_LBUTTONDOWN);  // the click that led to the warning
        answer = kx::BWARN(23, "Delete ?");
    }));
    EXPECT_EQ(answer, "Y");
}

TEST_F(UiTest, BwarnLeavesNoTextBesideItsRightEdge) {
    // The main frame's version ends in column 79 of row 22, the top row of a row-23 box, which
    // has no shadow (it ends on the last row); a box higher up has its shadow from its second row.
    for (int row : {23, 12}) {
        SCOPED_TRACE(row);
        rec.shots.clear();
        ASSERT_TRUE(h.run("y", [&] {
            for (int r = 0; r < 25; ++r) xb::dispOutAt(r, 0, std::string(65, '.') + "Vol-3(01/01/00)");
            kx::BWARN(row, "Incomplete Module :");
        }));
        ASSERT_EQ(rec.shots.size(), 1u);
        const auto& s = rec.shots[0];
        EXPECT_EQ(s.ch(row - 1, 78), 0xDD);  // the box's right end
        EXPECT_EQ(s.ch(row - 1, 79), ' ');
        for (int r = row; r <= std::min(row + 1, 24); ++r) EXPECT_EQ(s.ch(r, 79), row == 23 ? ' ' : 0xB2) << r;
        EXPECT_EQ(h.term().rowText(row - 1).substr(65), "Vol-3(01/01/00)");  // put back
    }
}

TEST_F(UiTest, BoxFramesClearModesAndShadows) {
    ASSERT_TRUE(h.run("", [] {
        for (int r = 0; r < 25; ++r) xb::dispOutAt(r, 0, std::string(80, '.'));
        kx::BOX(5, 10, 8, 20, "R");
        kx::BOX(5, 30, 8, 40, "L", "X");
        kx::BOX(12, 10, 15, 20, "N", "N");
    }));
    // Frame characters.
    EXPECT_EQ(h.ch(5, 10), 0xDE);
    EXPECT_EQ(h.ch(5, 15), 0xDF);
    EXPECT_EQ(h.ch(5, 20), 0xDD);
    EXPECT_EQ(h.ch(6, 10), 0xDE);
    EXPECT_EQ(h.ch(6, 20), 0xDD);
    EXPECT_EQ(h.ch(8, 10), 0xDE);
    EXPECT_EQ(h.ch(8, 15), 0xDC);
    EXPECT_EQ(h.ch(8, 20), 0xDD);
    EXPECT_EQ(h.attr(5, 10), attrOf(rs::COLR4));
    EXPECT_EQ(h.ch(6, 15), ' ');
    EXPECT_EQ(h.attr(6, 15), attrOf(rs::COLR4));
    // Right shadow: a column right of the box from the second row to one below, and the row below.
    EXPECT_EQ(h.ch(5, 21), '.');
    for (int r = 6; r <= 9; ++r) EXPECT_EQ(h.ch(r, 21), 0xB2) << r;
    EXPECT_EQ(h.ch(9, 11), '.');
    for (int c = 12; c <= 21; ++c) EXPECT_EQ(h.ch(9, c), 0xB2) << c;
    // Left shadow: a half-block column left of the box and a shadow row up to two before the right.
    EXPECT_EQ(h.ch(5, 29), '.');
    for (int r = 6; r <= 9; ++r) EXPECT_EQ(h.ch(r, 29), 0xDE) << r;
    for (int c = 30; c <= 38; ++c) EXPECT_EQ(h.ch(9, c), 0xB2) << c;
    EXPECT_EQ(h.ch(9, 39), '.');
    EXPECT_EQ(h.attr(6, 35), attrOf(rs::COLR1));  // clear mode "X"
    // Clear mode other than Y/X/Z leaves the inside.
    EXPECT_EQ(h.ch(13, 15), '.');
    EXPECT_EQ(h.ch(16, 15), '.');
}

TEST_F(UiTest, BoxShadowsAtTheScreenEdgeAreLeftOut) {
    ASSERT_TRUE(h.run("", [] {
        for (int r = 0; r < 25; ++r) xb::dispOutAt(r, 0, std::string(80, '.'));
        kx::BOX(2, 60, 5, 79, "R");    // touches the last column
        kx::BOX(20, 10, 24, 30, "R");  // ends on the last row
        kx::BOX(0, 30, 3, 40, "L");    // top row 0
        kx::BOX(10, 0, 12, 20, "L");   // left column 0
    }));
    EXPECT_EQ(h.text(6, 60, 20), std::string(20, '.'));
    for (int r = 3; r <= 6; ++r) EXPECT_EQ(h.ch(r, 79), r <= 5 ? 0xDD : '.') << r;
    for (int r = 21; r <= 24; ++r) EXPECT_EQ(h.ch(r, 31), '.') << r;
    for (int r = 1; r <= 4; ++r) EXPECT_EQ(h.ch(r, 29), '.') << r;
    EXPECT_EQ(h.text(4, 30, 9), std::string(9, '.'));
    EXPECT_EQ(h.text(13, 0, 19), std::string(19, '.'));
}

TEST_F(UiTest, VertDrawsSeparatorsRightOfTheListEdge) {
    rs::MCL.set(Value::num(10));
    ASSERT_TRUE(h.run("", [] { kx::VERT(4, 6, {12, 13, 14, 40}); }));
    for (int r = 4; r <= 6; ++r) {
        EXPECT_EQ(h.ch(r, 12), ' ');
        EXPECT_EQ(h.ch(r, 13), ' ');
        EXPECT_EQ(h.ch(r, 14), 0xBA);
        EXPECT_EQ(h.ch(r, 40), 0xBA);
    }
    EXPECT_EQ(h.ch(7, 14), ' ');
}

// The choice spans columns 10..19 of row 5; the menu area is the whole screen.
struct MouseCase {
    int key;
    int mrow, mcol;
    const char* nav;
    const char* select;
    int want;
};

TEST_F(UiTest, ExitboxTurnsMouseEventsIntoKeys) {
    const MouseCase cases[] = {
        {xb::K_MOUSEMOVE, 5, 12, "both", "0", 0},  // on the choice
        {xb::K_MOUSEMOVE, 5, 3, "leftright", "0", xb::K_LEFT},
        {xb::K_MOUSEMOVE, 5, 30, "leftright", "0", xb::K_RIGHT},
        {xb::K_MOUSEMOVE, 5, 78, "leftright", "0", xb::K_MOUSEMOVE},  // beyond the last column - 2
        {xb::K_MOUSEMOVE, 2, 12, "updown", "0", xb::K_UP},
        {xb::K_MOUSEMOVE, 9, 12, "updown", "0", xb::K_DOWN},
        {xb::K_MOUSEMOVE, 2, 12, "leftright", "0", xb::K_MOUSEMOVE},  // vertical move, horizontal menu
        {xb::K_MOUSEMOVE, 9, 3, "both", "0", xb::K_MOUSEMOVE},        // diagonal: unchanged
        {xb::K_LBUTTONDOWN, 5, 15, "leftright", "0", xb::K_ENTER},
        {xb::K_LBUTTONDOWN, 7, 15, "leftright", "0", xb::K_ENTER},        // on the choice's columns
        {xb::K_LBUTTONDOWN, 5, 40, "leftright", "0", 0},                  // off the choice
        {xb::K_LBUTTONDOWN, 5, 15, "leftright", "1", xb::K_LBUTTONDOWN},  // single click with double-click select
        {xb::K_LDBLCLK, 5, 15, "leftright", "1", xb::K_ENTER},
        {xb::K_LDBLCLK, 8, 15, "updown", "1", 0},  // off the choice's rows
        {xb::K_LDBLCLK, 5, 15, "leftright", "0", xb::K_LDBLCLK},
        {xb::K_MWFORWARD, 0, 0, "updown", "0", xb::K_UP},
        {xb::K_MWBACKWARD, 0, 0, "updown", "0", xb::K_DOWN},
        {xb::K_NCMOUSEMOVE, 0, 0, "updown", "0", 0},
        {xb::K_TAB, 0, 0, "updown", "0", xb::K_ENTER},
        {xb::K_LBUTTONUP, 5, 15, "both", "0", xb::K_LBUTTONUP},
        {xb::K_RBUTTONUP, 5, 15, "both", "0", xb::K_RBUTTONUP},
        {xb::K_RDBLCLK, 5, 15, "both", "0", xb::K_RDBLCLK},
        {xb::K_MBUTTONDOWN, 5, 15, "both", "0", xb::K_MBUTTONDOWN},
        {xb::K_RBUTTONDOWN, 5, 15, "both", "0", xb::K_RBUTTONDOWN},  // no prompts
        {'A', 5, 15, "both", "0", 'A'},
    };
    for (const MouseCase& c : cases) {
        rs::M_SELECT.set(Value::str(c.select));
        rs::MOUSEEXIT.set(Value::logic(false));
        int got = -99;
        std::string script = "{Move " + std::to_string(c.mrow) + "," + std::to_string(c.mcol) + "}";
        ASSERT_TRUE(h.run(script, [&] {
            xb::inkey(0);
            got = kx::EXITBOX(c.key, 10, 5, 19, 5, c.nav);
        }));
        EXPECT_EQ(got, c.want) << "key " << c.key << " at " << c.mrow << "," << c.mcol << " " << c.nav;
        bool mouse = c.key >= 1001 && c.key <= 1016;
        EXPECT_EQ(rs::MOUSEEXIT.logic(), mouse && got != c.key) << "key " << c.key;
    }
    // Tab keeps its meaning while a browser has set TABFLAG.
    rs::TABFLAG.set(Value::logic(true));
    EXPECT_EQ(kx::EXITBOX(xb::K_TAB, 10, 5, 19, 5, "updown"), xb::K_TAB);
}

TEST_F(UiTest, ExitboxRightButtonOpensThePromptPopup) {
    Value prompts = Value::array();
    prompts.a().items.push_back(Value::str("-6|<F7>=Selective"));
    prompts.a().items.push_back(Value::str("22|<Ins>=To Insert"));
    rs::YPROMPT.set(prompts);
    int got = 0;
    ASSERT_TRUE(h.run("{Down}{Enter}", [&] { got = kx::EXITBOX(xb::K_RBUTTONDOWN, 10, 5, 19, 5, "updown"); }));
    EXPECT_EQ(got, xb::K_INS);
    EXPECT_TRUE(rs::MOUSEEXIT.logic());
    // Two prompts give three lines: the hot-options entry is added and armed.
    ASSERT_FALSE(rec.shots.empty());
    const auto& s = rec.shots[0];
    // (25 - 3) / 2 = 11, one higher: the box spans rows 10 to 14 of columns 40 to 79.
    EXPECT_EQ(s.ch(10, 40), 0xDE);
    EXPECT_EQ(s.ch(14, 79), 0xDD);
    EXPECT_EQ(s.text(11, 43, 30), "Selective                 <F7>");
    EXPECT_EQ(s.text(12, 43, 31), "To Insert                 <Ins>");
    EXPECT_EQ(s.text(13, 43, 31), "HotOptions                <Mix>");
    EXPECT_EQ(s.attr(11, 43), attrOf(rs::COLR4R));
    EXPECT_EQ(s.attr(12, 43), attrOf(rs::COLR1));
    EXPECT_EQ(rs::YPROMPT.get().a().items.size(), 3u);
    auto armed = rs::EXITKEYS.get().a().items;
    ASSERT_EQ(armed.size(), 1u);
    EXPECT_EQ(armed[0].n(), 297);
    // The pop-up is gone afterwards.
    EXPECT_EQ(h.row(11), "");
    // With the menu suppressed the event comes back unchanged.
    EXPECT_EQ(
        kx::EXITBOX(xb::K_RBUTTONDOWN, 10, 5, 19, 5, "updown", kx::kNoArg, kx::kNoArg, kx::kNoArg, kx::kNoArg, true),
        xb::K_RBUTTONDOWN);
}

TEST_F(UiTest, HelpboxOnlyWhenAllowed) {
    ASSERT_TRUE(h.run("", [] { kx::HELPBOX(); }));  // HELPBX false: nothing, no key taken
    EXPECT_TRUE(rec.shots.empty());
    rs::HELPBX.set(Value::logic(true));
    ASSERT_TRUE(h.run("x", [] { kx::HELPBOX(); }));
    ASSERT_EQ(rec.shots.size(), 1u);
    EXPECT_TRUE(rec.shots[0].has(6, "Enter either of :"));
    EXPECT_TRUE(rec.shots[0].has(18, "For Sale-Import,bottom-charges=ColumnCSV!BottomChargingCode"));
    EXPECT_EQ(h.row(6), "");
}

TEST_F(UiTest, MacroTextsTakeTheEnterSymbol) {
    EXPECT_EQ(kx::expandMacros("&e = Proceed"), "\x11\xC4\xD9 = Proceed");
    EXPECT_EQ(kx::expandMacros("Press &e. now & then"), "Press \x11\xC4\xD9 now & then");
    EXPECT_EQ(kx::expandMacros("&nosuchvar"), "&nosuchvar");
}

}  // namespace
