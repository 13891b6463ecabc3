// The GSTR-1 files read back as the offline tool and a spreadsheet read them: a firm of its own
// with a bill of each kind, a party and HSN descriptions holding commas and quotes and an HSN
// code with a leading zero; its section files, the bill-wise list and the workbook made of them
// are read with Python's csv module and openpyxl (readback_check.py).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "print/gststates.h"
#include "r1_fixture.h"
#include "returns/gstr1files.h"
#include "runtime/sys/process.h"

namespace {

namespace fs = std::filesystem;
using kx::R1Bill;
using kx::R1Line;

// Three units, with the intra-state tax given as one half that is used for both CGST and SGST.
R1Line goods(double taxable, double rate, double igst, double half, const char* hsn, const char* text) {
    R1Line l = r1test::line(taxable, rate, igst, half, half, hsn, 3);
    l.hsnText = text;
    return l;
}

// One bill of the firm: number "K/" + serial, party and place of supply as the return reads them.
R1Bill bill(long serial, const char* section, const char* gstin, std::vector<R1Line> lines, const char* doc = "0") {
    // The key is the serial zero-padded to seven digits; serial 4 gives "0000004".
    const std::string key = std::string(7 - std::to_string(serial).size(), '0') + std::to_string(serial);
    R1Bill b = r1test::bill(key.c_str(), serial, section, gstin, std::move(lines), doc);
    b.number = "K/" + std::to_string(serial);
    b.series = "K";
    // The day is serial % 9 + 1, so serial 1 gives "20260402" and serial 7 gives "20260408".
    b.date = "2026040" + std::to_string(serial % 9 + 1);
    b.name = "SHAH, SONS & CO";
    b.ca2 = "SURAT";
    // A 15-character GSTIN supplies its first two characters as the place of supply
    // ("24AAACS7777B1Z9" gives "24"); a bill without one falls back to "27".
    b.pos = std::string(gstin).size() == 15 ? std::string(gstin).substr(0, 2) : "27";
    b.posText = kx::gstPlaceOfSupply(b.pos);
    return b;
}

kx::Gstr1Rows fixtureRows() {
    kx::R1Firm firm;
    firm.gstin = "27AAKFK4321Q1Z2";
    firm.homeState = "27";
    // HSN grouping "0", where the shared fixture's default is "2".
    firm.hsnGrouping = "0";
    kx::Gstr1Rows rows(firm);
    // These descriptions carry commas and embedded quotes, so the CSV and workbook readers must
    // undo the quoting cell for cell.
    const char* mice = "INPUT UNITS (KEYBOARDS, MICE)";
    const char* potatoes = "POTATOES \"FRESH\", 50 KG";
    rows.add(bill(1, "B2B", "24AAACS7777B1Z9",
                  {goods(1000, 18, 180, 0, "84716060", mice), goods(400, 5, 20, 0, "07019000", potatoes)}));
    R1Bill large = bill(2, "B2CL", "", {goods(200000, 18, 36000, 0, "84716060", mice)});
    // The place of supply is overridden after bill() has set "27", because bill() derives it only
    // from a GSTIN.
    large.pos = "29";
    large.posText = kx::gstPlaceOfSupply("29");
    large.partyType = "5";
    rows.add(large);
    rows.add(bill(3, "B2CS", "", {goods(500, 5, 0, 12.5, "07019000", potatoes)}));
    // A credit note of document type "1" with negative amounts, pointing back to bill K/1 of the
    // 2nd.
    R1Bill credit = bill(4, "CDNR", "24AAACS7777B1Z9", {goods(-100, 18, -18, 0, "84716060", mice)}, "1");
    credit.refNumber = "K/1";
    credit.refDate = "20260402";
    rows.add(credit);
    R1Bill urCredit = bill(5, "CDNUR", "", {goods(-1000, 18, -180, 0, "84716060", mice)}, "1");
    urCredit.partyType = "5";
    urCredit.pos = "29";
    urCredit.posText = kx::gstPlaceOfSupply("29");
    rows.add(urCredit);
    R1Bill exported = bill(6, "EXP", "", {goods(3000, 18, 540, 0, "84716060", mice)});
    exported.partyType = "6";
    exported.supplyType = "2";
    exported.exportType = "0";
    exported.port = "INNSA1";
    exported.shipNo = "0123456";
    exported.shipDate = "20260407";
    rows.add(exported);
    // A zero-rated line of tax group "7" on a bill with no section.
    R1Line nil = goods(250, 0, 0, 0, "07019000", potatoes);
    nil.taxGroup = "7";
    rows.add(bill(7, "", "24AAACS7777B1Z9", {nil}));
    // finish() is called once all bills have been added and before any text is made from the rows.
    rows.finish();
    return rows;
}

void write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

TEST(Gstr1Readback, CsvFilesAndWorkbookReadBackCellForCell) {
    // The process id in the folder name keeps concurrent runs from sharing files.
    const fs::path dir = fs::temp_directory_path() / ("kx_r1_readback_" + std::to_string(::getpid()));
    fs::create_directories(dir / "csv");
    fs::create_directories(dir / "xl");
    const kx::Gstr1Rows rows = fixtureRows();
    const auto layout = r1test::shippedLayout();
    for (const std::string& s : kx::gstr1Sections()) {
        // Each section is written twice: the csv folder gets the false form and the xl folder the
        // true form, which the workbook is built from.
        write(dir / "csv" / (s + "_04.csv"), kx::sectionText(rows, layout, s, false));
        write(dir / "xl" / (s + "_04.csv"), kx::sectionText(rows, layout, s, true));
    }
    write(dir / "csv" / "SECTNR1_04.csv", kx::billListText(rows));
    ::setenv("KX_DRIVE_C", dir.c_str(), 1);
    const xb::RunResult made =
        xb::runProgram((fs::path(KX_BINARY_DIR) / "tools" / "sextant").string(), {"C:\\XL|04|GSTR1"});
    ::unsetenv("KX_DRIVE_C");
    ASSERT_TRUE(made.ok()) << made.error;
    const fs::path book = dir / "xl" / "gstr1_04.xlsx";
    ASSERT_TRUE(fs::exists(book));
    const fs::path out = dir / "check.txt";
    const xb::RunResult check = xb::runProgram(
        "/usr/bin/python3", {std::string(KX_SOURCE_DIR) + "/tests/unit/returns/readback_check.py",
                             (dir / "csv").string(), (dir / "xl").string(), book.string(), out.string()});
    std::ifstream in(out);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(check.ok()) << check.error << said;
    std::error_code ec;
    // The folder is removed only when the check passes, so a failing run leaves its files for
    // inspection.
    if (check.ok()) fs::remove_all(dir, ec);
}

}  // namespace
