// Interest on overdue bills: the worked example (rate 18, basis 365, credit 30 days, a bill of
// 10,000.00 of 1 April, 4,000.00 paid on 15 May, sheet of 30 June), the slab chosen for a bill, the
// cash sheet's voucher and settlement, Del reversing it, pending sheets, and two nodes putting one
// bill on sheets at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "backoffice/interest.h"
#include "backoffice/procs.h"
#include "billing/voucher_hook.h"
#include "core/fields.h"
#include "core/locking.h"
#include "format_lines.h"
#include "masters/rates.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "support/nodes.h"
#include "unit/accounts/settlement_fixture.h"

namespace {

using xb::Value;
namespace od = kx::overdue;

// Fixture for the overdue-interest tests: each test starts with the interest account E9001 in
// master and one bill of 10,000.00 dated d1, series "A", number 901, so the sheets and messages
// show it as "A-901".
class OverdueInterest : public kxtest::PartyBooks {
protected:
    const char* kBill = "0009001";
    void SetUp() override {
        PartyBooks::SetUp();
        // PartyBooks::SetUp may stop on a failed assertion; going on would open tables and write
        // rows on a half-built firm.
        if (HasFatalFailure()) return;
        openSheetTables();
        add("master", {{"MCE", Value::str("E9001")}, {"MNE", Value::str("INTEREST")}});
        interestBill(kBill, d1, 10000, 901);
    }
    void openSheetTables() {
        open("irate");
        for (const char* t : {"ihtemp", "ibtemp", "ibills"}) open(t);
    }
    // Makes a plain bill with bill(), then puts the series and number on btemp's current record
    // under a record lock, committing before unlocking.
    static void interestBill(const char* key, const std::string& date, double total, double number) {
        bill(key, date, total);
        xb::dbSelectArea(std::string_view("btemp"));
        kx::RECLOCK();
        xb::fieldPut("BTI", Value::str("A"));
        xb::fieldPut("BNK", Value::num(number));
        xb::dbCommit();
        xb::dbUnlock();
    }
    // The slab of the worked example: 18 % a year on a 365-day basis, 30 days of credit, interest
    // posted to E9001 on ledger "1"; amount is the start amount, which storeSlab keeps divided by
    // 100 (10000 is stored as 100.00).
    static kx::RateSlab slab(const char* party, const std::string& from, double amount = 0) {
        kx::RateSlab s;
        s.party = party, s.from = from, s.amount = amount, s.rate = 18, s.yearDays = 365, s.grace = 30;
        s.account = "E9001", s.ledger = "1";
        return s;
    }
    // 4,000.00 received on 15 May and settled against the bill.
    void payPart() {
        // With d1 as 1 April, dayOf(44) is 15 May, so the receipt lands 14 days after the due date
        // of 1 May.
        const std::string tvr = receipt(4000, dayOf(44));
        paid("A", kBill, tvr.c_str(), "001", 4000);
        // Settling alone leaves the bill's status as it was; the refresh lets billForSheet see the
        // 6,000.00 still unpaid.
        kx::refreshBillStatus("A", kBill);
    }
    // A cash sheet (mode "0") dated dayOf(90), 30 June, for the one bill; billForSheet must
    // succeed before the bill is pushed, and the slab's values are taken only once the bill is on
    // the sheet.
    od::Sheet cashSheet() {
        od::Sheet s;
        s.series = "A", s.date = dayOf(90), s.party = "P9001", s.head = "E9001", s.ledger = "1", s.mode = "0";
        od::SheetBill b;
        EXPECT_EQ(od::billForSheet(kBill, s.date, b), "");
        s.bills.push_back(b);
        od::takeSlabValues(s);
        return s;
    }
    // Sorting makes the comparison independent of the order the voucher rows were written; amounts
    // are formatted 13.2 and trimmed, as in "P9001 -205.15".
    static std::vector<std::string> voucherLines(const std::string& tvr) {
        std::vector<std::string> out;
        for (const auto& r : where("trans", "TVR", tvr))
            out.push_back(r.text("TCE") + " " + xb::alltrim(xb::strNum(r.num("TAT"), 13, 2)));
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(OverdueInterest, TheWorkedExample) {
    ASSERT_TRUE(kx::storeSlab(slab("P9001", d1)));
    payPart();
    od::SheetBill b;
    ASSERT_EQ(od::billForSheet(kBill, dayOf(90), b), "");
    // Due date: bill date 1 April plus the slab's 30 days of credit gives dayOf(30), 1 May.
    EXPECT_EQ(b.due, dayOf(30));
    ASSERT_EQ(b.lines.size(), 2u);
    // Interest on the 4,000.00 paid 14 days late: 4000 x 18 % x 14 / 365 = 27.616, rounded to
    // 27.62.
    EXPECT_DOUBLE_EQ(b.lines[0].interest, 27.62);
    EXPECT_EQ(b.lines[0].days, 14);
    EXPECT_TRUE(b.lines[0].payment);
    EXPECT_DOUBLE_EQ(b.lines[1].paid, 6000);
    EXPECT_EQ(b.lines[1].days, 60);
    // The unpaid 6,000.00 runs from 1 May to the sheet's 30 June, 60 days: 6000 x 18 % x 60 / 365
    // = 177.53; 27.62 + 177.53 gives the bill's 205.15.
    EXPECT_DOUBLE_EQ(b.lines[1].interest, 177.53);
    EXPECT_FALSE(b.lines[1].payment);
    EXPECT_DOUBLE_EQ(b.interest, 205.15);
    EXPECT_DOUBLE_EQ(b.balance, 6000);
}

// The built-in layout of report "031" for a firm without a format: the worked example's bill with
// its two interest lines and the totals.
TEST_F(OverdueInterest, TheBuiltInSheetLayout) {
    ASSERT_TRUE(kx::storeSlab(slab("P9001", d1)));
    payPart();
    const od::Sheet s = cashSheet();
    const std::vector<std::string> lines = kx::sheetLines(s, "FIRM", "PARTY P9001");
    // Turns a yyyymmdd date into the dd/mm/yyyy form the layout prints.
    const auto d = [](const std::string& ymd) {
        return ymd.substr(6, 2) + "/" + ymd.substr(4, 2) + "/" + ymd.substr(0, 4);
    };
    char bill[120], first[120], rest[120];
    // The bill line: serial, date, "A-901", amount, due date, balance and interest; the next two
    // lines are the payment line (flag Y) and the unpaid rest (flag N).
    std::snprintf(bill, sizeof bill, "1   %-10s %-12s %12s %-10s %12s %10s", d(d1).c_str(), "A-901", "10000.00",
                  d(dayOf(30)).c_str(), "6000.00", "205.15");
    std::snprintf(first, sizeof first, "    %12s %-10s %5d %5d %7s %10s Y", "4000.00", d(dayOf(44)).c_str(), 14, 365,
                  "18.00", "27.62");
    std::snprintf(rest, sizeof rest, "    %12s %-10s %5d %5d %7s %10s N", "6000.00", d(dayOf(90)).c_str(), 60, 365,
                  "18.00", "177.53");
    ASSERT_EQ(lines.size(), 13u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "FIRM");
    EXPECT_EQ(lines[2], "Buyer : PARTY P9001 (P9001)");
    EXPECT_EQ(lines[3], "Rate  : 18.00 % per 365 days  Credit: 30 days");
    EXPECT_EQ(lines[8], bill);
    EXPECT_EQ(lines[9], first);
    EXPECT_EQ(lines[10], rest);
    // The total is balance plus interest: 6000.00 + 205.15 = 6205.15.
    EXPECT_EQ(lines[12], "Balance :      6000.00  Interest :       205.15  Total :      6205.15");
}

// A payment before the due date bears nothing; the slab's start amount is compared x 100; the
// general slab serves only when no slab of the party qualifies.
TEST_F(OverdueInterest, SlabsAndEarlyPayments) {
    kx::RateSlab s = slab("P9001", d1);
    // Paid in full on dayOf(20), before the due date dayOf(30): no overdue days, no interest and
    // no balance left.
    const od::Worked early = od::work(s, d1, "", 10000, {{dayOf(20), 10000}}, dayOf(90));
    ASSERT_EQ(early.lines.size(), 1u);
    EXPECT_EQ(early.lines[0].days, 0);
    EXPECT_DOUBLE_EQ(early.interest, 0);
    EXPECT_DOUBLE_EQ(early.balance, 0);

    kx::RateSlab general = slab("L0000", d1);
    general.rate = 12;
    ASSERT_TRUE(kx::storeSlab(general));
    kx::RateSlab big = slab("P9001", d1, 10000);  // stored 100.00
    big.rate = 24;
    ASSERT_TRUE(kx::storeSlab(big));
    // A bill of 10000 reaches the start amount of 100.00 x 100, so the party's 24 % slab applies;
    // at 9999 it does not, and the general slab L0000 at 12 % serves.
    EXPECT_DOUBLE_EQ(od::slabFor("P9001", d1, 10000)->rate, 24);
    EXPECT_DOUBLE_EQ(od::slabFor("P9001", d1, 9999)->rate, 12);
    kx::RateSlab later = slab("P9001", dayOf(10));
    later.rate = 30;
    ASSERT_TRUE(kx::storeSlab(later));
    EXPECT_DOUBLE_EQ(od::slabFor("P9001", dayOf(5), 9999)->rate, 12) << "a slab starting after the bill";
    EXPECT_DOUBLE_EQ(od::slabFor("P9001", dayOf(10), 9999)->rate, 30);
    kx::removeSlabs("L0000");
    // With the general slab gone nothing qualifies: the 24 % slab needs 10000 and the 30 % slab
    // starts after d1.
    EXPECT_FALSE(od::slabFor("P9001", d1, 9999).has_value());
}

// The cash sheet with bill-wise interest: the party credited with the balance and interest, the
// interest account with the interest, the party debited with it; the bill settled; Del reverses.
TEST_F(OverdueInterest, CashSheetPostsSettlesAndDelReverses) {
    ASSERT_TRUE(kx::storeSlab(slab("P9001", d1)));
    payPart();
    const double before = balance("P9001");
    od::Sheet s = cashSheet();
    ASSERT_EQ(od::saveSheet(s), "");
    // The sheet's key is seven characters, and its voucher is found under "T" plus that key.
    ASSERT_EQ(s.key.size(), 7u);
    const std::string tvr = "T" + s.key;
    // The party is credited with balance plus interest (6205.15) and debited with the interest,
    // the interest account credited with it; the party's net change is the 6000.00 balance.
    EXPECT_EQ(voucherLines(tvr), (std::vector<std::string>{"E9001 205.15", "P9001 -205.15", "P9001 6205.15"}));
    const auto texts = where("trans", "TVR", tvr);
    EXPECT_NEAR(balance("P9001"), before + 6000, 0.001);
    EXPECT_NEAR(balance("E9001"), 205.15, 0.001);
    // BTE "0" and a BTOT1 of zero show the bill settled by the sheet.
    EXPECT_EQ(header(kBill).text("BTE"), "0");
    EXPECT_DOUBLE_EQ(header(kBill).num("BTOT1"), 0);
    const std::optional<od::Sheet> stored = od::loadSheet(s.key);
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->bills.size(), 1u);
    EXPECT_DOUBLE_EQ(stored->bills[0].interest, 205.15);
    EXPECT_EQ(stored->bills[0].lines.size(), 2u);
    // On a sheet: refused on another.
    od::SheetBill again;
    // A bill already on a sheet is refused, the message naming the sheet's date as dd/mm/yyyy.
    EXPECT_EQ(od::billForSheet(kBill, dayOf(91), again), "Interest already calculated on bill no:A-901 on date " +
                                                             dayOf(90).substr(6, 2) + "/" + dayOf(90).substr(4, 2) +
                                                             "/" + dayOf(90).substr(0, 4));
    // Removing the sheet undoes all of it: voucher rows gone, party balance restored, 6000.00
    // outstanding again, and the bill free for a new sheet.
    od::removeSheet(s.key);
    EXPECT_TRUE(voucherLines(tvr).empty());
    EXPECT_NEAR(balance("P9001"), before, 0.001);
    EXPECT_DOUBLE_EQ(header(kBill).num("BTOT1"), 6000);
    EXPECT_FALSE(od::loadSheet(s.key).has_value());
    EXPECT_EQ(od::billForSheet(kBill, dayOf(91), again), "");
}

// A cheque sheet: the bank line of minus the cheque amount with the cheque's number.
TEST_F(OverdueInterest, ChequeSheetPostsItsBankLine) {
    ASSERT_TRUE(kx::storeSlab(slab("P9001", d1)));
    payPart();
    od::Sheet s = cashSheet();
    // Mode "1" is a cheque sheet; its bank line carries minus the cheque amount, here the full
    // 6205.15.
    s.mode = "1", s.bank = "A0001", s.cheque = "123456", s.chequeAmount = 6205.15;
    ASSERT_EQ(od::saveSheet(s), "");
    const std::string tvr = "T" + s.key;
    EXPECT_EQ(voucherLines(tvr),
              (std::vector<std::string>{"A0001 -6205.15", "E9001 205.15", "P9001 -205.15", "P9001 6205.15"}));
    EXPECT_EQ(od::loadSheet(s.key)->cheque, "123456");
}

// HIKE1D on the current bill: its lines into ibills0, the interest added, the unpaid rest, the
// slab's due date, interest account and ledger option in the run state.
TEST_F(OverdueInterest, Hike1dOnTheCurrentBill) {
    ASSERT_TRUE(kx::storeSlab(slab("P9001", d1)));
    payPart();
    // MTDE gives the date interest runs to, and btemp is positioned on the bill, because HIKE1D
    // works on the current bill.
    kx::rs::MTDE.setPublic(Value::date(xb::dateFromDtos(dayOf(90))));
    xb::dbSelectArea(std::string_view("btemp"));
    kx::SETORDER("BBN");
    ASSERT_TRUE(xb::dbSeek(Value::str(kBill), 0));
    double balance = 10000, interest = 1;
    // interest goes in as 1 and comes back 206.15, so HIKE1D adds to it; balance is replaced by
    // the unpaid 6000.
    kx::HIKE1D("P9001", d1, kBill, balance, interest);
    EXPECT_DOUBLE_EQ(balance, 6000);
    EXPECT_DOUBLE_EQ(interest, 206.15);
    EXPECT_EQ(xb::alltrim(xb::Var("MDUEDT").text()), dayOf(30));
    EXPECT_EQ(xb::alltrim(xb::Var("MIHEAD").text()), "E9001");
    EXPECT_EQ(xb::alltrim(xb::Var("MACCT").text()), "1");
    std::vector<std::string> lines;
    for (const auto& r : all("ibills0"))
        lines.push_back(r.text("PMTFLG") + " " + xb::alltrim(xb::strNum(r.num("ITOT"), 13, 2)));
    EXPECT_EQ(lines, (std::vector<std::string>{"Y 27.62", "N 177.53"}));
    // A second bill's lines are added to the first's.
    kx::HIKE1D("P9001", d1, kBill, balance, interest);
    EXPECT_EQ(all("ibills0").size(), 4u);
    // A second call adds another 205.15 (206.15 + 205.15 = 411.30) and two more ibills0 rows.
    EXPECT_DOUBLE_EQ(interest, 411.30);
}

// A pending sheet posts nothing, takes "P" + 6 digits, blocks its bills; stored again as cash it
// takes its voucher's key.
TEST_F(OverdueInterest, PendingSheets) {
    ASSERT_TRUE(kx::storeSlab(slab("P9001", d1)));
    const size_t rows = all("trans").size();
    od::Sheet s = cashSheet();
    // Mode "2" is pending: it takes a "P" key, writes no voucher rows and still blocks its bill
    // from another sheet.
    s.mode = "2";
    ASSERT_EQ(od::saveSheet(s), "");
    EXPECT_EQ(s.key, "P000001");
    EXPECT_EQ(all("trans").size(), rows);
    od::SheetBill b;
    EXPECT_NE(od::billForSheet(kBill, dayOf(91), b), "");
    interestBill("0009002", d1, 500, 902);
    od::Sheet second = s;
    second.bills.clear();
    ASSERT_EQ(od::billForSheet("0009002", s.date, b), "");
    second.bills.push_back(b);
    ASSERT_EQ(od::saveSheet(second), "");
    EXPECT_EQ(second.key, "P000002");
    od::Sheet paidNow = s;
    paidNow.mode = "0";
    // Saving with the pending key replaces that sheet: the new key starts with the cash prefix
    // "0", and the pending one no longer loads.
    ASSERT_EQ(od::saveSheet(paidNow, s.key), "");
    EXPECT_EQ(paidNow.key.substr(0, 1), "0");
    EXPECT_FALSE(od::loadSheet(s.key).has_value());
    EXPECT_EQ(voucherLines("T" + paidNow.key).size(), 3u);
}

// The sheet printed through a user format of report 031: a line a bill, a sub line an interest
// line, the totals.
TEST_F(OverdueInterest, TheSheetPrint) {
    ASSERT_TRUE(kx::storeSlab(slab("P9001", d1)));
    payPart();
    od::Sheet s = cashSheet();
    s.mode = "2";
    ASSERT_EQ(od::saveSheet(s), "");
    xb::HeadlessTerminal term;
    for (const char* t : {"area", "crforms", "chforms", "cvforms"}) open(t);
    kxtest::startFormatPrinting();
    kx::registerBackofficeProcs();
    designertest::writeFormat("031A", "H006+' '+H014+'/'+H015+'/'+H016",
                              "C001+' '+C003+' '+ALLTRIM(C004)+' '+ALLTRIM(C006)+' '+ALLTRIM(C007)",
                              "ALLTRIM(B006)+' '+ALLTRIM(B007)+' '+ALLTRIM(B008)");
    xb::dbSelectArea(std::string_view("crforms"));
    xb::dbSetOrder(0);
    // Walks crforms to the 031A format row by format code plus number, then marks its FHD4 under a
    // record lock.
    for (xb::dbGoTop(); !xb::eof() && kx::ftext("FCO") + kx::ftext("FNO") != "031A";) xb::dbSkip();
    ASSERT_FALSE(xb::eof());
    kx::RECLOCK();
    xb::fieldPut("FHD4", Value::str("S"));
    xb::dbCommit();
    xb::dbUnlock();
    xb::dbSelectArea(std::string_view("chforms"));
    // The chforms row 031AS holds the D-field expression printed once per interest line under each
    // bill line.
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("NN", Value::str("031AS"));
    xb::fieldPut("SEQ", Value::num(5));
    xb::fieldPut("NR", Value::num(1));
    xb::fieldPut("ND1", Value::str("D001+' '+ALLTRIM(D002)+D004+D007+' '+D008+D009"));
    xb::dbCommit();
    xb::dbUnlock();
    xb::dbSelectArea(std::string_view("ihtemp"));
    xb::dbSetOrder(2);
    // The print starts from ihtemp's current row, so it is positioned on the sheet's key first.
    ASSERT_TRUE(xb::dbSeek(Value::str(s.key), 0));
    std::vector<std::string> printed = designertest::printThroughEngine(root, "031A");
    for (std::string& l : printed) l = xb::alltrim(l);
    kxtest::endFormatPrinting();
    EXPECT_EQ(printed, (std::vector<std::string>{"PARTY P9001 18.00/365/ 30", "1 A-901 10000.00 6000.00 205.15",
                                                 "1 4000.00  14     27.62 YN", "2 6000.00  60    177.53 NY",
                                                 "6000.00 205.15 6205.15"}));
}

TEST(OverdueSheetFilter, TheSelectionsText) {
    struct Case {
        std::string from, to, series;
        std::vector<std::string> parties;
        std::string want;
    } cases[] = {
        {"", "", "", {}, ""},
        {"20260401", "20260630", "", {}, "BDE1>='20260401' .AND. BDE1<='20260630'"},
        {"", "", "ab", {}, "VTYPE$'AB'"},
        {"", "", "", {"S0001"}, "BSC$'S0001,'"},
        {"", "", "A'+x", {"S0'1"}, "VTYPE$'AX' .AND. BSC$'S01  ,'"},
    };
    // Empty selections give an empty filter; series letters are uppercased, each party is followed
    // by a comma, and quotes and "+" are dropped, "S0'1" padded to five as "S01  ".
    for (const Case& c : cases) EXPECT_EQ(od::sheetFilter(c.from, c.to, c.series, c.parties), c.want) << c.want;
}

// Two nodes put the same bill on pending sheets at once: one sheet holds it.
TEST_F(OverdueInterest, TwoNodesPuttingOneBillOnSheets) {
    ASSERT_TRUE(kx::storeSlab(slab("P9001", d1)));
    od::Sheet s = cashSheet();
    s.mode = "2";
    // All tables are closed so each node opens its own voucher set in its own work folder, N1 or
    // N2.
    xb::dbCloseAll();
    const auto workOf = [&](int n) { return firm + "\\N" + std::to_string(n + 1); };
    for (int n = 0; n < 2; ++n) std::filesystem::create_directories(xb::hostPath(workOf(n), true));
    kxtest::runNodes(
        2,
        [&](int n) {
            openVoucherSet(workOf(n));
            openSheetTables();
            kx::rs::YDI.set(Value::str(workOf(n)));
        },
        [&](int) {
            od::Sheet mine = s;
            // The result is not checked: one of the two saves is expected to be refused, and only
            // the tables afterwards show which won.
            od::saveSheet(mine);
        });
    openVoucherSet(firm);
    openSheetTables();
    // Exactly one sheet row and one sheet bill row for the bill, whichever node saved it.
    EXPECT_EQ(where("ibtemp", "BBN", kBill).size(), 1u);
    EXPECT_EQ(all("ihtemp").size(), 1u);
}

}  // namespace
