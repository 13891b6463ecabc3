// Adjusting voucher lines: the open bills offered to a line after the other lines and vouchers,
// the line's rows put back, cost-centre shares, the tax deduction and hundi due dates.
#include "accounts/adjust.h"
#include "accounts/settlement.h"
#include "settlement_fixture.h"

namespace {

using kxtest::Seen;
using xb::Value;

class Adjust : public kxtest::PartyBooks {
protected:
    void SetUp() override {
        PartyBooks::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(kx::openTempbill());
    }
    static void adjust(const char* ent, const char* billKey, double amount, const char* kind = "A") {
        add("tbpaid", {{"ENT", Value::str(ent)},
                       {"BILLCODE", Value::str(kind)},
                       {"BBN", Value::str(billKey)},
                       {"TAT", Value::num(amount)}});
    }
    // The live tempbill rows.
    static std::vector<Seen> offered() { return where("tempbill", "BSC", "P9001"); }
    static std::vector<std::string> tbpaidRows() {
        std::vector<std::string> out;
        for (const Seen& s : all("tbpaid"))
            if (!s.deleted)
                out.push_back(s.text("ENT") + s.text("BILLCODE") + s.text("BBN") + std::to_string(s.num("TAT")));
        return out;
    }
};

TEST_F(Adjust, ABillOffersWhatOtherVouchersAndLinesLeft) {
    bill("0900001", dayOf(0), 1000);
    bill("0900002", dayOf(1), 500, "1");             // a cash bill is never offered
    bill("0900003", dayOf(2), -200);                 // a note is not offered to a receipt
    bill("0900004", dayOf(3), -300, "0", "pbtemp");  // a negative purchase bill is
    const std::string key = receipt(600, dayOf(5));
    ASSERT_TRUE(kx::saveBillRows("A", "0900001", {{key, "001", 600}}));

    ASSERT_EQ(kx::ADDTEMP("P9001", "A", "", "N", "001"), 2);
    auto bills = offered();
    ASSERT_EQ(bills.size(), 2u);
    EXPECT_EQ(bills[0].text("PFLAG") + bills[0].text("BBN"), "A0900001");
    EXPECT_DOUBLE_EQ(bills[0].num("BTOT1"), 400);
    EXPECT_DOUBLE_EQ(bills[0].num("ZDIFF"), 600);
    EXPECT_EQ(bills[0].text("BTE"), "1");
    EXPECT_EQ(bills[1].text("PFLAG") + bills[1].text("BBN"), "B0900004");
    EXPECT_DOUBLE_EQ(bills[1].num("BTOT1"), 300);

    // Editing that receipt: its own rows are left out.
    kx::ADDTEMP("P9001", "A", key, "O", "001");
    EXPECT_DOUBLE_EQ(offered()[0].num("BTOT1"), 1000);

    // A second line of the voucher takes the 400: the third line no longer sees the bill.
    kx::ADDTEMP("P9001", "A", "", "N", "003");
    adjust("002", "0900001", 400);
    EXPECT_TRUE(kx::ADDTEMP1("003").empty());
    for (const Seen& b : offered()) EXPECT_NE(b.text("BBN"), "0900001");

    // The second line itself sees its own 400 on the bill.
    kx::ADDTEMP("P9001", "A", "", "N", "002");
    const auto own = kx::ADDTEMP1("002");
    ASSERT_EQ(own.size(), 1u);
    EXPECT_DOUBLE_EQ(own[0].amount, 400);
    const Seen b = offered()[0];
    EXPECT_DOUBLE_EQ(b.num("RO"), 400);
    EXPECT_EQ(b.text("BTE"), "0");
}

// A bill's credit notes (DB_CRAMT) are paid as the pending list counts them: the window shows them
// as DC-Notes and offers only what is left, so a receipt cannot take more than is due.
TEST_F(Adjust, NotesSettledOnABillLeaveLessToPay) {
    auto notes = [](uint32_t rec, const char* alias, double amount) {
        xb::dbSelectArea(std::string_view(alias));
        xb::dbGoTo(rec);
        ASSERT_GT(xb::fieldPos("DB_CRAMT"), 0);
        ASSERT_TRUE(xb::rLock());
        xb::fieldPut("DB_CRAMT", Value::num(amount));
        xb::dbCommit();
        xb::dbUnlock();
    };
    notes(bill("0900001", dayOf(0), 51152), "btemp", -49560);
    notes(bill("0900002", dayOf(1), 1000), "btemp", -1000);  // settled in full by its note
    notes(bill("0900003", dayOf(2), -700, "0", "pbtemp"), "pbtemp", 200);
    const std::string key = receipt(500, dayOf(5));
    ASSERT_TRUE(kx::saveBillRows("A", "0900001", {{key, "001", 500}}));

    ASSERT_EQ(kx::ADDTEMP("P9001", "A", "", "N", "001"), 2);
    const auto bills = offered();
    ASSERT_EQ(bills.size(), 2u);
    struct Want {
        const char* bill;
        double zdiff, notes, open;
        const char* status;
    };
    const Want want[] = {{"A0900001", 50060, 49560, 1092, "1"}, {"B0900003", 200, 200, 500, "1"}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(want[i].bill);
        EXPECT_EQ(bills[i].text("PFLAG") + bills[i].text("BBN"), want[i].bill);
        EXPECT_DOUBLE_EQ(bills[i].num("ZDIFF"), want[i].zdiff);
        EXPECT_DOUBLE_EQ(bills[i].num("CASHR"), want[i].notes);
        EXPECT_DOUBLE_EQ(bills[i].num("BTOT1"), want[i].open);
        EXPECT_EQ(bills[i].text("BTE"), want[i].status);
    }
}

TEST_F(Adjust, LeavingTheWindowPutsTheLineRowsBack) {
    adjust("001", "0900001", 250);
    adjust("002", "0900002", 100);
    adjust("001", "0900003", 50, "B");
    const auto before = tbpaidRows();
    std::vector<kx::LineRow> kept = {{"A", "0900001", 250}, {"B", "0900003", 50}};
    // The window changed the line's rows...
    adjust("001", "0900009", 999);
    xb::dbSelectArea(std::string_view("tbpaid"));
    xb::dbGoTo(1);
    xb::fieldPut("TAT", Value::num(1));
    // ...and Esc puts them back.
    kx::restoreLineRows("001", kept);
    auto after = tbpaidRows();
    auto sorted = before;
    std::sort(sorted.begin(), sorted.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, sorted);
}

TEST_F(Adjust, CostCentreSharesMustAddUp) {
    EXPECT_EQ(kx::costShareRefusal(1000, 900, false), "Amount  must be fully shared");
    EXPECT_EQ(kx::costShareRefusal(-1000, 900, false), "Amount  must be fully shared");
    EXPECT_EQ(kx::costShareRefusal(12.5, 10, true), "Quantity must be fully shared");
    EXPECT_EQ(kx::costShareRefusal(1000, 1000, false), "");
    EXPECT_EQ(kx::costShareRefusal(-1000, 1000, false), "");
    add("tbpaid2", {{"BILLCODE", Value::str("P")},
                    {"BTOT1", Value::num(3)},
                    {"BBN", Value::str("1001")},
                    {"TAT", Value::num(600)}});
    add("tbpaid2", {{"BILLCODE", Value::str("P")},
                    {"BTOT1", Value::num(3)},
                    {"BBN", Value::str("1002")},
                    {"TAT", Value::num(400)}});
    add("tbpaid2", {{"BILLCODE", Value::str("P")},
                    {"BTOT1", Value::num(4)},
                    {"BBN", Value::str("1001")},
                    {"TAT", Value::num(70)}});
    kx::signShares(3, -1000);
    const auto rows = all("tbpaid2");
    EXPECT_DOUBLE_EQ(rows[0].num("TAT"), -600);
    EXPECT_DOUBLE_EQ(rows[1].num("TAT"), -400);
    EXPECT_DOUBLE_EQ(rows[2].num("TAT"), 70);  // another line's share
}

TEST_F(Adjust, TaxDeduction) {
    EXPECT_DOUBLE_EQ(kx::deduction(1000, 10), 100);
    EXPECT_DOUBLE_EQ(kx::deduction(333.33, 2.5), 8.33);
    EXPECT_DOUBLE_EQ(kx::deduction(-1000, 1), -10);
    EXPECT_TRUE(kx::deductionBypassAsked(0, 30000, 30000));
    EXPECT_FALSE(kx::deductionBypassAsked(0, 29999, 30000));
    EXPECT_FALSE(kx::deductionBypassAsked(10, 40000, 30000));
    emptyBuffer();
    voucher("n", dayOf(1));
    line("", "001", "E0001", -500, "", {{"EBSC", Value::str("P9001")}, {"ETAT", Value::num(500)}});
    line("", "002", "E0001", -700, "", {{"EBSC", Value::str("C0001")}, {"ETAT", Value::num(700)}});
    line("", "003", "P9001", 1200);
    kx::TTRANS();
    EXPECT_DOUBLE_EQ(kx::deductionBase("E0001", "P9001"), 500);
}

TEST(HundiDueDates, TwoMonthsOn) {
    struct Case {
        const char* last;
        const char* next;
    } cases[] = {{"20241115", "20250115"},
                 {"20240115", "20240315"},
                 {"20241231", "20250228"},
                 {"20231231", "20240229"},
                 {"20241031", "20241231"}};
    for (const Case& c : cases) EXPECT_EQ(kx::nextDueDate(c.last), c.next) << c.last;
}

}  // namespace
