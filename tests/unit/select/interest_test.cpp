// Entry-wise interest from the rate table: a rate change inside the period cuts a bill's interest
// in two pieces, the entries that bear interest, a minimum amount passing a small entry to the
// earlier row, a cleared voucher earning from its clearance date without grace, and the check
// for a general rate on the first date with its marks on the rate rows.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/fields.h"
#include "runtime/dbf/dbf.h"
#include "select/interest.h"
#include "unit/core/tax/tax_fixture.h"

namespace {

using xb::Value;
namespace in = kx::interest;
namespace lg = kx::ledger;

// A ledger of one entry between a B/F of nothing and the C/F.
lg::Ledger oneEntry(const char* link, const char* date, double amount, const char* due = "") {
    lg::Ledger l;
    lg::Line bf, ln, cf;
    bf.date = "^^^^", bf.link = "O";
    ln.date = date, ln.link = link, ln.due = due;
    (amount < 0 ? ln.debit : ln.credit) = std::fabs(amount);
    cf.date = "zzzzzzzz", cf.link = "F";
    l.lines = {bf, ln, cf};
    return l;
}

in::Options april(char entries = '2', char grace = '0', int days = 0) {
    return {"20240401", "20240430", entries, grace, days};
}

TEST(Interest, RateChangeCutsTheBillInTwoPieces) {
    const std::vector<in::Rate> rates = {{"20240101", 18}, {"20240410", 12}};
    const in::Sheet s = in::compute(oneEntry("Ds0000001", "20240401", -10000), rates, april());
    ASSERT_EQ(s.lines.size(), 3u);
    EXPECT_DOUBLE_EQ(s.lines[1].interest, -110.13) << "44.38 + 65.75 on the debit side";
    EXPECT_EQ(s.lines[1].working, "(18.00*9/36500) (12.00*20/36500) ");
    EXPECT_EQ(s.lines[1].days, 29);
    EXPECT_DOUBLE_EQ(s.interest, -110.13);
    EXPECT_EQ(s.rateText, "Interest Rt:(18.00) (12.00**10/04/2024) ");
}

TEST(Interest, CasesOfEntriesMinimumGraceAndClearance) {
    struct Case {
        const char* name;
        const char* link;
        double amount;
        const char* due;
        in::Options o;
        double interest;
        int grace;
    };
    const std::vector<in::Rate> rates = {{"20240101", 18}, {"20240301", 24, 1000}};
    for (const Case& c : {
             Case{"credits only: a debit earns nothing", "Ds0000001", -800, "", april('0'), 0, 0},
             Case{"debits only: a debit earns", "Ds0000001", -800, "", april('1'), -11.44, 0},
             Case{"800 is below the minimum of 1000: the earlier row", "Dt0000001", 800, "", april(), 11.44, 0},
             Case{"1200 takes the row with the minimum", "Dt0000001", 1200, "", april(), 22.88, 0},
             Case{"a bill due on the 6th: five days' grace", "Ds0000001", -800, "20240406", april(), -9.47, 5},
             Case{"days given as grace", "Ds0000001", -800, "", april('2', '2', 5), -9.47, 5},
         }) {
        const in::Sheet s = in::compute(oneEntry(c.link, "20240401", c.amount, c.due), rates, c.o);
        EXPECT_DOUBLE_EQ(s.lines[1].interest, c.interest) << c.name;
        EXPECT_EQ(s.lines[1].grace, c.grace) << c.name;
    }
}

TEST(Interest, ClearedVoucherEarnsFromItsClearanceDateWithoutGrace) {
    const std::vector<in::Rate> rates = {{"20240101", 18}};
    const in::Sheet s = in::compute(oneEntry("Dt0000001", "20240401", 5000, "20240411"), rates, april('2', '2', 5));
    EXPECT_DOUBLE_EQ(s.lines[1].interest, 46.85) << "19 days from the 11th, no grace";
    EXPECT_EQ(s.lines[1].grace, 0);
}

TEST(Interest, OpeningEarnsFromTheFirstDate) {
    lg::Ledger l = oneEntry("Ds0000001", "20240401", 0);
    l.lines[0].debit = 10000;
    const in::Sheet s = in::compute(l, {{"20240101", 18}}, april('2', '2', 10));
    EXPECT_DOUBLE_EQ(s.lines[0].interest, -143.01) << "29 days, no grace on the opening";
}

class InterestRates : public taxtest::TaxTest {
protected:
    void SetUp() override {
        TaxTest::SetUp();
        makeTable("irate");
    }
    static void rate(const char* key, const char* date, double nre, const char* kind = "2") {
        sel("irate");
        addRow({{"BBN", Value::str(key)},
                {"NDATE", Value::str(date)},
                {"NRE", Value::num(nre, 2)},
                {"ANRE", Value::str(kind)},
                {"NRE2", Value::num(365)}});
    }
    static std::vector<std::string> marks() {
        std::vector<std::string> out;
        sel("irate");
        for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
            xb::dbGoTo(r);
            out.push_back(kx::ftext("ANRE2"));
        }
        return out;
    }
};

