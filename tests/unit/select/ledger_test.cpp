// Account ledgers: the entry-kind flag, the opening from the totals, the lines with running
// balances, the two-sided layout and the month and day summaries, on a party with two bills, a
// cash receipt and a credit note in April.
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "core/narration.h"
#include "core/taxheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/numbers.h"
#include "select/ledger.h"
#include "select/procs.h"
#include "unit/select/ledger_fixture.h"

namespace {

using xb::Value;
namespace lg = kx::ledger;

using Ledger = ledgertest::PartyLedger;

// Each case pairs the entry kinds asked for with the flag rflag must return, which is the kinds
// among 0, 1 and 2 that are left out. So "01" gives "2" and "0" gives "12". All three kinds give
// an empty flag, and no kinds at all give "x".
TEST(LedgerFlag, KindsLeftOut) {
    struct Case {
        const char* kinds;
        const char* flag;
    };
    for (const Case& c : {Case{"01", "2"}, Case{"", "x"}, Case{"012", ""}, Case{"0", "12"}, Case{"2", "01"}})
        EXPECT_EQ(lg::rflag(c.kinds), c.flag) << c.kinds;
}

// RFLAG called by name works two ways. With no arguments it reads the kinds from DENTRY and leaves
// the flag in REFLAG. With a kinds argument and a second argument passed by reference, the flag
// comes back through that reference instead.
TEST_F(Ledger, RflagByNameSetsTheRunState) {
    set("DENTRY", "01");
    call("RFLAG", {});
    EXPECT_EQ(xb::Var("REFLAG").text(), "2");
    Value flag = Value::str("?");
    xb::ArgList a;
    a.add(Value::str("0"));
    // The flag goes in by reference so the procedure's result lands in it. Kinds "0" leave 1 and 2
    // out, hence "12".
    a.addRef(flag);
    xb::callProc("RFLAG", std::move(a));
    EXPECT_EQ(flag.s(), "12");
}

// The running balance adds credit minus debit to the previous line: -15000 - 11800 = -26800, then
// - 5900 = -32700, + 20000 = -12700, + 1180 = -11520. A negative balance is a debit one.
TEST_F(Ledger, GeneralLedgerOfTheMonth) {
    const lg::Ledger l = lg::build({"P0001"}, "20240401", "20240430");
    struct Want {
        const char* text;
        double cr, dr, balance;
    };
    // The opening shows as a debit of 15000 on B/F. The C/F line repeats the closing 11520 on the
    // debit side and leaves the balance as it was.
    const Want want[] = {
        {"BALANCE B/F", 0, 15000, -15000},
        {"10/04/2024: To Bill no. A-101", 0, 11800, -26800},
        {"20/04/2024: To Bill no. A-102", 0, 5900, -32700},
        {"25/04/2024:T0000001 ", 20000, 0, -12700},
        {"28/04/2024: To CrNote:A-103", 1180, 0, -11520},
        {"BALANCE C/F", 0, 11520, -11520},
    };
    ASSERT_EQ(l.lines.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(l.lines[i].text, want[i].text) << i;
        EXPECT_DOUBLE_EQ(l.lines[i].credit, want[i].cr) << i;
        EXPECT_DOUBLE_EQ(l.lines[i].debit, want[i].dr) << i;
        EXPECT_DOUBLE_EQ(l.lines[i].balance, want[i].balance) << i;
    }
    // A bill's line is linked by "Ds" and its bill number, the receipt's by "Dt" and its voucher
    // number. The removal test in this document finds its bill's line by this link.
    EXPECT_EQ(l.lines[1].link, "Ds0000001");
    EXPECT_EQ(l.lines[3].link, "Dt0000001");
    EXPECT_DOUBLE_EQ(l.closing, -11520);
    // side names the column a balance falls in: -11520 is "Dr".
    EXPECT_STREQ(lg::side(l.closing), "Dr");
}

// Starting on 21 April folds the bills of 10 and 20 April into the opening: -15000 - 11800 - 5900
// = -32700. The lines left are B/F, the receipt, the credit note and C/F.
TEST_F(Ledger, OpeningInsideTheMonthTakesTheEarlierDays) {
    const lg::Ledger l = lg::build({"P0001"}, "20240421", "20240430");
    EXPECT_DOUBLE_EQ(l.opening, -32700);
    EXPECT_DOUBLE_EQ(l.closing, -11520);
    EXPECT_EQ(l.lines.size(), 4u);
    // The month totals count from the next month on.
    EXPECT_DOUBLE_EQ(lg::opening({"P0001"}, "20240501"), -11520);
}

// In the cash account's ledger the party's receipt credit of 20000 shows as a debit, with the
// line's account set to ACASH. There are three lines: B/F, the receipt and C/F.
TEST_F(Ledger, CashAccountTakesTheCashSide) {
    const lg::Ledger l = lg::build({"ACASH"}, "20240401", "20240430");
    ASSERT_EQ(l.lines.size(), 3u);  // the receipt: the party's line turned to the cash side
    EXPECT_DOUBLE_EQ(l.lines[1].debit, 20000);
    EXPECT_EQ(l.lines[1].account, "ACASH");
}

// twoSided lays the lines out as rows with a debit half and a credit half. drAmount and crAmount
// mark the halves that hold an amount, and only those amounts are collected here.
TEST_F(Ledger, TwoSidedLayout) {
    const auto rows = lg::twoSided(lg::build({"P0001"}, "20240401", "20240430"));
    std::vector<double> dr, cr;
    for (const auto& r : rows) {
        if (r.drAmount) dr.push_back(r.dr);
        if (r.crAmount) cr.push_back(r.cr);
    }
    // The debit column holds the opening 15000, the bills 11800 and 5900, their total 17700
    // without the opening, then the C/F 11520. The C/F balances the sides: 15000 + 17700 = 32700 =
    // 21180 + 11520.
    EXPECT_EQ(dr, (std::vector<double>{15000, 11800, 5900, 17700, 11520}));
    EXPECT_EQ(cr, (std::vector<double>{20000, 1180, 21180}));
    // The C/F comes last, on the debit side, since the closing is a debit.
    const auto& last = rows.back();
    EXPECT_EQ(last.drText, "BALANCE C/F");
    bool debitTotals = false, creditTotals = false;
    for (const auto& r : rows) {
        // Both total rows leave the opening out: debits 11800 + 5900 = 17700, credits 20000 + 1180
        // = 21180.
        debitTotals |= r.drText == "^ Debit totals without opng.^" && r.dr == 17700;
        creditTotals |= r.crText == "^ Credit totals without opng.^" && r.cr == 21180;
    }
    EXPECT_TRUE(debitTotals);
    EXPECT_TRUE(creditTotals);
}

// months gives one row per month that has entries. April has debits of 17700 and credits of 21180,
// so the closing is -15000 + 21180 - 17700 = -11520.
TEST_F(Ledger, MonthAndDaySummaries) {
    const lg::Summary m = lg::months("P0001");
    ASSERT_EQ(m.rows.size(), 1u);
    EXPECT_EQ(m.rows[0].label, "Apr'2024");
    EXPECT_DOUBLE_EQ(m.rows[0].debit, 17700);
    EXPECT_DOUBLE_EQ(m.rows[0].credit, 21180);
    EXPECT_DOUBLE_EQ(m.closing, -11520);
    // days gives a row per day with entries in the month, each carrying the running balance after
    // that day: 10, 20, 25 and 28 April.
    const lg::Summary d = lg::days("P0001", "202404");
    std::vector<double> bal;
    for (const auto& r : d.rows) bal.push_back(r.balance);
    EXPECT_EQ(bal, (std::vector<double>{-26800, -32700, -12700, -11520}));
    // A party with no entries gets no month rows.
    EXPECT_TRUE(lg::months("P0002").rows.empty());
}

// Per the fixture, record 3 of cash1 and record 1 of cash2 are the receipt's day and month totals.
// Each gets 500 in ACRAT1, with the record locked before the write and committed and unlocked
// after.
TEST_F(Ledger, EntryKindsLeftOutChangeEveryTotal) {
    // A kind "1" part of 500 in the receipt's day and month totals.
    sel("cash1");
    xb::dbGoTo(3);
    xb::rLock();
    xb::fieldPut("ACRAT1", Value::num(500, 2));
    sel("cash2");
    xb::dbGoTo(1);
    xb::rLock();
    xb::fieldPut("ACRAT1", Value::num(500, 2));
    xb::dbCommit();
    xb::dbUnlock();
    sel("cash1");
    xb::dbCommit();
    xb::dbUnlock();
    set("REFLAG", "1");
    EXPECT_DOUBLE_EQ(lg::months("P0001").closing, -12020);
    EXPECT_DOUBLE_EQ(lg::days("P0001", "202404").rows[2].balance, -13200);
    EXPECT_DOUBLE_EQ(lg::opening({"P0001"}, "20240501"), -12020);
    set("REFLAG", "2");
    EXPECT_DOUBLE_EQ(lg::opening({"P0001"}, "20240501"), -11520);
    // The balance routine of every module leaves the same kinds out (its flag from DENTRY).
    set("DENTRY", "02");
    EXPECT_DOUBLE_EQ(kx::BALS("P0001"), -12020);
    EXPECT_DOUBLE_EQ(kx::BALS("P0001", "20240426"), -13200);
    set("DENTRY", "");
    EXPECT_DOUBLE_EQ(kx::BALS("P0001"), -11520);
}

}  // namespace

