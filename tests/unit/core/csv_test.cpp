// CSV cells written and read back as RFC 4180.
#include <gtest/gtest.h>

#include "core/csv.h"

namespace {

TEST(Csv, CellsQuotedOnlyWhenTheyMustBe) {
    const struct {
        const char* text;
        const char* cell;
    } cases[] = {
        {"INPUT UNITS", "INPUT UNITS"},
        {"", ""},
        {"INPUT UNITS (KEYBOARDS, MICE)", "\"INPUT UNITS (KEYBOARDS, MICE)\""},
        {"SHAH, SONS & CO", "\"SHAH, SONS & CO\""},
        {"12\" PIPE", "\"12\"\" PIPE\""},
        {"TWO\r\nLINES", "\"TWO\r\nLINES\""},
        {"'07019000", "'07019000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(kx::csvCell(c.text), c.cell);
    }
    EXPECT_EQ(kx::csvRow({"A", "B,C", "", "D\"E"}), "A,\"B,C\",,\"D\"\"E\"");
}

TEST(Csv, WrittenCellsReadBackAsTheyWere) {
    const std::vector<std::vector<std::string>> records = {
        {"GSTIN", "Receiver Name", "Value"},
        {"27AABCS1429B1ZU", "SHAH, SONS & CO", "1705.00"},
        {"", "12\" PIPE, \"GI\"", ""},
        {"TWO\r\nLINES", "x"},
        {""},
    };
    std::string text;
    for (const auto& r : records) text += kx::csvRow(r) + "\r\n";
    EXPECT_EQ(kx::readCsvText(text), records);
    // One line of it; an open quote is told.
    std::vector<std::string> cells;
    EXPECT_TRUE(kx::splitCsvLine(kx::csvRow(records[1]) + "\r", cells));
    EXPECT_EQ(cells, records[1]);
    EXPECT_FALSE(kx::splitCsvLine("A,\"B", cells));
    // Without a line end after the last record, and LF alone.
    EXPECT_EQ(kx::readCsvText("a,b\nc"), (std::vector<std::vector<std::string>>{{"a", "b"}, {"c"}}));
}

}  // namespace
