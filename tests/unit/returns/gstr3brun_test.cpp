// The GSTR-3B run over the firm's tables: the sheet, the workbook, the portal's JSON through
// halyard and its upload through cormant, and the converters' failures.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/csv.h"
#include "r1_fixture.h"
#include "returns/gstr2.h"
#include "returns/gstr3b.h"
#include "returns/gstr9.h"
#include "runtime/sys/paths.h"
#include "support/tables.h"
#include "unit/select/sales_fixture.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;

// Each test starts from the sales firm's tables with one registered party, a goods head taxed by
// two 9% heads, and the shipped layouts of four reports.
class Gstr3bRun : public seltest::SalesFirm {
protected:
    // KX_DRIVE_C places drive C under the test folder, so C:\OUT and C:\PROG resolve there.
    // KX_STANDIN_LOG names the log the installed tools append their arguments to, which the tests
    // search. MHEAD "1" and MUPLOAD "1" give the CSV sheet alone, as the first test shows.
    void SetUp() override {
        SalesFirm::SetUp();
        // out receives the reports, and prog is where install puts converter programs, so a test
        // that installs none finds the converter missing.
        fs::create_directories(dir_ / "out");
        fs::create_directories(dir_ / "prog");
        set("C_ZDI", "C:\\PROG");
        set("YDI", "C:\\FIRM");
        ::setenv("KX_STANDIN_LOG", (dir_ / "standin.log").c_str(), 1);
        ::setenv("KX_DRIVE_C", dir_.c_str(), 1);  // the converters see the same drive
        set("FGSTIN", "27AAAPD1234D1ZK");
        set("FIRMNAME", "DEMO TRADERS");
        set("MHEAD", "1");
        set("MUPLOAD", "1");
        set("MSALES", "0");
        set("MPURCH", "0");
        makeTable("gstr1h");
        for (const char* report : {"GST3B", "GSTR2", "GSTR3", "GSTR9"}) r1test::addShippedLayout(report);
        // gstr1h is made in the firm folder and then copied into prog as well.
        fs::copy_file(dir_ / "firm" / "gstr1h.dbf", dir_ / "prog" / "gstr1h.dbf");
        makeTable("pbtemp");
        makeTable("pbills");
        // The party's GSTIN date lies before every bill, so it counts as registered throughout.
        party("R0000", "0", "20170701");
        goodsHead("G0002", "1", "C0009,S0009");  // CGST and SGST at 9% each
        taxHead("C0009", 9, "0", "2");
        taxHead("S0009", 9, "0", "1");
    }
    // Both variables are cleared so they do not reach the next fixture.
    void TearDown() override {
        ::unsetenv("KX_STANDIN_LOG");
        ::unsetenv("KX_DRIVE_C");
        SalesFirm::TearDown();
    }
    // A sale of 1000 at 18% within the state, and a purchase of 500 (CGST and SGST 45 each).
    static void bills() {
        // Sale 0000001 totals 1180: one line of base 1000 with CGST and SGST of 90 each.
        bill("0000001", "20240405", "R0000", "0", 1180, {});
        sel("bills");
        addRow({{"BBN", Value::str("0000001")},
                {"BGC", Value::str("G0002")},
                {"BIC", Value::str("I0001")},
                {"GSTBASE", Value::num(1000, 2)},
                {"CGST", Value::num(90, 2)},
                {"SGST", Value::num(90, 2)}});
        // The second sale is written first and then marked pending through BCE "2". Its line of
        // 700 must not reach any report.
        const uint32_t pending = bill("0000002", "20240406", "R0000", "0", 1180, {}, "1");
        sel("btemp");
        xb::dbGoTo(pending);
        // The record is locked before fieldPut and committed before the unlock, the order every
        // edit in these tests follows.
        ASSERT_TRUE(xb::rLock());
        xb::fieldPut("BCE", Value::str("2"));  // pending: left out
        xb::dbCommit();
        xb::dbUnlock();
        sel("bills");
        addRow({{"BBN", Value::str("0000002")}, {"BGC", Value::str("G0002")}, {"GSTBASE", Value::num(700, 2)}});
        // The purchase header totals 590. Its line in pbills carries base 500 but no tax fields;
        // the reports are expected to show 45 per head from the goods head's 9% rates.
        sel("pbtemp");
        addRow({{"BBN", Value::str("z000001")},
                {"BDE", Value::str("20240407")},
                {"BSC", Value::str("R0000")},
                {"DOCTYPE", Value::str("0")},
                {"BTOT", Value::num(590, 2)}});
        sel("pbills");
        addRow({{"BBN", Value::str("z000001")},
                {"BGC", Value::str("G0002")},
                {"BIC", Value::str("I0001")},
                {"GSTBASE", Value::num(500, 2)}});
    }
    fs::path out(const std::string& name) const { return xb::hostPath("C:\\OUT\\" + name); }
    // Reads the whole file in binary, so CRLF line ends reach the comparisons unchanged.
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Runs the month of the fixture's bills; the file names carry its month as "04".
    static std::string run() { return kx::GSTR3B("C:\\OUT", "20240401", "20240430"); }
    // An empty script copies the built tool from the build tree's tools folder. Otherwise a shell
    // script is written under the .exe name with owner permissions, so the run executes it in the
    // tool's place.
    void install(const std::string& name, const std::string& script = {}) {
        const fs::path target = dir_ / "prog" / (name + ".exe");
        if (script.empty()) {
            fs::copy_file(fs::path(KX_BINARY_DIR) / "tools" / name, target, fs::copy_options::overwrite_existing);
        } else {
            std::ofstream(target) << "#!/bin/sh\n" << script << "\n";
            fs::permissions(target, fs::perms::owner_all);
        }
    }
    // The cells of the sheet's first line that holds the text in a cell (from 1).
    static std::vector<std::string> lineWith(const std::string& sheet, const std::string& text, size_t col = 1) {
        // Returns the first line whose col-th cell equals text. An empty vector means no such
        // line, which tests use to assert absence.
        for (const auto& cells : kx::readCsvText(sheet))
            if (cells.size() >= col && cells[col - 1] == text) return cells;
        return {};
    }
};