namespace {

// P0002 gets a debit of 300 on 10 April and a credit of 100 on 2 May, so the two-party ledger runs
// over two months.
TEST_F(Ledger, ConsolidatedLinesByDateAndMonth) {
    line("T0000002", "001", "P0002", -300, "20240410");
    line("T0000003", "001", "P0002", 100, "20240502");
    struct Case {
        char by;
        std::vector<std::string> texts;
        std::vector<double> balances;
    };
    // By date ('D') there is one line per date. On 10 April the balance is -15000 - 11800 - 300 =
    // -27100, and on 2 May it is -11820 + 100 = -11720. By month ('M') there is one line per
    // month: April at -11820, May at -11720.
    const Case cases[] = {
        {'D',
         {"BALANCE B/F", "10/04/2024", "20/04/2024", "25/04/2024", "28/04/2024", "02/05/2024", "BALANCE C/F"},
         {-15000, -27100, -33000, -13000, -11820, -11720, -11720}},
        {'M', {"BALANCE B/F", "Apr'2024", "May'2024", "BALANCE C/F"}, {-15000, -11820, -11720, -11720}},
    };
    for (const Case& c : cases) {
        const lg::Ledger l = lg::build({"P0001", "P0002"}, "20240401", "20240531", c.by);
        std::vector<std::string> texts;
        std::vector<double> balances;
        for (const auto& ln : l.lines) texts.push_back(ln.text), balances.push_back(ln.balance);
        EXPECT_EQ(texts, c.texts) << c.by;
        EXPECT_EQ(balances, c.balances) << c.by;
        // The title joins the accounts' names with a comma, in the order the accounts are given.
        EXPECT_EQ(l.title, "PARTY P,PARTY Q") << c.by;
    }
}

}  // namespace

