// The list of important dates driven by key scripts: F4 on a monthly task confirms its completion
// and moves the due date on a month; an unknown task is refused and leaves the table as it was.
#include <string>

#include "backoffice/impdays.h"
#include "core/libstate.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "screen_harness.h"
#include "support/demo_firm.h"

namespace {

using xb::Value;

// Fixture with impdays, area and master open, plus one task code, 30001, in the area table that
// the rows added below refer to.
class ImpDaysScreens : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        // A table is opened only when it has no work area yet (areaOf returns 0).
        for (const char* t : {"impdays", "area", "master"})
            if (xb::areaOf(t) == 0) open(t);
        // The year is taken from DATE1, so the dates written fall inside the firm's year.
        year = std::to_string(xb::dateYear(kx::rs::DATE1.value().j()));
        xb::dbSelectArea(std::string_view("area"));
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("ACE", Value::str("30001"));
        xb::fieldPut("ANE", Value::str("INSURANCE RENEWAL"));
        xb::dbCommit();
        xb::dbUnlock();
    }
    // Adds one dated task for a party with the due date equal to DDE and exec as the pending
    // completion date; with these fields the first test expects the due date to move on by a
    // month.
    void addDate(const std::string& dde, const std::string& exec, const std::string& party = "S0001",
                 const std::string& partyName = "SHREE GANE") {
        xb::dbSelectArea(std::string_view("impdays"));
        ASSERT_TRUE(xb::dbAppend());
        const std::pair<const char*, std::string> fields[] = {
            {"DDE", dde},   {"DUEDT", dde},        {"EXECDT", exec}, {"DTW", "30001"}, {"DTW_NM", "INSURANCE"},
            {"DPC", party}, {"DPC_NM", partyName}, {"REPEAT", "2"},  {"AFTERDT", "0"}, {"IMP", "0"},
            {"DAT", "0"}};
        for (const auto& [f, v] : fields) xb::fieldPut(f, Value::str(v));
        xb::fieldPut("NEXTDUE", Value::num(1));
        xb::dbCommit();
        xb::dbUnlock();
    }
    // Lists the undeleted rows as "DDE DUEDT OLDEXECDT|EXECDT;", for example "20XX0531 20XX0630
    // 20XX0602|;". The filter is cleared first so that an F7 selection cannot hide rows.
    static std::string stored() {
        xb::dbSelectArea(std::string_view("impdays"));
        xb::dbClearFilter();
        std::string out;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted())
                out += xb::alltrim(xb::fieldGet("DDE").s()) + " " + xb::alltrim(xb::fieldGet("DUEDT").s()) + " " +
                       xb::alltrim(xb::fieldGet("OLDEXECDT").s()) + "|" + xb::alltrim(xb::fieldGet("EXECDT").s()) + ";";
        return out;
    }
    std::string year;
};

TEST_F(ImpDaysScreens, F4ConfirmsTheCompletionAndMovesTheDueDateOn) {
    // The task is due on 31 May with a completion pending on 2 June.
    addDate(year + "0531", year + "0602");
    kxtest::ScreenHarness h;
    ASSERT_TRUE(h.run({{"the list: F4 on the task", "{Down}{F4}"},
                       {"completion date: the pending one", "{Enter}"},
                       {"confirm: Yes", "{Up}{Enter}"},
                       {"the list: leave", "{Esc}"}},
                      [] { kx::IMPDAYS(); }))
        << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    // Monthly from 31 May: 30 June, the completion confirmed, the pending one cleared.
    EXPECT_EQ(stored(), year + "0531 " + year + "0630 " + year + "0602|;");

    // The same completion again changes nothing; Blank puts the due date back.
    ASSERT_TRUE(h.run({{"the list: F4", "{Down}{F4}"},
                       {"completion date", "{Enter}"},
                       {"confirm: Blank", "{Down}{Enter}"},
                       {"the list: leave", "{Esc}"}},
                      [] { kx::IMPDAYS(); }))
        << h.stoppedAt() << h.dump();
    // Blank puts the due date back to DDE, and both completion dates end up empty.
    EXPECT_EQ(stored(), year + "0531 " + year + "0531 |;");
}

TEST_F(ImpDaysScreens, AnUnknownTaskIsRefusedAndNothingIsStored) {
    kxtest::ScreenHarness h;
    // 39999 is not in the area table, so the refusal waits and the run returns false.
    EXPECT_FALSE(h.run({{"the list: add", "{Ins}"}, {"task: none such", "39999"}}, [] { kx::IMPDAYS(); }));
    EXPECT_NE(h.dump().find("Such name does not exist"), std::string::npos) << h.dump();
    EXPECT_EQ(stored(), "");
}

// F7 party-wise: the list shows the chosen party's dates only; the selection changes no row.
TEST_F(ImpDaysScreens, F7NarrowsTheListToTheChosenParty) {
    // Two parties with one date each, so the narrowed list can be checked for showing one name and
    // not the other.
    addDate(year + "0531", "");
    addDate(year + "0610", "", "S0002", "KAVERI DIS");
    const std::string before = stored();
    kxtest::ScreenHarness h;
    EXPECT_FALSE(h.run({{"the list: F7", "{F7}"},
                        {"criteria: party-wise", "{Down}{Down}{Enter}"},
                        {"party: S0002 (a full field is taken)", "S0002"},
                        {"party: no more", "{Enter}"},
                        {"criteria: leave", "{Esc}"}},
                       [] { kx::IMPDAYS(); }));
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_NE(h.dump().find("KAVERI DIS"), std::string::npos) << h.dump();
    EXPECT_EQ(h.dump().find("SHREE GANE"), std::string::npos) << h.dump();
    // The F7 selection only filters what is shown, so the stored rows must match what they were
    // before.
    EXPECT_EQ(stored(), before);
}

}  // namespace