// The rows of btemp and pbtemp are taken before the run and compared after it, to show the run
// leaves both tables unchanged.
TEST_F(Gstr3bRun, CsvSheetHoldsTheBillsAndTablesStayAsTheyWere) {
    bills();
    const auto sales = kxtest::liveRows("btemp"), purchases = kxtest::liveRows("pbtemp");
    const std::string said = run();
    EXPECT_EQ(said, "GSTR-3B is prepared in the path & name C:\\OUT\\GST3B_04.csv");
    const std::string sheet = read(out("GST3B_04.csv"));
    EXPECT_FALSE(fs::exists(out("GST3B_04.xlsx")));
    // The rate line of 3.1(a) has an empty first cell: found by the rate.
    bool found = false;
    for (const auto& cells : kx::readCsvText(sheet))
        if (cells.size() >= 8 && cells[0].empty() && cells[2] == "18.00") {
            found = true;
            EXPECT_EQ(cells[3], "1000.00");  // the pending bill of 700 is left out
            EXPECT_EQ(cells[5], "90.00");
            EXPECT_EQ(cells[6], "90.00");
        }
    EXPECT_TRUE(found) << sheet;
    // Cell 3 holds the purchase's CGST credit of 45.
    const auto total = lineWith(sheet, "Total ITC Available");
    ASSERT_GE(total.size(), 6u) << sheet;
    EXPECT_EQ(total[3], "45.00");
    // Cell 2 holds the CGST due of 90 and cell 4 the credit of 45 set against it.
    const auto central = lineWith(sheet, "Central Tax");
    ASSERT_GE(central.size(), 5u);
    EXPECT_EQ(central[2], "90.00");
    EXPECT_EQ(central[4], "45.00");
    // Finds the line whose seventh cell is "Month" and reads the cell after it.
    EXPECT_EQ(lineWith(sheet, "Month", 7).at(7), "April");
    EXPECT_EQ(kxtest::liveRows("btemp"), sales);
    EXPECT_EQ(kxtest::liveRows("pbtemp"), purchases);
}

