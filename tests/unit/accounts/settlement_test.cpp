// Bill-wise settlement: the one status rule, a receipt settled against two bills (posted, edited,
// cancelled and re-applied first in first out), the documents still open for a bill, a bill's rows
// replaced, a note's adjustments, and the narration number and Alt-key phrases of the entry.
#include "accounts/settlement.h"
#include "accounts/procs.h"
#include "accounts/rebuild.h"
#include "accounts/ventry.h"
#include "core/billstatus.h"
#include "core/taxheads.h"
#include "runtime/term/keys.h"
#include "runtime/vars/procs.h"
#include "settlement_fixture.h"

namespace {

using kxtest::Seen;
using xb::Value;

// The worked figures: bills of 6,000 and 7,000, a receipt of 10,000 split 6,000 and 4,000, later
// edited to 9,000.
class Settlement : public kxtest::PartyBooks {
protected:
    // The worked example: party P9001 (opening 0) owes bills of 6,000.00 and 7,000.00.
    void twoBills() {
        xb::dbSelectArea(std::string_view("master"));
        kx::SETORDER("MCE");
        ASSERT_TRUE(xb::dbSeek(Value::str("P9001"), 0));
        kx::RECLOCK();
        // The running balance is set to -(6000 + 7000) so that it agrees with the two unpaid bills
        // before any receipt.
        xb::fieldPut("MCB", Value::num(-13000));
        xb::dbCommit();
        kx::UN_LOCK();
        bill("0900001", dayOf(0), 6000);
        bill("0900002", dayOf(4), 7000);
    }
    // The receipt of 10,000.00 on the tenth day picking both bills; its key.
    std::string receiptOnBoth() {
        twoBills();
        voucher("n", dayOf(9));
        line("", "001", "P9001", 10000, "RECEIVED");
        // The tbpaid rows share ENT "001" with the receipt line, so both adjustments belong to
        // that line when the voucher is saved.
        adjust("001", "0900001", 6000);
        adjust("001", "0900002", 4000);
        kx::saveVoucher(false);
        return kx::rs::STVR.text();
    }
    static void adjust(const char* ent, const char* billKey, double amount) {
        add("tbpaid", {{"ENT", Value::str(ent)},
                       {"BILLCODE", Value::str("A")},
                       {"BBN", Value::str(billKey)},
                       {"TAT", Value::num(amount)}});
    }
    void expectBill(const char* key, const char* status, double open) {
        const Seen h = header(key);
        EXPECT_EQ(h.text("BTE"), status) << key;
        EXPECT_DOUBLE_EQ(h.num("BTOT1"), open) << key;
    }
};

// Each case is a bill, its rows and the BTE and open amount expected after refreshBillStatus. Rows
// against T9999999, which has no voucher, are ignored. A cash bill (BCE "1") counts as paid
// whatever its rows say. Totals of 0 or below count as paid. A shortfall of 0.0000001 counts as
// paid.
TEST_F(Settlement, OneStatusRule) {
    const std::string key = receipt(1000, dayOf(1));
    struct Case {
        const char* name;
        double total;
        const char* bce;
        std::vector<std::pair<std::string, double>> rows;  // TVR + ENT, amount
        const char* status;
        double open;
    } cases[] = {
        {"paid in two", 1000, "0", {{key + "001", 400}, {"x0260101001", 600}}, "0", 0},
        {"part paid", 1000, "0", {{key + "001", 400}}, "1", 600},
        {"unpaid", 1000, "0", {}, "2", 1000},
        {"voucher line removed", 1000, "0", {{"T9999999001", 400}}, "2", 1000},
        {"note used as the credit", 1000, "0", {{"X0000077000", 250}}, "1", 750},
        {"cash bill without rows", 500, "1", {}, "0", 0},
        {"cash bill with a row", 500, "1", {{key + "001", 100}}, "0", 0},
        {"total 0", 0, "0", {}, "0", 0},
        {"credit note", -1180, "0", {}, "0", 0},
        {"residue", 1000, "0", {{key + "001", 1000 - 0.0000001}}, "0", 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        char bbn[8];
        // Keys run 0800001, 0800002 and so on. Seven characters plus the NUL fill bbn[8].
        std::snprintf(bbn, sizeof bbn, "08%05d", ++n);
        bill(bbn, dayOf(0), c.total, c.bce);
        for (const auto& [line, amount] : c.rows)
            paid("A", bbn, line.substr(0, 8).c_str(), line.substr(8).c_str(), amount);
        kx::refreshBillStatus("A", bbn);
        expectBill(bbn, c.status, c.open);
        EXPECT_EQ(header(bbn).text("BTE"), c.status) << c.name;
    }
}

TEST_F(Settlement, AReceiptSettlesTwoBillsAndIsEditedAndCancelled) {
    const std::string key = receiptOnBoth();

    const auto r1 = rowsOf("A0900001"), r2 = rowsOf("A0900002");
    ASSERT_EQ(r1.size(), 1u);
    ASSERT_EQ(r2.size(), 1u);
    EXPECT_EQ(r1[0].text("TVR") + r1[0].text("ENT"), key + "001");
    EXPECT_DOUBLE_EQ(r1[0].num("TAT"), 6000);
    EXPECT_DOUBLE_EQ(r2[0].num("TAT"), 4000);
    expectBill("0900001", "0", 0);
    expectBill("0900002", "1", 3000);
    // The balance is -13000 + 10000 = -3000.
    EXPECT_DOUBLE_EQ(balance("P9001"), -3000);
    bool cashSeen = false;
    // The cash totals for day 9 are expected to show the receipt's 10,000 as a debit.
    for (const Seen& t : totals("cash1", "0ACASH"))
        if (t.text("DTE") == dayOf(9)) {
            cashSeen = true;
            EXPECT_DOUBLE_EQ(t.num("DRAT"), 10000);
        }
    EXPECT_TRUE(cashSeen);
    for (const Seen& t : where("trans", "TVR", key)) EXPECT_EQ(t.text("TTE1"), "1");
    {
        xb::dbSelectArea(std::string_view("btemp"));
        double closing = 0, opening = 0, openPend = 0, closePend = 0;
        kx::PENDCALC("P9001", closing, opening, openPend, closePend);
        // Only bill 2's open 3,000 remains pending.
        EXPECT_DOUBLE_EQ(closePend, 3000);
    }
    // The receipt's 10,000 is fully used by the 6,000 and 4,000 adjustments, so nothing of it is
    // left open.
    EXPECT_DOUBLE_EQ(kx::documentOpen(key, "001"), 0);

    // Changed to 9,000.00 with the second bill re-adjusted to 3,000.00.
    emptyBuffer();
    line(key.c_str(), "001", "P9001", 9000, "RECEIVED");
    adjust("001", "0900001", 6000);
    adjust("001", "0900002", 3000);
    kx::rs::STVR.set(Value::str(key));
    // Saving with true over the same STVR edits the receipt in place. The key stays the same and
    // bill 2's row is replaced, so bill 2 is open 7000 - 3000 = 4000.
    kx::saveVoucher(true);
    EXPECT_EQ(kx::rs::STVR.text(), key);
    expectBill("0900001", "0", 0);
    expectBill("0900002", "1", 4000);
    EXPECT_DOUBLE_EQ(balance("P9001"), -4000);
    EXPECT_EQ(rowsOf("A0900002").size(), 1u);

    // Cancelled: both bills open again.
    kx::cancelVoucher(key);
    expectBill("0900001", "2", 6000);
    expectBill("0900002", "2", 7000);
    EXPECT_DOUBLE_EQ(balance("P9001"), -13000);
    EXPECT_TRUE(rowsOf("A0900001").empty());
    EXPECT_TRUE(where("trans", "TVR", key).empty());
}

TEST_F(Settlement, AnEditThatDropsABillOpensIt) {
    const std::string key = receiptOnBoth();
    emptyBuffer();
    line(key.c_str(), "001", "P9001", 6000, "RECEIVED");
    adjust("001", "0900001", 6000);
    kx::rs::STVR.set(Value::str(key));
    // Bill 2 has no adjustment in the edited receipt, so its old row is removed and the bill
    // returns to unpaid at 7,000.
    kx::saveVoucher(true);
    expectBill("0900002", "2", 7000);
    EXPECT_TRUE(rowsOf("A0900002").empty());
}

TEST_F(Settlement, AReceiptReappliedFirstInFirstOutGivesTheSameRows) {
    twoBills();
    const std::string key = receipt(10000, dayOf(9));
    // Applying the same 10,000 first in first out must give the same rows and statuses as the
    // manual split.
    kx::PENDCHK0("P9001", 2);
    const auto r1 = rowsOf("A0900001"), r2 = rowsOf("A0900002");
    ASSERT_EQ(r1.size(), 1u);
    ASSERT_EQ(r2.size(), 1u);
    EXPECT_EQ(r1[0].text("TVR") + r1[0].text("ENT"), key + "001");
    EXPECT_EQ(r2[0].text("TVR") + r2[0].text("ENT"), key + "001");
    EXPECT_DOUBLE_EQ(r1[0].num("TAT"), 6000);
    EXPECT_DOUBLE_EQ(r2[0].num("TAT"), 4000);
    expectBill("0900001", "0", 0);
    expectBill("0900002", "1", 3000);
}

// The receipt of 500 is given 300 on bill 2, which leaves 200 of it open and bill 2 open 700. The
// -300 note is open as X0900003000. The cash bill is listed as X0900004.
TEST_F(Settlement, DocumentsStillOpenForABill) {
    bill("0900001", dayOf(0), 1000);
    bill("0900002", dayOf(0), 1000);
    bill("0900003", dayOf(2), -300);      // a credit note
    bill("0900004", dayOf(3), 250, "1");  // a cash bill counts as paid money
    const std::string key = receipt(500, dayOf(1));
    ASSERT_TRUE(kx::saveBillRows("A", "0900002", {{key, "001", 300}}));
    const auto docs = kx::openDocuments("P9001", "A");
    ASSERT_EQ(docs.size(), 3u);
    EXPECT_EQ(docs[0].tvr + docs[0].ent, key + "001");
    EXPECT_DOUBLE_EQ(docs[0].open, 200);  // 500 less 300 adjusted elsewhere
    EXPECT_EQ(docs[1].tvr + docs[1].ent, "X0900003000");
    EXPECT_DOUBLE_EQ(docs[1].open, 300);
    EXPECT_EQ(docs[2].tvr, "X0900004");
    expectBill("0900002", "1", 700);

    // A bill's rows replaced: the note and a paid part without voucher.
    const kx::SettlementRow free = kx::withoutVoucher("A", "20261213", 100);
    EXPECT_EQ(free.tvr + free.ent, "x0261213001");
    // The note's 300 and the free 100 on bill 1 leave 1000 - 400 = 600 open and use the whole
    // note. Every row is expected to carry the bill's BTE of "1".
    ASSERT_TRUE(kx::saveBillRows("A", "0900001", {{"X0900003", "000", 300}, free}));
    expectBill("0900001", "1", 600);
    EXPECT_DOUBLE_EQ(kx::documentOpen("X0900003", "000"), 0);
    for (const Seen& r : rowsOf("A0900001")) EXPECT_EQ(r.text("BTE"), "1");

    // Removing the rows puts the note back with its amount.
    ASSERT_TRUE(kx::saveBillRows("A", "0900001", {}));
    EXPECT_DOUBLE_EQ(kx::documentOpen("X0900003", "000"), 300);
    expectBill("0900001", "2", 1000);
    EXPECT_FALSE(kx::saveBillRows("A", "0999999", {}));

    // Where the note went.
    kx::saveBillRows("A", "0900001", {{"X0900003", "000", 120}});
    // After 120 of the 300 note is used on bill 1, noteUse is expected to report a balance of 180,
    // with the bill key in the row's ent.
    const kx::NoteUse use = kx::noteUse("A", "0900003");
    EXPECT_DOUBLE_EQ(use.amount, 300);
    EXPECT_DOUBLE_EQ(use.balance, 180);
    ASSERT_EQ(use.rows.size(), 1u);
    EXPECT_EQ(use.rows[0].ent, "0900001");
}

// The number before the closing period goes up by one and keeps its width when it has leading
// zeros ("009" becomes "010"). It grows when it carries ("99" becomes "100"). Text without that
// closing number comes back unchanged.
TEST(VoucherEntryText, NarrationNumberRaised) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"CHEQUE 12.", "CHEQUE 13."},
        {"CHEQUE 99.", "CHEQUE 100."},
        {"CHEQUE 009.", "CHEQUE 010."},
        {"BY CASH.", "BY CASH."},
        {"CHEQUE 12", "CHEQUE 12"},
        {"", ""},
        {"A NARRATION OF FORTY CHARACTERS AT 9999.", "A NARRATION OF FORTY CHARACTERS AT 1000."},
    };
    for (const Case& c : cases) EXPECT_EQ(kx::INCR_NO(c.in), c.out) << c.in;
    // For the forty-character narration the expected text is "1000." and the length stays at
    // forty.
    EXPECT_EQ(kx::INCR_NO("A NARRATION OF FORTY CHARACTERS AT 9999.").size(), 40u);
}

