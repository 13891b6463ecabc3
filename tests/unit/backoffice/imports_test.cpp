// The cell expressions of an import mapping (text mode), one table of cases, and the saving of a
// mapping: refused cells, the pieces of a long cell list, the key the code book writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "backoffice/imports.h"
#include "backoffice/imports_gstr2a.h"
#include "core/fields.h"
#include "runtime/dbf/dbf.h"
#include "runtime/runtime.h"
#include "runtime/value/strings.h"
#include "support/demo_firm.h"
#include "support/nodes.h"

namespace {

// One main row of values, with a sub file 2 keyed on its first value.
kx::ImportRows importsRows(const std::vector<std::string>& main,
                           const std::vector<std::vector<std::string>>& sub2 = {}) {
    kx::ImportRows r;
    r.tables[0].push_back(main);
    r.keys[0].push_back(main.empty() ? "" : main[0]);
    for (const auto& row : sub2) {
        r.byKey[2].emplace(row[0], r.tables[2].size());
        r.keys[2].push_back(row[0]);
        r.tables[2].push_back(row);
    }
    return r;
}

TEST(ImportCells, CasesInTextMode) {
    xb::initRuntime();
    const struct {
        const char* cell;
        std::vector<std::string> row;
        bool numeric;
        const char* want;
    } cases[] = {
        {"1~~~~D2", {"5.7.24"}, false, "20240705"},
        {"1~~~~D8", {"05-Jul-24"}, false, "20240705"},
        {"1~~~~D1", {"050724"}, false, "20240705"},
        {"1~~~~D1", {"50724"}, false, "20240705"},
        {"1~~~~D1", {"32072024"}, false, "20240732"},  // compared as text: stays
        {"1~~~~D2", {"1/1/1899"}, false, "19010101"},  // before 1901
        {"1~~~~D2", {"11/01/2027"}, false, "20270111"},
        {"1~~~~D4", {"7/5/2024"}, false, "20240705"},
        {"1~~~~D7", {"07/24"}, false, "20240701"},
        {"*Cash", {}, false, "Cash"},
        {"*1~DR=D~CR=C", {"DR"}, false, "D"},
        {"*1~DR=D~CR=C", {"CR"}, false, "C"},
        {"3+4", {"", "", "10", "5"}, true, "15"},
        {"3+4", {"", "", "10", "5"}, false, "15"},
        {"1+[-]+2", {"AB ", " CD"}, false, "AB-CD"},
        {"1+\"/\"+2", {"AB", "CD"}, false, "AB/CD"},
        {"1/2", {"7", ""}, true, "7"},                            // an empty divisor divides by 1
        {"3+4/5", {"", "", "", "4", "5"}, true, "0.8"},           // only divisors count 0 as 1
        {"1+[!]", {"\")+FERASE(\"x"}, false, "\")+FERASE(\"x!"},  // a value stays data
        {"1", {"\")+FERASE(\"x"}, false, "\")+FERASE(\"x"},
        {"1~2~3", {"K1"}, false, "FOUND"},
        {"1~2~3", {"K9"}, false, "*NONE"},
        {"#1~2~3", {"ABCDEF"}, false, "BCD"},
        {"%1", {"12AB-C34"}, false, "ABC"},
        {"@1", {"CHQ 100234"}, true, "100234"},
        {"UPPER(2)", {"", "neft"}, false, "NEFT"},
        {"1~~~~N", {"12.5"}, false, "        12.500"},
        {"9", {"a"}, false, ""},  // beyond the row: blank
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        kx::CellExpr e;
        std::string error;
        ASSERT_TRUE(e.compile(c.cell, error)) << error;
        const kx::ImportRows rows = importsRows(c.row, {{"K1", "x", "FOUND"}});
        xb::Value v;
        ASSERT_TRUE(e.value(rows, 0, c.numeric, v, error)) << error;
        if (c.numeric)
            EXPECT_DOUBLE_EQ(v.n(), std::stod(c.want));
        else
            EXPECT_EQ(v.s(), c.want);
    }
}

TEST(ImportCells, RefusedWhenSaved) {
    xb::initRuntime();
    const struct {
        const char* cell;
        const char* refusal;
    } cases[] = {
        {"1,2", "Comma not allowed: in mfld002"},     {"FERASE(1)", "Invalid expression in cell 002"},
        {"RUN(1)", "Invalid expression in cell 002"}, {"1+(", "Invalid expression in cell 002"},
        {"1+[abc", "Invalid expression in cell 002"}, {"NOSUCHFN(1)", "Invalid expression in cell 002"},
        {"x+1", "Invalid expression in cell 002"},    {"1~~~~D2", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        kx::ImportMapping m;
        m.cells[1] = c.cell;
        EXPECT_EQ(kx::mappingRefusal(m), c.refusal);
    }
}

class ImportMappingFirm : public kxtest::DemoFirm {};

TEST_F(ImportMappingFirm, SavedCellsReadBackAndTooLongRefused) {
    kx::ImportFormat f;
    ASSERT_TRUE(kx::readImportFormat("B", f));
    EXPECT_EQ(f.name, "BANK STATEMENT");
    EXPECT_TRUE(f.posting);
    EXPECT_EQ(f.delim, ',');
    EXPECT_EQ(f.firstRow, 2);
    // The code book's key (code + option + "1" + format) is the reader's.
    EXPECT_EQ(kx::mappingKey(f, "16"), "B1611");
    kx::ImportMapping m;
    ASSERT_TRUE(kx::readMapping("B1611", m));
    EXPECT_EQ(m.cells[0], "1~~~~D2");
    EXPECT_EQ(m.cells[8], "6");
    // Cells that run past the first piece of 254 characters read back whole.
    for (size_t i = 10; i < 40; ++i) m.cells[i] = "*" + std::string(12, char('A' + i % 26));
    EXPECT_EQ(kx::saveMapping("B1611", m), "");
    kx::ImportMapping back;
    ASSERT_TRUE(kx::readMapping("B1611", back));
    EXPECT_EQ(back.cells, m.cells);
    // Past three pieces: refused, the row as it was.
    kx::ImportMapping tooLong = m;
    for (size_t i = 0; i < 43; ++i) tooLong.cells[i] = "*" + std::string(19, 'X');
    EXPECT_EQ(kx::saveMapping("B1611", tooLong), "The cells pass 762 characters: shorten them");
    ASSERT_TRUE(kx::readMapping("B1611", back));
    EXPECT_EQ(back.cells, m.cells);
    // A format whose record-type layout is empty is refused.
    f.recType = "";
    EXPECT_EQ(kx::formatRefusal(f), "Open ,modify and resave the format before using it as per csvfile");
}

// A cell's master code: a name of the kind found (case ignored), else a new row of the kind's next
// code marked as made by the import; two nodes making names at once take codes of their own.
TEST_F(ImportMappingFirm, MasterCodesFoundOrMadeOfTheirKind) {
    open("master");
    const kx::ImportMaster parties{"master", "MNE", "MCE", "S"}, fresh{"master", "MNE", "MCE", "Z"};
    std::string why;
    EXPECT_EQ(kx::importMasterCode(parties, "shree ganesh stores", why), "S0001");
    EXPECT_EQ(kx::importMasterCode(fresh, "New Supplier Co", why), "Z0001");
    EXPECT_EQ(why, "");
    EXPECT_EQ(kx::importMasterCode(fresh, "NEW SUPPLIER CO", why), "Z0001");
    xb::dbSelectArea(std::string_view("master"));
    int made = 0;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && kx::ftextTrim("MCE") == "Z0001") {
            ++made;
            EXPECT_EQ(kx::ftextTrim("MNE"), "New Supplier Co");
            EXPECT_EQ(kx::ftextTrim("EXT_FLG"), "Y");
        }
    EXPECT_EQ(made, 1);
    EXPECT_EQ(kx::importMasterCode({"nosuch", "MNE", "MCE", "Z"}, "X", why), "");
    EXPECT_EQ(why, "Master table nosuch not open");
    xb::dbCloseAll();
    kxtest::runNodes(
        2, [&](int) { open("master"); },
        [&](int n) {
            std::string w;
            EXPECT_EQ(kx::importMasterCode(fresh, "NODE " + std::to_string(n), w).size(), 5u) << w;
        });
    open("master");
    std::set<std::string> codes;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && kx::ftextTrim("MCE").substr(0, 1) == "Z") codes.insert(kx::ftextTrim("MCE"));
    EXPECT_EQ(codes, (std::set<std::string>{"Z0001", "Z0002", "Z0003"}));
}

}  // namespace

