// The selection menus on the screen: their rows by business type and edition, the variants, the
// date range, the list options and what each leaves in the selection memory.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "core/runstate.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "select/gstsection.h"
#include "select/procs.h"
#include "select/selection.h"
#include "select/selmenu.h"
#include "ui/ui.h"
#include "ui_fixture.h"

namespace {

using xb::Value;

class SelMenus : public kxtest::UiTest {
protected:
    std::string topBorder, bottomBorder;
    // Registers the select procedures before any menu runs, so the names that menu() hands to
    // callProc resolve.
    SelMenus() {
        useDataFolder();
        kx::registerSelectProcs();
        // With the century on and the dd/mm/yyyy format, the dates typed in the tests are eight
        // digits of day, month and year. For example, "10062024" is 10 June 2024, which DR_1 then
        // holds as "20240610".
        xb::settings().century = true;
        xb::settings().dateFormat = "dd/mm/yyyy";
        for (const char* v : {"YDI", "XDI"}) {
            xb::declarePublic(v, Value::str("C:"));
            xb::assignMemvar(v, Value::str("C:"));
        }
        // MFCODE and MVL are what the test cases call the business type and the edition. Tests
        // change them with setVar, for example MFCODE "g" for the workshop rows and MVL "K" for
        // the other edition's rows.
        setVar("MFCODE", "0");
        setVar("MVL", "A");
        // GM holds the acknowledgement prompt. Each test that expects a message answers it with a
        // single "x".
        setVar("GM", ":Press any key to acknowledge");
        // DATE1 and DATE2 span 1 April 2024 to 31 March 2025, and every date the tests type falls
        // inside that span. The "active from the year's start" case starts exactly on DATE1.
        xb::declarePublic("DATE1", Value::date(xb::dateEncode(2024, 4, 1)));
        xb::declarePublic("DATE2", Value::date(xb::dateEncode(2025, 3, 31)));
        // VR00 runs here once, and again before each case of the table-driven tests.
        kx::VR00();
        // The frame of the menus' box as drawn on an empty screen.
        kx::BOX(0, 29, 24, 57, "N", "Y");
        // substr(29, 29) covers columns 29 through 57 inclusive (57 - 29 + 1 = 29). That is the
        // whole width of the box drawn by BOX(0, 29, 24, 57).
        topBorder = xb::screen().rowText(0).substr(29, 29);
        bottomBorder = xb::screen().rowText(24).substr(29, 29);
        // Clears the screen again, so every test starts on a blank screen and only the menus under
        // test draw the frame.
        xb::clearArea(0, 0, xb::kRows - 1, xb::kCols - 1);
        // Creates four parties whose DIST codes are R, M, R and K. Picking state R must therefore
        // leave S0001 and S0003, and picking K with M must leave S0002 and S0004.
        makeTable("master");
        for (const auto& [code, state] : std::vector<std::pair<const char*, const char*>>{
                 {"S0001", "R"}, {"S0002", "M"}, {"S0003", "R"}, {"S0004", "K"}})
            addRow({{"MCE", Value::str(code)},
                    {"MNE", Value::str(std::string("PARTY ") + code)},
                    {"DIST", Value::str(state)}});
        // The "x"-prefixed VN rows give the state names that the state pick lists show. The tests
        // rely on those lists being in code order K, M, R, so "R" is reached with two Down
        // presses.
        makeTable("sysfirm");
        for (const auto& [vn, name] : std::vector<std::pair<const char*, const char*>>{
                 {"xK", "KARNATAKA"}, {"xM", "MAHARASHTRA"}, {"xR", "RAJASTHAN"}, {"8A", "A"}})
            addRow({{"VN", Value::str(vn)}, {"VV", Value::str(name)}});
    }
    // The assignment after the declaration makes v the current value even in case declarePublic
    // leaves an already declared variable as it was.
    static void setVar(const char* name, const std::string& v) {
        xb::declarePublic(name, Value::str(v));
        xb::assignMemvar(name, Value::str(v));
    }
    // Gives "" for a variable that is missing, is not a string, or holds only blanks. A memory
    // that a menu emptied therefore compares equal to "".
    static std::string var(const char* name) {
        const Value* v = xb::findMemvar(name);
        return v && v->isStr() ? xb::alltrim(v->s()) : std::string();
    }
    // Passes the scripted answers and a call of the named procedure to h.run and returns its
    // result. Every test asserts that result, usually printing h.stoppedAt() when it fails.
    bool menu(const char* name, const std::vector<kxtest::Answer>& answers) {
        return h.run(answers, [&] { xb::callProc(name); });
    }
    // The rows the menu shows at column 31 inside its box (rows 1 to 23), each as long as the row's
    // text: the first rows from the first shot, the last ones from the last shot (after the cursor
    // went down to the last row); a row both shots show must read the same in each.
    std::vector<std::string> shownRows(const std::vector<std::string>& rows) const {
        // The box holds 23 rows (screen rows 1 to 23), so window is min(n, 23). For the 24-row
        // MRP5O, window is 23 and one row must come from the scrolled last shot.
        const int n = int(rows.size()), window = std::min(n, 23);
        std::vector<std::string> out(rows.size());
        const kxtest::Shot &first = rec.shots.front(), &last = rec.shots.back();
        // Row i appears at screen row 1 + i in the first shot, because the menu opens with its
        // first row at the top of the window.
        for (int i = 0; i < window; ++i) out[size_t(i)] = first.text(1 + i, 31, int(rows[size_t(i)].size()));
        // After Down to the last row, the last shot shows rows n - window to n - 1. With n = 24, j
        // = 0 is row 1 at screen row 1 and j = 22 is row 23 at screen row 23.
        for (int j = 0; j < window; ++j) {
            const size_t i = size_t(n - window + j);
            const std::string seen = last.text(1 + j, 31, int(rows[i].size()));
            // Rows beyond the first window are known only from the last shot. Rows shown in both
            // shots must agree: with n = 24, rows 1 to 22 are compared and row 23 is taken as
            // seen. With n ≤ 23, every row is compared once in each shot.
            if (int(i) >= window)
                out[i] = seen;
            else
                EXPECT_EQ(seen, out[i]) << "row " << i << " after scrolling";
        }
        return out;
    }
    // The first shot that shows the text at row, column.
    const kxtest::Shot* shotWith(int r, int c, const std::string& t) const {
        // Returns the earliest recorded shot with the text, or nullptr when none has it. Callers
        // assert non-null before reading other cells of that shot.
        for (const kxtest::Shot& s : rec.shots)
            if (s.text(r, c, int(t.size())) == t) return &s;
        return nullptr;
    }
    // What the builder leaves visible of a table: the field of each record (postings with their line).
    static std::vector<std::string> shownBy(const char* table, const char* field, void (*builder)()) {
        // The builder runs first. The table is then selected, and the walk from top to eof
        // collects whatever records stay reachable.
        builder();
        xb::dbSelectArea(std::string_view(table));
        std::vector<std::string> out;
        // Postings of "trans" get "/" plus their ENT line, because one voucher has several lines.
        // T0000002's three lines, for example, read "T0000002/001", "T0000002/002" and
        // "T0000002/003".
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            out.push_back(xb::alltrim(xb::fieldGet(field).s()) +
                          (std::string_view(table) == "trans" ? "/" + xb::alltrim(xb::fieldGet("ENT").s()) : ""));
        return out;
    }
    // Runs a menu from its first row with the keys of a case, then leaves it.
    bool menuFromTop(const char* name, std::vector<kxtest::Answer> keys) {
        // Menus reopen on the row where they were last left, as TheOrderMenuScrollsInsideItsBox
        // shows. Thirty Up presses, more than the 24 rows of the longest menu, put the cursor on
        // row 0, so each case's Down count is absolute.
        keys.front().keys = "{Up 30}" + keys.front().keys;  // wherever the menu was left
        // The closing Esc is appended so each case only lists the keys that do its work.
        keys.push_back({"leave", "{Esc}"});
        return menu(name, keys);
    }
    // The account codes the accounts builder leaves visible.
    static std::vector<std::string> accounts() {
        // MRP5D runs before master is read, so only the parties that the current selection memory
        // leaves come back, trimmed on the right.
        kx::MRP5D();
        xb::dbSelectArea(std::string_view("master"));
        std::vector<std::string> out;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) out.push_back(xb::rtrim(xb::fieldGet("MCE").s()));
        return out;
    }
};