TEST_F(Gstr3bRun, PeriodWithoutBillsGivesTheHeadings) {
    // bills() is not called, yet every heading is still written.
    run();
    const std::string sheet = read(out("GST3B_04.csv"));
    EXPECT_EQ(sheet.substr(0, 14), "\"Form GSTR-3B\"");
    EXPECT_EQ(lineWith(sheet, "(a) Outward taxable supplies (other than zero/nil/exempt)").size(), 1u);
    EXPECT_TRUE(lineWith(sheet, "Total ITC Available").empty());  // no purchases: an empty line
    // The line keeps its six cells with every value empty.
    EXPECT_EQ(lineWith(sheet, "(1) Import of goods"),
              (std::vector<std::string>{"(1) Import of goods", "", "", "", "", ""}));
}

// MHEAD "0" asks for the workbook. The installed sextant receives the CSV's drive path and must
// leave the CSV in place.
TEST_F(Gstr3bRun, WorkbookThroughSextant) {
    set("MHEAD", "0");
    install("sextant");
    bills();
    run();
    EXPECT_TRUE(fs::exists(out("GST3B_04.xlsx")));
    EXPECT_TRUE(fs::exists(out("GST3B_04.csv")));
    EXPECT_NE(read(dir_ / "standin.log").find("sextant\tC:\\OUT\\GST3B_04.csv"), std::string::npos);
}

// MHEAD "2" asks for JSON through halyard, and MUPLOAD "0" makes the run pass the JSON file to
// cormant. The JSON is named with the period as month and year, "042024".
TEST_F(Gstr3bRun, JsonThroughHalyardAndUploadOfTheJsonFile) {
    set("MHEAD", "2");
    set("MUPLOAD", "0");
    install("halyard");
    install("cormant");
    bills();
    const std::string said = run();
    ASSERT_TRUE(fs::exists(out("GSTR3B_042024.json"))) << said << read(dir_ / "standin.log");
    const auto j = nlohmann::json::parse(read(out("GSTR3B_042024.json")));
    EXPECT_EQ(j["ret_period"], "042024");
    EXPECT_EQ(j["gstin"], "27AAAPD1234D1ZK");
    EXPECT_DOUBLE_EQ(j["sup_details"]["osup_det"]["txval"].get<double>(), 1000);
    EXPECT_DOUBLE_EQ(j["itc_elg"]["itc_net"]["camt"].get<double>(), 45);
    const std::string log = read(dir_ / "standin.log");
    // halyard receives "2" followed by the period end, the CSV path and the GSTIN joined by "|".
    EXPECT_NE(log.find("halyard\t2\t20240430|C:\\OUT\\GST3B_04.csv|27AAAPD1234D1ZK"), std::string::npos) << log;
    EXPECT_NE(log.find("cormant\tC:\\OUT\\GSTR3B_042024.json\t20240430"), std::string::npos) << log;
}

TEST_F(Gstr3bRun, FailingConverterIsToldAndTheSheetStays) {
    bills();
    struct Case {
        const char* head;
        const char* program;
        std::string script;  // "" none installed
    };
    // The cases run in order on one fixture, and an installed program stays. sextant is first
    // missing and then exits 1. halyard is first missing and then exits 0 without writing JSON,
    // which is still reported as a failure.
    for (const Case& c : {Case{"0", "sextant", ""}, Case{"0", "sextant", "exit 1"}, Case{"2", "halyard", ""},
                          Case{"2", "halyard", "exit 0"}}) {
        SCOPED_TRACE(std::string(c.program) + " " + c.script);
        set("MHEAD", c.head);
        if (!c.script.empty()) install(c.program, c.script);
        const std::string said = run();
        EXPECT_NE(said.find(std::string(c.program) + ".exe failed"), std::string::npos) << said;
        EXPECT_TRUE(fs::exists(out("GST3B_04.csv")));
        EXPECT_FALSE(fs::exists(out("GSTR3B_042024.json")));
    }
}

