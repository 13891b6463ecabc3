// Code-book entry: the code question, the generic named kinds, group-0 codes and stock
// activities, and what the sysfirm rows hold afterwards.
#include <string>
#include <vector>

#include "masters/codebook.h"
#include "masters/procs.h"
#include "runtime/value/strings.h"
#include "ui/pickers.h"
#include "ui/picklist.h"
#include "ui/procs.h"
#include "ui_fixture.h"

namespace {

using xb::Value;

// Every test in this file and in the fixtures built on it starts with the picker, code-book and
// area procedures registered and a sysfirm table made in the data folder. other_ records the area
// that is current once that table is made.
class CodeBookTest : public kxtest::UiTest {
protected:
    CodeBookTest() {
        xb::registerProcs(kx::kPickerProcs);
        xb::registerProcs(kx::kCodeBookProcs);
        xb::registerProcs(kx::kAreaProcs);
        useDataFolder();
        makeTable("sysfirm");
        other_ = xb::currentArea();
    }

    // Calls the GRO procedure with the kind letter, the code and the mode while the harness types
    // keys. The result is h.run's. A blank code with mode "N" enters a new code. The tests pass a
    // code with mode "2" to open that stored row for change.
    bool gro(const std::string& keys, const std::string& kind, const std::string& code = "",
             const std::string& mode = "N") {
        return h.run(keys, [&] { xb::callProc("GRO", {Value::str(kind), Value::str(code), Value::str(mode)}); });
    }
    // Takes labelled answers instead of one key string, so a failed run can be reported through
    // h.stoppedAt. The code is always blank and the mode always "N".
    bool gro(const std::vector<kxtest::Answer>& answers, const std::string& kind) {
        return h.run(answers, [&] { xb::callProc("GRO", {Value::str(kind), Value::str(""), Value::str("N")}); });
    }
    // The row of key vn in sysfirm: false when missing.
    bool row(const std::string& vn) {
        // Selects sysfirm before seeking because f and n read the current area. After a true
        // result they read the found row.
        xb::dbSelectArea("sysfirm");
        return xb::dbSeek(Value::str(vn), 0);
    }
    // Trailing blanks are trimmed, so padded character fields compare equal to short literals.
    std::string f(const char* name) { return xb::rtrim(xb::fieldGet(std::string_view(name)).s()); }
    double n(const char* name) { return xb::fieldGet(std::string_view(name)).n(); }
    // The record count of sysfirm, so zero means the screen appended nothing.
    size_t rows() {
        xb::dbSelectArea("sysfirm");
        return xb::lastRec();
    }
    // Looks for the text on row 23 of every captured screen, where the screen's prompts and
    // warnings appear. Tests that run GRO more than once clear rec.shots first, so a hit belongs
    // to the latest run.
    bool warned(const std::string& text) const {
        for (const auto& s : rec.shots)
            if (s.has(23, text)) return true;
        return false;
    }

