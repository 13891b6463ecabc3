// Balances as on a date on a small firm and on the demo firm.
#include <map>

#include "balances_fixture.h"
#include "reports/balances.h"

namespace {

using kx::balances::AccountRow;
using kx::balances::BalanceSet;
using kx::balances::Figures;

class BalancesAsOn : public kxtest::SmallBooks {
protected:
    // Scans the rows for the code. When none matches, it records a non-fatal failure and returns a
    // static default Figures, so the caller's checks still run.
    static const Figures& of(const BalanceSet& s, const std::string& code) {
        for (const AccountRow& r : s.accounts)
            if (r.code == code) return r.f;
        static const Figures none;
        ADD_FAILURE() << "no row for " << code;
        return none;
    }
    static const Figures& groupOf(const BalanceSet& s, const std::string& key) {
        for (const auto& g : s.groups)
            if (g.key == key) return g.f;
        static const Figures none;
        ADD_FAILURE() << "no group row " << key;
        return none;
    }
};

struct Expect {
    const char* code;
    double openDr, openCr, periodDr, periodCr, closeDr, closeCr;
};

// A0001 opens 20000 Dr, takes 5000 Dr and 500 + 3000 = 3500 Cr, and closes 20000 + 5000 - 3500 =
// 21500 Dr. The kind '4' and '3' postings leave G0002 and G0004 at 10000 and 6000 rather than
// double.
TEST_F(BalancesAsOn, AsOnTheMonthEnd) {
    stock("00001", "20260430", 34000);
    const BalanceSet s = kx::balances::asOn("20260430", "20260401");
    // The date is given back as dd/mm/yyyy.
    EXPECT_EQ(s.date, "30/04/2026");
    const Expect cases[] = {
        {"00001", 30000, 0, 0, 0, 34000, 0},       // valued from the closing stock, no movements
        {"A0001", 20000, 0, 5000, 3500, 21500, 0},  //
        {"S0001", 0, 0, 11800, 5000, 6800, 0},      //
        {"C0001", 0, 0, 3000, 7080, 0, 4080},       //
        {"G0002", 0, 0, 0, 10000, 0, 10000},        // its sales side
        {"G0004", 0, 0, 6000, 0, 6000, 0},          // its purchase side
        {"K0001", 0, 50000, 0, 0, 0, 50000},        //
        {"T0002", 0, 0, 540, 900, 0, 360},          //
        {"E0001", 0, 0, 500, 0, 500, 0},
    };
    for (const Expect& e : cases) {
        SCOPED_TRACE(e.code);
        const Figures& f = of(s, e.code);
        EXPECT_DOUBLE_EQ(f.openDr, e.openDr);
        EXPECT_DOUBLE_EQ(f.openCr, e.openCr);
        EXPECT_DOUBLE_EQ(f.periodDr, e.periodDr);
        EXPECT_DOUBLE_EQ(f.periodCr, e.periodCr);
        EXPECT_DOUBLE_EQ(f.closeDr, e.closeDr);
        EXPECT_DOUBLE_EQ(f.closeCr, e.closeCr);
    }
    // Closing debits 34000 + 21500 + 6800 + 6000 + 500 = 68800, and credits 4080 + 10000 + 50000 +
    // 360 + 360 = 64800. The 4000 gap is the stock's rise from 30000 to 34000.
    EXPECT_DOUBLE_EQ(s.firm.closeDr, 68800);
    EXPECT_DOUBLE_EQ(s.firm.closeCr, 64800);
    EXPECT_DOUBLE_EQ(groupOf(s, "G0000").closeDr, 6000);
    EXPECT_DOUBLE_EQ(groupOf(s, "G0000").closeCr, 10000);
    // Both tax accounts close 360 Cr (900 - 540), so the T group holds 720.
    EXPECT_DOUBLE_EQ(groupOf(s, "T0000").closeCr, 720);
}

TEST_F(BalancesAsOn, MonthTotalsBeforeTheMonthAndDaysThroughTheDate) {
    // Posted on 20 May, which is after the 15 May date asked for.
    post("20260520", "S0001", 0, 1000);
    const BalanceSet s = kx::balances::asOn("20260515", "20260401");
    const Figures& f = of(s, "S0001");
    EXPECT_DOUBLE_EQ(f.periodDr, 11800) << "April counts from its month total";
    EXPECT_DOUBLE_EQ(f.periodCr, 5000) << "a posting after the date does not count";
    EXPECT_DOUBLE_EQ(f.closeDr, 6800);
    const Figures& stockHead = of(s, "00001");
    EXPECT_DOUBLE_EQ(stockHead.closeDr, 0) << "no closing stock stored on 15 May";
}

TEST_F(BalancesAsOn, GroupTypesAndASelection) {
    group('K', "CAPITAL", "1");
    set("K0001", "PDEBIT", xb::Value::num(100, 2));
    set("K0001", "PCREDIT", xb::Value::num(49000, 2));
    group('E', "EXPENSES", "4");
    set("E0001", "CDEBIT", xb::Value::num(750, 2));
    set("E0001", "CCREDIT", xb::Value::num(25, 2));
    const std::vector<std::string> only = {"K0001", "E0001"};
    // Passing a list of codes limits the accounts, and the firm totals, to those codes.
    const BalanceSet s = kx::balances::asOn("20260430", "20260401", &only);
    ASSERT_EQ(s.accounts.size(), 2u) << "only the accounts chosen";
    const Figures& k = of(s, "K0001");
    EXPECT_DOUBLE_EQ(k.openDr, 100);
    EXPECT_DOUBLE_EQ(k.openCr, 49000);
    const Figures& e = of(s, "E0001");
    EXPECT_DOUBLE_EQ(e.periodDr, 750);
    EXPECT_DOUBLE_EQ(e.periodCr, 25);
    // The firm closes match the first test's closes for these two accounts (500 Dr for E0001,
    // 50000 Cr for K0001). The fields set above change the opening and period figures but not
    // these closes.
    EXPECT_DOUBLE_EQ(s.firm.closeDr, 500);
    EXPECT_DOUBLE_EQ(s.firm.closeCr, 50000);
}

}  // namespace
