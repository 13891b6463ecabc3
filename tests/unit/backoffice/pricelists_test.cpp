// The fuel ready-reckoner: its rows worked out at a rate, and the table printed through the heading
// rows "aa1" and "aa2" of the demo tree's sys3 to the printer file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backoffice/pricelists.h"
#include "print/output.h"
#include "runtime/value/numbers.h"
#include "support/format_printing.h"

namespace {

// Each amount goes through strNum at width 9 with 2 decimals and is then trimmed, so rows are
// compared as printed text such as "10.05" rather than as doubles.
std::vector<std::string> fuelAmounts(const kx::FuelRow& r) {
    std::vector<std::string> out;
    for (double v : r.amounts) out.push_back(xb::alltrim(xb::strNum(v, 9, 2)));
    return out;
}

// The first row holds tenths of a litre: column 3 is 0.3 × 100.50 = 30.15. Each later row is a
// step of ten litres, and its column j adds j litres: row 20, column 1 is 21 × 100.50 = 2110.50.
TEST(FuelRows, OnePageAtARateOfHundredPointFifty) {
    const std::vector<kx::FuelRow> rows = kx::fuelRows(100.50, 1);
    ASSERT_EQ(rows.size(), 26u);  // the tenths row and litres 0 to 240
    EXPECT_EQ(rows.front().litre, "0.1");
    EXPECT_EQ(fuelAmounts(rows.front()), (std::vector<std::string>{"0.00", "10.05", "20.10", "30.15", "40.20", "50.25",
                                                                   "60.30", "70.35", "80.40", "90.45"}));
    // rows[1] is litre 0 and rows[2] is litre 10, so rows[3] is litre 20.
    EXPECT_EQ(rows[3].litre, "20");
    EXPECT_EQ(fuelAmounts(rows[3]), (std::vector<std::string>{"2010.00", "2110.50", "2211.00", "2311.50", "2412.00",
                                                              "2512.50", "2613.00", "2713.50", "2814.00", "2914.50"}));
    EXPECT_EQ(rows.back().litre, "240");
    // A single page marks no row as the start of a page.
    for (const kx::FuelRow& r : rows) EXPECT_FALSE(r.pageStart) << r.litre;
}

TEST(FuelRows, PagesAndRatesOfTheTable) {
    struct Case {
        double rate;
        int pages;
        size_t rows;
        std::string last;
        std::vector<std::string> pageStarts;
    };
    // Each page after the first adds 25 rows of ten litres. Two pages give 1 + 50 = 51 rows ending
    // at litre 490, and the second page starts at 250. Zero pages give no rows at all, not even
    // the tenths row.
    const Case cases[] = {
        {100.50, 2, 51, "490", {"250"}},
        {96.72, 3, 76, "740", {"250", "500"}},
        {100.50, 0, 0, "", {}},  // no page: nothing to print
    };
    for (const Case& c : cases) {
        const std::vector<kx::FuelRow> rows = kx::fuelRows(c.rate, c.pages);
        ASSERT_EQ(rows.size(), c.rows) << c.pages;
        // back() on an empty vector is undefined, so the no-page case stops after its size check.
        if (rows.empty()) continue;
        EXPECT_EQ(rows.back().litre, c.last);
        std::vector<std::string> starts;
        for (const kx::FuelRow& r : rows)
            if (r.pageStart) starts.push_back(r.litre);
        EXPECT_EQ(starts, c.pageStarts);
    }
    // The most pages the question takes are worked out row by row, never held at once.
    EXPECT_EQ(kx::fuelRowCount(999999), 1 + 999999L * 25);
    const kx::FuelRow last = kx::fuelRow(100.50, kx::fuelRowCount(999999) - 1);
    // The last row is 24999974 steps of ten litres past litre 0, which gives litre 249999740.
    EXPECT_EQ(last.litre, "249999740");
    // 249999749 × 100.50 = 24999974900 + 124999874.5.
    EXPECT_DOUBLE_EQ(last.amounts[9], 25124974774.50);  // litre 249999749
    // Each amount is rounded to the paisa: 7 litres at 96.72 is 677.04, 0.3 litre 29.02 (29.016).
    const std::vector<kx::FuelRow> rows = kx::fuelRows(96.72, 1);
    // rows[1] is litre 0, so its column 7 is 7 litres.
    EXPECT_DOUBLE_EQ(rows[1].amounts[7], 677.04);
    EXPECT_DOUBLE_EQ(rows[0].amounts[3], 29.02);
}

class FuelTablePrint : public kxtest::FormatPrinting {};

// OPRINT("0") and OPRINT("1") bracket the table so that its lines reach fuel.prn. The heading,
// with the date 20260401 shown as 01/04/2026, prints once per page.
TEST_F(FuelTablePrint, TwoPagesRepeatTheHeadingAndHoldTheRows) {
    const std::vector<std::string> lines = kxtest::printToFile(root, "fuel.prn", [] {
        kx::OPRINT("0");
        kx::printFuelTable(100.50, 2, "20260401");
        kx::OPRINT("1");
    });
    // Counts lines, not occurrences: a line that holds the text twice still adds one.
    auto count = [&](const std::string& text) {
        int n = 0;
        for (const std::string& l : lines) n += l.find(text) != std::string::npos;
        return n;
    };
    EXPECT_EQ(count("FUEL READY-RECKONER"), 2);
    EXPECT_EQ(count("Rate per litre : 100.50"), 2);
    EXPECT_EQ(count("w.e.f. : 01/04/2026"), 2);
    EXPECT_EQ(count("Page : 2"), 1);
    EXPECT_EQ(count("   0.1     0.00    10.05    20.10    30.15    40.20    50.25    60.30    70.35    80.40    90.45"),
              1);
    EXPECT_EQ(count("    20  2010.00  2110.50  2211.00  2311.50  2412.00  2512.50  2613.00  2713.50  2814.00  2914.50"),
              1);
    // The first page's last row: 240 × 100.50 = 24120.00. The second page ends at 490 (49245.00),
    // and litre 500 would need a third page.
    EXPECT_EQ(count("   240 24120.00"), 1);
    EXPECT_EQ(count("   490 49245.00"), 1);
    EXPECT_EQ(count("   500 "), 0);
}

}  // namespace

