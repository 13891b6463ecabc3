// The statement of account deals and the group tree on the small firm of the outstanding list.
#include <set>

#include "books_fixture.h"
#include "core/fields.h"
#include "print/section.h"
#include "reports/deals.h"
#include "reports/deals_print.h"

namespace {

using kx::deals::kBeforeCr;
using kx::deals::kBeforeDr;
using kx::deals::kPeriodCr;
using kx::deals::kPeriodDr;
using kx::deals::Options;
using kx::deals::Row;
using kx::deals::Scope;

// Fixture on the book firm's May parties with a special-group tree: P0001 holds P0002 and P0003,
// and P0002 holds P0004. S0001 sits under P0004 and S0002 under P0003 through SCH1.
class Deals : public kxtest::BookFirm {
protected:
    void SetUp() override {
        BookFirm::SetUp();
        if (HasFatalFailure()) return;
        partiesOfMay();
        group("P0001", "NORTH", "");
        group("P0002", "NORTH-EAST", "P0001");
        group("P0003", "NORTH-WEST", "P0001");
        group("P0004", "NORTH-EAST CITY", "P0002");
        set("S0001", "SCH1", xb::Value::str("P0004"));
        set("S0002", "SCH1", xb::Value::str("P0003"));
    }
    void group(const char* code, const char* name, const char* under) {
        // Adds an AREA row whose UNDER names the parent group, or is empty for a top group.
        put("AREA", {{"ACE", xb::Value::str(code)}, {"ANE", xb::Value::str(name)}, {"UNDER", xb::Value::str(under)}});
    }
    static Options may() {
        Options o;
        o.yearStart = "20260401";
        o.from = "20260501";
        o.to = "20260531";
        return o;
    }
    // The May options as a summary by special group, with the group tree built.
    static Options tree() {
        Options o = may();
        o.summary = true;
        o.base = kx::outstanding::Base::SpecialGroup;
        o.groupTree = true;
        return o;
    }
    struct TreeRow {
        std::string group;
        int level;
        double periodDr, periodCr, closing;
    };
    // Reads tgroup in natural record order (order 0), which is the order the tree was written in.
    // MCE1 holds the level, and the closing is CURRDPR + MCB − MTR − MOB.
    static std::vector<TreeRow> treeRows() {
        std::vector<TreeRow> out;
        xb::dbSelectArea("tgroup");
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            const double closing = kx::fnum("CURRDPR") + kx::fnum("MCB") - kx::fnum("MTR") - kx::fnum("MOB");
            out.push_back({kx::ftextRtrim("ADLG"), int(kx::fnum("MCE1")), kx::fnum("MCB"), kx::fnum("MOB"), closing});
        }
        return out;
    }
};

TEST_F(Deals, AccountsOfTheMonth) {
    const std::vector<Row> rows = kx::deals::build(may());
    const Row* s = nullptr;
    for (const Row& r : rows)
        if (r.code == "S0001") s = &r;
    ASSERT_TRUE(s);
    // S0001 opens at 700 Dr and has 600 Dr and 300 Cr in May, giving 700 + 600 − 300 = 1000 Dr.
    // Row.balance carries a debit as negative, −1000.
    EXPECT_DOUBLE_EQ(s->sums[kBeforeDr], 700);
    EXPECT_DOUBLE_EQ(s->sums[kBeforeCr], 0);
    EXPECT_DOUBLE_EQ(s->sums[kPeriodCr], 300);
    EXPECT_DOUBLE_EQ(s->sums[kPeriodDr], 600);
    EXPECT_DOUBLE_EQ(s->balance, -1000);
}

TEST_F(Deals, TheSpecialGroupTree) {
    kx::deals::build(tree());
    const std::vector<TreeRow> t = treeRows();
    // Depth first: each group is followed by its subgroups before its next sibling. The level is
    // 1000 plus the depth, so P0004 under P0002 under P0001 is at 1002.
    ASSERT_EQ(t.size(), 4u);
    const char* order[] = {"P0001", "P0002", "P0004", "P0003"};
    const int levels[] = {1000, 1001, 1002, 1001};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(t[i].group, order[i]);
        EXPECT_EQ(t[i].level, levels[i]);
    }
    // The top group takes in both branches: 1000 from P0004 (S0001) plus 2500 from P0003 (S0002)
    // gives a closing of 3500.
    EXPECT_DOUBLE_EQ(t[0].periodDr, 3100);
    EXPECT_DOUBLE_EQ(t[0].periodCr, 300);
    EXPECT_DOUBLE_EQ(t[0].closing, 3500);
    EXPECT_DOUBLE_EQ(t[2].closing, 1000);
    EXPECT_DOUBLE_EQ(t[3].closing, 2500);

    // The group body: indented names, the grand total from the top group alone.
    kx::declarePrintRunState();
    for (const xb::Var* v : {&kx::prs::HDR1, &kx::prs::HDR2, &kx::prs::HDR3, &kx::prs::HDR5})
        v->set(xb::Value::str(""));
    kx::prs::MFBR.set(xb::Value::num(0));
    kx::deals::setPrinted(tree(), false);
    kx::deals::REPO064A();
    EXPECT_EQ(xb::Var("C002").text(), "  NORTH-WEST");
    EXPECT_EQ(xb::Var("B014").text(), "     3500.00");
    EXPECT_EQ(xb::Var("B004").text(), "     3100.00");
}

