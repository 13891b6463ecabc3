// The GSTR-1 run over the firm's tables: the files of the period, the converters, the refusals.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

#include "core/folders.h"
#include "core/screenkit.h"
#include "gstr1run_fixture.h"
#include "r1_fixture.h"
#include "returns/gstr1.h"
#include "returns/gstr1files.h"
#include "runtime/expr/expr.h"
#include "runtime/sys/paths.h"
#include "runtime/value/strings.h"
#include "screen/screen_harness.h"
#include "support/nodes.h"
#include "support/tables.h"
#include "ui/ui.h"
#include "unit/select/sales_fixture.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;

using r1test::Gstr1Run;

TEST_F(Gstr1Run, JsonRunNamesItsFilesByTheLastDate) {
    sale("0000001", 1, "20240405", "R0000", 1000);
    sale("0000002", 2, "20240410", "U2HOM", 500);
    // Row counts of btemp and bills are taken before the run, to show the run adds and removes no
    // rows.
    const auto before = kxtest::liveRows("btemp");
    const auto lines = kxtest::liveRows("bills");
    run();
    EXPECT_TRUE(fs::exists(out("SECTNR1_04.csv")));
    ASSERT_TRUE(fs::exists(out("GSTR1_JSO0430.json")));
    // A JSON run leaves only the bill-wise list SECTNR1_04.csv; every section CSV it made on the
    // way is gone.
    EXPECT_TRUE(sectionFiles().empty());
    const auto j = nlohmann::json::parse(read(out("GSTR1_JSO0430.json")));
    // The file name and fp both come from the period's last date: 0430 in the name, month and year
    // in fp.
    EXPECT_EQ(j["fp"], "042024");
    EXPECT_EQ(j["b2b"][0]["ctin"], "27AABCS1429B1ZU");
    EXPECT_EQ(j["b2b"][0]["inv"][0]["val"], 1180);
    EXPECT_EQ(j["b2b"][0]["inv"][0]["itms"][0]["itm_det"]["camt"], 90);
    EXPECT_EQ(j["b2cs"][0]["txval"], 500);
    // Two bills in series A give totnum 2, although they go to different sections.
    EXPECT_EQ(j["doc_issue"]["doc_det"][0]["docs"][0]["totnum"], 2);
    EXPECT_EQ(kxtest::liveRows("btemp"), before);
    EXPECT_EQ(kxtest::liveRows("bills"), lines);
}

// A number the portal refuses is listed in the error file and the file is written all the same;
// a later run without such numbers leaves no error file.
TEST_F(Gstr1Run, NumbersThePortalRefusesGoToTheErrorFile) {
    sale("0000001", 1, "20240405", "R0000", 1000);
    sale("0000002", 2, "20240406", "R0000", 1000);
    // The second btemp record is the second bill. With its series blanked, it prints as "-2".
    sel("btemp");
    xb::dbGoTo(2);
    ASSERT_TRUE(xb::rLock());
    xb::fieldPut("BTI", Value::str(""));  // printed "' -2"
    xb::dbCommit();
    xb::dbUnlock();
    run();
    ASSERT_TRUE(fs::exists(out("GSTR1_JSO0430.json")));
    // The error file has one CRLF-ended line per refused number.
    EXPECT_EQ(read(out("Err_0430.txt")), "Invoice number not accepted by the portal: -2\r\n");
    const auto j = nlohmann::json::parse(read(out("GSTR1_JSO0430.json")));
    EXPECT_EQ(j["b2b"][0]["inv"][0]["inum"], "A-1");
    // The refused number is still written into the invoice list; it is only reported.
    EXPECT_EQ(j["b2b"][0]["inv"][1]["inum"], "-2");
    sel("btemp");
    xb::dbGoTo(2);
    ASSERT_TRUE(xb::rLock());
    xb::fieldPut("BTI", Value::str("A"));
    xb::dbCommit();
    xb::dbUnlock();
    // The second run, with every number accepted again, removes the error file of the first run.
    run();
    EXPECT_FALSE(fs::exists(out("Err_0430.txt")));
}

// The closing box as the screen shows it: the refused numbers under the folder lines, then where
// the error file is; a run without refused numbers shows neither.
TEST_F(Gstr1Run, ClosingBoxShowsTheRefusedNumbers) {
    // Each case adds bills until the count of refused numbers is reached, and gives the lines
    // expected under the folder line. With 8 refused, only six numbers fit; the last line gives
    // the count and the error file.
    const struct {
        long refused;  // bills printed without a series ("-n")
        std::vector<std::string> lines;
    } cases[] = {
        {0, {"The return is in C:\\OUT\\GSTR1_JSO0430.json"}},
        {1,
         {"The return is in C:\\OUT\\GSTR1_JSO0430.json", "Invoice number not accepted by the portal: -2",
          "See C:\\OUT\\Err_0430.txt"}},
        {8,
         {"The return is in C:\\OUT\\GSTR1_JSO0430.json", "Invoice number not accepted by the portal: -2",
          "Invoice number not accepted by the portal: -3", "Invoice number not accepted by the portal: -4",
          "Invoice number not accepted by the portal: -5", "Invoice number not accepted by the portal: -6",
          "Invoice number not accepted by the portal: -7", "8 numbers in all, see C:\\OUT\\Err_0430.txt"}},
    };
    // The program's own screen kit: the box drawn on the screen, waiting for its key.
    struct OnScreen : kx::ScreenKit {
        void message(int row, std::string_view text) override { kx::WARN(row, text); }
        std::string box(int row, std::string_view text) override { return kx::BWARN(row, text); }
    } onScreen;
    // Saves the kit in force when the test starts and puts it back at scope exit, even when an
    // ASSERT leaves the test early.
    struct Restore {
        kx::ScreenKit* kit = kx::screenKit();
        ~Restore() { kx::setScreenKit(kit); }
    } restore;
    kx::setScreenKit(&onScreen);
    sale("0000001", 1, "20240405", "R0000", 1000);
    long made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused);
        // made carries over from case to case, so bills accumulate: the case of 8 adds seven more
        // to the one made for the case of 1. Keys and numbers start at 2, hence -2 and up.
        for (; made < c.refused; ++made) {
            const std::string key = xb::padl(std::to_string(made + 2), 7, '0');
            sale(key.c_str(), made + 2, "20240406", "R0000", 100);
            sel("btemp");
            ASSERT_TRUE(xb::rLock());
            xb::fieldPut("BTI", Value::str(""));
            xb::dbCommit();
            xb::dbUnlock();
        }
        kxtest::ScreenHarness h;
        // The box waits for its key: the screen is read as it stands then.
        EXPECT_FALSE(h.run("", [&] { run(); }));
        int top = -1;
        // The box is found by its title within the 25 screen rows, since its position depends on
        // how many lines it holds.
        for (int r = 0; r < 25 && top < 0; ++r)
            if (h.row(r).find("Important !") != std::string::npos) top = r;
        ASSERT_GE(top, 0) << h.dump();
        EXPECT_EQ(h.text(top + 1, 4, 51), "Details of bills of sections B2CS,EXEMP,HSN,CDNUR  ");
        EXPECT_EQ(h.text(top + 3, 4, 39), "GST-Reports are prepared in the folder ");
        // Every line up to the question is readable; the question is asked below them.
        std::vector<std::string> shown;
        int r = top + 4;
        for (; r < 25 && h.row(r).find("Press <Y> to accept message") == std::string::npos; ++r)
            if (const std::string t = xb::rtrim(h.text(r, 4, 72)); !t.empty() && t[0] != '\xDF' && t[0] != '\xC4')
                shown.push_back(t);
        EXPECT_LT(r, 25) << h.dump();
        EXPECT_EQ(shown, c.lines) << h.dump();
        // Y accepts it and the run ends.
        EXPECT_TRUE(h.run("Y", [&] { run(); }));
    }
}