namespace {

TEST(PriceListFigures, RaisedPricesTaxesAndReorderNeeds) {
    struct Case {
        const char* what;
        kx::PriceListItem item;
        double c016, c018, c023, c024, c025;
    };
    const Case cases[] = {
        {"factor 10 on GST heads of 9 % each", {1250, 0, 1500, 940, 10, 9, 9, true}, 1375, 1650, 148.50, 148.50, 1947},
        {"the second tax on the first without GST heads",
         {200, 0, 200, 0, 10, 10, 5, false},
         220,
         220,
         22,
         1.10,
         243.10},
        {"no factor, no tax", {99.99, 0, 99.99, 0, 0, 0, 0, false}, 99.99, 99.99, 0, 0, 99.99},
    };
    for (const Case& c : cases) {
        const kx::PriceListFigures f = kx::priceListFigures(c.item);
        EXPECT_DOUBLE_EQ(f.c016, c.c016) << c.what;
        EXPECT_DOUBLE_EQ(f.c018, c.c018) << c.what;
        EXPECT_DOUBLE_EQ(f.c023, c.c023) << c.what;
        EXPECT_DOUBLE_EQ(f.c024, c.c024) << c.what;
        EXPECT_DOUBLE_EQ(f.c025, c.c025) << c.what;
    }
    struct Need {
        double reorder, stock, minimum, need;
    };
    // The shortfall of stock below the reorder level is rounded up to a multiple of the minimum:
    // 25 becomes 30, 5 becomes 10 and 31 becomes 40. A minimum of 0 leaves the shortfall as it is,
    // and no shortfall gives 0.
    const Need needs[] = {{100, 75, 10, 30}, {100, 95, 10, 10}, {100, 75, 0, 25}, {100, 120, 10, 0},
                          {0, -5, 10, 0},    {100, 70, 10, 30}, {100, 69, 10, 40}};
    for (const Need& n : needs)
        EXPECT_DOUBLE_EQ(kx::reorderNeed(n.reorder, n.stock, n.minimum), n.need) << n.reorder << " " << n.stock;
    // The value of the order at the cost: 30 x 940.00.
    EXPECT_DOUBLE_EQ(kx::reorderNeed(100, 75, 10) * 940.00, 28200.00);
}

TEST(DealerCounts, ByDistrictTypeAndArea) {
    const std::vector<kx::DealerCount> accounts = {{"M", "MAHARASHTRA", "0", "DADAR"},
                                                   {"M", "MAHARASHTRA", "1", "DADAR"},
                                                   {"M", "MAHARASHTRA", "0", "THANE"},
                                                   {"G", "GUJARAT", "2", "SURAT"}};
    const std::array<std::string, 8> t = kx::dealerCountTexts(accounts);
    EXPECT_EQ(t[0], "(G:GUJARAT=1) (M:MAHARASHTRA=3) ");
    EXPECT_EQ(t[1], "");
    // In this data, type "0" is counted as Type-A, "1" as Type-B and "2" as Type-C.
    EXPECT_EQ(t[2], "(Type-A=2) (Type-B=1) (Type-C=1) ");
    EXPECT_EQ(t[3], "(DADAR=2) (SURAT=1) (THANE=1) ");
    // Long texts are cut into pieces of 136 characters.
    std::vector<kx::DealerCount> many;
    for (int i = 0; i < 40; ++i) many.push_back({"M", "MAHARASHTRA", "0", "AREA" + std::to_string(100 + i)});
    const std::array<std::string, 8> cut = kx::dealerCountTexts(many);
    EXPECT_EQ(cut[3].size(), 136u);  // 40 areas of "(AREA1nn=1) ", 12 characters each
    EXPECT_EQ(cut[4].size(), 136u);
    EXPECT_EQ(cut[5].size(), 136u);
    // 480 characters cut into pieces of 136 leave 72 for the fourth piece.
    EXPECT_EQ(cut[6].size(), 480u - 3 * 136u);
    EXPECT_EQ(cut[7], "");
    // 136 = 11 x 12 + 4: the twelfth area is cut after four characters and runs on.
    EXPECT_EQ(cut[3].substr(132), "(ARE");
    // The twelfth area, i = 11, is AREA111, so its text runs on into t[4] as "A111".
    EXPECT_EQ(cut[4].substr(0, 4), "A111");
}

}  // namespace
