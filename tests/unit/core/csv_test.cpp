// CSV cells written and read back as RFC 4180.
#include <gtest/gtest.h>

#include "core/csv.h"
#include "runtime/value/codepage.h"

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

TEST(Csv, ImportLinesTakeTheLayoutDelimiterAndKeepAQuotedOne) {
    std::vector<std::string> cells;
    EXPECT_TRUE(kx::splitCsvLine("11/01/2027,\"NEFT SHREE GANESH, INV 12\",,5000.00", cells));
    EXPECT_EQ(cells, (std::vector<std::string>{"11/01/2027", "NEFT SHREE GANESH, INV 12", "", "5000.00"}));
    EXPECT_TRUE(kx::splitCsvLine("A;\"B;C\";\"say \"\"hi\"\"\"", cells, ';'));
    EXPECT_EQ(cells, (std::vector<std::string>{"A", "B;C", "say \"hi\""}));
    EXPECT_EQ(kx::csvRow({"A;B", "C,D"}, ';'), "\"A;B\";C,D");
}

TEST(Csv, ImportLinesDropTheMarkAndMapUtf8ToTheCodePage) {
    std::vector<std::string> lines;
    size_t tooLong = 99;
    // Byte-order mark, CR LF and LF, a last line without its end, a blank line kept in place.
    ASSERT_TRUE(
        kx::importLines("\xEF\xBB\xBF"
                        "a,b\r\n\nc\n d",
                        lines, tooLong));
    EXPECT_EQ(lines, (std::vector<std::string>{"a,b", "", "c", " d"}));
    EXPECT_EQ(tooLong, 0u);
    const struct {
        const char* utf8;
        const char* cp437;
    } cases[] = {
        {"CAF\xC3\x89", "CAF\x90"},          // É
        {"\xC2\xBD KG", "\xAB KG"},          // ½
        {"\xE2\x82\xB9 500", "? 500"},       // the rupee sign: none in the page
        {"\xE2\x94\x80", "\xC4"},            // a box line
        {"OLD \x90 TEXT", "OLD \x90 TEXT"},  // already in the page: kept
        {"\xF0\x9F\x98\x80!", "?!"},         // four bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(xb::utf8ToCp437(c.utf8), c.cp437);
    }
    // Every byte of the page goes out and comes back; a character the page lacks is counted.
    std::string page;
    for (int b = 0x20; b < 0x100; ++b) page += char(b);
    size_t missing = 0;
    EXPECT_EQ(xb::utf8ToCp437(xb::cp437ToUtf8(page), &missing), page);
    EXPECT_EQ(missing, 0u);
    EXPECT_EQ(xb::cp437ToUtf8("CAF\x90 M\x9ALLER"), "CAF\xC3\x89 M\xC3\x9CLLER");
    EXPECT_EQ(xb::utf8ToCp437("\xE2\x82\xB9 5 \xF0\x9F\x98\x80", &missing), "? 5 ?");
    EXPECT_EQ(missing, 2u);
}

// The lines holding a character the page lacks are told, so that the import refuses them.
TEST(Csv, ImportLinesTellTheLinesThePageCannotHold) {
    std::vector<std::string> lines;
    std::vector<size_t> lacking = {99};
    size_t tooLong = 0;
    ASSERT_TRUE(
        kx::importLines("CAF\xC3\x89\r\n\xE2\x82\xB9 500\r\nplain\n\xF0\x9F\x98\x80", lines, tooLong, &lacking));
    EXPECT_EQ(lines, (std::vector<std::string>{"CAF\x90", "? 500", "plain", "?"}));
    EXPECT_EQ(lacking, (std::vector<size_t>{2, 4}));
}

TEST(Csv, ImportLineLongerThanFiveFieldsIsRefusedWithItsNumber) {
    std::vector<std::string> lines;
    size_t tooLong = 0;
    const std::string full(kx::kImportLineMax, 'x');
    EXPECT_TRUE(kx::importLines("a\r\n" + full + "\r\n", lines, tooLong));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].size(), kx::kImportLineMax);
    EXPECT_FALSE(kx::importLines("a\nb\n" + full + "y\nc\n", lines, tooLong));
    EXPECT_EQ(tooLong, 3u);
    EXPECT_TRUE(lines.empty());
}

}  // namespace
