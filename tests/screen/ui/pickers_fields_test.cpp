// The password field, the option picker, code-book fields, the numbered option forms and the
// quantity and packing texts.
#include <string>
#include <vector>

#include "runtime/value/strings.h"
#include "ui/browse.h"
#include "ui/pickers.h"
#include "ui/procs.h"
#include "ui_fixture.h"

namespace {

using xb::Value;
namespace rs = kx::rs;

// Fixture for the picker tests. It registers the browse and picker procedure tables, so tests can
// call PASSWD, SPC, F10, MLT_OPT, UNIT1X and SITEM by name through callProc as well as directly.
// It also adds helpers for a small code book, for reading values as text and for a two-option
// picker.
class PickerTest : public kxtest::UiTest {
protected:
    // Both tables are registered before any test body runs, so a callProc on any of these names
    // finds its procedure.
    PickerTest() {
        xb::registerProcs(kx::kBrowseProcs);
        xb::registerProcs(kx::kPickerProcs);
    }
    // The code book with rows of kind "0" (codes A, B) and kind "7" (code A).
    void codeBook() {
        // The data folder is chosen before makeTable, so sysfirm is created there. VN joins a
        // one-character kind to the code, so "0A" is kind "0", code "A". Kind "7" also has a code
        // "A", which lets the list and lookup tests show that only the kind asked for is used.
        useDataFolder();
        makeTable("sysfirm");
        addRow({{"VN", Value::str("0A")}, {"VV", Value::str("Alpha transport company limited")}});
        addRow({{"VN", Value::str("0B")}, {"VV", Value::str("Bravo")}});
        addRow({{"VN", Value::str("7A")}, {"VV", Value::str("Seven")}});
    }
    // A value that is not a string maps to a marker text. A wrong type then fails the comparison
    // with a readable message instead of calling s() on it.
    static std::string text(const Value& v) { return v.isStr() ? v.s() : std::string("<not text>"); }
    // The picker of "Yes" and "No" at row 6, column 20, on the remembered choice.
    static kx::SpcCall yesNo(const char* choice = "0") {
        // The options open at row 6, column 20, one row each: "Yes" on row 6 and "No" on row 7.
        // The menu tests check the frame corner at row 5, column 17 and the mark in column 18. The
        // choice holds the option's position as a digit, "0" for "Yes" and "1" for "No".
        kx::SpcCall c;
        c.options = {"Yes", "No"};
        c.row = 6;
        c.col = 20;
        c.count = 2;
        c.choice = choice;
        return c;
    }
};

// --- PASSWD ----------------------------------------------------------------------------------------

TEST_F(PickerTest, PasswordByNameTakesTypedKeysAndEscLeavesTheVariable) {
    // One password run: the keys fed, the variable's expected text, the expected logical result
    // and how many keys stay unread.
    struct Case {
        const char* keys;
        const char* want;  // the variable afterwards
        bool ok;
        size_t left;  // keys not taken
    };
    // The field reads at most ten characters. With "ABCDEFGHIJK" the tenth character ends the
    // field, so "K" stays in the queue, which is why its left count is 1.
    const Case cases[] = {
        {"abc{Enter}", "abc", true, 0},
        {"ABCDEFGHIJK", "ABCDEFGHIJ", true, 1},      // the tenth character ends the field
        {"abx{BS}c{Left}d{Enter}", "abd", true, 0},  // Backspace and Left take one back
        {"a~b{Enter}", "ab", true, 0},               // 126 is not taken
        {"xyz{Esc}", "old", false, 0},
    };
    for (const Case& c : cases) {
        // The variable starts as "old", so the Esc case can show that it is left untouched.
        Value pw = Value::str("old");
        Value r;
        ASSERT_TRUE(h.run(c.keys, [&] {
            // The variable goes by reference so PASSWD can write to it. Then come the echo
            // character "*" and the screen row 12 and column 35.
            xb::ArgList a;
            a.addRef(pw);
            a.add(Value::str("*"));
            a.add(Value::num(12));
            a.add(Value::num(35));
            r = xb::callProc("PASSWD", std::move(a));
        })) << c.keys;
        EXPECT_EQ(text(pw), c.want) << c.keys;
        // A return that is not logical counts as false, so only a true logical matches the ok
        // cases.
        EXPECT_EQ(r.isLogic() && r.l(), c.ok) << c.keys;
        EXPECT_EQ(h.keysLeft(), c.left) << c.keys;
        while (h.keysLeft()) xb::inkey(-1);
    }
}

// Twelve "X" cells are drawn so the screens show how much of the field is cleared.
TEST_F(PickerTest, PasswordShowsStarsOverAClearedField) {
    // Only ten cells are blanked before typing, which matches the ten-character limit. The last
    // two "X" cells survive in both shots.
    xb::dispOutAt(12, 35, "XXXXXXXXXXXX");
    std::string pw;
    ASSERT_TRUE(h.run("se{Enter}", [&] { kx::PASSWD(pw, 12, 35); }));
    EXPECT_EQ(pw, "se");
    EXPECT_EQ(rec.shots[0].text(12, 35, 12), "          XX");
    EXPECT_EQ(h.text(12, 35, 12), "**        XX");
}

// --- SPC -------------------------------------------------------------------------------------------

TEST_F(PickerTest, OptionPickerReturnsThePositionDigitOfTheChosenOption) {
    // The options go by reference because SPC pads them. Every option becomes the width of the
    // longest, "Pending" with seven characters, so "Cash" reads back as "Cash   ". The blank
    // second and fifth options are passed over.
    Value m1 = Value::str("Cash"), m2 = Value::str(""), m3 = Value::str("Credit"), m4 = Value::str("Pending"),
          m5 = Value::str("");
    struct Case {
        int row;
        const char* keys;
        const char* start;
        const char* choice;
        bool esc;
    };
    // At row 5 a framed menu opens; at row 23 the option is cycled in place with Space. Worked
    // example: Space from "Cash" skips the blank option and lands on "Credit", choice "2". Three
    // Spaces go Credit, Pending, then back to Cash, choice "0". Esc keeps the starting choice and
    // sets esc.
    const Case cases[] = {
        {5, "{Down}{Enter}", "0", "2", false},  // the blank second option is passed over
        {5, "{Enter}", "3", "3", false},        // starts on the current choice
        {5, "{Down}{Esc}", "0", "0", true},
        {23, "{Space}{Enter}", "0", "2", false},    // in place: Space from the first shows the third
        {23, "{Space 3}{Enter}", "0", "0", false},  // after the last comes the first
        {23, "{Esc}", "2", "2", true},
    };
    for (const Case& c : cases) {
        // Both by-reference results are reset for each case, so no case sees the previous one's
        // choice or Esc flag.
        Value esc = Value::logic(false), choice = Value::str(c.start);
        ASSERT_TRUE(h.run(c.keys, [&] {
            xb::ArgList a;
            // After the five options come the row, column 30 and the option count 4. Then come the
            // Esc flag and the choice by reference, and the help text, here empty.
            for (Value* v : {&m1, &m2, &m3, &m4, &m5}) a.addRef(*v);
            a.add(Value::num(c.row));
            a.add(Value::num(30));
            a.add(Value::num(4));
            a.addRef(esc);
            a.addRef(choice);
            a.add(Value::str(""));
            xb::callProc("SPC", std::move(a));
        })) << c.keys;
        EXPECT_EQ(text(choice), c.choice) << c.row << c.keys;
        EXPECT_EQ(esc.l(), c.esc) << c.row << c.keys;
    }
    EXPECT_EQ(text(m1), "Cash   ");  // padded to the longest option
}

TEST_F(PickerTest, OptionPickerReadsTheOptionsPastTheFifthFromTheRunState) {
    // Only five options fit the argument list. A count of 6 makes SPC take the sixth from the
    // public M6, declared just below.
    Value m[5] = {Value::str("A"), Value::str("B"), Value::str("C"), Value::str("D"), Value::str("E")};
    xb::declarePublic("M6", Value::str("Sixth"));
    Value esc = Value::logic(false), choice = Value::str("0");
    // Five Downs from the first option reach the sixth, whose position digit is "5". The final
    // screen shows "Sixth" written back at row 3, column 40.
    ASSERT_TRUE(h.run("{Down 5}{Enter}", [&] {
        xb::ArgList a;
        for (Value& v : m) a.addRef(v);
        for (int n : {3, 40, 6}) a.add(Value::num(n));
        a.addRef(esc);
        a.addRef(choice);
        // A non-empty help text replaces the default line on row 23, as the first shot shows.
        a.add(Value::str("Pick one"));
        xb::callProc("SPC", std::move(a));
    }));
    EXPECT_EQ(text(choice), "5");
    EXPECT_TRUE(rec.shots[0].has(23, "Pick one"));
    EXPECT_EQ(h.text(3, 40, 5), "Sixth");
    // The first option is padded to five characters, the length of "Sixth", so the option read
    // from the public is counted in the width.
    EXPECT_EQ(text(m[0]), "A    ");
}

TEST_F(PickerTest, OptionPickerMenuDrawsFrameArrowAndHelpThenWritesTheChoice) {
    // Down from "Yes" to "No" gives choice "1". On the first screen the mark 0x1A stands two
    // columns left of the options, and the frame's corner is one row up and three columns left.
    kx::SpcCall c = yesNo();
    ASSERT_TRUE(h.run("{Down}{Enter}", [&] { kx::SPC(c); }));
    EXPECT_EQ(c.choice, "1");
    const kxtest::Shot& s = rec.shots[0];
    EXPECT_TRUE(s.has(23, "Move highlighter to pickup value/option, Select by <Enter>"));
    EXPECT_EQ(s.ch(6, 18), 0x1A);
    EXPECT_EQ(s.ch(5, 17), 0xDE);  // the frame's top-left corner
    EXPECT_EQ(s.text(7, 20, 3), "No ");
    // After the pick, only the chosen text stays at the position, drawn in COLR1, and the menu's
    // second row is blank again.
    EXPECT_EQ(h.text(6, 20, 3), "No ");  // the choice at the position in the normal colour
    EXPECT_EQ(h.attr(6, 20), attrOf(rs::COLR1));
    EXPECT_EQ(h.text(7, 20, 3), "   ");  // the menu is gone
}

// A remembered choice puts the highlight on its row, and the mark stands beside it and follows it.
TEST_F(PickerTest, OptionPickerMarkFollowsTheHighlight) {
    // The choice starts at "1", so the first screen marks row 7. Each labelled step feeds its
    // keys, and stoppedAt reports the step reached if a run fails.
    kx::SpcCall c = yesNo("1");
    ASSERT_TRUE(h.run({{"No remembered", "{Up}"}, {"up to Yes", "{Down}"}, {"down to No", "{Up}{Enter}"}}, [&] {
        kx::SPC(c);
    })) << h.stoppedAt();
    EXPECT_EQ(c.choice, "0");  // Enter takes the row the mark stands beside
    ASSERT_GE(rec.shots.size(), 3u);
    // Each pair is a shot index and the row expected to carry the mark and the COLR4R highlight.
    // The other of rows 6 and 7 must show a blank in the mark column.
    const std::vector<std::pair<int, int>> markedRow = {{0, 7}, {1, 6}, {2, 7}};
    for (const auto& [shot, row] : markedRow) {
        const kxtest::Shot& s = rec.shots[size_t(shot)];
        EXPECT_EQ(s.ch(row, 18), 0x1A) << "shot " << shot;
        EXPECT_EQ(s.ch(row == 6 ? 7 : 6, 18), ' ') << "shot " << shot;
        EXPECT_EQ(s.attr(row, 20), attrOf(rs::COLR4R)) << "shot " << shot;  // the highlight
    }
}

// At row 24 the picker works in place. The "Z" at column 13, just after "One", is covered by the
// 0x11 marker while picking and is drawn back when the picker ends.
TEST_F(PickerTest, OptionPickerInPlaceMarksTheCurrentOption) {
    kx::SpcCall c;
    c.options = {"One", "Two"};
    c.row = 24;
    c.col = 10;
    c.count = 2;
    xb::dispOutAt(24, 13, "Z");
    // Space moves from "One" to "Two", giving choice "1". The second shot shows "Two", and the end
    // screen shows it in COLR1.
    ASSERT_TRUE(h.run("{Space}{Enter}", [&] { kx::SPC(c); }));
    EXPECT_EQ(h.text(24, 10, 4), "TwoZ");  // the marker's cell put back
    EXPECT_EQ(c.choice, "1");
    EXPECT_EQ(rec.shots[0].text(24, 10, 4), "One\x11");
    EXPECT_EQ(rec.shots[0].attr(24, 10), attrOf(rs::COLR3D));
    EXPECT_EQ(rec.shots[1].text(24, 10, 3), "Two");
    EXPECT_EQ(h.attr(24, 10), attrOf(rs::COLR1));
}

// --- F10 and F1 ------------------------------------------------------------------------------------

TEST_F(PickerTest, CodeFieldChecksTheLetterAgainstTheCodeBook) {
    // Each case runs F10 for kind "0" at row 5, column 10 with a fresh code and fresh flags. A
    // lower-case "b" is found as "B". A code with no row, such as "z", blanks the field and sets
    // back.
    codeBook();
    struct Case {
        const char* keys;
        const char* code;  // before
        const char* want;  // after
        bool back, esc;
    };
    const Case cases[] = {
        {"b", "A", "B", false, false},
        {"{Enter}", "A", "A", false, false},
        {"z", "A", " ", true, false},  // no such row: blanked, back
        {"{Esc}", "A", "A", false, true},
        {"{F2}{Tab}", "B", "B", false, false},  // keys below 48 are not taken; Tab is Enter
    };
    for (const Case& c : cases) {
        std::string code = c.code;
        bool esc = false, back = false;
        ASSERT_TRUE(h.run(c.keys, [&] { kx::F10(5, 10, "<Select>", "<Exit>", "0", code, esc, back); })) << c.keys;
        EXPECT_EQ(code, c.want) << c.keys;
        EXPECT_EQ(back, c.back) << c.keys;
        EXPECT_EQ(esc, c.esc) << c.keys;
    }
    std::string code = "A";
    bool esc = false, back = false;
    // The extra argument 5 cuts the name shown after the code. "A-" plus "Alpha" fills seven cells
    // and two blanks follow. Without it the name runs on, as the check of "A-Alpha transport"
    // shows. Either way the current work area is 1 afterwards.
    ASSERT_TRUE(h.run("{Enter}", [&] { kx::F10(5, 10, "<Select>", "<Exit>", "0", code, esc, back, 5); }));
    EXPECT_EQ(h.text(5, 10, 9), "A-Alpha  ");
    EXPECT_EQ(h.attr(5, 10), attrOf(rs::COLR1));
    ASSERT_TRUE(h.run("{Enter}", [&] { kx::F10(5, 10, "<Select>", "<Exit>", "0", code, esc, back); }));
    EXPECT_EQ(h.text(5, 10, 17), "A-Alpha transport");
    EXPECT_EQ(xb::currentArea(), 1);
}

TEST_F(PickerTest, CodeFieldIsAcceptedUnshownUnderThePasswordLevel) {
    codeBook();
    rs::MVLX.set(Value::str(""));
    xb::assignMemvar("IPASS", Value::str("3"));
    std::string code = "B";
    bool esc = false, back = false;
    // At password level "3" the kind "0" field is taken as it stands. No key is read, so the
    // recorder holds no shot.
    ASSERT_TRUE(h.run("", [&] { kx::F10(5, 10, "<Select>", "<Exit>", "0", code, esc, back); }));
    EXPECT_EQ(code, "B");
    EXPECT_FALSE(back || esc);
    EXPECT_TRUE(rec.shots.empty());  // no key was read
    // The same level does not pass kind "4" unread.
    xb::assignMemvar("IPASS", Value::str("1"));
    // At level "1" the same field reads keys, so the Esc is taken and sets esc.
    ASSERT_TRUE(h.run("{Esc}", [&] { kx::F10(5, 10, "<Select>", "<Exit>", "0", code, esc, back); }));
    EXPECT_TRUE(esc);
}

TEST_F(PickerTest, EnterOnABlankCodeOpensTheListOfTheKind) {
    codeBook();
    std::string code = " ";
    bool esc = false, back = false;
    // Enter on a blank code opens the list of kind "0". The second shot, the first after the
    // Enter, shows that list.
    ASSERT_TRUE(h.run("{Enter}{Down}{Enter}", [&] { kx::F10(5, 10, "<Pick a code>", "<None>", "0", code, esc, back); }))
        << h.dump();
    const kxtest::Shot& list = rec.shots[1];
    EXPECT_TRUE(list.has(23, "<Pick a code>")) << list.rows[23];
    bool seven = false, alpha = false;
    for (const std::string& r : list.rows) {
        seven |= r.find("Seven") != std::string::npos;
        alpha |= r.find("Alpha") != std::string::npos;
    }
    EXPECT_TRUE(alpha);
    // "Seven" is a kind "7" row, so its absence shows the list is filtered by kind.
    EXPECT_FALSE(seven);  // rows of kind "0" only
    EXPECT_FALSE(esc);
    EXPECT_EQ(list.text(5, 3, 6), "<None>");  // the exit line, then the rows, in columns 2 to 57
    // The frame ends at column 57, and column 58 outside it stays blank.
    EXPECT_EQ(list.ch(4, 57), 0xDD);          // the frame's right end
    EXPECT_EQ(list.ch(4, 58), ' ');
    EXPECT_EQ(code, "B");  // the list starts on the first row; Down takes the second
    EXPECT_EQ(h.text(5, 10, 7), "B-Bravo");

    code = " ";
    // Esc in the list sets esc and leaves the code blank.
    ASSERT_TRUE(h.run("{Enter}{Esc}", [&] { kx::F10(5, 10, "<Pick a code>", "<None>", "0", code, esc, back); }));
    EXPECT_TRUE(esc);
    EXPECT_EQ(code, " ");
}

// --- numbered option forms -------------------------------------------------------------------------

TEST_F(PickerTest, NumberedOptionsReadEveryFieldInOnePass) {
    // By name, the labels and values travel as arrays. The values array is written in place: each
    // typed "y" reads back as "Y". Worked example: with label width 8 the row reads "1." plus
    // "Print he" plus ":" plus the answer, twelve cells in all.
    Value labels = Value::array(), vals = Value::array();
    for (const char* l : {"Print header", "Print footer"}) labels.a().items.push_back(Value::str(l));
    for (const char* v : {"N", "N"}) vals.a().items.push_back(Value::str(v));
    ASSERT_TRUE(h.run("yy", [&] {  // a full field moves on by itself
        xb::callProc("MLT_OPT", {Value::num(5), Value::num(10), labels, vals, Value::num(8), Value::str("C")});
    }));
    EXPECT_EQ(text(vals.a().items[0]), "Y");
    EXPECT_EQ(text(vals.a().items[1]), "Y");
    EXPECT_EQ(h.text(5, 10, 12), "1.Print he:Y");

    // Esc ends the pass; the earlier field keeps its answer.
    std::vector<Value> v = {Value::str("0"), Value::str("0")};
    bool esc = false;
    // The one-character field takes "7" and moves on; Esc on the second field ends the pass, so
    // that field keeps "0".
    ASSERT_TRUE(h.run("7{Esc}", [&] { kx::MLT_OPT(5, 10, {"One", "Two"}, v, 4, "9", &esc); }));
    EXPECT_TRUE(esc);
    EXPECT_EQ(text(v[0]), "7");
    EXPECT_EQ(text(v[1]), "0");

    // A form that would pass row 24 is moved up.
    std::vector<std::string> six(6, "L");
    // Six rows starting at row 22 would end at row 27. The form is moved up so that the sixth row,
    // "6.L:1", lands on row 24.
    std::vector<Value> sixv(6, Value::str("1"));
    ASSERT_TRUE(h.run("{Esc}", [&] { kx::MLT_OPT(22, 0, six, sixv, 1, "9"); }));
    EXPECT_EQ(h.text(24, 0, 5), "6.L:1");

    // Twenty-four options are refused: MLT_OPT returns false and shows "Too much options" on row
    // 23.
    std::vector<std::string> many(24, "x");
    std::vector<Value> manyv(24, Value::str("0"));
    bool ok = true;
    ASSERT_TRUE(h.run(" ", [&] { ok = kx::MLT_OPT(0, 0, many, manyv, 3, "C"); }));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(rec.shots.back().has(23, "Too much options"));
}

TEST_F(PickerTest, ColumnFormsSplitIntoColumnsOf22RowsAndReadTwoFieldsARow) {
    std::vector<std::string> labels;
    std::vector<Value> vals;
    // Thirty labels from row 1: the first column holds numbers 1 to 22 on rows 1 to 22, and the
    // second column starts with 23 back on row 1.
    for (int i = 0; i < 30; ++i) {
        labels.push_back("L" + std::to_string(i + 1));
        vals.push_back(Value::num(0));
    }
    ASSERT_TRUE(h.run("{Esc}", [&] { kx::MLT_OPT0(1, 0, labels, vals, 4, "N", "F10=Save", "9"); }));
    // The key help "F10=Save" is drawn on row 24, columns 72 to 79.
    EXPECT_EQ(h.text(24, 72, 8), "F10=Save");
    EXPECT_NE(h.row(1).find("23.L23"), std::string::npos) << h.row(1);  // the second column
    EXPECT_NE(h.row(22).find("22.L22"), std::string::npos);

    std::vector<Value> a = {Value::num(0)}, b = {Value::num(0)};
    // MULTY_OP reads two one-digit fields on the "Rate" row. "3" fills the first vector's field
    // and "4" the second's.
    ASSERT_TRUE(h.run("34", [&] { kx::MULTY_OP(5, 0, {"Rate"}, a, b, 4, "N", "", "9"); }));
    EXPECT_EQ(a[0].n(), 3);
    EXPECT_EQ(b[0].n(), 4);
}

// --- quantity and packing texts --------------------------------------------------------------------

class QuantityTextTest : public PickerTest {
protected:
    // Item 00001 counts in pieces: 10 pieces to a packet, 20 pieces to a sale box and 40 to a
    // purchase carton. Item 00002 is in KG with three decimals and has no second unit. O_PRG
    // starts at "1" for the cases that expect the sale packing.
    QuantityTextTest() {
        useDataFolder();
        makeTable("product");
        // A box of 2 packets of 10 pieces: 20 pieces a box.
        addRow({{"IIC", Value::str("00001")},
                {"NODC", Value::num(0)},
                {"UT1", Value::str("PCS")},
                {"UT2", Value::str("PKT")},
                {"NT2", Value::num(10)},
                {"HSFR", Value::num(20)},
                {"HSUN", Value::str("BOX")},
                {"HPFR", Value::num(40)},
                {"HPUN", Value::str("CTN")}});
        addRow({{"IIC", Value::str("00002")}, {"NODC", Value::num(3)}, {"UT1", Value::str("KG")}});
        xb::assignMemvar("O_PRG", Value::str("1"));
    }
};

TEST_F(QuantityTextTest, QuantityTextsByMode) {
    struct Case {
        const char* item;
        double qty;
        const char* mode;
        int length;
        const char* oprg;
        const char* want;
    };
    // Worked example for mode "3": 75 pieces make 75 / 20 = 3 boxes, leaving 15. That is 1 packet
    // of 10, leaving 5 pieces. Mode "T" divides by the sale box (60 / 20 = 3.00 BOX) or, under
    // O_PRG "2", by the purchase carton (60 / 40 = 1.50 CTN). A negative quantity gets "(-)"
    // before the text.
    const Case cases[] = {
        {"00001", 70, "3", 0, "1", "3box 1pkt"},
        {"00001", 75, "3", 0, "1", "3box 1pkt 5pcs"},
        {"00001", 65, "2", 0, "1", "3bo 5pc"},  // the unit names cut to two characters
        {"00001", 60, "T", 0, "1", "3.00 BOX"},
        {"00001", 60, "T", 0, "2", "1.50 CTN"},  // purchases take the purchase packing
        {"00001", 60, "T", 0, "3", "60 PCS"},    // no packing outside sales and purchases
        {"00001", 25, "S", 0, "1", "2.50 PKT"},
        {"00002", 25, "S", 0, "1", "25.000 KG"},  // no second unit
        {"00002", -12.5, "F", 0, "1", "(-)12.500 KG"},
        {"00001", -45, "3", 0, "1", "(-)2box 5pcs"},
        {"00002", 0, "F", 6, "1", "      "},  // zero is blank
        {"00002", 1.25, "F", 12, "1", "1.250 KG    "},
        {"00002", 1234.5, "F", 6, "1", "1234.5"},
    };
    // O_PRG is set for each case, because the packing chosen depends on it.
    for (const Case& c : cases) {
        xb::assignMemvar("O_PRG", Value::str(c.oprg));
        // A nonzero length pads the text or cuts it. "1.250 KG" is padded to 12, and "1234.500 KG"
        // is cut to its first six characters, "1234.5".
        EXPECT_EQ(kx::UNIT1X(c.item, c.qty, c.mode, c.length), c.want) << c.item << " " << c.qty << c.mode;
    }
    // By name: the result slot and the pictures of the item's decimals.
    Value result;
    // By name, the text comes back through the by-reference slot, padded to 10. The call also
    // leaves TPIC and TPIC0 set from the item's three decimals.
    xb::ArgList a{Value::str("00002"), Value::num(2)};
    a.addRef(result);
    a.add(Value::str("F"));
    a.add(Value::num(10));
    xb::callProc("UNIT1X", std::move(a));
    EXPECT_EQ(text(result), "2.000 KG  ");
    EXPECT_EQ(text(xb::getMemvar("TPIC")), "999999.999");
    EXPECT_EQ(text(xb::getMemvar("TPIC0")), "'999999.999'");
}

TEST_F(QuantityTextTest, PackingTextsOfEditionKAndTheEntryTypes) {
    // UNIT6 rewrites the packing text in place. The first two cases show only the text's own
    // numbers in use while the record has no units.
    xb::assignMemvar("MVL", Value::str("K"));
    xb::assignMemvar("B_DEC", Value::num(1));
    xb::dbGoTop();
    std::string p = "   10  250    0";
    kx::UNIT6(p);
    EXPECT_EQ(p, "10 X 2.50 KGS");
    p = "    4  500    2";
    kx::UNIT6(p);
    EXPECT_EQ(p, "4 X 5+ 2 KGS");
    // The record is locked before fieldPut writes the two unit fields on product record 1, reached
    // by dbGoTop.
    ASSERT_TRUE(xb::rLock());
    xb::fieldPut("SUNIT1", Value::str("BAG"));
    xb::fieldPut("UNIT", Value::str("KG"));
    p = "    4  500    0";
    kx::UNIT6(p);
    EXPECT_EQ(p, "4 BAG X 5KG");

    xb::assignMemvar("MVL", Value::str("A"));
    p = "    4  500    0";
    kx::UNIT6(p);
    EXPECT_EQ(p, "    4  500    0");  // left as it is outside edition K

    // MFCODE "F" with EQTY set gives the lot form even while MVL is "A", the edition under which
    // the previous text was left as it was.
    xb::assignMemvar("MFCODE", Value::str("F"));
    xb::assignMemvar("EQTY", Value::str("8"));
    p = "    3  200    7LOT01";
    kx::UNIT6(p);
    EXPECT_EQ(p, "LOT01:3x2x    7");
}

}  // namespace