namespace {

// The receipt gets a narration, and the first trans record gets a TDE1 date. Its line then shows
// both.
TEST_F(Ledger, ClearedVoucherShowsItsClearanceDate) {
    kx::writeNarration("T0000001", "001", "CHEQUE 123456 FROM PARTY P ON ACCOUNT");
    sel("trans");
    xb::dbGoTop();
    xb::rLock();
    xb::fieldPut("TDE1", Value::str("20240427"));
    xb::dbCommit();
    xb::dbUnlock();
    const lg::Ledger l = lg::build({"P0001"}, "20240401", "20240430");
    // The narration appears as its first 25 characters, "CHEQUE 123456 FROM PARTY ", followed by a
    // colon and TDE1 as dd/mm/yyyy.
    EXPECT_EQ(l.lines[3].text, "25/04/2024:T0000001 CHEQUE 123456 FROM PARTY :27/04/2024");
}

}  // namespace

namespace {

// Only bill lines carry a settlement. A-101 shows "Paid", A-102 shows "<PP>" with 2000.00, and the
// credit note shows "<Unpaid>". B/F, the receipt and C/F stay empty.
TEST_F(Ledger, BillLinesCarryTheirSettlement) {
    const lg::Ledger l = lg::build({"P0001"}, "20240401", "20240430");
    std::vector<std::string> got;
    for (const lg::Line& ln : l.lines) got.push_back(ln.settlement);
    EXPECT_EQ(got, (std::vector<std::string>{"", "Paid", "<PP>:2000.00", "", "<Unpaid>", ""}));
}

}  // namespace

namespace {

// These are five P0002 vouchers on five days. Going by the expected texts, the sixth and seventh
// arguments pick the kind: 0/1 Cpmt, 0/2 Bank, 0/0 Jrnl, 1/0 Sales, 2/0 Pur. The letter and the
// number make the voucher number, so B and 7 give "B-7".
TEST_F(Ledger, VoucherTypeAndNumberWhenAsked) {
    line("T0000002", "001", "P0002", -300, "20240410", "0", "1", "B", 7);
    line("T0000003", "001", "P0002", 200, "20240411", "0", "2", "C", 8);
    line("T0000004", "001", "P0002", -100, "20240412", "0", "0", "J", 9);
    line("T0000005", "001", "P0002", 50, "20240413", "1", "0", "S", 10);
    line("T0000006", "001", "P0002", -50, "20240414", "2", "0", "P", 11);
    struct Case {
        lg::Shown shown;
        std::vector<std::string> texts;
    };
    // The first member of Shown adds the kind's name and the second adds the voucher number. The
    // default shows neither, only the date and the voucher.
    for (const Case& c : {Case{{},
                               {"10/04/2024:T0000002 ", "11/04/2024:T0000003 ", "12/04/2024:T0000004 ",
                                "13/04/2024:T0000005 ", "14/04/2024:T0000006 "}},
                          Case{{true, false},
                               {"10/04/2024:Cpmt:T0000002 ", "11/04/2024:Bank:T0000003 ", "12/04/2024:Jrnl:T0000004 ",
                                "13/04/2024:Sales:T0000005 ", "14/04/2024:Pur:T0000006 "}},
                          Case{{true, true},
                               {"10/04/2024:Cpmt:Vno.:B-7:T0000002 ", "11/04/2024:Bank:Vno.:C-8:T0000003 ",
                                "12/04/2024:Jrnl:Vno.:J-9:T0000004 ", "13/04/2024:Sales:Vno.:S-10:T0000005 ",
                                "14/04/2024:Pur:Vno.:P-11:T0000006 "}}}) {
        const lg::Ledger l = lg::build({"P0002"}, "20240401", "20240430", 'E', c.shown);
        std::vector<std::string> texts;
        // The first and last lines, B/F and C/F, are skipped so only the vouchers are compared.
        for (size_t i = 1; i + 1 < l.lines.size(); ++i) texts.push_back(l.lines[i].text);
        EXPECT_EQ(texts, c.texts) << c.shown.type << c.shown.number;
    }
}

}  // namespace

