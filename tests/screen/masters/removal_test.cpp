// Removing code-book and list rows: refused while a record holds the code (naming its table),
// done when none does, and refused without the delete right; the rights of adding and changing
// from a look-up and of deleting accounts; the masters' own rights and the user's dates when a bill
// or voucher screen reaches them.
#include <string>
#include <vector>

#include "masters/accounts.h"
#include "masters/areas.h"
#include "masters/codebook.h"
#include "masters/items.h"
#include "masters/party.h"
#include "masters/procs.h"
#include "masters/removal.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "ui/pickers.h"
#include "ui/procs.h"
#include "ui_fixture.h"

namespace {

using xb::Value;

// Fixture for removal and rights tests: registers the picker, code-book, area and account procs,
// then fills a fresh data folder so that each code either has a record naming it or has none.
class RemovalTest : public kxtest::UiTest {
protected:
    RemovalTest() {
        xb::registerProcs(kx::kPickerProcs);
        xb::registerProcs(kx::kCodeBookProcs);
        xb::registerProcs(kx::kAreaProcs);
        xb::registerProcs(kx::kAccountProcs);
        useDataFolder();
        // Every table the removal check or the masters touch is made empty first; the rows added
        // below are the only data.
        for (const char* t : {"sysfirm", "area", "area1", "master", "customer", "product", "godown", "cash2"})
            makeTable(t);
        // A sysfirm key is the kind character followed by the code, so kind 'x' code "M" is the
        // row "xM" that row() later seeks.
        add("sysfirm", {{"VN", Value::str("xM")}, {"VV", Value::str("MAHARASHTRA")}});
        add("sysfirm", {{"VN", Value::str("xG")}, {"VV", Value::str("GUJARAT")}});
        add("sysfirm", {{"VN", Value::str("2A")}, {"VV", Value::str("GROCERY")}});
        add("sysfirm", {{"VN", Value::str("2B")}, {"VV", Value::str("DAIRY")}});
        add("sysfirm", {{"VN", Value::str("gH")}, {"VV", Value::str("DEBTORS")}, {"CH1", Value::str("2")}});
        add("sysfirm", {{"VN", Value::str("3K")}, {"VV", Value::str("SGST")}});
        add("area1", {{"ACE", Value::str("B0001")}, {"ANE", Value::str("FAST ROADWAYS")}});
        add("area1", {{"ACE", Value::str("B0002")}, {"ANE", Value::str("SLOW CARRIERS")}});
        add("area1", {{"ACE", Value::str("D0001")}, {"ANE", Value::str("MAIN GODOWN")}});
        add("area", {{"ACE", Value::str("%0001")}, {"ANE", Value::str("0401")}});
        add("area", {{"ACE", Value::str("Y0001")}, {"ANE", Value::str("TOP")}});
        // Y0002 stands UNDER Y0001, which is what makes Y0001 held by the area table while Y0002
        // is free.
        add("area", {{"ACE", Value::str("Y0002")}, {"ANE", Value::str("BELOW")}, {"UNDER", Value::str("Y0001")}});
        // This account names DIST "M" and TRANS "B0001", making code book row xM and transport
        // B0001 in use by master.
        add("master", {{"MCE", Value::str("H0001")},
                       {"MNE", Value::str("RAM TRADERS")},
                       {"DIST", Value::str("M")},
                       {"TRANS", Value::str("B0001")}});
        // The item holds code book row 2A through IGP1 and area row %0001 through HSNCODE.
        add("product", {{"IIC", Value::str("00001")},
                        {"IIN", Value::str("SUGAR")},
                        {"IGP1", Value::str("A")},
                        {"HSNCODE", Value::str("%0001")}});
        // The godown row holds D0001; no other record names it.
        add("godown", {{"GVR", Value::str("s0000001")}, {"GOD", Value::str("D0001")}});
    }
    // Selects the table's work area first because addRow appends to whatever area is current.
    void add(const char* table, const std::vector<std::pair<std::string, Value>>& values) {
        xb::dbSelectArea(std::string_view(table));
        addRow(values);
    }
    // True when the live row of key is in the table.
    bool row(const char* table, const std::string& key) {
        xb::dbSelectArea(std::string_view(table));
        xb::dbSetOrder(1);
        return xb::dbSeek(Value::str(key), 0) && !xb::deleted();
    }
    // Scans every recorded shot, screen rows 21 to 24 only, where the screens show their messages.
    bool warned(const std::string& text) const {
        for (const auto& s : rec.shots)
            for (int r = 21; r < 25; ++r)
                if (s.has(r, text)) return true;
        return false;
    }
    // Runs GRO under the harness with the scripted keys; the result is the harness's, true when
    // the run finished.
    bool gro(const std::string& keys, const std::string& kind, const std::string& code, const std::string& mode) {
        return h.run(keys, [&] { kx::GRO(kind, code, mode); });
    }
    // The kind passed to AREA is the code's first character, so code "B" with mode "N" asks for a
    // new row of kind B; mode defaults to "D", deletion.
    bool area(const std::string& keys, const char* table, const std::string& code, const std::string& mode = "D") {
        return h.run(keys, [&] { kx::AREA(mode, code.substr(0, 1), table, " Title ", code); });
    }
};

TEST_F(RemovalTest, TheTableHoldingACodeIsFound) {
    using L = kx::CodeList;
    struct Case {
        L list;
        char kind;
        const char* code;
        const char* table;
    } cases[] = {
        {L::Book, 'x', "M", "master"},      {L::Book, 'x', "G", ""},
        {L::Book, 'g', "H", "master"},      {L::Book, 'g', "Q", ""},
        {L::Book, '2', "A", "product"},     {L::Book, '2', "B", ""},
        {L::Area1, 'B', "B0001", "master"}, {L::Area1, 'B', "B0002", ""},
        {L::Area1, 'D', "D0001", "godown"}, {L::Area, '%', "%0001", "product"},
        {L::Area, 'Y', "Y0001", "area"},    {L::Area, 'Y', "Y0002", ""},
    };
    // H0002 names DIST "G" but is deleted below, so G still counts as free: only live records hold
    // a code.
    add("master", {{"MCE", Value::str("H0002")}, {"DIST", Value::str("G")}});
    // The record appended by add() is current; it must be locked before dbDelete and unlocked
    // after the commit.
    ASSERT_TRUE(xb::rLock());
    xb::dbDelete();  // a deleted record holds nothing
    xb::dbCommit();
    xb::dbUnlock();
    // An empty table name in a case means no live record holds the code.
    for (const Case& c : cases) EXPECT_EQ(kx::tableHoldingCode(c.list, c.kind, c.code), c.table) << c.kind << c.code;
    // Charge-head kind '3' is refused here even though nothing in these tables holds K.
    EXPECT_NE(kx::codeRemovalRefusal(L::Book, '3', "K"), "");  // charge heads go from their own screen
}

TEST_F(RemovalTest, CodeBookRowInUseIsRefusedAndAFreeOneRemoved) {
    // "Y{Enter}" answers yes to the deletion and then dismisses the message.
    ASSERT_TRUE(gro("Y{Enter}", "x", "M", "D"));
    EXPECT_TRUE(warned("Code M is in use in master: can't be deleted"));
    EXPECT_TRUE(row("sysfirm", "xM"));
    ASSERT_TRUE(gro("Y{Enter}", "x", "G", "D"));
    EXPECT_TRUE(warned("Code G successfully deleted"));
    EXPECT_FALSE(row("sysfirm", "xG"));
    // Removing xG must leave its neighbour xM alone.
    EXPECT_TRUE(row("sysfirm", "xM"));
    EXPECT_EQ(h.keysLeft(), 0u);
}

TEST_F(RemovalTest, ListRowInUseIsRefusedAndAFreeOneRemoved) {
    ASSERT_TRUE(area("Y{Enter}", "area1", "B0001"));
    EXPECT_TRUE(warned("Code B0001 is in use in master: can't be deleted"));
    EXPECT_TRUE(row("area1", "B0001"));
    ASSERT_TRUE(area("Y{Enter}", "area1", "B0002"));
    EXPECT_FALSE(row("area1", "B0002"));
    // Held only by another area row, not by a master, the group is still refused and the message
    // names area.
    ASSERT_TRUE(area("Y{Enter}", "area", "Y0001"));  // a group with a group below it
    EXPECT_TRUE(warned("Code Y0001 is in use in area: can't be deleted"));
    EXPECT_TRUE(row("area", "Y0001"));
}

// Any answer but Y goes on to the change screen; Esc there leaves without storing, so the row
// survives.
TEST_F(RemovalTest, AnswerOtherThanYOpensTheRowAsForAChange) {
    ASSERT_TRUE(area("N{Esc}", "area1", "B0002"));
    EXPECT_TRUE(row("area1", "B0002"));
    EXPECT_EQ(h.keysLeft(), 0u);
}

TEST_F(RemovalTest, WithoutTheRightsNothingIsRemovedAddedOrChanged) {
    // Withdrawing Z_DEL stops deletion from the code book, the lists and the account look-up
    // alike.
    xb::assignMemvar("Z_DEL", Value::str("N"));
    ASSERT_TRUE(gro("Y{Enter}", "x", "G", "D"));
    EXPECT_TRUE(warned("Un-authorised handling"));
    EXPECT_TRUE(row("sysfirm", "xG"));
    ASSERT_TRUE(area("Y{Enter}", "area1", "B0002"));
    EXPECT_TRUE(row("area1", "B0002"));

    // An account from a look-up: deletion needs Z_DEL.
    ASSERT_TRUE(row("master", "H0001"));
    // MAPRG1 with mode "D" is the account deletion reached from a look-up; H0001 must stay.
    ASSERT_TRUE(h.run("Y{Enter}", [] { kx::MAPRG1("N", "D"); }));
    EXPECT_TRUE(row("master", "H0001"));

    // Adding and changing are withdrawn together; the new-row and change runs below must each
    // warn.
    xb::assignMemvar("Z_ADD", Value::str("N"));
    xb::assignMemvar("Z_CHG", Value::str("N"));
    // The record count before the attempt; an unchanged lastRec shows nothing was appended.
    const uint32_t rows = [this] {
        xb::dbSelectArea("area1");
        return xb::lastRec();
    }();
    // Clearing earlier shots makes the warning checked next come from this run only.
    rec.shots.clear();
    ASSERT_TRUE(area("{Enter}", "area1", "B", "N"));  // a new transport
    EXPECT_TRUE(warned("Un-authorised handling"));
    xb::dbSelectArea("area1");
    EXPECT_EQ(xb::lastRec(), rows);
    rec.shots.clear();
    // Mode "2" on the code book and on the account master must also warn without Z_CHG.
    ASSERT_TRUE(gro("{Enter}", "x", "M", "2"));
    EXPECT_TRUE(warned("Un-authorised handling"));
    rec.shots.clear();
    ASSERT_TRUE(row("master", "H0001"));
    ASSERT_TRUE(h.run("{Enter}", [] { kx::MAPRG1("N", "2"); }));
    EXPECT_TRUE(warned("Un-authorised handling"));
}

// A master reached from a bill screen (O_PRG "1") asks its own right and today within the user's
// dates before anything else: refused, the row stays; granted within the dates, the deletion asked
// for goes on. The account master asks the same from a voucher screen (O_PRG "3").
TEST_F(RemovalTest, MastersFromBillScreensAskTheirRightAndTheUserDates) {
    // stock2 is opened by these masters' deletion paths, so it must exist.
    makeTable("stock2");
    const std::string today = xb::dateToDtos(xb::today()), tomorrow = xb::dateToDtos(xb::today() + 1),
                      yesterday = xb::dateToDtos(xb::today() - 1);
    add("master", {{"MCE", Value::str("H0002")}, {"MNE", Value::str("SHAM TRADERS")}});
    // For each master: the right memvar it asks, its table and key, the refusal text, the O_PRG
    // screen it is reached from and the call that runs it.
    struct Master {
        const char *right, *table, *key, *refusal, *mode;
        void (*run)();
    } masters[] = {
        {"Z_ACC", "master", "H0001", "Un-authorised accessing", "3", [] { kx::MAPRG1("N", "D"); }},
        {"Z_DLR", "master", "H0002", "Un-authorised handling", "1", [] { kx::MCPRG1("N", "D"); }},
        {"Z_ITM", "product", "00001", "Un-authorised handling", "2", [] { kx::AIPRG1("N", "D"); }},
    };
    struct Window {
        const char *right, *from, *to;
        bool allowed;
    };
    // Refused with the right off, with the window starting tomorrow or ending yesterday; allowed
    // only for the window today to today; an empty bound sets no limit on that side.
    const Window windows[] = {
        {"N", "", "", false},
        {"Y", tomorrow.c_str(), "", false},
        {"Y", "", yesterday.c_str(), false},
        {"Y", today.c_str(), today.c_str(), true},
    };
    for (const Master& m : masters) {
        xb::assignMemvar("O_PRG", Value::str(m.mode));
        for (const Window& w : windows) {
            xb::assignMemvar(m.right, Value::str(w.right));
            xb::assignMemvar("Z_DATE1", Value::str(w.from));
            xb::assignMemvar("Z_DATE2", Value::str(w.to));
            ASSERT_TRUE(row(m.table, m.key)) << m.right;
            rec.shots.clear();
            // An allowed run needs "Y" to confirm the deletion; a refused one only an Enter to
            // dismiss the warning.
            ASSERT_TRUE(h.run(w.allowed ? "Y{Enter}" : "{Enter}", m.run)) << m.right << " " << w.right;
            EXPECT_EQ(warned(m.refusal), !w.allowed) << m.right << " " << w.right << " " << w.from << "-" << w.to;
            EXPECT_EQ(h.keysLeft(), 0u);
            // The row is gone exactly when the run was allowed, so each refused window leaves it
            // for the next.
            EXPECT_EQ(row(m.table, m.key), !w.allowed) << m.right << " " << w.right << " " << w.from << "-" << w.to;
        }
        // Right restored to "Y" so the later checks run with every master right granted.
        xb::assignMemvar(m.right, Value::str("Y"));
    }
    // The menu gives the firm's dates as dates, the rights row as text: both limit alike.
    xb::assignMemvar("Z_DATE1", Value::date(xb::today() + 1));
    xb::assignMemvar("Z_DATE2", Value::str(""));
    EXPECT_FALSE(kx::withinUserDates(xb::today()));
    EXPECT_TRUE(kx::withinUserDates(xb::today() + 1));
    // A date of 0 as start sets no lower limit, as yesterday passing shows.
    xb::assignMemvar("Z_DATE1", Value::date(0));
    xb::assignMemvar("Z_DATE2", Value::date(xb::today() - 1));
    EXPECT_FALSE(kx::withinUserDates(xb::today()));
    EXPECT_TRUE(kx::withinUserDates(xb::today() - 1));
    xb::assignMemvar("Z_DATE2", Value::str(""));
    // The party and item masters are not asked from a voucher screen, nor any master from the menu.
    add("master", {{"MCE", Value::str("H0003")}, {"MNE", Value::str("GOPAL TRADERS")}});
    // From a voucher screen the party master ignores Z_DLR "N": the deletion goes through.
    xb::assignMemvar("O_PRG", Value::str("3"));
    xb::assignMemvar("Z_DLR", Value::str("N"));
    ASSERT_TRUE(row("master", "H0003"));
    ASSERT_TRUE(h.run("Y{Enter}", [] { kx::MCPRG1("N", "D"); }));
    EXPECT_FALSE(row("master", "H0003"));
}

}  // namespace