// --- SITEM -----------------------------------------------------------------------------------------

namespace {

// Globals shared by the stubs and the tests. The fixture constructor clears the call count, so
// each test starts at zero.
int g_hsnCalls = 0;
std::string g_hsnSide;
// The sale-head stub returns "G" followed by its first argument, so MBGC shows which item code it
// was given.
Value stubSaleHead(xb::Args& a) { return Value::str("G" + (a[0].isStr() ? a[0].s() : std::string("?"))); }
// Fails the first check, passes the next.
Value stubGstHsn(xb::Args& a) {
    // Records the third argument and writes the by-reference fourth: false on the first call, true
    // on every later one.
    g_hsnSide = a[2].isStr() ? a[2].s() : "?";
    a[3] = Value::logic(g_hsnCalls++ > 0);
    return {};
}

class ItemPickerTest : public PickerTest {
protected:
    // Two items in the product table, each with its own SIZERULE, so MSIZERULE shows which item
    // was taken.
    ItemPickerTest() {
        useDataFolder();
        makeTable("product");
        addRow({{"IIC", Value::str("00001")}, {"IIN", Value::str("BOLT")}, {"SIZERULE", Value::str("S")}});
        addRow({{"IIC", Value::str("00002")}, {"IIN", Value::str("NUT")}, {"SIZERULE", Value::str("T")}});
        xb::assignMemvar("MVL", Value::str("K"));
        xb::assignMemvar("MVL0", Value::str(""));
        xb::assignMemvar("MVLX", Value::str(""));
        xb::assignMemvar("O_PRG", Value::str("1"));
        g_hsnCalls = 0;
    }
};

}  // namespace

