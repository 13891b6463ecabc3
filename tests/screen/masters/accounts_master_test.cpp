// The account master: next codes of a group, the entry screen's add, edit and delete with their
// refusals, ACCFIND and STRJOIN; the party master's GSTIN check character and dealer classes.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "core/libstate.h"
#include "core/procs.h"
#include "core/runstate_firm.h"
#include "core/taxheads.h"
#include "masters/accounts.h"
#include "masters/party.h"
#include "masters/procs.h"
#include "nodes_fixture.h"
#include "runtime/sys/paths.h"
#include "runtime/value/strings.h"
#include "shots.h"
#include "ui/pickers.h"
#include "ui/procs.h"
#include "ui_fixture.h"

namespace {

using kxtest::UiTest;
using xb::Value;

// Each test starts on a data folder with a firm row for Maharashtra, seven group rows and empty
// cash2, master and customer tables, with the picker, tax, account and party procedures
// registered. The six names in kProcs are read before any registering and written back in
// TearDown. A test that replaces one of them, as the PENDB test does with registerProc, so leaves
// the next test the procedures it had. Other names the registered sets bring are not put back.
class AccountsTest : public UiTest {
protected:
    // The procedures registered here are put back as they were, for the tests that follow.
    static constexpr const char* kProcs[] = {"MAPRG1", "LASTCODE", "ACCFIND", "STRJOIN", "MCPRG1", "PENDB"};
    // One entry per name of kProcs, in the same order. TearDown pairs them by index, so both must
    // come from the one loop in SetUp.
    std::vector<xb::ProcFn> saved_;
    void TearDown() override {
        // TearDown runs whether the test passed or not, so a test that stopped on a failed ASSERT
        // still hands its successors the saved procedures.
        for (size_t i = 0; i < saved_.size(); ++i) xb::registerProc(kProcs[i], saved_[i]);
    }
    void SetUp() override {
        // The lookup has to come before the registerProcs calls below. Done after them, it would
        // save this fixture's own procedures, and TearDown would restore nothing of what was there
        // before.
        for (const char* n : kProcs) saved_.push_back(xb::findProc(n));
        xb::registerProcs(kx::kPickerProcs);
        xb::registerProcs(kx::kTaxProcs);
        xb::registerProcs(kx::kAccountProcs);
        xb::registerProcs(kx::kPartyProcs);
        useDataFolder();
        makeTable("sysfirm");
        // The firm's state row. The party tests type "M" for the state and expect DIST to hold it,
        // and its CHB of 27 is the figure the GSTINs typed in those tests start with.
        addRow({{"VN", Value::str("xM")}, {"VV", Value::str("MAHARASHTRA")}, {"CHB", Value::str("27")}});
        // One GROUP row for each group letter the tests type or look up, each with its CH1 flag as
        // given. There is no row for Q, the letter the refusal test types as an unknown group.
        for (auto [vn, ch1] : std::vector<std::pair<const char*, const char*>>{
                 {"gE", "1"}, {"gH", "2"}, {"gA", "5"}, {"g1", "0"}, {"gG", "0"}, {"g0", "0"}, {"gT", "0"}})
            addRow({{"VN", Value::str(vn)}, {"VV", Value::str("GROUP")}, {"CH1", Value::str(ch1)}});
        makeTable("cash2");
        makeTable("master");
        makeTable("customer");
        // Left selected on the master, so a test that counts rows with lastRec before selecting
        // anything counts accounts.
        xb::dbSelectArea("MASTER");
    }
    // Appends one account: code MCE, name MNE, opening MOB, running balance MCB and user code
    // CUCODE, both balances at two decimals. The master is selected first because callers often
    // stand on another table. GstAccountsTest relies on the new row being current after the call,
    // locking and writing to it at once.
    void account(const char* code, const char* name, double mob = 0, double mcb = 0, const char* uc = "") {
        xb::dbSelectArea("MASTER");
        addRow({{"MCE", Value::str(code)},
                {"MNE", Value::str(name)},
                {"MOB", Value::num(mob, 2)},
                {"MCB", Value::num(mcb, 2)},
                {"CUCODE", Value::str(uc)}});
    }
    // Stands master on the account (order 1).
    bool on(const char* code) {
        xb::dbSelectArea("MASTER");
        // Order 1 is set on every call rather than trusted from earlier steps. When the seek finds
        // the code, the account is the current record that fld, num and the lock helpers work on.
        xb::dbSetOrder(1);
        return xb::dbSeek(Value::str(code), 0);
    }
    // The party becomes an unregistered dealer, whom the party screen asks no GSTIN.
    void unregistered(const char* code) {
        // PVAT "2" is the class the bank-and-agent party test expects stored for an un-registered,
        // home-state dealer. It is written under the record lock and committed before the lock is
        // let go.
        ASSERT_TRUE(on(code));
        ASSERT_TRUE(xb::rLock());
        xb::fieldPut("PVAT", Value::str("2"));
        xb::dbCommit();
        xb::dbUnlock();
    }
    // Character fields come back padded to their width, so they are trimmed on the right before
    // comparing. num reads a numeric field as a double.
    std::string fld(const char* f) { return xb::rtrim(xb::fieldGet(f).s()); }
    double num(const char* f) { return xb::fieldGet(f).n(); }
    // True when some screen the program showed while taking a key had text on row 23 or 24.
    bool shown(const std::string& text) {
        // Looks at rows 21 to 24 of every screen recorded while keys were taken, so a message
        // counts even if a later key cleared it. Tests that need only their own screens clear
        // rec.shots first.
        for (const auto& s : rec.shots)
            for (int r = 21; r < 25; ++r)
                if (s.has(r, text)) return true;
        return false;
    }
};

// Each case empties the master, stores its codes, then asks for the next code of group E twice:
// once directly with the lowercase letter, once by name with the letter as second argument. Both
// must agree. Codes of other groups do not count: with E0001, E0012 and F0040 the next is E0013.
// Past E9999 the count goes on as EA001, and the last case expects EA011 after EA009.
TEST_F(AccountsTest, LastCodeCountsOnWithinTheGroup) {
    struct Case {
        std::vector<const char*> codes;
        const char* next;
    } cases[] = {
        {{}, "E0001"},
        {{"F0007", "D0003"}, "E0001"},
        {{"E0001", "E0012", "F0040"}, "E0013"},
        {{"E9998"}, "E9999"},
        {{"E9999"}, "EA001"},
        {{"E9999", "EA001", "EA002"}, "EA003"},
        {{"E9999", "EA001", "EA002", "EA003", "EA004", "EA005", "EA006", "EA007", "EA008", "EA009"}, "EA011"},
    };
    for (const auto& c : cases) {
        xb::dbSelectArea("MASTER");
        // The deleted setting is on, and every row of the previous case is marked deleted under
        // its own lock. The expected code is therefore that of the case's own codes alone.
        xb::settings().deleted = true;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            ASSERT_TRUE(xb::rLock());
            xb::dbDelete();
            xb::dbUnlock();
        }
        for (const char* code : c.codes) account(code, code);
        xb::dbSelectArea("MASTER");
        EXPECT_EQ(kx::LASTCODE("e"), c.next) << c.codes.size();
        xb::ArgList args{Value::str(""), Value::str("E")};
        EXPECT_EQ(xb::callProc("LASTCODE", args).s(), c.next);
    }
}

