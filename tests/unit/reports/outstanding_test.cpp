// The outstanding list on a small firm: balances as on two dates, the six age slabs, the orders,
// the summary and the body of format 063.
#include <functional>
#include <set>

#include "books_fixture.h"
#include "print/section.h"
#include "reports/outstanding.h"
#include "reports/outstanding_print.h"

namespace {

using kx::outstanding::Base;
using kx::outstanding::kBalance;
using kx::outstanding::List;
using kx::outstanding::Options;
using kx::outstanding::Row;

// The second small firm: S0001 bills 700.00 on 21 April and 600.00 on 25 May and pays 300.00 on
// 10 May; S0002 a bill of 2,500.00 on 1 May; C0001 opens 4,080.00 Cr.
class Outstandings : public kxtest::BookFirm {
protected:
    // The parties are loaded only after the base firm has set up cleanly, so a failed base setup
    // never has rows written over it.
    void SetUp() override {
        BookFirm::SetUp();
        if (HasFatalFailure()) return;
        partiesOfMay();
    }
    // Both dates default to 31 May. In the priorities only the sixth place is set, and by the
    // SlabsAndKeys check that place is the balance key, so the rows come in balance order.
    static Options byBalance(const char* debitDate = "20260531", const char* creditDate = "20260531") {
        Options o;
        o.debitDate = debitDate;
        o.creditDate = creditDate;
        o.priorities = {0, 0, 0, 0, 0, 1, 0, 0, 0};
        o.ageWise = true;
        return o;
    }
    // S0001 in the area AR001 NORTH, S0002 in AR002 SOUTH.
    static void twoAreas() {
        // ACE is the area code and ANE its name. The area summary shows these names, NORTH and
        // SOUTH, and not the codes.
        put("AREA", {{"ACE", xb::Value::str("AR001")}, {"ANE", xb::Value::str("NORTH")}});
        put("AREA", {{"ACE", xb::Value::str("AR002")}, {"ANE", xb::Value::str("SOUTH")}});
        set("S0001", "CA3", xb::Value::str("AR001"));
        set("S0002", "CA3", xb::Value::str("AR002"));
    }
    // Returns a pointer into rows, or null when no row has that code. The pointer is valid only
    // while rows is.
    static const Row* find(const std::vector<Row>& rows, const std::string& code) {
        for (const Row& r : rows)
            if (r.code == code) return &r;
        return nullptr;
    }
};

// Debit balances are negative and ordered by size: 2,500.00 before 1,000.00. S0002's bill is 30
// days old on 31 May and falls in the third slab. For S0001, 700 + 600 - 300 = 1,000.00. The 25
// May bill is 6 days old and its 600.00 is in the first slab. The 300.00 receipt comes off the 21
// April bill, so 400.00 of it stays, 40 days old, in the fourth slab.
TEST_F(Outstandings, WorkedExampleWithAgeSlabs) {
    const std::vector<Row> rows = kx::outstanding::build(byBalance());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].code, "S0002") << "the largest balance first";
    EXPECT_DOUBLE_EQ(rows[0].balance, -2500);
    EXPECT_EQ(rows[0].slabs, (kx::outstanding::Slabs{0, 0, 2500, 0, 0, 0}));
    EXPECT_EQ(rows[1].code, "S0001");
    EXPECT_DOUBLE_EQ(rows[1].balance, -1000);
    EXPECT_EQ(rows[1].slabs, (kx::outstanding::Slabs{600, 0, 0, 400, 0, 0}));
}

// The bill of 25 May comes after the debit date: it is not in the balance, nor in the walk.
TEST_F(Outstandings, ABillAfterTheDebitDateAgesNothing) {
    // On 20 May the balance is 700 - 300 = 400.00. The credit date stays 31 May, and the 400.00
    // keeps the fourth slab it has in the worked example.
    const std::vector<Row> rows = kx::outstanding::build(byBalance("20260520"));
    const Row* s = find(rows, "S0001");
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(s->balance, -400);
    EXPECT_EQ(s->slabs, (kx::outstanding::Slabs{0, 0, 0, 400, 0, 0}));
}

// The name labels the case in SCOPED_TRACE. The change callback edits the fixture and the options
// before the build, and the check callback sees the built rows.
struct Case {
    const char* name;
    std::function<void(Outstandings&, Options&)> change;
    std::function<void(const std::vector<Row>&)> check;
};

