// The final accounts' dialogs on the small firm with its partners and its item: the trading
// account's refusals, fields shown only for some answers and Esc one field back, its view, and the
// profit and loss account's and balance sheet's refusal while the trading account was not run for
// every account.
#include <filesystem>
#include <string>
#include <vector>

#include "core/inuse.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "print/section.h"
#include "reports/closing.h"
#include "reports/final_accounts.h"
#include "reports/procs.h"
#include "reports/schedules.h"
#include "runtime/value/settings.h"
#include "runtime/vars/memvar.h"
#include "screen_harness.h"
#include "select/procs.h"
#include "ui_fixture.h"
#include "unit/reports/final_accounts_fixture.h"

namespace {

using xb::Value;

class FinalScreens : public kxtest::FinalBooks {
protected:
    void SetUp() override {
        FinalBooks::SetUp();
        if (HasFatalFailure()) return;
        kx::registerReportsProcs();
        kx::registerSelectProcs();
        kx::declarePrintRunState();
        kx::rs::O_PRG.setPublic(Value::str("3"));
        xb::settings().dateFormat = "dd/mm/yy";  // as the reports program starts
    }
    bool run(const std::vector<kxtest::Answer>& answers, void (*proc)()) { return h.run(answers, proc); }
    bool seen(const std::string& text) const {
        for (const auto& s : rec.shots)
            for (int r = 0; r < xb::kRows; ++r)
                if (s.has(r, text)) return true;
        return false;
    }
    static double firmNumber(const char* field) {
        xb::dbSelectArea(std::string_view("sysmain"));
        xb::dbSetOrder(1);
        EXPECT_TRUE(xb::dbSeek(Value::str("cA"), 0));
        return xb::fieldGet(field).n();
    }
    // The trading dialog's answers up to its pick list (stock calculated both ends by FIFO, to the
    // viewer), then the rest.
    static std::vector<kxtest::Answer> toThePickList(const std::vector<kxtest::Answer>& rest) {
        std::vector<kxtest::Answer> a = {{"start", "{Enter}"},        {"opening stock: Calculate", "{Enter}"},
                                         {"last date", "{Enter}"},    {"closing stock: Calculate", "{Enter}"},
                                         {"output: VIEW", "{Enter}"}, {"costing method: FIFO", "{Enter}"},
                                         {"diff", "{Enter}"},         {"entries: All", "{Enter}"}};
        a.insert(a.end(), rest.begin(), rest.end());
        return a;
    }
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec{h.term()};
};

TEST_F(FinalScreens, TradingRefusesADateOutsideTheYearAndEscStepsBack) {
    bool ran =
        run({{"start: outside the year", "{Ctrl-Y}010120"}, {"refusal", "x"}, {"start again: Esc leaves", "{Esc}"}},
            kx::finals::MRPRG14);
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen(" Beyond the financial year:Press any key to acknowledge"));

    ran = run({{"start", "{Enter}"},
               {"opening stock: Calculate", "{Enter}"},
               {"last date", "{Enter}"},
               {"closing stock: Esc goes back to the last date", "{Esc}"},
               {"last date: Esc goes back to the opening option", "{Esc}"},
               {"opening: Without stock heads", "{Down}{Down}{Enter}"},
               {"last date", "{Enter}"},
               {"output: Esc goes back over the closing option not asked", "{Esc}"},
               {"last date: Esc", "{Esc}"},
               {"opening: Esc", "{Esc}"},
               {"start: Esc leaves", "{Esc}"}},
              kx::finals::MRPRG14);
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen("Pickup option to get closing stk for the date 01/04/2026"));
    EXPECT_DOUBLE_EQ(firmNumber("CHA"), 0) << "nothing stored";
}

