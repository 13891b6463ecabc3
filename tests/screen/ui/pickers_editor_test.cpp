// The one-line editor: overwrite and insert, sideways scrolling, the editing keys and the phrases.
#include <string>

#include "runtime/value/strings.h"
#include "ui/browse.h"
#include "ui/pickers.h"
#include "ui/procs.h"
#include "ui_fixture.h"

namespace {

using xb::Value;
namespace rs = kx::rs;

class LineEditorTest : public kxtest::UiTest {
protected:
    LineEditorTest() {
        xb::registerProcs(kx::kBrowseProcs);
        xb::registerProcs(kx::kPickerProcs);
    }
    struct Result {
        std::string text;
        bool accepted = false, esc = false;
    };
    // Edits `text` padded to `length` in a window of `width` at row 5, column 10.
    Result edit(const std::string& text, int length, int width, const std::string& keys) {
        Result r;
        r.text = xb::padr(text, length);
        EXPECT_TRUE(h.run(keys, [&] { kx::SCRL(5, 10, r.accepted, r.esc, width, r.text); })) << keys;
        return r;
    }
    void phrases() {
        useDataFolder();
        makeTable("sysfirm");
        addRow({{"VN", Value::str("4A")}, {"VV", Value::str("Good morning")}});
        addRow({{"VN", Value::str("41")}, {"VV", Value::str("Thanks")}});
        addRow({{"VN", Value::str("7A")}, {"VV", Value::str("Sold as seen")}});
        addRow({{"VN", Value::str("6A")},
                {"VV", Value::str("Freight")},
                {"VV1", Value::str("FRT01 Y")},
                {"CH1", Value::str("2")},
                {"CH2", Value::str("3")},
                {"CHA", Value::num(5)},
                {"CHB", Value::str("       1 1")},
                {"CHC", Value::num(2.5)},
                {"ACCTG", Value::str("10001")},
                {"APPLYGST", Value::str("Y")}});
    }
};

TEST_F(LineEditorTest, EditingKeys) {
    struct Case {
        const char* text;
        const char* keys;
        const char* want;
        bool accepted, esc;
    };
    const Case cases[] = {
        {"abcdefgh", "XY{Enter}", "XYcdefgh", true, false},         // overwrite
        {"abcdefgh", "{Ins}XY{Enter}", "XYabcdefgh", true, false},  // insert pushes right
        {"abcdefgh", "{Right 2}{Del}{Enter}", "abdefgh", true, false},
        {"abcdefgh", "{End}{BS}{Enter}", "abcdefg", true, false},    // End is after the last character
        {"abcdefgh", "{BS}{Left}{Enter}", "abcdefgh", true, false},  // not before the start
        {"abcdefgh", "{End}{Home}Z{Enter}", "Zbcdefgh", true, false},
        {"abcdefgh", "{Home}{Home}{Enter}", "", true, false},  // Home at the start blanks
        {"abcdefgh", "Q{Tab}", "Qbcdefgh", true, false},
        {"abcdefgh", "Q{Esc}", "Qbcdefgh", false, true},
        {"abcdefgh", "\x7F{F9}{Enter}", "abcdefgh", true, false},  // other keys do nothing
        {"abc", "{Right 2}{Ctrl-Y}{Enter}", "ab", true, false},
    };
    for (const Case& c : cases) {
        Result r = edit(c.text, 20, 6, c.keys);
        EXPECT_EQ(xb::rtrim(r.text), c.want) << c.keys;
        EXPECT_EQ(r.text.size(), 20u) << c.keys;
        EXPECT_EQ(r.accepted, c.accepted) << c.keys;
        EXPECT_EQ(r.esc, c.esc) << c.keys;
    }
}

TEST_F(LineEditorTest, InsertOnAFullTextDropsItsLastCharacterAndEndsTheEdit) {
    Result r = edit("abcdefghij", 10, 6, "{Ins}X{Enter}");
    EXPECT_EQ(r.text, "Xabcdefghi");
    EXPECT_FALSE(r.accepted || r.esc);  // the all-but-full text ends the edit at once
    EXPECT_EQ(h.keysLeft(), 1u);
    EXPECT_EQ(rec.shots[1].text(0, 75, 3), "INS");
    EXPECT_EQ(h.text(0, 75, 3), "   ");  // cleared on leaving
}

TEST_F(LineEditorTest, TheWindowScrollsSidewaysAndShowsTheStartAgainAfterEnter) {
    Result r = edit("", 20, 5, "abcdefg{Left 5}{Left}{Enter}");
    // Seven characters typed in a window of five: the window starts at the fourth.
    const kxtest::Shot& typed = rec.shots[7];
    EXPECT_EQ(typed.text(5, 10, 5), "defg ");
    EXPECT_EQ(typed.attr(5, 10), attrOf(rs::COLR3D));
    EXPECT_EQ(typed.ch(5, 15), 0x11);  // the marker after the window
    // Left at the window's left edge scrolls back.
    EXPECT_EQ(rec.shots[12].text(5, 10, 5), "cdefg");
    EXPECT_EQ(rec.shots[13].text(5, 10, 5), "bcdef");
    EXPECT_TRUE(r.accepted);
    EXPECT_EQ(h.text(5, 10, 6), "abcde ");
    EXPECT_EQ(h.attr(5, 10), attrOf(rs::COLR1));
}

TEST_F(LineEditorTest, TheEditEndsWhenTheTextIsAllButFull) {
    Result r = edit("", 12, 20, "abcdefghijk");
    EXPECT_EQ(xb::rtrim(r.text), "abcdefghijk");
    EXPECT_FALSE(r.accepted);  // eleven of twelve: the edit ends by itself
}

TEST_F(LineEditorTest, AltKeysAndTheListInsertPhrasesOfTheKindInForce) {
    phrases();
    Result r = edit("", 40, 10, "Hi {Alt-A}{Alt-1}x{Alt-Q}y{Alt-C}{Enter}");
    EXPECT_EQ(xb::rtrim(r.text), "Hi Good morning Thanks x y");  // unknown codes give a blank
    EXPECT_TRUE(r.accepted);

    xb::assignMemvar("O_PRG", Value::str("1"));
    r = edit("", 40, 10, "{Alt-A}{Enter}");
    EXPECT_EQ(xb::rtrim(r.text), "Sold as seen");

    // The list: title and exit line of the phrases; a choice inserts its text.
    r = edit("", 40, 10, "{F1}{Down}{Enter}{Enter}");
    bool title = false;
    for (const auto& s : rec.shots) title |= s.has(23, "<Select Phrase>");
    EXPECT_TRUE(title);
    EXPECT_EQ(xb::rtrim(r.text), "Sold as seen");
    EXPECT_EQ(xb::currentArea(), 1);
}

TEST_F(LineEditorTest, APhraseOfTheChargeKindCopiesTheHeadsSettings) {
    phrases();
    xb::assignMemvar("O_PRG", Value::str("ss"));
    Result r = edit("", 40, 10, "{Alt-A}{Enter}");
    EXPECT_EQ(xb::rtrim(r.text), "Freight");
    EXPECT_EQ(xb::getMemvar("NSN_0").n(), 5);
    EXPECT_EQ(xb::getMemvar("MNGC_0").s(), "FRT01");
    EXPECT_EQ(xb::getMemvar("MNEX_0").s(), "1");  // sales with a goods head
    EXPECT_EQ(xb::getMemvar("MANRE7_0").s(), "2");
    EXPECT_EQ(xb::getMemvar("MANRE3_0").s(), "0");
    EXPECT_EQ(xb::getMemvar("MANRE_0").s(), "0");
    EXPECT_EQ(xb::getMemvar("M_INCL").s(), "0");
    EXPECT_EQ(xb::getMemvar("M_NET1").s(), "1");
    EXPECT_EQ(xb::getMemvar("M_ANRE4").s(), " ");
    EXPECT_EQ(xb::getMemvar("M_ANRE4A").s(), "1");
    EXPECT_EQ(xb::getMemvar("M_NRE").n(), 2.5);
    EXPECT_EQ(xb::getMemvar("MACCTG").s(), "10001");
    EXPECT_EQ(xb::getMemvar("APPLY_0").s(), "Y");

    xb::assignMemvar("O_PRG", Value::str("yy"));
    r = edit("", 40, 10, "{Alt-A}{Enter}");
    EXPECT_EQ(xb::getMemvar("MNEX_0").s(), "2");
    EXPECT_EQ(xb::getMemvar("MANRE_0").s(), "Y");  // character 7 of VV1
}

TEST_F(LineEditorTest, PhraseKeyOfAnAltKeyByName) {
    struct Case {
        const char* oprg;
        int key;
        const char* want;
    };
    const Case cases[] = {
        {"1", xb::K_ALT_A, "7A"},        {"ss", xb::K_ALT_1, "61"},        {"yy", xb::K_ALT_0, "60"},
        {"", xb::altKeyCode('M'), "4M"}, {"2", xb::altKeyCode('C'), "4 "}, {"2", 'a', "4 "},
    };
    for (const Case& c : cases) {
        xb::assignMemvar("O_PRG", Value::str(c.oprg));
        Value key;
        xb::ArgList a{Value::num(c.key)};
        a.addRef(key);
        xb::callProc("SCRL1", std::move(a));
        EXPECT_EQ(key.isStr() ? key.s() : "?", c.want) << c.key;
    }
}

}  // namespace
