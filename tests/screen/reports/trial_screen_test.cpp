// The trial balance dialog on the small firm: a date outside the year, the fields that show only
// for some answers, Esc stepping back and leaving, the view with its four totals and the ledger
// opened from a line, and Esc at the format choice leaving without output.
#include <filesystem>
#include <string>
#include <vector>

#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "print/section.h"
#include "reports/finals.h"
#include "reports/procs.h"
#include "runtime/value/settings.h"
#include "runtime/vars/memvar.h"
#include "screen_harness.h"
#include "select/procs.h"
#include "ui_fixture.h"
#include "unit/reports/balances_fixture.h"

namespace {

using xb::Value;

class TrialScreen : public kxtest::SmallBooks {
protected:
    void SetUp() override {
        SmallBooks::SetUp();
        if (HasFatalFailure()) return;
        kx::registerReportsProcs();
        kx::registerSelectProcs();
        kx::declarePrintRunState();
        // O_PRG is made public with "3" so that the view's ledger can change the program mode and
        // the last check of the first test can see that it was set back to "3" afterwards.
        kx::rs::O_PRG.setPublic(Value::str("3"));
        xb::settings().dateFormat = "dd/mm/yy";  // as the reports program starts
    }
    // Every test drives the trial balance menu row through this wrapper. The answers are fed in
    // order, and the result says whether the harness saw the procedure end. stoppedAt tells where
    // a script stalled, and keysLeft counts the keys it never consumed.
    bool run(const std::vector<kxtest::Answer>& answers) {
        return h.run(answers, [] { kx::trial::MRPRG13(); });
    }
    // Matches anywhere on any row of any recorded screen, so it cannot tell which screen showed
    // the text or how often it appeared.
    bool seen(const std::string& text) const {
        for (const auto& s : rec.shots)
            for (int r = 0; r < xb::kRows; ++r)
                if (s.has(r, text)) return true;
        return false;
    }
    kxtest::ScreenHarness h;
    // Built from h's terminal, so it must stay declared after h: members are initialised in
    // declaration order.
    kxtest::KeyRecorder rec{h.term()};
};

TEST_F(TrialScreen, ViewShowsTheAccountsTheFourTotalsAndOpensTheLedger) {
    // The reports program runs the menu row with no firm table open: the view opens the accounts
    // it reads for the ledger of a line itself.
    for (const char* t : {"MASTER", "CASH1", "CASH2", "CSTOCK", "AREA"}) {
        // The ASSERT fails the test if a table is not open. Closing them all means the view must
        // open the accounts itself for a line's ledger.
        ASSERT_TRUE(xb::dbSelectArea(std::string_view(t))) << t;
        xb::dbCloseArea();
    }
    const bool ran = run({{"start: the year start", "{Enter}"},
                          {"end: today", "{Enter}"},
                          {"output: VIEW", "{Enter}"},
                          {"sequence: Group-wise", "{Enter}"},
                          {"type: Detail", "{Enter}"},
                          {"entries: All", "{Enter}"},
                          {"view: the second line's ledger", "{Down}{Enter}"},
                          {"ledger option: Ledger Summary", "{Right}{Enter}"},
                          {"months: back to the view", "{Esc}"},
                          {"view: leave", "{Esc}"}});
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen("Trial Balance:"));
    EXPECT_TRUE(seen("Opng Debit"));
    EXPECT_TRUE(seen("SHARMA TRADERS"));
    EXPECT_TRUE(seen("T O T A L"));
    // The leading spaces tie the match to the amount as padded in its column, not to any 64800.00
    // inside a longer figure.
    EXPECT_TRUE(seen("    64800.00")) << "the closing totals on the last row";
    EXPECT_TRUE(seen("Ledger Summary")) << "the ledger options of the line's account";
    EXPECT_TRUE(seen("Ledger head:BANK")) << "the second line is the bank";
    EXPECT_TRUE(seen("Balance C/F    21500.00 Dr")) << "the bank's months and balance";
    // An area of 0 means no work area holds MASTER, so whatever the view opened for the ledger has
    // been closed again.
    EXPECT_EQ(xb::areaOf("MASTER"), 0) << "the accounts opened for the look are closed again";
    EXPECT_EQ(kx::rs::O_PRG.text(), "3") << "the program mode put back";
}

