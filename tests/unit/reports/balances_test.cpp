// Balances as on a date on a small firm and on the demo firm.
#include <filesystem>
#include <fstream>
#include <map>

#include "balances_fixture.h"
#include "core/libstate.h"
#include "reports/balances.h"
#include "reports/procs.h"
#include "runtime/sys/paths.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "support/nodes.h"

namespace {

using kx::balances::AccountRow;
using kx::balances::BalanceSet;
using kx::balances::Figures;

class BalancesAsOn : public kxtest::SmallBooks {
protected:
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

TEST_F(BalancesAsOn, AsOnTheMonthEnd) {
    stock("00001", "20260430", 34000);
    const BalanceSet s = kx::balances::asOn("20260430", "20260401");
    EXPECT_EQ(s.date, "30/04/2026");
    const Expect cases[] = {
        {"00001", 30000, 0, 0, 0, 34000, 0},        // valued from the closing stock, no movements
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
    EXPECT_DOUBLE_EQ(s.firm.closeDr, 68800);
    EXPECT_DOUBLE_EQ(s.firm.closeCr, 64800);
    EXPECT_DOUBLE_EQ(groupOf(s, "G0000").closeDr, 6000);
    EXPECT_DOUBLE_EQ(groupOf(s, "G0000").closeCr, 10000);
    EXPECT_DOUBLE_EQ(groupOf(s, "T0000").closeCr, 720);
}

TEST_F(BalancesAsOn, MonthTotalsBeforeTheMonthAndDaysThroughTheDate) {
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
    const BalanceSet s = kx::balances::asOn("20260430", "20260401", &only);
    ASSERT_EQ(s.accounts.size(), 2u) << "only the accounts chosen";
    const Figures& k = of(s, "K0001");
    EXPECT_DOUBLE_EQ(k.openDr, 100);
    EXPECT_DOUBLE_EQ(k.openCr, 49000);
    const Figures& e = of(s, "E0001");
    EXPECT_DOUBLE_EQ(e.periodDr, 750);
    EXPECT_DOUBLE_EQ(e.periodCr, 25);
    EXPECT_DOUBLE_EQ(s.firm.closeDr, 500);
    EXPECT_DOUBLE_EQ(s.firm.closeCr, 50000);
}

}  // namespace

namespace {

// The work tables the final accounts print from, made by the registered procedure.
class BalanceTables : public kxtest::SmallBooks {
protected:
    void SetUp() override {
        SmallBooks::SetUp();
        if (HasFatalFailure()) return;
        kx::registerReportsProcs();
        stock("00001", "20260430", 34000);
        xb::Var("MDATE").setPublic(xb::Value::date(xb::dateFromDtos("20260430")));
        xb::Var("MDATE0").setPublic(xb::Value::date(xb::dateFromDtos("20260401")));
    }
    // MCE -> {opening dr, opening cr, period dr, period cr, closing dr, closing cr} of the table.
    static std::map<std::string, std::vector<double>> rows(const char* alias) {
        std::map<std::string, std::vector<double>> m;
        xb::dbSelectArea(std::string_view(alias));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            std::vector<double> v;
            for (const char* f : {"MOB", "MCB", "CDEBIT", "CCREDIT", "COLDDPR", "CURRDPR"})
                v.push_back(xb::fieldGet(f).n());
            m[xb::rtrim(xb::fieldGet("MCE").s())] = v;
        }
        return m;
    }
};

TEST_F(BalanceTables, EveryAccountItsGroupsAndTheFirm) {
    ASSERT_TRUE(xb::findProc("KSPRG00"));
    xb::callProc("KSPRG00");
    EXPECT_EQ(xb::Var("XMDATE").get().s(), "30/04/2026");
    const auto mast = rows("mast");
    EXPECT_EQ(mast.size(), 10u);
    using V = std::vector<double>;
    EXPECT_EQ(mast.at("00001"), (V{30000, 0, 0, 0, 34000, 0}));
    EXPECT_EQ(mast.at("S0001"), (V{0, 0, 11800, 5000, 6800, 0}));
    EXPECT_EQ(mast.at("G0002"), (V{0, 0, 0, 10000, 0, 10000}));
    const auto groups = rows("mast1");
    EXPECT_EQ(groups.at("G0000"), (V{0, 0, 6000, 10000, 6000, 10000}));
    const auto total = rows("mast2");
    ASSERT_EQ(total.size(), 1u);
    EXPECT_DOUBLE_EQ(total.at("00000")[4], 68800);
    EXPECT_DOUBLE_EQ(total.at("00000")[5], 64800);
}

TEST_F(BalanceTables, OnlyTheAccountsOfTheSelection) {
    kxtest::createTable(firm, "tmast", {{"MCE", 'C', 5, 0}}, {});
    xb::dbCloseArea();
    ASSERT_TRUE(xb::dbUseArea(true, firm + "\\tmast", "TMAST", 0));
    for (const char* c : {"S0001", "C0001"}) {
        xb::dbAppend();
        xb::fieldPut("MCE", xb::Value::str(c));
    }
    xb::callProc("KSPRG00");
    const auto mast = rows("mast");
    EXPECT_EQ(mast.size(), 2u);
    EXPECT_EQ(mast.count("S0001"), 1u);
    EXPECT_DOUBLE_EQ(rows("mast2").at("00000")[4], 6800);
}

}  // namespace

namespace {

// Two nodes building the balances at once, each in its own work folder, write the same figures.
TEST_F(BalanceTables, TwoNodesAtOnceEachInItsWorkFolder) {
    const std::string out = (root / "figures").string();
    kxtest::runNodes(
        2,
        [&](int n) {
            const std::string work = firm + "\\NODE" + std::to_string(n);
            std::filesystem::create_directories(xb::hostPath(work));
            kx::rs::YDI.set(xb::Value::str(work));
        },
        [&](int n) {
            for (int i = 0; i < 5; ++i) xb::callProc("KSPRG00");
            const auto m = rows("mast2").at("00000");
            std::ofstream(out + std::to_string(n)) << m[4] << " " << m[5] << " " << rows("mast").size();
            EXPECT_TRUE(std::filesystem::exists(xb::hostPath(firm + "\\NODE" + std::to_string(n) + "\\mast.dbf")));
        });
    for (int n = 0; n < 2; ++n) {
        std::ifstream in(out + std::to_string(n));
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(line, "68800 64800 10") << "node " << n;
    }
}

}  // namespace