// For each business type and edition, the expected rows from selectionMenuRows are checked for
// count, for the exact text drawn, and for one known label. The box frame is checked around them
// too.
TEST_F(SelMenus, EachMenuShowsItsRowsByBusinessTypeAndEdition) {
    struct Case {
        const char* menu;
        const char* business;
        const char* edition;
        // rows is the expected count, and at is the zero-based row whose right-trimmed text must
        // equal text. For example, row 12 of MRP5X reads "Sales man wise" under edition A and
        // "Gross wt/Net wt" under K.
        size_t rows;
        size_t at;
        const char* text;
    } cases[] = {
        {"MRP5X", "0", "A", 23, 0, "Bill-Range"},          {"MRP5X", "0", "A", 23, 12, "Sales man wise"},
        {"MRP5X", "0", "K", 23, 12, "Gross wt/Net wt"},    {"MRP5X", "g", "A", 23, 15, "Job type"},
        {"MRP5X", "0", "A", 23, 15, "Cash/Credit"},        {"MRP5X", "0", "A", 23, 22, "Advance Filters"},
        {"MRP5Y", "0", "A", 22, 13, "GR No. /Book ST-18"}, {"MRP5Y", "0", "K", 22, 14, "Lot wise"},
        {"MRP5Z", "0", "A", 18, 17, "Cheque Issues"},      {"MRP5N", "0", "A", 21, 20, "Cost centres"},
        {"MRP5C", "0", "A", 22, 3, "State-wise"},          {"MRP5E", "0", "K", 18, 0, "Lot-wise"},
        {"MRP5J", "0", "A", 10, 9, "Cancel selection"},    {"MRP5O", "0", "A", 24, 23, "Cancel selections"},
        {"MRP5V", "0", "A", 8, 6, "Party wise"},           {"MRP5_C", "0", "A", 13, 8, "Relegion"},
    };
    for (const Case& c : cases) {
        setVar("MFCODE", c.business);
        setVar("MVL", c.edition);
        // The expected texts come from the same rows the menu draws from. The count check pins
        // each variant, for example 23 rows for MRP5X and 24 for MRP5O.
        const std::vector<std::string> rows = kx::selectionMenuRows(c.menu);
        ASSERT_EQ(rows.size(), c.rows) << c.menu;
        // Clearing the shots makes front() the first screen of this case rather than a leftover
        // from the previous one, which shownRows depends on.
        rec.shots.clear();
        // Down rows.size() - 1 lands on the last row. For example, 23 rows give "{Down 22}{Esc}",
        // so the last shot is the scrolled window whenever there are more rows than the box holds.
        ASSERT_TRUE(menu(c.menu, {{"menu", "{Down " + std::to_string(rows.size() - 1) + "}{Esc}"}})) << c.menu;
        const std::vector<std::string> shown = shownRows(rows);
        for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(shown[i], rows[i]) << c.menu << " row " << i;
        // rtrim drops any padding after the label, because the drawn row is compared over its full
        // width while the label is bare.
        EXPECT_EQ(xb::rtrim(shown[c.at]), c.text) << c.menu;
        // The box's frame stays whole above and below the rows, however many they are.
        for (const kxtest::Shot* s : {&rec.shots.front(), &rec.shots.back()}) {
            EXPECT_EQ(s->text(0, 29, 29), topBorder) << c.menu;
            EXPECT_EQ(s->text(24, 29, 29), bottomBorder) << c.menu;
        }
    }
}

// A menu longer than the box scrolls inside it: the last row is reached by Down and by PgDn, and
// the row chosen there is the one acted on.
TEST_F(SelMenus, TheOrderMenuScrollsInsideItsBox) {
    // Twenty-four rows is one more than the 23 the box holds, so reaching row 23 forces a scroll.
    const std::vector<std::string> rows = kx::selectionMenuRows("MRP5O");
    ASSERT_EQ(rows.size(), 24u);
    // DW_1 starts non-empty, so the cancel row's effect shows as "" afterwards.
    setVar("DW_1", "X");
    rec.shots.clear();
    // PgDn to the last row, "Cancel selections": the memory is emptied.
    ASSERT_TRUE(menu("MRP5O", {{"menu", "{PgDn}{Enter}"}, {"leave", "{Esc}"}})) << h.stoppedAt();
    EXPECT_EQ(var("DW_1"), "");
    // Row 23 appears at screen row 23, the bottom line inside the frame. The window has moved down
    // by one, while row 0 of the screen still holds the top border.
    EXPECT_EQ(rec.shots.back().text(23, 31, int(rows[23].size())), rows[23]);
    EXPECT_EQ(rec.shots.back().text(0, 29, 29), topBorder);
    // The menu opens again on that last row; Up to the first row brings the window back to the top.
    rec.shots.clear();
    // The menu reopens on row 23, so 23 Up presses return it to row 0.
    ASSERT_TRUE(menu("MRP5O", {{"menu", "{Up 23}{Esc}"}})) << h.stoppedAt();
    // The first shot still shows row 23 at the bottom, which proves the menu reopened on its last
    // row with the window scrolled.
    EXPECT_EQ(rec.shots.front().text(23, 31, int(rows[23].size())), rows[23]);
    EXPECT_EQ(rec.shots.back().text(1, 31, int(rows[0].size())), rows[0]);
    EXPECT_EQ(rec.shots.back().text(0, 29, 29), topBorder);
}