TEST_F(TrialScreen, ADateOutsideTheYearIsRefusedAndEscStepsBack) {
    // With the dd/mm/yy format, "010120" reads as 01/01/20, a date outside the firm's year. "x" is
    // any key, used to acknowledge the refusal.
    bool ran =
        run({{"start: outside the year", "{Ctrl-Y}010120"}, {"refusal", "x"}, {"start again: Esc leaves", "{Esc}"}});
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen(" Beyond the financial year:Press any key to acknowledge"));

    // The second script reuses h and rec without clearing rec, but it checks only that it ran to
    // the end with no keys left.
    ran = run({{"start", "{Enter}"},
               {"end", "{Enter}"},
               {"output: Esc goes back to the end date", "{Esc}"},
               {"end: Esc goes back to the start", "{Esc}"},
               {"start: Esc leaves", "{Esc}"}});
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
}

TEST_F(TrialScreen, TypeAndSeriesAskedOnlyWhereTheyApply) {
    // Alphabetic has no type; Seriewise asks the four series lists.
    const bool ran = run({{"start", "{Enter}"},
                          {"end", "{Enter}"},
                          {"output: VIEW", "{Enter}"},
                          {"sequence: Alphabetic", "{Right}{Enter}"},
                          {"entries: Seriewise", "{Right}{Enter}"},
                          {"sale series", "{Enter}"},
                          {"purchase series", "{Enter}"},
                          {"voucher series", "{Enter}"},
                          {"opening stock series", "{Enter}"},
                          {"view", "{Esc}"}});
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen("Sale series   :"));
    EXPECT_TRUE(seen("Opng stock series:"));
    // Row 10 is where a Detail answer would show, so every recorded screen must lack "Detail"
    // there.
    for (const auto& s : rec.shots) EXPECT_FALSE(s.has(10, "Detail")) << "no type for alphabetic";
}

TEST_F(TrialScreen, EscAtTheFormatChoiceLeavesWithoutOutput) {
    const bool ran = run({{"start", "{Enter}"},
                          {"end", "{Enter}"},
                          {"output: DISK", "{Right}{Enter}"},
                          {"sequence", "{Enter}"},
                          {"type", "{Enter}"},
                          {"entries", "{Enter}"},
                          {"format choice: Esc", "{Esc}"}});
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    // Both spellings are checked because the host file system may be case sensitive.
    EXPECT_FALSE(std::filesystem::exists(root / "TRIAL.TXT"));
    EXPECT_FALSE(std::filesystem::exists(root / "trial.txt"));
}

TEST_F(TrialScreen, SequenceChoicesStayInsideTheDialogBox) {
    const bool ran = run({{"start", "{Enter}"},
                          {"end", "{Enter}"},
                          {"output: VIEW", "{Enter}"},
                          {"sequence: Esc back to the output", "{Esc}"},
                          {"output: Esc back to the end date", "{Esc}"},
                          {"end: Esc back to the start", "{Esc}"},
                          {"start: Esc leaves", "{Esc}"}});
    EXPECT_TRUE(ran) << h.stoppedAt();
    // Ends up pointing at the last shot whose row 9 shows "Addl. Group", so the later checks use
    // the final drawing of the choices.
    const kxtest::Shot* at = nullptr;
    for (const auto& s : rec.shots)
        if (s.has(9, "Addl. Group")) at = &s;
    ASSERT_NE(at, nullptr) << "the sequence choices were not shown";
    // The box's right border: the last character drawn on the row of the first prompt.
    const std::string& first = at->rows[6];
    // The border column is the last non-blank character on the first prompt's row. The next check
    // places it after the prompt's start, so the prompt text alone cannot pass for the border.
    const size_t border = first.find_last_not_of(' ');
    ASSERT_NE(border, std::string::npos);
    ASSERT_GT(border, first.find("Enter start date")) << first;
    const std::string& row = at->rows[9];
    for (const char* choice : {"Group-wise", "Alphabetic", "Spl. Group", "Addl. Group"}) {
        const size_t col = row.find(choice);
        ASSERT_NE(col, std::string::npos) << choice << " in '" << row << "'";
        // Each choice must end left of the border. For example, "Addl. Group" (11 characters)
        // starting at column 50 ends at 61, which passes if the border is at 70.
        EXPECT_LT(col + std::string(choice).size(), border) << choice << " runs into the border: '" << row << "'";
    }
    // Compares the border column on the choices' row with the prompt's row, so a choice drawn over
    // the border fails even when the choice itself ends in time.
    EXPECT_EQ(at->ch(9, int(border)), at->ch(6, int(border)))
        << "the border is whole on the choices' row: '" << row << "'";
}

}  // namespace
