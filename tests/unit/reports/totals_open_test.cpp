// The balance reports open the day and month totals once a run, whatever the number of accounts:
// the opens of the firm folder's files are watched from the file system (inotify) while a report
// runs with the totals closed, as a report finds them from its menu.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "balances_fixture.h"
#include "reports/balances.h"
#include "reports/final_accounts.h"
#include "reports/trial.h"
#include "runtime/sys/paths.h"
#include "support/folder_opens.h"

namespace {

class TotalsOpenOnce : public kxtest::SmallBooks {
protected:
    void SetUp() override {
        SmallBooks::SetUp();
        if (HasFatalFailure()) return;
        // Ten accounts more than the fixture's, each with a day's movement, so that a report
        // opening the totals for each account opens them many times over.
        for (int i = 1; i <= 10; ++i) {
            const std::string code = "E10" + std::string(i < 10 ? "0" : "") + std::to_string(i);
            account(code.c_str(), ("EXPENSE " + code).c_str(), 0);
            post("20260412", code.c_str(), 10.0 * i, 0);
            post("20260412", "A0001", 0, 10.0 * i);
        }
        for (const char* alias : {"CASH1", "CASH2", "CSTOCK", "AREA"}) close(alias);
    }
    static void close(const char* alias) {
        if (const int a = xb::areaOf(alias)) {
            xb::dbSelectArea(a);
            xb::dbCloseArea();
        }
    }
};

TEST_F(TotalsOpenOnce, EachBalanceReportOpensTheTotalsOnceAndClosesThemAfter) {
    const struct {
        const char* report;
        std::function<bool()> run;
    } cases[] = {
        {"trial balance",
         [] {
             return !kx::trial::build({"20260401", "20260401", "20260430"}).rows.empty();
         }},
        {"balances as on a date", [] { return !kx::balances::asOn("20260430", "20260401").accounts.empty(); }},
        {"profit and loss account",
         [] {
             double net = 0;
             kx::finals::buildProfitAndLoss("20260430", 0, &net);
             return net != 0;
         }},
        {"balance sheet", [] { return !kx::finals::buildBalanceSheet("20260430", 0).left.empty(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        kxtest::FolderOpens opens(xb::hostPath(firm, true).string());
        ASSERT_TRUE(opens.ok());
        EXPECT_TRUE(c.run());
        const std::map<std::string, int> taken = opens.taken();
        for (const char* file : {"cash1.dbf", "cde1.ntx", "cash2.dbf", "cde2.ntx"}) {
            const auto it = taken.find(file);
            EXPECT_EQ(it == taken.end() ? 0 : it->second, 1) << file;
        }
        for (const char* alias : {"CASH1", "CASH2", "CSTOCK", "AREA"}) EXPECT_EQ(xb::areaOf(alias), 0) << alias;
    }
}

TEST_F(TotalsOpenOnce, TotalsTheCallerHoldsAreLeftAsTheyWere) {
    open("cash1", "CASH1");
    const int area = xb::areaOf("CASH1");
    xb::dbSelectArea(area);
    xb::dbSetOrder(0);
    xb::dbGoTo(3);
    const int caller = xb::currentArea();
    const std::map<std::string, kx::balances::Figures> plain = [] {
        std::map<std::string, kx::balances::Figures> m;
        for (const auto& r : kx::balances::asOn("20260430", "20260401").accounts) m[r.code] = r.f;
        return m;
    }();
    {
        const kx::balances::TotalsOpen held;
        EXPECT_EQ(xb::currentArea(), caller);
        for (const char* alias : {"CASH2", "CSTOCK"}) EXPECT_NE(xb::areaOf(alias), 0) << alias;
        for (const auto& r : kx::balances::asOn("20260430", "20260401").accounts) {
            SCOPED_TRACE(r.code);
            EXPECT_DOUBLE_EQ(r.f.closing, plain.at(r.code).closing);
            EXPECT_DOUBLE_EQ(r.f.periodDr, plain.at(r.code).periodDr);
        }
    }
    EXPECT_EQ(xb::areaOf("CASH1"), area);
    EXPECT_EQ(xb::areaOf("CASH2"), 0);
    xb::dbSelectArea(area);
    EXPECT_EQ(xb::indexOrd(), 0);
    EXPECT_EQ(xb::recNo(), 3u);
}

}  // namespace