TEST(Gstr1Box, RefusedNumbersAsTheBoxHasRoomForThem) {
    const std::string err = "C:\\OUT\\Err_0430.txt";
    // With no refused numbers there are no lines, and the box shows neither numbers nor an error
    // file line.
    EXPECT_TRUE(kx::refusedNumbersBox({}, err).empty());
    EXPECT_EQ(kx::refusedNumbersBox({"Invoice number not accepted by the portal: -2"}, err),
              (std::vector<std::string>{"Invoice number not accepted by the portal: -2", "See C:\\OUT\\Err_0430.txt"}));
    const std::vector<std::string> many(9, "Invoice number not accepted by the portal: -2");
    const auto box = kx::refusedNumbersBox(many, err);
    // Nine numbers give seven lines: six numbers, then a count line naming the error file in place
    // of "See".
    ASSERT_EQ(box.size(), 7u);
    EXPECT_EQ(box.back(), "9 numbers in all, see C:\\OUT\\Err_0430.txt");
}

TEST_F(Gstr1Run, CsvRunKeepsTheFilesAndShowsTheBillWiseList) {
    set("MHEAD", "1");
    install("sarnop");
    sale("0000001", 1, "20240405", "R0000", 1000);
    run();
    EXPECT_EQ(sectionFiles().size(), kx::gstr1Sections().size());
    const std::string b2b = read(out("B2B_04.csv"));
    EXPECT_EQ(b2b.substr(0, 25), "\"GSTIN/UIN of Recipient\",");
    // The log named by KX_STANDIN_LOG records each call the run makes. Here it shows the bill-wise
    // list passed with the argument 2.
    EXPECT_NE(read(dir_ / "standin.log").find("SECTNR1_04.csv\t2"), std::string::npos);
}

TEST_F(Gstr1Run, PeriodWithoutBillsGivesHeadingsAndAHeaderOnlyJson) {
    run();
    const auto j = nlohmann::json::parse(read(out("GSTR1_JSO0430.json")));
    // With no bills, the JSON still holds four top-level members.
    EXPECT_EQ(j.size(), 4u);
    set("MHEAD", "1");
    run();
    // An HSN file with no CRLF at all holds its heading line alone.
    EXPECT_EQ(read(out("HSN_04.csv")).find("\r\n"), std::string::npos);
    EXPECT_EQ(read(out("HSN_04.csv")).substr(0, 5), "\"HSN\"");
}

// A template row naming a field the work rows do not have, or a version without template rows,
// stops the JSON with a message that says so; the section CSV files stay and no JSON file is made.
TEST_F(Gstr1Run, FaultyTemplateKeepsTheCsvFiles) {
    sale("0000001", 1, "20240405", "R0000", 1000);
    set("MVERSION", "5");  // the fixture holds the rows of version 3 only
    std::string said = run();
    EXPECT_NE(said.find("JSON not made: the program folder holds no JSON template rows of GSTR-1 version 5"),
              std::string::npos)
        << said;
    EXPECT_FALSE(fs::exists(out("GSTR1_JSO0430.json")));
    EXPECT_EQ(sectionFiles().size(), kx::gstr1Sections().size());

    set("MVERSION", "3");
    sel("jsondbf");
    // Each ctin member is pointed at a column the work rows lack. The run names the member and the
    // column and again keeps every CSV.
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (xb::alltrim(xb::fieldGet("FLDNAME").s()) == "ctin") {
            ASSERT_TRUE(xb::rLock());
            xb::fieldPut("FLDVALUE", Value::str("COL99"));
            xb::dbCommit();
            xb::dbUnlock();
        }
    said = run();
    EXPECT_NE(said.find("JSON not made: the template member \"ctin\" names \"COL99\""), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(out("GSTR1_JSO0430.json")));
    EXPECT_EQ(sectionFiles().size(), kx::gstr1Sections().size());
}

// A bill-wise list that cannot be written (a folder holds its name): the write error box names
// it, the return says it was not made, and no JSON is made of the files as they stand. The
// sections written before it are whole.
TEST_F(Gstr1Run, AFileThatCannotBeWrittenIsSaidAndTheReturnIsNotMade) {
    r1test::RecordedBoxes boxes;
    sale("0000001", 1, "20240405", "R0000", 1000);
    // A directory is created where the bill-wise list would be written, so writing it fails. The
    // run reports this and stops before any JSON.
    fs::create_directories(dir_ / "out" / "sectnr1_04.csv");
    EXPECT_EQ(run(), "GSTR-1 not made: cannot write C:\\OUT\\SECTNR1_04.csv");
    const std::string want =
        "Write error: C:\\OUT\\SECTNR1_04.csv not written (no right to write there), the earlier file stays";
    EXPECT_NE(std::find(boxes.said.begin(), boxes.said.end(), want), boxes.said.end());
    EXPECT_FALSE(fs::exists(out("GSTR1_JSO0430.json")));
    EXPECT_EQ(sectionFiles().size(), kx::gstr1Sections().size());
    // Sections written before the failure are complete; B2B still begins with its heading.
    EXPECT_EQ(read(out("B2B_04.csv")).substr(0, 25), "\"GSTIN/UIN of Recipient\",");
}

