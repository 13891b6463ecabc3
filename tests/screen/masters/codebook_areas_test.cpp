// Coded lists: new codes of a kind, the questions of the kinds with more than a name, parent
// groups and their descendants, and what area and area1 hold afterwards.
#include <string>
#include <vector>

#include "masters/areas.h"
#include "masters/codebook.h"
#include "masters/procs.h"
#include "runtime/value/strings.h"
#include "ui/browse.h"
#include "ui/pickers.h"
#include "ui/procs.h"
#include "ui/ui.h"
#include "ui_fixture.h"

namespace {

using xb::Value;

class AreaTest : public kxtest::UiTest {
protected:
    AreaTest() {
        xb::registerProcs(kx::kPickerProcs);
        xb::registerProcs(kx::kCodeBookProcs);
        xb::registerProcs(kx::kAreaProcs);
        useDataFolder();
        makeTable("area");
        makeTable("area1");
    }

    bool area(const std::string& keys, const std::string& table, const std::string& kind, const std::string& mode = "N",
              const std::string& code = "") {
        return h.run(keys, [&] { kx::AREA(mode, kind, table, " Title ", code); });
    }
    bool area(const std::vector<kxtest::Answer>& answers, const std::string& table, const std::string& kind) {
        return h.run(answers, [&] { kx::AREA("N", kind, table, " Title ", ""); });
    }
    bool row(const std::string& table, const std::string& ace) {
        xb::dbSelectArea(std::string_view(table));
        xb::dbSetOrder(1);
        return xb::dbSeek(Value::str(ace), 0);
    }
    std::string f(const char* name) { return xb::rtrim(xb::fieldGet(std::string_view(name)).s()); }
    bool warned(const std::string& text) const {
        for (const auto& s : rec.shots)
            if (s.has(23, text) || s.has(12, text)) return true;
        return false;
    }
    void add(const std::string& table, const std::vector<std::pair<std::string, Value>>& values) {
        xb::dbSelectArea(std::string_view(table));
        addRow(values);
    }
};

TEST_F(AreaTest, NewCodesCountOnWithinTheKind) {
    ASSERT_TRUE(area("DELHI{Enter}", "area", "0"));
    ASSERT_TRUE(row("area", "00001"));
    EXPECT_EQ(f("ANE"), "DELHI");
    for (int i = 2; i <= 9; ++i) add("area", {{"ACE", Value::str("0000" + std::to_string(i))}});
    add("area", {{"ACE", Value::str("A0042")}});  // another kind does not count
    ASSERT_TRUE(area("PUNE{Enter}", "area", "0"));
    ASSERT_TRUE(row("area", "00010"));
    EXPECT_EQ(f("ANE"), "PUNE");
    ASSERT_TRUE(area("AGRA{Enter}", "area", "A"));
    EXPECT_TRUE(row("area", "A0043"));
}

TEST_F(AreaTest, EscOnTheNameStoresNothing) {
    ASSERT_TRUE(area("DELHI{Esc}", "area", "0"));
    xb::dbSelectArea("area");
    EXPECT_EQ(xb::lastRec(), 0u);
}

TEST_F(AreaTest, GroupsTakeTheirParentsLevelAndRefuseADescendantAsParent) {
    add("area", {{"ACE", Value::str("Y0000")}, {"ANE", Value::str("ALL")}, {"ANE1", Value::str("     0000:#:")}});
    add("area", {{"ACE", Value::str("Y0001")},
                 {"ANE", Value::str("ASSETS")},
                 {"UNDER", Value::str("Y0000")},
                 {"ANE1", Value::str("Y00000001:#:ALL")}});
    add("area", {{"ACE", Value::str("Y0002")},
                 {"ANE", Value::str("CURRENT")},
                 {"UNDER", Value::str("Y0001")},
                 {"ANE1", Value::str("Y00010002:#:ASSETS")}});
    // A new group under the level-2 group gets level 3; "@" summarises it.
    ASSERT_TRUE(area("CASH{Enter}Y0002{Enter}@", "area", "Y"));
    ASSERT_TRUE(row("area", "Y0003"));
    EXPECT_EQ(f("UNDER"), "Y0002");
    EXPECT_EQ(f("ANE1"), "Y00020003:@:CURRENT");
    // Parent found by the letters of its name: the list opens at it and Enter takes it.
    ASSERT_TRUE(area("BANK{Enter}CURR{Enter}{Enter}x", "area", "Y"));
    ASSERT_TRUE(row("area", "Y0004"));
    EXPECT_EQ(f("ANE1"), "Y00020003:#:CURRENT");

    xb::dbSelectArea("area");
    EXPECT_TRUE(kx::LOW_SEQ("Y0001", "Y0003"));
    EXPECT_FALSE(kx::LOW_SEQ("Y0002", "Y0001"));
    // Y0001 may not move under its grandchild, nor under itself; unknown parents are refused.
    ASSERT_TRUE(area("{Enter}Y0003{Enter}x{Ctrl-Y}Y0001{Enter}x{Ctrl-Y}ZZZ{Enter}x{Ctrl-Y}Y0000{Enter}#", "area", "Y",
                     "2", "Y0001"));
    EXPECT_TRUE(warned("Group already selected as child"));
    EXPECT_TRUE(warned(" Such group does not exist"));
    ASSERT_TRUE(row("area", "Y0001"));
    EXPECT_EQ(f("UNDER"), "Y0000");
    EXPECT_EQ(f("ANE1"), "Y00000001:#:ALL");
    EXPECT_EQ(h.keysLeft(), 0u);
}

// The parent group's letters open the list of the kind's groups at the first name they begin
// (groups of another kind are not listed); Esc there asks the parent again, a blank opens the
// list at the kind's first group, and letters no group's name begins are refused.
TEST_F(AreaTest, ParentLettersOpenTheKindsGroupsAtTheFirstMatch) {
    kx::registerMastersProcs();  // the list's line layouts
    add("area", {{"ACE", Value::str("P0001")}, {"ANE", Value::str("CURRENCY NOTES")}});
    add("area", {{"ACE", Value::str("Y0000")}, {"ANE", Value::str("ALL")}, {"ANE1", Value::str("     0000:#:")}});
    add("area", {{"ACE", Value::str("Y0001")},
                 {"ANE", Value::str("CURRENT ASSETS")},
                 {"UNDER", Value::str("Y0000")},
                 {"ANE1", Value::str("Y00000001:#:ALL")}});
    add("area", {{"ACE", Value::str("Y0002")},
                 {"ANE", Value::str("CURRENT LIABILITIES")},
                 {"UNDER", Value::str("Y0000")},
                 {"ANE1", Value::str("Y00000001:#:ALL")}});
    struct Case {
        const char* label;
        const char* keys;    // from the parent question
        const char* listed;  // a name the list shows on its first row ("" no list)
        const char* parent;  // the parent stored
    };
    const Case cases[] = {
        {"letters: the first match", "CURR{Enter}{Enter}x", "CURRENT ASSETS", "Y0001"},
        {"letters: the next row", "CURR{Enter}{Down}{Enter}x", "CURRENT ASSETS", "Y0002"},
        {"Esc in the list asks again", "CURR{Enter}{Esc}Y0000{Enter}x", "CURRENT ASSETS", "Y0000"},
        {"blank: the kind's first group", "{Enter}{Down}{Enter}x", "ALL", "Y0001"},
        {"a code", "Y0002{Enter}x", "", "Y0002"},
        {"letters nothing begins", "CURX{Enter}x{Ctrl-Y}Y0001{Enter}x", "", "Y0001"},
    };
    int n = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        rec.shots.clear();
        ASSERT_TRUE(area("GROUP " + std::to_string(n) + "{Enter}" + c.keys, "area", "Y"));
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        const std::string code = "Y000" + std::to_string(n++);
        ASSERT_TRUE(row("area", code));
        EXPECT_EQ(f("UNDER"), c.parent);
        bool listed = false, otherKind = false;
        for (const auto& s : rec.shots)
            for (int r = 4; r < 22; ++r) {
                listed = listed || (*c.listed && s.has(r, c.listed));
                otherKind = otherKind || s.has(r, "CURRENCY NOTES");
            }
        EXPECT_EQ(listed, *c.listed != 0);
        EXPECT_FALSE(otherKind) << "a group of another kind listed";
    }
    EXPECT_TRUE(warned(" Such group does not exist"));
}