namespace {

// Closing entries: a profit-and-loss account cleared to the profit and loss account with no C/F; a
// capital account adding the net profit kept with it before its C/F; without the option, or for
// another account, the plain C/F.
TEST_F(Ledger, ClosingEntriesOfProfitAndLossAndCapitalAccounts) {
    set("MPAL", "L");
    set("MTRADE", "G");
    // RENT opens at -5000 and CAPITAL at 10000. The capital account's CA2 is then set to 2500.00,
    // which its closing entries add as net profit: 10000 + 2500 = 12500.
    account("L0001", "RENT", -5000);
    account("20001", "CAPITAL", 10000);
    sel("master");
    ASSERT_TRUE(xb::dbSeek(Value::str("20001"), 0));
    ASSERT_TRUE(xb::dbRLock());
    ASSERT_TRUE(xb::fieldPut("CA2", Value::str("     2500.00")));
    xb::dbCommit();
    xb::dbUnlock();
    struct Case {
        const char* account;
        bool closing;
        std::vector<std::string> texts;
        double closingBalance;
    };
    for (const Case& c : {
             // With closing entries L0001 ends on its transfer line with no C/F, so its closing
             // and last balance are 0. Without them it keeps -5000.
             Case{"L0001", true, {"BALANCE B/F", ": Transfer to P. &  L. a/c : "}, 0},
             Case{"L0001", false, {"BALANCE B/F", "BALANCE C/F"}, -5000},
             Case{"20001", true, {"BALANCE B/F", ": Add net profit ", "BALANCE C/F"}, 12500},
             Case{"20001", false, {"BALANCE B/F", "BALANCE C/F"}, 10000},
             Case{"P0001",
                  true,
                  {"BALANCE B/F", "10/04/2024: To Bill no. A-101", "20/04/2024: To Bill no. A-102",
                   "25/04/2024:T0000001 ", "28/04/2024: To CrNote:A-103", "BALANCE C/F"},
                  -11520},
         }) {
        lg::Shown shown;
        shown.closing = c.closing;
        // Period 'E' lists each entry on its own line, and Shown carries only the closing option.
        const lg::Ledger l = lg::build({c.account}, "20240401", "20240430", 'E', shown);
        std::vector<std::string> texts;
        for (const lg::Line& ln : l.lines) texts.push_back(ln.text);
        EXPECT_EQ(texts, c.texts) << c.account << c.closing;
        EXPECT_DOUBLE_EQ(l.closing, c.closingBalance) << c.account << c.closing;
        EXPECT_DOUBLE_EQ(l.lines.back().balance, c.closingBalance) << c.account << c.closing;
    }
    // With MPAL "L" and MTRADE "G" set above, closingKind gives 'L' for L0001, 'C' for 20001, 'T'
    // for G0001 and a blank for the party, whose ledger stays plain.
    EXPECT_EQ(lg::closingKind("L0001"), 'L');
    EXPECT_EQ(lg::closingKind("20001"), 'C');
    EXPECT_EQ(lg::closingKind("G0001"), 'T');
    EXPECT_EQ(lg::closingKind("P0001"), ' ');
}

}  // namespace