TEST_F(Gstr1Run, SectionTheJsonCannotCarryKeepsTheCsvFiles) {
    sale("0000001", 1, "20240405", "R0000", 1000);
    // Document type "3" referring to invoice 0000001 is an amended invoice, so it feeds B2BA.
    sale("0000002", 2, "20240410", "R0000", 1000, "3", "0000001");
    sel("jsondbf");  // a template without the member of amended invoices
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (xb::alltrim(xb::fieldGet("FLDNAME").s()) == "b2ba") {
            ASSERT_TRUE(xb::rLock());
            // Deleting every b2ba template row leaves the JSON without room for that section. The
            // run names the section, makes no JSON, and keeps the CSV files.
            xb::dbDelete();
            xb::dbUnlock();
        }
    const std::string said = run();
    EXPECT_NE(said.find("JSON of Section B2BA not available"), std::string::npos);
    EXPECT_FALSE(fs::exists(out("GSTR1_JSO0430.json")));
    EXPECT_EQ(sectionFiles().size(), kx::gstr1Sections().size());
}

TEST_F(Gstr1Run, AmendedNoteNamesTheNoteAndItsInvoice) {
    sale("0000001", 1, "20240405", "R0000", 1000);
    // A credit note (type "1") on invoice 1, then an amendment (type "3") of that note, give one
    // CDNRA entry. A taxable value of -100 makes the bill total -118, which is reported as val
    // 118.
    sale("0000002", 2, "20240406", "R0000", -100, "1", "0000001");
    sale("0000003", 3, "20240410", "R0000", -100, "3", "0000002");
    run();
    const auto j = nlohmann::json::parse(read(out("GSTR1_JSO0430.json")));
    ASSERT_EQ(j["cdnra"].size(), 1u) << j.dump();
    const auto& nt = j["cdnra"][0]["nt"][0];
    EXPECT_EQ(nt["ont_num"], "A-2");
    // JSON dates are day-month-year with dashes, while the CSV below spells them as 06-Apr-2024.
    EXPECT_EQ(nt["ont_dt"], "06-04-2024");
    EXPECT_EQ(nt["nt_num"], "A-3");
    EXPECT_EQ(nt["ntty"], "C");
    EXPECT_EQ(nt["val"], 118);
    set("MHEAD", "1");
    run();
    const std::string csv = read(out("CDNRA_04.csv"));
    EXPECT_EQ(
        csv.substr(0, csv.find("\r\n")),
        "\"GSTIN/UIN of Recipient\",\"Receiver Name\",\"Original Note Number\",\"Original Note Date\","
        "\"Revised Note Number\",\"Revised Note Date\",\"Note Type\",\"Place Of Supply\",\"Reverse Charge\","
        "\"Note Supply Type\",\"Note Value\",\"Applicable % of Tax Rate\",\"Rate\",\"Taxable Value\",\"Cess Amount\"");
    // The CSV line gives the original note A-2 and the revised note A-3 with their dates, note
    // type C, rate 18, and taxable value 100.
    EXPECT_NE(csv.find("\r\n27AABCS1429B1ZU,,A-2,06-Apr-2024,A-3,10-Apr-2024,C,27-Maharashtra,N,Regular "
                       "B2B,118.00,,18.00,100.00,0.00"),
              std::string::npos)
        << csv;
}

TEST_F(Gstr1Run, AdvanceAdjustedByAnInvoiceIsInItsOwnSectionToo) {
    sale("0000001", 1, "20240405", "R0000", 1000);
    sel("bills");
    // An ADV01 line on the same bill adjusts an advance of 200 with its own tax. The bill's
    // taxable value becomes 1200 in B2B, and 200 appears in txpd.
    addRow({{"BBN", Value::str("0000001")},
            {"BGC", Value::str("G0001")},
            {"BIC", Value::str("ADV01")},
            {"GSTBASE", Value::num(200, 2)},
            {"CGST", Value::num(18, 2)},
            {"SGST", Value::num(18, 2)}});
    run();
    const auto j = nlohmann::json::parse(read(out("GSTR1_JSO0430.json")));
    EXPECT_EQ(j["txpd"][0]["itms"][0]["ad_amt"], 200) << j.dump();
    EXPECT_EQ(j["txpd"][0]["sply_ty"], "INTRA");
    EXPECT_EQ(j["b2b"][0]["inv"][0]["itms"][0]["itm_det"]["txval"], 1200);
    set("MHEAD", "1");
    run();
    const std::string b2b = read(out("B2B_04.csv"));
    EXPECT_NE(b2b.find(",1200.00,0.00"), std::string::npos) << "both lines in B2B: " << b2b;
    const std::string atadj = read(out("ATADJ_04.csv"));
    // ATADJ carries the 200 without its 36 of tax, with the place of supply as code and state.
    EXPECT_NE(atadj.find("\r\n27-Maharashtra,,18.00,200.00,0.00"), std::string::npos)
        << "the advance without its tax: " << atadj;
}

TEST_F(Gstr1Run, SalesFilterLeavesBillsOutButNotTheDocumentsTheyReferTo) {
    // The three work tables are created first so the test can read gstr1d after the run.
    for (const char* t : {"gstr1d", "gstr1e", "gstr1t"}) makeTable(t);
    sale("0000001", 1, "20240320", "R0000", 1000);
    sale("0000002", 2, "20240405", "R0000", -100, "1", "0000001");
    sale("0000003", 3, "20240410", "U2HOM", 500);
    set("DR_1", "20240401");
    set("DR_2", "20240430");
    set("CS_1", "R0000");
    run();
    const auto j = nlohmann::json::parse(read(out("GSTR1_JSO0430.json")));
    EXPECT_FALSE(j.contains("b2cs")) << "the other party's bill is filtered out";
    ASSERT_TRUE(j.contains("cdnr")) << j.dump();
    EXPECT_EQ(j["cdnr"][0]["nt"][0]["nt_num"], "A-2");
    // The note's work row names the referred invoice of March although the filter is on April.
    sel("gstr1d");
    std::string referred;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (xb::fieldGet("SREPORT").s() == "CDNR " && xb::fieldGet("SUBPART").s() == "DLINE")
            referred = xb::alltrim(xb::fieldGet("COL3").s()) + " " + xb::alltrim(xb::fieldGet("COL4").s());
    EXPECT_EQ(referred, "A-1 20-Mar-2024");
    set("MHEAD", "1");
    run();
    EXPECT_NE(read(out("CDNR_04.csv")).find(",A-2,05-Apr-2024,C,"), std::string::npos) << read(out("CDNR_04.csv"));
    sel("btemp");
    // The run leaves btemp with no filter set, whatever filter it used while running.
    EXPECT_EQ(xb::dbFilter(), "");
}