TEST_F(AreaTest, TransporterGstinDotPassesAndAFaultyOneIsAskedAgain) {
    ASSERT_TRUE(area("FAST ROADWAYS{Enter}12345{Enter}x{Ctrl-Y}.LATER{Enter}", "area1", "B"));
    EXPECT_TRUE(warned("Invalid gstin size"));
    ASSERT_TRUE(row("area1", "B0001"));
    EXPECT_EQ(f("ANE1"), ".LATER");
}

TEST_F(AreaTest, CountsAndShiftsAreChecked) {
    ASSERT_TRUE(area("BOOK A{Enter}-5{Enter}x{Ctrl-Y}25{Enter}", "area1", "N"));
    EXPECT_TRUE(warned("Invalid no."));
    ASSERT_TRUE(row("area1", "N0001"));
    EXPECT_EQ(xb::fieldGet("IAMT").n(), 25);

    rec.shots.clear();
    ASSERT_TRUE(area("MORNING{Enter}5{Enter}x2{Enter}30{Enter}x7{Enter}", "area1", "R"));
    EXPECT_TRUE(warned(" Invalid shift no."));
    EXPECT_TRUE(warned("Invalid no."));
    ASSERT_TRUE(row("area1", "R0001"));
    EXPECT_EQ(f("ANE2"), "2");
    EXPECT_EQ(xb::fieldGet("IAMT").n(), 7);
}