TEST_F(SelMenus, VariantsOpenBesideTheRowAndTransportPartiesArePrefixed) {
    setVar("MFCODE", "i");
    // Row 4 with MFCODE "i" opens a variant list. Esc closes it, and a second Esc leaves the menu
    // without a choice.
    ASSERT_TRUE(menu("MRP5X", {{"menu", "{Down 4}{Enter}"}, {"variant", "{Esc}"}, {"leave", "{Esc}"}}));
    // The list's first entry is drawn at screen row 6, column 54. The menu's row 4 sits at screen
    // row 5 (1 + 4).
    const kxtest::Shot* s = shotWith(6, 54, "A. Customer-wise");
    ASSERT_NE(s, nullptr);
    // "L." is the twelfth entry, 11 rows below "A." at row 6, hence row 17.
    EXPECT_EQ(s->text(17, 54, 15), "L. Delivered at");
    // "I. Consignee": the picked parties with "a" before them.
    ASSERT_TRUE(menu("MRP5X", {{"menu", "{Enter}"},
                               {"variant", "{Down 8}{Enter}"},
                               {"pick S0002", "{Down}{Enter}"},
                               {"pick S0003", "{Enter}G"},
                               {"leave", "{Esc}"}}))
        << h.stoppedAt();
    // The picked codes are joined by "," and the memory value begins with "a", as the variant's
    // rule requires.
    EXPECT_EQ(var("CS_1"), "aS0002,S0003");
}

// State-wise is row 3 of MRP5C. The pick list is ordered K, M, R, so "{Down 2}" reaches R.
TEST_F(SelMenus, StateWiseLeavesOnlyThePartiesOfTheChosenStatesAndCancelBringsAllBack) {
    // The states list in code order K, M, R: R is the third.
    ASSERT_TRUE(menu("MRP5C", {{"menu", "{Down 3}{Enter}"}, {"pick R", "{Down 2}{Enter}G"}, {"leave", "{Esc}"}}))
        << h.stoppedAt();
    EXPECT_EQ(var("DIST_C"), "R");
    // Only S0001 and S0003 have DIST "R", so the builder keeps those two.
    EXPECT_EQ(accounts(), (std::vector<std::string>{"S0001", "S0003"}));
    // Two states join with ",".
    ASSERT_TRUE(menu("MRP5C", {{"menu", "{Enter}"}, {"pick K and M", "{Enter}{Enter}G"}, {"leave", "{Esc}"}}));
    EXPECT_EQ(var("DIST_C"), "K,M");
    // S0004 is K and S0002 is M. The builder returns them in master's order, S0002 before S0004.
    EXPECT_EQ(accounts(), (std::vector<std::string>{"S0002", "S0004"}));
    // "Cancel selection" empties the memory: the list is whole again.
    ASSERT_TRUE(menu("MRP5C", {{"menu", "{Down 14}{Enter}"}, {"leave", "{Esc}"}}));
    EXPECT_EQ(var("DIST_C"), "");
    EXPECT_EQ(accounts(), (std::vector<std::string>{"S0001", "S0002", "S0003", "S0004"}));
}

// Each bad answer must leave the preset "M" in DIST_C. "A" and "G" with nothing marked each show a
// message on row 23; Esc in the list shows none.
TEST_F(SelMenus, BadChoicesInAListLeaveTheOptionAsItWas) {
    setVar("DIST_C", "M");
    struct Case {
        const char* label;
        const char* keys;
        const char* message;
    } cases[] = {
        {"select all", "A", "All option not supported"},
        {"nothing picked", "G", "Nothing selected"},
        {"Esc in the list", "{Esc}", nullptr},
    };
    // Only the first case needs Down 3. After that, the menu reopens on the state-wise row and
    // Enter alone opens it again.
    bool first = true;
    for (const Case& c : cases) {
        std::vector<kxtest::Answer> a{{"menu", first ? "{Down 3}{Enter}" : "{Enter}"}, {c.label, c.keys}};
        first = false;
        // An "x" is appended only when a message is expected, because the message waits for a key
        // before the menu takes the Esc.
        if (c.message) a.push_back({"acknowledge", "x"});
        a.push_back({"leave", "{Esc}"});
        rec.shots.clear();
        ASSERT_TRUE(menu("MRP5C", a)) << c.label << " " << h.stoppedAt();
        // With no message expected, seen starts true, so the Esc case is judged by DIST_C alone.
        bool seen = !c.message;
        for (const kxtest::Shot& s : rec.shots)
            if (c.message && s.has(23, c.message)) seen = true;
        EXPECT_TRUE(seen) << c.label;
        EXPECT_EQ(var("DIST_C"), "M") << c.label;
    }
}

TEST_F(SelMenus, DateRangeRefusesALastDateBeforeTheFirstAndEscKeepsTheMemory) {
    // The preset range, stored as yyyymmdd strings, lets the Esc case show that nothing was
    // overwritten.
    setVar("DR_1", "20240401");
    setVar("DR_2", "20240430");
    // Esc on the first date: nothing changes.
    ASSERT_TRUE(
        menu("MRP5X", {{"menu", "{Down}{Enter}"}, {"variant", "{Enter}"}, {"start", "{Esc}"}, {"leave", "{Esc}"}}));
    EXPECT_EQ(var("DR_1"), "20240401");
    EXPECT_EQ(var("DR_2"), "20240430");
    rec.shots.clear();
    // The second variant is the one that sets MINVD to "L". The last date of 1 June is before the
    // start of 10 June, so it is refused and acknowledged. Enter then keeps 10 June as the start,
    // and 30 June is accepted as the last date.
    ASSERT_TRUE(menu("MRP5X", {{"menu", "{Enter}"},
                               {"variant", "{Down}{Enter}"},
                               {"start", "{Ctrl-Y}10062024"},
                               {"last", "{Ctrl-Y}01062024"},
                               {"acknowledge", "x"},
                               {"start again", "{Enter}"},
                               {"last again", "{Ctrl-Y}30062024"},
                               {"leave", "{Esc}"}}))
        << h.stoppedAt();
    // Searches every recorded shot for the refusal, since later screens may have redrawn row 23.
    bool refused = false;
    for (const kxtest::Shot& s : rec.shots)
        if (s.has(23, "Last date exceeds than start date")) refused = true;
    EXPECT_TRUE(refused);
    // The dates typed as dd/mm/yyyy are stored as yyyymmdd strings: 10 June 2024 becomes
    // "20240610".
    EXPECT_EQ(var("DR_1"), "20240610");
    EXPECT_EQ(var("DR_2"), "20240630");
    EXPECT_EQ(var("MINVD"), "L");  // the last-update variant
}