TEST_F(Gstr1Run, SalesPickListChoosesTheBills) {
    sale("0000001", 1, "20240405", "R0000", 1000);
    sale("0000002", 2, "20240410", "U2HOM", 500);
    set("YDI", "C:\\FIRM");
    makeTable("arrfile");
    // The pick list under number 31 holds only bill 0000002, U2HOM's B2CS bill.
    addRow({{"ARRNO", Value::str("31")}, {"ARRKEY", Value::str("0000002")}});
    struct Case {
        const char* choice;
        bool b2b, b2cs;
    };
    // MSALES "0" takes every bill, "1" only the picked ones (so only B2CS appears), and "2" none.
    for (const Case& c : {Case{"0", true, true}, Case{"1", false, true}, Case{"2", false, false}}) {
        SCOPED_TRACE(c.choice);
        set("MSALES", c.choice);
        run();
        const auto j = nlohmann::json::parse(read(out("GSTR1_JSO0430.json")));
        EXPECT_EQ(j.contains("b2b"), c.b2b);
        EXPECT_EQ(j.contains("b2cs"), c.b2cs);
    }
}

TEST_F(Gstr1Run, ReverseChargePurchasesAndAdvancesReceived) {
    set("MHEAD", "1");
    set("YDI", "C:\\FIRM");
    makeTable("pbtemp");
    makeTable("pbills");
    // Adds a purchase header and one line at 1000 taxable; the header total is 1180 for every
    // purchase.
    auto purchase = [](const char* bbn, const char* doc, const char* reverse, long vno, const char* item) {
        sel("pbtemp");
        addRow({{"BBN", Value::str(bbn)},
                {"BDE", Value::str("20240407")},
                {"BSC", Value::str("U2HOM")},
                {"DOCTYPE", Value::str(doc)},
                {"REVERSE", Value::str(reverse)},
                {"VTYPE", Value::str("P")},
                {"VNO", Value::num(static_cast<double>(vno))},
                {"BTOT", Value::num(1180, 2)}});
        sel("pbills");
        addRow({{"BBN", Value::str(bbn)},
                {"ENT", Value::str("001")},
                {"BGC", Value::str("G0001")},
                {"BIC", Value::str(item)},
                {"BQY", Value::num(1)},
                {"GSTBASE", Value::num(1000, 2)}});
    };
    // The reverse-charge purchase appears in B2B under the firm's own GSTIN, as P-12. The ordinary
    // purchase P-13 must not appear at all.
    purchase("0000001", "0", "1", 12, "I0001");  // reverse charge
    purchase("0000002", "0", "0", 13, "I0001");  // an ordinary purchase
    purchase("0000003", "2", "0", 14, "ADV01");  // an advance paid on receipt
    makeTable("arrfile");
    struct Case {
        const char* choice;
        std::vector<const char*> picked;
        bool b2b, at;
    };
    for (const Case& c :
         {Case{"0", {}, true, true}, Case{"1", {"0000003"}, false, true}, Case{"2", {}, false, false}}) {
        SCOPED_TRACE(c.choice);
        set("MPURCH", c.choice);
        sel("arrfile");
        for (const char* k : c.picked) addRow({{"ARRNO", Value::str("32")}, {"ARRKEY", Value::str(k)}});
        run();
        const std::string b2b = read(out("B2B_04.csv"));
        // The firm's GSTIN line, when it appears, must be the first data line right after the
        // heading.
        EXPECT_EQ(b2b.find("\r\n27AAAPD1234D1ZK,"), c.b2b ? b2b.find("\r\n") : std::string::npos) << b2b;
        if (c.b2b) {
            EXPECT_NE(b2b.find(",P-12,07-Apr-2024,1180.00,"), std::string::npos) << b2b;
            EXPECT_NE(b2b.find(",Y,,Regular,,18.00,1000.00,"), std::string::npos) << b2b;
            EXPECT_EQ(b2b.find("P-13"), std::string::npos) << "an ordinary purchase is no supply";
        }
        const std::string at = read(out("AT_04.csv"));
        // The advance paid is in AT at 1000, without tax, whenever purchases are taken.
        EXPECT_EQ(at.find("\r\n27-Maharashtra,,18.00,1000.00,0.00") != std::string::npos, c.at) << at;
        EXPECT_EQ(read(out("DOCS_04.csv")).find("\r\n"), std::string::npos) << "purchases issue no documents";
    }
}

TEST_F(Gstr1Run, WorkTablesIndexesHoldEveryRowInKeyOrderAfterTheRun) {
    for (const char* t : {"gstr1d", "gstr1e", "gstr1t"}) makeTable(t);
    // The index files are made in the firm folder, two on gstr1d and one each on the others, and
    // are left open on their tables.
    const std::string y = kx::folders::ydi() + "\\";
    struct Ix {
        const char *table, *file, *key;
    };
    const Ix indexes[] = {{"gstr1d", "tgstr1d", "MREPORT+SREPORT+SUBPART+SUMMHEAD"},
                          {"gstr1d", "tgstr1dd", "MREPORT+SREPORT+SUBPART+RDATE"},
                          {"gstr1e", "tgstr1e", "MREPORT+SREPORT+BILLDT+BILLNO+TAXRATE"},
                          {"gstr1t", "tgstr1t", "SUMMHEAD"}};
    for (const char* t : {"gstr1d", "gstr1e", "gstr1t"}) {
        sel(t);
        for (const Ix& ix : indexes)
            if (std::string(ix.table) == t) {
                ASSERT_TRUE(xb::dbCreateIndex(y + ix.file, ix.key));
            }
        xb::dbClearIndex();
        for (const Ix& ix : indexes)
            if (std::string(ix.table) == t) {
                ASSERT_TRUE(xb::dbSetIndex(y + ix.file));
            }
    }
    sel("gstr1d");
    // Order 2 is set on gstr1d before the run, and the run must leave it in control.
    xb::dbSetOrder(2);
    // Bills are added out of date and number order, so a sorted index is not sorted by accident.
    sale("0000003", 3, "20240412", "R0000", 300);
    sale("0000001", 1, "20240405", "R0000", 1000);
    sale("0000002", 2, "20240410", "U2HOM", 500);
    sale("0000004", 4, "20240402", "U2HOM", 700);
    run();
    sel("gstr1d");
    EXPECT_EQ(xb::indexOrd(), 2) << "the order in control stays";
    for (const char* t : {"gstr1d", "gstr1e", "gstr1t"}) {
        sel(t);
        ASSERT_GT(xb::lastRec(), 1u) << t;
        int n = 0;
        for (const Ix& ix : indexes) {
            if (std::string(ix.table) != t) continue;
            ++n;
            ASSERT_EQ(xb::ordBagName(n), std::string(ix.file) + ".ntx");
            xb::dbSetOrder(n);
            std::vector<std::string> keys;
            std::set<uint32_t> recs;
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
                // Each key is rebuilt from its index expression on every record. The keys must
                // come out sorted, cover each record once, and each be found again by a seek.
                keys.push_back(xb::evalText(ix.key).s());
                recs.insert(xb::recNo());
            }
            EXPECT_EQ(recs.size(), size_t(xb::lastRec())) << ix.file << ": every row once";
            EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << ix.file;
            for (const std::string& k : keys) EXPECT_TRUE(xb::dbSeek(Value::str(k))) << ix.file << " " << k;
        }
        EXPECT_EQ(xb::ordCount(), n) << t;
    }
}

