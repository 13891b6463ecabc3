// The lines the voucher entry makes from a keyed line, the discount heads and the pending mark.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "accounts/ventry.h"
#include "vouchers_fixture.h"

namespace {

using xb::Value;

class GeneratedLines : public kxtest::VoucherSet {
protected:
    void SetUp() override {
        VoucherSet::SetUp();
        if (HasFatalFailure()) return;
        open("customer");
    }
    // The live generated rows of the buffer of the origin.
    static std::vector<kxtest::Seen> made(const char* origin) {
        std::vector<kxtest::Seen> out;
        for (kxtest::Seen& s : all("trans2"))
            if (!s.deleted && s.text("HID") == origin) out.push_back(std::move(s));
        return out;
    }
};

TEST_F(GeneratedLines, ADeductionMakesAPairThatFollowsTheLine) {
    line("", "001", "E0001", -1000, "CONTRACT WORK",
         {{"HID", Value::str("T")}, {"ETAT0", Value::num(20)}, {"EBSC", Value::str("P9001")}});
    kx::refreshGeneratedLines(1, {}, "L9001");
    auto rows = made("S");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text("TCE"), "L9001");
    EXPECT_DOUBLE_EQ(rows[0].num("TAT"), 20);
    EXPECT_EQ(rows[0].text("ENT"), "002") << "record number + 1000, last three digits";
    EXPECT_EQ(rows[1].text("TCE"), "P9001");
    EXPECT_DOUBLE_EQ(rows[1].num("TAT"), -20);
    EXPECT_EQ(rows[1].text("ENT"), "003");

    // Changed: the same rows carry the new amount; none is added.
    xb::dbSelectArea(std::string_view("trans2"));
    xb::dbGoTo(1);
    xb::fieldPut("ETAT0", Value::num(35));
    kx::refreshGeneratedLines(1, {}, "L9001");
    rows = made("S");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_DOUBLE_EQ(rows[0].num("TAT"), 35);
    EXPECT_DOUBLE_EQ(rows[1].num("TAT"), -35);

    // Nothing deducted: the pair goes.
    xb::dbSelectArea(std::string_view("trans2"));
    xb::dbGoTo(1);
    xb::fieldPut("ETAT0", Value::num(0));
    kx::refreshGeneratedLines(1, {}, "L9001");
    EXPECT_TRUE(made("S").empty());
}

TEST_F(GeneratedLines, DifferencesOfALineTakenAgainstBillsGoToTheHeadsOfItsSide) {
    const kx::DiscountHeads heads{"E0003", "E0002", "E0004", "E0001"};
    struct Case {
        double amount;
        const char* rateHead;
        const char* discHead;
        double sign;
    };
    for (const Case& c : {Case{900, "E0003", "E0002", -1}, Case{-900, "E0004", "E0001", 1}}) {
        emptyBuffer();
        line("", "001", "S0001", c.amount, "",
             {{"HID", Value::str("X")}, {"RDIFF", Value::num(60)}, {"CDISC", Value::num(40)}});
        kx::refreshGeneratedLines(1, heads, "");
        const auto rows = made("Y");
        ASSERT_EQ(rows.size(), 2u) << c.amount;
        EXPECT_EQ(rows[0].text("TCE"), c.rateHead) << c.amount;
        EXPECT_DOUBLE_EQ(rows[0].num("TAT"), c.sign * 60) << c.amount;
        EXPECT_EQ(rows[1].text("TCE"), c.discHead) << c.amount;
        EXPECT_DOUBLE_EQ(rows[1].num("TAT"), c.sign * 40) << c.amount;
    }
}

// Two lines taken against bills in one voucher share the made line of a head: it carries both
// differences, and what one line drops leaves the other's.
TEST_F(GeneratedLines, TwoLinesShareTheMadeLineOfAHead) {
    const kx::DiscountHeads heads{"E0003", "E0002", "E0004", "E0001"};
    line("", "001", "S0001", 500, "", {{"HID", Value::str("X")}, {"RDIFF", Value::num(10)}});
    kx::refreshGeneratedLines(1, heads, "");
    line("", "002", "S0002", 700, "", {{"HID", Value::str("X")}, {"RDIFF", Value::num(20)}});
    kx::refreshGeneratedLines(3, heads, "");
    auto rows = made("Y");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text("TCE"), "E0003");
    EXPECT_DOUBLE_EQ(rows[0].num("TAT"), -30);

    xb::dbSelectArea(std::string_view("trans2"));
    xb::dbGoTo(1);
    xb::fieldPut("RDIFF", Value::num(0));
    kx::refreshGeneratedLines(1, heads, "");
    rows = made("Y");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].num("TAT"), -20);
}