TEST_F(SelMenus, GstSectionsAreListedAndCancelLeavesAnUnfilteredReport) {
    makeTable("btemp");
    // A single bill that belongs to no section. Once a section is chosen, the builder must hide
    // it.
    addRow({{"BBN", Value::str("0000001")}, {"BDE", Value::str("20240501")}, {"BSC", Value::str("S0001")}});
    // Row 22 of MRP5X under business "0" opens the section list. Esc there leaves GST_SEC
    // untouched.
    ASSERT_TRUE(menu("MRP5X", {{"menu", "{Down 22}{Enter}"}, {"sections", "{Esc}"}, {"leave", "{Esc}"}}));
    const kxtest::Shot* s = shotWith(3, 54, "B2B-Section");
    ASSERT_NE(s, nullptr);
    int row = 3;
    // Sections are drawn one per row from row 3, column 54, each as name + "-Section". The width
    // is the name's length + 8, the length of "-Section".
    for (const std::string& name : kx::sectionNames())
        EXPECT_EQ(s->text(row++, 54, int(name.size()) + 8), name + "-Section");
    EXPECT_EQ(var("GST_SEC"), "");
    // A section chosen marks the bills and sets the switch; the bill here is in none.
    ASSERT_TRUE(menu("MRP5X", {{"menu", "{Enter}"}, {"sections", "{Enter}"}, {"leave", "{Esc}"}}));
    EXPECT_EQ(var("GST_SEC"), "Y");
    kx::MRP5XX();
    xb::dbSelectArea(std::string_view("btemp"));
    xb::dbGoTop();
    // After the builder, no bill is visible, because the only bill is in none of the sections.
    EXPECT_TRUE(xb::eof());
    ASSERT_TRUE(menu("MRP5X", {{"menu", "{Up}{Enter}"}, {"leave", "{Esc}"}}));  // the row before: cancel
    kx::MRP5XX();
    xb::dbSelectArea(std::string_view("btemp"));
    // After cancelling, the builder leaves no filter on btemp, and the single bill is visible
    // again.
    EXPECT_EQ(xb::dbFilter(), "");
    xb::dbGoTop();
    EXPECT_FALSE(xb::eof());
}