TEST_F(FinalScreens, TradingViewWithTheStockCalculated) {
    const bool ran = run(toThePickList({{"pick list: all", "A"}, {"view: leave", "{Esc}"}}), kx::finals::MRPRG14);
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen("Pickup ITEM COSTING METHOD"));
    EXPECT_FALSE(seen("Option    :")) << "the view takes the consolidated account";
    EXPECT_TRUE(seen("To GROSS PROFIT"));
    EXPECT_TRUE(seen("By CLOSING  STOCK"));
    EXPECT_DOUBLE_EQ(firmNumber("CHA"), 5200);
    // The view ends, as the print, with the totals of both sides.
    bool totals = false;
    for (const auto& s : rec.shots)
        for (int r = 0; r < xb::kRows; ++r)
            if (const size_t at = s.rows[size_t(r)].find("Total:"); at != std::string::npos)
                totals = totals || s.rows[size_t(r)].find("Total:", at + 1) != std::string::npos;
    EXPECT_TRUE(totals) << h.dump();
}

TEST_F(FinalScreens, EscAtThePickListLeavesEveryTableAsItWas) {
    const bool ran = run(toThePickList({{"pick list: Esc", "{Esc}"}}), kx::finals::MRPRG14);
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    xb::dbSelectArea(std::string_view("STOCK4"));
    xb::dbGoTop();
    EXPECT_TRUE(xb::eof()) << "no valuation ran";
    xb::dbSelectArea(std::string_view("CSTOCK"));
    int rows = 0;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) ++rows;
    EXPECT_EQ(rows, 1) << "only the fixture's opening row";
    EXPECT_DOUBLE_EQ(firmNumber("CHA"), 0);
}

TEST_F(FinalScreens, PreviousPriceTableIsRefusedForADateWithoutOne) {
    const bool ran = run({{"start", "{Enter}"},
                          {"opening stock: Calculate", "{Enter}"},
                          {"last date", "{Enter}"},
                          {"closing stock: Calculate", "{Enter}"},
                          {"output: VIEW", "{Enter}"},
                          {"costing method: Prev.PriceTable", "{Down}{Down}{Down}{Down}{Down}{Enter}"},
                          {"refusal", "x"},
                          {"costing method again: Esc back to the output", "{Esc}"},
                          {"output: Esc", "{Esc}"},
                          {"closing: Esc", "{Esc}"},
                          {"last date: Esc", "{Esc}"},
                          {"opening: Esc", "{Esc}"},
                          {"start: Esc leaves", "{Esc}"}},
                         kx::finals::MRPRG14);
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen("No previous price table present for the date "));
}

// The firm has no format 024: the built-in layout goes on to the disk file, whose Esc goes back.
TEST_F(FinalScreens, EscAtTheSchedulesDiskFileGoesBackToTheMenu) {
    const bool ran = run({{"menu: Sundry debtors", "{Enter}"},
                          {"date", "{Enter}"},
                          {"output: DISK", "{Down}{Enter}"},
                          {"printing date", "{Enter}"},
                          {"file name: Esc to the path", "{Esc}"},
                          {"path: Esc leaves the dialog", "{Esc}"},
                          {"menu again: Esc leaves", "{Esc}"}},
                         kx::schedules::MRPRG17);
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen("Sundry Creditors"));
    EXPECT_TRUE(seen("Enter last date of transaction"));
    EXPECT_FALSE(std::filesystem::exists(root / "SCHEDULE.TXT"));
    EXPECT_FALSE(std::filesystem::exists(root / "schedule.txt"));
}