// A hundi payment carrying the last interest voucher of its party: the interest on an account of
// a group of kind "1" comes back negated, the interest on another party is shared by its MTR per
// cent with the paying line's party; the made lines go with the line.
TEST_F(GeneratedLines, AHundiPaymentCarriesTheInterestOfItsInterestVoucher) {
    add("sysfirm", {{"VN", Value::str("gI")}, {"CH1", Value::str("1")}});
    add("sysfirm", {{"VN", Value::str("gP")}, {"CH1", Value::str("2")}});
    add("master", {{"MCE", Value::str("I0001")}, {"MNE", Value::str("INTEREST")}});
    add("master", {{"MCE", Value::str("P9002")}, {"MNE", Value::str("BROKER")}, {"MTR", Value::num(10)}});
    for (const auto& [ent, account, amount] : std::vector<std::tuple<const char*, const char*, double>>{
             {"001", "I0001", 60}, {"002", "P9002", 200}, {"003", "G0001", 75}})
        add("trans", {{"TVR", Value::str("T0000070")},
                      {"ENT", Value::str(ent)},
                      {"TCE", Value::str(account)},
                      {"VTYPE", Value::str("I")},
                      {"TAT", Value::num(amount)}});
    line("", "001", "P9001", -1000, "HUNDI PAID", {{"HID", Value::str("H")}, {"TVR1", Value::str("T0000070")}});
    kx::refreshGeneratedLines(1, {}, "");
    const auto rows = made("I");
    ASSERT_EQ(rows.size(), 3u);
    const std::map<std::string, double> want = {{"I0001", -60}, {"P9002", 20}, {"P9001", -20}};
    for (const auto& r : rows) {
        ASSERT_TRUE(want.count(r.text("TCE"))) << r.text("TCE");
        EXPECT_DOUBLE_EQ(r.num("TAT"), want.at(r.text("TCE"))) << r.text("TCE");
    }
    // The line no longer carries the interest: its made lines go.
    xb::dbSelectArea(std::string_view("trans2"));
    xb::dbGoTo(1);
    xb::fieldPut("TVR1", Value::str(" "));
    kx::refreshGeneratedLines(1, {}, "");
    EXPECT_TRUE(made("I").empty());
}

TEST_F(GeneratedLines, DiscountHeadsAreStoredInTheirRow) {
    kx::DiscountHeads h{"E0004", "E0001", "E0003", "E0002"};
    ASSERT_TRUE(kx::storeDiscountHeads(h));
    const kx::DiscountHeads back = kx::discountHeads();
    EXPECT_EQ(back.rateReceipts, "E0004");
    EXPECT_EQ(back.discPayments, "E0002");
    EXPECT_TRUE(back.defined());
    EXPECT_EQ(where("customer", "CCC", "kkkkk").size(), 1u) << "one row, stored again in place";
    EXPECT_FALSE(kx::DiscountHeads{}.defined());
}

TEST(PendingMark, LinkAndWhenItIsAsked) {
    EXPECT_EQ(kx::pendingLink(true, true, ""), "A       ");
    EXPECT_EQ(kx::pendingLink(false, true, "*000012"), "B*000012");
    EXPECT_EQ(kx::pendingLink(true, false, "*000012"), "C*000012");
    EXPECT_EQ(kx::pendingLink(false, false, ""), "D       ");
    struct Case {
        const char* account;
        const char* vref;
        bool debit, asked;
    };
    for (const Case& c :
         {Case{"C0001", "0", true, true}, Case{"L0001", "2", true, true}, Case{"C0001", "0", false, false},
          Case{"M0001", "0", false, true}, Case{"M0001", "0", true, false}, Case{"C0001", "1", true, false},
          Case{"E0001", "0", true, false}})
        EXPECT_EQ(kx::pendingAsked(c.account, c.vref, c.debit), c.asked) << c.account << c.vref << c.debit;
}

}  // namespace