TEST_F(InterestRates, GeneralRateMustStandOnTheFirstDate) {
    rate("iL0000i", "20240410", 12);
    rate("iP0001i", "20240101", 15);
    rate("iP0002i", "20240101", 16);
    rate("iL0000i", "20240101", 9, "0");  // another kind of entries
    double found = -1;
    EXPECT_EQ(in::rateCheck({"P0001"}, '2', "20240401", found),
              "Define interest rate for all parties on or before 01/04/2024");
    EXPECT_EQ(marks(), (std::vector<std::string>{"Y", "Y", " ", "Y"}));
    rate("iL0000i", "20240301", 18);
    EXPECT_EQ(in::rateCheck({"P0002"}, '2', "20240401", found), "");
    EXPECT_DOUBLE_EQ(found, 18);
    EXPECT_EQ(marks(), (std::vector<std::string>{"Y", " ", "Y", "Y", "Y"}));
    // The account's own rows come first; a party without rows takes the general ones.
    ASSERT_EQ(in::ratesOf("P0001", '2').size(), 1u);
    EXPECT_DOUBLE_EQ(in::ratesOf("P0001", '2')[0].rate, 15);
    EXPECT_EQ(in::ratesOf("P0009", '2').size(), 2u);
}

}  // namespace

namespace {

// Opening 10,000.00 Dr on the 1st, a bill of 5,000.00 on the 11th and a receipt of 3,000.00 on
// the 21st, at 18 % a year of 365 days.
lg::Ledger dateWiseLedger() {
    lg::Ledger l = oneEntry("Ds0000001", "20240411", -5000);
    l.opening = -10000;
    l.lines[0].debit = 10000;
    lg::Line receipt;
    receipt.date = "20240421", receipt.link = "Dt0000001", receipt.credit = 3000;
    l.lines.insert(l.lines.begin() + 2, receipt);
    return l;
}

TEST(DateWiseInterest, TheWorkedExample) {
    const in::DateWise w = in::dateWise(dateWiseLedger(), {{"20240101", 18}}, april());
    struct Want {
        const char* date;
        double balance;
        int days;
        double product, interest;
    };
    const Want want[] = {{"20240401", -10000, 10, -100000, -49.32},
                         {"20240411", -15000, 10, -150000, -73.97},
                         {"20240421", -12000, 9, -108000, -53.26}};
    ASSERT_EQ(w.lines.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(w.lines[i].date, want[i].date) << i;
        EXPECT_DOUBLE_EQ(w.lines[i].balance, want[i].balance) << i;
        EXPECT_EQ(w.lines[i].days, want[i].days) << i;
        EXPECT_DOUBLE_EQ(w.lines[i].product, want[i].product) << i;
        EXPECT_DOUBLE_EQ(w.lines[i].interest, want[i].interest) << i;
    }
    EXPECT_DOUBLE_EQ(w.interest, -176.55);
    EXPECT_DOUBLE_EQ(w.rate, 18);
}

TEST(DateWiseInterest, Cases) {
    struct Case {
        const char* name;
        std::function<void(lg::Ledger&)> change;
        size_t lines;
        const char* firstDate;
    };
    const Case cases[] = {
        {"two entries on one date make one line", [](lg::Ledger& l) { l.lines[2].date = "20240411"; }, 2, "20240401"},
        {"no opening line when the opening is nothing",
         [](lg::Ledger& l) {
             l.opening = 0;
             l.lines[0].debit = 0;
         },
         2, "20240411"},
        {"no opening line when its days are none", [](lg::Ledger& l) { l.lines[1].date = "20240401"; }, 2, "20240401"},
        {"an entry taking effect after the period is left out", [](lg::Ledger& l) { l.lines[2].due = "20240505"; }, 2,
         "20240401"},
    };
    for (const Case& c : cases) {
        lg::Ledger l = dateWiseLedger();
        c.change(l);
        const in::DateWise w = in::dateWise(l, {{"20240101", 18}}, april());
        ASSERT_EQ(w.lines.size(), c.lines) << c.name;
        EXPECT_EQ(w.lines.front().date, c.firstDate) << c.name;
    }
    // The two entries of the 11th: 10,000 + 5,000 + 3,000 received, one line of 12,000.00 Dr.
    lg::Ledger l = dateWiseLedger();
    l.lines[2].date = "20240411";
    EXPECT_DOUBLE_EQ(in::dateWise(l, {{"20240101", 18}}, april()).lines[1].balance, -12000);
}

}  // namespace