// Group H has no accounts, so the first is H0001 although E0012 exists. Answering Debit stores the
// opening of 1000 as -1000 in both MOB and MCB, the running balance starting equal to the opening.
// The type picker's second entry, Bank, is stored as GP1 "1".
TEST_F(AccountsTest, NewAccountIsAddedWithNextCodeAndBalance) {
    account("E0012", "RENT");
    // Area 1 is selected before the run, so the check after it shows MAPRG1 goes back to the area
    // its caller stood on instead of staying on the master.
    xb::dbSelectArea(1);  // the caller stands elsewhere
    h.run({{"search: blank, a new account", "{Enter}"},
           {"name", "salary{Enter}"},
           {"group", "H"},
           {"user code", "SAL{Enter}"},
           {"opening balance", "1000{Enter}"},
           {"Cr/Dr: Debit", "{Down}{Enter}"},
           {"account type: Bank", "{Down}{Enter}"},
           {"brief name", "{Enter}"},
           {"confirm", "Y"}},
          [] { kx::MAPRG1("N"); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_FALSE(h.exhausted()) << h.stoppedAt();
    EXPECT_EQ(xb::currentArea(), 1);
    ASSERT_TRUE(on("H0001"));
    EXPECT_EQ(fld("MNE"), "SALARY");
    EXPECT_EQ(fld("CUCODE"), "SAL");
    EXPECT_EQ(fld("GP"), "A");
    EXPECT_EQ(fld("GP1"), "1");           // bank
    EXPECT_DOUBLE_EQ(num("MOB"), -1000);  // debit
    EXPECT_DOUBLE_EQ(num("MCB"), -1000);
    // Two rows: RENT and the new account alone.
    EXPECT_EQ(xb::lastRec(), 2u);
}

// A group E account is a charging head. The keys go from the group to the remaining answers with
// no balance asked, so MOB stays 0, and the code after E0012 is E0013. GDISC is stored as "0" when
// deduction is left at its default.
TEST_F(AccountsTest, ChargingHeadAsksNoOpeningBalance) {
    account("E0012", "RENT");
    h.run("{Enter}wages{Enter}E{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}Y", [] { kx::MAPRG1("N"); });
    EXPECT_FALSE(h.exhausted());
    ASSERT_TRUE(on("E0013"));
    EXPECT_EQ(fld("MNE"), "WAGES");
    EXPECT_DOUBLE_EQ(num("MOB"), 0);
    EXPECT_EQ(fld("GDISC"), "0");  // no deduction
}

// A charging head with tax deducted at source: its rate, the minimum cumulative expenses and a
// tax account to deduct into (another account refused); a party account keeps its own use of
// those fields when the account master saves it.
TEST_F(AccountsTest, ChargingHeadWithDeduction) {
    // RENT is group E and TB001 is the tax account the deduction will point at. H0001 is a party
    // whose GDISC and WDISC are set by hand; these are the same fields the charging head uses for
    // its deduction and rate.
    account("E0012", "RENT");
    account("TB001", "TDS ON RENT");
    account("H0001", "RAM", 0, 0);
    ASSERT_TRUE(on("H0001"));
    ASSERT_TRUE(xb::rLock());
    xb::fieldPut("GDISC", Value::str("1"));
    xb::fieldPut("WDISC", Value::num(2.5, 2));
    xb::dbUnlock();
    // H0001 is refused as the tax account and x clears the warning. The screen then asks the
    // deduction, rate and expenses again before the tax account, which is why three Enters come
    // before TB001.
    h.run({{"search: blank, a new account", "{Enter}"},
           {"name", "commission{Enter}"},
           {"group", "E"},
           {"user code", "{Enter}"},
           {"account type: Others", "{Enter}"},
           {"budget", "{Enter}"},
           {"deduction: Yes", "{Down}{Enter}"},
           {"rate", "5{Enter}"},
           {"minimum expenses", "30000{Enter}"},
           {"a party is no tax account, and the warning", "H0001x"},
           {"deduction, rate and expenses as answered", "{Enter}{Enter}{Enter}"},
           {"tax account", "TB001"},
           {"previous-year debits and credits", "{Enter}{Enter}"},
           {"confirm", "Y"}},
          [] { kx::MAPRG1("N"); });
    EXPECT_FALSE(h.exhausted()) << h.stoppedAt();
    EXPECT_TRUE(shown(" Invalid TDS A/c"));
    ASSERT_TRUE(on("E0013"));
    EXPECT_EQ(fld("MNE"), "COMMISSION");
    EXPECT_EQ(fld("GDISC"), "1");
    EXPECT_DOUBLE_EQ(num("WDISC"), 5);
    // The minimum cumulative expenses are kept in ODDAYS and the rate in WDISC, so a charging
    // head's deduction figures share fields with a party's own settings.
    EXPECT_DOUBLE_EQ(num("ODDAYS"), 30000);
    EXPECT_EQ(fld("TDS_AC"), "TB001");
    // The party saved through the account master keeps its discount settings.
    ASSERT_TRUE(on("H0001"));
    // MAPRG1 with "E" edits the account the master stands on. Six Enters accept each answer and Y
    // confirms, after which H0001 must still hold its hand-set 1 and 2.5.
    h.run("{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}Y", [] { kx::MAPRG1("N", "E"); });
    ASSERT_TRUE(on("H0001"));
    EXPECT_EQ(fld("GDISC"), "1");
    EXPECT_DOUBLE_EQ(num("WDISC"), 2.5);
}

// RAM TRADERS and the user code SHY give the duplicate-name and code-in-use refusals. H0002 typed
// as a user code is refused as another account's code. Each warning is cleared with x, or answered
// n or Y, before the next answer.
TEST_F(AccountsTest, NewAccountRefusals) {
    account("H0001", "RAM TRADERS");
    account("H0002", "SHYAM", 0, 0, "SHY");
    // Empty name, group "1" and an unknown group, a user code that is another account's code,
    // a user code already used, a duplicate name refused and then accepted. Esc leaves at the end.
    h.run({{"search: blank, a new account", "{Enter}"},
           {"name empty, and the warning", "{Enter}x"},
           {"name of another account, refused", "ram traders{Enter}n"},
           {"name of another account, accepted", "ram traders{Enter}Y"},
           {"group 1, and the warning", "1x"},
           {"unknown group, and the warning", "Qx"},
           {"group", "H"},
           {"user code that is another account's code, and the warning", "H0002{Enter}x"},
           {"user code in use, and the warning", "SHY{Enter}x"},
           {"user code", "{Enter}"},
           {"opening balance: leave", "{Esc}"},
           {"search: leave", "{Esc}"}},
          [] { kx::MAPRG1("Y"); });
    EXPECT_FALSE(h.exhausted()) << h.stoppedAt();
    EXPECT_TRUE(shown("Invalid name:"));
    EXPECT_TRUE(shown("Duplicate account name:Press <Y> to accept any-way"));
    EXPECT_TRUE(shown("Invalid Group name"));
    EXPECT_TRUE(shown("Reserve code for SHYAM specify new one"));
    EXPECT_TRUE(shown("Code already defined for SHYAM specify new one"));
    // Esc at the opening balance leaves before the confirmation, so the master still has only the
    // two accounts made above.
    EXPECT_EQ(xb::lastRec(), 2u);  // nothing stored without the confirmation
}

// SHYAM and SKANDA both start with S. The letters SK put the list at SKANDA, and a single S puts
// it at SHYAM, the first such name in order. SHY is H0002's user code and opens that account
// without a list, even though SHYAM also starts with those letters.
TEST_F(AccountsTest, SearchLettersOpenTheListAtTheFirstMatch) {
    account("H0001", "RAM");
    account("H0002", "SHYAM", 0, 0, "SHY");
    account("H0003", "SKANDA");
    struct Case {
        const char* label;
        std::vector<kxtest::Answer> keys;
        bool listed;
        const char* barOn;  // the name the list starts at; "" without a list
    } cases[] = {
        {"letters", {{"search: letters", "SK{Enter}"}, {"list: leave", "{Esc}"}}, true, "SKANDA"},
        {"one letter", {{"search: a letter", "S{Enter}"}, {"list: leave", "{Esc}"}}, true, "SHYAM"},
        {"a user code", {{"search: user code", "SHY{Enter}"}, {"account: leave", "{Esc}"}}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Shots are cleared per case, so listed, atMatch and the last shot speak for this case
        // alone.
        rec.shots.clear();
        std::vector<kxtest::Answer> keys = c.keys;
        // Every case ends back at the search field, so one Esc to leave it is added to each case's
        // keys.
        keys.push_back({"search: leave", "{Esc}"});
        h.run(keys, [] { kx::MAPRG1("Y"); });
        EXPECT_FALSE(h.exhausted()) << h.stoppedAt();
        // The list of heads (its first line offers a new head) starts at the first name the
        // letters begin.
        bool listed = false, atMatch = false;
        for (const auto& s : rec.shots) {
            listed = listed || s.has(5, "<New Account Head>");
            // Row 5 carries the list's first line, which offers a new head, and row 6 the first
            // account under it. The list is at the match when both appear in the same shot.
            atMatch = atMatch || (*c.barOn && s.has(5, "<New Account Head>") && s.has(6, c.barOn));
        }
        EXPECT_EQ(listed, c.listed);
        if (*c.barOn) {
            EXPECT_TRUE(atMatch) << "the list starts at " << c.barOn;
        }
        // The letters are gone from the search field once the search is done.
        ASSERT_FALSE(rec.shots.empty());
        // Row 19 from column 26, ten wide, is the account master's search field; the next test
        // gives the same column 26 for accounts.
        EXPECT_EQ(rec.shots.back().text(19, 26, 10), std::string(10, ' '));
        // A user code opens its account.
        if (!c.listed) {
            bool opened = false;
            for (const auto& s : rec.shots) opened = opened || kxtest::anywhere(s, "SHYAM");
            EXPECT_TRUE(opened);
        }
    }
}

// Each master is opened and left with one Esc, and its first recorded screen is searched for the
// label; the two spaces after "Search" tell it from other text. The row must lie in 4 to 19 and
// the label must not start on column 0. For accounts the field starts at 26, so it ends by column
// 36, inside column 78.
TEST_F(AccountsTest, SearchLabelIsDrawnInsideTheMenusFrame) {
    // The main menu's bands are rows 0-3 and 20-24; its frame holds rows 4-19, columns 1-78.
    struct Case {
        const char* label;
        void (*run)();
        int fieldCol;
    } cases[] = {
        {"accounts", [] { kx::MAPRG1("N"); }, 26},
        {"parties", [] { kx::MCPRG1("N"); }, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        rec.shots.clear();
        h.run({{"search: leave", "{Esc}"}}, c.run);
        ASSERT_FALSE(rec.shots.empty());
        const kxtest::Shot& s = rec.shots.front();
        int row = -1;
        for (int r = 0; r < xb::kRows && row < 0; ++r)
            if (s.has(r, "Search  ")) row = r;
        ASSERT_NE(row, -1) << "no search label";
        EXPECT_GE(row, 4) << "drawn over the bands: '" << s.rows[size_t(row)] << "'";
        EXPECT_LE(row, 19) << "drawn over the bands: '" << s.rows[size_t(row)] << "'";
        const size_t col = s.rows[size_t(row)].find("Search ");
        EXPECT_GE(col, 1u);
        EXPECT_LE(c.fieldCol + 10, 79) << "the field runs past the frame";
    }
}

// Only the opening changes, from 1000 to 500, and the running balance moves by the same -500, from
// 1500 to 1000. The account is edited in place, so the master still holds one row.
TEST_F(AccountsTest, ChangedOpeningBalanceMovesRunningBalance) {
    account("H0005", "RAM", 1000, 1500);
    ASSERT_TRUE(on("H0005"));
    h.run("{Enter}{Enter}500{Enter}{Enter}N{Enter}{Enter}Y", [] { kx::MAPRG1("N", "E"); });
    EXPECT_FALSE(h.exhausted());
    EXPECT_TRUE(shown("Press <Y> to define pending hundies/bills against opening bals"));
    ASSERT_TRUE(on("H0005"));
    EXPECT_DOUBLE_EQ(num("MOB"), 500);
    EXPECT_DOUBLE_EQ(num("MCB"), 1000);
    EXPECT_EQ(xb::lastRec(), 1u);
}

// A bill saved at another node moves the running balance while this node edits the account: the
// save waits for that node's record lock and moves the balance as it then stands.
TEST_F(AccountsTest, RunningBalanceMovedByAnotherNodeDuringTheEditSurvivesTheSave) {
    account("H0005", "RAM", 1000, 1500);
    // The other node runs in its own process. It seeks the account and takes its record lock,
    // exiting with 3 if either fails. It then signals ready and holds the lock for 200 ms while
    // this process sends its last keys, adds 700 to MCB as it then stands, and commits before
    // letting go.
    kxtest::OtherNode bill([this](const std::function<void()>& ready) {
        if (!on("H0005") || !xb::rLock()) ::_exit(3);
        ready();  // holds the record while the first node answers the confirmation
        ::usleep(200 * 1000);
        xb::fieldPut("MCB", Value::num(xb::fieldGet("MCB").n() + 700, 2));
        xb::dbCommit();
        xb::dbUnlock();
    });
    // Name, user code, opening 500, side, type, brief; the other node starts before "Y".
    kxtest::HookAtKey hook(rec, 10, [&] { bill.start(); });
    ASSERT_TRUE(on("H0005"));
    // The string holds eleven keys ending with Y. The hook at key 10 starts the other node just
    // before the confirmation, so the save meets a held lock.
    h.run("{Enter}{Enter}500{Enter}{Enter}N{Enter}{Enter}Y", [] { kx::MAPRG1("N", "E"); });
    ASSERT_TRUE(hook.done());
    ASSERT_TRUE(bill.finish());
    EXPECT_FALSE(h.exhausted());
    // Had the save written back the balance read when the edit began, 1500 - 500 = 1000, the
    // bill's 700 would be lost. The expected 1700 shows the move is applied to the balance found
    // under the lock.
    ASSERT_TRUE(on("H0005"));
    EXPECT_DOUBLE_EQ(num("MOB"), 500);
    EXPECT_DOUBLE_EQ(num("MCB"), 1700);  // 1500 + 700 of the bill - 500 of the opening
}

// Two copies edit one account: the second to save is told and shown the stored account again, and
// its change made on that keeps both.
TEST_F(AccountsTest, AccountChangedAtAnotherNodeIsShownAgainNotOverwritten) {
    account("H0005", "RAM", 1000, 1500);
    // The second copy runs in another process. It reads the stored account into an entry, changes
    // the brief name to RAMU and the opening from 1000 to 1200, and saves, which moves the running
    // balance by 200 to 1700. It exits with 3 or 4 if the seek or the save fails.
    kxtest::OtherNode other([this](const std::function<void()>&) {
        if (!on("H0005")) ::_exit(3);
        kx::AccountEntry a = kx::accountFromRecord();
        a.brief = "RAMU";
        a.opening = 1200;
        if (kx::saveAccount(a) != kx::SaveResult::Saved) ::_exit(4);
    });
    // The edit types a new name and accepts the rest; it is seventeen keys. The hook at key 16
    // therefore runs the other copy to its end while this copy is still answering, before Y.
    const std::string edit = "RAM AND CO{Enter}{Enter}{Enter}{Enter}N{Enter}{Enter}";
    kxtest::HookAtKey hook(rec, 16, [&] {
        other.start();
        other.finish();
    });
    ASSERT_TRUE(on("H0005"));
    // The first Y meets the stored change and is refused with a message, which x clears. The
    // screen then shows the stored account and the same edit is typed again, and its Y saves. The
    // result keeps this copy's name along with the other copy's RAMU, 1200 and 1700. The balance
    // does not move a second time, since the second edit keeps the stored opening.
    h.run(edit + "Y" + "x" + edit + "Y", [] { kx::MAPRG1("N", "E"); });
    ASSERT_TRUE(hook.done());
    ASSERT_TRUE(other.finish());
    EXPECT_FALSE(h.exhausted());
    EXPECT_EQ(h.keysLeft(), 0u);
    EXPECT_TRUE(shown("changed at another node"));
    ASSERT_TRUE(on("H0005"));
    EXPECT_EQ(fld("MNE"), "RAM AND CO");
    EXPECT_EQ(fld("BREIF"), "RAMU");
    EXPECT_DOUBLE_EQ(num("MOB"), 1200);
    EXPECT_DOUBLE_EQ(num("MCB"), 1700);
    EXPECT_EQ(xb::lastRec(), 1u);
}

// Every value is checked against its field before the first write: a figure the table cannot hold
// leaves the account (or the table, for a new one) as it was.
TEST_F(AccountsTest, SaveWithAFigureTooLargeWritesNothing) {
    // Each case sets a figure its field cannot hold and must be refused with that field's name in
    // the reason. The fourth case's opening fits MOB but moves the running balance to 1500 - 1000
    // + 9999999999.99 = 10000000499.99. After every case the master still has one row, RAM, with
    // MCB 1500.
    account("H0005", "RAM", 1000, 1500);
    struct Case {
        const char* code;
        double opening, rate;
        const char* field;
    } cases[] = {
        {"", 1e13, 0, "MOB"},
        {"H0005", 1e13, 0, "MOB"},
        {"H0005", 10, 1e9, "MTR"},
        {"H0005", 9999999999.99, 0, "MCB"},  // the running balance would pass the width
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(on("H0005"));
        kx::AccountEntry a = c.code[0] ? kx::accountFromRecord() : kx::AccountEntry{};
        a.group = "H";
        a.name = "CHANGED";
        a.opening = c.opening;
        a.rate = c.rate;
        std::string why;
        EXPECT_EQ(kx::saveAccount(a, &why), kx::SaveResult::Refused) << c.field;
        EXPECT_NE(why.find(c.field), std::string::npos) << why;
        xb::dbSelectArea("MASTER");
        EXPECT_EQ(xb::lastRec(), 1u) << c.field;
        ASSERT_TRUE(on("H0005"));
        EXPECT_EQ(fld("MNE"), "RAM") << c.field;
        EXPECT_DOUBLE_EQ(num("MCB"), 1500) << c.field;
    }
    // fitRefusal gives an empty reason for values that fit and passes over NOFIELD, a name it does
    // not find. A number for the character field MNE is refused, and so is -99999 for MCE1.
    const kx::FieldValues fits = {{"MOB", Value::num(-999999999.99, 2)},
                                  {"MNE", Value::str(std::string(50, 'x'))},
                                  {"NOFIELD", Value::num(1e30)}};
    EXPECT_EQ(kx::fitRefusal(fits), "");
    EXPECT_NE(kx::fitRefusal({{"MNE", Value::num(1)}}), "");
    EXPECT_NE(kx::fitRefusal({{"MCE1", Value::num(-99999)}}), "");
}

// A party's details row changed at another node since the screen read the party: nothing of the
// party is written; unchanged, both rows are written and the running balance moves.
TEST_F(AccountsTest, PartyChangedAtAnotherNodeIsNotOverwritten) {
    // SITA has opening 100, running balance 400, and a details row with CA1 SHOP. read() fills the
    // entry's changes and keeps, in seen and seenDetails, the MASTER and CUSTOMER fields as they
    // then stand; saveParty compares these with the stored rows.
    account("H0007", "SITA", 100, 400);
    xb::dbSelectArea("CUSTOMER");
    addRow({{"CCC", Value::str("H0007")}, {"CA1", Value::str("SHOP")}});
    auto read = [this] {
        kx::PartyEntry p;
        EXPECT_TRUE(on("H0007"));
        p.code = "H0007";
        p.group = "H";
        p.name = "SITA STORES";
        p.opening = 300;
        p.addr1 = "SHOP 2";
        p.seen = kx::readFields({"MNE", "MOB", "CUCODE"});
        xb::dbSelectArea("CUSTOMER");
        xb::dbSetOrder(1);
        EXPECT_TRUE(xb::dbSeek(Value::str("H0007"), 0));
        p.seenDetails = kx::readFields({"CA1", "CA4"});
        return p;
    };
    kx::PartyEntry p = read();
    // The other process writes only CA4 of the details row, under its lock. start and finish run
    // it to the end before the save below.
    kxtest::OtherNode other([](const std::function<void()>&) {
        xb::dbSelectArea("CUSTOMER");
        if (!xb::dbSeek(Value::str("H0007"), 0) || !xb::rLock()) ::_exit(3);
        xb::fieldPut("CA4", Value::str("MARKET ROAD"));
        xb::dbCommit();
        xb::dbUnlock();
    });
    other.start();
    ASSERT_TRUE(other.finish());
    std::string why;
    // A change to one details field is enough for Changed. Neither row is written, so MNE stays
    // SITA, MCB stays 400 and CA1 stays SHOP, while the other node's CA4 stands.
    EXPECT_EQ(kx::saveParty(p, &why), kx::SaveResult::Changed);
    EXPECT_NE(why.find("changed at another node"), std::string::npos);
    ASSERT_TRUE(on("H0007"));
    EXPECT_EQ(fld("MNE"), "SITA");
    EXPECT_DOUBLE_EQ(num("MCB"), 400);
    xb::dbSelectArea("CUSTOMER");
    EXPECT_EQ(fld("CA1"), "SHOP");
    EXPECT_EQ(fld("CA4"), "MARKET ROAD");

    // Read again, seen now holds MARKET ROAD, so the save goes through. The opening change from
    // 100 to 300 moves the running balance from 400 to 600.
    p = read();
    EXPECT_EQ(kx::saveParty(p), kx::SaveResult::Saved);
    ASSERT_TRUE(on("H0007"));
    EXPECT_EQ(fld("MNE"), "SITA STORES");
    EXPECT_DOUBLE_EQ(num("MCB"), 600);
    xb::dbSelectArea("CUSTOMER");
    EXPECT_EQ(fld("CA1"), "SHOP 2");
}

// In menu mode the first account, ALPHA, is opened by code and passed through. The screen then
// moves to the next account by name, BETA, whose name is typed as GAMMA and confirmed; ALPHA is
// left as it was.
TEST_F(AccountsTest, MenuModeMovesToNextAccountByName) {
    account("H0001", "ALPHA");
    account("H0002", "BETA");
    h.run(
        "H0001{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}D"
        "gamma{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}Y{Esc}",
        [] { kx::MAPRG1("Y"); });
    EXPECT_FALSE(h.exhausted());
    ASSERT_TRUE(on("H0002"));
    EXPECT_EQ(fld("MNE"), "GAMMA");
    ASSERT_TRUE(on("H0001"));
    EXPECT_EQ(fld("MNE"), "ALPHA");
}

// T0001 is on TAXSYSTEM 1 with serial 5 and brief IG5; T0002 is on 0 with serial 6 and brief VAT5.
// The new account on 1 is refused IG5, since a brief name counts as taken on either system. It is
// refused 31, and refused 5 as T0001's. It takes 6, which only the account on the other system
// holds, and is stored as T0003.
TEST_F(AccountsTest, TaxAccountRateBriefAndSerial) {
    account("T0001", "IGST 5");
    account("T0002", "VAT 5");
    for (auto [c, sys, serial, brief] : std::vector<std::tuple<const char*, const char*, int, const char*>>{
             {"T0001", "1", 5, "IG5"}, {"T0002", "0", 6, "VAT5"}}) {
        ASSERT_TRUE(on(c));
        ASSERT_TRUE(xb::rLock());
        xb::fieldPut("TAXSYSTEM", Value::str(sys));
        xb::fieldPut("MCE1", Value::num(serial));
        xb::fieldPut("BREIF", Value::str(brief));
        xb::dbUnlock();
    }
    // GST (the default), rate 18; brief IG5 taken; serial 31 out of range, 5 taken on GST, 6 free
    // on GST (taken only on VAT).
    h.run({{"search: blank, a new account", "{Enter}"},
           {"name", "igst 18{Enter}"},
           {"group", "T"},
           {"user code", "{Enter}"},
           {"opening balance", "{Enter}"},
           {"Cr/Dr: Credit", "{Enter}"},
           {"account type: State ST/VAT", "{Enter}"},
           {"tax system: GST", "{Enter}"},
           {"tax rate", "18{Enter}"},
           {"in the declaration form: No", "{Enter}"},
           {"brief name taken, and the warning", "IG5{Enter}x"},
           {"brief name", "IG18{Enter}"},
           {"serial out of range, and the warning", "31x"},
           {"serial taken on GST, and the warning", "5{Enter}x"},
           {"serial", "6{Enter}"},
           {"method: Traditional value", "{Enter}"},
           {"abatement", "{Enter}"},
           {"GST group: IGST", "{Enter}"},
           {"confirm", "Y"}},
          [] { kx::MAPRG1("N"); });
    EXPECT_FALSE(h.exhausted()) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(shown("Breif name IG5 is already defind previously"));
    EXPECT_TRUE(shown("Invalid no."));
    EXPECT_TRUE(shown("T0001 has the same entry"));
    ASSERT_TRUE(on("T0003"));
    EXPECT_EQ(fld("MNE"), "IGST 18");
    EXPECT_EQ(fld("TAXSYSTEM"), "1");
    EXPECT_DOUBLE_EQ(num("MTR"), 18);
    EXPECT_EQ(fld("BREIF"), "IG18");
    EXPECT_EQ(num("MCE1"), 6);
}

// ACASH is one of the special accounts whose name cannot be changed. The new name is refused, x
// clears the message, Esc leaves, and CASH stays.
TEST_F(AccountsTest, SpecialAccountKeepsItsName) {
    account("ACASH", "CASH");
    ASSERT_TRUE(on("ACASH"));
    h.run("petty{Enter}x{Esc}", [] { kx::MAPRG1("N", "E"); });
    EXPECT_TRUE(shown("Special accounts,Modification not allowed:"));
    ASSERT_TRUE(on("ACASH"));
    EXPECT_EQ(fld("MNE"), "CASH");
}

// H0001 has a cash2 row of CTE 0 with a credit of 10, H0002 has a balance of 250, and ACASH is
// special; all three are refused. H0003's only row is of CTE 1, and H0004's CTE 0 row has no
// amounts, so both are deleted.
TEST_F(AccountsTest, DeletionChecks) {
    account("H0001", "POSTED");
    account("H0002", "OPENING", 250, 250);
    account("ACASH", "CASH");
    account("H0003", "FREE");
    account("H0004", "UNUSED MONTH ROW");
    xb::dbSelectArea("CASH2");
    addRow({{"CTE", Value::str("0")},
            {"CDE", Value::str("H0001")},
            {"DTE", Value::str("202504")},
            {"CRAT", Value::num(10, 2)}});
    addRow({{"CTE", Value::str("0")}, {"CDE", Value::str("H0004")}, {"DTE", Value::str("202504")}});
    addRow({{"CTE", Value::str("1")},
            {"CDE", Value::str("H0003")},
            {"DTE", Value::str("202504")},
            {"DRAT", Value::num(5, 2)}});  // another kind of total does not count
    struct Case {
        const char* code;
        const char* msg;
        bool deleted;
    } cases[] = {
        {"H0001", "A/c code can't be deleted due to the voucher operations", false},
        {"H0002", "Not a zero balances Account code :", false},
        {"ACASH", "Special Account code :can't be deleted:", false},
        {"H0003", "Account code successfully deleted", true},
        {"H0004", "Account code successfully deleted", true},
    };
    for (const auto& c : cases) {
        rec.shots.clear();
        ASSERT_TRUE(on(c.code));
        // Y answers the deletion question and x clears the message that follows. The account is
        // then sought again to read its deleted mark.
        h.run("Yx", [] { kx::MAPRG1("N", "D"); });
        EXPECT_TRUE(shown(c.msg)) << c.code;
        ASSERT_TRUE(on(c.code));
        EXPECT_EQ(xb::deleted(), c.deleted) << c.code;
    }
    // Not answered Y: nothing happens.
    account("H0009", "KEEP");
    ASSERT_TRUE(on("H0009"));
    // An answer other than Y leaves the account unmarked.
    h.run("n", [] { kx::MAPRG1("N", "D"); });
    ASSERT_TRUE(on("H0009"));
    EXPECT_FALSE(xb::deleted());
}

// H0077 is not on the master, so a new account with that code is offered, and n declines. ZZZ
// finds no head at all, and x and Esc leave.
TEST_F(AccountsTest, SearchUnknownCodeOffersNew) {
    account("H0001", "RAM");
    h.run("H0077{Enter}n{Esc}", [] { kx::MAPRG1("Y"); });
    EXPECT_TRUE(shown("code H0077 does not exist,press  <Y> to creat new"));
    h.run("ZZZ{Enter}x{Esc}", [] { kx::MAPRG1("Y"); });
    EXPECT_TRUE(shown("Such head does not exist"));
    EXPECT_FALSE(h.exhausted());
}

// ACCFIND looks in MASTER, keyed by MCE, for another account of group T whose CUCODE equals the
// value. S1 finds T0001; H0001 also has S1 but is group H. S2 belongs only to the current T0002,
// which does not count. The filter expression leaves T0001 out, so S1 then finds nothing. The
// master is left on T0002 after each call.
TEST_F(AccountsTest, AccfindAndStrjoin) {
    account("T0001", "GST 5", 0, 0, "S1");
    account("T0002", "GST 12", 0, 0, "S2");
    account("H0001", "PARTY", 0, 0, "S1");
    ASSERT_TRUE(on("T0002"));
    std::string code;
    EXPECT_TRUE(kx::ACCFIND("T", code, Value::str("S1"), "CUCODE", "", "MASTER", "MCE"));
    EXPECT_EQ(code, "T0001");
    EXPECT_FALSE(kx::ACCFIND("T", code, Value::str("S2"), "CUCODE", "", "MASTER", "MCE"));  // itself
    EXPECT_FALSE(kx::ACCFIND("T", code, Value::str("S1"), "CUCODE", "MCE # 'T0001'", "MASTER", "MCE"));
    EXPECT_EQ(fld("MCE"), "T0002");  // left where it stood
    // STRJOIN joins the values' text with the separator. The number with 0 decimals shows as 5.00,
    // the logicals as Y and N, and the date as eight figures, year first.
    EXPECT_EQ(kx::STRJOIN({Value::str("TA001"), Value::num(5, 0), Value::logic(true), Value::logic(false),
                           Value::date(xb::dateFromDtos("20250401"))},
                          ","),
              "TA001,5.00,Y,N,20250401");
}

// The sysfirm row fA is added before the run, and the answer A to the dealer type is stored in
// CA7. The GSTIN with a wrong last character is refused; the one that passes is kept in CDL of the
// details row. The opening of 500 on Credit is stored positive in MOB and MCB.
TEST_F(AccountsTest, NewPartyWithGstinAndClass) {
    xb::dbSelectArea("sysfirm");
    addRow({{"VN", Value::str("fA")}, {"VV", Value::str("WHOLESALER")}});
    h.run({{"search: blank, a new party", "{Enter}"},
           {"user code", "{Enter}"},
           {"prefix", "{Enter}"},
           {"name", "ram traders{Enter}"},
           {"dealer type: Registered", "{Enter}"},
           {"state class: OutState", "{Down}{Enter}"},
           {"address, three lines", "SHOP 1{Enter}{Enter}{Enter}"},
           {"creation date, address 4, rate conversion factor", "{Enter}{Enter}{Enter}"},
           {"group", "H"},
           {"price list", "{Enter}"},
           {"state", "M"},
           {"item discount, brief address, route serial", "{Enter}{Enter}{Enter}"},
           {"phone", "{Enter}"},
           {"billing term, PAN, e-mail, contact person", "{Enter}{Enter}{Enter}{Enter}"},
           {"GSTIN with a wrong check character, and the warning", "27AAPFU0939F1ZWx"},
           {"GSTIN", "27AAPFU0939F1ZV"},
           {"GSTIN from", "{Enter}"},
           {"credit limit, TIN, over-due days", "{Enter}{Enter}{Enter}"},
           {"opening balance", "500{Enter}"},
           {"Cr/Dr: Credit", "{Enter}"},
           {"agent: blank", "{Enter}"},
           {"TCS head", "{Enter}"},
           {"TDS head", "{Enter}"},
           {"PIN: six figures fill the field", "400001"},
           {"dealer type", "A"},
           {"ECC, general and cash discount", "{Enter}{Enter}{Enter}"},
           {"bill reference: multiple ticking, as proposed", "{Enter}"},
           {"confirm", "Y"}},
          [] { kx::MCPRG1("N"); });

    EXPECT_FALSE(h.exhausted()) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(shown("Invalid GSTIN check digit"));
    ASSERT_TRUE(on("H0001"));
    EXPECT_EQ(fld("MNE"), "RAM TRADERS");
    // M/S. is the prefix stored when the prefix question is passed with Enter.
    EXPECT_EQ(fld("BSC"), "M/S.");
    EXPECT_EQ(fld("PVAT"), "1");  // registered, out of state
    EXPECT_EQ(fld("PIN"), "400001");
    EXPECT_EQ(fld("CA7"), "A");
    EXPECT_EQ(fld("VREF"), "0");  // its bills are picked in vouchers
    EXPECT_EQ(fld("DIST"), "M");
    EXPECT_EQ(fld("GP"), "A");
    EXPECT_EQ(fld("GP1"), "B");
    // TCSHEAD comes out as TZ001 even though the TCS head was passed with Enter. The
    // bill-reference mode accepted as proposed is stored as VREF 0.
    EXPECT_EQ(fld("TCSHEAD"), "TZ001");
    // SCHN holds the group letter less 47: 'H' is 72, giving 25.
    EXPECT_EQ(num("SCHN"), 'H' - 47);
    EXPECT_EQ(num("ACCN"), 1);
    EXPECT_DOUBLE_EQ(num("MOB"), 500);
    EXPECT_DOUBLE_EQ(num("MCB"), 500);
    xb::dbSelectArea("CUSTOMER");
    xb::dbSetOrder(1);
    ASSERT_TRUE(xb::dbSeek(Value::str("H0001"), 0));
    EXPECT_EQ(fld("CA1"), "SHOP 1");
    EXPECT_EQ(fld("CDL"), "27AAPFU0939F1ZV");
}

// The keys of a new party of the name and dealer type given (its picker's keys, then its
// location's) from its name to the GSTIN, and from the credit limit to the confirmation.
std::vector<kxtest::Answer> partyUpToGstin(const std::string& name, const std::string& dealer) {
    // The first part of a new party's keys: a blank search, the user code and prefix passed, the
    // name, the dealer picker's keys, three address lines and group H. It stops just before the
    // GSTIN so each case can add its own GSTIN keys.
    return {{"search: blank, a new party", "{Enter}"},
            {"user code, prefix", "{Enter}{Enter}"},
            {"name", name + "{Enter}"},
            {"dealer type and location", dealer},
            {"address, three lines", "SHOP 1{Enter}{Enter}{Enter}"},
            {"creation date, address 4, rate factor", "{Enter}{Enter}{Enter}"},
            {"group", "H"},
            {"price list", "{Enter}"},
            {"state", "M"},
            {"item discount, brief address, route serial", "{Enter}{Enter}{Enter}"},
            {"phone, billing term, PAN, e-mail, contact", "{Enter}{Enter}{Enter}{Enter}{Enter}"}};
}
// The rest of a new party after the GSTIN. Every answer is accepted except the PIN, whose six
// figures fill the field without Enter, and the dealer type A; Y confirms.
std::vector<kxtest::Answer> partyAfterGstin() {
    return {{"credit limit, TIN, over-due days", "{Enter}{Enter}{Enter}"},
            {"opening balance, Cr/Dr", "{Enter}{Enter}"},
            {"agent, TCS and TDS heads", "{Enter}{Enter}{Enter}"},
            {"PIN: six figures fill the field", "400001"},
            {"dealer type", "A"},
            {"ECC, general and cash discount", "{Enter}{Enter}{Enter}"},
            {"bill reference", "{Enter}"},
            {"confirm", "Y"}};
}

// The state field takes a state letter of the code book; F1, or a letter the book lacks, opens the
// list of the states, where Enter takes the state under the bar and Esc asks the field again.
TEST_F(AccountsTest, PartyStateOpensItsListOnF1OrLetters) {
    // A second state makes the list longer than one entry. The cases that take its second entry
    // with Down expect DIST M, the same as the case that types M.
    xb::dbSelectArea("sysfirm");
    addRow({{"VN", Value::str("xG")}, {"VV", Value::str("GUJARAT")}, {"CHB", Value::str("24")}});
    addRow({{"VN", Value::str("fA")}, {"VV", Value::str("WHOLESALER")}});
    struct Case {
        const char* label;
        std::vector<kxtest::Answer> state;
        bool listed;
    } cases[] = {
        {"a state letter", {{"state", "M"}}, false},
        {"F1", {{"state: F1 opens the list", "{F1}"}, {"list: the second state", "{Down}{Enter}"}}, true},
        {"a letter the book lacks",
         {{"state: an unknown letter opens the list", "Z"}, {"list: the second state", "{Down}{Enter}"}},
         true},
        {"Esc in the list", {{"state: an unknown letter", "Z"}, {"list: leave", "{Esc}"}, {"state again", "M"}}, true},
    };
    // n names each case's party "party a", "party b" and so on, so no duplicate-name question
    // takes keys. It also gives the code each saved party expects, H0001, H0002 in turn.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        rec.shots.clear();
        std::vector<kxtest::Answer> keys = {{"search: blank, a new party", "{Enter}"},
                                            {"user code, prefix", "{Enter}{Enter}"},
                                            {"name", std::string("party ") + char('a' + n) + "{Enter}"},
                                            {"dealer type: Registered, OutState", "{Enter}{Down}{Enter}"},
                                            {"address, three lines", "{Enter}{Enter}{Enter}"},
                                            {"creation date, address 4, rate factor", "{Enter}{Enter}{Enter}"},
                                            {"group", "H"},
                                            {"price list", "{Enter}"}};
        keys.insert(keys.end(), c.state.begin(), c.state.end());
        keys.insert(keys.end(), {{"item discount, brief address, route serial", "{Enter}{Enter}{Enter}"},
                                 {"phone, billing term, PAN, e-mail, contact", "{Enter}{Enter}{Enter}{Enter}{Enter}"},
                                 {"GSTIN: to be given later", ".{Enter}"}});
        const auto rest = partyAfterGstin();
        keys.insert(keys.end(), rest.begin(), rest.end());
        h.run(keys, [] { kx::MCPRG1("N"); });
        EXPECT_FALSE(h.exhausted()) << h.stoppedAt() << "\n" << h.dump();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        bool listed = false;
        // GUJARAT appears on a screen only when the list of states was drawn.
        for (const auto& shot : rec.shots) listed = listed || kxtest::anywhere(shot, "GUJARAT");
        EXPECT_EQ(listed, c.listed);
        EXPECT_FALSE(shown("Invalid state"));
        ASSERT_TRUE(on(("H000" + std::to_string(++n)).c_str()));
        EXPECT_EQ(fld("DIST"), "M");
    }
}

// RENT, in the restricted group E, is refused when sought from the party master, and group E is
// refused for a new party. Esc on the group asks to leave without saving, Y leaves, and the master
// holds only RENT's row.
TEST_F(AccountsTest, PartyRefusesRestrictedGroups) {
    account("E0001", "RENT");
    h.run({{"search: an account of a restricted group, and the warning", "E0001{Enter}x"},
           {"search: blank, a new party", "{Enter}"},
           {"user code", "{Enter}"},
           {"prefix", "{Enter}"},
           {"name", "sita{Enter}"},
           {"dealer type: Registered", "{Enter}"},
           {"state class: HomeState", "{Enter}"},
           {"address, three lines", "{Enter}{Enter}{Enter}"},
           {"creation date, address 4, rate factor", "{Enter}{Enter}{Enter}"},
           {"restricted group, and the warning", "Ex"},
           {"group: leave", "{Esc}"},
           {"exit without save", "Y"},
           {"search: leave", "{Esc}"}},
          [] { kx::MCPRG1("Y"); });
    EXPECT_FALSE(h.exhausted()) << h.stoppedAt();
    EXPECT_TRUE(shown("Restricted group accounts:To modify select Accounts mgmt."));
    EXPECT_TRUE(shown("Restricted group:Select Accounts mgmt."));
    EXPECT_EQ(xb::lastRec(), 1u);
}

// A dealer of every type but unregistered needs a GSTIN (or "." to give it later): Enter on a blank
// one is refused with the field's check and the field asked again.
TEST_F(AccountsTest, ARegisteredDealerIsNotSavedWithABlankGstin) {
    // The dealer keys pick the type and location. "GSTIN from" is asked only after a GSTIN is
    // given, so the registered case ends on "." without it. A blank GSTIN draws "Invalid gstin
    // size" except for the unregistered dealer, whose CDL is stored blank.
    xb::dbSelectArea("sysfirm");
    addRow({{"VN", Value::str("fA")}, {"VV", Value::str("WHOLESALER")}});
    struct Case {
        const char* label;
        const char* dealer;
        std::vector<kxtest::Answer> gstin;
        bool refused;
        const char* stored;
    } cases[] = {
        {"registered: blank refused, then given later",
         "{Enter}{Enter}",
         {{"GSTIN: blank", "{Enter}"}, {"the refusal", "x"}, {"GSTIN: later", ".{Enter}"}},
         true,
         "."},
        {"composition: blank refused, then given",
         "{Down}{Down}{Enter}{Enter}",
         {{"GSTIN: blank", "{Enter}"}, {"the refusal", "x"}, {"GSTIN", "27AAPFU0939F1ZV"}, {"GSTIN from", "{Enter}"}},
         true,
         "27AAPFU0939F1ZV"},
        {"unregistered: blank passes", "{Down}{Enter}{Enter}", {{"GSTIN: blank", "{Enter}"}}, false, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        rec.shots.clear();
        // Distinct names keep the duplicate-name question, which would take keys, out of every
        // case; n gives the codes H0001 to H0003.
        auto keys = partyUpToGstin(std::string("party ") + char('a' + n), c.dealer);
        keys.insert(keys.end(), c.gstin.begin(), c.gstin.end());
        const auto rest = partyAfterGstin();
        keys.insert(keys.end(), rest.begin(), rest.end());
        h.run(keys, [] { kx::MCPRG1("N"); });
        EXPECT_FALSE(h.exhausted()) << h.stoppedAt();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        EXPECT_EQ(shown("Invalid gstin size"), c.refused);
        ASSERT_TRUE(on(("H000" + std::to_string(++n)).c_str()));
        xb::dbSelectArea("CUSTOMER");
        xb::dbSetOrder(1);
        ASSERT_TRUE(xb::dbSeek(Value::str("H000" + std::to_string(n)), 0));
        EXPECT_EQ(fld("CDL"), c.stored);
    }
}

// Esc on a question of a party with entries typed asks before they are thrown away: Y leaves with
// nothing stored, any other key keeps the entries on the question; with nothing typed Esc leaves
// at once.
TEST_F(AccountsTest, EscInANewPartyAsksBeforeTheEntriesGo) {
    // With nothing typed, Esc on the user code leaves at once. With entries typed, Esc on the
    // second address line asks first. Y stores nothing; N keeps the entries, and the questions go
    // on to a saved GITA with MAIN ROAD in CA1. The third case's dealer is unregistered, so its
    // blank GSTIN passes.
    xb::dbSelectArea("sysfirm");
    addRow({{"VN", Value::str("fA")}, {"VV", Value::str("WHOLESALER")}});
    struct Case {
        const char* label;
        std::vector<kxtest::Answer> keys;
        bool asked;
        const char* stored;  // the name of the party saved, "" none
    } cases[] = {
        {"nothing typed", {{"search: blank, a new party", "{Enter}"}, {"user code: leave", "{Esc}"}}, false, ""},
        {"Y throws the entries away",
         {{"search: blank, a new party", "{Enter}"},
          {"user code, prefix", "{Enter}{Enter}"},
          {"name", "gita{Enter}"},
          {"dealer type", "{Enter}{Enter}"},
          {"address", "MAIN ROAD{Enter}"},
          {"address line 2: leave", "{Esc}"},
          {"exit without save", "Y"}},
         true,
         ""},
        {"another key keeps them, and the party is saved",
         [] {
             std::vector<kxtest::Answer> keys = {{"search: blank, a new party", "{Enter}"},
                                                 {"user code, prefix", "{Enter}{Enter}"},
                                                 {"name", "gita{Enter}"},
                                                 {"dealer type: unregistered", "{Down}{Enter}{Enter}"},
                                                 {"address", "MAIN ROAD{Enter}"},
                                                 {"address line 2: leave", "{Esc}"},
                                                 {"exit without save: no", "N"},
                                                 {"address lines 2 and 3", "{Enter}{Enter}"},
                                                 {"creation date, address 4, rate factor", "{Enter}{Enter}{Enter}"},
                                                 {"group", "H"},
                                                 {"price list", "{Enter}"},
                                                 {"state", "M"},
                                                 {"item discount, brief, route", "{Enter}{Enter}{Enter}"},
                                                 {"phone .. contact", "{Enter}{Enter}{Enter}{Enter}{Enter}"},
                                                 {"GSTIN: none", "{Enter}"}};
             const auto rest = partyAfterGstin();
             keys.insert(keys.end(), rest.begin(), rest.end());
             return keys;
         }(),
         true, "GITA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        rec.shots.clear();
        h.run(c.keys, [] { kx::MCPRG1("N"); });
        EXPECT_FALSE(h.exhausted()) << h.stoppedAt();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        EXPECT_EQ(shown("Press <Y> to exit without save"), c.asked);
        xb::dbSelectArea("MASTER");
        // The master starts empty in this test, so one row means just the party saved.
        EXPECT_EQ(xb::lastRec(), c.stored[0] ? 1u : 0u);
        if (c.stored[0]) {
            ASSERT_TRUE(on("H0001"));
            EXPECT_EQ(fld("MNE"), c.stored);
            xb::dbSelectArea("CUSTOMER");
            xb::dbSetOrder(1);
            ASSERT_TRUE(xb::dbSeek(Value::str("H0001"), 0));
            EXPECT_EQ(fld("CA1"), "MAIN ROAD");
        }
    }
}

// Two copies on one party, each a real process with a work folder of its own (NODE1 and NODE11):
// while the first has the party open the second is refused it at once with the first's number;
// once the first has saved the address and let the party go, the second opens it as stored and
// saves the phone over it, and both changes stand.
TEST_F(AccountsTest, APartyOpenInOneCopyIsRefusedToAnother) {
    // SITA is the party both copies work on, with a details row of CA1 SHOP. chkopen is made and
    // its area closed before the copies start.
    account("H0007", "SITA", 100, 100);
    xb::dbSelectArea("CUSTOMER");
    addRow({{"CCC", Value::str("H0007")}, {"CA1", Value::str("SHOP")}});
    makeTable("chkopen");
    xb::dbCloseArea();
    // Network mode is on, both firm folders are at C:, and the XVN value is set, all before either
    // copy claims the party.
    kx::rs::L_NET.set(Value::logic(true));
    for (const xb::Var* v : {&kx::rs::ZDI, &kx::rs::C_ZDI}) v->set(Value::str("C:"));
    kx::rs::XVN.set(Value::str("cA"));
    // Each copy gets its own work folder, created on the host and set in YDI. The copy working in
    // NODE1 is the one the refusal names as node 1.
    const auto asNode = [](const char* folder) {
        const std::string work = std::string("C:\\") + folder;
        std::filesystem::create_directories(xb::hostPath(work, true));
        kx::rs::YDI.set(Value::str(work));
    };
    const auto party = [this] {
        EXPECT_TRUE(on("H0007"));
        return kx::partyFromRecord();
    };
    // The pipe holds the first copy after it has the party: it waits on the read end for one byte,
    // sent only after this copy has been refused. Each side closes the end it does not use. If
    // this process closed its write end without writing, the read would get no byte and the child
    // would exit with 4.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    kxtest::OtherNode first([&](const std::function<void()>& ready) {
        ::close(go[1]);
        asNode("NODE1");
        // An empty answer from claimParty means the party was free and this copy now holds it;
        // otherwise the child exits with 3.
        if (!kx::claimParty("H0007").empty()) ::_exit(3);
        kx::PartyEntry p = party();
        ready();
        char c = 0;
        if (::read(go[0], &c, 1) != 1) ::_exit(4);  // the second copy has been refused
        p.addr2 = "MARKET ROAD";
        // The first copy saves the address, kept in CA4, and lets its claims go, which frees the
        // party for this process.
        if (kx::saveParty(p) != kx::SaveResult::Saved) ::_exit(5);
        kx::releasePartyClaims();
    });
    first.start();
    ::close(go[0]);
    asNode("NODE11");
    h.run({{"search: the party", "H0007{Enter}"}, {"the refusal", "x"}, {"search: leave", "{Esc}"}},
          [] { kx::MCPRG1("Y"); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(shown("Party is being modified at another node no. : 1"));
    // While the first copy holds the party, claimParty here returns the holder's number.
    EXPECT_EQ(kx::claimParty("H0007"), "1");
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    ::close(go[1]);
    ASSERT_TRUE(first.finish());

    // After the first copy has finished, the party is free. This copy's claim succeeds, and the
    // claim is let go after its own save.
    EXPECT_EQ(kx::claimParty("H0007"), "") << "let go by the first copy";
    // Read after the first copy's save, the entry carries MARKET ROAD, so the phone saved over it
    // keeps that address: CA1 stays SHOP, CA4 has the address and CPE the phone.
    kx::PartyEntry p = party();
    EXPECT_EQ(p.addr2, "MARKET ROAD");
    p.phone = "022-2430000";
    EXPECT_EQ(kx::saveParty(p), kx::SaveResult::Saved);
    kx::releasePartyClaims();
    xb::dbSelectArea("CUSTOMER");
    xb::dbSetOrder(1);
    ASSERT_TRUE(xb::dbSeek(Value::str("H0007"), 0));
    EXPECT_EQ(fld("CA1"), "SHOP");
    EXPECT_EQ(fld("CA4"), "MARKET ROAD");
    EXPECT_EQ(fld("CPE"), "022-2430000");
}

// PVAT "6" is the class dealerClass builds from type 5 and location 4. The editing screen shows it
// as Others and Overseas on row 5, and leaving with Esc writes nothing.
TEST_F(AccountsTest, EditingPartyShowsStoredClass) {
    account("H0003", "OVERSEAS BUYER");
    ASSERT_TRUE(on("H0003"));
    ASSERT_TRUE(xb::rLock());
    xb::fieldPut("PVAT", Value::str("6"));
    xb::dbUnlock();
    h.run("{Enter}{Enter}{Enter}{Enter}{Esc}{Esc}", [] { kx::MCPRG1("N", "E"); });
    bool type = false, loc = false;
    for (const auto& s : rec.shots) {
        type = type || s.has(5, "Others");
        loc = loc || s.has(5, "Overseas");
    }
    EXPECT_TRUE(type);
    EXPECT_TRUE(loc);
    ASSERT_TRUE(on("H0003"));
    EXPECT_EQ(fld("PVAT"), "6");
}

// TA001 is marked GSTHEAD A, TB001 B and TG001 0. The cases show that a TCS head must be a group A
// account and a TDS head a group B account, and that a party may have one or the other but not
// both. A blank TCS head with a TDS head passes, as do TZ001 and TZ006, which are not in this
// master.
TEST_F(AccountsTest, TcsAndTdsHeads) {
    account("TA001", "TCS 0.1");
    account("TB001", "TDS 0.1");
    account("TG001", "IGST 18");
    for (auto [c, g] :
         std::vector<std::pair<const char*, const char*>>{{"TA001", "A"}, {"TB001", "B"}, {"TG001", "0"}}) {
        ASSERT_TRUE(on(c));
        ASSERT_TRUE(xb::rLock());
        xb::fieldPut("GSTHEAD", Value::str(g));
        xb::dbUnlock();
    }
    struct Case {
        const char *tcs, *tds, *msg;
    } cases[] = {
        {"TZ001", "TZ001", ""},
        {"TA001", "TZ006", ""},
        {"", "TB001", ""},
        {"TG001", "TZ001", "Select tax heads of  TCS group only"},
        {"TB001", "TZ001", "Select tax heads of  TCS group only"},
        {"TZ001", "TA001", "Select tax heads of  TDS group only"},
        {"TA001", "TB001", "Either TDS or  TCS should be applicable"},
    };
    for (const auto& c : cases) EXPECT_EQ(kx::tcsTdsRefusal(c.tcs, c.tds), c.msg) << c.tcs << " " << c.tds;

    // The save refuses both heads whoever calls it, writing nothing.
    kx::PartyEntry p;
    p.group = "H";
    p.name = "BOTH HEADS";
    p.tcs = "TA001";
    p.tds = "TB001";
    std::string why;
    xb::dbSelectArea("MASTER");
    // Rows are counted before the save, so the check after it shows nothing was appended to the
    // master; the empty details table shows nothing was written there either.
    const uint32_t rows = xb::lastRec();
    EXPECT_EQ(kx::saveParty(p, &why), kx::SaveResult::Refused);
    EXPECT_EQ(why, "Either TDS or  TCS should be applicable");
    xb::dbSelectArea("MASTER");
    EXPECT_EQ(xb::lastRec(), rows);
    xb::dbSelectArea("CUSTOMER");
    EXPECT_EQ(xb::lastRec(), 0u);

    // On the second screen the TDS head is asked again after the refusal.
    account("H0001", "RAM");
    ASSERT_TRUE(on("H0001"));
    rec.shots.clear();
    kx::PartyEntry q;
    bool done = false;
    // MCPRG1A runs the second screen on its own with an empty entry. The refusal of TA001 with
    // TB001 is cleared by x, and the run ends with Esc, so MCPRG1A reports false and every key is
    // used.
    ASSERT_TRUE(h.run("TA001TB001x{Ctrl-Y}{Enter}{Esc}", [&] { done = kx::MCPRG1A(q); }));
    EXPECT_TRUE(shown("Either TDS or  TCS should be applicable"));
    EXPECT_FALSE(done);
    EXPECT_EQ(h.keysLeft(), 0u);
}

// A party's details row goes with its account, whichever master removes the account.
TEST_F(AccountsTest, DeletingPartyRemovesItsDetails) {
    // The delete of each master, MCPRG1 and MAPRG1 with "D", is run on a party that has a details
    // row. After Y each account is marked deleted, and its details row is either no longer found
    // by the seek or marked deleted too.
    struct Case {
        const char* code;
        void (*run)();
    } cases[] = {
        {"H0001", [] { kx::MCPRG1("N", "D"); }},
        {"H0002", [] { kx::MAPRG1("N", "D"); }},
    };
    for (const Case& c : cases) {
        account(c.code, "RAM");
        xb::dbSelectArea("CUSTOMER");
        addRow({{"CCC", Value::str(c.code)}, {"CA1", Value::str("SHOP")}});
    }
    for (const Case& c : cases) {
        rec.shots.clear();
        ASSERT_TRUE(on(c.code));
        h.run("Yx", c.run);
        EXPECT_TRUE(shown("Account code successfully deleted")) << c.code;
        ASSERT_TRUE(on(c.code));
        EXPECT_TRUE(xb::deleted()) << c.code;
        xb::dbSelectArea("CUSTOMER");
        xb::dbSetOrder(1);
        EXPECT_FALSE(xb::dbSeek(Value::str(c.code), 0) && !xb::deleted()) << c.code;
    }
}

// Valid GSTINs pass in upper or lower case. A changed last character, a length of 14, or a
// character other than a letter or digit fails. gstinCheckChar on the first fourteen characters
// gives the fifteenth of a valid GSTIN; on thirteen characters it gives 0.
TEST(PartyGstin, CheckCharacter) {
    struct Case {
        const char* gstin;
        bool ok;
    } cases[] = {
        {"27AAPFU0939F1ZV", true}, {"29AAGCB7383J1Z4", true},  {"07AAGFF2194N1Z1", true},  {"24AAACC1206D1ZM", true},
        {"24aaacc1206d1zm", true}, {"27AAPFU0939F1ZW", false}, {"27AAPFU0939F1Z5", false}, {"72AAPFU0939F1ZV", false},
        {"27AAPFU0939F1Z", false}, {"27AAPFU0939F1Z#", false}, {"27AAPF-0939F1ZV", false},
    };
    for (const auto& c : cases) EXPECT_EQ(kx::gstinChecksumOk(c.gstin), c.ok) << c.gstin;
    EXPECT_EQ(kx::gstinCheckChar("27AAPFU0939F1Z"), 'V');
    EXPECT_EQ(kx::gstinCheckChar("27AAPFU0939F1"), 0);
}

// The reason tells which check failed. Fifteen characters with a good check character but a state
// code other than 27 gives the state refusal; eleven characters give the size refusal. The
// placeholders "." and URP pass with no reason asked.
TEST(PartyGstin, PartyCheckAddsTheCheckCharacterToTheLayoutChecks) {
    xb::registerProcs(kx::kTaxProcs);
    std::string why;
    EXPECT_TRUE(kx::partyGstinOk("27AAPFU0939F1ZV", "27", &why));
    EXPECT_EQ(why, "");
    EXPECT_FALSE(kx::partyGstinOk("27AAPFU0939F1ZW", "27", &why));
    EXPECT_EQ(why, "Invalid GSTIN check digit");
    EXPECT_FALSE(kx::partyGstinOk("27AAPFU0939F1ZV", "29", &why));
    EXPECT_EQ(why, "Invalid State Code");
    EXPECT_FALSE(kx::partyGstinOk("27AAPFU0939", "27", &why));
    EXPECT_EQ(why, "Invalid gstin size");
    EXPECT_TRUE(kx::partyGstinOk(".", "27"));
    EXPECT_TRUE(kx::partyGstinOk("URP", "27"));
}

// dealerClass takes a type position and a location position and gives a one-character class. It
// gives an empty string for a pair that has no class, or for a type past 5. Every class the loops
// find maps back through dealerClassPositions to the same pair. A blank class maps to 0 and 0, and
// Z is not a class.
TEST(PartyClass, TypeAndLocationRoundTrip) {
    EXPECT_EQ(kx::dealerClass(0, 1), "1");  // registered, out of state
    EXPECT_EQ(kx::dealerClass(5, 4), "6");  // overseas
    EXPECT_EQ(kx::dealerClass(1, 1), "5");
    EXPECT_EQ(kx::dealerClass(0, 2), "");
    EXPECT_EQ(kx::dealerClass(6, 0), "");
    for (int t = 0; t < 6; ++t)
        for (int l = 0; l < 5; ++l) {
            std::string c = kx::dealerClass(t, l);
            if (c.empty()) continue;
            int tt = -1, ll = -1;
            ASSERT_TRUE(kx::dealerClassPositions(c, tt, ll)) << c;
            EXPECT_EQ(tt, t);
            EXPECT_EQ(ll, l);
        }
    int t = -1, l = -1;
    EXPECT_TRUE(kx::dealerClassPositions(" ", t, l));
    EXPECT_EQ(t, 0);
    EXPECT_EQ(l, 0);
    EXPECT_FALSE(kx::dealerClassPositions("Z", t, l));
}

}  // namespace

// From the menu the masters open the tables they need from the firm folder and close them again.
TEST_F(AccountsTest, MenuModeOpensItsOwnTablesAndClosesThem) {
    // RAM is written while the fixture's tables are open. The master, details and cash tables are
    // then closed, so the menu-mode screens must open them from XDI themselves. After each screen
    // leaves, areaOf is expected to give 0 for the tables it used.
    account("H0001", "RAM");
    for (const char* alias : {"MASTER", "CUSTOMER", "CASH2"}) {
        xb::dbSelectArea(alias);
        xb::dbCloseArea();
    }
    xb::assignMemvar("XDI", Value::str("C:"));
    h.run("H0001{Esc}{Esc}", [] { kx::MAPRG1("Y"); });
    EXPECT_FALSE(shown("Account master is not open"));
    EXPECT_EQ(xb::areaOf("MASTER"), 0);
    EXPECT_EQ(xb::areaOf("CASH2"), 0);
    h.run("{Esc}", [] { kx::MCPRG1("Y"); });
    EXPECT_FALSE(shown("Party tables are not open"));
    EXPECT_EQ(xb::areaOf("CUSTOMER"), 0);
    // Called from a look-up, nothing is opened for it.
    h.run("{Esc}", [] { kx::MAPRG1("N", "2"); });
    EXPECT_TRUE(shown("Account master is not open"));
}

namespace {

using xb::Value;

// Adds the pick-list procedures and nine tax accounts, T0001 to T0009. Each gets its system,
// GSTHEAD and GP1, written under the lock right after account() appends it. The next tax account
// made on the screen is therefore T0010. Only T0008 and T0009 have GP1 2.
class GstAccountsTest : public AccountsTest {
protected:
    void SetUp() override {
        AccountsTest::SetUp();
        if (HasFatalFailure()) return;
        xb::registerProcs(kx::kPickListProcs);
        xb::assignMemvar("YDI", Value::str("C:"));
        // Five GST tax accounts, a VAT one, a TCS one and two sub-taxes.
        for (auto [code, name, sys, gst, gp1] :
             std::vector<std::tuple<const char*, const char*, const char*, const char*, const char*>>{
                 {"T0001", "IGST 5", "1", "0", "0"},
                 {"T0002", "SGST 2.5", "1", "1", "0"},
                 {"T0003", "CGST 2.5", "1", "2", "0"},
                 {"T0004", "IGST 12", "1", "0", "0"},
                 {"T0005", "CESS 1", "1", "5", "0"},
                 {"T0006", "VAT 5", "0", "", "0"},
                 {"T0007", "TCS 1", "1", "A", "0"},
                 {"T0008", "SURCHARGE", "1", "C", "2"},
                 {"T0009", "EDU CESS", "1", "D", "2"}}) {
            account(code, name);
            ASSERT_TRUE(xb::rLock());
            xb::fieldPut("TAXSYSTEM", Value::str(sys));
            xb::fieldPut("GSTHEAD", Value::str(gst));
            xb::fieldPut("GP1", Value::str(gp1));
            xb::dbUnlock();
        }
        xb::dbSelectArea("MASTER");
    }
};

// A goods account on GST ticks its tax accounts among the GST ones: five are refused, one to
// four are kept in TAXHEADS.
TEST_F(GstAccountsTest, GoodsAccountTicksOneToFourTaxAccounts) {
    // The goods account is G0001, the first of its group. Five Enters tick five entries and g ends
    // the ticking. Five are refused with the warning, and x clears it. The next keys leave two
    // ticked, stored in TAXHEADS as their codes joined by a comma, T0002,T0003.
    h.run({{"search: blank, a new account", "{Enter}"},
           {"name", "sales 5%{Enter}"},
           {"group", "G"},
           {"user code", "{Enter}"},
           {"account type: Sales", "{Down}{Enter}"},
           {"tax system: GST", "{Enter}"},
           {"stock account: none", "{Enter}"},
           {"five ticked, and the warning", "{Enter}{Enter}{Enter}{Enter}{Enter}gx"},
           {"two ticked", "{Down}{Enter}{Enter}g"},
           {"previous-year purchase and sales", "{Enter}{Enter}"},
           {"confirm", "Y"}},
          [] { kx::MAPRG1("N"); });
    EXPECT_FALSE(h.exhausted()) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(shown("Atleast one tax head or maximum 4 taxheads allowed could be attached"));
    ASSERT_TRUE(on("G0001"));
    EXPECT_EQ(fld("GP1"), "1");
    EXPECT_EQ(fld("TAXSYSTEM"), "1");
    EXPECT_EQ(fld("TAXHEADS"), "T0002,T0003");
}

// A GST tax account of the TCS group ticks its sub-taxes, and its save makes its bottom-charge
// heads; a VAT firm's screen asks none of it.
TEST_F(GstAccountsTest, TcsAccountTicksSubTaxesAndGetsItsHeads) {
    // The tax account of GSTHEAD A ticks both GP1 2 sub-taxes, stored as T0008,T0009. The M.R.P.
    // method gives TAXV 1, and the abatement of 10 goes to MTR2. Its save also writes BOTTCHRG, a
    // firm row keyed 3A with CH1 A, and a details row keyed bbbbA whose CA4 is checked over its
    // first nineteen characters.
    h.run({{"search: blank, a new account", "{Enter}"},
           {"name", "tcs 0.1{Enter}"},
           {"group", "T"},
           {"user code", "{Enter}"},
           {"opening balance", "{Enter}"},
           {"Cr/Dr: Credit", "{Enter}"},
           {"account type: State ST/VAT", "{Enter}"},
           {"tax system: GST", "{Enter}"},
           {"tax rate", "0.1{Enter}"},
           {"in the declaration form: No", "{Enter}"},
           {"brief name", "TCS{Enter}"},
           {"serial", "{Enter}"},
           {"method: M.R.P. value", "{Down}{Enter}"},
           {"abatement", "10{Enter}"},
           {"GST group: TCS/TDS/SUBTax (in place)", "       {Enter}"},
           {"kind: TCS", "{Enter}"},
           {"the sub-taxes: both", "{Enter}{Enter}g"},
           {"confirm", "Y"}},
          [] { kx::MAPRG1("N"); });
    EXPECT_FALSE(h.exhausted()) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    ASSERT_TRUE(on("T0010"));
    EXPECT_EQ(fld("GSTHEAD"), "A");
    EXPECT_EQ(fld("TAXV"), "1");
    EXPECT_DOUBLE_EQ(num("MTR2"), 10);
    EXPECT_EQ(fld("TAXHEADS"), "T0008,T0009");
    EXPECT_EQ(fld("BOTTCHRG"), "AA");
    xb::dbSelectArea("SYSFIRM");
    EXPECT_TRUE(xb::dbSeek(Value::str("3A"), 0));
    EXPECT_EQ(xb::rtrim(xb::fieldGet("CH1").s()), "A");
    xb::dbSelectArea("CUSTOMER");
    ASSERT_TRUE(xb::dbSeek(Value::str("bbbbA"), 0));
    EXPECT_EQ(xb::fieldGet("CA4").s().substr(0, 19), "T0010    0.1000124N");  // M.R.P. value, purchase
}

}  // namespace

namespace {

using xb::Value;

// The party's bank, transport and city are list codes (a blank moves on), its agent an "H"
// account: another account is refused, and every code is stored.
TEST_F(AccountsTest, PartyKeepsItsBankTransportAgentAndCity) {
    // area1 holds the list codes, a bank, a transport and a city, each code with its name. E0001
    // is offered as the agent and refused; H0007 is accepted. With H0007 the highest code of group
    // H, the new party is H0008. On this run the bank question comes before the GSTIN.
    makeTable("area1");
    for (auto [code, name] : std::vector<std::pair<const char*, const char*>>{
             {"O0001", "HDFC BANK"}, {"B0001", "SWIFT ROADLINES"}, {"A0001", "MUMBAI"}})
        addRow({{"ACE", Value::str(code)}, {"ANE", Value::str(name)}});
    account("H0007", "SHARMA AGENCIES");
    account("E0001", "RENT");
    xb::dbSelectArea("sysfirm");
    addRow({{"VN", Value::str("fA")}, {"VV", Value::str("WHOLESALER")}});
    xb::dbSelectArea("MASTER");
    h.run({{"search: blank, a new party", "{Enter}"},
           {"user code", "{Enter}"},
           {"prefix", "{Enter}"},
           {"name", "shah & sons{Enter}"},
           {"dealer type: Un-Registered", "{Down}{Enter}"},
           {"state class: HomeState", "{Enter}"},
           {"address, three lines", "{Enter}{Enter}{Enter}"},
           {"creation date, address 4, rate factor", "{Enter}{Enter}{Enter}"},
           {"group", "H"},
           {"price list", "{Enter}"},
           {"state", "M"},
           {"item discount, brief address, route serial", "{Enter}{Enter}{Enter}"},
           {"phone", "{Enter}"},
           {"billing term, PAN, e-mail, contact person", "{Enter}{Enter}{Enter}{Enter}"},
           {"bank", "O0001{Enter}"},
           {"GSTIN", "{Enter}"},
           {"credit limit, TIN, over-due days", "{Enter}{Enter}{Enter}"},
           {"opening balance", "{Enter}"},
           {"Cr/Dr: Credit", "{Enter}"},
           {"agent: not an agent, and the warning", "E0001{Enter}x"},
           {"agent", "H0007{Enter}"},
           {"transport", "B0001{Enter}"},
           {"TCS head", "{Enter}"},
           {"TDS head", "{Enter}"},
           {"city", "A0001{Enter}"},
           {"PIN", "{Enter}"},
           {"dealer type", "A"},
           {"district: blank", "{Enter}"},
           {"ECC, regular item group, general and cash discount", "{Enter}{Enter}{Enter}{Enter}"},
           {"bill reference: one by one", "{Down}{Down}{Enter}"},
           {"confirm", "Y"}},
          [] { kx::MCPRG1("N"); });
    EXPECT_FALSE(h.exhausted()) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(shown("Only AGENT codes are permissible"));
    ASSERT_TRUE(on("H0008"));
    EXPECT_EQ(fld("PVAT"), "2");  // un-registered, home state
    EXPECT_EQ(fld("BANK"), "O0001");
    EXPECT_EQ(fld("TRANS"), "B0001");
    EXPECT_EQ(fld("TCE"), "H0007");
    EXPECT_EQ(fld("CITY"), "A0001");
    EXPECT_EQ(fld("VREF"), "2");
    EXPECT_EQ(fld("DISTRICT"), "");
    EXPECT_EQ(fld("CA7"), "A");
    xb::dbSelectArea("CUSTOMER");
    ASSERT_TRUE(xb::dbSeek(Value::str("H0008"), 0));
    // The details row keeps the agent code in its own MCE field, besides TCE on the account.
    EXPECT_EQ(xb::rtrim(xb::fieldGet("MCE").s()), "H0007");
}

// The opening balance of a party account may be spread over its opening hundi vouchers (account
// master, on Y) or opening bills (party master, on any key but Y) through PENDB, called by name;
// until that dialog is there, "Incomplete Module :PENDB" is shown and the screen goes on.
std::vector<std::string> g_pendb;
// Records each call to PENDB as one string of its four arguments, the third as a whole number, so
// a case can compare calls as text. It returns an empty value.
xb::Value stubPendb(xb::Args& a) {
    g_pendb.push_back(a.text(0) + "|" + a.text(1) + "|" + std::to_string(int(a.num(2))) + "|" + a.text(3));
    return xb::Value();
}

// H0005 has an opening of 1000 and is made an un-registered dealer. The account master's question
// calls PENDB on Y, with "Y" as the last argument. The party master's question calls it on any
// other key with "N", and Y skips it. With no PENDB registered, the incomplete-module message is
// shown where the call would have been made.
TEST_F(AccountsTest, OpeningBalanceOfAPartyOpensItsOpeningBillsByName) {
    account("H0005", "RAM", 1000, 1500);
    unregistered("H0005");
    std::string toSide;  // party master: user code .. side, every answer kept
    // Twenty-seven Enters take the party master from the user code to the opening balance's side
    // question. A case whose keys start with the control character 1 gets them in its place.
    for (int i = 0; i < 27; ++i) toSide += "{Enter}";
    struct Case {
        bool registered;
        const char* keys;
        bool partyScreen;
        const char* call;
    } cases[] = {
        {false, "{Enter}{Enter}{Enter}{Enter}Y{Enter}{Esc}", false, ""},
        {true, "{Enter}{Enter}{Enter}{Enter}Y{Esc}", false, "H0005|0|1000|Y"},
        {true, "{Enter}{Enter}{Enter}{Enter}N{Esc}", false, ""},
        {false, "\x01{Enter}{Enter}{Esc}", true, ""},
        {true, "\x01{Enter}{Esc}", true, "H0005|0|1000|N"},
        {true, "\x01Y{Esc}", true, ""},
    };
    for (const Case& c : cases) {
        // A null procedure leaves PENDB absent for the case. PENDB is one of the names TearDown
        // puts back.
        xb::registerProc("PENDB", c.registered ? stubPendb : nullptr);
        g_pendb.clear();
        rec.shots.clear();
        std::string keys = c.keys;
        if (keys.rfind("\x01", 0) == 0) keys = toSide + keys.substr(1);
        ASSERT_TRUE(on("H0005"));
        h.run(keys, [&] {
            if (c.partyScreen)
                kx::MCPRG1("N", "E");
            else
                kx::MAPRG1("N", "E");
        });
        EXPECT_EQ(h.keysLeft(), 0u) << keys;
        EXPECT_TRUE(shown(c.partyScreen ? "Press any key to define pending invoice nos. against opening bals,"
                                        : "Press <Y> to define pending hundies/bills against opening bals"))
            << keys;
        // The party master's question is longer than the box is wide: it stands whole, on two lines.
        if (c.partyScreen) {
            EXPECT_TRUE(shown("<Y>=To ignore")) << keys;
        }
        // The message appears only in the two cases without PENDB where the answer would have
        // called it.
        EXPECT_EQ(shown("Incomplete Module :PENDB"), !c.registered && std::string(c.call).empty()) << keys;
        EXPECT_EQ(g_pendb, *c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{}) << keys;
    }
    ASSERT_TRUE(on("H0005"));
    // Every run leaves with Esc before saving, so the opening is still 1000.
    EXPECT_DOUBLE_EQ(num("MOB"), 1000);  // left without saving every time
}

}  // namespace

namespace {

using xb::Value;

// Edition K: a party whose stock is kept by customer gets a godown of its own, made as "D0001"
// with the party's name and the party's code in ANE2, and found again by that name.
TEST_F(AccountsTest, EditionKPartyGodownIsMadeAndReused) {
    // Edition K is set through MVL. A party answering yes to stock by customer gets godown D0001,
    // an area1 row named after the party with its code in ANE2. A second SHAH STORES, its
    // duplicate name accepted with Y, takes the same godown. MEHTA STORES, left at no, gets none,
    // so area1 keeps one row. These keys have no price-list or item-discount answers.
    xb::assignMemvar("MVL", Value::str("K"));
    xb::dbSelectArea("sysfirm");
    addRow({{"VN", Value::str("fA")}, {"VV", Value::str("WHOLESALER")}});
    makeTable("area1");
    const auto newParty = [](const std::string& name, const std::string& stock) {
        std::vector<kxtest::Answer> a = {
            {"search: blank, a new party", "{Enter}"},
            {"user code", "{Enter}"},
            {"prefix", "{Enter}"},
            {"name", name},
            {"dealer type and location", "{Enter}{Enter}"},
            {"address, three lines", "{Enter}{Enter}{Enter}"},
            {"creation date, address 4, rate factor", "{Enter}{Enter}{Enter}"},
            {"group", "H"},
            {"state", "M"},
            {"brief address, route serial", "{Enter}{Enter}"},
            {"phone, billing term, PAN, e-mail, contact", "{Enter}{Enter}{Enter}{Enter}{Enter}"},
            {"bank, GSTIN: to be given later", "{Enter}.{Enter}"},
            {"credit limit, TIN, over-due days", "{Enter}{Enter}{Enter}"},
            {"opening balance and side", "{Enter}{Enter}"},
            {"agent, transport", "{Enter}{Enter}"},
            {"TCS and TDS heads", "{Enter}{Enter}"},
            {"city, PIN", "{Enter}{Enter}"},
            {"dealer type", "A"},
            {"district", "{Enter}"},
            {"stock by customer", stock},
            {"bill reference", "{Enter}"},
            {"confirm", "Y"}};
        return a;
    };
    ASSERT_TRUE(h.run(newParty("shah stores{Enter}", "{Down}{Enter}"), [] { kx::MCPRG1("N"); })) << h.stoppedAt();
    ASSERT_TRUE(on("H0001"));
    EXPECT_EQ(fld("GOD"), "D0001");
    xb::dbSelectArea("area1");
    xb::dbSetOrder(1);
    ASSERT_TRUE(xb::dbSeek(Value::str("D0001"), 0));
    EXPECT_EQ(fld("ANE"), "SHAH STORES");
    EXPECT_EQ(fld("ANE2"), "H0001");

    // A party of the same name takes that godown; one without stock by customer has none.
    ASSERT_TRUE(h.run(newParty("shah stores{Enter}Y", "{Down}{Enter}"), [] { kx::MCPRG1("N"); })) << h.stoppedAt();
    ASSERT_TRUE(on("H0002"));
    EXPECT_EQ(fld("GOD"), "D0001");
    ASSERT_TRUE(h.run(newParty("mehta stores{Enter}", "{Enter}"), [] { kx::MCPRG1("N"); })) << h.stoppedAt();
    ASSERT_TRUE(on("H0003"));
    EXPECT_EQ(fld("GOD"), "");
    xb::dbSelectArea("area1");
    EXPECT_EQ(xb::lastRec(), 1u);
}

}  // namespace

namespace {

using xb::Value;

using kxtest::anywhere;

// A look-up list opened from a field of the party screen by letters is gone from the screen once
// the code is chosen in it: the questions that follow stand on the party screen alone.
TEST_F(AccountsTest, LookUpListOfThePartyScreenIsClearedWhenItCloses) {
    // The bank field is answered with the letters ORI. They open the list, which also shows
    // OVERSEAS BANK, and Enter takes the first line, O0001. Every screen that asks the GSTIN on
    // row 23 must show O0001 on row 16 and no line of the list.
    makeTable("area1");
    for (auto [code, name] : std::vector<std::pair<const char*, const char*>>{
             {"O0001", "ORIENTAL BANK"}, {"O0002", "OVERSEAS BANK"}, {"B0001", "SWIFT ROADLINES"}})
        addRow({{"ACE", Value::str(code)}, {"ANE", Value::str(name)}});
    kx::registerMastersProcs();  // the list's line layouts
    xb::dbSelectArea("MASTER");
    h.run({{"search: blank, a new party", "{Enter}"},
           {"user code, prefix", "{Enter}{Enter}"},
           {"name", "shah & sons{Enter}"},
           {"dealer type: Un-Registered, HomeState", "{Down}{Enter}{Enter}"},
           {"address, three lines", "{Enter}{Enter}{Enter}"},
           {"creation date, address 4, rate factor", "{Enter}{Enter}{Enter}"},
           {"group", "H"},
           {"price list", "{Enter}"},
           {"state", "M"},
           {"item discount, brief address, route serial", "{Enter}{Enter}{Enter}"},
           {"phone", "{Enter}"},
           {"billing term, PAN, e-mail, contact person", "{Enter}{Enter}{Enter}{Enter}"},
           {"bank: letters open the list, Enter takes the line", "ORI{Enter}{Enter}"},
           {"GSTIN", "{Enter}"},
           {"credit limit, TIN, over-due days", "{Enter}{Enter}{Enter}"},
           {"opening balance, Cr/Dr", "{Enter}{Enter}"},
           {"agent", "{Enter}"},
           {"transport", "{Esc}"},
           {"exit without save", "Y"},
           {"leave", "{Esc}"}},
          [] { kx::MCPRG1("N"); });
    bool listed = false, asked = false;
    for (const auto& shot : rec.shots) {
        listed = listed || anywhere(shot, "OVERSEAS BANK");
        if (!shot.has(23, "GSTIN")) continue;
        asked = true;
        EXPECT_FALSE(anywhere(shot, "OVERSEAS BANK")) << "the list still stands";
        EXPECT_TRUE(shot.has(16, "O0001")) << "the bank chosen";
    }
    EXPECT_TRUE(listed);
    EXPECT_TRUE(asked);
}

// The firm's settings of the party screen: its captions replace the screen's (both screens), and
// a field of digit 1 is taken as it stands.
TEST_F(AccountsTest, PartyScreenTakesTheFirmsCaptionsAndSettings) {
    // Captions for the party screen are added in sys2a and the details table. The first run stops
    // after the search with the cursor on row 3, the prefix, because the user code is passed over.
    // The edit then accepts 28 answers and leaves, and the replacement captions must have
    // appeared: FIRM NAME on row 4 and COLLECTED TAX on row 5.
    xb::assignMemvar("XDI", Value::str("C:"));
    xb::assignMemvar("C_ZDI", Value::str("C:"));
    xb::assignMemvar("MVL", Value::str("A"));
    makeTable("sys2a");
    for (const auto& [nr, caption] : {std::pair{1, "User code"}, std::pair{3, "Name"}, std::pair{32, "TCS head"}})
        addRow({{"NN", Value::str("d0A")},
                {"NR", Value::num(nr)},
                {"R1", Value::num(18)},
                {"ND", Value::str(caption)},
                {"ND1", Value::str("")}});
    xb::dbSelectArea("CUSTOMER");
    addRow({{"CCC", Value::str("d0A03")}, {"CA1", Value::str("FIRM NAME")}});
    addRow({{"CCC", Value::str("d0A32")}, {"CA1", Value::str("COLLECTED TAX")}});
    addRow({{"CCC", Value::str("jjd0A")}, {"CA1", Value::str("1")}});
    xb::dbSelectArea("MASTER");
    // The user code is passed over: after the search the screen waits at the prefix.
    EXPECT_FALSE(h.run("{Enter}", [] { kx::MCPRG1("N"); }));
    EXPECT_EQ(h.cursorRow(), 3) << h.dump();
    account("H0005", "RAM");
    unregistered("H0005");
    rec.shots.clear();
    // Prefix .. transport answered as they stand (the user code passed over), then the TCS head
    // on the second screen.
    ASSERT_TRUE(on("H0005"));
    std::string keys;
    for (int i = 0; i < 28; ++i) keys += "{Enter}";
    h.run(keys + "{Esc}{Esc}{Esc}", [] { kx::MCPRG1("N", "E"); });
    bool name = false, second = false;
    for (const auto& shot : rec.shots) {
        name = name || shot.has(4, "FIRM NAME");
        second = second || shot.has(5, "COLLECTED TAX");
    }
    EXPECT_TRUE(name);
    EXPECT_TRUE(second);
}

// The second screen: city and PIN side by side on their row, each caption with its entry, and the
// bill reference mode last, offered at the party's stored mode (a blank one at multiple ticking).
TEST_F(AccountsTest, SecondScreenShowsCityBesidePinAndAsksTheBillReference) {
    // MCPRG1A runs the second screen alone on an entry whose vref is the stored mode, left unset
    // in the new-party case. Enter takes the mode offered: 0 for none or blank, otherwise the
    // stored 1 or 2. From a stored 0, two Downs choose 2. City and PIN must stand on row 6 at
    // columns 3, 23, 42 and 61, and the bill reference caption on row 13.
    makeTable("area1");
    addRow({{"ACE", Value::str("A0001")}, {"ANE", Value::str("MUMBAI")}});
    xb::dbSelectArea("sysfirm");
    addRow({{"VN", Value::str("fA")}, {"VV", Value::str("WHOLESALER")}});
    xb::dbSelectArea("MASTER");
    struct Case {
        const char *stored, *keys, *chosen;
    } const cases[] = {
        {nullptr, "{Enter}", "0"},         {"", "{Enter}", "0"}, {"1", "{Enter}", "1"}, {"2", "{Enter}", "2"},
        {"0", "{Down}{Down}{Enter}", "2"},
    };
    for (const Case& c : cases) {
        const std::string label = c.stored ? std::string("stored [") + c.stored + "]" : "new party";
        kx::PartyEntry p;
        if (c.stored) p.vref = c.stored;
        rec.shots.clear();
        bool done = false;
        ASSERT_TRUE(h.run({{"TCS and TDS heads", "{Enter}{Enter}"},
                           {"city", "A0001{Enter}"},
                           {"PIN: six figures fill the field", "400001"},
                           {"dealer type", "A"},
                           {"district", "{Enter}"},
                           {"ECC, regular item group, general and cash discount", "{Enter}{Enter}{Enter}{Enter}"},
                           {"bill reference", c.keys}},
                          [&] { done = kx::MCPRG1A(p); }))
            << h.stoppedAt();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        ASSERT_TRUE(done) << label;
        EXPECT_EQ(p.city, "A0001");
        EXPECT_EQ(p.pin, "400001");
        EXPECT_EQ(p.vref, c.chosen) << label;
        bool apart = false, asked = false;
        for (const kxtest::Shot& shot : rec.shots) {
            apart = apart || (shot.text(6, 3, 4) == "City" && shot.text(6, 23, 5) == "A0001" &&
                              shot.text(6, 42, 3) == "PIN" && shot.text(6, 61, 6) == "400001");
            asked = asked || shot.text(13, 3, 14) == "Bill reference";
        }
        EXPECT_TRUE(apart) << label;
        EXPECT_TRUE(asked) << label;
    }
}

}  // namespace