    int other_ = 0;
};

// The stored key is the kind letter followed by the typed code, so kind "a" with code "A" becomes
// "aA". The remaining fields take the defaults of a fresh row, including CHA 2.
TEST_F(CodeBookTest, NewSalesmanGetsTheDefaultsOfANewRow) {
    ASSERT_TRUE(gro("AJOHN{Enter}", "a"));
    ASSERT_TRUE(row("aA"));
    EXPECT_EQ(f("VV"), "JOHN");
    EXPECT_EQ(f("CH1"), "0");
    EXPECT_EQ(f("CH2"), "0");
    EXPECT_EQ(f("VN1"), "0");
    EXPECT_EQ(f("CH4"), "*");
    EXPECT_EQ(f("CH5"), "000");
    EXPECT_EQ(n("CHA"), 2);
    EXPECT_TRUE(warned("Enter alphabet code for Sales man code"));
    EXPECT_TRUE(warned("Enter Name of Sales man"));
    // The code is shown with its character code.
    EXPECT_TRUE(h.row(5).find("A(65)") != std::string::npos);
}

// Fields that the "x" kind never asks about must survive a change of name. One of them is MCN2,
// which no question touches.
TEST_F(CodeBookTest, ModifyKeepsWhatTheKindDoesNotAsk) {
    addRow({{"VN", Value::str("xM")},
            {"VV", Value::str("MAHA")},
            {"VV1", Value::str("27")},
            {"CH1", Value::str("5")},
            {"CH4", Value::str("B")},
            {"CHA", Value::num(7)},
            {"MCN2", Value::str("KEEP")}});
    // {Ctrl-Y} empties the shown name so that MAHARASHTRA replaces MAHA rather than being added to
    // it.
    ASSERT_TRUE(gro("{Ctrl-Y}MAHARASHTRA{Enter}", "x", "M", "2"));
    ASSERT_TRUE(row("xM"));
    EXPECT_EQ(f("VV"), "MAHARASHTRA");
    EXPECT_EQ(f("VV1"), "27");
    EXPECT_EQ(f("CH1"), "5");
    EXPECT_EQ(f("CH4"), "B");
    EXPECT_EQ(n("CHA"), 7);
    EXPECT_EQ(f("MCN2"), "KEEP");
    // A single row shows that the change rewrote the stored row in place instead of appending a
    // second one.
    EXPECT_EQ(rows(), 1u);
}

TEST_F(CodeBookTest, BlankItemGroupCodeTakesTheFirstFreeCharacterWithoutAQuestion) {
    addRow({{"VN", Value::str("1!")}, {"VV", Value::str("USED")}});
    ASSERT_TRUE(gro("{Enter}STEEL{Enter}", "1"));
    ASSERT_TRUE(row("1#"));  // "!" is taken and '"' is never a code
    EXPECT_EQ(f("VV"), "STEEL");
    // The item-group kind picks the code silently. The schedule kind "g" further on asks for <Y>
    // first.
    EXPECT_FALSE(warned("Press <Y> to pick code automatically"));
}

// Each key string holds one refused answer, an "x" that passes the warning, and then the answer
// that is accepted. Kind "4" refuses a lowercase "c" under the message about 'C' or 'D', so the
// check ignores case.
TEST_F(CodeBookTest, RefusalsKeepTheQuestionOpen) {
    struct Case {
        const char* kind;
        const char* keys;
        const char* message;
        const char* vn;
        const char* name;
    } cases[] = {
        {"4", "cxDxPTHANKS{Enter}", "Code 'C' or 'D' not allowed", "4P", "THANKS"},
        {"a", "B~BAD{Enter}xGOOD{Enter}", "only ALPHABET+NUMERALS permissible", "aB", "GOOD"},
        {"0", "Q1ABC{Enter}x{Ctrl-Y}ABC{Enter}", "only ALPHABET permissible", "0Q", "ABC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Clearing the captured screens before each case keeps a warning from an earlier case from
        // satisfying warned.
        rec.shots.clear();
        ASSERT_TRUE(gro(c.keys, c.kind));
        EXPECT_TRUE(warned(c.message));
        ASSERT_TRUE(row(c.vn));
        EXPECT_EQ(f("VV"), c.name);
    }
}

// The first Esc leaves the name and returns to the code. The second Esc leaves from the code, so
// no row may remain.
TEST_F(CodeBookTest, EscOnTheNameGoesBackToTheCodeAndEscOnTheCodeStoresNothing) {
    ASSERT_TRUE(gro("AJOHN{Esc}{Esc}", "a"));
    EXPECT_EQ(rows(), 0u);
}

TEST_F(CodeBookTest, CurrencyAndHeadSequenceValues) {
    ASSERT_TRUE(gro("UDOLLAR{Enter}83.12345{Enter}", "9"));
    ASSERT_TRUE(row("9U"));
    // The currency factor is kept as text in VV1, right-aligned in ten characters with five
    // decimals. That is why the first ten characters are compared untrimmed.
    EXPECT_EQ(xb::fieldGet("VV1").s().substr(0, 10), "  83.12345");
    ASSERT_TRUE(gro("1VAT ON SALES{Enter}6{Enter}", "i"));
    ASSERT_TRUE(row("i1"));
    // For kind "i" the sequence number is stored twice: as two-character text in VV1 (" 6") and as
    // the number 6 in CHA.
    EXPECT_EQ(f("VV1"), " 6");
    EXPECT_EQ(n("CHA"), 6);
    ASSERT_TRUE(gro("GA VERY LONG GROUP HEAD{Enter}7{Enter}", "v"));
    ASSERT_TRUE(row("vG"));
    // The name of kind "v" is cut to eleven characters, so "A VERY LONG GROUP HEAD" is stored as
    // "A VERY LONG".
    EXPECT_EQ(f("VV"), "A VERY LONG");
    EXPECT_EQ(f("VV1"), "7");
}

TEST_F(CodeBookTest, StockActivityStoresOnlyOnYAndChecksTheColumn) {
    // Column 21 is refused, 3 taken; "N" at the last question goes back to the column.
    ASSERT_TRUE(gro({{"code", "I"},
                     {"name", "ISSUE{Enter}"},
                     {"operation: Substraction", "{Down}{Enter}"},
                     {"column 21, and the warning", "21{Enter} "},
                     {"column", "3{Enter}"},
                     {"store: no", "n"},
                     {"column again", "3{Enter}"},
                     {"store", "y"}},
                    "5"))
        << h.stoppedAt();
    // Choosing Substraction one step down the list stores "1" in VV1. The column serial finally
    // accepted, 3, goes to CHA.
    EXPECT_TRUE(warned("Invalid column serial"));
    ASSERT_TRUE(row("5I"));
    EXPECT_EQ(f("VV"), "ISSUE");
    EXPECT_EQ(f("VV1"), "1");
    EXPECT_EQ(n("CHA"), 3);
}

TEST_F(CodeBookTest, StockActivityLeftBeforeYStoresNothing) {
    // Esc at the store question goes back one question at a time, then leaves from the code.
    ASSERT_TRUE(gro("IISSUE{Enter}{Enter}3{Enter}{Esc}{Esc}{Esc}{Esc}{Esc}", "5"));
    EXPECT_EQ(rows(), 0u);
    // No keys are left, so all five Esc presses were taken. Each one stepped back a single
    // question until the last one left from the code.
    EXPECT_EQ(h.keysLeft(), 0u);
}

// The values of a row are checked against the table before the first write: a figure the table
// cannot hold leaves no row behind.
TEST_F(CodeBookTest, RowWithAFigureTheTableCannotHoldIsNotWritten) {
    // The table is rebuilt from its own structure with CHA narrowed to one digit. The first three
    // lines copy that structure and close the area before it is remade with the same indexes.
    xb::dbSelectArea("sysfirm");
    std::vector<xb::FieldDef> narrow = xb::dbStruct();
    xb::dbCloseArea();
    for (auto& fd : narrow)
        if (fd.name == "CHA") fd.len = 1;  // 9 at most, though the column serial goes to 20
    makeOddTable("sysfirm", narrow, kxtest::tableIndexes("sysfirm"));
    // Column 15 lies inside the 1 to 20 range the screen accepts, but it cannot fit the one-digit
    // CHA. The store is refused with a warning, "x" passes the warning, and the Esc presses leave
    // without a row.
    ASSERT_TRUE(gro("IISSUE{Enter}{Down}{Enter}15yx{Esc}{Esc}{Esc}{Esc}", "5"));
    EXPECT_EQ(h.keysLeft(), 0u);
    EXPECT_TRUE(warned("Figure too large for CHA"));
    EXPECT_EQ(rows(), 0u);
    // A one-digit column fits, so the same answers now store the row.
    ASSERT_TRUE(gro("IISSUE{Enter}{Down}{Enter}7{Enter}y", "5"));
    ASSERT_TRUE(row("5I"));
    EXPECT_EQ(n("CHA"), 7);
}

TEST_F(CodeBookTest, FilterOfTheBrowseIsLiftedAndSetAgain) {
    addRow({{"VN", Value::str("aA")}, {"VV", Value::str("OLD")}});
    // The filter hides every code not of kind "x", so the "aA" row being changed is outside it.
    xb::dbSetFilter("LEFT(VN,1) = 'x'");
    ASSERT_TRUE(gro("{Ctrl-Y}NEW{Enter}", "a", "A", "2"));
    xb::dbSelectArea("sysfirm");
    // The filter text must be back exactly as it was after the screen finishes.
    EXPECT_EQ(xb::dbFilter(), "LEFT(VN,1) = 'x'");
    // The filter is cleared here because it would hide "aA" from the seek that follows.
    xb::dbClearFilter();
    ASSERT_TRUE(row("aA"));
    EXPECT_EQ(f("VV"), "NEW");
    EXPECT_EQ(rows(), 1u);
}

}  // namespace

namespace {

using xb::Value;

class CodeBookSeriesTest : public CodeBookTest {};

// Keys after the name of a new sale series with every answer at its first option.
const std::string kE = "{Enter}";

// Kind "8" is a sale series. Its name may not begin with a digit, and its common series list must
// contain its own code "A". Each refusal is passed with "x" and the field is cleared with {Ctrl-Y}
// before the accepted answer.
TEST_F(CodeBookSeriesTest, SaleSeriesStoresItsFieldsAndChecksNameAndCommonList) {
    xb::assignMemvar("MVL", Value::str("K"));                    // no sale-account question
    const std::string keys = "A1X{Enter}x{Ctrl-Y}SA{Enter}" +    // a digit first is refused
                             kE + kE + kE + kE + kE + kE + kE +  // option .. currency
                             "{Down}{Down}{Down}{Enter}" +       // Always
                             "BC{Enter}x{Ctrl-Y}BA{Enter}";      // must hold "A"
    ASSERT_TRUE(gro(keys, "8"));
    EXPECT_TRUE(warned("Name must be starts with alphabet"));
    EXPECT_TRUE(warned("'A' should be included in common series "));
    ASSERT_TRUE(row("8A"));
    // The name takes the first 21 characters of VV, so it is compared padded to that width.
    EXPECT_EQ(xb::fieldGet("VV").s().substr(0, 21), xb::padr("SA", 21));
    // VV1 ends with the common list "BA" that was finally accepted.
    EXPECT_EQ(f("VV1"), "0BA");
    // "030" in CH5 follows the choice of Always for the period, as in the voucher-series test
    // below.
    EXPECT_EQ(f("CH5"), "030");
    EXPECT_EQ(f("DOCTYPE"), "0");
    EXPECT_EQ(f("CH4"), "*");
    EXPECT_EQ(f("VN1"), "0");
    EXPECT_EQ(f("CH1"), "0");
    EXPECT_EQ(h.keysLeft(), 0u);
}

// A purchase series of kind "j", unlike a sale series, accepts "1X" as a name with a digit first.
// Every answer taken one step down the list stores "1" in its field.
TEST_F(CodeBookSeriesTest, PurchaseSeriesMayBeginWithADigit) {
    const std::string keys =
        "B1X{Enter}" + kE + "{Down}" + kE + "{Down}" + kE + "{Down}" + kE + "Z" + "{Down}" + kE + kE +
        kE;  // option, DebitNote, DbNote, No stock, form Z (fills the field), No acctg, Yearly, none
    ASSERT_TRUE(gro(keys, "j"));
    ASSERT_TRUE(row("jB"));
    EXPECT_EQ(xb::rtrim(xb::left(xb::fieldGet("VV").s(), 20)), "1X");
    EXPECT_EQ(f("CH1"), "1");
    EXPECT_EQ(f("DOCTYPE"), "1");
    EXPECT_EQ(f("VN1"), "1");
    // Typing "Z" at the form question fills the field, so no Enter follows it.
    EXPECT_EQ(f("CH4"), "Z");
    EXPECT_EQ(f("CH5"), "001");
    EXPECT_EQ(f("VV1"), "0");
    EXPECT_EQ(h.keysLeft(), 0u);
}

// Kind "k" rows "kA" (CASH) and "kB" (BANK) exist before the screen opens. A change to one of them
// may not take the name the other already uses.
TEST_F(CodeBookSeriesTest, ChangedNameEqualToAnotherSeriesIsRefusedKeepingTheOldIsAccepted) {
    addRow({{"VN", Value::str("kA")}, {"VV", Value::str("CASH")}, {"CH5", Value::str("0 0")}});
    addRow({{"VN", Value::str("kB")}, {"VV", Value::str("BANK")}, {"CH5", Value::str("000")}});
    // Voucher series: name, option, type, period, common list.
    const std::string rest = kE + kE + kE + kE;
    // Opening "kB" and typing CASH is refused because "kA" holds that name. "x" passes the
    // warning, and {Ctrl-Y} with BANK restores the row's own name.
    ASSERT_TRUE(gro("CASH{Enter}x{Ctrl-Y}BANK{Enter}" + rest, "k", "B", "2"));
    EXPECT_TRUE(warned("Series name already specified:"));
    ASSERT_TRUE(row("kB"));
    EXPECT_EQ(f("VV"), "BANK");
    // A stored series with a blank period starts at "Always".
    rec.shots.clear();
    // Enter keeps the row's own name CASH, and it is not counted as a duplicate of itself.
    ASSERT_TRUE(gro("{Enter}" + rest, "k", "A", "2"));
    EXPECT_FALSE(warned("Series name already specified:"));
    ASSERT_TRUE(row("kA"));
    // The stored period "0 0" is replaced by "030", the value that Always stores.
    EXPECT_EQ(f("CH5"), "030");
    EXPECT_EQ(rows(), 2u);
}

}  // namespace

namespace {

using xb::Value;

// The schedule kind writes its lines to the customer table and reads the listed public variables,
// so each is declared blank first. sysfirm is selected again because the customer table was made
// after it.
class CodeBookScheduleTest : public CodeBookTest {
protected:
    CodeBookScheduleTest() {
        makeTable("customer");
        for (const char* v : {"MTRADE", "MPAL", "M_BS", "M_HEADS", "M_FIXED", "ASRS"})
            xb::declarePublic(v, Value::str(""));
        xb::dbSelectArea("sysfirm");
    }
};

TEST_F(CodeBookScheduleTest, BlankCodeIsPickedOnlyAfterYAndTheLinesGoToTheParty) {
    // "n" leaves the code question open; Esc then leaves without storing.
    ASSERT_TRUE(gro("{Enter}n{Esc}", "g"));
    EXPECT_TRUE(warned("Press <Y> to pick code automatically"));
    EXPECT_EQ(rows(), 0u);

    std::string blankLines;
    for (int i = 1; i < 9; ++i) blankLines += "{Enter}";
    ASSERT_TRUE(gro({{"code: blank, picked on Y", "{Enter}y"},
                     {"name blank, and the warning", "{Enter}x"},
                     {"name", "{Ctrl-Y}CURRENT ASSETS{Enter}"},
                     {"type: B.S. Schedule", "{Down}{Down}{Enter}"},
                     {"schedule entries in the balance sheet: Yes", "{Down}{Enter}"},
                     {"line 0", "LINE ZERO{Enter}"},
                     {"lines 1 to 8", blankLines},
                     {"last line", "LAST{Enter}"}},
                    "g"))
        << h.stoppedAt();
    EXPECT_TRUE(warned("Blank entry"));
    // The picked code is "!", the first free character in an empty table.
    ASSERT_TRUE(row("g!"));
    EXPECT_EQ(f("VV"), "CURRENT ASSETS");
    EXPECT_EQ(f("CH1"), "2");
    EXPECT_EQ(f("CH2"), "1");
    xb::dbSelectArea("customer");
    ASSERT_TRUE(xb::dbSeek(Value::str("gggg!"), 0));
    EXPECT_EQ(f("CA1"), "LINE ZERO");
    EXPECT_EQ(f("CDL"), "LAST");
    // Answering Yes to balance-sheet entries puts the new code into the M_BS variable.
    EXPECT_NE(xb::getMemvar("M_BS").s().find('!'), std::string::npos);
    EXPECT_EQ(h.keysLeft(), 0u);
}

TEST_F(CodeBookScheduleTest, TradingScheduleStoresNoBalanceSheetFlag) {
    addRow({{"VN", Value::str("gT")}, {"VV", Value::str("OLD")}, {"CH1", Value::str("2")}, {"CH2", Value::str("1")}});
    // Two steps up from the stored B.S. Schedule type reach Trading. The ten Enters after it take
    // every remaining question at its shown answer.
    std::string keys = "{Enter}{Up}{Up}{Enter}";  // name kept, type back to Trading
    for (int i = 0; i < 10; ++i) keys += "{Enter}";
    ASSERT_TRUE(gro(keys, "g", "T", "2"));
    ASSERT_TRUE(row("gT"));
    // Trading stores "0" in both CH1 and CH2, even though the stored row had "2" and "1".
    EXPECT_EQ(f("CH1"), "0");
    EXPECT_EQ(f("CH2"), "0");
    EXPECT_EQ(rows(), 1u);
}

}  // namespace

namespace {

using xb::Value;

// Kind "t" with code R: the second type stores CH1 "1", the percent 12.5 goes to CHC, and 5
// decimals are refused before 2 is taken. Formula is four steps down and stores CH2 "4". The
// formula with an unclosed bracket and the one using b_3 are both refused. The accepted formula is
// stored in upper case.
TEST_F(CodeBookTest, RateTypeChecksDecimalsAndTriesTheFormulaAtOnce) {
    const std::string keys =
        "RMRP{Enter}{Down}{Enter}12.5{Enter}5x2"  // 5 decimals refused
        "{Down}{Down}{Down}{Down}{Enter}"         // Formula
        "b_1*(b_2{Enter}x{Ctrl-Y}b_3*2{Enter}x{Ctrl-Y}b_1*b_2+1{Enter}";
    ASSERT_TRUE(gro(keys, "t"));
    EXPECT_TRUE(warned("Invalid decimal no."));
    EXPECT_TRUE(warned("B_3"));  // the faulty variable is named
    ASSERT_TRUE(row("tR"));
    EXPECT_EQ(f("VV"), "MRP");
    EXPECT_EQ(f("CH1"), "1");
    EXPECT_DOUBLE_EQ(n("CHC"), 12.5);
    EXPECT_EQ(n("CHA"), 2);
    EXPECT_EQ(f("CH2"), "4");
    EXPECT_EQ(f("MCN2"), "B_1*B_2+1");
    EXPECT_EQ(h.keysLeft(), 0u);
}

// Moving up from the stored choices reaches No rounding (CH1 "0") and BASE (CH2 "0"). The percent
// in CHC and the decimals in CHA keep their stored values.
TEST_F(CodeBookTest, RateTypeWithoutRoundingKeepsPercentAndDecimals) {
    addRow({{"VN", Value::str("tS")},
            {"VV", Value::str("SPECIAL")},
            {"CH1", Value::str("2")},
            {"CHC", Value::num(3, 4)},
            {"CHA", Value::num(3)},
            {"CH2", Value::str("1")}});
    ASSERT_TRUE(gro("{Enter}{Up}{Up}{Enter}{Up}{Enter}", "t", "S", "2"));  // No rounding, BASE
    ASSERT_TRUE(row("tS"));
    EXPECT_EQ(f("CH1"), "0");
    EXPECT_EQ(f("CH2"), "0");
    EXPECT_DOUBLE_EQ(n("CHC"), 3);
    EXPECT_EQ(n("CHA"), 3);
}

}  // namespace

namespace {

using xb::Value;

// Import layouts are stored in sysmain, and each one also writes a row to extsub under the drive
// in ZDI. O_PRG is declared and set before any screen runs.
class CodeBookImportTest : public CodeBookTest {
protected:
    CodeBookImportTest() {
        makeTable("sysmain");
        makeTable("extsub");
        xb::dbCloseArea();  // opened by the screen for the moment
        xb::assignMemvar("ZDI", Value::str("C:"));
        xb::declarePublic("O_PRG");
        xb::assignMemvar("O_PRG", Value::str("SAL"));
    }
    bool sysmainRow(const std::string& vn) {
        xb::dbSelectArea("sysmain");
        return xb::dbSeek(Value::str(vn), 0);
    }
    std::string recType(const std::string& key) {
        EXPECT_TRUE(xb::dbUseArea(true, "C:\\extsub", "ext2", 1));
        EXPECT_TRUE(xb::dbSetIndex("C:\\extsub"));
        std::string r = xb::dbSeek(Value::str(key), 0) ? xb::rtrim(xb::fieldGet("RECTYPE").s()) : "<none>";
        xb::dbCloseArea();
        return r;
    }
};

// The kind letter is src, so the sysmain key is src followed by the typed code.
TEST_F(CodeBookImportTest, BlankLayoutGetsTheDefaultsForEitherFormat) {
    const std::string src = "\xA0";
    ASSERT_TRUE(gro({{"code", "3"},
                     {"name", "TALLY{Enter}"},
                     {"format: Single", "{Enter}"},
                     {"key column 0, and the warning", "0{Enter}x"},
                     {"key column", "5{Enter}"},
                     {"layout: header, transaction and footer lines", "{Enter}{Enter}{Enter}"},
                     {"layout: delimiter, start row", "{Enter}{Enter}"}},
                    src))
        << h.stoppedAt();
    // Key column 0 is refused. "x" passes the warning and 5 is accepted, which is stored in MCN14.
    EXPECT_TRUE(warned("Invalid column no"));
    ASSERT_TRUE(sysmainRow(src + "3"));
    EXPECT_EQ(f("MCN2"), "!!!,!2");
    EXPECT_EQ(f("CH1"), "1");
    EXPECT_EQ(f("CH2"), "0");
    EXPECT_EQ(f("CH4"), "1");
    EXPECT_EQ(f("DI"), "15");
    EXPECT_EQ(n("MCN14"), 5);
    // The extsub row of the new layout repeats in RECTYPE the layout stored in MCN2.
    EXPECT_EQ(recType("31510"), "!!!,!2");
    // An area number of 0 shows the screen closed extsub after writing it.
    EXPECT_EQ(xb::areaOf("extsub"), 0);  // closed again

    // The second format, one step down the list, takes ";" as its delimiter. It stores CH2 "1",
    // and extsub receives the same layout.
    ASSERT_TRUE(gro("4BUSY{Enter}{Down}{Enter}7{Enter};{Enter}", src));
    ASSERT_TRUE(sysmainRow(src + "4"));
    EXPECT_EQ(f("MCN2"), ";!2");
    EXPECT_EQ(f("CH2"), "1");
    EXPECT_EQ(recType("41511"), ";!2");
    EXPECT_EQ(h.keysLeft(), 0u);
}

}  // namespace

namespace {

using xb::Value;

// Sales heads 3A, 3B and 3C and group "hG" are set up in sysfirm. Only heads A and B have customer
// rows. nara1 holds one member row (head A) under aaaaaaaa for group G and one row under bbbbbbbb
// that must stay untouched.
class CodeBookHeadGroupTest : public CodeBookTest {
protected:
    CodeBookHeadGroupTest() {
        xb::registerProcs(kx::kPickListProcs);
        xb::assignMemvar("YDI", Value::str("C:"));
        for (const char* code : {"3A", "3B", "3C"})
            addRow({{"VN", Value::str(code)}, {"VV", Value::str(std::string("HEAD ") + code)}});
        addRow({{"VN", Value::str("hG")}, {"VV", Value::str("OLD GROUP")}});
        makeTable("customer");
        addRow({{"CCC", Value::str("aaaaA")}});
        addRow({{"CCC", Value::str("aaaaB")}});
        makeTable("nara1");
        addRow({{"BBN", Value::str("aaaaaaaa")}, {"BDC", Value::str("G")}, {"BGC", Value::str("A")}});
        addRow({{"BBN", Value::str("bbbbbbbb")}, {"BDC", Value::str("G")}, {"BGC", Value::str("Z")}});
        xb::dbSelectArea("sysfirm");
    }
    // The live member rows of group G of sales heads, in record order.
    std::string members() {
        xb::dbSelectArea("nara1");
        std::string m;
        // Deleted rows are skipped, so members that the screen replaced do not count.
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && f("BBN") == "aaaaaaaa" && f("BDC") == "G") m += f("BGC");
        return m;
    }
};

TEST_F(CodeBookHeadGroupTest, MarkedHeadsReplaceTheMembersAndUndefinedHeadsAreLeftOut) {
    // A is unmarked, B and C marked, G ends the list; C has no settings row.
    ASSERT_TRUE(gro("{Ctrl-Y}SALES GRP{Enter}{Enter}{Enter}{Enter}gx", "h", "G", "2"));
    // C is marked but refused for lacking a customer row. The unmarked A is dropped, so B alone
    // remains as a member.
    EXPECT_TRUE(warned("Undefined head,Can't be attached in the group"));
    EXPECT_EQ(members(), "B");
    ASSERT_TRUE(row("hG"));
    EXPECT_EQ(f("VV"), "SALES GRP");
    // Purchase-head groups are left alone.
    xb::dbSelectArea("nara1");
    // Record 2 is the bbbbbbbb row, which must keep its head Z and stay undeleted.
    xb::dbGoTo(2);
    EXPECT_EQ(f("BGC"), "Z");
    EXPECT_FALSE(xb::deleted());
}

TEST_F(CodeBookHeadGroupTest, ChoosingAllKeepsTheGroupAndEscStoresNothing) {
    // Choosing all with "a" leaves the member list as it was. In the second run, Esc after the
    // name is changed stores neither the name nor any members.
    ASSERT_TRUE(gro("{Enter}a", "h", "G", "2"));
    EXPECT_EQ(members(), "A");
    ASSERT_TRUE(gro("{Ctrl-Y}NEW NAME{Enter}{Enter}{Esc}", "h", "G", "2"));
    EXPECT_EQ(members(), "A");
    ASSERT_TRUE(row("hG"));
    EXPECT_EQ(f("VV"), "OLD GROUP");
}

}  // namespace