namespace {

// A sales account's ledger: a line a day from its day totals, with the bills behind each day as
// their numbers after the text or as a line each; a voucher on the account keeps its own line.
TEST_F(Ledger, SalesAccountDayTotalsWithTheirBills) {
    // pbills and bills start empty. bills then gets one line each for bills 0000001 and 0000002 on
    // S1001, with 18% of the amount in BAX.
    account("S1001", "SALES");
    makeTable("pbills");
    makeTable("bills");
    sel("bills");
    for (const auto& [bbn, bat] : std::vector<std::pair<const char*, double>>{{"0000001", 10000}, {"0000002", 5000}})
        addRow({{"BBN", Value::str(bbn)},
                {"ENT", Value::str("001")},
                {"BGC", Value::str("S1001")},
                {"BAT", Value::num(bat, 2)},
                {"BTC", Value::str("T0001")},
                {"BAX", Value::num(bat * 0.18, 2)}});
    // Day totals of kinds 0 and 4 go on 10 and 20 April, and month totals of both kinds go in
    // cash2. Each amount comes in two kinds, yet the expected closing is 15000, not twice that.
    sel("cash1");
    for (const auto& [date, amount] :
         std::vector<std::pair<const char*, double>>{{"20240410", 10000}, {"20240420", 5000}})
        for (const char* kind : {"0", "4"})
            addRow({{"CTE", Value::str(kind)},
                    {"CDE", Value::str("S1001")},
                    {"DTE", Value::str(date)},
                    {"CRAT", Value::num(amount, 2)}});
    sel("cash2");
    for (const char* kind : {"0", "4"})
        addRow({{"CTE", Value::str(kind)},
                {"CDE", Value::str("S1001")},
                {"DTE", Value::str("202404")},
                {"CRAT", Value::num(15000, 2)}});
    // hasDayTotals is true for the sales account and false for the party.
    EXPECT_TRUE(lg::hasDayTotals("S1001"));
    EXPECT_FALSE(lg::hasDayTotals("P0001"));
    struct Case {
        char billNos;
        std::vector<std::string> texts;
    };
    // billNos '0' gives the day's text alone, and '2' appends each bill's number to it. '1' puts a
    // line per bill under the day, with its amount, the party's name and the bill number.
    for (const Case& c : {
             Case{'0',
                  {"BALANCE B/F", "10/04/2024:Sundry collection ", "20/04/2024:Sundry collection ", "BALANCE C/F"}},
             Case{'2',
                  {"BALANCE B/F", "10/04/2024:Sundry collection Bill no: A-101 :",
                   "20/04/2024:Sundry collection Bill no: A-102 :", "BALANCE C/F"}},
             Case{'1',
                  {"BALANCE B/F", "10/04/2024:Sundry collection ", "   10000.00::PARTY P:A-101",
                   "20/04/2024:Sundry collection ", "    5000.00::PARTY P:A-102", "BALANCE C/F"}},
         }) {
        lg::Shown shown;
        shown.billNos = c.billNos;
        const lg::Ledger l = lg::build({"S1001"}, "20240401", "20240430", 'E', shown);
        std::vector<std::string> texts;
        for (const lg::Line& ln : l.lines) texts.push_back(ln.text);
        EXPECT_EQ(texts, c.texts) << c.billNos;
        EXPECT_DOUBLE_EQ(l.closing, 15000) << "the closing of the day totals, as the month totals have it";
    }
}

}  // namespace

namespace {

// Contra lines: under the receipt's line, the voucher's line on the other side with its amount and
// account; none without the option.
TEST_F(Ledger, ContraLinesUnderAVoucher) {
    // A second line of receipt T0000001, entry 002 on ACASH for -20000, is the other side that
    // contra lines show.
    line("T0000001", "002", "ACASH", -20000);
    for (bool contra : {false, true}) {
        lg::Shown shown;
        shown.contra = contra;
        // On the single day 25 April the opening is -32700 and the receipt adds 20000. The closing
        // is -12700 with or without the option.
        const lg::Ledger l = lg::build({"P0001"}, "20240425", "20240425", 'E', shown);
        std::vector<std::string> texts;
        for (const lg::Line& ln : l.lines) texts.push_back(ln.text);
        std::vector<std::string> want = {"BALANCE B/F", "25/04/2024:T0000001 ", "BALANCE C/F"};
        // The contra line goes right under the receipt, before C/F, and carries the amount and the
        // account's name.
        if (contra) want.insert(want.begin() + 2, "      20000.00 *CASH IN HAND:");
        EXPECT_EQ(texts, want) << contra;
        EXPECT_DOUBLE_EQ(l.closing, -12700) << contra;
    }
}

}  // namespace

