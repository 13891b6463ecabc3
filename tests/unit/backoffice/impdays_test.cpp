// Important dates: the next due date of a task done by each repeat rule, the answers of the
// completion, and the filter of the list's selections.
#include <gtest/gtest.h>

#include <string>

#include "backoffice/impdays.h"

namespace {

kx::ImpDates impDue(const std::string& due, int n, const std::string& repeat, const std::string& after = "0") {
    kx::ImpDates d;
    d.dde = due;
    d.duedt = due;
    d.nextdue = n;
    d.repeat = repeat;
    d.afterdt = after;
    return d;
}

TEST(ImpNextDue, ByEachRepeatRule) {
    struct Case {
        const char* what;
        kx::ImpDates row;
        std::string done, next;
    };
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
    for (const Case& c : cases) EXPECT_EQ(kx::impNextDue(c.row, c.done), c.next) << c.what;
}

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
    EXPECT_EQ(d.duedt, "20270410");
    EXPECT_EQ(d.oldexecdt, "");
    EXPECT_EQ(d.execdt, "");
}

TEST(ImpFilter, SelectionsJoinedWithAnd) {
    kx::ImpSelection s;
    EXPECT_EQ(kx::impFilter(s), "");
    s.from = "20270401";
    s.to = "20270430";
    s.importances = "02";
    s.parties = {"S0001", "B0002"};
    s.tasks = {"30001"};
    s.responses = "1";
    EXPECT_EQ(kx::impFilter(s),
              "((DDE>=\"20270401\" .and. DDE<=\"20270430\") .or. (DUEDT>=\"20270401\" .and. DUEDT<=\"20270430\"))"
              " .and. IMP$\"02\" .and. (DPC==\"S0001\" .or. DPC==\"B0002\") .and. (DTW==\"30001\") .and. DAT$\"1\"");
    // The maintenance variant: active rows first, no importance nor response.
    s.maintenance = true;
    EXPECT_EQ(kx::impFilter(s).rfind("ACT==\"1\" .and. ((DDE>=", 0), 0u);
    EXPECT_EQ(kx::impFilter(s).find("IMP$"), std::string::npos);
    EXPECT_EQ(kx::impFilter(s).find("DAT$"), std::string::npos);
    // Letters that are no option and codes with both quotes stay out of the text.
    kx::ImpSelection odd;
    odd.importances = "9\"";
    odd.parties = {"A\"'B"};
    EXPECT_EQ(kx::impFilter(odd), "");
}

}  // namespace
