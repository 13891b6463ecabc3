// The portal's bulk-upload sheets of the e-invoice requests: Format-A one sheet of the bill lines
// under the seller's heading lines, Format-B an invoice sheet (a line a bill) and an item sheet (a
// line a bill line); read back with the csv module and, as a workbook, with openpyxl.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/runstate.h"
#include "core/workareas.h"
#include "print/einvoice_bill.h"
#include "print/einvoice_eway.h"
#include "r1_fixture.h"
#include "returns/einvoice_files.h"
#include "returns/rowwriter.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/paths.h"
#include "runtime/term/headless.h"
#include "support/demo_sales.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;
using Json = nlohmann::json;

// The sheets of a file as the python readers give them (sheet_rows.py).
Json sheetsOf(const fs::path& file) {
    // Runs sheet_rows.py on the file and parses its standard output as JSON; the tests read the
    // key "csv" for a CSV file and one key per sheet name for a workbook.
    const std::string cmd =
        "/usr/bin/python3 " + std::string(KX_SOURCE_DIR) + "/tests/unit/returns/sheet_rows.py '" + file.string() + "'";
    std::string out;
    // If the pipe cannot be opened, out stays empty.
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        // Reads in 4096-byte pieces until fread returns 0, so output of any length is kept whole.
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        ::pclose(p);
    }
    // Empty output becomes {}, so a script that printed nothing gives an empty object; the tests'
    // size checks then fail with a message instead of the parse throwing.
    return Json::parse(out.empty() ? std::string("{}") : out);
}