namespace {

// A stock account closing its books: its goods valued at the head's closing stock of the year's eve
// (joining the opening, with its quantity) and of the last date; the trading figures with their
// returns and the gross profit carried to the trading account; no C/F line. Without the option the
// plain ledger.
TEST_F(Ledger, StockAccountWithClosingEntries) {
    set("MTRADE", "G");
    set("MPAL", "L");
    // CA2 of G0001 names stock head H0001. The cstock rows below give that head 8000 for 80 units
    // on 31 March and 9000 for 90 units on 30 April.
    account("G0001", "TRADING GOODS");
    sel("master");
    ASSERT_TRUE(xb::dbSeek(Value::str("G0001"), 0));
    ASSERT_TRUE(xb::dbRLock());
    ASSERT_TRUE(xb::fieldPut("CA2", Value::str("           H0001")));
    xb::dbCommit();
    xb::dbUnlock();
    makeTable("cstock");
    for (const auto& [date, amt, qty] :
         std::vector<std::tuple<const char*, double, double>>{{"20240331", 8000, 80}, {"20240430", 9000, 90}})
        addRow({{"CTE", Value::str("1")},
                {"IIC", Value::str("00000")},
                {"ISH", Value::str("H0001")},
                {"DTE", Value::str(date)},
                {"AMT", Value::num(amt, 2)},
                {"QTY", Value::num(qty, 3)}});
    sel("cash1");
    // Going by the closing lines' figures, kind 4 rows are the sale (credit 10000) and the sale
    // return (debit 1000). Kind 3 rows are the purchase (debit 6000) and the purchase return
    // (credit 500).
    for (const auto& [kind, date, cr, dr] : std::vector<std::tuple<const char*, const char*, double, double>>{
             {"4", "20240410", 10000, 0}, {"4", "20240415", 0, 1000}, {"3", "20240412", 500, 6000}})
        addRow({{"CTE", Value::str(kind)},
                {"CDE", Value::str("G0001")},
                {"DTE", Value::str(date)},
                {"CRAT", Value::num(cr, 2)},
                {"DRAT", Value::num(dr, 2)}});
    for (const bool closing : {true, false}) {
        lg::Shown shown;
        shown.closing = closing;
        const lg::Ledger l = lg::build({"G0001"}, "20240401", "20240430", 'E', shown);
        std::vector<std::string> texts;
        for (const lg::Line& ln : l.lines) texts.push_back(ln.text);
        ASSERT_GE(texts.size(), 5u);
        if (!closing) {
            EXPECT_EQ(texts.front(), "BALANCE B/F");
            EXPECT_EQ(texts.back(), "BALANCE C/F");
            // Without the option only the entries move the balance: 10000 - 1000 + 500 - 6000 =
            // 3500.
            EXPECT_DOUBLE_EQ(l.closing, 10000 - 1000 + 500 - 6000);
            continue;
        }
        // With the option the opening takes the stock of the year's eve, 8000 as a debit, and its
        // quantity shows in the B/F text.
        EXPECT_EQ(texts.front(), "BALANCE B/F( Qty:80.000)");
        EXPECT_DOUBLE_EQ(l.opening, -8000) << "the opening stock is a debit";
        // Gross profit is net sale 9000 plus closing stock 9000, less opening 8000 and net
        // purchase 5500, which is 4500.
        EXPECT_EQ(std::vector<std::string>(texts.end() - 5, texts.end()),
                  (std::vector<std::string>{"^^*BALANCE B/F ( Qty:80.000)  (Rs.) 8000.00",
                                            "^^*Net Pur  = Total purchase - Pur.Ret = 6000.00 - 500.00 = 5500.00",
                                            "^^*Net Sale = Total sale -Sale.Ret= 10000.00 - 1000.00 = 9000.00",
                                            "^^*BALANCE C/F ( Qty:90.000)  (Rs.) 9000.00",
                                            "^^*Gross Profit: Transfer to trading a/c : 4500.00"}));
        for (const std::string& t : texts) EXPECT_NE(t, "BALANCE C/F");
    }
    // closingStock finds a head's stock only on a date with a row: 30 April has one, 29 April has
    // none. The amount comes back negative, as a debit.
    EXPECT_TRUE(lg::closingStock("H0001", "20240430").found);
    EXPECT_DOUBLE_EQ(lg::closingStock("H0001", "20240430").amount, -9000);
    EXPECT_FALSE(lg::closingStock("H0001", "20240429").found);
}

}  // namespace

