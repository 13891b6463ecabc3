// The pending-bills dialog on the small firm of pending bills: the built-in list in the viewer,
// Esc stepping back and leaving at each step, a due date outside the year refused, and the
// program mode put back however the report ends.
#include <algorithm>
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
#include "runtime/value/dates.h"
#include "runtime/value/settings.h"
#include "runtime/vars/memvar.h"
#include "screen_harness.h"
#include "select/procs.h"

namespace {

using xb::Value;

// Starts each test in program mode "3", the value every test checks again after the report ends,
// and runs only the pending-bills report KRPRG10.
class PendingScreen : public kxtest::PendingScreenBase {
protected:
    void SetUp() override {
        PendingScreenBase::SetUp();
        if (HasFatalFailure()) return;
        kx::rs::O_PRG.setPublic(Value::str("3"));
    }
    // Each call runs KRPRG10 once in the harness with the given answers. It returns false when the
    // report stops before all the answers are used, which h.stoppedAt() then describes.
    bool run(const std::vector<kxtest::Answer>& answers) {
        return h.run(answers, [] { kx::pending::KRPRG10(); });
    }
};

TEST_F(PendingScreen, BuiltInListInTheViewerWithAgeWiseBalances) {
    // XDI is saved first, so the run can be shown to leave it as it found it.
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
                          {"bills: all", "A"},
                          {"view: leave", "{Esc}"}});
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen("Start Date:"));
    EXPECT_TRUE(seen("Days of pendency:"));
    EXPECT_TRUE(seen("Press <Y> for age-wise balances"));
    EXPECT_TRUE(seen("SHARMA TRADERS:JAIPUR"));
    EXPECT_TRUE(seen("PP:5000.00 20 Days"));
    EXPECT_TRUE(seen("************** TOTAL:-13000.00 Dr"));
    // The age-wise line sorts the 13000 total into day bands: 3000 in 16-30 days and 10000 in 46
    // days or more.
    EXPECT_TRUE(seen("0-15:0 16-30:3000 31-45:0 46>:10000"));
    EXPECT_EQ(kx::rs::O_PRG.text(), "3") << "the program mode put back";
    EXPECT_EQ(kx::rs::XDI.text(), xdi);
}

// Each case leaves by Esc at a different point: at once, at the form, after stepping back from
// "last Cr", and after stepping back from the status through every earlier field.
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
        // Each case is named in failures by its last answer's label.
        SCOPED_TRACE(c.keys.back().label);
        const bool ran = run(c.keys);
        EXPECT_TRUE(ran) << h.stoppedAt();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        EXPECT_EQ(kx::rs::O_PRG.text(), "3");
        // Zero means no work area is open under "unpaid", so Esc before the end gathered no bills.
        EXPECT_EQ(xb::areaOf("unpaid"), 0) << "nothing gathered";
    }
}

// After the refusal the due date is asked again, and Esc then steps back through each earlier date
// to leave.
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

// The keys that reach the bill pick list of the new format with its defaults.
std::vector<kxtest::Answer> toTheBillPickList() {
    // The report and form, then nine fields left at their defaults, then N at the age-wise
    // question: eleven answers, to which each caller adds its key for the pick list.
    std::vector<kxtest::Answer> keys = {{"report", "{Enter}"}, {"form", "{Enter}"}};
    for (const char* f :
         {"start", "last", "last Cr", "due", "output", "status", "sequence", "pendency", "consolidation"})
        keys.push_back({f, "{Enter}"});
    keys.push_back({"age-wise: no", "N"});
    return keys;
}

