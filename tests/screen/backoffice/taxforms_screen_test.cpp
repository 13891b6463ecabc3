// The tax forms driven by key scripts: a form recorded on two bills of a party with "Selective",
// removed again with Del, and the register's dates.
#include <filesystem>
#include <string>
#include <vector>

#include "backoffice/taxforms.h"
#include "core/errhandler.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "print/section.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/files.h"
#include "runtime/value/strings.h"
#include "screen_harness.h"
#include "support/tables.h"
#include "unit/backoffice/taxforms_fixture.h"

namespace {

using xb::Value;

// Adds the print run state to the tax form firm, whose bills first and second and helpers field()
// and pending() the tests below use.
class TaxFormScreens : public taxformtest::TaxFormFirm {
protected:
    void SetUp() override {
        TaxFormFirm::SetUp();
        kx::declarePrintRunState();
    }
    // Looks for the text anywhere in the harness's dump, so a refusal counts even when other text
    // surrounds it.
    static bool shows(const kxtest::ScreenHarness& h, const std::string& text) {
        return h.dump().find(text) != std::string::npos;
    }
    // Form AB123456 entered on S0001's first bill with "Selective", then the keys at the window
    // and after it.
    static std::vector<kxtest::Answer> selective(std::initializer_list<kxtest::Answer> window) {
        // The answers up to the confirmation are fixed; the form date and amounts are left as
        // offered with bare Enter.
        std::vector<kxtest::Answer> out = {{"action: sales", "{Enter}"},
                                           {"party", "S0001{Enter}"},
                                           {"the list: the first bill", "{Down}{Enter}"},
                                           {"book: none", "{Enter}"},
                                           {"form no.", "AB123456{Enter}"},
                                           {"date", "{Enter}"},
                                           {"bill amount, form amount, remark", "{Enter}{Enter}{Enter}"},
                                           {"attach: Selective", "{Down}{Enter}"},
                                           {"confirm", "Y"}};
        // The window's keys come after the confirmation, so they are typed in the bill window that
        // "Selective" opens.
        out.insert(out.end(), window);
        return out;
    }
};

TEST_F(TaxFormScreens, SelectiveThenDelOnTheFirstRow) {
    kxtest::ScreenHarness h;
    // Enter marks the first bill, Down and Enter mark the second, and G proceeds with both marked.
    ASSERT_TRUE(h.run(selective({{"the window: both bills, proceed", "{Enter}{Down}{Enter}G"},
                                 {"the list: leave", "{Esc}"},
                                 {"action: leave", "{Esc}"}}),
                      [] { kx::MFPRG1(); }))
        << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    // Both bills of S0001 carry the form number, and FMD reads "0" on each.
    for (uint32_t r : {first, second}) {
        EXPECT_EQ(field(r, "FFN"), "AB123456");
        EXPECT_EQ(field(r, "FMD"), "0");
    }

    // The harness is run again: Del on the first bill of the list, confirmed with Y.
    ASSERT_TRUE(h.run({{"action: sales", "{Enter}"},
                       {"party", "S0001{Enter}"},
                       {"the list: the first bill", "{Down}{Del}"},
                       {"remove?", "Y"},
                       {"the list: leave", "{Esc}"},
                       {"action: leave", "{Esc}"}},
                      [] { kx::MFPRG1(); }))
        << h.stoppedAt();
    // Del clears only the bill it was pressed on: its form number is emptied and FMD goes back to
    // "1", while the second bill keeps AB123456.
    EXPECT_EQ(field(first, "FFN"), "");
    EXPECT_EQ(field(first, "FMD"), "1");
    EXPECT_EQ(field(second, "FFN"), "AB123456");
}

// Picking all the party's bills in the window of "Selective" is refused and the window comes
// again; the form goes on the bills then chosen.
TEST_F(TaxFormScreens, SelectiveRefusesAllTheBills) {
    kxtest::ScreenHarness h;
    // The keys end at the refusal, so the run does not finish and returns false.
    EXPECT_FALSE(h.run(selective({{"the window: all", "A"}}), [] { kx::MFPRG1(); }));
    EXPECT_TRUE(shows(h, "All option not allowed")) << h.dump();
    // Any key ("x") passes the refusal and the window opens again with nothing marked.
    ASSERT_TRUE(h.run(selective({{"the window: all", "A"},
                                 {"refused", "x"},
                                 {"the window again: the first bill only, proceed", "{Enter}G"},
                                 {"the list: leave", "{Esc}"},
                                 {"action: leave", "{Esc}"}}),
                      [] { kx::MFPRG1(); }))
        << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    // Only the bill marked in the second window gets the form.
    EXPECT_EQ(field(first, "FFN"), "AB123456");
    EXPECT_EQ(field(second, "FFN"), "");
}

TEST_F(TaxFormScreens, ALastDateBeforeTheStartIsRefused) {
    kxtest::ScreenHarness h;
    // Dates as the test's date format takes them (month first); a full field moves on by itself.
    EXPECT_FALSE(
        h.run({{"start", "{Ctrl-Y}12312024"}, {"last: before the start", "{Ctrl-Y}01012024"}}, [] { kx::MFPRG2(); }));
    EXPECT_TRUE(shows(h, "Last date exeeds the start date")) << h.dump();
}

TEST_F(TaxFormScreens, EscAtTheFormatChoiceLeavesTheWorkTableAndMakesNoFile) {
    // The forms area is selected before its live rows are read, so the count before and after
    // comes from the same table.
    const auto rows = [] {
        xb::dbSelectArea("forms");
        return kxtest::liveRows("forms");
    };
    const kxtest::Rows before = rows();
    kxtest::ScreenHarness h;
    ASSERT_TRUE(h.run(
        {{"start", "{Ctrl-Y}06012024"},
         {"last", "{Ctrl-Y}06302024"},
         {"form type", "C"},
         {"sales, form no. wise, detail, disk file, bill date", "{Enter}{Down 2}{Enter}{Enter}{Down}{Enter}{Enter}"},
         {"format choice: Esc", "{Esc}"}},
        [] { kx::MFPRG2(); }))
        << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_EQ(rows(), before);
    // After Esc no work table stays open, and its index file is not left on disk.
    EXPECT_EQ(xb::areaOf("wforms"), 0);
    EXPECT_FALSE(std::filesystem::exists(xb::hostFileName(firm + "\\wforms.ntx")));
}

TEST_F(TaxFormScreens, APendingRowWithoutRemarkGetsTheItemsOfItsBill) {
    // A third pending form on bill 0000103 has its FBP emptied, so it has no remark when the list
    // opens.
    const uint32_t third = pending("0000103", "20240614", 100);
    xb::dbSelectArea("forms");
    xb::dbGoTo(third);
    xb::dbRLock();
    xb::fieldPut("FBP", Value::str(""));
    xb::dbCommit();
    xb::dbUnlock();
    open("bills");
    open("product");
    xb::dbSelectArea("product");
    xb::dbGoTop();
    const std::string item = xb::fieldGet("IIC").s(), name = xb::alltrim(xb::fieldGet("IIN").s());
    xb::dbSelectArea("bills");
    // Three lines of bill 0000103 are appended. The middle one has form letter "0" and the unknown
    // item ZZZZZ, so it would show up if it were taken.
    for (const char* form : {"C", "0", "C"}) {  // a line without a form letter is left out
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("BBN", Value::str("0000103"));
        xb::fieldPut("BIC", Value::str(std::string(form) == "0" ? "ZZZZZ" : item));
        xb::fieldPut("BOD", Value::str(form));
        xb::dbCommit();
    }
    xb::dbUnlock();
    kxtest::ScreenHarness h;
    ASSERT_TRUE(h.run({{"action: sales", "{Enter}"},
                       {"party", "S0001{Enter}"},
                       {"the list: leave", "{Esc}"},
                       {"action: leave", "{Esc}"}},
                      [] { kx::MFPRG1(); }))
        << h.stoppedAt();
    // Opening the party's list fills the empty remark with the trimmed name of the first product,
    // and the first bill keeps its own remark.
    EXPECT_EQ(field(third, "FBP"), name);
    EXPECT_EQ(field(first, "FBP"), "LAPTOP");
}

}  // namespace
