// The view-code line layouts (DVIEW2, HVIEW1), the screen field settings of a firm (JUMPER1,
// FLDLIST) and the table restore routines (RESTR, ORDR).
#include <string>
#include <vector>

#include "core/conv.h"
#include "runtime/value/strings.h"
#include "ui/browse.h"
#include "ui/procs.h"
#include "ui_fixture.h"

namespace {

using xb::Value;

// Fixture for the layout cases: it registers the browse procedures, works in the data folder and
// sets XDI, C_ZDI and MVL to fixed values. The FLDLIST case shows XDI naming the firm folder whose
// customer table is read.
class LayoutTest : public kxtest::UiTest {
protected:
    LayoutTest() {
        xb::registerProcs(kx::kBrowseProcs);
        useDataFolder();
        xb::assignMemvar("XDI", Value::str("C:"));
        xb::assignMemvar("C_ZDI", Value::str("C:"));
        xb::assignMemvar("MVL", Value::str("A"));
    }
    // Creates the customer table and appends each row as field/value pairs, so the tables a
    // routine joins against hold exactly the given rows.
    void customer(const std::vector<std::vector<std::pair<std::string, Value>>>& rows) {
        makeTable("customer");
        for (const auto& r : rows) addRow(r);
    }
};

// Each column's text is cut or padded to its next column's start minus one, and a separator
// follows it. For example, AB at 0 with the next column at 5 gives width 4, "AB  ", with the
// separator at index 4. The last column is taken whole, with no separator.
TEST(Dview2, JoinsColumnsWithSeparators) {
    struct Case {
        std::vector<std::pair<int, std::string>> cols;
        std::string line;
        std::vector<int> seps;
    };
    const std::vector<Case> cases = {
        {{{0, "AB"}, {5, "CD"}},
         "AB  \xBA"
         "CD",
         {4}},
        {{{0, "ABCDEFG"}, {4, "X"}, {7, "YZ"}}, "ABC\xBAX \xBAYZ", {3, 6}},  // cut to the next column
        {{{3, "ALONE"}}, "ALONE", {}},                                       // the last text whole
        {{{5, "A"}, {5, "B"}},
         "\xBA"
         "B",
         {0}},  // no room: the separator alone
        {{}, "", {}},
    };
    // seps receives each separator's index in the returned line.
    for (const Case& c : cases) {
        std::vector<int> seps;
        EXPECT_EQ(kx::DVIEW2(c.cols, &seps), c.line);
        EXPECT_EQ(seps, c.seps);
    }
    // At most ten columns.
    std::vector<std::pair<int, std::string>> eleven;
    // Eleven one-wide columns at even starts. Only ten texts and nine separators come back,
    // because the eleventh column is dropped.
    for (int i = 0; i < 11; ++i) eleven.emplace_back(i * 2, "x");
    EXPECT_EQ(kx::DVIEW2(eleven), "x\xBAx\xBAx\xBAx\xBAx\xBAx\xBAx\xBAx\xBAx\xBAx");
}

// dealerKind maps one GST kind character to its name. Characters outside the table, such as G or a
// space, give an empty string.
TEST(DealerKind, NamesEachGstKindCharacter) {
    const std::vector<std::pair<char, std::string>> cases = {{'0', "Registerd-HomeState"},
                                                             {'2', "Unregistered-HomeState"},
                                                             {'6', "OverSeas"},
                                                             {'9', "E-Comm-operator-HomeState"},
                                                             {'A', "Composition-OutState"},
                                                             {'E', "UID Dealer-OutState"},
                                                             {'F', "TIN-Dealers"},
                                                             {'G', ""},
                                                             {' ', ""}};
    for (const auto& [k, text] : cases) EXPECT_EQ(kx::dealerKind(k), text) << k;
}

// A sysfirm record's first character chooses the kind, and the second is the letter shown. The
// text after the first separator comes from CH1 and DOCTYPE. The 8S and kP pairs show that an
// empty CH1 is shown as 0.
TEST_F(LayoutTest, CodeBookLinesShowTheKindsOwnColumns) {
    customer({{{"CCC", Value::str("bbbbX")}}});
    makeTable("sysfirm");
    struct Case {
        const char *vn, *ch1, *doctype;
        std::string tail;  // the text after the first separator
    };
    const std::vector<Case> cases = {
        {"gA", "0", "", "Trading Sch."}, {"gB", "3", "", "Debtors/Creditors"},
        {"gC", "7", "", "Fixed Assets"}, {"8S", "2", "1", "CrNote-2"},
        {"kP", "", "1", "DbNote-0"},     {"jP", "1", " ", "Purch-1"},
        {"8T", "", "9", "DbNote-0"},     {"kQ", "", "9", "TDS/TCS-0"},
        {"8U", "", "2", "Refund-0"},     {"2X", "", "", "Valid"},
        {"2Y", "", "", "Undef"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vn);
        // Each case appends its own record, and HVIEW1 lays out the current record.
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("VN", Value::str(c.vn));
        xb::fieldPut("VV", Value::str("NAME"));
        xb::fieldPut("CH1", Value::str(c.ch1));
        xb::fieldPut("DOCTYPE", Value::str(c.doctype));
        kx::ViewLine l = kx::HVIEW1("3");
        // The second VN character, a colon and VV padded to eight: 1 + 1 + 4 + 2 spaces.
        EXPECT_EQ(xb::left(l.text, 8), std::string(1, c.vn[1]) + ":NAME  ");
        ASSERT_FALSE(l.seps.empty());
        EXPECT_EQ(l.text.substr(size_t(l.seps[0]) + 1, c.tail.size()), c.tail);
    }
    // A kind without columns: code letter ":" text; user rows show the name unscrambled.
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("VN", Value::str("4M"));
    xb::fieldPut("VV", Value::str("METRES"));
    // A kind without columns gives just letter:text, with no padding or separators.
    EXPECT_EQ(kx::HVIEW1("3").text, "M:METRES");
    xb::fieldPut("VN", Value::str("u7"));
    // For u rows, VV is stored scrambled with kConvKeyName, and the line shows it unscrambled.
    xb::fieldPut("VV", Value::str(kx::scramble("RAVI KUMAR", kx::kConvKeyName)));
    EXPECT_EQ(kx::HVIEW1("3").text, "7:RAVI KUMAR");
}

// The master record is joined to the customer row whose CCC equals its MCE. The master supplies
// the name, the GFLDLIST fields, the discount and the area. The customer row supplies the phone,
// the GST number, the kind and the agent code.
TEST_F(LayoutTest, AccountLinesCarryTheListedFieldsAndPartyDetails) {
    customer({{{"CCC", Value::str("P0001")},
               {"CPE", Value::str("080-1234/98450")},
               {"CDL", Value::str("29ABCDE1234F1Z5")},
               {"PVAT", Value::str("1")},
               {"MCE", Value::str("J0001")}}});
    makeTable("master");
    // WDISC 2.5 gives the P.Disc:2.50 part, and CA3 gives the Ar part.
    addRow({{"MCE", Value::str("P0001")},
            {"MNE", Value::str("RAMESH TRADERS")},
            {"CUCODE", Value::str("RAM")},
            {"WDISC", Value::num(2.5, 2)},
            {"CA3", Value::str("X0001")}});
    addRow({{"MCE", Value::str("P0002")}, {"MNE", Value::str("CASH SALES")}});
    // Each field named in GFLDLIST opens the message in parentheses. CUCODE also gets its own
    // ten-wide column in the line.
    Value list = Value::array();
    list.a().items = {Value::str("CUCODE"), Value::str("MNE")};
    xb::assignMemvar("GFLDLIST", list);

    xb::dbGoTop();
    // The phone 080-1234/98450 is split at the slash into an 11-wide Phone column and a 9-wide
    // Mobile column. St takes the first two characters of the GST number, 29.
    kx::ViewLine l = kx::HVIEW1("B");
    EXPECT_EQ(l.text, xb::padr("RAMESH TRADERS", 35) +
                          "\xBA"
                          "P  \xBA"
                          "RAM       \xBA"
                          "080-1234   \xBA" +
                          "98450    \xBA"
                          "P0001");
    EXPECT_EQ(l.msg,
              "(RAM)(RAMESH TRADERS)P.Disc:2.50\xB3GST:29ABCDE1234F1Z5\xB3Ph:080-1234/98450\xB3"
              "Ar:X0001\xB3St:29\xB3Ty:Registerd-OutState\xB3"
              "Ag:J0001");
    // Without a party row and a discount: only the parts that always show.
    xb::dbSkip(1);
    // P0002 has no customer row and no discount. P.Disc and GST drop out, while Ph, Ar, St, Ty and
    // Ag stay, empty.
    l = kx::HVIEW1("1");
    EXPECT_EQ(l.msg,
              "()(CASH SALES)Ph:\xB3"
              "Ar:\xB3St:\xB3Ty:\xB3"
              "Ag:");
    // The heading after the 35-wide name and its separator lines up with the columns above.
    EXPECT_EQ(kx::HVIEW("1").substr(36), "Grp PCode      Phone       Mobile    Code");
}

// Digit rows are customer records keyed by the full key in CCC, holding one digit per menu field
// in CA1. Caption rows are keyed by the key from its third character plus a two-digit field
// number. sys2a holds the menu rows: NN group, NR number, R1 caption width, ND caption and ND1
// field name.
class FieldSettings : public LayoutTest {
protected:
    FieldSettings() {
        customer({{{"CCC", Value::str("jjd0A")}, {"CA1", Value::str("10552")}},
                  {{"CCC", Value::str("d0A01")}, {"CA1", Value::str("ABCDEFGHIJKLMN")}},
                  {{"CCC", Value::str("d0A02")}, {"CA1", Value::str("FIRM CAPTION")}}});
        makeTable("sys2a");
        struct Row {
            const char* nn;
            int nr, r1;
            const char *nd, *nd1;
        };
        for (const Row& r :
             {Row{"d0A", 1, 0, "Name", "MNE"}, Row{"d0A", 2, 8, "Group", "GP"}, Row{"d0A", 3, 0, "Phone", " CPE "},
              Row{"d0A", 4, 0, "Blank", ""}, Row{"d0A", 5, 0, "Area", "CA3"}, Row{"d0B", 1, 0, "Other", "XX"},
              Row{"q0A", 1, 0, "Qty", "QTY"}})
            addRow({{"NN", Value::str(r.nn)},
                    {"NR", Value::num(r.nr)},
                    {"R1", Value::num(r.r1)},
                    {"ND", Value::str(r.nd)},
                    {"ND1", Value::str(r.nd1)}});
        // Closing everything and opening a work table gives a current area to check afterwards.
        xb::dbCloseAll();
        makeOddTable("work", {{"X", 'C', 1, 0}}, {});
    }
};

TEST_F(FieldSettings, Jumper1ReadsDigitsAndCaptions) {
    const int work = xb::currentArea();
    std::vector<int> s{9, 9, 9, 9, 9, 9, 9};
    std::vector<std::string> cap{"old"};
    kx::JUMPER1("jjd0A", s, cap);
    // The digits of 10552 fill the first five slots, and the remaining slots become 0.
    EXPECT_EQ(s, (std::vector<int>{1, 0, 5, 5, 2, 0, 0}));
    ASSERT_GE(cap.size(), 5u);
    // R1 is 0 for field 1, so the caption is cut to the default width of 10.
    EXPECT_EQ(cap[0], "ABCDEFGHIJ");  // the firm's caption cut to the width 10 (given as 0)
    EXPECT_EQ(cap[1], "FIRM CAP");    // cut to its width 8
    EXPECT_EQ(cap[2], "Phone");       // the menu table's caption
    // JUMPER1 reselects the caller's area and leaves customer and sys2a closed.
    EXPECT_EQ(xb::currentArea(), work);
    EXPECT_EQ(xb::areaOf("customer"), 0);
    EXPECT_EQ(xb::areaOf("sys2a"), 0);

    // A key without its own digit row takes the "A" row of its first four characters.
    kx::JUMPER1("jjd0Z", s, cap);
    EXPECT_EQ(s[2], 5);
    // Neither row: all digits 0, captions still from the menu table.
    std::vector<int> q;
    std::vector<std::string> qc;
    // q0A has one menu row, so one slot of 0 and one caption come back.
    kx::JUMPER1("jjq0A", q, qc);
    EXPECT_EQ(q, std::vector<int>{0});
    EXPECT_EQ(qc, std::vector<std::string>{"Qty"});
}

TEST_F(FieldSettings, FldlistListsTheNamedFieldsOfDigitFive) {
    std::vector<std::string> names;
    kx::FLDLIST("jjd0A", names);
    // Field 3's ND1 " CPE " is trimmed. Field 4 has digit 5 but an empty ND1, so it is skipped.
    EXPECT_EQ(names, std::vector<std::string>{"CPE"});  // field 4 has digit 5 but no name
    names.clear();
    // FLDLIST has no fallback to the A row, unlike JUMPER1.
    kx::FLDLIST("jjd0Z", names);  // no fallback row
    EXPECT_TRUE(names.empty());

    // Through the registry the names are appended to the caller's list.
    Value list = Value::array();
    list.a().items.push_back(Value::str("MNE"));
    xb::ArgList a;
    a.add(Value::str("jjd0A"));
    a.addRef(list);
    // The list is passed by reference, and CPE is appended after the caller's MNE.
    xb::callProc("FLDLIST", std::move(a));
    ASSERT_EQ(list.a().items.size(), 2u);
    EXPECT_EQ(list.a().items[1].s(), "CPE");

    // A firm without a customer table lists nothing and raises nothing.
    xb::assignMemvar("XDI", Value::str("C:\\NOFIRM"));
    names.clear();
    kx::FLDLIST("jjd0A", names);
    EXPECT_TRUE(names.empty());
}

TEST_F(LayoutTest, OrdrAndRestrPutTablesBack) {
    makeTable("area");
    for (const char* n : {"C", "A", "B"}) addRow({{"ACE", Value::str(n)}, {"ANE", Value::str(n)}});
    makeOddTable("other", {{"X", 'C', 1, 0}}, {});
    const int other = xb::currentArea();

    // A table that is not open leaves the selection untouched.
    kx::ORDR("nosuch", "ace");
    EXPECT_EQ(xb::currentArea(), other);  // a table that is not open: nothing changes
    kx::ORDR("area", "left(ace,1)+left(ane1,6)");
    EXPECT_EQ(xb::aliasName(), "AREA");
    EXPECT_EQ(xb::indexOrd(), 3);

    xb::dbSelectArea(other);
    // Tables that are not open are skipped. AREA is left selected with order 2 at record 3.
    kx::RESTR({"area", "nosuch"}, {2, 1}, {3, 1});
    EXPECT_EQ(xb::aliasName(), "AREA");
    EXPECT_EQ(xb::indexOrd(), 2);
    EXPECT_EQ(xb::recNo(), 3u);
}

}  // namespace
