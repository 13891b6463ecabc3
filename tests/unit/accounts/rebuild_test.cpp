// Rebuilding a party's bill status: from the rows, first in first out, the balancing opening
// bill, pending bills of posting lines, the next voucher-made serial and the opening bills.
#include "accounts/rebuild.h"
#include "core/billstatus.h"
#include "settlement_fixture.h"

namespace {

using kxtest::Seen;
using xb::Value;

class Rebuild : public kxtest::PartyBooks {};

// Bills of 100 on day 0 and 200 on day 30 meet a receipt of 150 on day 40. First in first out puts
// 100 on the older bill, which leaves it BTE "0" with 0 open. The remaining 50 goes to the newer
// bill, which leaves it BTE "1" with 200 - 50 = 150 open.
TEST_F(Rebuild, FirstInFirstOutAppliesAReceiptToTheOldestBills) {
    bill("0900001", dayOf(0), 100);
    bill("0900002", dayOf(30), 200);
    const std::string key = receipt(150, dayOf(40));
    kx::PENDCHK0("P9001", 2);
    const Seen b1 = header("0900001"), b2 = header("0900002");
    EXPECT_EQ(b1.text("BTE"), "0");
    EXPECT_DOUBLE_EQ(b1.num("BTOT1"), 0);
    EXPECT_EQ(b2.text("BTE"), "1");
    EXPECT_DOUBLE_EQ(b2.num("BTOT1"), 150);
    const auto r1 = rowsOf("A0900001"), r2 = rowsOf("A0900002");
    ASSERT_EQ(r1.size(), 1u);
    ASSERT_EQ(r2.size(), 1u);
    EXPECT_DOUBLE_EQ(r1[0].num("TAT"), 100);
    EXPECT_DOUBLE_EQ(r2[0].num("TAT"), 50);
    // The settlement row points back at the receipt's key plus its line serial "001".
    EXPECT_EQ(r1[0].text("TVR") + r1[0].text("ENT"), key + "001");

    // Run again: the same rows, not twice as many.
    kx::PENDCHK0("P9001", 2);
    // A second rebuild has to replace the rows rather than add to them, so each bill still has one
    // row and the open amount is unchanged.
    EXPECT_EQ(rowsOf("A0900001").size(), 1u);
    EXPECT_EQ(rowsOf("A0900002").size(), 1u);
    EXPECT_DOUBLE_EQ(header("0900002").num("BTOT1"), 150);
}

// The bill of -400 is a credit note of the same party. It is applied to the older bill, leaving
// 1000 - 400 = 600 open.
TEST_F(Rebuild, ANoteIsUsedAsTheCreditUnderLineZero) {
    bill("0900001", dayOf(0), 1000);
    bill("0900002", dayOf(5), -400);  // a credit note of the party
    kx::PENDCHK0("P9001", 2, "0");
    const auto r = rowsOf("A0900001");
    ASSERT_EQ(r.size(), 1u);
    // The note's row carries TVR "X" plus the note's own bill key, with line serial "000".
    EXPECT_EQ(r[0].text("TVR") + r[0].text("ENT"), "X0900002000");
    EXPECT_DOUBLE_EQ(header("0900001").num("BTOT1"), 600);
}

// Bill 1 gets 400 from the posted receipt. Bill 2 has a row of 400 against T0999999, which has no
// voucher, and a row of 100 against an x-key. With 1 as the second argument the expected figures
// come only from rows that count. Bill 2 is open 1000 - 100 = 900 because the orphan row is
// ignored. Bill 3 has no rows and stays unpaid at 1000.
TEST_F(Rebuild, StatusFromRowsCountsOnlyVouchersThatStillExist) {
    bill("0900001", dayOf(0), 1000);
    bill("0900002", dayOf(0), 1000);
    bill("0900003", dayOf(0), 1000);
    const std::string key = receipt(400, dayOf(1));
    paid("A", "0900001", key.c_str(), "001", 400);
    paid("A", "0900002", "T0999999", "001", 400);  // its voucher line is gone
    paid("A", "0900002", "x0260401", "001", 100);
    kx::PENDCHK0("P9001", 1);
    struct Case {
        const char* key;
        const char* status;
        double open;
    } cases[] = {{"0900001", "1", 600}, {"0900002", "1", 900}, {"0900003", "2", 1000}};
    for (const Case& c : cases) {
        EXPECT_EQ(header(c.key).text("BTE"), c.status) << c.key;
        EXPECT_DOUBLE_EQ(header(c.key).num("BTOT1"), c.open) << c.key;
    }
}

// P9002 has an opening balance of -500 but only 300 in bills, so PENDOLD0 is expected to add a
// bill flagged "*" for the difference of 200. That bill is dated the day before the year start, is
// unpaid (BTE "2"), and takes the next key *000002.
TEST_F(Rebuild, ABalancingOpeningBillMakesUpTheOpeningBalance) {
    party("P9002", -500);
    bill("*000001", dayOf(-30), 300, "0", "btemp", "P9002");
    kx::PENDOLD0("P9002");
    std::vector<Seen> made;
    for (Seen& s : where("btemp", "BSC", "P9002"))
        if (s.text("OPNGFLG") == "*") made.push_back(s);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_DOUBLE_EQ(made[0].num("BTOT"), 200);
    EXPECT_EQ(made[0].text("BDE"), dayOf(-1));
    EXPECT_EQ(made[0].text("BTI"), "0");
    EXPECT_EQ(made[0].num("BNK"), 0);
    EXPECT_EQ(made[0].text("BTE"), "2");
    EXPECT_EQ(made[0].text("BBN"), "*000002");

    // Run again: still one balancing bill.
    kx::PENDOLD0("P9002");
    int count = 0;
    for (const Seen& s : where("btemp", "BSC", "P9002")) count += s.text("OPNGFLG") == "*";
    EXPECT_EQ(count, 1);

    // A creditor's on the purchase side.
    party("P9003", 700);
    kx::PENDOLD0("P9003");
    const auto p = where("pbtemp", "BSC", "P9003");
    ASSERT_EQ(p.size(), 1u);
    EXPECT_DOUBLE_EQ(p[0].num("BTOT"), 700);
    EXPECT_EQ(xb::rtrim(p[0].text("BNK2")), "0");
    EXPECT_EQ(p[0].text("VTYPE"), "0");
    EXPECT_EQ(p[0].text("OPNGFLG"), "*");
}

TEST_F(Rebuild, NextVoucherMadeSerial) {
    xb::dbSelectArea(std::string_view("btemp"));
    // The expected value compares six-digit strings, so string order matches numeric order here.
    const std::string before = kx::GETLASTBBN();
    bill("*000041", dayOf(0), 10);
    // After *000041 the expected result is its six-digit tail plus one, 000042, unless an earlier
    // bill already gives a larger value.
    EXPECT_EQ(kx::GETLASTBBN(), before > "000041" ? before : "000042");
    bill("9999990", dayOf(0), 10);
    // The tail of 9999990 is 999990, so the expected result is 999991.
    EXPECT_EQ(kx::GETLASTBBN(), "999991");
}

// The voucher line pays -250 to P9001. PENDMARK("A") on that trans record is expected to write
// TVR2 as "A*..." and to make a btemp bill of 250, marked BTI "*" and dated the voucher's day.
TEST_F(Rebuild, APendingMarkMakesABillOfADebitLine) {
    emptyBuffer();
    voucher("n", dayOf(3));
    line("", "001", "P9001", -250, "PAID");
    kx::TTRANS();
    const auto l = where("trans", "TCE", "P9001");
    ASSERT_EQ(l.size(), 1u);
    xb::dbSelectArea(std::string_view("trans"));
    xb::dbGoTo(l[0].rec);
    kx::PENDMARK("A");
    const std::string link = where("trans", "TCE", "P9001")[0].text("TVR2");
    ASSERT_EQ(link.substr(0, 2), "A*");
    // Dropping the bill code "A" leaves the "*" key of the bill that was made.
    const Seen b = header(link.substr(1).c_str());
    EXPECT_DOUBLE_EQ(b.num("BTOT"), 250);
    EXPECT_EQ(b.text("BTI"), "*");
    EXPECT_EQ(b.text("BDE"), dayOf(3));
    // Marked again: the same bill.
    xb::dbSelectArea(std::string_view("trans"));
    xb::dbGoTo(l[0].rec);
    // Marking the same record again must reuse the linked bill: TVR2 is unchanged and P9001 still
    // has only one btemp bill.
    kx::PENDMARK("A");
    EXPECT_EQ(where("trans", "TCE", "P9001")[0].text("TVR2"), link);
    EXPECT_EQ(where("btemp", "BSC", "P9001").size(), 1u);
}

// A credit line with TVR2 "B" is expected to come back linked as "B*..." to a pbtemp bill. A
// rebuild of both sides (2) must keep both the link and that bill.
TEST_F(Rebuild, BothSidesKeepEachOthersPendingMarks) {
    // A credit line marked pending makes a purchase-side bill of the party.
    emptyBuffer();
    voucher("n", dayOf(3));
    line("", "001", "P9001", 400, "ADVANCE", {{"TVR2", Value::str("B")}});
    kx::TTRANS();
    const std::string link = where("trans", "TCE", "P9001")[0].text("TVR2");
    ASSERT_EQ(link.substr(0, 2), "B*");
    kx::PENDCHK0("P9001", 2);
    EXPECT_EQ(where("trans", "TCE", "P9001")[0].text("TVR2"), link);
    EXPECT_EQ(where("pbtemp", "BBN", link.substr(1)).size(), 1u);

    // Rebuilding the sale side alone turns the party into a debtor: the purchase-side bill goes.
    kx::PENDCHK0("P9001", 2, "0");
    EXPECT_TRUE(where("pbtemp", "BBN", link.substr(1)).empty());
}

// The opening bill has an amount of 1000 and a balance of 600, so it is expected to get one paid
// row of 1000 - 600 = 400 and BTE "1". The row's TVR is "x" followed by the date without its first
// digit, for example 20250331 gives x0250331.
TEST_F(Rebuild, OpeningBillsKeepOnePaidPartRow) {
    kx::OpeningBill b;
    b.series = "1";
    b.number = 17;
    b.date = dayOf(-1);
    b.amount = 1000;
    b.balance = 600;
    const std::string key = kx::saveOpeningBill("P9001", "A", b);
    ASSERT_EQ(key.substr(0, 1), "*");
    b.key = key;
    // The second save passes the returned key, so it updates the same bill, and there is still
    // only one row.
    kx::saveOpeningBill("P9001", "A", b);  // saved twice
    const auto rows = rowsOf("A" + key);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].num("TAT"), 400);
    EXPECT_EQ(rows[0].text("ENT"), "001");
    EXPECT_EQ(rows[0].text("TVR"), "x" + dayOf(-1).substr(1));
    EXPECT_EQ(header(key.c_str()).text("BTE"), "1");
    EXPECT_DOUBLE_EQ(header(key.c_str()).num("BTOT1"), 600);

    // An amount of 0 removes the bill and its rows.
    b.amount = 0;
    // With an amount of 0 the save deletes the bill and its rows instead of writing them.
    kx::saveOpeningBill("P9001", "A", b);
    EXPECT_TRUE(where("btemp", "BBN", key).empty());
    EXPECT_TRUE(rowsOf("A" + key).empty());
}

TEST_F(Rebuild, OpeningKeysCountOnFromTheRecordCount) {
    xb::dbSelectArea(std::string_view("btemp"));
    kx::SETORDER("BBN");
    // n is read before the bill below is added, so both expected keys carry the number n + 2.
    const uint32_t n = xb::lastRec();
    // Sixteen bytes hold "*", up to seven digits and the terminating NUL.
    char want[16];
    std::snprintf(want, sizeof want, "*%06u", n + 1);
    bill(want, dayOf(-2), 5);  // the key the count gives is taken: the next one
    xb::dbSelectArea(std::string_view("btemp"));
    kx::SETORDER("BBN");
    std::snprintf(want, sizeof want, "*%06u", n + 2);
    EXPECT_EQ(kx::openingKey(false), want);
    std::snprintf(want, sizeof want, "*%07u", n + 2);
    // With true the expected key has the same number written as seven digits instead of six.
    EXPECT_EQ(kx::openingKey(true), want);
}

}  // namespace