TEST_F(Deals, ACycleOfGroupsEnds) {
    // Two groups that name each other as parent. The build must end, with each of them written
    // exactly once.
    group("P0005", "LOOP ONE", "P0006");
    group("P0006", "LOOP TWO", "P0005");
    kx::deals::build(tree());
    int five = 0, six = 0;
    for (const TreeRow& r : treeRows()) {
        five += r.group == "P0005";
        six += r.group == "P0006";
    }
    EXPECT_EQ(five, 1);
    EXPECT_EQ(six, 1);
}

TEST_F(Deals, ScopeOfCreditBalances) {
    Options o = may();
    // Only the one account with a non-zero credit balance is kept.
    o.scope = Scope::NonZeroCr;
    const std::vector<Row> rows = kx::deals::build(o);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].code, "C0001");
}

TEST_F(Deals, AStockHeadOpensWithTheClosingStockBeforeTheYear) {
    // Its closing stock on 31/03 stands for the opening, not the MOB of its account row.
    account("09999", "STOCK", 300);
    if (xb::areaOf("CSTOCK") == 0) open("cstock", "CSTOCK");
    put("CSTOCK", {{"CTE", xb::Value::str("1")},
                   {"IIC", xb::Value::str("00000")},
                   {"ISH", xb::Value::str("09999")},
                   {"DTE", xb::Value::str("20260331")},
                   {"AMT", xb::Value::num(12500, 2)}});
    double balance = 0;
    const kx::deals::Sums s = kx::deals::figuresOf("09999", may(), balance);
    EXPECT_DOUBLE_EQ(s[kBeforeCr], 12500);
    EXPECT_DOUBLE_EQ(s[kBeforeDr], 0);
    EXPECT_DOUBLE_EQ(balance, 12500);
}

TEST_F(Deals, ACashSaleInTheCashReceivedColumn) {
    account("G0002", "SALES 18%", 0);
    account("T0002", "CGST", 0);
    account("T0003", "SGST", 0);
    account("ACASH", "CASH", 0);
    sale("0000009", 9, "20260515", "S0001", true, 500, 45, 45);
    // The cash sale's 500 is placed in the cash-received column of G0002, and its 45 in the column
    // of T0002.
    const auto f = kx::deals::flows("20260501", "20260531");
    ASSERT_TRUE(f.count("G0002"));
    EXPECT_DOUBLE_EQ(f.at("G0002").cashRecd, 500);
    EXPECT_DOUBLE_EQ(f.at("T0002").cashRecd, 45);
}

TEST_F(Deals, FormatBodyValues) {
    kx::declarePrintRunState();
    for (const xb::Var* v : {&kx::prs::HDR1, &kx::prs::HDR2, &kx::prs::HDR3, &kx::prs::HDR5})
        v->set(xb::Value::str(""));
    kx::prs::MFBR.set(xb::Value::num(0));
    Options o = may();
    const std::set<std::string> only{"S0001"};
    // Only S0001 is chosen. writeMast stores the built rows, then REPO064 formats the body,
    // leaving the opening (700 Dr) in C006 and the closing (1000 Dr) in C011.
    o.chosen = &only;
    ASSERT_TRUE(kx::deals::writeMast(kx::deals::build(o)));
    kx::deals::setPrinted(o, false);
    kx::deals::REPO064();
    EXPECT_EQ(xb::Var("C006").text(), "      700.00 Dr ");
    EXPECT_EQ(xb::Var("C011").text(), "     1000.00 Dr");
    EXPECT_EQ(xb::Var("C035").text(), "Dr");
    EXPECT_EQ(xb::Var("B010").text(), "1");
}

}  // namespace