// Every value of a list row is checked against the table before the first write: a count the
// table cannot hold leaves no row behind, not even its code.
TEST_F(AreaTest, RowWithAFigureTheTableCannotHoldIsNotWritten) {
    xb::dbSelectArea("area1");
    std::vector<xb::FieldDef> narrow = xb::dbStruct();
    xb::dbCloseArea();
    for (auto& f : narrow)
        if (f.name == "IAMT") f.len = 5;  // 99.99 at most
    makeOddTable("area1", narrow, kxtest::tableIndexes("area1"));
    ASSERT_TRUE(area("BOOK A{Enter}2500{Enter}x", "area1", "N"));
    EXPECT_TRUE(warned("Figure too large for IAMT"));
    xb::dbSelectArea("area1");
    EXPECT_EQ(xb::lastRec(), 0u);
    ASSERT_TRUE(area("BOOK A{Enter}25{Enter}", "area1", "N"));
    ASSERT_TRUE(row("area1", "N0001"));
    EXPECT_EQ(xb::fieldGet("IAMT").n(), 25);
}

TEST_F(AreaTest, TruckUserCodeMustBeUniqueWithinTheKind) {
    add("area", {{"ACE", Value::str("E0001")}, {"ANE", Value::str("TRUCK ONE")}, {"ANE1", Value::str("MH01  1")}});
    ASSERT_TRUE(area("TRUCK TWO{Enter}MH01{Enter}x{Ctrl-Y}MH02{Enter}{Down}{Enter}", "area", "E"));
    EXPECT_TRUE(warned("UserCode already defined for Title TRUCK ONE"));
    ASSERT_TRUE(row("area", "E0002"));
    EXPECT_EQ(f("ANE1"), "MH02  1");
    // Keeping one's own code is accepted.
    ASSERT_TRUE(area("{Enter}{Enter}{Enter}", "area", "E", "2", "E0001"));
    ASSERT_TRUE(row("area", "E0001"));
    EXPECT_EQ(f("ANE1"), "MH01  1");
}

TEST_F(AreaTest, AreaProcedureTakesKindTableAndTitleFromTheBrowse) {
    xb::declarePublic("V2", Value::str("A"));
    xb::declarePublic("FL", Value::str("f"));
    xb::declarePublic("MES3", Value::str(" City "));
    xb::declarePublic("MVAR", Value::str(""));
    ASSERT_TRUE(h.run("NAGPUR{Enter}", [] { xb::callProc("AREA", {Value::str("N"), Value::str("N")}); }));
    EXPECT_TRUE(warned("Enter name of City"));
    ASSERT_TRUE(row("area1", "A0001"));
    EXPECT_EQ(f("ANE"), "NAGPUR");
}

}  // namespace

namespace {

using xb::Value;

TEST_F(AreaTest, FormulaIsTriedWithEveryVariableOneAndStoredInThreePieces) {
    const std::string formula = "i_0*i_1+i_2*i_3+i_4+i_5+i_6+i_7+100000000000000000000000000000000000";
    ASSERT_TRUE(
        area("MILK RATE{Enter}i_0*(i_1{Enter}x{Ctrl-Y}i_9*2{Enter}x{Ctrl-Y}" + formula + "{Enter}", "area", "#"));
    EXPECT_TRUE(warned("I_9"));
    ASSERT_TRUE(row("area", "#0001"));
    EXPECT_EQ(xb::fieldGet("ANE").s() + xb::fieldGet("ANE1").s() + xb::fieldGet("ANE2").s(), xb::padr(formula, 100));
    EXPECT_EQ(f("UNDER") + "|" + f("PRODCODE") + "|" + f("ACCCODE"), "MILK|RATE|");
    EXPECT_EQ(f("HFLAG"), "");
    EXPECT_TRUE(h.dump().find("i_7=SNF Rate/kg") != std::string::npos);
}

}  // namespace

