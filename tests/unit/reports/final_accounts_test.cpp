// The closing stock, trading account, profit and loss account and balance sheet of the small firm,
// worked by hand.
#include <cmath>
#include <filesystem>
#include <set>
#include <tuple>

#include "core/dates_text.h"
#include "core/formulas_areas.h"
#include "core/inuse.h"
#include "core/libstate.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "final_accounts_fixture.h"
#include "print/section.h"
#include "reports/balances.h"
#include "reports/closing.h"
#include "reports/final_accounts.h"
#include "reports/schedules.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/paths.h"
#include "runtime/value/strings.h"
#include "support/nodes.h"

namespace {

using kx::finals::Entry;
using kx::finals::StockOption;
using kx::finals::TradingChoice;
using kx::finals::TwoColumns;

// Adds readers for the firm row, the two-column accounts and cstock's head rows to the FinalBooks
// firm.
class FinalAccounts : public kxtest::FinalBooks {
protected:
    // The April 2026 run with both stocks calculated and method '0', the FIFO code in
    // ClosingProcess's cases.
    static TradingChoice april() {
        TradingChoice c;
        c.start = "20260401";
        c.end = "20260430";
        c.opening = StockOption::Calculate;
        c.closing = StockOption::Calculate;
        c.method = '0';
        return c;
    }
    // Reads a number from the firm row keyed "cA" in sysmain, the key the fixture sets in XVN.
    // EXPECT rather than ASSERT lets the read go on when the seek fails.
    static double firmNumber(const char* field) {
        xb::dbSelectArea(std::string_view("sysmain"));
        xb::dbSetOrder(1);
        EXPECT_TRUE(xb::dbSeek(xb::Value::str("cA"), 0));
        return xb::fieldGet(field).n();
    }
    static std::string firmText(const char* field) {
        xb::dbSelectArea(std::string_view("sysmain"));
        xb::dbSetOrder(1);
        EXPECT_TRUE(xb::dbSeek(xb::Value::str("cA"), 0));
        return xb::fieldGet(field).s();
    }
    // The amount of a heading, NAN when the side has none.
    static double headingOf(const TwoColumns& t, bool left, const std::string& text) {
        const Entry* e = t.heading(left, text);
        return e ? e->amount : NAN;
    }
    // The member lines under a heading as "name=amount" texts, names trimmed.
    static std::vector<std::string> membersOf(const TwoColumns& t, bool left, const std::string& heading) {
        std::vector<std::string> out;
        for (const Entry& e : t.members(left, heading))
            out.push_back(xb::alltrim(e.text) + "=" + xb::alltrim(kx::MAKESTR(e.amount, 12, 2)));
        return out;
    }
    // cstock's head row of the stock head 00001 on the day: quantity, value and rate.
    static std::vector<double> headRow(const char* date) {
        xb::dbSelectArea(std::string_view("CSTOCK"));
        xb::dbSetOrder(1);
        if (!xb::dbSeek(xb::Value::str(std::string("10000000001") + date), 0)) return {};
        return {xb::fieldGet("QTY").n(), xb::fieldGet("AMT").n(), xb::fieldGet("RATE").n()};
    }
};

using Strings = std::vector<std::string>;

TEST_F(FinalAccounts, OpeningStockFromTheGodownOpeningEntries) {
    // The opening entry of 1 April appears as the head row of 31 March: 250 at 120.00 = 30,000.00.
    ASSERT_EQ(kx::closing::openingStock(), kx::closing::RunResult::Done);
    EXPECT_EQ(headRow("20260331"), (std::vector<double>{250, 30000, 120}));
}

TEST_F(FinalAccounts, FifoValuationOfTheMonthEnd) {
    ASSERT_EQ(kx::closing::valueFromTotals("20260430", '0', 0), kx::closing::RunResult::Done);
    xb::dbSelectArea(std::string_view("STOCK4"));
    int rows = 0;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        ++rows;
        EXPECT_EQ(xb::fieldGet("CDE").s(), "00001");
        EXPECT_EQ(xb::fieldGet("CDE1").s(), "00001");
        EXPECT_DOUBLE_EQ(xb::fieldGet("CRAT").n(), 250);
        // (6,000.00 + 210 x 120.00) / 250
        EXPECT_DOUBLE_EQ(xb::fieldGet("DRAT").n(), 124.80);
        EXPECT_EQ(xb::fieldGet("METH").s(), "0");
    }
    EXPECT_EQ(rows, 1);
    // 250 x 124.80 = 31,200.00 on the month end's head row.
    EXPECT_EQ(headRow("20260430"), (std::vector<double>{250, 31200, 124.80}));
    // CA2 of MASTER 00001 begins with the closing quantity, right-aligned in twelve characters.
    EXPECT_EQ(text("MASTER", "00001", "CA2").substr(0, 12), "      250.00");
    // The product's PCOST0 takes the closing rate.
    EXPECT_DOUBLE_EQ(number("PRODUCT", "00001", "PCOST0"), 124.80);
}

TEST_F(FinalAccounts, TradingProfitAndLossAndBalanceSheetOfApril) {
    const TradingChoice c = april();
    ASSERT_TRUE(kx::finals::valueStock(c));
    // Debit side: 30,000 opening + 6,000 purchase + 5,200 gross profit = 41,200. Credit side:
    // 10,000 sales + 31,200 closing = 41,200.
    const TwoColumns t = kx::finals::buildTrading(c);
    EXPECT_DOUBLE_EQ(headingOf(t, true, "To OPENING  STOCK"), 30000);
    EXPECT_EQ(membersOf(t, true, "To OPENING  STOCK"), Strings{"STOCK=30000.00"});
    EXPECT_DOUBLE_EQ(headingOf(t, true, "To PURCHASE"), 6000);
    EXPECT_EQ(membersOf(t, true, "To PURCHASE"), Strings{"PURCHASE 18%=6000.00"});
    EXPECT_DOUBLE_EQ(headingOf(t, true, "To GROSS PROFIT"), 5200);
    EXPECT_DOUBLE_EQ(headingOf(t, false, "By SALES"), 10000);
    EXPECT_EQ(membersOf(t, false, "By SALES"), Strings{"SALES 18%=10000.00"});
    EXPECT_DOUBLE_EQ(headingOf(t, false, "By CLOSING  STOCK"), 31200);
    EXPECT_DOUBLE_EQ(t.leftTotal, 41200);
    EXPECT_DOUBLE_EQ(t.rightTotal, 41200);
    // CHA holds the gross result, and CHB the closing date as dd/mm/yyyy.
    EXPECT_DOUBLE_EQ(firmNumber("CHA"), 5200);
    EXPECT_EQ(firmText("CHB"), "30/04/2026");

    // storedResults reads back the date and gross result that the trading run saved, and the
    // profit and loss account is built from them.
    const kx::finals::Stored s = kx::finals::storedResults();
    EXPECT_EQ(s.date, "20260430");
    const TwoColumns pl = kx::finals::buildProfitAndLoss(s.date, s.gross);
    EXPECT_DOUBLE_EQ(headingOf(pl, false, "By GROSS PROFIT"), 5200);
    EXPECT_DOUBLE_EQ(headingOf(pl, true, "To EXPENSES"), 500);
    EXPECT_EQ(membersOf(pl, true, "To EXPENSES"), Strings{"FREIGHT=500.00"});
    // 5,200 less 500 of expenses leaves 4,700, split 60:40 by the partners' MTR into 2,820.00 and
    // 1,880.00.
    EXPECT_DOUBLE_EQ(headingOf(pl, true, "To  Net Profit divisible"), 4700);
    EXPECT_EQ(membersOf(pl, true, "To  Net Profit divisible"),
              (Strings{"RAVI CAPITAL A/C=2820.00", "MEENA CAPITAL A/C=1880.00"}));
    EXPECT_DOUBLE_EQ(pl.leftTotal, 5200);
    EXPECT_DOUBLE_EQ(pl.rightTotal, 5200);
    EXPECT_DOUBLE_EQ(firmNumber("CHC"), 4700);
    // Each partner's share is written into the CA2 of their capital account.
    EXPECT_EQ(xb::rtrim(text("MASTER", "20001", "CA2")), "     2820.00");
    EXPECT_EQ(xb::rtrim(text("MASTER", "20002", "CA2")), "     1880.00");

    const TwoColumns bs = kx::finals::buildBalanceSheet(s.date, kx::finals::storedResults().net);
    // 30,000 + 2,820 + 20,000 + 1,880 = 54,700. With 4,080 of creditors and 720 of taxes the left
    // side is 59,500, matching 21,500 + 6,800 + 31,200 on the right.
    EXPECT_DOUBLE_EQ(headingOf(bs, true, "Capital A/c"), 54700);
    EXPECT_EQ(membersOf(bs, true, "Capital A/c"), (Strings{"RAVI CAPITAL A/C=30000.00", "Net profit:=2820.00",
                                                           "MEENA CAPITAL A/C=20000.00", "Net profit:=1880.00"}));
    EXPECT_DOUBLE_EQ(headingOf(bs, true, "SUNDRY CREDITORS"), 4080);
    EXPECT_EQ(membersOf(bs, true, "SUNDRY CREDITORS"), Strings{"GUPTA SUPPLIERS:DELHI=4080.00"});
    EXPECT_DOUBLE_EQ(headingOf(bs, true, "DUTIES & TAXES"), 720);
    EXPECT_EQ(membersOf(bs, true, "DUTIES & TAXES"), Strings{"As per schedule attached=720.00"});
    EXPECT_DOUBLE_EQ(headingOf(bs, false, "CASH & BANK"), 21500);
    EXPECT_EQ(membersOf(bs, false, "CASH & BANK"), Strings{"BANK=21500.00"});
    EXPECT_DOUBLE_EQ(headingOf(bs, false, "SUNDRY DEBTORS"), 6800);
    EXPECT_EQ(membersOf(bs, false, "SUNDRY DEBTORS"), Strings{"SHARMA TRADERS:JAIPUR=6800.00"});
    EXPECT_DOUBLE_EQ(headingOf(bs, false, "Closing stock"), 31200);
    EXPECT_DOUBLE_EQ(bs.leftTotal, 59500);
    EXPECT_DOUBLE_EQ(bs.rightTotal, 59500);
    // Agreement with the trial balance of 30/04 (64,800.00 on each side).
    EXPECT_DOUBLE_EQ(bs.leftTotal, 64800 - 10000 + 4700);
    EXPECT_DOUBLE_EQ(bs.rightTotal, 64800 - 30000 - 6000 - 500 + 31200);
}

}  // namespace