// GSTR-9: the twelve table files and the workbook that joins them, read back with openpyxl; a
// failing converter is told and the files stay.
TEST_F(Gstr3bRun, Gstr9TablesAndTheirWorkbook) {
    bills();
    install("sextant");
    // GSTR9 writes one CSV per entry of gstr9Tables, then passes the folder, the month "04" and
    // "GSTR9" to sextant to join them.
    std::string said = kx::GSTR9("C:\\OUT", "20240401", "20240430");
    EXPECT_EQ(said, "GSTR9 are prepared in the folder C:\\OUT");
    for (const std::string& t : kx::gstr9Tables()) EXPECT_TRUE(fs::exists(out(t + "_04.csv"))) << t;
    const auto out04 = kx::readCsvText(read(out("OUT04_04.csv")));
    ASSERT_EQ(out04.size(), 16u);
    EXPECT_EQ(out04[15][2], "1000.00");  // line 118: the pending bill is left out
    EXPECT_NE(read(dir_ / "standin.log").find("sextant\tC:\\OUT\t04\tGSTR9"), std::string::npos);
    ASSERT_TRUE(fs::exists(out("GSTR9_04.xlsx")));
    std::ofstream(dir_ / "read.py")
        << "import openpyxl,sys\n"
           "b=openpyxl.load_workbook(sys.argv[1])\n"
           "print(len(b.sheetnames))\n"
           "print(b[[n for n in b.sheetnames if 'OUT04' in n.upper()][0]].cell(16,3).value)\n";
    const std::string cmd = "/usr/bin/python3 " + (dir_ / "read.py").string() + " " + out("GSTR9_04.xlsx").string() +
                            " > " + (dir_ / "read.txt").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // Twelve sheets, one per table file.
    EXPECT_EQ(read(dir_ / "read.txt"), "12\n1000\n");

    // A rerun with a failing sextant must report it and keep the CSVs already written.
    install("sextant", "exit 1");
    said = kx::GSTR9("C:\\OUT", "20240401", "20240430");
    EXPECT_NE(said.find("sextant.exe failed"), std::string::npos) << said;
    EXPECT_TRUE(fs::exists(out("OUT04_04.csv")));
}

TEST_F(Gstr3bRun, Gstr3Sheet) {
    bills();
    install("halyard", "exit 1");  // no converter is run
    EXPECT_EQ(kx::GSTR3("C:\\OUT", "20240401", "20240430"),
              "GSTR-3 is prepared in the path & name C:\\OUT\\GSTR3_04.csv");
    const std::string sheet = read(out("GSTR3_04.csv"));
    EXPECT_EQ(sheet.substr(0, 13), "\"Form GSTR-3\"");
    // Cell 3 of this line holds the purchase's CGST credit of 45.
    const auto a1 = lineWith(sheet, "(1) ITC on goods for trade and finished goods");
    ASSERT_EQ(a1.size(), 6u) << sheet;
    EXPECT_EQ(a1[3], "45.00");
    EXPECT_FALSE(fs::exists(out("GSTR3_04.xlsx")));
}

TEST_F(Gstr3bRun, Gstr2Sheet) {
    bills();
    EXPECT_EQ(kx::GSTR2("C:\\OUT", "20240401", "20240430"),
              "GSTR-2 is prepared in the path & name C:\\OUT\\GSTR2_04.csv");
    const std::string sheet = read(out("GSTR2_04.csv"));
    std::vector<std::string> purchase;
    // The purchase line is found as the 17-cell line whose sixth cell is the taxable value 500.00;
    // the last match wins.
    for (const auto& cells : kx::readCsvText(sheet))
        if (cells.size() == 17 && cells[5] == "500.00") purchase = cells;
    ASSERT_FALSE(purchase.empty()) << sheet;
    EXPECT_EQ(purchase[3], "590.00");  // invoice value
    EXPECT_EQ(purchase[7], "45.00");   // CGST
    EXPECT_EQ(purchase[11], "0.00");   // the item gives no credit
    EXPECT_EQ(purchase[12], "0.00");   // no IGST to be ineligible
    EXPECT_EQ(purchase[13], "45.00");  // ineligible CGST
}