// A special group is asked until one of its kind is given: a blank and a unit's code are refused,
// "P0001" is taken and named.
TEST_F(FinalScreens, ASpecialGroupMustBeOne) {
    if (xb::areaOf("area") == 0) open("area");
    ASSERT_TRUE(xb::dbSelectArea(std::string_view("area")));
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("ACE", Value::str("P0001"));
    xb::fieldPut("ANE", Value::str("PROMOTERS"));
    xb::dbCommit();
    xb::dbUnlock();
    const bool ran = run({{"menu: Special groups", "{Down}{Down}{Down}{Enter}"},
                          {"special group: blank", "{Enter}"},
                          {"refused: acknowledge", " "},
                          {"a unit's code, a full field", "^0001"},
                          {"refused: acknowledge", " "},
                          {"the special group", "P0001"},
                          {"date: Esc back to the menu", "{Esc}"},
                          {"menu again: Esc leaves", "{Esc}"}},
                         kx::schedules::MRPRG17);
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen(" Such group does not exists"));
    EXPECT_TRUE(seen("PROMOTERS"));
}

TEST_F(FinalScreens, ProfitAndLossAndBalanceSheetRefuseWithoutTheTradingAccount) {
    for (void (*proc)() : {kx::finals::MRPRG15, kx::finals::MRPRG16}) {
        const bool ran = run({{"executed: Y", "Y"}, {"refusal", "x"}}, proc);
        EXPECT_TRUE(ran) << h.stoppedAt();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    }
    EXPECT_TRUE(seen("Trading a/c has not been executed for ALL accounts"));
    EXPECT_DOUBLE_EQ(firmNumber("CHC"), 0) << "nothing stored";
}

// Any answer but Y at the question says what to run first instead of leaving without a word.
TEST_F(FinalScreens, ProfitAndLossAndBalanceSheetSayWhatToRunFirst) {
    const struct {
        void (*proc)();
        const char* said;
    } cases[] = {{kx::finals::MRPRG15, "Execute the Trading a/c option first"},
                 {kx::finals::MRPRG16, "Execute the Trading a/c and P. & L. options first"}};
    for (const auto& c : cases) {
        const bool ran = run({{"executed: Enter", "{Enter}"}, {"told", "x"}}, c.proc);
        EXPECT_TRUE(ran) << h.stoppedAt();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        EXPECT_TRUE(seen(c.said)) << c.said;
    }
    EXPECT_DOUBLE_EQ(firmNumber("CHC"), 0) << "nothing stored";
}

// Processing shows what it counts and a counter n/total at the bottom right: three item and
// account pairs of WIDGET, then its one stock4 row valued.
TEST_F(FinalScreens, ClosingProcessShowsItsCounter) {
    kx::closing::ProcessChoice c;
    c.date = "20260430";
    c.method = '0';
    kx::closing::RunResult r = kx::closing::RunResult::NoTable;
    EXPECT_TRUE(h.run("", [&] { r = kx::closing::process(c); }));
    EXPECT_EQ(r, kx::closing::RunResult::Done);
    EXPECT_NE(h.row(23).find("Calculating landing cost,please do not interrupt"), std::string::npos) << h.row(23);
    EXPECT_EQ(h.text(24, 77, 3), "1/1");
}

// Another node reviews stock4: "Process Closg. stock" refuses at once, naming that node, and the
// closing-stock menu's exit puts the quantity picture and decimals back.
TEST_F(FinalScreens, ClosingProcessRefusedWhileAnotherNodeReviewsTheTable) {
    kx::rs::YDI.set(Value::str(firm + "\\NODE2"));
    ASSERT_EQ(kx::CHKOPEN(kx::closing::kStock4ClaimKind, "stock4", true), "");
    kx::rs::YDI.set(Value::str(firm + "\\NODE1"));
    const bool ran =
        run({{"menu: Process Closg. stock", "{Enter}"}, {"refusal", "x"}, {"menu: Esc", "{Esc}"}}, kx::closing::MRPRG7);
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen("Closing stock table is being modified at another node :2"));
    EXPECT_FALSE(seen("Enter Last date for closing stock stmt."));
    kx::rs::YDI.set(Value::str(firm + "\\NODE2"));
    kx::CHKOPEN(kx::closing::kStock4ClaimKind, "", false);
    kx::rs::YDI.set(Value::str(firm));
}

}  // namespace
