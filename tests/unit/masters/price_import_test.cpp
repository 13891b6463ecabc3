// Item price import on the demo firm: a maker's text file with a quoted thousands comma, empty
// cells and short lines keeping prices, new HSN codes made once and reused, GST heads by rate; a
// DBF list mapped by field expressions that leaves HSN codes; refusals before anything is written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fields.h"
#include "core/locking.h"
#include "masters/price_import.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/files.h"
#include "runtime/value/strings.h"
#include "support/demo_firm.h"
#include "support/tables.h"

namespace {

using xb::Value;

// Fixture that opens the product, area and master tables on the demo firm and gives every item a
// part number the import files can name. The helpers then read prices back by item code and build
// the mapping an import takes.
class PriceImportOnDemo : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        // A fatal failure in the base setup leaves no firm to open tables on, so the rest is
        // skipped.
        if (HasFatalFailure()) return;
        for (const char* t : {"product", "area", "master"}) open(t);
        xb::dbSelectArea(std::string_view("product"));
        // One file lock covers the whole rewrite loop, and it is released only after the commit.
        kx::FILELOCK();
        // The part number comes from the item code: "00003" trimmed, then substr(3) gives "03", so
        // the item reads "PN-030". That is the part the text lines name.
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            xb::fieldPut("PDCODE", Value::str("PN-" + xb::alltrim(kx::ftext("IIC")).substr(3) + "0"));
        xb::dbCommit();  // 00001 PN-010 ... 00004 PN-040
        kx::UN_LOCK();
    }
    static double price(const std::string& item, const char* field) {
        // Item codes are padded to five characters before the seek, so a shorter code still finds
        // its row.
        return kx::seekNumber("product", xb::padr(item, 5), field);
    }
    static std::string text(const std::string& item, const char* field) {
        return kx::seekText("product", xb::padr(item, 5), field);
    }
    // A text file of the data tree with lines.
    static std::string csv(const std::vector<std::string>& lines) {
        std::string t;
        // Each line ends in CR LF, and the last line is terminated too.
        for (const std::string& l : lines) t += l + "\r\n";
        EXPECT_TRUE(xb::memoWrit("C:\\KX\\prices.csv", t, false));
        // Every call writes the same path, so a test's later csv call replaces the earlier file.
        return "C:\\KX\\prices.csv";
    }
    // Edition A columns: part, price list 1, price list 2, list price, cost, MRP, HSN, HSN text, GST.
    static kx::PriceImport columns(const std::string& file, std::vector<int> c) {
        // Missing trailing columns become 0, so callers list only the leading ones. A 0 leaves
        // that field unmapped, and a part column of 0 is refused. Column numbers count from 1.
        c.resize(9, 0);
        kx::PriceImport p;
        p.file = file;
        p.partColumn = c[0];
        // The five price columns keep the order of the comment above. So {1, 2, 0, 0, 5} maps
        // price list 1 from cell 2 and cost from cell 5.
        p.priceColumns = {c[1], c[2], c[3], c[4], c[5]};
        p.hsnColumn = c[6], p.hsnTextColumn = c[7], p.gstRateColumn = c[8];
        return p;
    }
    static kx::PriceImport dbfMapping(const std::string& part, const std::vector<std::string>& prices) {
        kx::PriceImport p;
        p.dbf = true;
        // This is the same path the DBF tests create as "C:\\KX\\pricedbf" without an extension.
        p.file = "C:\\KX\\pricedbf.dbf";
        p.partField = part;
        p.priceFields = prices;
        return p;
    }
    static kx::PriceImportCount run(const kx::PriceImport& p) {
        kx::PriceImportCount n;
        std::string why;
        // A failed import fails the test and prints the refusal text. The counts are returned
        // either way.
        EXPECT_TRUE(kx::importPrices(p, n, &why)) << why;
        return n;
    }
};