// Each case starts from a fresh firm, so that postings, areas and options from one case never
// reach the next.
TEST_F(Outstandings, Cases) {
    const Case cases[] = {
        {"a receipt after the debit date up to the credit date counts",
         [](Outstandings& t, Options& o) {
             // The 100.00 receipt on 28 May falls after the 20 May debit date but within the 31
             // May credit date. It still counts: 400 - 100 = 300.00 Dr.
             t.post("20260528", "S0001", 0, 100);
             o.debitDate = "20260520";
         },
         [](const std::vector<Row>& r) {
             ASSERT_GE(r.size(), 1u);
             bool seen = false;
             for (const Row& x : r)
                 if (x.code == "S0001") {
                     seen = true;
                     EXPECT_DOUBLE_EQ(x.balance, -300);
                 }
             EXPECT_TRUE(seen);
         }},
        {"payable", [](Outstandings&, Options& o) { o.list = List::Payable; },
         [](const std::vector<Row>& r) {
             // With the payable list only C0001 is left, and its credit balance is positive.
             ASSERT_EQ(r.size(), 1u);
             EXPECT_EQ(r[0].code, "C0001");
             EXPECT_DOUBLE_EQ(r[0].balance, 4080);
         }},
        {"both", [](Outstandings&, Options& o) { o.list = List::Both; },
         [](const std::vector<Row>& r) { EXPECT_EQ(r.size(), 3u); }},
        {"a minimum drops the smaller balance", [](Outstandings&, Options& o) { o.minimum = 1500; },
         [](const std::vector<Row>& r) {
             // The minimum is compared with the size of the balance, so S0001's 1,000.00 Dr is
             // dropped and S0002's 2,500.00 stays.
             ASSERT_EQ(r.size(), 1u);
             EXPECT_EQ(r[0].code, "S0002");
         }},
        {"summary by area, a row an area",
         [](Outstandings& t, Options& o) {
             t.twoAreas();
             o.summary = true;
             o.base = Base::Area;
         },
         [](const std::vector<Row>& r) {
             // NORTH comes first even though SOUTH holds the larger balance.
             ASSERT_EQ(r.size(), 2u);
             EXPECT_EQ(r[0].name, "NORTH");
             EXPECT_DOUBLE_EQ(r[0].balance, -1000);
             EXPECT_EQ(r[1].name, "SOUTH");
             EXPECT_DOUBLE_EQ(r[1].balance, -2500);
         }},
        {"summary by district, named from the districts' list",
         [this](Outstandings& t, Options& o) {
             // AREA1 is opened only when no work area already has that alias. The lambda captures
             // this because open is called on the fixture itself.
             if (xb::areaOf("AREA1") == 0) open("area1", "AREA1");
             t.put("AREA1", {{"ACE", xb::Value::str("V0101")}, {"ANE", xb::Value::str("JAIPUR")}});
             t.set("S0001", "DISTRICT", xb::Value::str("V0101"));
             t.set("S0002", "DISTRICT", xb::Value::str("V0101"));
             o.summary = true;
             o.base = Base::District;
         },
         [](const std::vector<Row>& r) {
             // Both parties are in V0101, so one row sums -1,000 and -2,500 into -3,500.00.
             ASSERT_EQ(r.size(), 1u);
             EXPECT_EQ(r[0].name, "JAIPUR");
             EXPECT_DOUBLE_EQ(r[0].balance, -3500);
         }},
        {"summary of the areas picked",
         [](Outstandings& t, Options& o) {
             t.twoAreas();
             // The set is static because o.chosen keeps its address after the lambda returns, and
             // build reads it later.
             static const std::set<std::string> picked{"AR002"};
             o.summary = true;
             o.base = Base::Area;
             o.chosen = &picked;
         },
         [](const std::vector<Row>& r) {
             ASSERT_EQ(r.size(), 1u);
             EXPECT_EQ(r[0].name, "SOUTH");
         }},
        {"name order", [](Outstandings&, Options& o) { o.priorities = {1, 0, 0, 0, 0, 0, 0, 0, 0}; },
         [](const std::vector<Row>& r) {
             // The first place of the priorities orders by name, so SHARMA TRADERS (S0001) comes
             // before VERMA STORES (S0002).
             ASSERT_EQ(r.size(), 2u);
             EXPECT_EQ(r[0].code, "S0001");
         }},
    };
    // TearDown followed by SetUp gives each case the firm exactly as the fixture builds it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ASSERT_FALSE(HasFatalFailure());
        Options o = byBalance();
        c.change(*this, o);
        c.check(kx::outstanding::build(o));
    }
}