namespace {

class PrintedDeals : public kxtest::PrintingFirm {
protected:
    void SetUp() override {
        PrintingFirm::SetUp();
        if (HasFatalFailure()) return;
        partiesOfMay();
    }
};

TEST_F(PrintedDeals, BuiltInLayout) {
    Options o;
    o.yearStart = "20260401";
    o.from = "20260501";
    o.to = "20260531";
    const std::vector<Row> rows = kx::deals::build(o);
    // Runs the print into DEALS.TXT and returns its lines for lineWith to search.
    const auto lines = printed("DEALS.TXT", [&] { kx::deals::printBuiltIn(rows, o); });
    EXPECT_TRUE(lineWith(lines, "Account's deals w.e.f. :01/05/2026 to 31/05/2026"));
    const std::string* sharma = lineWith(lines, "SHARMA TRADERS");
    ASSERT_TRUE(sharma);
    EXPECT_NE(sharma->find("700.00 Dr"), std::string::npos) << *sharma;
    EXPECT_TRUE(lineWith(lines, "1000.00 Dr"));
    EXPECT_TRUE(lineWith(lines, "Totals:"));
}

TEST_F(PrintedDeals, GroupHeadings) {
    put("AREA", {{"ACE", xb::Value::str("AR001")}, {"ANE", xb::Value::str("NORTH")}});
    put("AREA", {{"ACE", xb::Value::str("AR002")}, {"ANE", xb::Value::str("SOUTH")}});
    set("S0001", "CA3", xb::Value::str("AR001"));
    set("S0002", "CA3", xb::Value::str("AR002"));
    Options o;
    o.yearStart = "20260401";
    o.from = "20260501";
    o.to = "20260531";
    o.scope = Scope::NonZeroDr;
    // The only non-zero priority is the second. With CA3 set to an area for each party, the print
    // gives a total under each area's name.
    o.priorities = {0, 1, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<Row> rows = kx::deals::build(o);
    const auto lines = printed("GROUPS.TXT", [&] { kx::deals::printBuiltIn(rows, o, true); });
    const std::string* north = lineWith(lines, "Total (NORTH)");
    ASSERT_TRUE(north);
    EXPECT_NE(north->find("1000.00 Dr"), std::string::npos) << *north;
    const std::string* south = lineWith(lines, "Total (SOUTH)");
    ASSERT_TRUE(south);
    EXPECT_NE(south->find("2500.00 Dr"), std::string::npos) << *south;
    // Both pointers point into lines, so this checks that NORTH's total is printed before SOUTH's.
    EXPECT_LT(north, south);
}

}  // namespace

namespace {

// The flow columns are wanted by a format of 064 whose line band names C038, C042 or C046, in any
// case.
TEST_F(Deals, FlowColumnsWantedByTheLineBand) {
    open("crforms", "CRFORMS");
    open("chforms", "CHFORMS");
    put("CRFORMS", {{"FCO", xb::Value::str("064")}, {"FNO", xb::Value::str("Q")}, {"FHD3", xb::Value::str("L")}});
    put("CRFORMS", {{"FCO", xb::Value::str("064")}, {"FNO", xb::Value::str("R")}, {"FHD3", xb::Value::str("L")}});
    // Format Q names c042 in its line band, in lower case, and is wanted. Format R names C038 only
    // in its head band, which is not enough, and "DEF" has no rows at all.
    put("CHFORMS", {{"NN", xb::Value::str("064QL")}, {"SEQ", xb::Value::num(5)}, {"ND1", xb::Value::str("c042+C002")}});
    put("CHFORMS", {{"NN", xb::Value::str("064RL")}, {"SEQ", xb::Value::num(5)}, {"ND1", xb::Value::str("C002")}});
    put("CHFORMS", {{"NN", xb::Value::str("064RH")}, {"SEQ", xb::Value::num(5)}, {"ND1", xb::Value::str("C038")}});
    EXPECT_TRUE(kx::deals::wantsFlows("064Q"));
    EXPECT_FALSE(kx::deals::wantsFlows("064R")) << "C038 in the head band only";
    EXPECT_FALSE(kx::deals::wantsFlows("DEF"));
}

// With the accounts under each group, each group row is followed by its own accounts.
TEST_F(Deals, TheGroupBodyWithTheAccounts) {
    kx::declarePrintRunState();
    for (const xb::Var* v : {&kx::prs::HDR1, &kx::prs::HDR2, &kx::prs::HDR5}) v->set(xb::Value::str(""));
    kx::prs::MFBR.set(xb::Value::num(0));
    kx::prs::HDR3.set(xb::Value::str(""));
    const Options o = tree();
    ASSERT_TRUE(kx::deals::writeMast(kx::deals::build(o)));
    // With the accounts printed under each group, the last body row is VERMA STORES, an account of
    // the last group, indented four spaces, and C036 marks it with "L".
    kx::deals::setPrinted(o, true);
    kx::deals::REPO064A();
    EXPECT_EQ(xb::Var("C036").text(), "L") << "the last row is an account of the last group";
    EXPECT_EQ(xb::Var("C002").text(), "    VERMA STORES");
}

}  // namespace