// Esc at the bill pick list, at the tax-form question and at the tax forms' party pick list, and
// no agent picked for the older report's dalal-wise list: the report leaves with nothing gathered
// or written and the program mode back.
TEST_F(PendingScreen, EscAtThePickListsAndTheFormsQuestionLeavesNothingWritten) {
    // Twelve answers in all, the last one Esc at the bill pick list.
    std::vector<kxtest::Answer> bills = toTheBillPickList();
    bills.push_back({"bills: Esc leaves", "{Esc}"});
    const std::vector<kxtest::Answer> formsQuestion = {{"report: TAX FORMS", "{Down}{Down}{Enter}"},
                                                       {"form: List", "{Enter}"},
                                                       {"forms question: Esc leaves", "{Esc}"}};
    // Any key but Y at the forms question picks pending receipts, as the prompt in the next test
    // says. Esc then comes at the party pick list.
    const std::vector<kxtest::Answer> formsParties = {{"report: TAX FORMS", "{Down}{Down}{Enter}"},
                                                      {"form: List", "{Enter}"},
                                                      {"forms question: receipts", "N"},
                                                      {"start", "{Enter}"},
                                                      {"last", "{Enter}"},
                                                      {"output", "{Enter}"},
                                                      {"parties: Esc leaves", "{Esc}"}};
    // The older report with the Dalal-wise sequence picked by {Right}. G with no agent marked must
    // be refused with "No agents selected" before anything is gathered.
    std::vector<kxtest::Answer> agents = {{"report: BILLS (Old format)", "{Down}{Enter}"}};
    for (const char* f : {"start", "last", "output", "option", "method", "status"}) agents.push_back({f, "{Enter}"});
    agents.push_back({"sequence: Dalal-wise", "{Right}{Enter}"});
    for (const char* f : {"consolidation", "age-wise", "monthly average"}) agents.push_back({f, "{Enter}"});
    agents.push_back({"agents: none marked, go", "G"});
    agents.push_back({"refusal", "x"});
    // A null "shown" means the case checks no text on screen, only that nothing was opened and the
    // program mode came back.
    struct Case {
        const char* what;
        std::vector<kxtest::Answer> keys;
        const char* shown;
    } cases[] = {
        {"bill pick list", bills, nullptr},
        {"tax-form question", formsQuestion, "Press <Y> to Pending forms issues,Any key to Pending forms receipts"},
        {"forms' party pick list", formsParties, nullptr},
        {"no agents", agents, "No agents selected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool ran = run(c.keys);
        EXPECT_TRUE(ran) << h.stoppedAt();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        if (c.shown) {
            EXPECT_TRUE(seen(c.shown));
        }
        // Neither the bills nor the forms work table may be open after any of the four exits.
        EXPECT_EQ(xb::areaOf("unpaid"), 0) << "nothing gathered";
        EXPECT_EQ(xb::areaOf("wforms"), 0) << "no forms copied";
        EXPECT_EQ(kx::rs::O_PRG.text(), "3");
    }
}

// The older report to the viewer: every party, the actual method, the monthly average on each
// party's total and the grand total at the end; the program mode back afterwards.
TEST_F(PendingScreen, TheOldFormatListsTheBillsWithTheMonthlyAverage) {
    // Every field up to the age-wise question keeps its default, so the labels only name the
    // default each Enter accepts.
    std::vector<kxtest::Answer> keys = {{"report: BILLS (Old format)", "{Down}{Enter}"}};
    for (const char* f : {"start", "last", "output: VIEW", "option", "method: ACTUAL", "status: RECEIVABLES",
                          "sequence", "consolidation", "age-wise: No"})
        keys.push_back({f, "{Enter}"});
    // {Right} moves the monthly-average choice to Yes.
    keys.push_back({"monthly average: Yes", "{Right}{Enter}"});
    keys.push_back({"parties: all", "A"});
    keys.push_back({"view: leave", "{Esc}"});
    const bool ran = run(keys);
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen("Printer/View/Diskfile?"));
    EXPECT_TRUE(seen("PP:5000.00"));
    // With the monthly average on, each party's total line carries an "M.Avg" figure, 0 for this
    // firm.
    EXPECT_TRUE(seen("************** TOTAL:-13000.00 Dr (M.Avg:0)"));
    EXPECT_TRUE(seen("Total pending bills :13000.00"));
    EXPECT_EQ(kx::rs::O_PRG.text(), "3");
}

