// GSTR-9: the lines of the tables from the bills and the payment vouchers, and the table files.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/csv.h"
#include "r1_fixture.h"
#include "rc_fixture.h"
#include "returns/gstr9.h"

namespace {

// Tests the GSTR-9 table lines. Sale and purchase bills are added to a Gstr9Rows and then
// finished, giving cells addressed by table code, line number and column, and HSN rows keyed by
// code plus rate. Payment vouchers add the cash paid to table 9. gstr9TableText writes one table:
// two heading lines, then its labelled lines. The helpers build bills with a default HSN and an 18
// % rate. They set a header total equal to the taxable value plus the taxes, and give a GSTIN date
// to every party type except "2" and "5".
kx::RcLine line(double taxable, double igst, double cgst = 0, double sgst = 0, const char* hsn = "84716060",
                const char* group = "1") {
    return rctest::line(taxable, igst, cgst, sgst, group, 18, hsn);
}

kx::RcBill bill(bool purchase, const char* type, std::vector<kx::RcLine> lines, const char* doc = "0") {
    kx::RcBill b;
    b.purchase = purchase;
    b.date = "20260410";
    b.docType = doc;
    b.partyType = type;
    b.gstinDate = std::string(type) == "2" || std::string(type) == "5" ? "" : "20170701";
    b.lines = std::move(lines);
    // Header total: the taxable value and three taxes of every line, so the bill agrees with its
    // lines.
    for (const kx::RcLine& l : b.lines) b.headerTotal += l.taxable + l.igst + l.cgst + l.sgst;
    return b;
}

// Every add comes before finish; each test reads its cells only after this order.
kx::Gstr9Rows rowsOf(const std::vector<kx::RcBill>& bills) {
    kx::Gstr9Rows g(r1test::shippedLayout("GSTR9"), 8);
    for (const kx::RcBill& b : bills) g.add(b);
    g.finish();
    return g;
}

// The demo's first month, as GSTR-3B's test holds it.
std::vector<kx::RcBill> demoMonth() {
    return {
        bill(false, "0", {line(43349.25, 0, 3901.43, 3901.43)}),
        bill(false, "1", {line(19600, 3528, 0, 0, "85285200", "0")}),
        bill(false, "5", {line(252000, 45360, 0, 0, "84713010", "0")}),
        bill(false, "2", {line(5000, 0, 450, 450)}),
        bill(false, "0", {line(42000, 0, 3780, 3780)}, "1"),
        bill(true, "0", {line(3100, 0, 279, 279)}),
        bill(true, "1", {line(16400, 2952, 0, 0, "85285200", "0")}),
    };
}

// The key of an HSN table's row: the code and the rate.
std::string hsnKey(const char* code, double rate = 18) {
    // %6.2f pads the rate to width 6, so 18 becomes " 18.00" and 5 becomes "  5.00", and a key is
    // the code followed by that text.
    char r[16];
    std::snprintf(r, sizeof r, "%6.2f", rate);
    return std::string(code) + r;
}

// One expected number: the table, its line, the column and the value there.
struct Cell {
    const char* table;
    int line, col;
    double want;
};

// SCOPED_TRACE names the table, line and column of a failing cell, so one loop checks many.
void expectCells(const kx::Gstr9Rows& g, std::initializer_list<Cell> cells) {
    for (const Cell& c : cells) {
        SCOPED_TRACE(std::string(c.table) + " " + std::to_string(c.line) + " cell " + std::to_string(c.col));
        EXPECT_DOUBLE_EQ(g.cell(c.table, c.line, c.col), c.want);
    }
}

TEST(Gstr9Rows, DemoMonthHandChecked) {
    const kx::Gstr9Rows g = rowsOf(demoMonth());
    expectCells(g, {
                       {"OUT04", 105, 3, 257000},    {"OUT04", 105, 6, 45360},     {"OUT04", 105, 4, 450},
                       {"OUT04", 106, 3, 62949.25},  {"OUT04", 106, 6, 3528},      {"OUT04", 106, 4, 3901.43},
                       {"OUT04", 112, 3, 319949.25}, {"OUT04", 112, 6, 48888},     {"OUT04", 112, 5, 4351.43},
                       {"OUT04", 113, 3, 42000},     {"OUT04", 113, 4, 3780},      {"OUT04", 117, 3, -42000},
                       {"OUT04", 117, 5, -3780},     {"OUT04", 118, 3, 277949.25}, {"OUT04", 118, 6, 48888},
                       {"OUT04", 118, 4, 571.43},    {"OUT04", 118, 5, 571.43},    {"ITC06", 105, 6, 2952},
                       {"ITC06", 105, 4, 279},       {"ITC06", 106, 6, 2952},      {"ITC06", 106, 5, 279},
                       {"ITC06", 120, 6, 2952},      {"ITC06", 120, 4, 279},       {"ITC06", 121, 4, 0},
                       {"ITC06", 121, 6, 0},         {"TPD09", 105, 3, 48888},     {"TPD09", 105, 5, 2952},
                       {"TPD09", 106, 3, 571.43},    {"TPD09", 106, 6, 279},       {"TPD09", 107, 3, 571.43},
                       {"TPD09", 107, 7, 279},
                   });
    // HSN17 holds the sale HSNs and HSN18 the purchase HSNs; this row is 84713010 at 18 %.
    const kx::RcRow* laptop = g.rows().find("HSN17", hsnKey("84713010"));
    ASSERT_NE(laptop, nullptr);
    EXPECT_DOUBLE_EQ(laptop->num.at(6), 252000);
    EXPECT_DOUBLE_EQ(laptop->num.at(9), 45360);
    // For 84716060 the taxable value is 43349.25 + 5000 - 42000 = 6349.25 and the CGST is 3901.43
    // + 450 - 3780 = 571.43; r1round rounds these sums before the exact compare.
    EXPECT_DOUBLE_EQ(kx::r1round(g.rows().find("HSN17", hsnKey("84716060"))->num.at(6)), 6349.25);
    EXPECT_DOUBLE_EQ(kx::r1round(g.rows().find("HSN17", hsnKey("84716060"))->num.at(10)), 571.43);
    EXPECT_DOUBLE_EQ(g.rows().find("HSN18", hsnKey("84716060"))->num.at(6), 3100);
    EXPECT_DOUBLE_EQ(g.rows().find("HSN18", hsnKey("85285200"))->num.at(6), 16400);
    EXPECT_EQ(g.rows().find("HSN17", hsnKey("84716060"))->text.at(1), "2");  // numbered in key order
}

TEST(Gstr9Rows, RuleCases) {
    auto reverse = [](kx::RcBill b) {
        b.reverseCharge = true;
        return b;
    };
    auto excluded = [](kx::RcBill b) {
        b.seriesOutOfReports = true;
        return b;
    };
    {
        SCOPED_TRACE("an unregistered sale of 250000 is in lines 105, 112 and 118");
        expectCells(rowsOf({bill(false, "2", {line(250000, 0, 22500, 22500)})}),
                    {{"OUT04", 105, 3, 250000}, {"OUT04", 112, 3, 250000}, {"OUT04", 118, 3, 250000}});
    }
    {
        SCOPED_TRACE("a debit note is in 114 and 117");
        expectCells(rowsOf({bill(false, "0", {line(1000, 180)}, "4")}),
                    {{"OUT04", 114, 3, 1000}, {"OUT04", 117, 3, 1000}, {"OUT04", 118, 3, 1000}, {"OUT04", 106, 3, 0}});
    }
    {
        SCOPED_TRACE("a series left out of GST reports adds nothing");
        const kx::Gstr9Rows g =
            rowsOf({excluded(bill(false, "0", {line(1000, 180)})), excluded(bill(true, "0", {line(1000, 180)}))});
        expectCells(g, {{"OUT04", 106, 3, 0}, {"TPD09", 105, 3, 0}, {"ITC06", 105, 6, 0}});
        EXPECT_TRUE(g.rows().of("HSN17").empty());
        EXPECT_TRUE(g.rows().of("HSN18").empty());
    }
    {
        SCOPED_TRACE("exempt and non-GST sales");
        kx::RcLine exempt = line(700, 0, 0, 0, "84716060", "7");
        // Goods group "8" puts the line in 108, although its GST group "7" lands in 109 on a sales
        // head below.
        exempt.goodsGroup = "8";
        expectCells(rowsOf({bill(false, "0", {exempt})}),
                    {{"OUT05", 108, 3, 700}, {"OUT05", 111, 3, 700}, {"OUT05", 117, 3, 700}});
        // On a sales head (goods group "1") the GST group of the tax account tells them apart.
        const kx::RcLine nil = line(40, 0, 0, 0, "84716060", "7"), nonGst = line(60, 0, 0, 0, "84716060", "9");
        expectCells(rowsOf({bill(false, "0", {nil, nonGst})}), {{"OUT05", 108, 3, 0},
                                                                {"OUT05", 109, 3, 40},
                                                                {"OUT05", 110, 3, 60},
                                                                {"OUT05", 111, 3, 100},
                                                                {"OUT05", 117, 3, 100}});
    }
    {
        SCOPED_TRACE("reverse charge purchase from an unregistered supplier");
        expectCells(rowsOf({reverse(bill(true, "2", {line(1000, 0, 90, 90)}))}),
                    {{"ITC06", 109, 4, 90}, {"ITC06", 120, 4, 90}, {"OUT04", 111, 3, 1000}, {"ITC06", 106, 4, 0}});
    }
    {
        SCOPED_TRACE("a purchase debit note counts minus");
        expectCells(rowsOf({bill(true, "0", {line(1000, 180)}, "1")}),
                    {{"ITC06", 105, 6, -180}, {"ITC06", 106, 6, -180}});
    }
}

// The voucher's payment types "1" IGST, "2" CGST, "3" SGST, "4" cess, "5" interest, "6" late fee,
// "7" penalty and "8" others are the eight rows of table 9; "9" (not applicable) and others none.
TEST(Gstr9Rows, PaymentVouchersPaidInCash) {
    kx::Gstr9Rows g = rowsOf({});
    g.payment("1", -5000);  // a payment stored as a debit of 5000
    g.payment("2", -100);
    g.payment("5", -30);
    g.payment("8", -12);
    for (const char* none : {"9", "0", ""}) g.payment(none, -7);
    expectCells(g, {{"TPD09", 105, 4, 5000},
                    {"TPD09", 106, 4, 100},
                    {"TPD09", 107, 4, 0},
                    {"TPD09", 109, 4, 30},
                    {"TPD09", 112, 4, 12},
                    {"TPD09", 113, 4, 0}});
    // Two heading lines, then eight payment lines, each with its label in column 1 and its cash in
    // column 3 at two decimals.
    const auto tpd = kx::readCsvText(kx::gstr9TableText(g.rows(), r1test::shippedLayout("GSTR9"), "TPD09"));
    ASSERT_EQ(tpd.size(), 2u + 8u);
    const char* const labels[] = {"Integrated Tax", "Central Tax", "State/UT Tax", "Cess",
                                  "Interest",       "Late fee",    "Penalty",      "Other"};
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(tpd[2 + i][1], labels[i]);
    EXPECT_EQ(tpd[2 + 7][3], "12.00");
}

// Table 17 keeps an HSN sold at two rates in two rows, each with its rate and its own values.
TEST(Gstr9Rows, HsnTableByHsnAndRate) {
    // One HSN at 5 % and 18 % on one bill. The two keys differ, and "  5.00" sorts before "
    // 18.00", so the rows are numbered 1 and 2.
    const kx::Gstr9Rows g = rowsOf({bill(false, "0",
                                         {rctest::line(299.50, 0, 7.49, 7.49, "1", 5, "84713010"),
                                          rctest::line(1000, 0, 90, 90, "1", 18, "84713010")})});
    const auto hsn = kx::readCsvText(kx::gstr9TableText(g.rows(), r1test::shippedLayout("GSTR9"), "HSN17"));
    ASSERT_EQ(hsn.size(), 2u + 2u);
    EXPECT_EQ(hsn[2][0], "1");
    EXPECT_EQ(hsn[2][1], "84713010");
    EXPECT_EQ(hsn[2][5], "299.50");
    EXPECT_EQ(hsn[2][7], "5.00");
    EXPECT_EQ(hsn[2][9], "7.49");
    EXPECT_EQ(hsn[3][0], "2");
    EXPECT_EQ(hsn[3][1], "84713010");
    EXPECT_EQ(hsn[3][5], "1000.00");
    EXPECT_EQ(hsn[3][7], "18.00");
    EXPECT_EQ(hsn[3][9], "90.00");
}

// Table 5 ends with N, the total turnover 4N + 5M - 4G.
TEST(Gstr9Rows, TotalTurnoverOfTableFive) {
    auto reverse = [](kx::RcBill b) {
        b.reverseCharge = true;
        return b;
    };
    // An exempt sale on a sales head (goods group "1") whose tax account is of GST group "8".
    kx::RcLine exempt = line(1215, 0, 0, 0, "84716060", "8");
    kx::RcBill exported = bill(false, "6", {line(2000, 0, 0, 0, "84716060", "0")});
    const kx::Gstr9Rows g = rowsOf({bill(false, "0", {line(10000, 0, 900, 900)}), bill(false, "0", {exempt}), exported,
                                    reverse(bill(true, "2", {line(400, 0, 36, 36)}))});
    expectCells(g, {{"OUT04", 118, 3, 10400},
                    {"OUT04", 111, 3, 400},
                    {"OUT05", 105, 3, 2000},
                    {"OUT05", 108, 3, 1215},
                    {"OUT05", 117, 3, 3215},
                    {"OUT05", 118, 3, 13215}});
    const auto out05 = kx::readCsvText(kx::gstr9TableText(g.rows(), r1test::shippedLayout("GSTR9"), "OUT05"));
    ASSERT_EQ(out05.size(), 2u + 14u);
    EXPECT_EQ(out05.back(),
              (std::vector<std::string>{"N", "Total Turnover (4N + 5M - 4G)", "13215.00", "", "", "", ""}));
}

TEST(Gstr9Files, TablesWithHeadingsLabelsAndAmounts) {
    const std::vector<kx::R1Cell> layout = r1test::shippedLayout("GSTR9");
    const kx::Gstr9Rows g = rowsOf(demoMonth());
    const auto out04 = kx::readCsvText(kx::gstr9TableText(g.rows(), layout, "OUT04"));
    ASSERT_EQ(out04.size(), 2u + 14u);
    EXPECT_EQ(out04[0][0], "4. Outward supplies and advances on which tax is payable");
    EXPECT_EQ(out04[1][2], "Taxable Value");
    const auto& n = out04[2 + 13];
    EXPECT_EQ(n, (std::vector<std::string>{"N", "Supplies and advances on which tax is to be paid (H + M)", "277949.25",
                                           "571.43", "571.43", "48888.00", "0.00"}));
    EXPECT_EQ(out04[2 + 2][2], "");  // line C: no supplies
    const auto hsn = kx::readCsvText(kx::gstr9TableText(g.rows(), layout, "HSN17"));
    // The three sale HSNs come in key order: 84713010, 84716060, 85285200. The first is the 252000
    // sale.
    ASSERT_EQ(hsn.size(), 2u + 3u);
    EXPECT_EQ(hsn[2][1], "84713010");
    EXPECT_EQ(hsn[2][5], "252000.00");
    // A period without bills: every table has its headings and its labelled lines.
    const kx::Gstr9Rows empty = rowsOf({});
    for (const std::string& t : kx::gstr9Tables()) {
        const auto lines = kx::readCsvText(kx::gstr9TableText(empty.rows(), layout, t));
        EXPECT_GE(lines.size(), 2u) << t;
    }
}

}  // namespace