// GETVALUE with a master table: the value names a master, whose code is the result (made when
// the name is new); with VAL_LINK the value's linked code from the import link rows of ilink.
TEST_F(ImportMappingFirm, ACellReachesItsMasterCodeAndItsLink) {
    open("master");
    open("ilink");
    xb::dbSelectArea(std::string_view("ilink"));
    xb::dbAppend();
    xb::fieldPut("ISC", xb::Value::str("BA"));
    xb::fieldPut("SIC", xb::Value::str("27AAACS1234F1Z5"));
    xb::fieldPut("CIC", xb::Value::str("S0001"));
    xb::dbCommit();
    const kx::ImportRows rows = importsRows({"shree ganesh stores", "New Supplier Co", "27AAACS1234F1Z5", "29XYZ"});
    const struct {
        const char* cell;
        kx::ImportMaster master;
        const char* link;
        const char* value;
        const char* linked;
    } cases[] = {
        {"1", {"master", "MNE", "MCE", "S"}, "", "S0001", ""},
        {"2", {"master", "MNE", "MCE", "Z"}, "", "Z0001", ""},
        {"%2", {"master", "MNE", "MCE", "Z"}, "", "Z0002", ""},  // "NewSupplie" is another name
        {"2", {"master", "MNE", "MCE", "Z"}, "", "Z0001", ""},   // found again, not made twice
        {"3", {}, "A", "27AAACS1234F1Z5", "S0001"},
        {"3", {}, "B", "27AAACS1234F1Z5", ""},  // another link kind
        {"4", {}, "A", "29XYZ", ""},
        {"9", {"master", "MNE", "MCE", "Z"}, "", "", ""},  // an empty value names no master
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cell) + " " + c.master.kind + c.link);
        kx::CellExpr e;
        std::string error;
        ASSERT_TRUE(e.compile(c.cell, error)) << error;
        kx::CellAsk ask;
        ask.master = c.master;
        ask.format = "B";
        ask.link = c.link;
        kx::CellResult r;
        ASSERT_TRUE(kx::getValue(e, rows, 0, ask, r, error)) << error;
        EXPECT_EQ(r.value.s(), c.value);
        EXPECT_EQ(r.linked, c.linked);
    }
    xb::dbSelectArea(std::string_view("master"));
    int made = 0;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && kx::ftextTrim("MCE") == "Z0001") {
            ++made;
            EXPECT_EQ(kx::ftextTrim("EXT_FLG"), "Y");
        }
    EXPECT_EQ(made, 1);
    // The link rows are read with ilink closed too.
    xb::dbSelectArea(std::string_view("ilink"));
    xb::dbCloseArea();
    EXPECT_EQ(kx::importLink("B", 'A', "27AAACS1234F1Z5"), "S0001");
    EXPECT_EQ(xb::areaOf("ilink"), 0);
    // A master table not open fails the cell.
    kx::CellExpr e;
    std::string error;
    ASSERT_TRUE(e.compile("1", error));
    kx::CellAsk ask;
    ask.master = {"nosuch", "MNE", "MCE", "Z"};
    kx::CellResult r;
    EXPECT_FALSE(kx::getValue(e, rows, 0, ask, r, error));
    EXPECT_EQ(error, "Master table nosuch not open");
}