TEST(VoucherEntryText, AltKeyPhraseCodes) {
    // The expected code is the prefix passed in followed by the phrase key's letter or digit. Key
    // codes that are not phrase keys give a single space.
    EXPECT_EQ(kx::altKeyCode(272, "4"), "4Q");  // Alt-Q
    EXPECT_EQ(kx::altKeyCode(289, "4"), "4F");  // Alt-F (Alt-D is not a phrase key)
    EXPECT_EQ(kx::altKeyCode(306, "p"), "pM");
    EXPECT_EQ(kx::altKeyCode(376, "4"), "41");
    EXPECT_EQ(kx::altKeyCode(385, "4"), "40");
    EXPECT_EQ(kx::altKeyCode(288, "4"), " ");  // Alt-D
    EXPECT_EQ(kx::altKeyCode('A', "4"), " ");
}

// ALTKEY with "0" binds the phrase keys to ALTKEY1 and with "1" frees them. Alt-D is never bound.
// The earlier bindings of Alt-Q and Alt-D are saved and put back at the end so later tests find
// them as before.
TEST(VoucherEntryText, AltKeyBindsAndFreesThePhraseKeys) {
    kx::registerAccountsProcs();
    const xb::Value altQ = xb::getKey(272), altD = xb::getKey(288);
    xb::callProc("ALTKEY", {xb::Value::str("0"), xb::Value::str(""), xb::Value::str("4")});
    EXPECT_EQ(xb::getKey(272).isStr() ? xb::getKey(272).s() : "", "ALTKEY1");  // Alt-Q
    EXPECT_EQ(xb::getKey(385).isStr() ? xb::getKey(385).s() : "", "ALTKEY1");  // Alt-0
    EXPECT_TRUE(xb::getKey(288).isNil());                                      // Alt-D stays free
    xb::callProc("ALTKEY", {xb::Value::str("1"), xb::Value::str(""), xb::Value::str("4")});
    EXPECT_TRUE(xb::getKey(272).isNil());
    EXPECT_TRUE(xb::getKey(385).isNil());
    xb::setKey(272, altQ);
    xb::setKey(288, altD);
}

}  // namespace