TEST_F(Gstr1Run, WorkTablesHoldTheRowsTheListAndTheKeysMetOnce) {
    for (const char* t : {"gstr1d", "gstr1e", "gstr1t"}) makeTable(t);
    sale("0000001", 1, "20240405", "R0000", 1000);
    sale("0000002", 2, "20240410", "U2HOM", 500);
    run();
    // Maps each section and part to the COL1 value of every gstr1d row, to count rows per section.
    std::map<std::string, std::vector<std::string>> d;  // section + part -> COL1 of each row
    sel("gstr1d");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        EXPECT_EQ(xb::fieldGet("MREPORT").s(), "GSTR1");
        d[xb::alltrim(xb::fieldGet("SREPORT").s()) + "/" + xb::alltrim(xb::fieldGet("SUBPART").s())].push_back(
            xb::alltrim(xb::fieldGet("COL1").s()));
        if (xb::fieldGet("SREPORT").s() == "B2B  " && xb::fieldGet("SUBPART").s() == "DLINE") {
            // COL12 holds the taxable value right-aligned in 13 characters.
            EXPECT_EQ(xb::fieldGet("COL12").s().substr(0, 13), "      1000.00");
            EXPECT_EQ(xb::alltrim(xb::fieldGet("BGSTIN").s()), "27AABCS1429B1ZU");
            EXPECT_EQ(xb::fieldGet("RDATE").s(), "20240405");
        }
        if (xb::fieldGet("SUBPART").s() == "HEADE") {
            EXPECT_EQ(xb::alltrim(xb::fieldGet("SUMMHEAD").s()), "03");
        }
    }
    EXPECT_EQ(d["B2B/DLINE"], (std::vector<std::string>{"27AABCS1429B1ZU"}));
    EXPECT_EQ(d["B2B/HEADE"].size(), 1u);
    // The unregistered bill forms one B2CS line with OE in COL1.
    EXPECT_EQ(d["B2CS/DLINE"], (std::vector<std::string>{"OE"}));
    EXPECT_EQ(d["DOCS/DLINE"].size(), 1u);
    std::map<std::string, double> taxable;
    sel("gstr1e");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        taxable[xb::alltrim(xb::fieldGet("SREPORT").s())] += xb::fieldGet("TAXABLE").n();
    EXPECT_DOUBLE_EQ(taxable["B2CS"], 500);
    // HSN sums both bills, 1000 + 500, while B2CS has only U2HOM's 500.
    EXPECT_DOUBLE_EQ(taxable["HSN"], 1500);
    std::set<std::string> keys;
    sel("gstr1t");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) keys.insert(xb::alltrim(xb::fieldGet("SUMMHEAD").s()));
    EXPECT_TRUE(keys.count("R0000"));
}

TEST_F(Gstr1Run, UnregisteredPartyWithGstinStopsBeforeAnyFile) {
    // U2HOM is unregistered but now has a GSTIN, so the run refuses before writing any file and
    // the out folder stays empty.
    gstin("U2HOM", "27AAAAA0000A1Z5");
    sale("0000001", 1, "20240405", "U2HOM", 1000);
    const std::string said = run();
    EXPECT_NE(said.find("Unregistered with GSTIN"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(dir_ / "out"));
}

TEST_F(Gstr1Run, MissingPartyGivesEmptyCells) {
    // The bill's party code has no party record. The files are still written, with empty cells
    // where party data would go.
    sale("0000001", 1, "20240405", "ZZZZZ", 1000);
    set("MHEAD", "1");
    run();
    EXPECT_NE(read(out("HSN_04.csv")).find("\r\n"), std::string::npos);
    EXPECT_NE(read(out("DOCS_04.csv")).find("Invoices for outward supply"), std::string::npos);
}

TEST_F(Gstr1Run, WorkbookConverterFailureKeepsTheCsvFiles) {
    set("MHEAD", "0");
    sale("0000001", 1, "20240405", "R0000", 1000);
    struct Case {
        const char* what;
        std::string script;  // "" none installed
    };
    // The missing case installs nothing. A failed conversion is named in the run's message, and
    // every section CSV is kept.
    for (const Case& c : {Case{"missing", ""}, Case{"ends with 1", "exit 1"}}) {
        SCOPED_TRACE(c.what);
        if (!c.script.empty()) install("sextant", c.script);
        const std::string said = run();
        EXPECT_NE(said.find("sextant.exe failed"), std::string::npos) << said;
        EXPECT_EQ(sectionFiles().size(), kx::gstr1Sections().size());
    }
}

TEST_F(Gstr1Run, WorkbookHoldsASheetPerSectionWithNumbersAsNumbers) {
    set("MHEAD", "0");
    install("sextant");
    sale("0000001", 1, "20240405", "R0000", 1000);
    run();
    ASSERT_TRUE(fs::exists(out("GSTR1_04.xlsx")));
    // After the workbook is made, the section CSV files are removed but the bill-wise list stays.
    EXPECT_TRUE(sectionFiles().empty());
    EXPECT_TRUE(fs::exists(out("SECTNR1_04.csv")));
    EXPECT_NE(read(dir_ / "standin.log").find("sextant\tC:\\OUT|04|GSTR1"), std::string::npos);
    // Prints the sheet names, then a few cells of the first sheet, using repr so numbers and text
    // can be told apart.
    const std::string py =
        "import openpyxl,sys\n"
        "b=openpyxl.load_workbook(sys.argv[1])\n"
        "print(','.join(b.sheetnames))\n"
        "s=b['b2b, sez, de']\n"
        "print(s.cell(1,1).value, repr(s.cell(5,5).value), s.cell(5,1).value, repr(s.cell(3,1).value))\n";
    std::ofstream(dir_ / "read.py") << py;
    const std::string cmd = "/usr/bin/python3 " + (dir_ / "read.py").string() + " " + out("GSTR1_04.xlsx").string() +
                            " > " + (dir_ / "read.txt").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string got = read(dir_ / "read.txt");
    EXPECT_EQ(
        got.substr(0, got.find('\n')),
        "b2b, sez, de,b2ba,b2cl,b2cla,b2cs,b2csa,cdnr,cdnra,cdnur,cdnura,exp,expa,at,ata,atadj,atadja,exemp,hsn,docs");
    // The summary row must hold the total 1180 as a number next to the GSTIN and the count 1.
    EXPECT_NE(got.find("Summary For B2B 1180 27AABCS1429B1ZU 1"), std::string::npos) << got;
}

}  // namespace