// For client type "u" the older report offers BILLS or SCHEMES first (Esc there leaves): the scheme
// statement lists the paid A-3 too, under its own heading.
TEST_F(PendingScreen, TheOldFormatOffersTheSchemeStatementToClientTypeU) {
    // The client type is saved here and put back after the second run, so the runs use "u" and the
    // tests after this one see the old type.
    const std::string client = kx::rs::MVLX1.text();
    kx::rs::MVLX1.setPublic(Value::str("u"));
    // The first run leaves by Esc at the BILLS or SCHEMES choice. SCHEMES on screen and no output
    // question prove it left there.
    const bool left = run({{"report: BILLS (Old format)", "{Down}{Enter}"}, {"bills or schemes", "{Esc}"}});
    EXPECT_TRUE(left) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen("SCHEMES"));
    EXPECT_FALSE(seen("Printer/View/Diskfile?"));
    // {Down}{Enter} picks SCHEMES, and every later field takes its default.
    std::vector<kxtest::Answer> keys = {{"report: BILLS (Old format)", "{Down}{Enter}"}, {"schemes", "{Down}{Enter}"}};
    for (const char* f : {"start", "last", "output: VIEW", "option", "method: ACTUAL", "status: RECEIVABLES",
                          "sequence", "consolidation", "age-wise: No", "monthly average: No"})
        keys.push_back({f, "{Enter}"});
    keys.push_back({"parties: all", "A"});
    keys.push_back({"view: leave", "{Esc}"});
    const bool ran = run(keys);
    kx::rs::MVLX1.setPublic(Value::str(client));
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen("scheme stmt. w.e.f.:"));
    EXPECT_TRUE(seen("0.00 Paid"));
    EXPECT_TRUE(seen("PP:5000.00"));
}

// For client type R the older report asks the due date after the sequence: a date outside the
// year is refused, and a bill due after it is not listed.
TEST_F(PendingScreen, TheOldFormatAsksTheDueDateForClientTypeR) {
    const std::string client = kx::rs::MVLX1.text();
    kx::rs::MVLX1.setPublic(Value::str("R"));
    // The date 30 days before today is written as dd/mm/yyyy and its slashes are removed. That
    // gives the same eight-digit ddmmyyyy form as the refused 01012020 typed after {Ctrl-Y}.
    std::string due = xb::dtocFormat(xb::today() - 30, "dd/mm/yyyy");
    due.erase(std::remove(due.begin(), due.end(), '/'), due.end());
    std::vector<kxtest::Answer> keys = {{"report: BILLS (Old format)", "{Down}{Enter}"}};
    for (const char* f :
         {"start", "last", "output: VIEW", "option", "method: ACTUAL", "status: RECEIVABLES", "sequence"})
        keys.push_back({f, "{Enter}"});
    // For client type R the due date follows the sequence. The out-of-year date is refused, and
    // the date 30 days back is typed at the same field.
    keys.push_back({"due: outside the year", "{Ctrl-Y}01012020"});
    keys.push_back({"refusal", "x"});
    keys.push_back({"due: T-30", "{Ctrl-Y}" + due});
    for (const char* f : {"consolidation", "age-wise: No", "monthly average: No"}) keys.push_back({f, "{Enter}"});
    keys.push_back({"parties: all", "A"});
    keys.push_back({"view: leave", "{Esc}"});
    const bool ran = run(keys);
    kx::rs::MVLX1.setPublic(Value::str(client));
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen("Due Date"));
    EXPECT_TRUE(seen(" Beyond the financial year:Press any key to acknowledge"));
    // The total is 10000 here against 13000 with no due date, and the 5000 bill is missing, so the
    // bill due after the date given was left out.
    EXPECT_TRUE(seen(" TOTAL:-10000.00 Dr"));
    EXPECT_FALSE(seen("PP:5000.00"));
}

}  // namespace