TEST_F(PriceImportOnDemo, QuotedThousandsAndEmptyCells) {
    // Inside quotes the comma is dropped, and each empty cell between commas stays as an empty
    // string.
    EXPECT_EQ(kx::priceLineCells("PN-100,\"1,250.00\",,,940"),
              (std::vector<std::string>{"PN-100", "1250.00", "", "", "940"}));
    // Both values are taken before the import so the unchanged fields can be compared.
    const double keyboardMrp = price("00003", "MRP"), mouseCost = price("00004", "IPE2");
    // Item 00003 and item 00004 are named by part number. PN-999 matches no item, and the last
    // line has a blank part, so both end up in passed.
    const std::string file = csv({"PN-030,\"1,250.00\",,,940", "PN-040,,5,,", "PN-999,10,,,,", ",11,,,,"});
    // Cell 2 goes to IPE1 and cell 5 goes to IPE2. On the PN-040 line cell 2 is empty and cell 5
    // is empty or missing, so neither price of item 00004 may move.
    const kx::PriceImportCount n = run(columns(file, {1, 2, 0, 0, 5}));
    EXPECT_EQ(n.updated, 2);
    EXPECT_EQ(n.passed, 2) << "an unknown and a blank part number";
    EXPECT_DOUBLE_EQ(price("00003", "IPE1"), 1250.00);
    EXPECT_DOUBLE_EQ(price("00003", "IPE2"), 940.00);
    EXPECT_DOUBLE_EQ(price("00003", "MRP"), keyboardMrp) << "an unmapped price stays";
    EXPECT_DOUBLE_EQ(price("00004", "IPE1"), 450) << "an empty cell keeps the price";
    EXPECT_DOUBLE_EQ(price("00004", "IPE2"), mouseCost) << "a column beyond the line keeps it";
}

TEST_F(PriceImportOnDemo, OnlyTheMappedMrpChanges) {
    const kxtest::Rows before = kxtest::liveRows("product");
    // The sixth entry is the MRP column, so only cell 2 goes to MRP and IPE1 is not mapped.
    run(columns(csv({"PN-010,45999", "PN-020,10499"}), {1, 0, 0, 0, 0, 2}));
    EXPECT_DOUBLE_EQ(price("00001", "MRP"), 45999);
    EXPECT_DOUBLE_EQ(price("00002", "MRP"), 10499);
    EXPECT_DOUBLE_EQ(price("00001", "IPE1"), 42000);
    // A row count equal to the count before shows that the import appended no product rows.
    EXPECT_EQ(kxtest::liveRows("product").size(), before.size());
}

TEST_F(PriceImportOnDemo, ANewHsnCodeMakesOneRowThatTheNextItemReuses) {
    const size_t areas = kxtest::liveRows("area").size();
    const std::string hsn3 = text("00003", "HSNCODE");
    // The HSN code is in cell 3 and its text in cell 4. Both PN lines carry 85176290, and the
    // third line has no HSN cell.
    run(columns(csv({"PN-010,1,85176290,\"Phones, parts\"", "PN-020,2,85176290,", "PN-030,3,,"}),
                {1, 2, 0, 0, 0, 0, 3, 4}));
    // The repeated code makes exactly one area row, which the second item reuses.
    EXPECT_EQ(kxtest::liveRows("area").size(), areas + 1);
    const std::string code = text("00001", "HSNCODE");
    // The code written to the item is a new area code that starts with "%", not the HSN number
    // itself.
    EXPECT_EQ(code.substr(0, 1), "%");
    EXPECT_EQ(text("00002", "HSNCODE"), code);
    EXPECT_EQ(kx::seekText("area", code, "ANE"), "85176290");
    EXPECT_EQ(kx::seekText("area", code, "ANE1"), "Phones parts") << "the comma inside quotes is dropped";
    EXPECT_EQ(text("00003", "HSNCODE"), hsn3) << "an empty HSN cell keeps the item's";
}

TEST_F(PriceImportOnDemo, AGstRateColumnSetsTheFourHeads) {
    struct Head {
        const char *code, *name, *gp1, *heads;
    } heads[] = {{"G0101", "SALE SGST 18%", "1", "T0002,T0003"},
                 {"G0102", "SALE IGST 18%", "1", "T0001"},
                 {"G0103", "PURC SGST 18%", "2", "T0002,T0003"},
                 {"G0104", "PURC IGST 18%", "2", "T0001"}};
    // Four master heads for 18 % are added: SGST and IGST for sales (GP1 "1") and for purchase
    // (GP1 "2").
    xb::dbSelectArea(std::string_view("master"));
    for (const Head& h : heads) {
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("MCE", Value::str(h.code));
        xb::fieldPut("MNE", Value::str(h.name));
        xb::fieldPut("GP", Value::str("A"));
        xb::fieldPut("GP1", Value::str(h.gp1));
        xb::fieldPut("TAXSYSTEM", Value::str("1"));
        xb::fieldPut("TAXHEADS", Value::str(h.heads));
        // CA2 takes the first five characters of TAXHEADS, so "T0002,T0003" stores "T0002".
        xb::fieldPut("CA2", Value::str(xb::left(h.heads, 5)));
    }
    xb::dbCommit();
    xb::dbUnlock();
    // The GST rate comes from cell 3. PN-020 at 18 finds the four heads, while PN-030 at 12 finds
    // none.
    run(columns(csv({"PN-020,9900,18", "PN-030,1300,12"}), {1, 2, 0, 0, 0, 0, 0, 0, 3}));
    EXPECT_EQ(text("00002", "SGSTSALE"), "G0101");
    EXPECT_EQ(text("00002", "IGSTSALE"), "G0102");
    EXPECT_EQ(text("00002", "SGSTPURCH"), "G0103");
    EXPECT_EQ(text("00002", "IGSTPURCH"), "G0104");
    EXPECT_EQ(text("00003", "SGSTSALE"), "G0002") << "no head of 12 %: the item's stay";
}