namespace {

TEST_F(Gstr1Run, EditionKRepairsMarkedLinesUnderTheirLocks) {
    bill("0000001", "20240405", "R0000", "0", 1180, {}, "1", "");
    sel("bills");
    // The first line is marked with HID "1" and has no GSTBASE or IGST. The second line is
    // unmarked and has IGST 1.
    addRow({{"BBN", Value::str("0000001")},
            {"BGC", Value::str("G0001")},
            {"BIC", Value::str("I0001")},
            {"BAT", Value::num(900, 2)},
            {"TAXB", Value::num(100, 2)},
            {"HID", Value::str("1")}});
    addRow({{"BBN", Value::str("0000001")},
            {"BGC", Value::str("G0001")},
            {"BIC", Value::str("I0001")},
            {"BAT", Value::num(500, 2)},
            {"GSTBASE", Value::num(500, 2)},
            {"IGST", Value::num(1, 2)}});
    struct Case {
        const char* edition;
        double base, igst;  // of the marked line after the run
    };
    // Edition A runs first and must leave the marked line alone; only then does K repair it.
    // Reversing the cases would let K's repair hide A's.
    for (const Case& c : {Case{"A", 0, 0}, Case{"K", 1000, 180}}) {
        SCOPED_TRACE(c.edition);
        set("MVL", c.edition);
        run();
        sel("bills");
        xb::dbGoTo(1);
        EXPECT_DOUBLE_EQ(xb::fieldGet("GSTBASE").n(), c.base);
        // The repair gives base 1000 and IGST 180, which is 18% of 1000, the rate of G0001.
        EXPECT_DOUBLE_EQ(xb::fieldGet("IGST").n(), c.igst);
        xb::dbGoTo(2);
        EXPECT_DOUBLE_EQ(xb::fieldGet("IGST").n(), 1) << "an unmarked line stays as it is";
    }
}

}  // namespace

namespace {

// Two nodes make the return of edition K at once while a third edits the same lines: every
// marked line is repaired once, and none of the other node's edits is lost.
TEST_F(Gstr1Run, EditionKRepairOnSeveralNodesAtOnce) {
    const int bills = 12;
    for (int i = 1; i <= bills; ++i) {
        // Eight bytes hold the seven-digit key and its terminating zero.
        char bbn[8];
        std::snprintf(bbn, sizeof bbn, "%07d", i);
        bill(bbn, "20240405", "R0000", "0", 1180, {}, "1", "");
        sel("bills");
        addRow({{"BBN", Value::str(bbn)},
                {"BGC", Value::str("G0001")},
                {"BIC", Value::str("I0001")},
                {"BAT", Value::num(900, 2)},
                {"TAXB", Value::num(100, 2)},
                {"HID", Value::str("1")}});
    }
    for (const char* d : {"out0", "out1"}) fs::create_directories(dir_ / d);
    // Every area is closed so each node opens its own tables, with indexes, through open().
    xb::dbCloseAll();
    auto open = [](const std::string& name) {
        // An ASSERT failing here returns only from the lambda, not from the test.
        ASSERT_TRUE(xb::dbUseArea(true, "C:\\FIRM\\" + name, name, 1)) << name;
        for (const auto& ix : kxtest::tableIndexes(name)) ASSERT_TRUE(xb::dbSetIndex("C:\\FIRM\\" + ix.first));
        xb::dbSetOrder(1);
    };
    kxtest::runNodes(
        3,
        [&](int) {
            for (const char* t : {"master", "customer", "product", "area", "btemp", "bills", "gstr1h"}) open(t);
            set("MVL", "K");
        },
        [&](int n) {
            // Nodes 0 and 1 each make the return three times into their own folder, out0 or out1,
            // repairing the marked lines under record locks.
            if (n < 2) {
                for (int round = 0; round < 3; ++round)
                    kx::GSTR1("C:\\OUT" + std::to_string(n), "20240401", "20240430");
                return;
            }
            // The third node counts each line's quantity up, a record lock for each write.
            for (int round = 1; round <= 20; ++round) {
                xb::dbSelectArea(std::string_view("bills"));
                for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
                    while (!xb::rLock()) ::usleep(500);
                    xb::fieldPut("BQY", Value::num(xb::fieldGet("BQY").n() + 1));
                    xb::dbCommit();
                    xb::dbRUnlock(xb::recNo());
                }
            }
        });
    // The areas are reopened after the nodes are done, because they were closed before the nodes
    // ran.
    open("bills");
    int seen = 0;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(), ++seen) {
        SCOPED_TRACE(xb::recNo());
        EXPECT_DOUBLE_EQ(xb::fieldGet("GSTBASE").n(), 1000);
        EXPECT_DOUBLE_EQ(xb::fieldGet("IGST").n(), 180);
        // The rows start with no BQY, so 20 rounds must leave exactly 20. Any overwrite by a
        // repairing node would show as a lower count.
        EXPECT_DOUBLE_EQ(xb::fieldGet("BQY").n(), 20) << "an edit of the other node was lost";
    }
    EXPECT_EQ(seen, bills);
}

}  // namespace

