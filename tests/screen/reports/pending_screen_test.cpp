// The pending-bills dialog on the small firm of pending bills: the built-in list in the viewer,
// Esc stepping back and leaving at each step, a due date outside the year refused, and the
// program mode put back however the report ends.
#include <string>
#include <vector>

#include "core/libstate.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "pending_screen_fixture.h"
#include "print/section.h"
#include "reports/pending.h"
#include "reports/procs.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/settings.h"
#include "runtime/vars/memvar.h"
#include "screen_harness.h"
#include "select/procs.h"

namespace {

using xb::Value;

class PendingScreen : public kxtest::PendingScreenBase {
protected:
    void SetUp() override {
        PendingScreenBase::SetUp();
        if (HasFatalFailure()) return;
        kx::rs::O_PRG.setPublic(Value::str("3"));
    }
    bool run(const std::vector<kxtest::Answer>& answers) {
        return h.run(answers, [] { kx::pending::KRPRG10(); });
    }
};

TEST_F(PendingScreen, BuiltInListInTheViewerWithAgeWiseBalances) {
    const std::string xdi = kx::rs::XDI.text();
    const bool ran = run({{"report: BILLS (New format)", "{Enter}"},
                          {"form: List", "{Enter}"},
                          {"start", "{Enter}"},
                          {"last", "{Enter}"},
                          {"last Cr", "{Enter}"},
                          {"due", "{Enter}"},
                          {"output: VIEW", "{Enter}"},
                          {"status: RECEIVABLES", "{Enter}"},
                          {"sequence: Alphabetic", "{Enter}"},
                          {"days of pendency: Bill date", "{Enter}"},
                          {"consolidation: No", "{Enter}"},
                          {"age-wise: Y", "Y"},
                          {"view: leave", "{Esc}"}});
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen("Start Date:"));
    EXPECT_TRUE(seen("Days of pendency:"));
    EXPECT_TRUE(seen("Press <Y> for age-wise balances"));
    EXPECT_TRUE(seen("SHARMA TRADERS:JAIPUR"));
    EXPECT_TRUE(seen("PP:5000.00 20 Days"));
    EXPECT_TRUE(seen("************** TOTAL:-13000.00 Dr"));
    EXPECT_TRUE(seen("0-15:0 16-30:3000 31-45:0 46>:10000"));
    EXPECT_EQ(kx::rs::O_PRG.text(), "3") << "the program mode put back";
    EXPECT_EQ(kx::rs::XDI.text(), xdi);
}

TEST_F(PendingScreen, EscStepsBackOneFieldAndLeaves) {
    struct Case {
        std::vector<kxtest::Answer> keys;
    } cases[] = {
        {{{"report: Esc leaves", "{Esc}"}}},
        {{{"report", "{Enter}"}, {"form: Esc leaves", "{Esc}"}}},
        {{{"report", "{Enter}"},
          {"form", "{Enter}"},
          {"start", "{Enter}"},
          {"last", "{Enter}"},
          {"last Cr: Esc goes back", "{Esc}"},
          {"last: Esc goes back", "{Esc}"},
          {"start: Esc leaves", "{Esc}"}}},
        {{{"report", "{Enter}"},
          {"form", "{Enter}"},
          {"start", "{Enter}"},
          {"last", "{Enter}"},
          {"last Cr", "{Enter}"},
          {"due", "{Enter}"},
          {"output", "{Enter}"},
          {"status: Esc goes back to the output", "{Esc}"},
          {"output: Esc goes back to the due date", "{Esc}"},
          {"due", "{Esc}"},
          {"last Cr", "{Esc}"},
          {"last", "{Esc}"},
          {"start", "{Esc}"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.back().label);
        const bool ran = run(c.keys);
        EXPECT_TRUE(ran) << h.stoppedAt();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        EXPECT_EQ(kx::rs::O_PRG.text(), "3");
        EXPECT_EQ(xb::areaOf("unpaid"), 0) << "nothing gathered";
    }
}

TEST_F(PendingScreen, ADueDateOutsideTheYearIsRefused) {
    const bool ran = run({{"report", "{Enter}"},
                          {"form", "{Enter}"},
                          {"start", "{Enter}"},
                          {"last", "{Enter}"},
                          {"last Cr", "{Enter}"},
                          {"due: outside the year", "{Ctrl-Y}01012020"},
                          {"refusal", "x"},
                          {"due again", "{Esc}"},
                          {"last Cr", "{Esc}"},
                          {"last", "{Esc}"},
                          {"start", "{Esc}"}});
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen(" Beyond the financial year:Press any key to acknowledge"));
}

}  // namespace
