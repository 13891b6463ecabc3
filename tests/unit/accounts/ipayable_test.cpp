// Interest payable on a purchase bill on the demo firm: the slip of a bill of 10,000.00 over the
// interest table, the refusals, and the register and the slip reading one routine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/ipayable.h"
#include "core/fields.h"
#include "core/locking.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "support/demo_firm.h"

namespace {

using xb::Value;

struct IpayableSlab {
    std::string key, date, kind;
    double minimum, rate;
    int after, days;
};

class InterestPayable : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        open("irate");
    }
    static void slab(const IpayableSlab& s) {
        xb::dbSelectArea(std::string_view("irate"));
        kx::ADDREC();
        for (const auto& [f, v] : {std::pair{"BBN", s.key}, std::pair{"NDATE", s.date}, std::pair{"ANRE", s.kind}})
            xb::fieldPut(f, Value::str(v));
        xb::fieldPut("NRE1", Value::num(s.minimum, 2));
        xb::fieldPut("NRE", Value::num(s.rate, 2));
        xb::fieldPut("AFTDAY", Value::num(s.after));
        xb::fieldPut("NRE2", Value::num(s.days));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    static kx::PurchaseBill bill() {
        kx::PurchaseBill b;
        b.party = "S0002", b.date = "20260401", b.series = "A", b.number = "77", b.invoiceDate = "01/04/2026";
        b.total = 10000;
        return b;
    }
};

// 18 % per 365 days after 30 days, asked 60 days after the bill: 4.93 a day for 60 days.
TEST_F(InterestPayable, SlipOfOneSlab) {
    slab({"iS0002i", "20260101", "0", 0, 18, 30, 365});
    std::string refusal;
    const std::vector<std::string> lines = kx::interestSlip(bill(), "20260531", &refusal);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Bill No: A-77 Dtd:01/04/2026 Amount: Rs10000.00",
                         "Interest Rt (1):18.00 % per 365 days = 4.93 per day i.e. Rs.295.80",
                         "    i.e. Rs.295.80 for 60 days",
                         "Total interest payble Rs.: 295.80",
                     }));
}

// The refusals, the general slabs when the party has none, and a stored day basis of 0 read as 365.
TEST_F(InterestPayable, RefusalsAndTheGeneralSlabs) {
    std::string refusal;
    EXPECT_TRUE(kx::interestSlip(bill(), "20260531", &refusal).empty());
    EXPECT_EQ(refusal, "Interest rate not defined for this party or all parties");
    slab({"iL0000i", "20260101", "2", 0, 18, 30, 0});
    slab({"iS0001i", "20260101", "0", 0, 24, 0, 365});
    EXPECT_TRUE(kx::interestSlip(bill(), "20260331", &refusal).empty());
    EXPECT_EQ(refusal, "No interest applicable");
    const std::vector<std::string> lines = kx::interestSlip(bill(), "20260531", &refusal);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines.back(), "Total interest payble Rs.: 295.80");
    // A debit-only slab and one whose minimum is above the bill do not apply.
    slab({"iS0002i", "20260101", "1", 0, 18, 30, 365});
    slab({"iS0002i", "20260101", "0", 100.01, 18, 30, 365});
    EXPECT_TRUE(kx::interestSlip(bill(), "20260531", &refusal).empty());
    EXPECT_EQ(refusal, "Interest rate not defined for this party or all parties");
}

// A cash bill moved to the second book: its header and the posting naming it take the flag "2",
// the bill the series' next number; the day totals on ACASH stay; a second move is refused.
TEST_F(InterestPayable, ACashBillMovedToTheSecondBook) {
    for (const char* t : {"btemp", "trans", "cash1"}) open(t);
    const auto put = [](const char* alias, const std::vector<std::pair<const char*, Value>>& values) {
        xb::dbSelectArea(std::string_view(alias));
        kx::ADDREC();
        for (const auto& [f, v] : values) xb::fieldPut(f, v);
        xb::dbCommit();
        kx::UN_LOCK();
    };
    put("btemp", {{"BBN", Value::str("0009001")},
                  {"BTI", Value::str("A")},
                  {"BNK", Value::num(5)},
                  {"BCE", Value::str("1")},
                  {"BDE", Value::str("20260415")},
                  {"BTOT", Value::num(1000, 2)},
                  {"BSC", Value::str("S0001")}});
    put("btemp", {{"BBN", Value::str("0009002")},
                  {"BTI", Value::str("A")},
                  {"BNK", Value::num(6)},
                  {"BCE", Value::str("0")},
                  {"BDE", Value::str("20260415")},
                  {"BTOT", Value::num(500, 2)},
                  {"BSC", Value::str("S0001")}});
    put("trans", {{"TVR", Value::str("T0009901")},
                  {"ENT", Value::str("001")},
                  {"TCE", Value::str("ACASH")},
                  {"INVNO", Value::str("0009001")},
                  {"TAT", Value::num(-1000, 2)}});
    put("cash1", {{"CTE", Value::str("0")}, {"CDE", Value::str("ACASH")}, {"CRAT", Value::num(1000, 2)}});
    const auto rows = [](const char* alias, const char* field) {
        std::vector<std::string> out;
        xb::dbSelectArea(std::string_view(alias));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) out.push_back(kx::ftext(field) + kx::ftext("CDE"));
        return out;
    };
    const std::vector<std::string> totals = rows("cash1", "CTE");
    EXPECT_EQ(kx::moveToSecondBook("0009001", "A"), "");
    xb::dbSelectArea(std::string_view("btemp"));
    xb::dbGoTo(1);
    EXPECT_EQ(kx::ftext("EFLAG"), "2");
    EXPECT_EQ(kx::ftext("BTI"), "A");
    EXPECT_DOUBLE_EQ(kx::fnum("BNK"), 7);
    xb::dbGoTo(2);
    EXPECT_NE(kx::ftext("EFLAG"), "2");
    xb::dbSelectArea(std::string_view("trans"));
    xb::dbGoTop();
    EXPECT_EQ(kx::ftext("EFLAG"), "2");
    EXPECT_EQ(rows("cash1", "CTE"), totals);
    EXPECT_EQ(kx::moveToSecondBook("0009001", "A"), "Bill already in second book");
    EXPECT_EQ(kx::moveToSecondBook("0009999", "A"), "Such bill does not exist");
}

}  // namespace