namespace {

using xb::Value;

// With MVL "A" the sale series asks for a sale account after the common list, and {Down} fixes
// one, which stores CH2 "1". G0002 is refused with the warning even though master holds it. "GST"
// then opens the account list, and Enter takes its first match, G0001.
TEST_F(CodeBookSeriesTest, SaleSeriesOfEditionAFixesItsSaleAccount) {
    makeTable("master");
    addRow({{"MCE", Value::str("G0001")}, {"MNE", Value::str("GST SALES")}, {"GP1", Value::str("0")}});
    addRow({{"MCE", Value::str("G0002")}, {"MNE", Value::str("GOODS OTHER")}, {"GP1", Value::str("5")}});
    xb::assignMemvar("MVL", Value::str("A"));
    // sysfirm is selected again because making master left another area current.
    xb::dbSelectArea("sysfirm");
    const std::string keys = "CSC{Enter}" + kE + kE + kE + kE + kE + kE + kE + kE + kE +  // .. common list
                             "{Down}{Enter}G0002{Enter}x{Ctrl-Y}GST{Enter}{Enter}";       // the list, its first match
    ASSERT_TRUE(gro(keys, "8"));
    EXPECT_TRUE(warned("Such account not exists"));
    ASSERT_TRUE(row("8C"));
    EXPECT_EQ(f("CH2"), "1");
    EXPECT_EQ(f("CHB"), "G0001");
    EXPECT_EQ(h.keysLeft(), 0u);
}

// The sale account of a series takes an account code as it is; letters open the list of the
// accounts at the first name they begin, where the bar may move on (Esc there asks again).
TEST_F(CodeBookSeriesTest, SaleAccountLettersOpenTheListAtTheFirstMatch) {
    makeTable("master");
    addRow({{"MCE", Value::str("G0001")}, {"MNE", Value::str("GST SALES")}, {"GP1", Value::str("0")}});
    addRow({{"MCE", Value::str("G0003")}, {"MNE", Value::str("GST SALES 12")}, {"GP1", Value::str("1")}});
    addRow({{"MCE", Value::str("H0001")}, {"MNE", Value::str("RAM")}});
    xb::assignMemvar("MVL", Value::str("A"));
    struct Case {
        const char* series;
        const char* saleHead;  // the keys at the sale account
        const char* stored;
    } cases[] = {
        {"C", "GST{Enter}{Down}{Enter}", "G0003"},  // the list opens at GST SALES; the bar moves on
        {"D", "G0001{Enter}", "G0001"},             // a code is taken without a list
        {"E", "GST{Enter}{Esc}G0003{Enter}", "G0003"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saleHead);
        rec.shots.clear();
        // Each case reselects sysfirm and clears the captured screens, so the previous case's row
        // and warnings do not carry over. The series letter is typed twice, once as the code and
        // once as the first letter of the name.
        xb::dbSelectArea("sysfirm");
        const std::string keys = std::string(c.series) + c.series + "S{Enter}" + kE + kE + kE + kE + kE + kE + kE + kE +
                                 kE + "{Down}{Enter}" + c.saleHead;
        ASSERT_TRUE(gro(keys, "8"));
        EXPECT_FALSE(warned("Such account not exists"));
        ASSERT_TRUE(row(std::string("8") + c.series));
        EXPECT_EQ(f("CHB"), c.stored);
        EXPECT_EQ(h.keysLeft(), 0u);
    }
}

}  // namespace