namespace {

// An interest period from before this year: the April 2024 books become last year's (their own
// folder in the year chain), this year holds one receipt of its own. The ledger takes last year's
// opening and entries from last year's books and this year's entry from this year's, each once; a
// period within this year reads this year alone.
TEST_F(Ledger, APeriodFromLastYearReadsEachYearsOwnBooks) {
    // All areas are closed and the firm's files are copied to an "old" folder, which stands as
    // last year's books. The firm's tables are then reopened with their indexes.
    xb::dbCloseAll();
    std::filesystem::create_directories(dir_ / "old");
    for (const auto& f : std::filesystem::directory_iterator(dir_ / "firm"))
        std::filesystem::copy_file(f.path(), dir_ / "old" / f.path().filename());
    for (const char* t : {"master", "nara", "btemp", "pbtemp", "trans", "cash1", "cash2"}) {
        ASSERT_TRUE(xb::dbUseArea(true, std::string("C:\\FIRM\\") + t, t, 1)) << t;
    }
    for (const auto& [t, index] : std::vector<std::pair<const char*, const char*>>{{"master", "mce"},
                                                                                   {"nara", "nara"},
                                                                                   {"btemp", "bsc"},
                                                                                   {"pbtemp", "pbsc"},
                                                                                   {"trans", "tce"},
                                                                                   {"cash1", "cde1"},
                                                                                   {"cash2", "cde2"}}) {
        sel(t);
        xb::dbSetIndex(std::string("C:\\FIRM\\") + index);
    }
    // DATE1 and DATE2 make this year April 2025 to March 2026. N_XVN lists each year's folder with
    // its first and last dates, this year first.
    xb::assignMemvar("ZDI", Value::str("C:"));
    xb::assignMemvar("DATE1", Value::date(xb::dateEncode(2025, 4, 1)));
    xb::assignMemvar("DATE2", Value::date(xb::dateEncode(2026, 3, 31)));
    xb::assignMemvar("N_XVN",
                     Value::array({Value::str("FIRM  2025040120260331"), Value::str("OLD   2024040120250331")}));
    // This year: last year's totals are not in its books; the carried balance is its opening and it
    // has a receipt of its own.
    for (const char* t : {"cash1", "cash2"}) {
        // Totals dated before 2025 are deleted from this year's cash1 and cash2 by a string
        // comparison on DTE. A record is deleted only when its lock is got.
        sel(t);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (xb::fieldGet("DTE").s() < "2025" && xb::dbRLock()) xb::dbDelete();
        xb::dbUnlock();
    }
    // The party's opening MOB in this year is last year's closing, -11520.
    sel("master");
    ASSERT_TRUE(xb::dbSeek(Value::str("P0001"), 0));
    ASSERT_TRUE(xb::dbRLock());
    xb::fieldPut("MOB", Value::num(-11520, 2));
    xb::dbCommit();
    xb::dbUnlock();
    // This year gets its own receipt of 1000, with its voucher line and its April 2025 month
    // total.
    line("T0000009", "001", "P0001", 1000, "20250410");
    sel("cash2");
    total("P0001", "202504", 1000, 0);

    // From April 2024 the ledger opens at last year's -15000. It takes April 2024's four entries
    // from the old books and the 2025 receipt from this year's, closing at -11520 + 1000 = -10520.
    // The last amount is the C/F.
    const lg::Ledger l = lg::build({"P0001"}, "20240401", "20250430");
    std::vector<double> amounts;
    for (const lg::Line& ln : l.lines) amounts.push_back(ln.credit - ln.debit);
    EXPECT_DOUBLE_EQ(l.opening, -15000) << "last year's opening on the first date";
    EXPECT_EQ(amounts, (std::vector<double>{-15000, -11800, -5900, 20000, 1180, 1000, -10520}));
    EXPECT_DOUBLE_EQ(l.closing, -10520);
    // Within this year: this year's opening and entry only.
    const lg::Ledger now = lg::build({"P0001"}, "20250401", "20250430");
    EXPECT_DOUBLE_EQ(now.opening, -11520);
    EXPECT_DOUBLE_EQ(now.closing, -10520);
    EXPECT_EQ(now.lines.size(), 3u);
}

}  // namespace

namespace {

// Scheme-wise details: each sales bill's line quantities summed per scheme letter (the item's
// group 0), returns counted negative, items of no group left out; the closing line sums every
// bill; nothing without the option.
TEST_F(Ledger, SchemeSummaryOfEachBillAndOfTheClosing) {
    // Products I0001 and I0003 are in group A, I0002 is in B and I0004 is in none.
    sel("product");
    for (const auto& [item, group] : std::vector<std::pair<const char*, const char*>>{
             {"I0001", "A"}, {"I0002", "B"}, {"I0003", "A"}, {"I0004", ""}})
        addRow({{"IIC", Value::str(item)}, {"IVC", Value::str(group)}});
    makeTable("bills");
    sel("bills");
    struct BillLine {
        const char *bbn, *ent, *item;
        double qty;
    };
    // Bill 0000001 sums A as 10 + 2.5 = 12.5 and B as 4, leaving I0004 out. Bill 0000002 gives B
    // 3, and its o0000 line adds nothing. Bill 0000003 gives A -2.
    for (const BillLine& b : std::vector<BillLine>{{"0000001", "001", "I0001", 10},
                                                   {"0000001", "002", "I0002", 4},
                                                   {"0000001", "003", "I0003", 2.5},
                                                   {"0000001", "004", "I0004", 7},
                                                   {"0000002", "001", "I0002", 3},
                                                   {"0000002", "002", "o0000", 1},
                                                   {"0000003", "001", "I0001", -2}})
        addRow({{"BBN", Value::str(b.bbn)},
                {"ENT", Value::str(b.ent)},
                {"BIC", Value::str(b.item)},
                {"BQY", Value::num(b.qty, 3)}});
    for (const bool asked : {false, true}) {
        lg::Shown shown;
        shown.schemes = asked;
        const lg::Ledger l = lg::build({"P0001"}, "20240401", "20240430", 'E', shown);
        std::vector<std::string> got;
        for (const lg::Line& ln : l.lines) got.push_back(ln.schemes);
        // The lines run B/F, A-101, A-102, receipt, credit note, C/F. The closing sums A as 12.5 -
        // 2 = 10.5 and B as 4 + 3 = 7.
        const std::vector<std::string> want = asked ? std::vector<std::string>{"",
                                                                               "Scheme:(A:12.500 ) (B:4.000 ) ",
                                                                               "Scheme:(B:3.000 ) ",
                                                                               "",
                                                                               "Scheme:(A:-2.000 ) ",
                                                                               "Scheme:(A:10.500 ) (B:7.000 ) "}
                                                    : std::vector<std::string>(6);
        EXPECT_EQ(got, want) << asked;
        // The scheme option changes only the texts, never the amounts.
        EXPECT_DOUBLE_EQ(l.closing, -15000 - 11800 - 5900 + 20000 + 1180) << "amounts as without the option";
    }
}

}  // namespace