// Builds on the demo sales with two bills, fifth and tenth. Only the tenth gets e-way details, and
// every test writes its files into root/out.
class EInvoiceSheets : public kxtest::DemoSales {
protected:
    void SetUp() override {
        DemoSales::SetUp();
        // A fatal failure in the base setup leaves nothing to build on, so the rest of the setup
        // is skipped.
        if (HasFatalFailure()) return;
        ::setenv("KX_DRIVE_C", root.c_str(), 1);  // the workbook maker sees the same drive
        firmRowWithHsnSize(8);
        if (HasFatalFailure()) return;
        // The stored details of the tenth's bill are what the A-2 line shows in Format-A: 980 km,
        // SWIFT ROADLINES, transporter 27AAKCS4455P1ZK and vehicle MH12AB1234.
        kx::storeEwayRow(tenth, {"0", "980", "SWIFT ROADLINES", "27AAKCS4455P1ZK", "LR1001", day(10), "MH12AB1234", "0",
                                 "0", "0", "", "29", "0.00", "0.00", "0"});
        // This is an ASSERT so that a bill whose flag was not set is not checked as if it had
        // e-way details.
        ASSERT_TRUE(kx::setEwayFlag(tenth, true));
        fs::create_directories(root / "out");
    }
    void TearDown() override {
        ::unsetenv("KX_DRIVE_C");
        DemoSales::TearDown();
    }
    // The requests of the two bills in the work rows.
    void request() {
        // E_PART0 runs first with the error list, then E_PART runs once per bill. Any message
        // added to errors fails the test, and the first one is shown.
        std::vector<std::string> errors;
        kx::E_PART0(errors);
        EXPECT_TRUE(kx::E_PART(fifth, errors));
        EXPECT_TRUE(kx::E_PART(tenth, errors));
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
    // The rows of a sheet's text read back with the csv module.
    Json csvRows(const std::string& text) const {
        // The text is written in binary mode so the CRLF line ends reach the csv reader unchanged;
        // every call overwrites the same sheet.csv.
        const fs::path f = root / "out" / "sheet.csv";
        std::ofstream(f, std::ios::binary) << text;
        return sheetsOf(f)["csv"];
    }
    // Works only for one-digit days: slash(5) gives 05/04/<year>. The 10th has slash10 because
    // this prefix would make 010.
    std::string slash(int n) const { return "0" + std::to_string(n) + "/04/" + std::to_string(year); }
    std::string slash10() const { return "10/04/" + std::to_string(year); }
};

// The cells of a line by the column titles of the titles line.
struct Line {
    // Both fields are references, so a Line must not outlive the two JSON arrays; the tests build
    // each Line inside a single expression.
    const Json& titles;
    const Json& cells;
    // Finds the first title equal to the name and returns the cell at that place. A short line or
    // an absent title gives a marker text instead, so a failed check prints what was missing
    // rather than throwing.
    Json operator[](const std::string& title) const {
        for (size_t i = 0; i < titles.size(); ++i)
            if (titles[i] == title) return i < cells.size() ? cells[i] : Json("<missing cell>");
        return Json("<no column " + title + ">");
    }
};

// The expected sheet has four seller heading lines (rows 0 to 3), the titles at row 4 and one line
// per bill line: rows 5 and 6 for the two lines of A-1 and row 7 for A-2.
TEST_F(EInvoiceSheets, FormatAIsOneSheetOfTheBillLinesUnderTheSeller) {
    request();
    const Json rows =
        csvRows(kx::eInvoiceSheet(kx::eInvoiceRows(), r1test::shippedLayout("IRN1"), kx::rowCodes(1, 5), false));
    // Checked first because the lookups below index rows 5 to 7.
    ASSERT_EQ(rows.size(), 8u) << rows.dump(1);
    EXPECT_EQ(rows[0], (Json{"Supplier GSTIN (SellerDtls.Gstin)", "27AAAPD1234D1ZK", "Legal Name (SellerDtls.LglNm)",
                             "DEMO TRADERS", "Trade Name (SellerDtls.TrdNm)", "DEMO TRADERS"}));
    EXPECT_EQ(rows[2][0], "Pincode (SellerDtls.Pin)");
    EXPECT_EQ(rows[2][1], "400001");
    EXPECT_EQ(rows[2][3], "27");
    const Json& titles = rows[4];
    ASSERT_EQ(titles.size(), 54u);
    // Every bill line has a cell under each of the 54 titles, so a lookup never gets the
    // missing-cell marker for a short row.
    for (size_t i = 5; i < rows.size(); ++i) EXPECT_EQ(rows[i].size(), titles.size()) << i;
    struct Want {
        size_t row;
        const char* title;
        std::string value;
    };
    // Worked figures: A-1's first line is 42000 + 3780 SGST + 3780 CGST = 49560, and its second is
    // 1349.25 + 121.43 + 121.43 = 1592.11. Their sum, 51152.11, with a round off of -0.11 gives
    // the invoice total 51152.00, and the assessable values add to 43349.25. A-2, to state 29,
    // carries IGST only: 3528 on an assessable 19600, total 23128.
    const std::vector<Want> wants = {
        {5, "Supply Type (SupTyp)", "B2B"},
        {5, "Document Type (Typ)", "Tax Invoice"},
        {5, "Document Number (No)", "A-1"},
        {5, "Document Date (Dt)", slash(5)},
        {5, "Buyer GSTIN (BuyerDtls.Gstin)", "27AABCS1429B1ZU"},
        {5, "Buyer Place of Supply Code (BuyerDtls.Pos)", "27"},
        {5, "Buyer Pincode (BuyerDtls.Pin)", "400028"},
        {5, "Item Description (PrdDesc)", "LAPTOP 14 INCH"},
        {5, "HSN Code (HsnCd)", "84713010"},
        {5, "Quantity (Qty)", "1.000"},
        {5, "Unit Price (UnitPrice)", "42000.000"},
        {5, "Assessable Value (AssAmt)", "42000.00"},
        {5, "GST Rate (GstRt)", "18.00"},
        {5, "SGST Amount (SgstAmt)", "3780.00"},
        {5, "CGST Amount (CgstAmt)", "3780.00"},
        {5, "IGST Amount (IgstAmt)", ""},  // a zero amount is left empty
        {5, "Discount (Discount)", ""},
        {5, "Item Total (TotItemVal)", "49560.00"},
        {5, "Total Assessable Value (ValDtls.AssVal)", "43349.25"},
        {5, "Round Off (ValDtls.RndOffAmt)", "-0.11"},
        {5, "Total Invoice Value (ValDtls.TotInvVal)", "51152.00"},
        {5, "Transporter GSTIN (EwbDtls.TransId)", ""},
        {6, "Sl. No. of the Item (SlNo)", "2"},
        {6, "Item Description (PrdDesc)", "OPTICAL MOUSE"},
        {6, "HSN Code (HsnCd)", "84716060"},
        {6, "Quantity (Qty)", "3.000"},
        {6, "Assessable Value (AssAmt)", "1349.25"},
        {6, "CGST Amount (CgstAmt)", "121.43"},
        {6, "Item Total (TotItemVal)", "1592.11"},
        {7, "Document Number (No)", "A-2"},
        {7, "Document Date (Dt)", slash10()},
        {7, "Buyer GSTIN (BuyerDtls.Gstin)", "29AAFCK5017M1Z7"},
        {7, "Buyer State Code (BuyerDtls.Stcd)", "29"},
        {7, "IGST Amount (IgstAmt)", "3528.00"},
        {7, "SGST Amount (SgstAmt)", ""},
        {7, "Total Invoice Value (ValDtls.TotInvVal)", "23128.00"},
        {7, "Transporter GSTIN (EwbDtls.TransId)", "27AAKCS4455P1ZK"},
        {7, "Transporter Name (EwbDtls.TransName)", "SWIFT ROADLINES"},
        {7, "Transport Mode (EwbDtls.TransMode)", "1"},
        {7, "Distance in km (EwbDtls.Distance)", "980"},
        {7, "Vehicle Number (EwbDtls.VehNo)", "MH12AB1234"},
        {7, "Vehicle Type (EwbDtls.VehType)", "R"},
    };
    // Each wanted value is looked up by its column title in the given row, so the check does not
    // depend on where a column sits among the 54.
    for (const Want& w : wants) EXPECT_EQ((Line{titles, rows[w.row]}[w.title]), w.value) << w.row << " " << w.title;
}

// Format-B's invoice sheet keeps the four seller heading lines and the titles at row 4 but has one
// line per bill (rows 5 and 6). Its item sheet has the titles at row 0 and one line per bill line.
TEST_F(EInvoiceSheets, FormatBIsAnInvoiceSheetAndAnItemSheet) {
    request();
    const Json invoices =
        csvRows(kx::eInvoiceSheet(kx::eInvoiceRows(), r1test::shippedLayout("IRN2"), kx::rowCodes(1, 5), true));
    ASSERT_EQ(invoices.size(), 7u) << invoices.dump(1);
    EXPECT_EQ(invoices[0][1], "27AAAPD1234D1ZK");
    const Json& titles = invoices[4];
    EXPECT_EQ((Line{titles, invoices[5]}["Document Number (No)"]), "A-1");
    EXPECT_EQ((Line{titles, invoices[5]}["Total Invoice Value (ValDtls.TotInvVal)"]), "51152.00");
    EXPECT_EQ((Line{titles, invoices[6]}["Document Number (No)"]), "A-2");
    EXPECT_EQ((Line{titles, invoices[6]}["Total IGST (ValDtls.IgstVal)"]), "3528.00");
    // The invoice sheet carries no item columns, so the lookup returns the no-column marker.
    EXPECT_EQ((Line{titles, invoices[6]}["Item Description (PrdDesc)"]), "<no column Item Description (PrdDesc)>");

    const Json items = csvRows(kx::eInvoiceSheet(kx::eInvoiceRows(), r1test::shippedLayout("IRN3"), {"HDR01"}, false));
    ASSERT_EQ(items.size(), 4u) << items.dump(1);
    const Json& heads = items[0];
    const char* const docs[] = {"A-1", "A-1", "A-2"};
    const char* const serials[] = {"1", "2", "1"};
    const char* const totals[] = {"49560.00", "1592.11", "23128.00"};
    // The three item lines come in bill order, with each bill's items numbered from 1: A-1 has
    // serials 1 and 2 and A-2 has serial 1. The item totals match those of Format-A.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ((Line{heads, items[i + 1]}["Document Number (No)"]), docs[i]);
        EXPECT_EQ((Line{heads, items[i + 1]}["Sl. No. of the Item (SlNo)"]), serials[i]);
        EXPECT_EQ((Line{heads, items[i + 1]}["Item Total (TotItemVal)"]), totals[i]);
    }
}