namespace {

using kx::closing::Method;
using kx::closing::PurchaseLine;

TEST(CostingMethods, RatesOfOneClosingQuantity) {
    // Lines are date, quantity and amount: two is 10 at 5.00 then 10 at 6.00, eight is 8 at 6.00,
    // and withReturn puts a return of 3 between two buys.
    const std::vector<PurchaseLine> two = {{"20260405", 10, 50}, {"20260406", 10, 60}};
    const std::vector<PurchaseLine> eight = {{"20260405", 8, 48}};
    const std::vector<PurchaseLine> withReturn = {{"20260405", 10, 50}, {"20260406", -3, -18}, {"20260407", 10, 60}};
    struct Case {
        const char* what;
        Method m;
        const std::vector<PurchaseLine>* lines;
        double wanted, pct, rate;
    } cases[] = {
        {"fifo: 10 at 6 and 5 of the 10 at 5", Method::Fifo, &two, 15, 0, 5.67},
        {"lifo: 10 at 5 and 5 of the 10 at 6", Method::Lifo, &two, 15, 0, 5.33},
        {"last purchase", Method::LastPurchase, &two, 15, 0, 6.00},
        {"fifo with +10 %", Method::Fifo, &two, 15, 10, 6.24},
        {"fifo short by 2: at the starting rate", Method::Fifo, &eight, 10, 0, 5.85},
        {"last purchase short by 2: the line's rate", Method::LastPurchase, &eight, 10, 0, 6.00},
        {"a line of -3 never counts", Method::Fifo, &withReturn, 15, 0, 5.67},
        {"lifo past a line of -3", Method::Lifo, &withReturn, 15, 0, 5.33},
    };
    // FIFO for 15 from two: 10 at 6 + 5 at 5 = 85, / 15 = 5.67. LIFO: 10 at 5 + 5 at 6 = 80, / 15
    // = 5.33. Short by 2 on eight: (48 + 2 x 5.25) / 10 = 5.85. The +10 % case expects 6.24, which
    // is 5.67 x 1.1 = 6.237 rounded, not 85 x 1.1 / 15 = 6.23.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(kx::closing::costRate(c.m, *c.lines, c.wanted, 5.25, 2, c.pct), c.rate);
    }
    // The value uses the rounded rate: 15 x 5.67 = 85.05, not the 85.00 that the lines cost.
    EXPECT_DOUBLE_EQ(kx::areas::round(15 * kx::closing::costRate(Method::Fifo, two, 15, 5.25, 2, 0), 2), 85.05);
    EXPECT_DOUBLE_EQ(kx::closing::withPercent(50, 10, 2), 55.00);
}

// A second item NUT (00002, IPE2 5.25): 10 bought at 5.00, then 10 at 6.00, 5 sold: 15 left.
class ClosingProcess : public FinalAccounts {
protected:
    // Calls FinalBooks::SetUp directly; FinalAccounts adds no setup of its own. NUT then has 20
    // bought for 110.00 and 5 sold, leaving 15.
    void SetUp() override {
        FinalBooks::SetUp();
        if (HasFatalFailure()) return;
        item("00002", "NUT", 5.25);
        bought("0000002", "00002", "20260402", 10, 50);
        bought("0000003", "00002", "20260403", 10, 60);
        sold("0000002", "00002", "20260404", 5, 40);
    }
    // The type goes into PBASE; test 871 passes "3" for an item that the process leaves out.
    static void item(const char* code, const char* name, double cost, const char* type = "") {
        put("PRODUCT", {{"IIC", xb::Value::str(code)},
                        {"IIN", xb::Value::str(name)},
                        {"RTDC", xb::Value::num(2)},
                        {"PBASE", xb::Value::str(type)},
                        {"IPE2", xb::Value::num(cost, 4)}});
    }
    // A purchase is a header in PBTEMP, a line on goods head G0004 in PBILLS, and day and month
    // totals with the quantity coming in.
    static void bought(const char* bill, const char* code, const char* date, double qty, double amount) {
        put("PBTEMP", {{"BBN", xb::Value::str(bill)}, {"BDE", xb::Value::str(date)}});
        put("PBILLS", {{"BBN", xb::Value::str(bill)},
                       {"ENT", xb::Value::str("001")},
                       {"BIC", xb::Value::str(code)},
                       {"BGC", xb::Value::str("G0004")},
                       {"BDE", xb::Value::str(date)},
                       {"BQY", xb::Value::num(qty, 3)},
                       {"BAT", xb::Value::num(amount, 2)}});
        itemTotals('0', code, "G0004", date, qty);
    }
    // A sale on G0002, with the quantity posted out as a negative total.
    static void sold(const char* bill, const char* code, const char* date, double qty, double amount) {
        put("BTEMP", {{"BBN", xb::Value::str(bill)}, {"BDE", xb::Value::str(date)}});
        put("BILLS", {{"BBN", xb::Value::str(bill)},
                      {"ENT", xb::Value::str("001")},
                      {"BIC", xb::Value::str(code)},
                      {"BGC", xb::Value::str("G0002")},
                      {"BDE", xb::Value::str(date)},
                      {"BQY", xb::Value::num(qty, 3)},
                      {"BAT", xb::Value::num(amount, 2)}});
        itemTotals('0', code, "G0002", date, -qty);
    }
    // Month-end choice with the method code and percent; every other field keeps its ProcessChoice
    // default.
    static kx::closing::ProcessChoice choice(char method, double pct = 0) {
        kx::closing::ProcessChoice c;
        c.date = "20260430";
        c.method = method;
        c.pct = pct;
        return c;
    }
    // The stock4 rows as "item head godown quantity rate" texts.
    static std::vector<std::string> rows() {
        std::vector<std::string> out;
        xb::dbSelectArea(std::string_view("STOCK4"));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            out.push_back(xb::fieldGet("CDE").s() + " " + xb::fieldGet("CDE1").s() + " " +
                          xb::alltrim(xb::fieldGet("GOD").s()) + " " +
                          xb::alltrim(kx::MAKESTR(xb::fieldGet("CRAT").n(), 12, 2)) + " " +
                          xb::alltrim(kx::MAKESTR(xb::fieldGet("DRAT").n(), 12, 2)));
        return out;
    }
};