namespace {

// The opening of 10,000.00 Dr holds a bill carried over from before the year: the opening line
// takes the rest, and the bill takes effect when due, or on the first date when it fell due
// earlier; bills above the opening leave the opening line out.
TEST(DateWiseInterest, OpeningLessTheBillsCarriedOver) {
    auto carried = [](double amount, const char* due) {
        lg::Line b;
        b.date = "20240310", b.due = due, b.debit = amount;
        return std::vector<lg::Line>{b};
    };
    struct Want {
        const char* date;
        double balance;
        int days;
    };
    struct Case {
        const char* name;
        std::vector<lg::Line> carried;
        std::vector<Want> lines;
    };
    const Case cases[] = {
        {"due inside the period",
         carried(4000, "20240406"),
         {{"20240401", -6000, 5}, {"20240406", -10000, 5}, {"20240411", -15000, 10}, {"20240421", -12000, 9}}},
        {"due before the period",
         carried(4000, "20240315"),
         {{"20240401", -10000, 10}, {"20240411", -15000, 10}, {"20240421", -12000, 9}}},
        {"more than the opening",
         carried(12000, "20240406"),
         {{"20240406", -12000, 5}, {"20240411", -17000, 10}, {"20240421", -14000, 9}}},
    };
    for (const Case& c : cases) {
        const in::DateWise w = in::dateWise(dateWiseLedger(), {{"20240101", 18}}, april(), c.carried);
        ASSERT_EQ(w.lines.size(), c.lines.size()) << c.name;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(w.lines[i].date, c.lines[i].date) << c.name << " " << i;
            EXPECT_DOUBLE_EQ(w.lines[i].balance, c.lines[i].balance) << c.name << " " << i;
            EXPECT_EQ(w.lines[i].days, c.lines[i].days) << c.name << " " << i;
        }
    }
    // The 6,000.00 Dr of the opening earns 5 days: 14.79.
    EXPECT_DOUBLE_EQ(
        in::dateWise(dateWiseLedger(), {{"20240101", 18}}, april(), carried(4000, "20240406")).lines[0].interest,
        -14.79);
}

}  // namespace