// The run from the menu: the layout table open, the files in the folder, Excel adding the workbook
// of the sheets (opened with openpyxl: numbers as numbers, codes as text).
TEST_F(EInvoiceSheets, TheRunWritesTheSheetsAndTheWorkbook) {
    {
        // The layout table gstr1h is opened in area 0 inside this block, since the run from the
        // menu expects it open.
        kx::areas::Keep keep;
        xb::dbSelectArea(0);
        ASSERT_TRUE(xb::dbUseArea(true, "C:\\KX\\gstr1h", "gstr1h", true));
    }
    const std::string day10 = day(10);
    struct Case {
        int format;
        const char* fileType;
        std::vector<std::string> made, notMade;
    };
    // Format 1 with file type 1 makes only the single CSV. Format 2 with file type 0 makes the
    // invoice and item CSVs and the workbook. Neither case makes the other's files.
    for (const Case& c : {Case{1, "1", {"EINV0410.csv"}, {"EINV0410.xlsx", "INV_0410.csv"}},
                          Case{2, "0", {"INV_0410.csv", "ITM_0410.csv", "EINV0410.xlsx"}, {"EINV0410.csv"}}}) {
        SCOPED_TRACE(c.format);
        // The folder is emptied before each case so the notMade checks cannot see files left by
        // the case before.
        for (const auto& e : fs::directory_iterator(root / "out")) fs::remove(e.path());
        xb::HeadlessTerminal term;
        // The Y is queued before the run so the closing box gets its answer without a keyboard.
        term.type("Y");  // the closing box
        const std::string said = kx::EINVOICE("C:\\OUT", day(1), day10, "0", c.format, c.fileType);
        std::string names;
        for (const std::string& m : c.made) names += (names.empty() ? "" : ",") + m;
        // The returned text names the made files after the folder, joined by commas in the order
        // of c.made.
        EXPECT_EQ(said, "Files in C:\\OUT.." + names);
        // Files are made with lower-case names and found in any case.
        for (const std::string& m : c.made) EXPECT_TRUE(fs::exists(xb::hostPath("C:\\OUT\\" + m))) << m;
        for (const std::string& m : c.notMade) EXPECT_FALSE(fs::exists(xb::hostPath("C:\\OUT\\" + m))) << m;
    }
    // The workbook read here is the one left by the last case, format 2, since the first case
    // makes none.
    const Json book = sheetsOf(xb::hostPath("C:\\OUT\\EINV0410.xlsx"));
    ASSERT_TRUE(book.contains("inv_0410") && book.contains("itm_0410")) << book.dump(1);
    const Json& inv = book["inv_0410"];
    ASSERT_EQ(inv.size(), 7u);
    EXPECT_EQ((Line{inv[4], inv[5]}["Document Number (No)"]), "A-1");
    // In the workbook the total is the number 51152, where the CSV had the text 51152.00, while
    // the HSN code below stays text.
    EXPECT_EQ((Line{inv[4], inv[5]}["Total Invoice Value (ValDtls.TotInvVal)"]), 51152);
    const Json& itm = book["itm_0410"];
    ASSERT_EQ(itm.size(), 4u);
    EXPECT_EQ((Line{itm[0], itm[1]}["HSN Code (HsnCd)"]), "84713010");
    // Item row 3 is A-2's only line, with an assessable value of 19600.
    EXPECT_EQ((Line{itm[0], itm[3]}["Assessable Value (AssAmt)"]), 19600);
}

}  // namespace