// Code '3' gives NUT's master cost of 5.25 and code '4' its average purchase rate, 110.00 / 20 =
// 5.50. r[1] is NUT because WIDGET's row comes first.
TEST_F(ClosingProcess, EachMethodOnTheItemsPurchases) {
    struct Case {
        char method;
        double pct;
        const char* nut;
    } cases[] = {
        {'0', 0, "00002 00001  15.00 5.67"},   // fifo
        {'1', 0, "00002 00001  15.00 5.33"},   // lifo
        {'2', 0, "00002 00001  15.00 6.00"},   // last purchase
        {'3', 0, "00002 00001  15.00 5.25"},   // the product master's cost price
        {'4', 0, "00002 00001  15.00 5.50"},   // average purchase rate
        {'0', 10, "00002 00001  15.00 6.24"},  // fifo with +10 %
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.method) + " " + std::to_string(c.pct));
        ASSERT_EQ(kx::closing::process(choice(c.method, c.pct)), kx::closing::RunResult::Done);
        const std::vector<std::string> r = rows();
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[1], c.nut);
    }
}

// The run's writes (stock4, every item's closing rate, the heads' totals) reach the system at
// each commit and the disk once at the run's end, however many items it costs.
TEST_F(ClosingProcess, OneDiskSyncHoweverManyItemCostsItWrites) {
    const char* const items[] = {"00011", "00012", "00013", "00014", "00015", "00016"};
    for (int i = 0; i < 6; ++i) {
        item(items[i], "PART", 1);
        // Item i buys 10 for 100 x (i + 1), so its closing rate is 10 x (i + 1): 10.00 for 00011
        // up to 60.00 for 00016.
        bought(("00000" + std::to_string(20 + i)).c_str(), items[i], "20260405", 10, 100.0 * (i + 1));
    }
    const xb::DiskSyncCounts before = xb::diskSyncCounts();
    ASSERT_EQ(kx::closing::process(choice('0')), kx::closing::RunResult::Done);
    const xb::DiskSyncCounts after = xb::diskSyncCounts();
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(number("PRODUCT", items[i], "PCOST0"), 10.0 * (i + 1)) << items[i];
    // File syncs and file-system syncs together may rise by at most one over the whole run.
    EXPECT_LE((after.files - before.files) + (after.fileSystems - before.fileSystems), 1u);
}

TEST_F(ClosingProcess, ZeroQuantityRowsTypeThreeItemsAndSwitchedOffCategories) {
    // BOLT buys and sells 5, leaving 0; SERVICE has PBASE "3".
    item("00003", "BOLT", 2);
    bought("0000004", "00003", "20260405", 5, 10);
    sold("0000003", "00003", "20260406", 5, 20);
    item("00004", "SERVICE", 1, "3");
    bought("0000005", "00004", "20260405", 5, 10);
    ASSERT_EQ(kx::closing::process(choice('0')), kx::closing::RunResult::Done);
    EXPECT_EQ(rows(), (Strings{"00001 00001  250.00 124.80", "00002 00001  15.00 5.67"}))
        << "the sold-out BOLT is dropped, the type 3 SERVICE never counted";
    ASSERT_EQ(kx::closing::valueFromTotals("20260430", '0', 0), kx::closing::RunResult::Done);
    // valueFromTotals keeps BOLT's zero-quantity row at 2.00, where process dropped it.
    EXPECT_EQ(rows(), (Strings{"00001 00001  250.00 124.80", "00002 00001  15.00 5.67", "00003 00001  0.00 2.00"}))
        << "the trading account's valuation keeps the zero row";

    // The stock head becomes a commission head; the earlier run's rows go with the category.
    set("00001", "GP1", xb::Value::str("1"));
    // With category 1 off, only 00003 picked and clearOld false, the final check still expects
    // stock4 to be empty.
    kx::closing::ProcessChoice c = choice('0');
    c.categories[1] = false;
    c.allItems = false;
    c.items = {"00003"};
    c.clearOld = false;
    ASSERT_EQ(kx::closing::process(c), kx::closing::RunResult::Done);
    EXPECT_EQ(rows(), Strings{});
}

TEST_F(ClosingProcess, PreviousPriceTableNeedsARowOfTheDate) {
    // rfind(..., 0) == 0 tests only that the refusal begins with this text; the date that follows
    // is not compared.
    EXPECT_EQ(kx::closing::priceTableRefusal("20260430").rfind("No previous price table present for the date ", 0), 0u);
    // Once a stock row exists for 30 April, the refusal is empty.
    stock("00001", "20260430", 100);
    EXPECT_EQ(kx::closing::priceTableRefusal("20260430"), "");
}

TEST_F(ClosingProcess, GodownWiseRowsTakeTheItemsOneRate) {
    // NUT's 15 lie in two godowns: 10 bought into D0001, the second 10 into D0002 and 5 sold there.
    xb::dbSelectArea(std::string_view("PBILLS"));
    xb::dbGoTop();
    for (; !xb::eof(); xb::dbSkip()) {
        if (xb::fieldGet("BIC").s() != "00002") continue;
        ASSERT_TRUE(xb::dbRLock());
        xb::fieldPut(
            "BED", xb::Value::str(xb::fieldGet("BQY").n() == 10 && xb::fieldGet("BAT").n() == 50 ? "D0001" : "D0002"));
        xb::dbUnlock();
    }
    xb::dbSelectArea(std::string_view("BILLS"));
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::fieldGet("BIC").s() != "00002") continue;
        ASSERT_TRUE(xb::dbRLock());
        xb::fieldPut("BED", xb::Value::str("D0002"));
        xb::dbUnlock();
    }
    xb::dbCommit();
    kx::closing::ProcessChoice c = choice('0');
    c.godownWise = true;
    c.godowns = {"D0001", "D0002"};
    ASSERT_EQ(kx::closing::process(c), kx::closing::RunResult::Done);
    // D0001 holds 10 and D0002 holds 10 - 5 = 5.
    EXPECT_EQ(rows(), (Strings{"00002 00001 D0001 10.00 5.67", "00002 00001 D0002 5.00 5.67"}))
        << "one row a godown, each at the rate of the item's 15";
}

}  // namespace