namespace {

// A firm of its own with a bill of every kind in April 2025: B2B within the state (with an advance
// adjusted and a nil-rated line) and across, B2CL between one and two and a half lakh, B2CS with
// an exempt line, an export with IGST, the amendment of a March invoice, a credit note against the
// B2CL bill in the invoices' series, and an advance received.
class Gstr1April : public Gstr1Run {
protected:
    void SetUp() override {
        Gstr1Run::SetUp();
        // DATE1 and DATE2 span the financial year from April 2025 to March 2026.
        xb::assignMemvar("DATE1", Value::date(xb::dateEncode(2025, 4, 1)));
        xb::assignMemvar("DATE2", Value::date(xb::dateEncode(2026, 3, 31)));
        makeTable("sysfirm");
        // Each state's letter is stored with the name and code. The place of supply is taken from
        // a party's DIST letter.
        for (const auto& [letter, code, name] : {std::tuple{"R", "27", "MAHARASHTRA"},
                                                 std::tuple{"K", "29", "KARNATAKA"}, std::tuple{"G", "24", "GUJARAT"}})
            addRow(
                {{"VN", Value::str(std::string("x") + letter)}, {"VV", Value::str(name)}, {"CHB", Value::str(code)}});
        goodsHead("G0008", "1", "X0008");  // exempt, group "8"
        taxHead("X0008", 0, "0", "8");
        // Parties of other states: the state letter of their account.
        for (const auto& [code, type, letter] : {std::tuple{"R0029", "1", "K"}, std::tuple{"U0024", "5", "G"}}) {
            // Only type "1" parties get a date. R0029 is the registered Karnataka buyer and U0024
            // the unregistered Gujarat buyer.
            party(code, type, *type == '1' ? "20170701" : "");
            xb::dbGoTo(xb::lastRec());
            ASSERT_TRUE(xb::rLock());
            xb::fieldPut("DIST", Value::str(letter));
            xb::dbCommit();
            xb::dbUnlock();
        }
        gstin("R0029", "29AAFCK5017M1Z7");
        party("X0001", "5", "");
        // The items' HSN codes and units.
        sel("area");
        for (const auto& [key, code, text] :
             {std::tuple{"%0001", "84713010", "PORTABLE COMPUTERS"},
              std::tuple{"%0002", "84716060", "INPUT UNITS (KEYBOARDS, MICE) AND PARTS THEREOF"},
              std::tuple{"%0003", "07019000", "POTATOES"}, std::tuple{"%0004", "04011000", "MILK"}})
            addRow({{"ACE", Value::str(key)}, {"ANE", Value::str(code)}, {"ANE1", Value::str(text)}});
        sel("product");
        // Every existing product gets the first HSN code and NOS, before the three new items get
        // their own codes.
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            ASSERT_TRUE(xb::rLock());
            xb::fieldPut("HSNCODE", Value::str("%0001"));
            xb::fieldPut("UQC", Value::str("NOS"));
            xb::dbCommit();
            xb::dbUnlock();
        }
        for (const auto& [item, hsn] :
             {std::pair{"I0002", "%0002"}, std::pair{"N0001", "%0003"}, std::pair{"E0001", "%0004"}})
            addRow({{"IIC", Value::str(item)},
                    {"PBASE", Value::str("0")},
                    {"HSNCODE", Value::str(hsn)},
                    {"UQC", Value::str("NOS")}});
        struct L {
            const char *head, *item;
            double taxable, igst, cgst;
        };
        auto sale = [&](const char* bbn, long no, const char* date, const char* partyCode, const char* doc,
                        const std::vector<L>& lines, const char* supply = "1", const char* ref = "") {
            double total = 0;
            // For bill 1, the lines give 10000 + 2·900, 1000 + 2·90 and 500, so the bill total is
            // 13480.
            for (const L& l : lines) total += l.taxable + l.igst + 2 * l.cgst;
            bill(bbn, date, partyCode, doc, total, {}, supply, ref);
            sel("btemp");
            ASSERT_TRUE(xb::rLock());
            xb::fieldPut("BTI", Value::str("A"));
            xb::fieldPut("BNK", Value::num(static_cast<double>(no)));
            xb::dbCommit();
            xb::dbUnlock();
            sel("bills");
            for (const L& l : lines)
                addRow({{"BBN", Value::str(bbn)},
                        {"BGC", Value::str(l.head)},
                        {"BIC", Value::str(l.item)},
                        {"BQY", Value::num(l.taxable < 0 ? -1 : 1)},
                        {"GSTBASE", Value::num(l.taxable, 2)},
                        {"IGST", Value::num(l.igst, 2)},
                        {"CGST", Value::num(l.cgst, 2)},
                        {"SGST", Value::num(l.cgst, 2)}});
        };
        // The March invoice A-90 is the one that bill 6 amends.
        sale("0000090", 90, "20250320", "R0000", "0", {{"G0001", "I0001", 8000, 0, 720}});
        sale("0000001", 1, "20250405", "R0000", "0",
             {{"G0001", "I0001", 10000, 0, 900}, {"G0001", "ADV01", 1000, 0, 90}, {"G0007", "N0001", 500, 0, 0}});
        sale("0000002", 2, "20250407", "R0029", "0", {{"G0001", "I0002", 20000, 3600, 0}});
        sale("0000003", 3, "20250410", "U0024", "0", {{"G0001", "I0001", 150000, 27000, 0}});
        sale("0000004", 4, "20250412", "U2HOM", "0", {{"G0001", "I0001", 5000, 0, 450}, {"G0008", "E0001", 800, 0, 0}});
        sale("0000005", 5, "20250415", "X0001", "0", {{"G0001", "I0001", 50000, 9000, 0}}, "2");
        // The port, shipping bill number and date go onto the export bill, which is the btemp
        // record the last sale left current.
        sel("btemp");
        ASSERT_TRUE(xb::rLock());
        xb::fieldPut("ROADP", Value::str("INNSA1"));
        xb::fieldPut("BON", Value::str("1234567"));
        xb::fieldPut("BMD", Value::str("20250416"));
        xb::dbCommit();
        xb::dbUnlock();
        sale("0000006", 6, "20250418", "R0000", "3", {{"G0001", "I0001", 9000, 0, 810}}, "1", "0000090");
        // A credit note of -10000 with IGST -1800 against the B2CL bill, in the invoices' own
        // series.
        sale("0000007", 7, "20250420", "U0024", "1", {{"G0001", "I0001", -10000, -1800, 0}}, "1", "0000003");
        // The advance received on the 2nd.
        set("YDI", "C:\\FIRM");
        makeTable("pbtemp");
        makeTable("pbills");
        // The received advance has an ADV01 line of 1000 on a type "2" document, feeding AT at
        // 1000.
        addRow({{"BBN", Value::str("0000001")},
                {"ENT", Value::str("001")},
                {"BGC", Value::str("G0001")},
                {"BIC", Value::str("ADV01")},
                {"BQY", Value::num(1)},
                {"GSTBASE", Value::num(1000, 2)}});
        sel("pbtemp");
        addRow({{"BBN", Value::str("0000001")},
                {"BDE", Value::str("20250402")},
                {"BSC", Value::str("R0000")},
                {"DOCTYPE", Value::str("2")},
                {"VTYPE", Value::str("R")},
                {"VNO", Value::num(1)},
                {"BTOT", Value::num(1180, 2)}});
    }
    // Makes the April 2025 return into C:\OUT; whether files are JSON or CSV follows MHEAD.
    void april_csv() { kx::GSTR1("C:\\OUT", "20250401", "20250430"); }
    nlohmann::json april() {
        april_csv();
        return nlohmann::json::parse(read(out("GSTR1_JSO0430.json")));
    }
};