// The purchase's credit follows the item's input tax credit mark, as the item screen stores it
// ("Y", "N") or as stored "1".
TEST_F(Gstr3bRun, Gstr2CreditFollowsTheItemsMark) {
    bills();
    struct Case {
        const char* mark;
        const char* eligible;
        const char* ineligibleCgst;
    };
    for (const Case& c : {Case{"Y", "90.00", "0.00"},
                          {"1", "90.00", "0.00"},
                          {"N", "0.00", "45.00"},
                          {" ", "0.00", "45.00"},
                          {"0", "0.00", "45.00"}}) {
        sel("product");
        // rfind at position 0 tests whether IIC starts with I0001, so the loop stops on the item
        // of the purchase line.
        for (xb::dbGoTop(); !xb::eof() && xb::fieldGet("IIC").s().rfind("I0001", 0) != 0;) xb::dbSkip();
        ASSERT_FALSE(xb::eof());
        ASSERT_TRUE(xb::rLock());
        xb::fieldPut("ITCYES", Value::str(c.mark));
        xb::dbCommit();
        xb::dbUnlock();
        // Each pass rewrites the same item and reruns GSTR2, which overwrites the CSV. Eligible
        // credit of 90 is CGST and SGST of 45 each.
        kx::GSTR2("C:\\OUT", "20240401", "20240430");
        std::vector<std::string> purchase;
        for (const auto& cells : kx::readCsvText(read(out("GSTR2_04.csv"))))
            if (cells.size() == 17 && cells[5] == "500.00") purchase = cells;
        ASSERT_FALSE(purchase.empty()) << c.mark;
        EXPECT_EQ(purchase[11], c.eligible) << c.mark;
        EXPECT_EQ(purchase[13], c.ineligibleCgst) << c.mark;
    }
}

// Tax paid in cash: the vouchers of the period marked with a GST payment type, by the negated
// amount (a payment stored as a debit of 5000 adds 5000).
TEST_F(Gstr3bRun, Gstr9TaxPaidInCashFromTheVouchers) {
    install("sextant");
    makeTable("trans");
    struct Voucher {
        const char* date;
        const char* type;
        double amount;
    };
    // The voucher with no payment type and the one dated after the period must be left out. -5000
    // of type "1" and -700 of type "2" become 5000 and 700.
    for (const Voucher& v :
         {Voucher{"20240410", "1", -5000}, {"20240411", "2", -700}, {"20240412", "", -999}, {"20240501", "1", -333}})
        addRow({{"TDE", Value::str(v.date)}, {"GSTPMT", Value::str(v.type)}, {"TAT", Value::num(v.amount, 2)}});
    kx::GSTR9("C:\\OUT", "20240401", "20240430");
    const auto tpd = kx::readCsvText(read(out("TPD09_04.csv")));
    // The file has two heading lines followed by eight lines, one per tax.
    ASSERT_EQ(tpd.size(), 2u + 8u);
    EXPECT_EQ(tpd[2][0], "1");  // Integrated Tax
    EXPECT_EQ(tpd[2][3], "5000.00");
    EXPECT_EQ(tpd[3][3], "700.00");  // Central Tax
}

// A sale series and a purchase series marked in the code book as left out of GST reports add
// nothing to GSTR-9 (and stay in GSTR-3B).
TEST_F(Gstr3bRun, Gstr9LeavesOutTheSeriesMarkedInTheCodeBook) {
    install("sextant");
    bills();
    // Every sale gets BTI "X" and every purchase VTYPE "X", the series that the code-book rows
    // below mark with GSTREPO "1".
    for (const char* alias : {"btemp", "pbtemp"}) {
        sel(alias);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            ASSERT_TRUE(xb::rLock());
            xb::fieldPut(std::string(alias) == "btemp" ? "BTI" : "VTYPE", Value::str("X"));
            xb::dbCommit();
            xb::dbUnlock();
        }
    }
    makeTable("sysfirm");
    addRow({{"VN", Value::str("8X")}, {"GSTREPO", Value::str("1")}});
    addRow({{"VN", Value::str("pX")}, {"GSTREPO", Value::str("1")}});
    kx::GSTR9("C:\\OUT", "20240401", "20240430");
    const auto out04 = kx::readCsvText(read(out("OUT04_04.csv")));
    ASSERT_EQ(out04.size(), 16u);
    // The table files keep their lines but hold nothing for the marked series.
    EXPECT_EQ(out04[15][2], "");                                       // line 118: nothing
    EXPECT_EQ(kx::readCsvText(read(out("HSN18_04.csv"))).size(), 2u);  // headings only
    // GSTR-3B ignores the mark: its 18% line still shows the sale of 1000.
    run();
    bool sale = false;
    for (const auto& cells : kx::readCsvText(read(out("GST3B_04.csv"))))
        sale = sale || (cells.size() >= 8 && cells[0].empty() && cells[2] == "18.00" && cells[3] == "1000.00");
    EXPECT_TRUE(sale);
}

}  // namespace
