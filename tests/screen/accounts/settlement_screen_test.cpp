// The bill-wise dialog of one bill: a receipt picked, part of it by F2, a paid part without a
// voucher, rows removed one by one or all, Esc leaving the books as they were; and the view of a
// note's adjustments.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "accounts/procs.h"
#include "accounts/settlement.h"
#include "accounts/settlement_screen.h"
#include "runtime/sys/paths.h"
#include "runtime/vars/procs.h"
#include "screen_harness.h"
#include "shots.h"
#include "unit/accounts/settlement_fixture.h"

namespace {

using xb::Value;

// Fixture for the bill-wise dialog. On top of the party books it registers the accounts procs,
// makes bill B000001 of 1000 on day 1 and a receipt of 600 on day 2. Each test reads the dialog's
// result back through rowsOf and header.
class BillSettlement : public kxtest::PartyBooks {
protected:
    // The key receipt() returned for the 600 receipt; every settled row whose TVR starts with 'T'
    // must carry exactly this key.
    std::string receiptKey;
    void SetUp() override {
        PartyBooks::SetUp();
        // A fatal failure in the base SetUp leaves no books to add to, so the bill and receipt are
        // not made.
        if (HasFatalFailure()) return;
        kx::registerAccountsProcs();
        bill("B000001", dayOf(1), 1000);
        receiptKey = receipt(600, dayOf(2));
    }
    // Snapshot of the raw bytes of bpaid, btemp and trans, keyed by table name. Two equal
    // snapshots show that nothing was written to any of the three files between them.
    std::map<std::string, std::string> books() const {
        std::map<std::string, std::string> out;
        for (const char* t : {"bpaid", "btemp", "trans"}) {
            // The file is read in binary mode, so no newline translation can make two identical
            // files compare unequal.
            std::ifstream in(xb::hostPath(firm + "\\" + t + ".dbf"), std::ios::binary);
            out[t] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return out;
    }
};

// Each case types its keys into the dialog of AB000001 and then checks the rows, each row's status
// BTE, the bill header's BTE and its open amount BTOT1. With the bill at 1000: picking the 600
// receipt leaves 400; F2 takes 250 of it and leaves 750; the receipt plus an unvouchered 400
// leaves 0 with status "0"; removing every row gives back 1000 with status "2".
TEST_F(BillSettlement, RowsArePickedRemovedAndSaved) {
    struct Case {
        const char* name;
        std::string keys;
        std::vector<std::pair<char, double>> rows;  // the first letter of each row's TVR and its amount
        const char* status;
        double open;
    };
    const std::vector<Case> cases = {
        {"the receipt picked", "{Enter}{Down}{Enter}{F3}", {{'T', 600}}, "1", 400},
        {"part of it by F2", "{F2}250{Enter}{Enter}{Down}{Enter}{F3}", {{'T', 250}}, "1", 750},
        {"the receipt, then the rest without a voucher",
         "{Enter}{Down}{Enter}{Home}{Enter}{Enter}X{F3}",
         {{'T', 600}, {'x', 400}},
         "0",
         0},
        {"picked and removed again", "{Enter}{Down}{Enter}{Del}{F3}", {}, "2", 1000},
        {"all removed by F8", "{Enter}{Down}{Enter}{F8}A{F3}", {}, "2", 1000},
    };
    // saveBillRows with an empty list clears the bill's rows, so the cases do not build on one
    // another.
    for (const Case& c : cases) {
        // Each case starts from the bill unpaid.
        kx::saveBillRows("A", "B000001", {});
        kxtest::ScreenHarness h;
        // The dialog is reached through callProc by the name VPAID, so this also exercises the
        // registration done in SetUp.
        h.run(c.keys, [] { xb::callProc("VPAID", {Value::str("AB000001"), Value::str("B000001")}); });
        // A key left over means the dialog closed before the case's keys were all used.
        EXPECT_EQ(h.keysLeft(), 0u) << c.name;
        const auto rows = rowsOf("AB000001");
        ASSERT_EQ(rows.size(), c.rows.size()) << c.name;
        for (size_t i = 0; i < rows.size(); ++i) {
            // Only the first letter of TVR is compared because the unvouchered row's key is not
            // fixed; 'T' rows are checked against receiptKey in full below.
            EXPECT_EQ(rows[i].text("TVR")[0], c.rows[i].first) << c.name;
            EXPECT_DOUBLE_EQ(rows[i].num("TAT"), c.rows[i].second) << c.name;
            EXPECT_EQ(rows[i].text("BTE"), c.status) << c.name;
            if (c.rows[i].first == 'T') {
                EXPECT_EQ(rows[i].text("TVR"), receiptKey) << c.name;
            }
        }
        // The header's status must agree with the status of every row checked above.
        EXPECT_EQ(header("B000001").text("BTE"), c.status) << c.name;
        EXPECT_DOUBLE_EQ(header("B000001").num("BTOT1"), c.open) << c.name;
    }
}

// One row of 600 is saved, removed with Del and then abandoned with Esc and Y. Every byte of the
// three tables must be as it was before the dialog opened.
TEST_F(BillSettlement, EscapeLeavesTheBooksAsTheyWere) {
    // The saved row has sequence "001" and takes all 600 of the receipt.
    kx::saveBillRows("A", "B000001", {{receiptKey, "001", 600}});
    const auto before = books();
    kxtest::ScreenHarness h;
    // Called directly rather than through callProc, which is the second way the tests reach the
    // same dialog.
    h.run("{Down}{Del}{Esc}Y", [] { kx::VPAID("AB000001", "B000001"); });
    EXPECT_EQ(h.keysLeft(), 0u);
    // The maps are compared whole, so a change to any one table fails the test.
    EXPECT_TRUE(books() == before);
}

// A row of 1000 already covers the whole bill, so trying to add a row must bring up the refusal.
// The bill number argument is empty here.
TEST_F(BillSettlement, APaidBillTakesNoMore) {
    kx::saveBillRows("A", "B000001", {{"x0000000", "001", 1000}});
    kxtest::ScreenHarness h;
    // The recorder keeps the screen at every key, so a message shown only briefly can still be
    // found after the dialog has closed.
    kxtest::KeyRecorder rec(h.term());
    h.run("{Enter}x{Esc}Y", [] { kx::VPAID("AB000001", ""); });
    EXPECT_EQ(h.keysLeft(), 0u);
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Total or more amount has been adjusted of  this bill"));
}

// Note B000009 of -300 has 200 of it adjusted against B000001 under key XB000009. Its dialog must
// show status "-", a balance of 100 (300 less 200) and the bill AB000001 it was adjusted against.
TEST_F(BillSettlement, ANoteShowsTheBillsItWasAdjustedAgainst) {
    bill("B000009", dayOf(3), -300);
    paid("A", "B000001", "XB000009", "000", 200);
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    h.run("{Esc}", [] { kx::VPAID("AB000009", "B000009"); });
    EXPECT_EQ(h.keysLeft(), 0u);
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Status of Cr/Dr note: -"));
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Balance:       100.00"));
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "AB000001"));
}

}  // namespace