TEST_F(Gstr1April, JsonEqualsTheExpectedDocumentAndValidatesAgainstTheSchema) {
    // The whole document must match the stored expected JSON exactly, including order within
    // arrays.
    const nlohmann::json got = april();
    std::ifstream in(std::string(KX_SOURCE_DIR) + "/tests/unit/returns/gstr1_april.json");
    const nlohmann::json want = nlohmann::json::parse(in);
    EXPECT_EQ(got, want) << got.dump(1);

    // Every document number as the portal takes it.
    const std::regex rule("^[A-Za-z0-9][A-Za-z0-9/-]{0,15}$");
    // Walks every object and array, checking each member that holds a document number, at any
    // depth.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
        if (j.is_object())
            for (const auto& [k, v] : j.items()) {
                if (k == "inum" || k == "nt_num" || k == "oinum" || k == "ont_num" || k == "from" || k == "to") {
                    EXPECT_TRUE(std::regex_match(v.get<std::string>(), rule)) << k << " " << v;
                }
                walk(v);
            }
        if (j.is_array())
            for (const auto& v : j) walk(v);
    };
    walk(got);

    // The portal's layout, as a JSON Schema, read by Debian's python3-jsonschema.
    const std::string py =
        "import json, sys\n"
        "from decimal import Decimal\n"
        "import jsonschema\n"
        "schema = json.load(open(sys.argv[1]), parse_float=Decimal)\n"
        "doc = json.load(open(sys.argv[2]), parse_float=Decimal)\n"
        "errs = list(jsonschema.Draft202012Validator(schema).iter_errors(doc))\n"
        "for e in errs: print('/'.join(map(str, e.path)), e.message)\n"
        "sys.exit(1 if errs else 0)\n";
    std::ofstream(dir_ / "validate.py") << py;
    const std::string cmd = "/usr/bin/python3 " + (dir_ / "validate.py").string() + " " + KX_SOURCE_DIR +
                            "/tests/unit/returns/gstr1.schema.json " + out("GSTR1_JSO0430.json").string() + " > " +
                            (dir_ / "validate.txt").string() + " 2>&1";
    // A non-zero exit means the schema found errors; those errors are printed to validate.txt and
    // shown with the failure.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << read(dir_ / "validate.txt");
}

// The files of the amendment and advance sections read back as CSV: the offline tool's heading and
// as many cells on every line; a section the firm's data does not feed has its heading alone.
TEST_F(Gstr1April, AmendmentAndAdvanceFilesReadBackAsCsv) {
    set("MHEAD", "1");
    april_csv();
    const std::string py =
        "import csv, sys\n"
        "for name, path in zip(sys.argv[1::2], sys.argv[2::2]):\n"
        "    rows = list(csv.reader(open(path, newline='')))\n"
        "    print(name, len(rows) - 1, sorted(set(len(r) for r in rows)), '|'.join(rows[0]))\n";
    std::ofstream(dir_ / "read.py") << py;
    std::string cmd = "/usr/bin/python3 " + (dir_ / "read.py").string();
    for (const char* s : {"B2BA", "B2CLA", "B2CSA", "CDNRA", "CDURA", "EXPA", "AT", "ATA", "ATADJ", "AADJA"})
        cmd += std::string(" ") + s + " " + out(std::string(s) + "_04.csv").string();
    cmd += " > " + (dir_ / "read.txt").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string got = read(dir_ / "read.txt");
    // Each heading-only section has 0 rows. Only the start of its heading is compared, and a
    // single cell count shows every line has as many cells as the heading.
    const char* want[] = {
        "B2BA 1 [15] GSTIN/UIN of Recipient|Receiver Name|Original Invoice Number|Original Invoice date|Revised "
        "Invoice Number|Revised Invoice date|Invoice Value|Place Of Supply|Reverse Charge|Applicable % of Tax "
        "Rate|Invoice Type|E-Commerce GSTIN|Rate|Taxable Value|Cess Amount",
        "B2CLA 0 [11] Original Invoice Number|",
        "B2CSA 0 [9] Financial Year|Original Month|",
        "CDNRA 0 [15] GSTIN/UIN of Recipient|Receiver Name|Original Note Number|Original Note Date|Revised Note "
        "Number|Revised Note Date|Note Type|Place Of Supply|Reverse Charge|Note Supply Type|Note Value|Applicable % "
        "of Tax Rate|Rate|Taxable Value|Cess Amount",
        "CDURA 0 [12] UR Type|Original Note Number|Original Note Date|Revised Note Number|Revised Note Date|Note "
        "Type|Place Of Supply|Note Value|Applicable % of Tax Rate|Rate|Taxable Value|Cess Amount",
        "EXPA 0 [12] Export Type|Original Invoice Number|Original Invoice date|Revised Invoice Number|Revised Invoice "
        "date|Invoice Value|Port Code|Shipping Bill Number|Shipping Bill Date|Rate|Taxable Value|Cess Amount",
        "AT 1 [5] Place Of Supply|Applicable % of Tax Rate|Rate|Gross Advance Received|Cess Amount",
        "ATA 0 [7] Financial Year|",
        "ATADJ 1 [5] Place Of Supply|Applicable % of Tax Rate|Rate|Gross Advance Adjusted|Cess Amount",
        "AADJA 0 [7] Financial Year|",
    };
    for (const char* w : want) EXPECT_NE(got.find(w), std::string::npos) << w << "\n" << got;
    const std::string at = read(out("AT_04.csv"));
    EXPECT_NE(at.find("\r\n27-"), std::string::npos) << at;  // the place of supply, however the state is spelt
    EXPECT_NE(at.find(",,18.00,1000.00,0.00"), std::string::npos) << "the advance without its tax: " << at;
    // Documents issued are whole numbers.
    const std::string docs = read(out("DOCS_04.csv"));
    // Invoices A-1 to A-5 are five documents with none cancelled. The credit note A-7 has a range
    // of its own, although it shares the series.
    EXPECT_NE(docs.find("\r\nInvoices for outward supply,A-1,A-5,5,0"), std::string::npos) << docs;
    EXPECT_NE(docs.find("\r\nCredit Note,A-7,A-7,1,0"), std::string::npos) << docs;
}

// Invoices and notes sharing a series have their own ranges; a cancelled invoice (kept with its
// number and no amount) is counted as cancelled.
TEST_F(Gstr1April, DocumentsIssuedCountACancelledInvoice) {
    // Setting the total of bill 0000002 to zero keeps its number but makes it count as cancelled.
    sel("btemp");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (xb::fieldGet("BBN").s() == "0000002") {
            ASSERT_TRUE(xb::rLock());
            xb::fieldPut("BTOT", Value::num(0, 2));
            xb::dbCommit();
            xb::dbUnlock();
        }
    const nlohmann::json got = april();
    EXPECT_EQ(
        got["doc_issue"]["doc_det"][0]["docs"][0],
        nlohmann::json::parse(R"({"num": 1, "from": "A-1", "to": "A-5", "totnum": 5, "cancel": 1, "net_issue": 4})"));
    EXPECT_EQ(got["doc_issue"]["doc_det"][2]["docs"][0]["from"], "A-7");
    // With the cancelled Karnataka bill gone, B2B holds one recipient.
    EXPECT_EQ(got["b2b"].size(), 1u) << "a cancelled invoice is in no other section";
}

}  // namespace
