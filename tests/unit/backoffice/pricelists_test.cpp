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

std::vector<std::string> fuelAmounts(const kx::FuelRow& r) {
    std::vector<std::string> out;
    for (double v : r.amounts) out.push_back(xb::alltrim(xb::strNum(v, 9, 2)));
    return out;
}

TEST(FuelRows, OnePageAtARateOfHundredPointFifty) {
    const std::vector<kx::FuelRow> rows = kx::fuelRows(100.50, 1);
    ASSERT_EQ(rows.size(), 26u);  // the tenths row and litres 0 to 240
    EXPECT_EQ(rows.front().litre, "0.1");
    EXPECT_EQ(fuelAmounts(rows.front()), (std::vector<std::string>{"0.00", "10.05", "20.10", "30.15", "40.20", "50.25",
                                                                   "60.30", "70.35", "80.40", "90.45"}));
    EXPECT_EQ(rows[3].litre, "20");
    EXPECT_EQ(fuelAmounts(rows[3]), (std::vector<std::string>{"2010.00", "2110.50", "2211.00", "2311.50", "2412.00",
                                                              "2512.50", "2613.00", "2713.50", "2814.00", "2914.50"}));
    EXPECT_EQ(rows.back().litre, "240");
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
    const Case cases[] = {
        {100.50, 2, 51, "490", {"250"}},
        {96.72, 3, 76, "740", {"250", "500"}},
        {100.50, 0, 0, "", {}},  // no page: nothing to print
    };
    for (const Case& c : cases) {
        const std::vector<kx::FuelRow> rows = kx::fuelRows(c.rate, c.pages);
        ASSERT_EQ(rows.size(), c.rows) << c.pages;
        if (rows.empty()) continue;
        EXPECT_EQ(rows.back().litre, c.last);
        std::vector<std::string> starts;
        for (const kx::FuelRow& r : rows)
            if (r.pageStart) starts.push_back(r.litre);
        EXPECT_EQ(starts, c.pageStarts);
    }
    // Each amount is rounded to the paisa: 7 litres at 96.72 is 677.04, 0.3 litre 29.02 (29.016).
    const std::vector<kx::FuelRow> rows = kx::fuelRows(96.72, 1);
    EXPECT_DOUBLE_EQ(rows[1].amounts[7], 677.04);
    EXPECT_DOUBLE_EQ(rows[0].amounts[3], 29.02);
}

class FuelTablePrint : public kxtest::FormatPrinting {};

TEST_F(FuelTablePrint, TwoPagesRepeatTheHeadingAndHoldTheRows) {
    const std::vector<std::string> lines = kxtest::printToFile(root, "fuel.prn", [] {
        kx::OPRINT("0");
        kx::printFuelTable(100.50, 2, "20260401");
        kx::OPRINT("1");
    });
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
    EXPECT_EQ(count("   240 24120.00"), 1);
    EXPECT_EQ(count("   490 49245.00"), 1);
    EXPECT_EQ(count("   500 "), 0);
}

}  // namespace