namespace {

class FinalEdges : public FinalAccounts {
protected:
    static TradingChoice asEntered() {
        TradingChoice c = april();
        c.opening = c.closing = StockOption::AsEntered;
        return c;
    }
    // Passed to valueStock as the answer at a negative stock; returning false cancels the run.
    static bool cancel(const std::string&, const std::string&) { return false; }
};

TEST_F(FinalEdges, GrossLossAndNetLossWithNegativeShares) {
    // The closing stock is entered as 20,000.00 instead of 31,200.00.
    stock("00001", "20260430", 20000);
    const TwoColumns t = kx::finals::buildTrading(asEntered());
    // 10,000.00 + 20,000.00 - 30,000.00 - 6,000.00
    EXPECT_DOUBLE_EQ(headingOf(t, false, "By  GROSS LOSS"), 6000);
    EXPECT_TRUE(std::isnan(headingOf(t, true, "To GROSS PROFIT")));
    // CHA holds the loss as a negative.
    EXPECT_DOUBLE_EQ(firmNumber("CHA"), -6000);
    const TwoColumns pl = kx::finals::buildProfitAndLoss("20260430", -6000);
    EXPECT_DOUBLE_EQ(headingOf(pl, true, "To GROSS  LOSS"), 6000);
    // Gross loss of 6,000 + 500 of expenses = 6,500 net loss, shared 60:40 as -3,900 and -2,600.
    EXPECT_DOUBLE_EQ(headingOf(pl, false, "By  Net  Loss "), 6500);
    EXPECT_EQ(xb::rtrim(text("MASTER", "20001", "CA2")), "    -3900.00");
    EXPECT_EQ(xb::rtrim(text("MASTER", "20002", "CA2")), "    -2600.00");
    EXPECT_DOUBLE_EQ(firmNumber("CHC"), -6500);
    const TwoColumns bs = kx::finals::buildBalanceSheet("20260430", -6500);
    EXPECT_EQ(membersOf(bs, true, "Capital A/c"), (Strings{"RAVI CAPITAL A/C=30000.00", "Net loss:=3900.00",
                                                           "MEENA CAPITAL A/C=20000.00", "Net loss:=2600.00"}));
    EXPECT_DOUBLE_EQ(bs.leftTotal, bs.rightTotal);
}

TEST_F(FinalEdges, SharesShortOfTheNetProfitGoToTheFirstCapitalAccount) {
    set("20001", "MTR", xb::Value::num(40, 2));
    set("20002", "MTR", xb::Value::num(50, 2));
    // Net profit is 1,500 - 500 = 1,000. Shares of 40 % and 50 % give 400 and 500, and the 100
    // left unshared appears as a -100.00 line.
    const TwoColumns pl = kx::finals::buildProfitAndLoss("20260430", 1500);
    EXPECT_EQ(membersOf(pl, true, "To  Net Profit divisible"),
              (Strings{"RAVI CAPITAL A/C=400.00", "MEENA CAPITAL A/C=500.00", "PROFIT  & LOSS A/C=-100.00"}));
    const TwoColumns bs = kx::finals::buildBalanceSheet("20260430", 1000);
    // The unshared 100 joins the first partner's capital, 30,000 + 100 = 30,100, so the heading is
    // 30,100 + 400 + 20,000 + 500 = 51,000.
    EXPECT_EQ(membersOf(bs, true, "Capital A/c"), (Strings{"RAVI CAPITAL A/C=30100.00", "Net profit:=400.00",
                                                           "MEENA CAPITAL A/C=20000.00", "Net profit:=500.00"}));
    EXPECT_DOUBLE_EQ(headingOf(bs, true, "Capital A/c"), 51000);
}

TEST_F(FinalEdges, AFirmWithoutPartnersShowsTheProfitAndLossAccount) {
    drop("20001");
    drop("20002");
    account("K0001", "CAPITAL ACCOUNT", 50000);
    groups({{'K', "CAPITAL", "2", "0"}});
    stock("00001", "20260430", 31200);
    kx::finals::buildTrading(asEntered());
    const TwoColumns pl = kx::finals::buildProfitAndLoss("20260430", 5200);
    EXPECT_DOUBLE_EQ(headingOf(pl, true, "To  Net Profit divisible"), 4700);
    const TwoColumns bs = kx::finals::buildBalanceSheet("20260430", 4700);
    // With no partner accounts the net profit of 4,700 stands under its own heading. The left side
    // is 50,000 + 4,700 + 4,080 + 720 = 59,500.
    EXPECT_DOUBLE_EQ(headingOf(bs, true, "Profit & Loss A/c"), 4700);
    EXPECT_DOUBLE_EQ(headingOf(bs, true, "CAPITAL"), 50000);
    EXPECT_DOUBLE_EQ(bs.leftTotal, 59500);
    EXPECT_DOUBLE_EQ(bs.rightTotal, 59500);
}

TEST_F(FinalEdges, PartyGroupsOnBothSidesAndSmallBalances) {
    // A debtor with a credit of 250 is listed among the creditors.
    account("S0002", "VERMA STORES", 0, "AGRA");
    post("20260421", "S0002", 0, 250);  // an advance received
    account("A0002", "PETTY BANK", -0.01);
    stock("00001", "20260430", 31200);
    const TwoColumns bs = kx::finals::buildBalanceSheet("20260430", 0);
    EXPECT_EQ(membersOf(bs, true, "SUNDRY CREDITORS"),
              (Strings{"GUPTA SUPPLIERS:DELHI=4080.00", "VERMA STORES:AGRA=250.00"}));
    EXPECT_EQ(membersOf(bs, false, "CASH & BANK"), (Strings{"BANK=21500.00", "PETTY BANK=0.01"}));
    // countsAsZero treats 1e-9 as zero but not 0.01, which is why PETTY BANK's 0.01 is listed.
    EXPECT_TRUE(kx::areas::countsAsZero(1e-9));
    EXPECT_FALSE(kx::areas::countsAsZero(0.01));
}

TEST_F(FinalEdges, CashAccountInAPartyGroupIsCountedOnce) {
    // The code book of older firms makes CASH & BANK a debtors/creditors group.
    groups({{'A', "CASH & BANK", "3", "1"}});
    // ACASH at -1,000 and the capital of 1,000 balance each other.
    account("ACASH", "CASH", -1000);
    account("K0009", "CASH CAPITAL", 1000);
    groups({{'K', "CAPITAL", "2", "0"}});
    stock("00001", "20260430", 31200);
    const TwoColumns bs = kx::finals::buildBalanceSheet("20260430", 4700);
    // BANK appears with a trailing colon under SUNDRY DEBTORS, while CASH gets a heading of its
    // own, 1,000.
    EXPECT_EQ(membersOf(bs, false, "SUNDRY DEBTORS"), (Strings{"BANK:=21500.00", "SHARMA TRADERS:JAIPUR=6800.00"}));
    EXPECT_DOUBLE_EQ(headingOf(bs, false, "CASH"), 1000);
    EXPECT_DOUBLE_EQ(bs.leftTotal, bs.rightTotal);
}

TEST_F(FinalEdges, TradingWithTheProfitAndLossHeadsDividesTheNetProfit) {
    stock("00001", "20260430", 31200);
    TradingChoice c = asEntered();
    c.withPL = true;
    // withPL carries the gross profit down and adds the 500 of expenses and the 2,820 / 1,880
    // shares, so both totals grow by 5,200 to 46,400.
    const TwoColumns t = kx::finals::buildTrading(c);
    EXPECT_DOUBLE_EQ(headingOf(t, true, "To GROSS PROFIT"), 5200);
    EXPECT_DOUBLE_EQ(headingOf(t, false, "By GROSS PROFIT"), 5200) << "carried down";
    EXPECT_DOUBLE_EQ(headingOf(t, true, "To EXPENSES"), 500);
    EXPECT_EQ(membersOf(t, true, "To  Net Profit divisible"),
              (Strings{"RAVI CAPITAL A/C=2820.00", "MEENA CAPITAL A/C=1880.00"}));
    EXPECT_DOUBLE_EQ(t.leftTotal, 41200 + 5200);
    EXPECT_DOUBLE_EQ(t.rightTotal, 41200 + 5200);
    EXPECT_DOUBLE_EQ(firmNumber("CHA"), 5200);
    EXPECT_DOUBLE_EQ(firmNumber("CHC"), 4700);
}

TEST_F(FinalEdges, SerieswiseWithEverySeriesEqualsAll) {
    stock("00001", "20260430", 31200);
    TradingChoice c = asEntered();
    const TwoColumns all = kx::finals::buildTrading(c);
    c.seriesWise = true;  // no list given: every series
    const TwoColumns series = kx::finals::buildTrading(c);
    for (const char* h : {"To OPENING  STOCK", "To PURCHASE", "To GROSS PROFIT"})
        EXPECT_DOUBLE_EQ(headingOf(series, true, h), headingOf(all, true, h)) << h;
    for (const char* h : {"By SALES", "By CLOSING  STOCK"})
        EXPECT_DOUBLE_EQ(headingOf(series, false, h), headingOf(all, false, h)) << h;
}

TEST_F(FinalEdges, StockHeadWiseAmountsAndQuantitiesFromTheStartDate) {
    // Opening stock and the month-end valuation both run first, so the head-wise rows have their
    // stock values.
    ASSERT_EQ(kx::closing::openingStock(), kx::closing::RunResult::Done);
    ASSERT_EQ(kx::closing::valueFromTotals("20260430", '0', 0), kx::closing::RunResult::Done);
    double gross = 0;
    // Gross is 10,000 + 31,200 - 30,000 - 6,000 = 5,200, written through the pointer and into CHA.
    const std::vector<kx::finals::StockHeadRow> rows = kx::finals::buildStockHeadWise(asEntered(), false, &gross);
    ASSERT_EQ(rows.size(), 1u) << "the goods heads count under their stock head; other accounts have no row";
    const kx::finals::StockHeadRow& r = rows[0];
    EXPECT_EQ(r.head, "00001");
    EXPECT_EQ((std::vector<double>{r.openValue, r.purchases, r.sales, r.closeValue, r.gross}),
              (std::vector<double>{30000, 6000, 10000, 31200, 5200}));
    // The opening quantity of 31 March; the opening entry of 1 April is no movement.
    EXPECT_EQ((std::vector<double>{r.openQty, r.inQty, r.outQty, r.godownNet, r.closeQty}),
              (std::vector<double>{250, 40, 40, 0, 250}));
    EXPECT_DOUBLE_EQ(gross, 5200);
    EXPECT_DOUBLE_EQ(firmNumber("CHA"), 5200);
}

TEST_F(FinalEdges, APartPickListLeavesNoStoredDate) {
    TradingChoice c = asEntered();
    stock("00001", "20260430", 31200);
    // A full pick list stores the date; the part list that follows clears CHB and the stored date.
    kx::finals::buildTrading(c);
    EXPECT_EQ(kx::finals::storedResults().date, "20260430");
    c.allPicked = false;
    c.picked = {"G0002", "G0004"};
    kx::finals::buildTrading(c);
    EXPECT_EQ(xb::rtrim(firmText("CHB")), "");
    EXPECT_EQ(kx::finals::storedResults().date, "") << "the profit and loss account then refuses";
}

TEST_F(FinalEdges, CancelAtANegativeStockWritesNothing) {
    // 250 + 40 - 40 - 300 = -50 at the month end.
    itemTotals('0', "00001", "G0002", "20260420", -300);  // 50 more sold than there were
    // CHA and CHB are read first, to show that the cancelled run leaves them as they were.
    const double cha = firmNumber("CHA");
    const std::string chb = firmText("CHB");
    TradingChoice c = april();
    EXPECT_FALSE(kx::finals::valueStock(c, cancel));
    EXPECT_EQ(headRow("20260430"), std::vector<double>{});
    EXPECT_DOUBLE_EQ(firmNumber("CHA"), cha);
    EXPECT_EQ(firmText("CHB"), chb);
}

}  // namespace