TEST_F(ItemPickerTest, TakesTheItemSetsItsHeadAndAsksAgainWhenTheHsnCheckFails) {
    // Both stubs stay in force for this test only.
    kxtest::ProcStub head("ITEMSALEHD", stubSaleHead);
    kxtest::ProcStub hsn("GST_HSN", stubGstHsn);
    Value code = Value::str(""), found = Value::logic(false);
    // "00002" fails the first HSN check, so SITEM asks again. "00001" then passes, which is why
    // the stub is called twice.
    ASSERT_TRUE(h.run("00002{Enter}00001{Enter}", [&] {
        // Row 5 and column 20, then three empty values, then the code and the found flag by
        // reference.
        xb::ArgList a{Value::num(5), Value::num(20), Value(), Value(), Value()};
        a.addRef(code);
        a.addRef(found);
        xb::callProc("SITEM", std::move(a));
    })) << h.dump();
    EXPECT_TRUE(found.l());
    EXPECT_EQ(xb::rtrim(text(code)), "00001");
    EXPECT_EQ(g_hsnCalls, 2);
    EXPECT_EQ(g_hsnSide, "1");
    // The head, the size rule and the current product record all belong to the second item, the
    // one that passed.
    EXPECT_EQ(text(xb::getMemvar("MBGC")), "G00001");
    EXPECT_EQ(text(xb::getMemvar("MSIZERULE")), "S");
    EXPECT_TRUE(rec.shots[0].has(23, "Enter Initial letter of item ,or item code,List follwed by <*>"));
    EXPECT_EQ(xb::fieldGet("IIC").s(), "00001");
}

TEST_F(ItemPickerTest, TheKindKListSkipsTheHsnCheckAndEscLeaves) {
    kxtest::ProcStub hsn("GST_HSN", stubGstHsn);
    Value code = Value::str("");
    bool found = false;
    // With the last argument true the HSN stub is never called, and 00002 is taken at once.
    ASSERT_TRUE(h.run("00002{Enter}", [&] { kx::SITEM(5, 20, code, found, true); }));
    EXPECT_TRUE(found);
    EXPECT_EQ(g_hsnCalls, 0);
    EXPECT_EQ(xb::rtrim(text(code)), "00002");

    // With MVLX set to "E" the prompt changes to the part-number text. Esc then leaves found
    // false.
    xb::assignMemvar("MVLX", Value::str("E"));
    ASSERT_TRUE(h.run("{Esc}", [&] { kx::SITEM(5, 20, code, found, true); }));
    EXPECT_FALSE(found);
    EXPECT_TRUE(rec.shots.back().has(23, "Enter part no or initial letters followed by <*>"));
}