namespace {

// A bill whose buyer has no name is refused, and only it: the other bill's request is written,
// the error file names the refused one and the closing box tells both counts.
TEST_F(EInvoiceSheets, ABillWithoutItsBuyersNameIsRefusedAndTheOthersAreWritten) {
    {
        // Empties the MNE field of master record S0002 under a record lock and commits it; the
        // expected error text below shows that this leaves bill A-2 without its buyer's name.
        kx::areas::Keep keep;
        xb::dbSelectArea(0);
        ASSERT_TRUE(xb::dbUseArea(true, "C:\\KX\\gstr1h", "gstr1h", true));
        ASSERT_TRUE(keep.select("master"));
        ASSERT_TRUE(xb::dbSeek(Value::str("S0002"), 0));
        ASSERT_TRUE(xb::rLock());
        xb::fieldPut("MNE", Value::str(""));
        xb::dbCommit();
        xb::dbRUnlock(xb::recNo());
    }
    // File type 1 writes the request as EINV0410.csv and file type 2 as JSO_0410.json; both must
    // refuse A-2 alone.
    for (const char* fileType : {"1", "2"}) {
        SCOPED_TRACE(fileType);
        for (const auto& e : fs::directory_iterator(root / "out")) fs::remove(e.path());
        xb::HeadlessTerminal term;
        // The screen as the closing box shows it.
        struct AtTheBox : r1test::RecordedBoxes {
            xb::HeadlessTerminal* term = nullptr;
            std::string box(int row, std::string_view text) override {
                said.push_back(term->dump());
                return RecordedBoxes::box(row, text);
            }
        } boxes;
        boxes.term = &term;
        const std::string said = kx::EINVOICE("C:\\OUT", day(1), day(10), "0", 1, fileType);
        const std::string made = std::string(fileType) == "1" ? "EINV0410.csv" : "JSO_0410.json";
        // For the JSON form the returned text gives the file's full path; for the CSV form it
        // gives the name only.
        EXPECT_EQ(said, "Files in C:\\OUT.." + (std::string(fileType) == "1" ? made : "C:\\OUT\\" + made));
        ASSERT_FALSE(boxes.said.empty());
        // The first box shown carries the counts (one bill written, one refused) and the error
        // file's path.
        EXPECT_NE(boxes.said.front().find("1 bills written, 1 refused: see C:\\OUT\\Err_0410.txt"), std::string::npos)
            << boxes.said.front();
        std::ifstream in(xb::hostPath("C:\\OUT\\" + made), std::ios::binary);
        const std::string request((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The written request holds A-1 and nothing of A-2.
        EXPECT_NE(request.find("A-1"), std::string::npos) << request;
        EXPECT_EQ(request.find("A-2"), std::string::npos) << request;
        std::ifstream err(xb::hostPath("C:\\OUT\\Err_0410.txt"), std::ios::binary);
        const std::string errors((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
        EXPECT_NE(errors.find("Name of the buyer is empty after removing special characters: A-2"), std::string::npos)
            << errors;
        // The error file names only the refused bill.
        EXPECT_EQ(errors.find("A-1"), std::string::npos) << errors;
    }
}

}  // namespace