namespace {

// The bills the opening carries over from before the year: a credit bill still open counts with
// what is left of it and its due date; a settled one, a bill of the year and the cash account's
// books give none. The ledger itself is left as it was.
TEST_F(Ledger, BillsCarriedOverFromBeforeTheYear) {
    // The line count is taken first so the last check shows that carriedOverBills leaves the
    // ledger as it was.
    const size_t before = lg::build({"P0001"}, "20240401", "20240430").lines.size();
    sel("btemp");
    // This is a credit bill of 10 March, before the year, with a total of 4000, 2500 still left in
    // BTOT1 and a due date in D6.
    addRow({{"BBN", Value::str("0000009")},
            {"BTI", Value::str("A")},
            {"BNK", Value::num(90)},
            {"BDE", Value::str("20240310")},
            {"D6", Value::str("20240406")},
            {"BSC", Value::str("P0001")},
            {"BCE", Value::str("0")},
            {"BTOT", Value::num(4000, 2)},
            {"BTE", Value::str("1")},
            {"BTOT1", Value::num(2500, 2)}});
    bill("0000008", "A", 80, "20240301", 3000, "2", 0);  // settled
    const std::vector<lg::Line> carried = lg::carriedOverBills("P0001");
    ASSERT_EQ(carried.size(), 1u);
    EXPECT_EQ(carried[0].date, "20240310");
    EXPECT_EQ(carried[0].due, "20240406");
    // The carried debit is what is left, 2500, not the 4000 total.
    EXPECT_DOUBLE_EQ(carried[0].debit, 2500);
    EXPECT_DOUBLE_EQ(carried[0].credit, 0);
    // The cash account carries no bills.
    EXPECT_TRUE(lg::carriedOverBills("ACASH").empty());
    EXPECT_EQ(lg::build({"P0001"}, "20240401", "20240430").lines.size(), before);
}

// With the bills' numbers after a day's text, a busy day's text is cut at 190 characters and
// marked as cut.
TEST_F(Ledger, BillNumbersOfABusyDayAreCut) {
    account("S1001", "SALES");
    makeTable("pbills");
    makeTable("bills");
    // Forty bills of 10 April are numbered 0000100 to 0000139, with BNK 1000 to 1039, and each has
    // a line of 100 on S1001. A single kind-4 day total of 4000 covers them.
    for (int n = 0; n < 40; ++n) {
        const std::string bbn = xb::strZero(100 + n, 7, 0);
        sel("btemp");
        addRow({{"BBN", Value::str(bbn)},
                {"BTI", Value::str("A")},
                {"BNK", Value::num(1000 + n)},
                {"BDE", Value::str("20240410")},
                {"BSC", Value::str("P0001")},
                {"BCE", Value::str("0")},
                {"BTOT", Value::num(100, 2)}});
        sel("bills");
        addRow({{"BBN", Value::str(bbn)},
                {"ENT", Value::str("001")},
                {"BGC", Value::str("S1001")},
                {"BAT", Value::num(100, 2)}});
    }
    sel("cash1");
    addRow({{"CTE", Value::str("4")},
            {"CDE", Value::str("S1001")},
            {"DTE", Value::str("20240410")},
            {"CRAT", Value::num(4000, 2)}});
    lg::Shown shown;
    shown.billNos = '2';
    const lg::Ledger l = lg::build({"S1001"}, "20240401", "20240430", 'E', shown);
    ASSERT_EQ(l.lines.size(), 3u);
    const std::string& text = l.lines[1].text;
    // "10/04/2024:Sundry collection Bill no: " is 38 characters, and each bill adds 8, such as
    // "A-1000 :". Forty bills come to 358, so the text is cut at 190 and " ..etc." brings it to
    // 197.
    EXPECT_EQ(text.size(), 197u) << text;
    EXPECT_EQ(text.substr(190), " ..etc.");
    EXPECT_EQ(text.rfind("10/04/2024:Sundry collection Bill no: A-1000 :A-1001 :", 0), 0u) << text;
}

}  // namespace