namespace {

// Two nodes valuing at once, one by FIFO and one by LIFO, leave the rows and head totals of one run.
// Each node opens the tables itself, as a node does: the areas a forked process inherits share
// their open files, and with them their locks.
TEST_F(ClosingProcess, TwoNodesValuingAtOnceLeaveOneRunsFigures) {
    kxtest::runNodes(
        2,
        [&](int n) {
            // Each node works in its own directory under the firm, named in YDI, and closes every
            // area so that it opens the tables anew.
            const std::string work = firm + "\\NODE" + std::to_string(n);
            std::filesystem::create_directories(xb::hostPath(work));
            kx::rs::YDI.set(xb::Value::str(work));
            xb::dbCloseAll();
        },
        [&](int n) {
            // Node 0 values by FIFO and node 1 by LIFO, five times each.
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(kx::closing::valueFromTotals("20260430", n == 0 ? '0' : '1', 0),
                          kx::closing::RunResult::Done);
        });
    const std::vector<std::string> r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], "00001 00001  250.00 124.80");
    const bool fifo = r[1] == "00002 00001  15.00 5.67";
    // The head row holds 250 + 15 = 265 units: 31,285.05 / 265 = 118.06 by FIFO and 31,279.95 /
    // 265 = 118.04 by LIFO.
    EXPECT_TRUE(fifo || r[1] == "00002 00001  15.00 5.33") << r[1];
    // 250 x 124.80 + 15 x 5.67 (FIFO) or 15 x 5.33 (LIFO)
    EXPECT_EQ(headRow("20260430"), (std::vector<double>{265, fifo ? 31285.05 : 31279.95, fifo ? 118.06 : 118.04}));
}

}  // namespace

namespace {

using kx::schedules::Kind;

// A schedule's lines as "name=balance" texts, credit positive.
std::vector<std::string> lines(Kind kind, const std::string& code) {
    // Schedules as on 30 April, each balance formatted with width 12 and 2 decimals and then
    // trimmed.
    std::vector<std::string> out;
    for (const kx::schedules::Line& l : kx::schedules::schedule(kind, code, "20260430"))
        out.push_back(l.name + "=" + xb::alltrim(kx::MAKESTR(l.balance, 12, 2)));
    return out;
}

TEST_F(FinalAccounts, SchedulesAsOnTheMonthEnd) {
    // A debtor's debit comes out negative and a creditor's credit positive. Group T's 360 + 360 =
    // 720 matches the balance sheet's DUTIES & TAXES.
    EXPECT_EQ(lines(Kind::Debtors, ""), Strings{"SHARMA TRADERS=-6800.00"});
    EXPECT_EQ(lines(Kind::Creditors, ""), Strings{"GUPTA SUPPLIERS=4080.00"});
    EXPECT_EQ(lines(Kind::Group, "T"), (Strings{"CGST=360.00", "SGST=360.00"}));
    EXPECT_EQ(kx::schedules::scheduleName(Kind::Debtors, ""), "SUNDRY DEBTORS");
    EXPECT_EQ(kx::schedules::scheduleName(Kind::Group, "T"), "DUTIES & TAXES");
    // A code of the debtors/creditors groups is refused as another schedule, while T is accepted.
    EXPECT_EQ(kx::schedules::otherScheduleRefusal('S'), "It is a  schedule under DEBTORS/CREDITORS");
    EXPECT_EQ(kx::schedules::otherScheduleRefusal('T'), "");
}

// The viewer's 24-wide particulars keep a member line's amount whole at the column's edge.
TEST(FinalViewer, MemberLinesKeepTheirAmountsInTheNarrowColumn) {
    // Member lines come out exactly 24 wide with the amount at the right edge, and the name is cut
    // to leave one space before it: "  SHARMA TRADER" + " " + "-6800.00". A heading comes back as
    // its own text.
    struct Case {
        Entry entry;
        const char* shown;
    } const cases[] = {
        {{"  SHARMA TRADERS AND SONS", -6800, true}, "  SHARMA TRADER -6800.00"},
        {{"  CGST", 360, true}, "  CGST            360.00"},
        {{"  BIG PARTY", 123456789.5, true}, "  BIG PARTY 123456789.50"},
        {{"SUNDRY DEBTORS", 6800, false}, "SUNDRY DEBTORS"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.entry.particularsIn(24), c.shown) << c.entry.text;
        if (c.entry.member) {
            EXPECT_EQ(c.entry.particularsIn(24).size(), 24u);
        }
    }
}

// The head of formats 021 to 023 starts the running totals that its lines name in UVAR from zero.
TEST_F(FinalAccounts, TheHeadZeroesTheRunningTotalsItsLinesName) {
    open("chforms");
    struct Line {
        const char* section;
        const char* uvar;
    } const lines[] = {{"9221A", "gross"}, {"9221A", ""}, {"9221A", "NET_1"}, {"9221A", "a+b"}, {"9221B", "OTHER"}};
    for (const Line& l : lines) {
        xb::dbSelectArea(std::string_view("chforms"));
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("NN", xb::Value::str(l.section));
        xb::fieldPut("UVAR", xb::Value::str(l.uvar));
    }
    // All three start at 1250.5, so a reset to 0 is visible.
    for (const char* v : {"TGROSS", "TNET_1", "TOTHER"}) xb::Var(v).setPublic(xb::Value::num(1250.5));
    kx::finals::resetRunningTotals("9221A");
    EXPECT_EQ(xb::Var("TGROSS").number(), 0);
    EXPECT_EQ(xb::Var("TNET_1").number(), 0);
    EXPECT_EQ(xb::Var("TOTHER").number(), 1250.5) << "a line of another section";
    EXPECT_FALSE(xb::Var("T").exists()) << "a line without a name";
}

TEST_F(FinalAccounts, SchedulesLeaveOutZeroBalancesTheCashAccountAndTheOtherSide) {
    account("S0002", "VERMA STORES", 0, "AGRA");
    post("20260421", "S0002", 0, 250);  // a debtor in credit
    account("S0003", "NIL PARTY", 0);   // no balance
    account("ACASH", "CASH", -1000);
    // Making CASH & BANK a party group moves BANK into the debtors' schedule, its debit of 21,500
    // shown negative.
    groups({{'A', "CASH & BANK", "3", "1"}});
    EXPECT_EQ(lines(Kind::Debtors, ""), (Strings{"BANK=-21500.00", "SHARMA TRADERS=-6800.00"}))
        << "VERMA STORES in credit, NIL PARTY at zero and ACASH are left out";
    // VERMA's credit of 250 appears among the creditors.
    EXPECT_EQ(lines(Kind::Creditors, ""), (Strings{"GUPTA SUPPLIERS=4080.00", "VERMA STORES=250.00"}));
}

}  // namespace