namespace {

using xb::Value;

// A consignment sale series of edition A keeps both its fixed sale account (CH2, CHB) and its
// voucher series (DI): neither answer wipes the other.
TEST_F(CodeBookSeriesTest, ConsignmentSeriesKeepsItsVoucherSeriesBesideTheSaleAccountFlag) {
    makeTable("master");
    addRow({{"MCE", Value::str("G0001")}, {"MNE", Value::str("GST SALES")}, {"GP1", Value::str("0")}});
    xb::dbSelectArea("sysfirm");
    // The voucher series "kV" must exist so that the answer "V" at the voucher-series question is
    // accepted.
    addRow({{"VN", Value::str("kV")}, {"VV", Value::str("CONSIGN VOUCHERS")}, {"CH5", Value::str("000")}});
    xb::assignMemvar("MVL", Value::str("A"));
    const std::string keys = "CSC{Enter}" + kE + "{Down}{Down}{Enter}" +  // option, Consignment
                             kE + kE + kE + kE + kE + kE + kE +           // doctype .. common list
                             "{Down}{Enter}G0001{Enter}" +                // sale account fixed here
                             "V";                                         // voucher series
    ASSERT_TRUE(gro(keys, "8"));
    ASSERT_TRUE(row("8C"));
    // Consignment, two steps down, stores CH1 "2". CH2, CHB and DI are then checked together,
    // because both of the later answers are kept.
    EXPECT_EQ(f("CH1"), "2");
    EXPECT_EQ(f("CH2"), "1");
    EXPECT_EQ(f("CHB"), "G0001");
    EXPECT_EQ(f("DI"), "V");
    EXPECT_EQ(h.keysLeft(), 0u);

    // Opened again, the series shows its voucher series and stores it unchanged.
    ASSERT_TRUE(gro(std::string("{Enter}") + kE + kE + kE + kE + kE + kE + kE + kE + kE + kE + "{Enter}{Enter}", "8",
                    "C", "2"));
    ASSERT_TRUE(row("8C"));
    EXPECT_EQ(f("CH2"), "1");
    EXPECT_EQ(f("DI"), "V");
}

}  // namespace
