// Important dates: the next due date of a task done by each repeat rule, the answers of the
// completion, the filter of the list's selections and the list's print (report "048").
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backoffice/impdays.h"
#include "backoffice/procs.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/headless.h"
#include "runtime/value/strings.h"
#include "support/demo_firm.h"
#include "support/format_printing.h"
#include "unit/backoffice/format_lines.h"

namespace {

// Builds a row whose date to remember (DDE) and due date both start at `due`, with n units of the
// repeat kind and the completion rule `after` defaulting to "0".
kx::ImpDates impDue(const std::string& due, int n, const std::string& repeat, const std::string& after = "0") {
    kx::ImpDates d;
    d.dde = due;
    d.duedt = due;
    d.nextdue = n;
    d.repeat = repeat;
    d.afterdt = after;
    return d;
}

// Each case gives a row, the completion date and the expected next due date. Month steps clamp to
// the month's end: 31 January plus one month is 28 February 2027 but 29 February 2028. A count of
// zero is read as 7300 days: 1 January 2027 plus 20 years of days crosses five leap days, so it
// ends five days short of 2047, on 27 December 2046.
TEST(ImpNextDue, ByEachRepeatRule) {
    struct Case {
        const char* what;
        kx::ImpDates row;
        std::string done, next;
    };
    // Whichever greater: due 1 May, one month. Done 10 May counts from the later date, giving 10
    // June; done 20 April counts from the due date, giving 1 June. Whichever lower: 10 days from 1
    // May is 11 May, and from 10 May is 20 May, so 11 May wins.
    const Case cases[] = {
        {"monthly from 10 March", impDue("20270310", 1, "2"), "20270310", "20270410"},
        {"monthly from 31 January: the end of February", impDue("20270131", 1, "2"), "20270131", "20270228"},
        {"monthly from 31 January in a leap year", impDue("20280131", 1, "2"), "20280131", "20280229"},
        {"yearly, two years from 5 June 2024", impDue("20240605", 2, "3"), "20240605", "20260605"},
        {"36 months from 15 January 2027 keep the month", impDue("20270115", 36, "2"), "20270115", "20300115"},
        {"29 February yearly", impDue("20280229", 1, "3"), "20280229", "20290228"},
        {"days", impDue("20270101", 45, "0"), "20270101", "20270215"},
        {"weeks", impDue("20270101", 2, "1"), "20270101", "20270115"},
        {"no units: twenty years of days", impDue("20270101", 0, "2"), "20270101", "20461227"},
        {"whichever greater counts from the later completion", impDue("20270501", 1, "2", "2"), "20270510", "20270610"},
        {"whichever greater counts from the due date when done early", impDue("20270501", 1, "2", "2"), "20270420",
         "20270601"},
        {"whichever lower", impDue("20270501", 10, "0", "3"), "20270510", "20270511"},
        {"from the execution date", impDue("20270501", 7, "0", "1"), "20270503", "20270510"},
    };
    // Streaming `what` names the failing case, since all cases share one assertion.
    for (const Case& c : cases) EXPECT_EQ(kx::impNextDue(c.row, c.done), c.next) << c.what;
}

// execdt is set before the call so the test can see that a Yes completion moves it into oldexecdt
// and clears it.
TEST(ImpApplyDone, YesMovesTheDueDateOnAndBlankPutsItBack) {
    kx::ImpDates d = impDue("20270310", 1, "2");
    d.execdt = "20270311";
    ASSERT_TRUE(kx::impApplyDone(d, "20270311", kx::ImpDone::Yes));
    EXPECT_EQ(d.duedt, "20270410");
    EXPECT_EQ(d.dde, "20270310");  // the previous due date
    EXPECT_EQ(d.oldexecdt, "20270311");
    EXPECT_EQ(d.execdt, "");
    // A completion not after the last confirmed one changes nothing.
    const kx::ImpDates before = d;
    // Both a completion equal to the last confirmed one and an earlier one return false and leave
    // the row as it was.
    EXPECT_FALSE(kx::impApplyDone(d, "20270311", kx::ImpDone::Yes));
    EXPECT_FALSE(kx::impApplyDone(d, "20270301", kx::ImpDone::Yes));
    EXPECT_EQ(d.duedt, before.duedt);
    EXPECT_EQ(d.oldexecdt, before.oldexecdt);
    // No changes nothing.
    EXPECT_FALSE(kx::impApplyDone(d, "20270420", kx::ImpDone::No));
    EXPECT_EQ(d.duedt, "20270410");
    // The next completion goes on from the new due date.
    ASSERT_TRUE(kx::impApplyDone(d, "20270412", kx::ImpDone::Yes));
    EXPECT_EQ(d.duedt, "20270510");
    EXPECT_EQ(d.dde, "20270410");
    // Blank: both completion dates cleared, the due date back to the date to remember.
    ASSERT_TRUE(kx::impApplyDone(d, "", kx::ImpDone::Blank));
    // After Blank the due date equals DDE, which the previous Yes had set to 20270410.
    EXPECT_EQ(d.duedt, "20270410");
    EXPECT_EQ(d.oldexecdt, "");
    EXPECT_EQ(d.execdt, "");
}

TEST(ImpFilter, SelectionsJoinedWithAnd) {
    kx::ImpSelection s;
    // An empty selection gives an empty filter, not a condition that is always true.
    EXPECT_EQ(kx::impFilter(s), "");
    s.from = "20270401";
    s.to = "20270430";
    s.importances = "02";
    s.parties = {"S0001", "B0002"};
    s.tasks = {"30001"};
    s.responses = "1";
    // The date range matches either DDE or DUEDT. Importances and responses become `$` membership
    // tests. Parties and tasks become chains of `==` joined with .or., each chain in parentheses.
    EXPECT_EQ(kx::impFilter(s),
              "((DDE>=\"20270401\" .and. DDE<=\"20270430\") .or. (DUEDT>=\"20270401\" .and. DUEDT<=\"20270430\"))"
              " .and. IMP$\"02\" .and. (DPC==\"S0001\" .or. DPC==\"B0002\") .and. (DTW==\"30001\") .and. DAT$\"1\"");
    // The maintenance variant: active rows first, no importance nor response.
    s.maintenance = true;
    // rfind at position 0 only checks that the filter begins with the active-row test.
    EXPECT_EQ(kx::impFilter(s).rfind("ACT==\"1\" .and. ((DDE>=", 0), 0u);
    EXPECT_EQ(kx::impFilter(s).find("IMP$"), std::string::npos);
    EXPECT_EQ(kx::impFilter(s).find("DAT$"), std::string::npos);
    // Letters that are no option and codes with both quotes stay out of the text.
    kx::ImpSelection odd;
    odd.importances = "9\"";
    odd.parties = {"A\"'B"};
    EXPECT_EQ(kx::impFilter(odd), "");
}

// Seeks the party in master by its first order, giving MNE or an empty string when absent. It
// leaves master as the selected area.
std::string impPartyName(const std::string& party) {
    xb::dbSelectArea(std::string_view("master"));
    xb::dbSetOrder(1);
    return xb::dbSeek(xb::Value::str(party), 0) ? xb::fieldGet("MNE").s() : std::string();
}

// The dates of two parties of the demo firm printed through a user format of report "048".
class ImpDatesPrint : public kxtest::DemoFirm {
protected:
    // Stops when the base fixture failed fatally. Tables the demo firm already opened are not
    // opened again. The area row 30001 supplies the task name "INSURANCE RENEWAL" that the printed
    // lines expect.
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        term = std::make_unique<xb::HeadlessTerminal>();
        for (const char* t : {"impdays", "area", "master", "crforms", "chforms", "cvforms"})
            if (xb::areaOf(t) == 0) open(t);
        kxtest::startFormatPrinting();
        kx::registerBackofficeProcs();
        xb::dbSelectArea(std::string_view("area"));
        kx::ADDREC();
        xb::fieldPut("ACE", xb::Value::str("30001"));
        xb::fieldPut("ANE", xb::Value::str("INSURANCE RENEWAL"));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    // Clears the print choice and ends format printing before the terminal goes, the reverse of
    // SetUp's order.
    void TearDown() override {
        kx::chooseImpPrint({});
        kxtest::endFormatPrinting();
        term.reset();
        DemoFirm::TearDown();
    }
    // Appends a date of the party; its record number.
    static uint32_t impAddRow(const std::string& party, const std::string& dde, const std::string& imp,
                              const std::string& dat, const std::string& ref) {
        xb::dbSelectArea(std::string_view("impdays"));
        kx::ADDREC();
        const std::pair<const char*, std::string> fields[] = {
            {"DDE", dde}, {"DUEDT", dde}, {"DTW", "30001"}, {"DTW_NM", "INSURANCE"}, {"DPC", party},
            {"IMP", imp}, {"DAT", dat},   {"REF", ref},     {"DNC", "MR RAO"}};
        for (const auto& [f, v] : fields) xb::fieldPut(f, xb::Value::str(v));
        xb::dbCommit();
        kx::UN_LOCK();
        // After commit and unlock the record pointer is still on the appended row, so recNo gives
        // its number.
        return xb::recNo();
    }
    std::unique_ptr<xb::HeadlessTerminal> term;
};

// The test expects IMP "0", "2" and "3" to print as First, Third and Forth, and DAT "1", "4" and
// "2" to print as the three response texts. The footer counts the 3 chosen rows.
TEST_F(ImpDatesPrint, RowsPrintWithTheirPartyImportanceAndResponse) {
    const uint32_t a = impAddRow("S0001", "20270510", "0", "1", "POLICY 7");
    const uint32_t b = impAddRow("S0001", "20270615", "2", "4", "");
    const uint32_t c = impAddRow("S0002", "20270701", "3", "2", "");
    designertest::writeFormat("048A", "'DATES '+H003",
                              "C023+' '+C017+' '+C002+' '+C014+' '+C015+' '+C016+' '+C018+C012+C013", "'ROWS '+B001");
    // Only the chosen record numbers print, in the order given.
    kx::chooseImpPrint({a, b, c});
    std::vector<std::string> printed = designertest::printThroughEngine(root, "048A");
    for (std::string& l : printed) l = xb::alltrim(l);
    const std::string u1 = xb::alltrim(impPartyName("S0001")), u2 = xb::alltrim(impPartyName("S0002"));
    EXPECT_EQ(printed,
              (std::vector<std::string>{
                  "DATES 1", "Y 1 " + u1 + " 10/05/2027 First Telephonic greeting INSURANCE RENEWALMR RAOPOLICY 7",
                  "N 2 " + u1 + " 15/06/2027 Third Visit for greeting INSURANCE RENEWALMR RAO",
                  "Y 3 " + u2 + " 01/07/2027 Forth Send greeing cards INSURANCE RENEWALMR RAO", "ROWS 3"}))
        << term->dump();
}

// The machine maintenance variant (O_PRG "N"): the machine's name, the old date and reading kept
// in the person's field, a running number of the machine and of its jobs.
TEST_F(ImpDatesPrint, MaintenanceRowsNumberTheirMachinesAndJobs) {
    // Machines live in the area table beside tasks, and their names print in place of a party
    // name.
    xb::dbSelectArea(std::string_view("area"));
    for (const auto& [code, name] : {std::pair{"E0001", "PRESS ONE"}, {"E0002", "LATHE TWO"}}) {
        kx::ADDREC();
        xb::fieldPut("ACE", xb::Value::str(code));
        xb::fieldPut("ANE", xb::Value::str(name));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    struct Row {
        const char *machine, *task, *dnc;
    };
    std::vector<uint32_t> recs;
    // DNC holds a date with an optional reading after it. "202701051200" prints as 05/01/2027
    // 1200, "20270210" as the date alone, and "20270401  75" as 75. Jobs are numbered within their
    // machine: E0001's task 30001 is job 1 on both its rows and 30002 is job 2, while E0002 starts
    // again at job 1.
    for (const Row& r : {Row{"E0001", "30001", "202701051200"}, Row{"E0001", "30001", "20270210"},
                         Row{"E0001", "30002", "202703011450"}, Row{"E0002", "30002", "20270401  75"}}) {
        xb::dbSelectArea(std::string_view("impdays"));
        kx::ADDREC();
        const std::pair<const char*, std::string> fields[] = {{"DDE", "20270101"}, {"DUEDT", "20270101"},
                                                              {"DTW", r.task},     {"DPC", r.machine},
                                                              {"DNC", r.dnc},      {"ACT", "1"}};
        for (const auto& [f, v] : fields) xb::fieldPut(f, xb::Value::str(v));
        xb::dbCommit();
        kx::UN_LOCK();
        recs.push_back(xb::recNo());
    }
    designertest::writeFormat("048A", "'JOBS'", "C019+' '+C020+' '+C002+' '+C021+' '+C022", "'ROWS '+B001");
    kx::chooseImpPrint(recs);
    // O_PRG is "N" only around the print and is blanked afterwards, so the maintenance variant
    // does not reach later tests.
    kx::rs::O_PRG.setPublic(xb::Value::str("N"));
    std::vector<std::string> printed = designertest::printThroughEngine(root, "048A");
    kx::rs::O_PRG.setPublic(xb::Value::str(""));
    // Trimming removes the padding of the fixed-width print, so the lines compare as plain text.
    for (std::string& l : printed) l = xb::alltrim(l);
    EXPECT_EQ(printed,
              (std::vector<std::string>{"JOBS", "1 1 PRESS ONE 05/01/2027 1200", "1 1 PRESS ONE 10/02/2027",
                                        "1 2 PRESS ONE 01/03/2027 1450", "2 1 LATHE TWO 01/04/2027 75", "ROWS 4"}))
        << term->dump();
}

}  // namespace