namespace {

// Another node's review screen holds stock4: the process and the trading account's valuation are
// refused with the holder named and write nothing, and this node's review cannot claim it; once it
// lets go they run, claiming nothing themselves; this node's own claim never refuses its own run.
TEST_F(ClosingProcess, AnotherNodesReviewRefusesTheValuation) {
    // Two work directories, one for this node and one for another; YDI decides which node a call
    // acts as.
    const std::string mine = firm + "\\NODE1", other = firm + "\\NODE2";
    const std::vector<double> opening = headRow("20260331");
    kx::rs::YDI.set(xb::Value::str(other));
    // Claimed while acting as the other node.
    ASSERT_EQ(kx::closing::claimStock4(), "");
    kx::rs::YDI.set(xb::Value::str(mine));
    const std::string refusal = "Closing stock table is being modified at another node :2";
    // While the claim holds, this node's valuation, process and valueStock all fail, and its own
    // claim is refused with the same text.
    EXPECT_EQ(kx::closing::valueFromTotals("20260430", '0', 0), kx::closing::RunResult::Busy);
    EXPECT_EQ(kx::closing::stock4Refusal(), refusal);
    EXPECT_EQ(kx::closing::process(choice('0')), kx::closing::RunResult::Busy);
    EXPECT_FALSE(kx::finals::valueStock(april()));
    EXPECT_EQ(kx::closing::stock4Refusal(), refusal);
    EXPECT_EQ(kx::closing::claimStock4(), refusal);
    EXPECT_EQ(rows(), Strings{}) << "stock4 untouched";
    EXPECT_EQ(headRow("20260331"), opening) << "the opening stock not written either";
    EXPECT_EQ(headRow("20260430"), std::vector<double>{}) << "no head totals";
    EXPECT_DOUBLE_EQ(number("PRODUCT", "00002", "PCOST0"), 0);

    kx::rs::YDI.set(xb::Value::str(other));
    // Released by the other node, which holds the claim.
    kx::closing::releaseStock4();
    kx::rs::YDI.set(xb::Value::str(mine));
    EXPECT_EQ(kx::closing::valueFromTotals("20260430", '0', 0), kx::closing::RunResult::Done);
    EXPECT_EQ(kx::closing::stock4Refusal(), "");
    EXPECT_EQ(rows().size(), 2u);
    // No holder is recorded after the run, so valueFromTotals took no claim of its own.
    EXPECT_EQ(kx::claimHolder(kx::closing::kStock4ClaimKind, "stock4"), "") << "the run claimed nothing";
    ASSERT_EQ(kx::closing::claimStock4(), "");
    // A claim held by this node does not block its own process.
    EXPECT_EQ(kx::closing::process(choice('0')), kx::closing::RunResult::Done) << "its own claim";
    kx::closing::releaseStock4();
    // YDI goes back to the firm directory for the tests that follow.
    kx::rs::YDI.set(xb::Value::str(firm));
}

// Edition K counts the bags of a bag-weight item at its bag weight (BWT x KGFU) in godown rows and
// bill lines, and FIFO takes the purchase line's weighed quantity: 1 bag opening, 2 bags + 10
// bought for 1,100.00, 1 bag + 5 sold; 50 a bag.
TEST_F(ClosingProcess, EditionKCountsBagsAtTheirWeight) {
    // The edition is saved, then restored before any ASSERT, so that a failure cannot leave
    // edition K set.
    const xb::Value edition = kx::rs::MVL.get();
    kx::rs::MVL.set(xb::Value::str("K"));
    // BWT 25 x KGFU 2 = 50 a bag.
    put("PRODUCT", {{"IIC", xb::Value::str("00005")},
                    {"IIN", xb::Value::str("RICE")},
                    {"RTDC", xb::Value::num(2)},
                    {"IPE2", xb::Value::num(9, 4)},
                    {"BAGWT", xb::Value::str("1")},
                    {"BWT", xb::Value::num(25, 3)},
                    {"KGFU", xb::Value::num(2, 3)}});
    // The opening entry has 0 loose and 1 bag: 50.
    put("GODOWN", {{"GVR", xb::Value::str("s000005")},
                   {"GDE", xb::Value::str("20260401")},
                   {"GSH", xb::Value::str("00001")},
                   {"GPC", xb::Value::str("00005")},
                   {"GQY", xb::Value::num(0, 3)},
                   {"BAGS", xb::Value::num(1)},
                   {"GAF", xb::Value::str("0")},
                   {"GOC", xb::Value::str("N")},
                   {"GPE", xb::Value::num(10, 4)}});
    itemTotals('1', "00005", "00001", "20260401", 50);
    bought("0000007", "00005", "20260405", 10, 1100);
    sold("0000007", "00005", "20260406", 5, 300);
    // BED on this item's lines holds the bags: 2 on the purchase and 1 on the sale.
    for (const char* alias : {"PBILLS", "BILLS"}) {
        xb::dbSelectArea(std::string_view(alias));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            if (xb::fieldGet("BIC").s() != "00005") continue;
            ASSERT_TRUE(xb::dbRLock());
            xb::fieldPut("BED", xb::Value::str(std::string_view(alias) == "PBILLS" ? "2" : "1"));
            xb::dbUnlock();
        }
    }
    xb::dbCommit();
    const kx::closing::RunResult r = kx::closing::process(choice('0'));
    const std::vector<std::string> got = rows();
    // Restored before the ASSERT below, so a failed run still leaves the edition as it was.
    kx::rs::MVL.set(edition);
    ASSERT_EQ(r, kx::closing::RunResult::Done);
    // 50 + (100 + 10) - (50 + 5) = 105, all of it within the purchase of 110 at 1,100.00
    ASSERT_EQ(got.size(), 3u);
    // 1,100.00 / 110 = 10.00 a unit for the 105 left.
    EXPECT_EQ(got[2], "00005 00001  105.00 10.00");
}