TEST(OutstandingRules, SlabsAndKeys) {
    using kx::outstanding::Limits;
    // The limits must rise, but trailing zeros are accepted, which leaves the later slabs unused.
    EXPECT_TRUE(kx::outstanding::limitsValid(Limits{7, 15, 30, 45, 60, 999}));
    EXPECT_TRUE(kx::outstanding::limitsValid(Limits{7, 15, 30, 0, 0, 0}));
    // 30 placed before 15 breaks the rising order, so these limits are rejected.
    EXPECT_FALSE(kx::outstanding::limitsValid(Limits{7, 30, 15, 45, 60, 999}));
    // A zero priority never makes a key, so an all-zero list gives no keys at all.
    EXPECT_TRUE(kx::outstanding::sortKeys({0, 0, 0, 0, 0, 0, 0, 0, 0}).empty());
    // Keys follow the priority numbers: the 1 in the sixth place (balance) comes before the 2 in
    // the first.
    const auto keys = kx::outstanding::sortKeys({2, 0, 0, 0, 0, 1, 0, 0, 0});
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0], kBalance);
}

// The body of format 063 over mast: the values of the last row and the head.
TEST_F(Outstandings, FormatBodyValues) {
    // The headers are blanked and MFBR is zeroed before the body runs.
    kx::declarePrintRunState();
    for (const xb::Var* v : {&kx::prs::HDR1, &kx::prs::HDR2, &kx::prs::HDR3, &kx::prs::HDR5})
        v->set(xb::Value::str(""));
    kx::prs::MFBR.set(xb::Value::num(0));
    Options o = byBalance();
    std::vector<Row> rows = kx::outstanding::build(o);
    ASSERT_EQ(rows.size(), 2u);
    // Changing the group code of S0001's row gives a group change between the two rows.
    rows[1].group = "AR009";  // a group change on the second row
    ASSERT_TRUE(kx::outstanding::writeMast(rows));
    kx::outstanding::setPrinted(o);
    // After the body has run, the C variables hold S0001, the last row. Its balance is 1,000.00
    // Dr, with 600.00 in the first slab (C011) and 400.00 in the fourth (C014).
    kx::outstanding::REPO063();
    auto var = [](const char* n) { return xb::Var(n).text(); };
    EXPECT_EQ(var("C010"), "     1000.00 Dr");
    EXPECT_EQ(var("C017"), "     1000.00");
    EXPECT_EQ(var("C018"), std::string(12, ' '));
    EXPECT_EQ(var("C020"), "Y");
    EXPECT_EQ(var("C011"), "      600.00");
    EXPECT_EQ(var("C014"), "      400.00");
    // The slab headings take the first limit, 7, and the fifth, 60. The last heading is for
    // everything above 60.
    EXPECT_EQ(var("H008"), "      7 days");
    EXPECT_EQ(var("H012"), "     60 days");
    EXPECT_EQ(var("H013"), "Above 60dys");
    // B001 counts the two rows and B010 totals them: 1,000 + 2,500 = 3,500.00 Dr.
    EXPECT_EQ(var("B001"), "2");
    EXPECT_EQ(var("B010"), "     3500.00 Dr");
    EXPECT_EQ(var("H005"), "VERMA STORES");
}

}  // namespace

namespace {

class PrintedOutstandings : public kxtest::PrintingFirm {
protected:
    // The same May parties are loaded onto a firm that prints, with the same guard against a
    // failed base setup.
    void SetUp() override {
        PrintingFirm::SetUp();
        if (HasFatalFailure()) return;
        partiesOfMay();
    }
};

// No ageWise is set here, so the built-in layout is checked for its total, its entry count and its
// balance order alone.
TEST_F(PrintedOutstandings, BuiltInLayoutTotals) {
    Options o;
    o.debitDate = o.creditDate = "20260531";
    o.priorities = {0, 0, 0, 0, 0, 1, 0, 0, 0};
    const std::vector<Row> rows = kx::outstanding::build(o);
    const auto lines = printed("OUT.TXT", [&] { kx::outstanding::printBuiltIn(rows, o, false); });
    const std::string* total = lineWith(lines, "Total Amount:");
    ASSERT_TRUE(total);
    EXPECT_NE(total->find("3500.00"), std::string::npos) << *total;
    EXPECT_TRUE(lineWith(lines, "Total entries:2"));
    const std::string* first = lineWith(lines, "VERMA STORES");
    const std::string* second = lineWith(lines, "SHARMA TRADERS");
    ASSERT_TRUE(first && second);
    // This compares the addresses of the two found lines. That gives their order when both point
    // into lines.
    EXPECT_LT(first, second);
}

}  // namespace