namespace {

using xb::Value;

TEST_F(AreaTest, MachineActivityChecksSizeAndDecimalsAndPacksItsFields) {
    // Keyboard entry, Numeric: size 3 with 2 decimals is refused, size 4 with 2 accepted.
    ASSERT_TRUE(area({{"name", "HOURS RUN{Enter}"},
                      {"entry: Keyboard", "{Enter}"},
                      {"type: Numeric", "{Down}{Enter}"},
                      {"size", "3{Enter}"},
                      {"decimals 2, and the warning", "2x"},
                      {"decimals cleared, back to the size", "{Ctrl-Y}{Up}"},
                      {"size", "{Ctrl-Y}4{Enter}"},
                      {"decimals", "2"}},
                     "area", "F"))
        << h.stoppedAt();
    EXPECT_TRUE(warned("Invalid decimals"));
    ASSERT_TRUE(row("area", "F0001"));
    EXPECT_EQ(xb::fieldGet("ANE").s().substr(0, 24), xb::padr("HOURS RUN", 20) + "N 42");
    EXPECT_EQ(f("ANE1"), "      0");  // no user code, keyboard entry

    // Debit of an account: the code goes to ACCCODE and into the name field.
    makeTable("master");
    addRow({{"MCE", Value::str("A0001")}, {"MNE", Value::str("DIESEL")}});
    ASSERT_TRUE(area({{"name", "FUEL{Enter}"},
                      {"entry: Debit of A/c", "{Down}{Down}{Enter}"},
                      {"type: Time", "{Down}{Down}{Down}{Enter}"},
                      {"unknown account, and the warning", "ZZZ{Enter}x"},
                      {"account", "{Ctrl-Y}A0001"}},
                     "area", "F"))
        << h.stoppedAt();
    EXPECT_TRUE(warned("Such account not exists"));
    ASSERT_TRUE(row("area", "F0002"));
    EXPECT_EQ(xb::fieldGet("ANE").s().substr(0, 30), xb::padr("FUEL", 20) + "T 52A0001 ");
    EXPECT_EQ(f("ANE1"), "      2");
    EXPECT_EQ(f("ACCCODE"), "A0001");
    EXPECT_EQ(h.keysLeft(), 0u);
}

}  // namespace