// The average purchase rate with a recipe: NUT's 20 bought for 110.00, 4 moved by its activity "P",
// half of the 30.00 spent on E0077, the other stock head 00002 (BOLT: 40.00 bought, 2 opening at
// 3.00, its 11 closing at its starting 3.00) and a production voucher that consumed 1 BOLT at 4.00
// and gave 2 SCRAP at 1.00: (110 + 15 + 40 + 6 - 33 + 4 - 2) / (20 + 4) = 5.83.
TEST_F(ClosingProcess, AverageRateTakesTheRecipesSharesAndByProducts) {
    open("bprod", "BPROD");
    open("trans", "TRANS");
    // MPAL is set to "E" for the run and restored before the ASSERT.
    const xb::Value classes = kx::rs::MPAL.get();
    kx::rs::MPAL.set(xb::Value::str("E"));
    // Stock head 00002, with goods head G0005 feeding it, for BOLT's purchase.
    account("00002", "STORES", 0);
    account("G0005", "PURCHASE STORES", 0);
    set("G0005", "CA2", xb::Value::str(std::string(11, ' ') + "00002"));
    // BOLT and SCRAP carry PCOST0 4.00 and 1.00, the rates behind the + 4 and - 2 of the worked
    // figure.
    for (const auto& [code, name, cost] : {std::tuple{"00003", "BOLT", 4.0}, std::tuple{"00004", "SCRAP", 1.0}})
        put("PRODUCT", {{"IIC", xb::Value::str(code)},
                        {"IIN", xb::Value::str(name)},
                        {"RTDC", xb::Value::num(2)},
                        {"IPE2", xb::Value::num(3, 4)},
                        {"PCOST0", xb::Value::num(cost, 4)}});
    // Every recipe row belongs to NUT (00002); the kind, component, activity and quantity come
    // from the call.
    auto recipe = [](const char* kind, const char* code, const char* act, double qty) {
        put("BPROD", {{"ACT0", xb::Value::str(kind)},
                      {"IIC", xb::Value::str("00002")},
                      {"IIC1", xb::Value::str(code)},
                      {"ACT", xb::Value::str(act)},
                      {"QTY", xb::Value::num(qty, 6)}});
    };
    recipe("a", "00003", "0", 1);
    recipe("a", "00004", "1", 2);
    recipe("m", "E0077", "", 50);
    recipe("m", "00002", "", 100);
    recipe("n", "P", "", 0);
    // The 30.00 spent on E0077, half of which enters the rate.
    put("TRANS", {{"TVR", xb::Value::str("T0000991")},
                  {"TDE", xb::Value::str("20260425")},
                  {"TCE", xb::Value::str("E0077")},
                  {"TAT", xb::Value::num(-30, 2)},
                  {"TTE", xb::Value::str("0")}});
    // Writes a godown row and its totals; way "1" posts the quantity out.
    auto godown = [](const char* voucher, const char* item, const char* head, const char* date, double qty,
                     const char* way, const char* activity, double rate) {
        put("GODOWN", {{"GVR", xb::Value::str(voucher)},
                       {"GDE", xb::Value::str(date)},
                       {"GSH", xb::Value::str(head)},
                       {"GPC", xb::Value::str(item)},
                       {"GQY", xb::Value::num(qty, 3)},
                       {"GAF", xb::Value::str(way)},
                       {"GOC", xb::Value::str(activity)},
                       {"GPE", xb::Value::num(rate, 4)}});
        itemTotals('1', item, head, date, *way == '1' ? -qty : qty);
    };
    // NUT moves 4 by activity P; BOLT has 2 opening at 3.00; voucher s000013 books 5 NUT and 2
    // SCRAP in and 1 BOLT out.
    godown("s000011", "00002", "00001", "20260420", 4, "0", "P", 0);
    godown("s000012", "00003", "00002", "20260401", 2, "0", "N", 3);
    godown("s000013", "00002", "00001", "20260422", 5, "0", "B", 0);
    godown("s000013", "00003", "00002", "20260422", 1, "1", "C", 0);
    godown("s000013", "00004", "00001", "20260422", 2, "0", "B", 0);
    put("PBTEMP", {{"BBN", xb::Value::str("0000009")}, {"BDE", xb::Value::str("20260405")}});
    put("PBILLS", {{"BBN", xb::Value::str("0000009")},
                   {"ENT", xb::Value::str("001")},
                   {"BIC", xb::Value::str("00003")},
                   {"BGC", xb::Value::str("G0005")},
                   {"BDE", xb::Value::str("20260405")},
                   {"BQY", xb::Value::num(10, 3)},
                   {"BAT", xb::Value::num(40, 2)}});
    // BOLT: 10 bought for 40.00 on G0005.
    itemTotals('0', "00003", "G0005", "20260405", 10);
    const kx::closing::RunResult r = kx::closing::process(choice('4'));
    kx::rs::MPAL.set(classes);
    ASSERT_EQ(r, kx::closing::RunResult::Done);
    xb::dbSelectArea(std::string_view("STOCK4"));
    bool found = false;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::fieldGet("CDE").s() != "00002") continue;
        found = true;
        // CRAT is NUT's 24 = 15 left + 4 + 5. ACLO -33 is BOLT's 11 (2 + 10 - 1) at 3.00.
        struct Field {
            const char* name;
            double value;
        } const fields[] = {{"CRAT", 15 + 4 + 5}, {"DRAT", 5.83}, {"DRAT1", 20}, {"CRAT1", 110},
                            {"ADRAT2", 4},        {"ACRAT2", 15}, {"ARAW", 40},  {"AOPN", 6},
                            {"ACLO", -33},        {"CBAT1", 2},   {"ADRAT1", 0}, {"ACRAT1", 0}};
        for (const Field& f : fields) EXPECT_DOUBLE_EQ(xb::fieldGet(f.name).n(), f.value) << f.name;
        EXPECT_EQ(xb::alltrim(xb::fieldGet("CTE").s()), "Y");
    }
    EXPECT_TRUE(found);
}

// The report-selection memory's account choice narrows the trading account's pick list: an
// account it leaves out leaves the list not all picked, so no gross result is stored for it.
TEST_F(FinalEdges, TheAccountSelectionNarrowsThePickList) {
    const std::vector<kx::finals::ListAccount> list = kx::finals::tradingList(false, false);
    TradingChoice c = asEntered();
    kx::finals::applyAccountSelection(list, c);
    EXPECT_TRUE(c.allPicked) << "no selection: the list as picked";
    // SCHD_S is set, applied, then emptied again before the checks, so later tests find no
    // selection.
    xb::Var("SCHD_S").setPublic(xb::Value::str("0G"));
    kx::finals::applyAccountSelection(list, c);
    xb::Var("SCHD_S").setPublic(xb::Value::str(""));
    EXPECT_FALSE(c.allPicked);
    // The picked set holds the stock head and the two goods heads, and the purchase still comes to
    // 6,000.
    EXPECT_EQ(c.picked, (std::set<std::string>{"00001", "G0002", "G0004"}));
    const TwoColumns t = kx::finals::buildTrading(c);
    EXPECT_DOUBLE_EQ(headingOf(t, true, "To PURCHASE"), 6000);
    // Not all accounts are picked, so CHB stays blank.
    EXPECT_EQ(xb::alltrim(firmText("CHB")), "");
}