TEST_F(PriceImportOnDemo, ADbfListMapsFieldsAndLeavesHsnCodes) {
    // The list has a part field and two numeric fields, and no HSN field.
    ASSERT_TRUE(xb::dbCreate("C:\\KX\\pricedbf", {{"PARTNO", 'C', 20, 0}, {"RATE", 'N', 10, 2}, {"COST", 'N', 10, 2}}));
    // The area is kept so the fixture's selection can be restored after the source is closed.
    const int here = xb::currentArea();
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\KX\\pricedbf", "SRC", 0));
    for (const auto& [part, rate, cost] : {std::tuple{"PN-010", 41000.0, 36000.0}, {"PN-040", 475.0, 320.0}}) {
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("PARTNO", Value::str(part));
        xb::fieldPut("RATE", Value::num(rate));
        xb::fieldPut("COST", Value::num(cost));
    }
    // The source is closed so the import opens the file by itself.
    xb::dbCloseArea();
    xb::dbSelectArea(here);
    const std::string hsn1 = text("00001", "HSNCODE");
    kx::PriceImport p;
    p.dbf = true;
    p.file = "C:\\KX\\pricedbf.dbf";
    p.partField = "PARTNO";
    // The expressions follow the order of the price columns, and an empty string leaves that price
    // unmapped. "COST * 1" shows that an expression is evaluated per record rather than read as a
    // field name.
    p.priceFields = {"RATE", "", "", "COST * 1", ""};
    const kx::PriceImportCount n = run(p);
    EXPECT_EQ(n.updated, 2);
    EXPECT_DOUBLE_EQ(price("00001", "IPE1"), 41000);
    EXPECT_DOUBLE_EQ(price("00001", "IPE2"), 36000);
    EXPECT_DOUBLE_EQ(price("00004", "IPE1"), 475);
    // No HSN field is mapped from the DBF, so the item keeps its code.
    EXPECT_EQ(text("00001", "HSNCODE"), hsn1);
}

TEST_F(PriceImportOnDemo, RefusalsWriteNothing) {
    // This file has no PRICE field, which makes the "a field the file lacks" case fail.
    ASSERT_TRUE(xb::dbCreate("C:\\KX\\pricedbf", {{"PARTNO", 'C', 20, 0}, {"RATE", 'N', 10, 2}}));
    const std::string file = csv({"PN-010,5"});
    struct Case {
        const char* what;
        kx::PriceImport p;
        const char* why;  // the start of the refusal
    } cases[] = {
        {"missing file", columns("C:\\KX\\none.csv", {1, 2}), "File C:\\KX\\none.csv not found "},
        {"no part column", columns(file, {0, 2}), "Key Field/position of part not defined"},
        {"no part field", dbfMapping("", {"RATE"}), "Key Field/position of part not defined"},
        {"a writing function", dbfMapping("PARTNO", {"MEMOWRIT(\"C:\\KX\\spill.txt\", PARTNO)"}),
         "Invalid field expression: MEMOWRIT"},
        {"a field the file lacks", dbfMapping("PARTNO", {"PRICE"}), "Invalid field expression: PRICE"},
    };
    // The DBF needs a record for its expressions to be tried on.
    const int here = xb::currentArea();
    // A single record is enough for the expressions to be tried.
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\KX\\pricedbf", "SRC", 0));
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("PARTNO", Value::str("PN-010"));
    xb::dbCloseArea();
    xb::dbSelectArea(here);
    // The snapshot of the product rows is compared in full after every refusal.
    const kxtest::Rows before = kxtest::liveRows("product");
    for (const Case& c : cases) {
        kx::PriceImportCount n;
        std::string why;
        EXPECT_FALSE(kx::importPrices(c.p, n, &why)) << c.what;
        // Only the start of the text is compared, because the full refusal may add more after the
        // expected prefix.
        EXPECT_EQ(why.substr(0, std::string(c.why).size()), c.why) << c.what << ": " << why;
        EXPECT_EQ(n.updated, 0) << c.what;
    }
    EXPECT_EQ(kxtest::liveRows("product"), before);
    // The refused MEMOWRIT expression must not have run while it was checked.
    EXPECT_FALSE(xb::fileExists("C:\\KX\\spill.txt"));
}

}  // namespace