namespace {

using xb::Value;

// A machine activity's formula is tried once with its variables at 1: bad syntax and a function
// that stored text may not call are refused on the spot; a good one is stored in its two pieces.
TEST_F(AreaTest, ActivityFormulaIsTriedAndAFunctionDeniedToStoredTextRefused) {
    const std::string good = "n001*n002+N010/4+100000000000000000000000000";  // 44 characters
    ASSERT_EQ(good.size(), 44u);
    ASSERT_TRUE(area({{"name", "OUTPUT{Enter}"},
                      {"entry: Formula", "{Down}{Enter}"},
                      {"type: Numeric", "{Down}{Enter}"},
                      {"size", "8{Enter}"},
                      {"decimals", "2"},
                      {"bad syntax, and the warning", "n001*(n002{Enter}x"},
                      {"a denied function, and the warning", "{Ctrl-Y}n001+FERASE('x'){Enter}x"},
                      {"good, filling the field", "{Ctrl-Y}" + good}},
                     "area", "F"))
        << h.stoppedAt();
    EXPECT_TRUE(warned("FERASE"));
    ASSERT_TRUE(row("area", "F0001"));
    EXPECT_EQ(xb::fieldGet("ANE").s().substr(24, 16) + xb::fieldGet("ANE1").s().substr(7, 28), xb::upper(good));
    EXPECT_EQ(h.keysLeft(), 0u);
}

// The "#" formula refuses a function denied to stored text as it refuses a faulty one.
TEST_F(AreaTest, FormulaCallingADeniedFunctionIsRefused) {
    ASSERT_TRUE(area("MILK RATE{Enter}i_0+RUN('true'){Enter}x{Ctrl-Y}i_0*2{Enter}", "area", "#"));
    EXPECT_TRUE(warned("RUN"));
    ASSERT_TRUE(row("area", "#0001"));
    EXPECT_EQ(f("ANE"), "i_0*2");
}

// Letters typed into a code field of a list of area1 open that list at the group's row whose name
// begins with them, though the group letter is not the first letter of the name.
TEST_F(AreaTest, LettersOfACodeListFieldOpenTheGroupsListAtThem) {
    kx::registerMastersProcs();  // the list's line layouts
    for (auto [code, name] : {std::pair{"A0001", "PUNE"},
                              {"A0002", "MUMBAI"},
                              {"A0003", "AGRA"},
                              {"B0001", "BLUE DART"},
                              {"B0002", "NAGPUR ROADWAYS"}})
        add("area1", {{"ACE", Value::str(code)}, {"ANE", Value::str(name)}});
    struct Case {
        const char* group;
        const char* keys;
        const char* listed;  // a name the list shows
        const char* chosen;  // the code Enter takes
    };
    const std::vector<Case> cases = {
        {"A", "MU{Enter}{Enter}", "MUMBAI", "A0002"},
        {"A", "PU{Enter}{Enter}", "PUNE", "A0001"},
        {"B", "NAG{Enter}{Enter}", "NAGPUR ROADWAYS", "B0002"},
        {"A", "{Enter}{Enter}", "PUNE", "A0001"},  // blank: the group's first row
    };
    for (const Case& c : cases) {
        xb::dbSelectArea("area1");
        Value v = Value::str("     ");
        kx::GetsField fld;
        fld.row = 2;
        fld.col = 10;
        fld.lookup = "Y";
        fld.kind = "f";
        fld.group = c.group;
        rec.shots.clear();
        ASSERT_TRUE(h.run(c.keys, [&] { kx::GETS(v, fld); })) << c.keys << h.dump();
        bool listed = false;
        for (const auto& s : rec.shots)
            for (int r = 6; r < 22; ++r) listed = listed || s.has(r, c.listed);
        EXPECT_TRUE(listed) << c.keys;
        EXPECT_EQ(v.s(), c.chosen) << c.keys;
    }
}

}  // namespace

namespace {

using xb::Value;

// The code list as the look-ups open it: Ins on a row adds a code of the list's kind under the
// kind's title, F2 changes the row under the bar, and Enter on the first line of an empty list of
// no one kind says the list is empty; row 24 says that Ins adds.
TEST_F(AreaTest, TheCodeListAddsAndChangesItsRows) {
    add("area", {{"ACE", Value::str("E0001")}, {"ANE", Value::str("TRUCK ONE")}, {"ANE1", Value::str("MH01  1")}});
    struct Case {
        const char *label, *code, *prefix;
        std::string keys;
        const char *message, *row, *name, *ane1;
    };
    const Case cases[] = {
        {"Ins on a row", "e", "E", "{Ins}TRUCK TWO{Enter}MH02{Enter}{Enter}", "Enter name of Truck/CC no", "E0002",
         "TRUCK TWO", "MH02  0"},
        {"F2 on the row", "e", "E", "{F2}{Ctrl-Y}TRUCK 1{Enter}{Enter}{Enter}", "Enter name of Truck/CC no", "E0001",
         "TRUCK 1", "MH01  1"},
        {"Enter on an empty list of no kind", "f", "", "{Enter}x", "The list is empty", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        rec.shots.clear();
        const std::string table = *c.code == 'e' ? "area" : "area1";
        xb::dbSelectArea(std::string_view(table));
        xb::dbSetOrder(1);
        xb::dbSeek(Value::str(c.prefix), 1);
        kx::ViewCall v;
        v.fl = c.code;
        v.mes1 = "<Select code>";
        v.prg = "AREA";
        v.v2 = c.prefix;
        v.co = *c.prefix ? "LEFT(ACE,1)" : "";
        ASSERT_TRUE(h.run(c.keys, [&] { kx::VIEW(v); })) << h.dump();
        EXPECT_EQ(h.keysLeft(), 0u);
        EXPECT_TRUE(warned(c.message));
        EXPECT_TRUE(rec.shots.front().has(24, "<Ins>=Add new"));
        if (!c.row) continue;
        ASSERT_TRUE(row(table, c.row));
        EXPECT_EQ(f("ANE"), c.name);
        EXPECT_EQ(f("ANE1"), c.ane1);
    }
    // The list's kind stays the browse's own: nothing of it is left for the next entry.
    EXPECT_EQ(xb::findMemvar("V2") ? xb::rtrim(xb::findMemvar("V2")->s()) : std::string(), "");
}

}  // namespace