// Format 024's line values on one account, worked by hand: opening 1,000.00 Dr (MOB -1000.00),
// the previous year's debit 5,000.00, credit 200.00 and depreciation 300.00, this year's debit
// 700.00 and credit 150.00, the closing debit 4,000.00 (COLDDPR -4000.00).
TEST_F(FinalAccounts, ScheduleFormatLineValuesOfOneAccount) {
    // A schedule table mast024 with numeric fields 13 wide with 2 decimals, opened under the alias
    // mast with one row for MACHINERY.
    const std::string table = firm + "\\mast024";
    std::vector<xb::FieldDef> fields = {{"MCE", 'C', 5, 0}, {"MNE", 'C', 40, 0}, {"CA2", 'C', 35, 0}};
    for (const char* n : {"MOB", "MCB", "COLDDPR", "CURRDPR", "PDEBIT", "PCREDIT", "POLDDPR", "CDEBIT", "CCREDIT"})
        fields.push_back({n, 'N', 13, 2});
    ASSERT_TRUE(xb::dbCreate(table, fields));
    ASSERT_TRUE(xb::dbUseArea(true, table, "mast", 0));
    ASSERT_TRUE(xb::dbAppend());
    const std::pair<const char*, double> values[] = {{"MOB", -1000},   {"MCB", 0},       {"COLDDPR", -4000},
                                                     {"CURRDPR", 0},   {"PDEBIT", 5000}, {"PCREDIT", 200},
                                                     {"POLDDPR", 300}, {"CDEBIT", 700},  {"CCREDIT", 150}};
    xb::fieldPut("MCE", xb::Value::str("F0001"));
    xb::fieldPut("MNE", xb::Value::str("MACHINERY"));
    for (const auto& [f, v] : values) xb::fieldPut(f, xb::Value::num(v, 2));
    xb::dbCommit();
    // The print run state is declared and the header bands emptied before REPO024 runs.
    kx::declarePrintRunState();
    for (const xb::Var* band : {&kx::prs::HDR1, &kx::prs::HDR2, &kx::prs::HDR3, &kx::prs::HDR5})
        band->set(xb::Value::str(""));
    kx::schedules::REPO024();
    struct Case {
        const char* var;
        const char* value;
    } const cases[] = {
        {"C006", "      6000.00"},  // PDEBIT - MOB
        {"C015", "     -4000.00"},  // abs(MOB) - abs(PDEBIT)
        {"C016", "      3000.00"},  // abs(COLDDPR) - abs(MOB)
        {"C026", "      5050.00"},  // PDEBIT + PCREDIT - CCREDIT
        {"C027", "      5000.00"},  // POLDDPR + CDEBIT - COLDDPR
        {"C013", "F0001"},         {"B004", "     -1000.00"},
    };
    // Values are compared as the text the variables hold, numbers 13 characters wide.
    for (const Case& c : cases) EXPECT_EQ(xb::Var(c.var).text(), c.value) << c.var;
    xb::dbSelectArea(std::string_view("mast"));
    // Closes mast so that the table does not stay open for later tests.
    xb::dbCloseArea();
}

}  // namespace

namespace {

// MOUSE (00005, IPE2 300.00): 10 bought for 3,100.00 on 12 April, with the added cost the purchase
// costing spread onto the line.
class ClosingCost : public ClosingProcess {
protected:
    // MOUSE's 10 for 3,100.00 gives 310.00 a unit before any added cost.
    void SetUp() override {
        ClosingProcess::SetUp();
        if (HasFatalFailure()) return;
        item("00005", "MOUSE", 300);
        bought("0000010", "00005", "20260412", 10, 3100);
    }
    // Writes the added cost onto each of MOUSE's purchase lines.
    static void addedCost(double nrate) {
        xb::dbSelectArea(std::string_view("PBILLS"));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            if (xb::fieldGet("BIC").s() != "00005") continue;
            ASSERT_TRUE(xb::dbRLock());
            xb::fieldPut("NRATE", xb::Value::num(nrate, 2));
            xb::dbCommit();
            xb::dbUnlock();
        }
    }
    // The stock4 row of an item, "" when it has none.
    static std::string rowOf(const char* code) {
        for (const std::string& r : rows())
            if (r.rfind(code, 0) == 0) return r;
        return "";
    }
    // A bill line of the item on the goods head, with its day and month totals.
    static void lineOn(const char* alias, const char* bill, const char* code, const char* goods, const char* date,
                       double qty, double amount) {
        // The alias decides the header table and the direction of the quantity.
        const bool purchase = std::string_view(alias) == "PBILLS";
        put(purchase ? "PBTEMP" : "BTEMP", {{"BBN", xb::Value::str(bill)}, {"BDE", xb::Value::str(date)}});
        put(alias, {{"BBN", xb::Value::str(bill)},
                    {"ENT", xb::Value::str("001")},
                    {"BIC", xb::Value::str(code)},
                    {"BGC", xb::Value::str(goods)},
                    {"BDE", xb::Value::str(date)},
                    {"BQY", xb::Value::num(qty, 3)},
                    {"BAT", xb::Value::num(amount, 2)}});
        itemTotals('0', code, goods, date, purchase ? qty : -qty);
    }
};

// The closing-stock menu's processing and the trading account's valuation cost a purchase line
// alike: its amount and the added cost on it (a credited tax never is one, the purchase costing
// keeps it off the line).
TEST_F(ClosingCost, BothValuationsCostALineAlike) {
    struct Case {
        double nrate;
        const char* row;
    } cases[] = {
        {0, "00005 00001  10.00 310.00"},    // the tax credited: the amount alone
        {200, "00005 00001  10.00 330.00"},  // freight of 200.00 spread onto the line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nrate);
        addedCost(c.nrate);
        // Both valuations run in turn on the same lines, and each must give the case's row; with
        // 200 added, (3,100 + 200) / 10 = 330.00.
        ASSERT_EQ(kx::closing::process(choice('0')), kx::closing::RunResult::Done);
        EXPECT_EQ(rowOf("00005"), c.row) << "Stmts > F, Process Closg. stock";
        ASSERT_EQ(kx::closing::valueFromTotals("20260430", '0', 0), kx::closing::RunResult::Done);
        EXPECT_EQ(rowOf("00005"), c.row) << "the trading account's valuation";
    }
}

// NOTEBOOK (00007, IPE2 45.00): 50 bought for 2,250.00 on PURCHASE LOCAL 12% and 5 sold on SALES
// LOCAL 12%, heads that name no stock head: both valuations leave its 45 out and say so, and the
// goods heads' own accounts are not touched; once the heads feed 00001 the 45 are valued there.
TEST_F(ClosingCost, StockOnAGoodsHeadWithoutAStockHeadIsNamed) {
    // Both goods heads get CA2 "T0005" alone, with no stock head after it.
    account("G0005", "SALES LOCAL 12%", 0);
    set("G0005", "CA2", xb::Value::str("T0005"));
    account("G0006", "PURCHASE LOCAL 12%", 0);
    set("G0006", "CA2", xb::Value::str("T0005"));
    item("00007", "NOTEBOOK", 45);
    lineOn("PBILLS", "0000011", "00007", "G0006", "20260413", 50, 2250);
    lineOn("BILLS", "0000012", "00007", "G0005", "20260414", 5, 300);
    // Each warning names the item and the goods head, the sales head G0005 first.
    const Strings named = {"Stock of item 00007 on goods head G0005 has no stock head: not valued",
                           "Stock of item 00007 on goods head G0006 has no stock head: not valued"};
    ASSERT_EQ(kx::closing::process(choice('0')), kx::closing::RunResult::Done);
    EXPECT_EQ(kx::closing::lastWarnings(), named);
    EXPECT_EQ(rowOf("00007"), "");
    ASSERT_EQ(kx::closing::valueFromTotals("20260430", '0', 0), kx::closing::RunResult::Done);
    EXPECT_EQ(kx::closing::lastWarnings(), named);
    EXPECT_EQ(rowOf("00007"), "");
    EXPECT_EQ(xb::rtrim(text("MASTER", "G0006", "CA2")), "T0005") << "a goods head keeps its tax head";
    EXPECT_EQ(xb::rtrim(text("MASTER", "G0005", "CA2")), "T0005");

    // "T0005" plus six spaces fills the first 11 characters, so 00001 sits at the offset where the
    // fixture's 11 spaces put the stock head.
    for (const char* g : {"G0005", "G0006"}) set(g, "CA2", xb::Value::str("T0005      00001"));
    ASSERT_EQ(kx::closing::process(choice('0')), kx::closing::RunResult::Done);
    EXPECT_EQ(kx::closing::lastWarnings(), Strings{});
    // 50 - 5 = 45, at 2,250.00 / 50 = 45.00.
    EXPECT_EQ(rowOf("00007"), "00007 00001  45.00 45.00");
    ASSERT_EQ(kx::closing::valueFromTotals("20260430", '0', 0), kx::closing::RunResult::Done);
    EXPECT_EQ(kx::closing::lastWarnings(), Strings{});
    // The head row holds 250 + 15 + 10 + 45 = 320 units worth 36,410.05, and 36,410.05 / 320 =
    // 113.78.
    EXPECT_EQ(rowOf("00007"), "00007 00001  45.00 45.00");
    // 250 WIDGET at 124.80, 15 NUT at 5.67, 10 MOUSE at 310.00 and 45 NOTEBOOK at 45.00.
    EXPECT_EQ(headRow("20260430"), (std::vector<double>{320, 31200 + 85.05 + 3100 + 2025, 113.78}));
}

}  // namespace
