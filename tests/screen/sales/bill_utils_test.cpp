// The finalisation key of the sales list: the administrator marks one bill of the list or takes
// all, sets the flag or removes it with Y; any other user is refused and nothing changes.
#include <gtest/gtest.h>

#include <string>

#include "sales/billutils.h"
#include "sales/figures.h"
#include "sales_fixture.h"

namespace {

using kxtest::SalesScreen;
using xb::Value;

class BillUtilsScreen : public SalesScreen {
protected:
    std::string first, second;
    void SetUp() override {
        SalesScreen::SetUp();
        if (HasFatalFailure()) return;
        first = saveBill("S0001", "0", {{"00004", 3, 450}});
        second = saveBill("S0001", "0", {{"00004", 2, 450}});
    }
    // The list's selection: the two bills of today.
    void onTheList() const {
        xb::dbSelectArea("btemp");
        kx::SETORDER("BBN");
        xb::dbSetFilter("BDE==\"" + day + "\"");
        xb::dbGoTop();
    }
    static std::string flag(const std::string& key) {
        EXPECT_TRUE(onBill(key));
        return xb::rtrim(kx::ftext("O_FLG"));
    }
    void finalise(const std::vector<kxtest::Answer>& script) {
        onTheList();
        EXPECT_TRUE(h.run(script, [] { kx::FINAL(); })) << h.stoppedAt() << "\n" << h.dump();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        xb::dbSelectArea("btemp");
        xb::dbClearFilter();
    }
};

TEST_F(BillUtilsScreen, OnlyTheAdministratorFinalises) {
    kx::rs::MUCODE.set(Value::str("3"));
    finalise({{"refusal", "{Enter}"}});
    EXPECT_TRUE(shown("Only administrator has right to execute this option"));
    EXPECT_EQ(flag(first), "");
    EXPECT_EQ(flag(second), "");
}

TEST_F(BillUtilsScreen, MarkedBillsAreFinalisedAndAllCleared) {
    finalise({{"pick list: mark the first bill, done", "{Enter}G"}, {"finalise", "{Enter}"}});
    EXPECT_TRUE(shown("Press Any key to finalise,<Y> to remove finalization flag"));
    EXPECT_EQ(flag(first), "Y");
    EXPECT_EQ(flag(second), "");
    finalise({{"pick list: all", "A"}, {"finalise", "{Enter}"}});
    EXPECT_EQ(flag(first), "Y");
    EXPECT_EQ(flag(second), "Y");
    finalise({{"pick list: all", "A"}, {"remove the flag", "Y"}});
    EXPECT_EQ(flag(first), "");
    EXPECT_EQ(flag(second), "");
    finalise({{"pick list: left", "{Esc}"}});
    EXPECT_EQ(flag(first), "");
}

}  // namespace

namespace {

// The figures of the day shown, then the print question; any other key leaves without printing.
TEST_F(BillUtilsScreen, TheFiguresOfferTheirPrint) {
    kx::rs::MVL.set(Value::str("A"));
    onTheList();
    EXPECT_TRUE(h.run({{"start date", "{Enter}"},
                       {"ending date", "{Enter}"},
                       {"report: series-wise", "S{Enter}"},
                       {"viewer", "{Esc}"},
                       {"print question: no", "x"}},
                      [] { kx::DPROFIT(); }))
        << h.stoppedAt() << "\n"
        << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(shown("Sales figures w.e.f.")) << h.dump();
    EXPECT_TRUE(shown("Press <Y> to print summary,<D> to diskfile,Any key to procced")) << h.dump();
    xb::dbSelectArea("btemp");
    xb::dbClearFilter();
}

}  // namespace