// The GSTR-2A statement through a format's mapping (option "17"): its columns where the mapping
// puts them, rows of no value and "-total" rows passed over, dates of the portal's forms, a bad
// date refused with its line; the rows then compare as the template's do.
TEST_F(ImportMappingFirm, PortalRowsReadThroughTheirMapping) {
    kx::ImportFormat f;
    ASSERT_TRUE(kx::readImportFormat("B", f));  // posting, ",", first row 2
    kx::ImportMapping m;
    const char* cells[] = {"2", "1", "3", "4", "5", "6", "7", "8", "9", "10"};
    for (size_t i = 0; i < 10; ++i) m.cells[i] = cells[i];
    EXPECT_EQ(kx::saveMapping(kx::mappingKey(f, "17"), m), "");
    ASSERT_TRUE(kx::readMapping("B1711", m));
    const std::filesystem::path file = root / "portal.csv";
    auto write = [&](const std::string& text) { std::ofstream(file, std::ios::binary) << text; };
    write(
        "No,Date,GSTIN,Value,Taxable,Rate,IGST,CGST,SGST,Cess\n"
        "INV-7,5/4/21,27aaacs1234f1z5,1180,1000,18,0,90,90,0\n"
        "INV-7-Total,5/4/21,27AAACS1234F1Z5,1180,1000,18,0,90,90,0\n"
        "INV-8,06-04-2021,27AAACS1234F1Z5,0,0,18,0,0,0,0\n"
        "\"INV 9, A\",20210407,29AAACS1234F1Z5,\"2,360.00\",2000,18,360,0,0,0\n");
    std::vector<kx::PortalRow> rows;
    ASSERT_EQ(kx::portalRowsByMapping(f, m, file.string(), "portal.csv", rows), "");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].number, "INV-7");
    EXPECT_EQ(rows[0].date, "20210405");
    EXPECT_EQ(rows[0].gstin, "27AAACS1234F1Z5");
    EXPECT_DOUBLE_EQ(rows[0].value, 1180);
    EXPECT_DOUBLE_EQ(rows[0].tax(), 180);
    EXPECT_EQ(rows[1].number, "INV 9, A");
    EXPECT_EQ(rows[1].date, "20210407");
    EXPECT_DOUBLE_EQ(rows[1].value, 2360);
    EXPECT_DOUBLE_EQ(rows[1].igst, 360);
    // The comparison takes them: the first matched by GSTIN and number, the second's GSTIN unknown.
    std::vector<kx::BookBill> bills = {{7, "S0009", "INV-7", "20210405", 180, ""}};
    kx::compareGstr2a(rows, {{"S0009", "27AAACS1234F1Z5", "SUPPLIER"}}, bills);
    EXPECT_EQ(rows[0].flag, 'Y');
    EXPECT_EQ(rows[1].flag, 'G');
    EXPECT_EQ(bills[0].mark, "1");
    write(
        "No,Date,GSTIN,Value,Taxable,Rate,IGST,CGST,SGST,Cess\n"
        "INV-7,5/4/21,27AAACS1234F1Z5,1180,1000,18,0,90,90,0\n"
        "INV-8,31/13/21,27AAACS1234F1Z5,1180,1000,18,0,90,90,0\n");
    EXPECT_EQ(kx::portalRowsByMapping(f, m, file.string(), "portal.csv", rows),
              "Invalid invoice date format on row no.      3 in portal.csv");
}

