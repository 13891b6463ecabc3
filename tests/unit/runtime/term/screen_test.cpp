/*
 * Checks screen output through a headless terminal that keeps a grid of characters and attributes,
 * read with charAt, attrAt, text, dump and shown. The tests cover color strings turned into
 * attribute bytes, color slots, boxes, saved and restored regions, scrolling and clearing. They
 * also cover say with pictures and cursor moves, and output held by dispBegin. TermFixture saves
 * the settings and puts them back in its destructor; the color-string test needs no terminal and
 * uses a plain TEST.
 */
#include <gtest/gtest.h>

#include "runtime/term/headless.h"
#include "runtime/term/screen.h"
#include "runtime/value/settings.h"

namespace {

struct TermFixture : ::testing::Test {
    xb::Settings saved = xb::settings();
    xb::HeadlessTerminal term;
    ~TermFixture() override { xb::settings() = saved; }
};

TEST(ColorStrings, PairsBecomeAttributes) {
    struct Case {
        const char* pair;
        int attr;
    } cases[] = {
        {"W/N", 0x07},
        {"N/W", 0x70},
        {"W+/B", 0x1F},
        {"BG+/N", 0x0B},
        {"R+", 0x0C},
        {"W+/BG+", 0xBF},  // bright background sets bit 7
        {"R*/BG", 0xB4},   // blink sets bit 7 wherever it stands
        {"R*/BG+", 0xB4},
        {"W+*/N", 0x8F},
        {"r*/G+", 0xA4},
        {"+N+G+", 0x0A},  // no background: every letter adds to
                          // the foreground
        {"GR/bg+", 0xB6},
        {"RB/GR", 0x65},
        {"BR/N", 0x05},
        {"gb/n", 0x03},
        {"N+/R", 0x48},
        {"W+/W+", 0xFF},
        {"N+/BG+", 0xB8},
        {"U", 0x01},
        {"I", 0x70},
        {"X", 0x00},
        {"7/1", 0x17},
        {"15/4", 0x4F},
        {"", 0x00},
        {"/B", 0x10},
    };
    // Every case must also report ok, the empty string included, which gives 0x00.
    for (const auto& c : cases) {
        bool ok = false;
        EXPECT_EQ(int(xb::colorPairToAttr(c.pair, &ok)), c.attr) << c.pair;
        EXPECT_TRUE(ok) << c.pair;
    }
    // ok starts true, so the check proves that colorPairToAttr clears it for unknown letters.
    bool ok = true;
    xb::colorPairToAttr("Q/Z", &ok);
    EXPECT_FALSE(ok);
}

// setColor returns the whole previous string. A slot written as a blank between commas keeps its
// attribute, so the enhanced slot becomes BG+/N = 0x0B and the unselected slot W+/BG+ = 0xBF.
TEST_F(TermFixture, SetColorKeepsBlankSlotsAndReturnsTheOldString) {
    xb::setColor("W/N,N/W,N,N,N/W");
    std::string old = xb::setColor("W+/BG+,BG+/N, , ,W+/BG+");
    EXPECT_EQ(old, "W/N,N/W,N,N,N/W");
    EXPECT_EQ(xb::colorAttr(xb::CLR_STANDARD), 0xBF);
    EXPECT_EQ(xb::colorAttr(xb::CLR_ENHANCED), 0x0B);
    EXPECT_EQ(xb::colorAttr(xb::CLR_UNSELECTED), 0xBF);
    // Two pairs change two slots; the unselected slot stays.
    xb::setColor("W+/BG+,W+/B");
    EXPECT_EQ(xb::colorAttr(xb::CLR_ENHANCED), 0x1F);
    EXPECT_EQ(xb::colorAttr(xb::CLR_UNSELECTED), 0xBF);
    std::string cur = xb::getColor();
    xb::setColor("R/G");
    // Setting the saved string again reproduces it exactly, so getColor output can be kept and
    // restored.
    xb::setColor(cur);
    EXPECT_EQ(xb::getColor(), cur);
}

// Each frame string lists its characters clockwise from the top-left corner: corner, top, corner,
// right, corner, bottom, corner, left. The eight checks read the box cells in that order.
TEST_F(TermFixture, BoxesWithEachFrame) {
    struct Case {
        const char* frame;
        const char* name;
    } frames[] = {
        {xb::kFrameSingle, "single"},
        {xb::kFrameDouble, "double"},
        {xb::kFrameSingleDouble, "single-double"},
        {xb::kFrameDoubleSingle, "double-single"},
    };
    for (const auto& f : frames) {
        xb::cls();
        xb::dispOutAt(3, 3, "keep");
        xb::dispBox(1, 1, 5, 10, std::string_view(f.frame), "W+/B");
        std::string_view fr = f.frame;
        auto ch = [&](int r, int c) { return char(term.charAt(r, c)); };
        EXPECT_EQ(ch(1, 1), fr[0]) << f.name;
        EXPECT_EQ(ch(1, 5), fr[1]) << f.name;
        EXPECT_EQ(ch(1, 10), fr[2]) << f.name;
        EXPECT_EQ(ch(3, 10), fr[3]) << f.name;
        EXPECT_EQ(ch(5, 10), fr[4]) << f.name;
        EXPECT_EQ(ch(5, 4), fr[5]) << f.name;
        EXPECT_EQ(ch(5, 1), fr[6]) << f.name;
        EXPECT_EQ(ch(3, 1), fr[7]) << f.name;
        EXPECT_EQ(term.text(3, 3, 4), "keep") << "an eight-character frame leaves the inside";
        // W+/B gives 0x1F, as in the color table test.
        EXPECT_EQ(term.attrAt(1, 1), 0x1F);
        // The blank cells just outside show that the box stays within rows 1 to 5.
        EXPECT_EQ(ch(0, 1), ' ');
        EXPECT_EQ(ch(6, 10), ' ');
    }
    // Numbers 1 and 2 pick single and double; a ninth character fills.
    xb::cls();
    // A number in place of a frame string picks a built-in frame; frame 2 is checked by its
    // top-left cell.
    xb::dispBox(0, 0, 2, 4, 2);
    EXPECT_EQ(term.charAt(0, 0), 0xC9);
    // A ninth character fills the inside. The box from (10,10) to (13,14) leaves two inside rows
    // of three cells each.
    xb::dispBox(10, 10, 13, 14, std::string(xb::kFrameSingle) + "\xB0");
    EXPECT_EQ(term.text(11, 11, 3), "\xB0\xB0\xB0");
    EXPECT_EQ(term.text(12, 10, 5), "\xB3\xB0\xB0\xB0\xB3");
    // The box system's own frame of half blocks.
    xb::dispBox(15, 0, 17, 78, "\xDE\xDF\xDD\xDD\xDD\xDC\xDE\xDE");
    EXPECT_EQ(term.charAt(15, 0), 0xDE);
    // Column 40 lies on the top and bottom edges, so it shows the second and sixth frame
    // characters.
    EXPECT_EQ(term.charAt(15, 40), 0xDF);
    EXPECT_EQ(term.charAt(17, 40), 0xDC);
    EXPECT_EQ(term.charAt(16, 78), 0xDD);
}

TEST_F(TermFixture, SaveAndRestoreOverlappingRegions) {
    xb::setColor("W/N");
    // Row r holds the letter 'A'+r, so row 2 is C and row 6 is G. Odd rows use GR+/B and even rows
    // W/R.
    for (int r = 0; r < xb::kRows; ++r) xb::dispOutAt(r, 0, std::string(80, char('A' + r)), r % 2 ? "GR+/B" : "W/R");
    std::string before = term.dump();
    uint8_t attr44 = term.attrAt(4, 4);
    std::string a = xb::saveScreen(2, 2, 6, 10);
    std::string b = xb::saveScreen(4, 5, 9, 20);
    // A saved region keeps two bytes per cell, character then attribute, so 5 rows by 9 columns
    // take 90 bytes.
    EXPECT_EQ(a.size(), size_t(5 * 9 * 2));
    EXPECT_EQ(a[0], 'C');
    EXPECT_EQ(uint8_t(a[1]), term.attrAt(2, 2));
    xb::dispBox(2, 2, 6, 10, std::string(xb::kFrameDouble) + " ", "W+/G");
    xb::dispBox(4, 5, 9, 20, std::string(xb::kFrameSingle) + "\xB1", "N/W");
    EXPECT_NE(term.dump(), before);
    // Last drawn, first restored.
    xb::restScreen(4, 5, 9, 20, b);
    xb::restScreen(2, 2, 6, 10, a);
    EXPECT_EQ(term.dump(), before);
    EXPECT_EQ(term.attrAt(4, 4), attr44);
    // Row 5 is odd, so it was written in GR+/B: 0x0E + 0x10 = 0x1E.
    EXPECT_EQ(term.attrAt(5, 15), 0x1E);
    // The saved text is a value of its own: restored elsewhere it moves the window.
    xb::restScreen(20, 60, 24, 68, a);
    EXPECT_EQ(term.text(20, 60, 9), std::string(9, 'C'));
    EXPECT_EQ(term.text(24, 60, 9), std::string(9, 'G'));
}

// A positive count scrolls rows up and blanks the bottom, and a negative count scrolls them down.
// The last argument shifts columns left by that many, blanking on the right.
TEST_F(TermFixture, ScrollAndClear) {
    xb::setColor("W/N");
    for (int r = 0; r < 5; ++r) xb::dispOutAt(r, 0, std::string(10, char('0' + r)));
    xb::scroll(0, 0, 4, 9, 1, 0);
    EXPECT_EQ(term.text(0, 0, 10), "1111111111");
    EXPECT_EQ(term.text(4, 0, 10), std::string(10, ' '));
    xb::scroll(0, 0, 4, 9, -2, 0);
    EXPECT_EQ(term.text(2, 0, 10), "1111111111");
    EXPECT_EQ(term.text(0, 0, 10), std::string(10, ' '));
    xb::scroll(0, 0, 4, 9, 0, 3);
    EXPECT_EQ(term.text(2, 0, 10), "1111111   ");
    xb::setColor("N/W");
    // clearArea fills with the current standard color, N/W = 0x70, and leaves the cursor on the
    // cleared row.
    xb::clearArea(2, 0, 2, 4);
    EXPECT_EQ(term.text(2, 0, 10), "     11   ");
    EXPECT_EQ(term.attrAt(2, 0), 0x70);
    EXPECT_EQ(xb::row(), 2);
    xb::cls();
    // A cleared screen dumps as 24 empty rows, each ended by a newline.
    EXPECT_EQ(term.dump(), std::string(24, '\n'));
    EXPECT_EQ(xb::row(), 0);
    EXPECT_EQ(xb::col(), 0);
}

TEST_F(TermFixture, SayClipsAtTheRowEndAndMovesTheCursor) {
    // say writes no further than column 79: five of the ten characters fit from column 75, and
    // nothing wraps onto row 4.
    xb::say(3, 75, std::string_view("1234567890"));
    EXPECT_EQ(term.text(3, 75, 5), "12345");
    EXPECT_EQ(term.charAt(4, 0), ' ');
    // Under the picture @Z 99,999.99, 12.5 takes nine columns, so the cursor ends at column 10 + 9
    // = 19.
    xb::say(5, 10, xb::Value::numw(12.5, 8, 2), "@Z 99,999.99");
    EXPECT_EQ(term.text(5, 10, 9), "    12.50");
    EXPECT_EQ(xb::row(), 5);
    EXPECT_EQ(xb::col(), 19);
    // @R puts the template's / into the output and ! raises letters, so abc-de fills the X places
    // as A, B and then C, -.
    xb::say(6, 0, xb::Value::str("abc-de"), "@R! XX/XX");
    EXPECT_EQ(term.text(6, 0, 5), "AB/C-");
    xb::setPos(7, 79);
    xb::dispOut("xy");
    EXPECT_EQ(term.charAt(7, 79), 'x');
    // setCursor returns the previous setting: 1 at the start, then the 0 just set.
    EXPECT_EQ(xb::setCursor(0), 1);
    EXPECT_EQ(xb::setCursor(), 0);
}

// dispBegin calls nest, and cells written meanwhile reach the shown screen only at the outermost
// dispEnd, even across refresh.
TEST_F(TermFixture, DispBeginHoldsOutputUntilTheOutermostEnd) {
    xb::refresh();
    xb::dispBegin();
    xb::dispBegin();
    xb::dispOutAt(0, 0, "held");
    xb::refresh();
    // shown reads what the backend displays, not the cell grid, so held output is still blank
    // there.
    EXPECT_EQ(term.shown(0, 0).ch, ' ');
    xb::dispEnd();
    EXPECT_EQ(term.shown(0, 0).ch, ' ');
    xb::dispEnd();
    EXPECT_EQ(term.shown(0, 0).ch, 'h');
    EXPECT_EQ(xb::dispCount(), 0);
}

}  // namespace