// Rows that narrow the sales list by users, by a property of the parties and by the other item
// detail of the lines: what each leaves in the memory and the bills the builder then shows.
TEST_F(SelMenus, UsersPartiesByStateAndItemDetailNarrowTheSales) {
    // Each bill has one btemp record, with its party and user, and one line in bills, with its
    // other item detail. The three bills are chosen so that each case keeps a different pair.
    makeTable("btemp");
    makeTable("bills");
    struct Bill {
        const char *bbn, *party, *user, *detail;
    } bills[] = {{"0000001", "S0001", "1", "RED SHIRT"},
                 {"0000002", "S0002", "2", "BLUE SHIRT"},
                 {"0000003", "S0003", "1", "GREEN"}};
    for (const Bill& b : bills) {
        xb::dbSelectArea(std::string_view("btemp"));
        addRow({{"BBN", Value::str(b.bbn)},
                {"BDE", Value::str("20240501")},
                {"BSC", Value::str(b.party)},
                {"USER", Value::str(b.user)}});
        xb::dbSelectArea(std::string_view("bills"));
        addRow({{"BBN", Value::str(b.bbn)}, {"ENT", Value::str("001")}, {"BBH", Value::str(b.detail)}});
    }
    // Runs the builder and then lists the bill numbers still visible in btemp.
    const auto shown = [] {
        kx::MRP5XX();
        xb::dbSelectArea(std::string_view("btemp"));
        std::vector<std::string> out;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) out.push_back(xb::alltrim(xb::fieldGet("BBN").s()));
        return out;
    };
    struct Case {
        const char* label;
        std::vector<kxtest::Answer> keys;
        const char* var;
        const char* value;
        std::vector<std::string> bills;
    };
    // Users: code 1 is stored as "*****1" and keeps bills 1 and 3. State R keeps bills 1 and 3
    // through parties S0001 and S0003. The detail SHIRT is found within "RED SHIRT" and "BLUE
    // SHIRT", keeping bills 1 and 2.
    const std::vector<Case> cases = {
        {"users",
         {{"series row", "{Down 2}{Enter}"}, {"user wise", "{Down}{Enter}"}, {"codes", "1{Enter}"}},
         "SR_1",
         "*****1",
         {"0000001", "0000003"}},
        {"parties of a state",
         {{"customer row", "{Down 4}{Enter}"}, {"state", "{Down 2}{Enter}"}, {"pick R", "{Down 2}{Enter}G"}},
         "CS_1",
         "S0001,S0003",
         {"0000001", "0000003"}},
        {"other item detail",
         {{"detail row", "{Down 13}{Enter}"}, {"detail", "SHIRT{Enter}"}},
         "I_DTL",
         "SHIRT",
         {"0000001", "0000002"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        kx::VR00();
        // The case's keys are copied, because the shared table is const and the closing Esc must
        // be appended.
        std::vector<kxtest::Answer> keys = c.keys;
        keys.push_back({"leave", "{Esc}"});
        // h.dump() is added to the failure output so that a stuck script shows its screen.
        ASSERT_TRUE(menu("MRP5X", keys)) << h.stoppedAt() << h.dump();
        EXPECT_EQ(var(c.var), c.value);
        EXPECT_EQ(shown(), c.bills);
    }
}

// The tax forms by their state and side, and the workshop's advance filters: the rows chosen and
// the records the builder then leaves.
TEST_F(SelMenus, TaxFormsByStateAndSideAndTheWorkshopsAdvanceFilters) {
    makeTable("forms");
    // FMD "1" marks forms 1 and 3 for the pending row and "0" marks form 2 for the completed row.
    // Only form 3 has FAN "1", the side the purchase-forms row keeps.
    for (const auto& [key, pending, side] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"F000001", "1", "0"}, {"F000002", "0", "0"}, {"F000003", "1", "1"}})
        addRow({{"FBN", Value::str(key)}, {"FMD", Value::str(pending)}, {"FAN", Value::str(side)}});
    makeTable("btemp");
    // BILTY holds the mechanic and ARRDT the job date. Only bill 1's job date, 10 June, falls in
    // the June range; bill 2's is in July.
    for (const auto& [key, mechanic, jobDate] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"0000001", "M0001", "20240610"}, {"0000002", "M0002", "20240710"}})
        addRow({{"BBN", Value::str(key)},
                {"BDE", Value::str("20240501")},
                {"BILTY", Value::str(mechanic)},
                {"ARRDT", Value::str(jobDate)}});
    struct Case {
        const char *label, *menu, *business;
        std::vector<kxtest::Answer> keys;
        const char *table, *field;
        void (*builder)();
        std::vector<std::string> shown;
    };
    // MRP5J rows 1, 2 and 5 each choose one kind of form. The two workshop cases need MFCODE "g"
    // and use row 22's first and seventh variants, "{Down 6}".
    const std::vector<Case> cases = {
        {"forms pending", "MRP5J", "0", {{"row", "{Down}{Enter}"}}, "forms", "FBN", kx::MRP5JJ, {"F000001", "F000003"}},
        {"forms completed", "MRP5J", "0", {{"row", "{Down 2}{Enter}"}}, "forms", "FBN", kx::MRP5JJ, {"F000002"}},
        {"purchase forms", "MRP5J", "0", {{"row", "{Down 5}{Enter}"}}, "forms", "FBN", kx::MRP5JJ, {"F000003"}},
        {"mechanic",
         "MRP5X",
         "g",
         {{"row", "{Down 22}{Enter}"}, {"variant", "{Enter}"}, {"codes", "M0002{Enter}"}},
         "btemp",
         "BBN",
         kx::MRP5XX,
         {"0000002"}},
        {"job dates",
         "MRP5X",
         "g",
         {{"row", "{Down 22}{Enter}"},
          {"variant", "{Down 6}{Enter}"},
          {"start", "{Ctrl-Y}01062024"},
          {"last", "{Ctrl-Y}30062024"}},
         "btemp",
         "BBN",
         kx::MRP5XX,
         {"0000001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from VR00 and sets its own business type before its menu opens.
        kx::VR00();
        setVar("MFCODE", c.business);
        // menuFromTop is used because the cases share menus, which reopen on the row where the
        // previous case left them.
        ASSERT_TRUE(menuFromTop(c.menu, c.keys)) << h.stoppedAt() << h.dump();
        EXPECT_EQ(shownBy(c.table, c.field, c.builder), c.shown);
    }
}

// The rows that mark records or gather items: each narrows its list to the right records. The
// firm's parties are the classes S and C; S0001 and S0002 have a GSTIN, S0003 a blank one and
// S0004 no party row; S0001 dealt in May, S0002 only the year before, S0003 has an opening balance.
TEST_F(SelMenus, MarkingRowsKeepTheRightRecords) {
    xb::dbSelectArea(std::string_view("master"));
    addRow({{"MCE", Value::str("A0001")}, {"MNE", Value::str("AXIS BANK")}});
    addRow({{"MCE", Value::str("A0002")}, {"MNE", Value::str("CITY BANK")}});
    addRow({{"MCE", Value::str("G0001")}, {"MNE", Value::str("SALES")}});
    // The seek uses the first order and must find S0003. The record is locked before MOB is
    // written, so the party gets an opening balance of -500.
    for (const char* code : {"S0003"}) {
        xb::dbSetOrder(1);
        ASSERT_TRUE(xb::dbSeek(Value::str(code), 0));
        ASSERT_TRUE(xb::rLock());
        xb::fieldPut("MOB", Value::num(-500));
        xb::dbUnlock();
    }
    xb::dbSelectArea(std::string_view("sysfirm"));
    // The "g" rows with CH1 "3" are the party classes S and C. The "2" rows name item groups, with
    // PAPER under A and INK under B.
    for (const auto& [vn, name, type] :
         std::vector<std::tuple<const char*, const char*, const char*>>{{"gS", "SUNDRY DEBTORS", "3"},
                                                                        {"gC", "SUNDRY CREDITORS", "3"},
                                                                        {"gG", "SALES", "1"},
                                                                        {"2A", "PAPER", ""},
                                                                        {"2B", "INK", ""}})
        addRow({{"VN", Value::str(vn)}, {"VV", Value::str(name)}, {"CH1", Value::str(type)}});
    makeTable("customer");
    // S0003's GSTIN is blank and S0004 has no row, so both are without a GSTIN. S0002's and
    // S0003's numbers are the ones the mobile row keeps; S0001's number with its area code is not.
    for (const auto& [code, gstin, phone] :
         std::vector<std::tuple<const char*, const char*, const char*>>{{"S0001", "27AABCS1429B1Z5", "022-24300000"},
                                                                        {"S0002", "29AAFCK5017M1Z2", "+91 9820012345"},
                                                                        {"S0003", "", "09820012345"}})
        addRow({{"CCC", Value::str(code)}, {"CDL", Value::str(gstin)}, {"CPE", Value::str(phone)}});
    // S0001 dealt on 10 May 2024, inside both ranges. S0002 dealt only on 10 January 2024, before
    // DATE1.
    makeTable("cash1");
    addRow({{"CTE", Value::str("0")}, {"CDE", Value::str("S0001")}, {"DTE", Value::str("20240510")}});
    addRow({{"CTE", Value::str("0")}, {"CDE", Value::str("S0002")}, {"DTE", Value::str("20240110")}});
    makeTable("product");
    // Items P0001 and P0003 are in group A. Only P0001 has an HSN code, and only P0002 has stock
    // moving in June.
    for (const auto& [code, group, hsn] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"P0001", "A", "%0001"}, {"P0002", "B", ""}, {"P0003", "A", ""}})
        addRow({{"IIC", Value::str(code)},
                {"IIN", Value::str(std::string("ITEM ") + code)},
                {"IGP1", Value::str(group)},
                {"HSNCODE", Value::str(hsn)}});
    makeTable("stock1");
    addRow({{"CTE", Value::str("0")}, {"CDE", Value::str("P0002")}, {"DTE", Value::str("20240601")}});
    // Special group W0001 holds P0003 and P0001, so the orders for those two items, O0000001 and
    // O0000003, are kept.
    makeTable("area1");
    addRow({{"ACE", Value::str("W0001")}, {"ANE", Value::str("FESTIVE PACK")}});
    makeTable("bprod");
    for (const char* item : {"P0003", "P0001"})
        addRow({{"ACT0", Value::str("d")}, {"IIC", Value::str("W0001")}, {"IIC1", Value::str(item)}});
    makeTable("order");
    for (const auto& [key, item] : std::vector<std::pair<const char*, const char*>>{
             {"O0000001", "P0001"}, {"O0000002", "P0002"}, {"O0000003", "P0003"}})
        addRow({{"OEN", Value::str(key)}, {"OPC", Value::str(item)}, {"OOD", Value::str("20240501")}});
    makeTable("trans");
    // T0000003 also names bank A0001, but its amount is positive. Only T0000001, a negative amount
    // drawn on A0001, is kept as a cheque issued.
    for (const auto& [key, account, amount, bank] :
         std::vector<std::tuple<const char*, const char*, double, const char*>>{{"T0000001", "S0001", -500, "A0001"},
                                                                                {"T0000002", "S0002", -300, "A0002"},
                                                                                {"T0000003", "S0003", 200, "A0001"}})
        addRow({{"TVR", Value::str(key)},
                {"ENT", Value::str("001")},
                {"TDE", Value::str("20240501")},
                {"TCE", Value::str(account)},
                {"TAT", Value::num(amount)},
                {"TTE", Value::str("0")},
                {"TTE1", Value::str("2")},
                {"BANKCODE", Value::str(bank)}});
    makeTable("cbtemp");
    // Bill numbers 2 to 3 keep bills 0000002 and 0000003. Vouchers 12 to 20 take in T0000013 but
    // not T0000011, which keeps only bill 0000003. Bills with a blank voucher, 0000002 and
    // 0000004, are the pending ones.
    for (const auto& [key, voucher] : std::vector<std::pair<const char*, const char*>>{
             {"0000001", "T0000011"}, {"0000002", ""}, {"0000003", "T0000013"}, {"0000004", ""}})
        addRow({{"BBN", Value::str(key)}, {"BDE", Value::str("20240501")}, {"TVR", Value::str(voucher)}});

    // The range 1 April to 30 June starts on DATE1, so S0003's opening balance counts as activity.
    // The May range starts later, so the opening balance does not count and only S0001 is kept.
    const std::vector<kxtest::Answer> yearStart = {{"start", "{Ctrl-Y}01042024"}, {"last", "{Ctrl-Y}30062024"}};
    struct Case {
        const char *label, *menu;
        std::vector<kxtest::Answer> keys;
        const char *table, *field;
        void (*builder)();
        std::vector<std::string> shown;
    };
    // Returns a new key list: the case's own keys followed by the shared date keys.
    const auto with = [](std::vector<kxtest::Answer> a, const std::vector<kxtest::Answer>& more) {
        a.insert(a.end(), more.begin(), more.end());
        return a;
    };
    // "Non active" keeps every master record not kept by "active": the three accounts, S0002, and
    // S0004, which has no dealings.
    const std::vector<Case> cases = {
        {"without GSTIN", "MRP5C", {{"row", "{Down 19}{Enter}"}}, "master", "MCE", kx::MRP5D, {"S0003", "S0004"}},
        {"mobile numbers", "MRP5C", {{"row", "{Down 20}{Enter}"}}, "master", "MCE", kx::MRP5D, {"S0002", "S0003"}},
        {"active from the year's start: the opening counts",
         "MRP5C",
         with({{"row", "{Down 13}{Enter}"}, {"variant", "{Enter}"}}, yearStart),
         "master",
         "MCE",
         kx::MRP5D,
         {"S0001", "S0003"}},
        {"active from May: no opening",
         "MRP5C",
         {{"row", "{Down 13}{Enter}"},
          {"variant", "{Enter}"},
          {"start", "{Ctrl-Y}01052024"},
          {"last", "{Ctrl-Y}30062024"}},
         "master",
         "MCE",
         kx::MRP5D,
         {"S0001"}},
        {"non active",
         "MRP5C",
         with({{"row", "{Down 13}{Enter}"}, {"variant", "{Down}{Enter}"}}, yearStart),
         "master",
         "MCE",
         kx::MRP5D,
         {"A0001", "A0002", "G0001", "S0002", "S0004"}},
        {"items of group 1 A",
         "MRP5E",
         {{"row", "{Down 4}{Enter}"}, {"pick A", "{Enter}G"}},
         "product",
         "IIC",
         kx::MRP5F,
         {"P0001", "P0003"}},
        {"active items",
         "MRP5E",
         with({{"row", "{Down 9}{Enter}"}, {"variant", "{Enter}"}}, yearStart),
         "product",
         "IIC",
         kx::MRP5F,
         {"P0002"}},
        {"items without HSN", "MRP5E", {{"row", "{Down 17}{Enter}"}}, "product", "IIC", kx::MRP5F, {"P0002", "P0003"}},
        {"orders of a special group",
         "MRP5O",
         {{"row", "{Down 8}{Enter}"}, {"pick W0001", "{Enter}G"}},
         "order",
         "OEN",
         kx::MRP5OO,
         {"O0000001", "O0000003"}},
        {"cheques issued from A0001",
         "MRP5Z",
         {{"row", "{Down 17}{Enter}"}, {"pick A0001", "{Enter}G"}},
         "trans",
         "TVR",
         kx::MRP5ZZ,
         {"T0000001/001"}},
        {"processed bills 2 to 3",
         "MRP5V",
         {{"row", "{Down 2}{Enter}"}, {"from", "{Ctrl-Y}2{Enter}"}, {"to", "{Ctrl-Y}3{Enter}"}},
         "cbtemp",
         "BBN",
         kx::MRP5VV,
         {"0000002", "0000003"}},
        {"processed vouchers 12 to 20",
         "MRP5V",
         {{"row", "{Down 3}{Enter}"}, {"from", "{Ctrl-Y}12{Enter}"}, {"to", "{Ctrl-Y}20{Enter}"}},
         "cbtemp",
         "BBN",
         kx::MRP5VV,
         {"0000003"}},
        {"processed bills pending",
         "MRP5V",
         {{"row", "{Down 4}{Enter}"}},
         "cbtemp",
         "BBN",
         kx::MRP5VV,
         {"0000002", "0000004"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from VR00, with nothing left from the case before.
        kx::VR00();
        // The last case's filters go, as every report's builders clear them after VR00.
        for (void (*builder)() : {kx::MRP5D, kx::MRP5F, kx::MRP5OO, kx::MRP5ZZ, kx::MRP5VV}) builder();
        // The builders run before the menu opens; the case's builder runs again inside shownBy
        // after the menu.
        ASSERT_TRUE(menuFromTop(c.menu, c.keys)) << h.stoppedAt() << h.dump();
        EXPECT_EQ(shownBy(c.table, c.field, c.builder), c.shown);
    }
}

// Picking several banks for the cheques issued is refused: the bank stays as it was.
TEST_F(SelMenus, ChequeIssuesTakeOneBank) {
    // P_TRK is preset, so a refusal shows as an unchanged value.
    setVar("P_TRK", "S0004");
    // Two Enters mark two banks, and G asks for both. The refusal waits for "x" before the closing
    // Esc.
    ASSERT_TRUE(
        menu("MRP5Z",
             {{"row", "{Down 17}{Enter}"}, {"pick two", "{Enter}{Enter}G"}, {"acknowledge", "x"}, {"leave", "{Esc}"}}))
        << h.stoppedAt();
    bool refused = false;
    for (const kxtest::Shot& s : rec.shots)
        if (s.has(23, "Select one bank only")) refused = true;
    EXPECT_TRUE(refused);
    EXPECT_EQ(var("P_TRK"), "S0004");
}

// The rows of the orders, the stock vouchers, the vouchers and the bills: what each leaves visible.
TEST_F(SelMenus, OrderStockVoucherAndBillRowsKeepTheRightRecords) {
    xb::dbSelectArea(std::string_view("master"));
    addRow({{"MCE", Value::str("E0001")}, {"MNE", Value::str("FREIGHT")}});
    // T0009 carries GSTHEAD "B". The TDS row keeps voucher T0000002 because one of its lines posts
    // to T0009.
    addRow({{"MCE", Value::str("T0009")}, {"MNE", Value::str("TDS 194C")}, {"GSTHEAD", Value::str("B")}});
    xb::dbSelectArea(std::string_view("sysfirm"));
    for (const auto& [vn, name, type] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"gS", "SUNDRY DEBTORS", "3"}, {"2A", "PAPER", ""}, {"2B", "INK", ""}})
        addRow({{"VN", Value::str(vn)}, {"VV", Value::str(name)}, {"CH1", Value::str(type)}});
    makeTable("product");
    for (const auto& [code, group] :
         std::vector<std::pair<const char*, const char*>>{{"P0001", "A"}, {"P0002", "B"}, {"P0003", "A"}})
        addRow(
            {{"IIC", Value::str(code)}, {"IIN", Value::str(std::string("ITEM ") + code)}, {"IGP1", Value::str(group)}});
    makeTable("area1");
    for (const char* code : {"D0001", "D0002"})
        addRow({{"ACE", Value::str(code)}, {"ANE", Value::str(std::string("GODOWN ") + code)}});
    makeTable("godown");
    // Items P0001 and P0003 are group A, and their vouchers are also the two in godown D0002. The
    // group case and the godown case therefore keep the same vouchers by different routes.
    for (const auto& [key, item, store] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"s0000001", "P0001", "D0002"}, {"s0000002", "P0002", "D0001"}, {"s0000003", "P0003", "D0002"}})
        addRow({{"GVR", Value::str(key)},
                {"ENT", Value::str("001")},
                {"GDE", Value::str("20240501")},
                {"GPC", Value::str(item)},
                {"GOD", Value::str(store)}});
    makeTable("order");
    // OTYPE "2" is the agent's type, taken by the third variant ("{Down 2}"), so only O0000002 is
    // kept.
    for (const auto& [key, contract] :
         std::vector<std::pair<const char*, const char*>>{{"O0000001", "0"}, {"O0000002", "2"}, {"O0000003", "1"}})
        addRow({{"OEN", Value::str(key)}, {"OTYPE", Value::str(contract)}, {"OOD", Value::str("20240501")}});
    makeTable("trans");
    // Both vouchers are kept whole, with every line, by the rows that keep them. T0000002 has a
    // line on T0009, and T0000001 posts to S0001 with no bill paid.
    for (const auto& [key, ent, account, amount] :
         std::vector<std::tuple<const char*, const char*, const char*, double>>{{"T0000001", "001", "S0001", -500},
                                                                                {"T0000001", "002", "ACASH", 500},
                                                                                {"T0000002", "001", "S0002", -1000},
                                                                                {"T0000002", "002", "T0009", 20},
                                                                                {"T0000002", "003", "ACASH", 980}})
        addRow({{"TVR", Value::str(key)},
                {"ENT", Value::str(ent)},
                {"TDE", Value::str("20240501")},
                {"TCE", Value::str(account)},
                {"TAT", Value::num(amount)}});
    makeTable("bpaid");
    // The payment to S0002 settles bill 0000007; the one to S0001 settles none.
    addRow({{"BILLCODE", Value::str("A")},
            {"BBN", Value::str("0000007")},
            {"TVR", Value::str("T0000002")},
            {"ENT", Value::str("001")},
            {"TAT", Value::num(1000)}});
    makeTable("btemp");
    makeTable("bills");
    // Only bill 0000002 has a line at rate 300. The memory holds the rate as "300.00".
    for (const auto& [key, rate] : std::vector<std::pair<const char*, double>>{{"0000001", 250}, {"0000002", 300}}) {
        xb::dbSelectArea(std::string_view("btemp"));
        addRow({{"BBN", Value::str(key)}, {"BDE", Value::str("20240501")}, {"BSC", Value::str("S0001")}});
        xb::dbSelectArea(std::string_view("bills"));
        addRow({{"BBN", Value::str(key)}, {"ENT", Value::str("001")}, {"BPE", Value::num(rate)}});
    }
    makeTable("pbtemp");
    makeTable("nara1");
    // nara1's BBN is "x" plus the purchase bill number. Bill 0000011 carries head E0001 and is the
    // one kept when E0001 is picked.
    for (const auto& [key, head] :
         std::vector<std::pair<const char*, const char*>>{{"0000011", "E0001"}, {"0000012", "G0001"}}) {
        xb::dbSelectArea(std::string_view("pbtemp"));
        addRow({{"BBN", Value::str(key)}, {"BDE", Value::str("20240501")}, {"BSC", Value::str("S0002")}});
        xb::dbSelectArea(std::string_view("nara1"));
        addRow({{"BBN", Value::str(std::string("x") + key)},
                {"BDC", Value::str("2")},
                {"SUBT", Value::str("0")},
                {"BGC", Value::str(head)},
                {"BNET", Value::num(100)}});
    }

    struct Case {
        const char *label, *menu;
        std::vector<kxtest::Answer> keys;
        const char *var, *value;
        const char *table, *field;
        void (*builder)();
        std::vector<std::string> shown;
    };
    // The status lines of the third order: "DELAYED BY RAIN" on its second line.
    xb::dbSelectArea(std::string_view("nara1"));
    // The status text spans two fields, "DELAYE" in BGC and "D BY RAIN" in BOA. The words typed in
    // lowercase are stored in COMP_G in capitals and are matched across that joint.
    addRow({{"BBN", Value::str("O0000003")},
            {"BDC", Value::str("26")},
            {"SUBT", Value::str("1")},
            {"BGC", Value::str("DELAYE")},
            {"BOA", Value::str("D BY RAIN")}});
    // The cases pair the memory each row sets with the records its builder then leaves, such as
    // IW_1 "P0001,P0003" for the stock vouchers of group A.
    const std::vector<Case> cases = {
        {"stock vouchers of group 1 A",
         "MRP5N",
         {{"row", "{Down 6}{Enter}"}, {"pick A", "{Enter}G"}},
         "IW_1",
         "P0001,P0003",
         "godown",
         "GVR",
         kx::MRP5NN,
         {"s0000001", "s0000003"}},
        {"stock vouchers of a godown",
         "MRP5N",
         {{"row", "{Down 10}{Enter}"}, {"pick D0002", "{Down}{Enter}G"}},
         "GW_1",
         "D0002",
         "godown",
         "GVR",
         kx::MRP5NN,
         {"s0000001", "s0000003"}},
        {"orders through an agent",
         "MRP5O",
         {{"row", "{Down 12}{Enter}"}, {"variant", "{Down 2}{Enter}"}},
         "TW_1",
         "2",
         "order",
         "OEN",
         kx::MRP5OO,
         {"O0000002"}},
        {"orders whose status holds the words",
         "MRP5O",
         {{"row", "{Down 22}{Enter}"}, {"words", "by rain{Enter}"}},
         "COMP_G",
         "BY RAIN",
         "order",
         "OEN",
         kx::MRP5OO,
         {"O0000003"}},
        {"vouchers with a TDS head",
         "MRP5Z",
         {{"row", "{Down 15}{Enter}"}},
         "AR_1",
         "Y",
         "trans",
         "TVR",
         kx::MRP5ZZ,
         {"T0000002/001", "T0000002/002", "T0000002/003"}},
        {"party postings without a bill",
         "MRP5Z",
         {{"row", "{Down 14}{Enter}"}},
         "TR_C",
         "Y",
         "trans",
         "TVR",
         kx::MRP5ZZ,
         {"T0000001/001"}},
        {"sale bills with a line at 300",
         "MRP5X",
         {{"row", "{Down 10}{Enter}"}, {"variant", "{Down}{Enter}"}, {"rate", "{Ctrl-Y}300{Enter}"}},
         "IW_1",
         "300.00",
         "btemp",
         "BBN",
         kx::MRP5XX,
         {"0000002"}},
        {"purchases with freight",
         "MRP5Y",
         {{"row", "{Down 6}{Enter}"}, {"pick E0001", "{Enter}G"}},
         "SE_1",
         "E0001",
         "pbtemp",
         "BBN",
         kx::MRP5YY,
         {"0000011"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        kx::VR00();
        // All five builders run after VR00, so no filter from the previous case remains on any
        // table the case reads.
        for (void (*builder)() : {kx::MRP5NN, kx::MRP5OO, kx::MRP5ZZ, kx::MRP5XX, kx::MRP5YY}) builder();
        ASSERT_TRUE(menuFromTop(c.menu, c.keys)) << h.stoppedAt() << h.dump();
        EXPECT_EQ(var(c.var), c.value);
        EXPECT_EQ(shownBy(c.table, c.field, c.builder), c.shown);
    }
}

}  // namespace