// The files a mapping names are stored text: one that leads out of the data folders (through a
// link) is refused before anything is read, whether it stands as the main file or a sub file.
TEST_F(ImportMappingFirm, MappedFilesOutsideTheDataFoldersAreNotRead) {
    kx::ImportFormat f;
    ASSERT_TRUE(kx::readImportFormat("B", f));
    kx::ImportMapping m;
    ASSERT_TRUE(kx::readMapping("B1611", m));
    const std::filesystem::path outside = root.parent_path() / (root.filename().string() + "_outside.csv");
    std::ofstream(outside, std::ios::binary) << "Date,Text\n11/01/2027,SECRET,5000\n";
    const std::filesystem::path link = root / "d" / "csvfiles" / "linked.csv";
    std::filesystem::create_symlink(outside, link);
    const std::string linked = xb::dosPath(link), inside = xb::dosPath(root / "d" / "csvfiles" / "a0001.csv");
    const struct { std::string main, sub; } cases[] = {{linked, ""}, {inside, linked}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.main + " " + c.sub);
        m.files[0] = c.main;
        m.files[1] = c.sub;
        kx::ImportRows rows;
        EXPECT_EQ(kx::loadImport(f, m, "", rows), "Only files of the data folders are read: " + linked);
        EXPECT_TRUE(rows.tables[0].empty());
    }
    std::filesystem::remove(outside);
}