namespace {

// "Trucks (self)" and "Trucks (Outside)" list only the trucks of their owner type and keep the
// bills of the trucks picked; the workshop's "Warranty" keeps the bills with a line under
// warranty, and only those lines.
TEST_F(SelMenus, TruckRowsByOwnerAndTheWarrantyRowKeepTheirBills) {
    makeTable("area");
    // ANE1 is padded to 7 characters, and its seventh character is "1" for the two own trucks and
    // "0" for the hired one. E0003 has blanks before its "1".
    for (const auto& [code, name, owner] :
         std::vector<std::tuple<const char*, const char*, const char*>>{{"E0001", "OWN TRUCK ONE", "MH01  1"},
                                                                        {"E0002", "HIRED TRUCK", "MH02  0"},
                                                                        {"E0003", "OWN TRUCK TWO", "      1"}})
        addRow({{"ACE", Value::str(code)}, {"ANE", Value::str(name)}, {"ANE1", Value::str(xb::padr(owner, 7))}});
    makeTable("btemp");
    makeTable("bills");
    // Bill 1 on a truck of its own with no warranty line; 2 on the hired truck, its line under
    // warranty; 3 on the second own truck, one line of two under warranty; 4 without a truck.
    const std::vector<std::tuple<const char*, const char*, std::vector<const char*>>> bills = {
        {"0000001", "E0001", {"0"}},
        {"0000002", "E0002", {"1"}},
        {"0000003", "E0003", {"0", "1"}},
        {"0000004", "", {" "}}};
    // Each bill's lines are numbered "001", "002" and so on in the order of its warranty flags.
    // Bill 4 has no truck and a blank flag.
    for (const auto& [key, truck, warranty] : bills) {
        xb::dbSelectArea(std::string_view("btemp"));
        addRow({{"BBN", Value::str(key)}, {"BDE", Value::str("20240501")}, {"D13", Value::str(truck)}});
        xb::dbSelectArea(std::string_view("bills"));
        // ENT is "00" followed by the count, which gives three digits only up to nine lines. Each
        // bill here has at most two.
        int ent = 0;
        for (const char* w : warranty)
            addRow({{"BBN", Value::str(key)},
                    {"ENT", Value::str("00" + std::to_string(++ent))},
                    {"WARRANTY", Value::str(w)}});
    }
    struct Case {
        const char *label, *business;
        std::vector<kxtest::Answer> keys;
        const char *var, *value;
        std::vector<std::string> shownBills, shownLines;
    };
    // The truck rows narrow only btemp, so all five lines in bills stay visible. The warranty row
    // also narrows bills, to bill 2's line and the second line of bill 3.
    const std::vector<Case> cases = {
        {"own trucks: the two are listed, both picked",
         "0",
         {{"row", "{Down 7}{Enter}"}, {"variant", "{Down 2}{Enter}"}, {"pick both", "{Enter}{Enter}G"}},
         "P_TRK",
         "E0001,E0003",
         {"0000001", "0000003"},
         {"0000001", "0000002", "0000003", "0000003", "0000004"}},
        {"outside trucks: the hired one alone is listed",
         "0",
         {{"row", "{Down 7}{Enter}"}, {"variant", "{Down 3}{Enter}"}, {"pick the first", "{Enter}G"}},
         "P_TRK",
         "E0002",
         {"0000002"},
         {"0000001", "0000002", "0000003", "0000003", "0000004"}},
        {"warranty",
         "g",
         {{"row", "{Down 22}{Enter}"}, {"variant", "{Down 5}{Enter}"}},
         "P_WARR",
         "Y",
         {"0000002", "0000003"},
         {"0000002", "0000003"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from VR00 and its own business type. Row 22 with variants is only used
        // with MFCODE "g".
        kx::VR00();
        setVar("MFCODE", c.business);
        ASSERT_TRUE(menuFromTop("MRP5X", c.keys)) << h.stoppedAt() << h.dump();
        EXPECT_EQ(var(c.var), c.value);
        // shownBy with MRP5XX runs the builder whose effect on bills the next check reads.
        EXPECT_EQ(shownBy("btemp", "BBN", kx::MRP5XX), c.shownBills);
        // The empty lambda converts to a plain function pointer and builds nothing. The lines are
        // read as the MRP5XX call just before left them, so the two checks must stay in this
        // order.
        EXPECT_EQ(shownBy("bills", "BBN", [] {}), c.shownLines);
    }
}

}  // namespace
