// The challan-bills statement on the demo firm with its saved bills: challan links written into
// nara1, gathered, cancelled and printed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "billing/tablesets.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "print/section.h"
#include "reports/challans.h"
#include "reports/goods_receipt.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/term/headless.h"
#include "runtime/value/settings.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "screen/screen_harness.h"
#include "support/demo_firm.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;
namespace rs = kx::rs;
namespace ch = kx::challans;

// Fixture on the demo firm with its saved bills: it adds a headless terminal, opens the sale
// tables and nara1 when nara1 is not already open, and declares the print run state before giving
// its variables values. The printer target is given as a drive path; the tests read its output
// back from the firm root, so "C:\printer.out" is found as root / "printer.out".
class Challans : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        // Set before DemoFirm::SetUp so that the base setup sees it.
        withSavedBills = true;
        DemoFirm::SetUp();
        // A failed ASSERT in the base SetUp only returns from that SetUp, so stop here rather than
        // build on a half-made firm.
        if (HasFatalFailure()) return;
        term = std::make_unique<xb::HeadlessTerminal>();
        std::string why;
        ASSERT_TRUE(kx::openSaleTables(&why)) << why;
        // areaOf gives 0 for an alias that is not open. Opening only in that case avoids a second
        // area under the same alias.
        if (!xb::areaOf("nara1")) open("nara1");
        // The run-state variables must be declared before the set calls below can give them
        // values.
        kx::declarePrintRunState();
        rs::F_ASKPRN.set(Value::str("0"));
        rs::PRNTYPE.set(Value::str("0"));
        rs::PCONTROL.set(Value::str("1"));
        rs::MPRINTER.set(Value::str("C:\\printer.out"));
    }
    void TearDown() override {
        // Puts the global output state back on the screen and console, so the next test does not
        // print into this test's files. The terminal is released before the base teardown runs.
        xb::closePrinterFiles();
        xb::setPrint(false);
        xb::setDevice("SCREEN");
        xb::setConsole(true);
        term.reset();
        DemoFirm::TearDown();
    }
    // The key of the saved bill numbered number.
    static std::string billKey(int number) {
        // Linear scan of btemp that leaves btemp selected. It returns the BBN of the first row
        // whose BNK equals number, or an empty string when none does, which the tests reject with
        // ASSERT_FALSE(empty()).
        xb::dbSelectArea(std::string_view("btemp"));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (xb::fieldGet("BNK").n() == number) return xb::fieldGet("BBN").s();
        return {};
    }
    static void link(long number, const std::string& bbn) {
        // ASSERT in a void helper only returns from the helper; the calling test goes on, with the
        // failure recorded.
        ASSERT_TRUE(xb::dbSelectArea(std::string_view("nara1")));
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("BBN", Value::str(bbn));
        xb::fieldPut("BDC", Value::str("99"));
        // The challan number is stored offset by a million as text, so challan 101 is kept as
        // "1000101". links() matches on the same form.
        xb::fieldPut("BOA", Value::str(std::to_string(1000000 + number)));
        xb::dbCommit();
        xb::dbUnlock();
    }
    // The live link rows of a challan number.
    static int links(long number) {
        // Deleted rows are skipped, so a cancel that deletes a row and writes another would still
        // count as one.
        xb::dbSelectArea(std::string_view("nara1"));
        int n = 0;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && xb::fieldGet("BDC").s() == "99" &&
                xb::alltrim(xb::fieldGet("BOA").s()) == std::to_string(1000000 + number))
                ++n;
        return n;
    }
    std::unique_ptr<xb::HeadlessTerminal> term;
};

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // A file that is missing or unreadable yields an empty string. The dialog tests rely on this
    // when they expect printed() to be "" because nothing was written.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// 101 and 103 billed, 102 without a link, 104 cancelled, 105's bill erased.
TEST_F(Challans, BilledUnbilledCancelledAndErased) {
    // Keys of the first two saved bills. A challan links to a bill as "s" plus that key, and
    // gather reports the key without the prefix.
    const std::string first = billKey(1), second = billKey(2);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    link(101, "s" + first);
    link(103, "s" + second);
    link(104, "CAN");
    // A link to a bill key that no saved bill has. gather still reports the key ("9999999"), but
    // the print shows that challan as cancelled.
    link(105, "s9999999");

    // One row per challan number in the range, 101 to 105 giving five rows. 102 has no link row
    // and comes back as "NOT".
    std::vector<ch::Row> rows = ch::gather(101, 105);
    ASSERT_EQ(rows.size(), 5u);
    const std::string want[] = {xb::alltrim(first), "NOT", xb::alltrim(second), "CAN", "9999999"};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].number, long(101 + i));
        EXPECT_EQ(xb::alltrim(rows[i].bill), want[i]) << rows[i].number;
    }

    // The print changes the vector it is given: the challan with the erased bill leaves with bill
    // "CAN", while its nara1 row is untouched, as links(105) shows below.
    ch::print(rows, 101, 105, "C:\\CHALLAN.TXT");
    EXPECT_EQ(rows[4].bill, "CAN");  // the erased bill's challan, in the work rows only
    const std::string out = readAll(root / "challan.txt");
    EXPECT_NE(out.find("Challans-Bills stmt:Challan: 101 To 105"), std::string::npos) << out;
    EXPECT_NE(out.find("102     NOT BILLED**********************"), std::string::npos) << out;
    EXPECT_NE(out.find("104     CANCELLED**********************"), std::string::npos) << out;
    EXPECT_NE(out.find("105     CANCELLED**********************"), std::string::npos) << out;
    EXPECT_EQ(out.find("101     CANCELLED"), std::string::npos) << out;
    // The statement's rule line is 79 dashes.
    EXPECT_NE(out.find(std::string(79, '-')), std::string::npos) << out;
    EXPECT_EQ(links(105), 1);  // the print writes nothing

    // Cancelling 102 writes one link row; again, none more; a billed challan is refused.
    EXPECT_TRUE(ch::cancel(102));
    EXPECT_EQ(links(102), 1);
    EXPECT_TRUE(ch::cancel(102));
    EXPECT_EQ(links(102), 1);
    EXPECT_FALSE(ch::cancel(101));
    EXPECT_EQ(links(101), 1);
    EXPECT_EQ(ch::gather(102, 102).at(0).bill, "CAN");
}

// Two purchase bills on two dates with their transport details and a tax form, page eject on each
// date: each date's sheet starts at page 1 under its own heading, three rows a bill.
TEST_F(Challans, GoodsReceiptSheetsByDate) {
    // Appends one row to the given alias, commits it and unlocks it. On a failed select or append,
    // the ASSERT leaves only the lambda.
    auto append = [](const char* alias, const std::vector<std::pair<const char*, Value>>& fields) {
        ASSERT_TRUE(xb::dbSelectArea(std::string_view(alias)));
        ASSERT_TRUE(xb::dbAppend());
        for (const auto& [f, v] : fields) xb::fieldPut(f, v);
        xb::dbCommit();
        xb::dbUnlock();
    };
    if (!xb::areaOf("area")) open("area");
    if (!xb::areaOf("sysfirm")) open("sysfirm");
    // Two area rows, one named as a place and one as a carrier, both expected in the sheet. The
    // sysfirm row under "6Q" gives the form name that the nara1 link below brings into the print.
    append("area", {{"ACE", Value::str("zQ001")}, {"ANE", Value::str("SURAT")}});
    append("area", {{"ACE", Value::str("zQ002")}, {"ANE", Value::str("SPEED CARRIERS")}});
    append("sysfirm", {{"VN", Value::str("6Q")}, {"VV", Value::str("FORM-Q")}});
    ASSERT_TRUE(xb::dbSelectArea(std::string_view("btemp")));
    xb::dbGoTop();
    // BDE is kept as "yyyymmdd". The two sheet dates reuse its year and month with days 10 and 11,
    // so "20250407" gives "20250410" and "20250411".
    const std::string day = xb::fieldGet("BDE").s();  // a date of the demo year
    ASSERT_EQ(day.size(), 8u);
    const std::string first = day.substr(0, 6) + "10", second = day.substr(0, 6) + "11";
    struct Bill {
        const char *key, *series;
        double number, total;
        std::string date;
    };
    // One bill on the first date and two on the second. Series "B" with number 12 prints as "
    // B-12", while series "%%" prints the bare number, "     13".
    for (const Bill& b : {Bill{"Q000001", "B", 12, 1500, first}, Bill{"Q000002", "%%", 13, 250.5, second},
                          Bill{"Q000003", "%%", 14, 99, second}}) {
        append("pbtemp", {{"BBN", Value::str(b.key)},
                          {"BDE", Value::str(b.date)},
                          {"BSC", Value::str("S0002")},
                          {"BNK", Value::num(b.number)},
                          {"BNK2", Value::str(b.series)},
                          {"BNK1", Value::str(b.date)},
                          {"BTOT", Value::num(b.total, 2)},
                          {"Q1", Value::str("zQ001")},
                          {"Q11", Value::str("zQ002")},
                          {"Q3", Value::str("GR-778")},
                          {"Q4", Value::str(b.date)},
                          {"Q12", Value::str("RECEIVED IN GOOD ORDER")}});
    }
    // A BDC "6Q" link on the first bill only, so ":FORM-Q" is expected exactly once.
    append("nara1", {{"BBN", Value::str("xQ000001")}, {"BDC", Value::str("6Q")}});
    kx::goods_receipt::Options o;
    o.from = first;
    o.to = second;
    // With an eject on each date, each date's sheet restarts at page 1. Two dates give two "Page:
    // 1" and no "Page: 2".
    o.dayEject = true;
    o.file = "C:\\GOODS.TXT";
    kx::goods_receipt::print(o);
    const std::string out = readAll(root / "goods.txt");
    auto count = [&](const std::string& t) {
        int n = 0;
        for (size_t at = out.find(t); at != std::string::npos; at = out.find(t, at + 1)) ++n;
        return n;
    };
    // Turns "yyyymmdd" into "dd/mm/yyyy", for example "20250410" into "10/04/2025".
    auto slashed = [](const std::string& d) { return d.substr(6, 2) + "/" + d.substr(4, 2) + "/" + d.substr(0, 4); };
    EXPECT_EQ(count(" DAILY GOODS RECEIPT SHEET Dated:" + slashed(first)), 1) << out;
    EXPECT_EQ(count(" DAILY GOODS RECEIPT SHEET Dated:" + slashed(second)), 1) << out;
    EXPECT_EQ(count("Page: 1"), 2) << out;
    EXPECT_EQ(count("Page: 2"), 0) << out;
    for (const char* t : {"   B-12", "     13", "1500.00", "250.50", "SURAT", "SPEED CARRIERS", "GR-778",
                          "RECEIVED IN GOOD ORDER", ":FORM-Q"})
        EXPECT_NE(out.find(t), std::string::npos) << t << "\n" << out;
    EXPECT_EQ(count(":FORM-Q"), 1) << out;
    // The transport reference is printed once for each of the three bills.
    EXPECT_EQ(count("GR-778"), 3) << out;  // once a bill
}

// The statement's dialog through its keys: each refusal, Esc one field back and out from the
// first, "P" prints, "V" views and cancels, another answer ends with nothing written.
class ChallanDialog : public Challans {
protected:
    void SetUp() override {
        Challans::SetUp();
        if (HasFatalFailure()) return;
        // The fixture's own headless terminal is dropped first, so that the harness's terminal is
        // the one that receives the keys.
        term.reset();  // the harness's terminal takes the keys
        xb::settings().eventMask = xb::INKEY_ALL;
        // One billed challan, 101. rows records nara1's row count after it, so each case can check
        // that nothing was appended.
        link(101, "s" + billKey(1));
        xb::dbSelectArea(std::string_view("nara1"));
        rows = xb::lastRec();
    }
    bool dialog(const std::vector<kxtest::Answer>& answers) {
        // Runs the statement program with the scripted answers and returns the harness's result.
        // keysLeft() and stoppedAt() then show how far the script got.
        return h.run(answers, [] { kx::challans::MRPRG6(); });
    }
    std::string printed() const { return readAll(root / "printer.out"); }
    // Dates shown with the century; the date of the demo year's first bill ("yyyymmdd").
    static std::string firstBillDay() {
        // Changes the global settings for the rest of the test: dates are shown and typed as
        // dd/mm/yyyy, which is why the goods-receipt tests type dates as "ddmmyyyy".
        xb::settings().century = true;
        xb::settings().dateFormat = "dd/mm/yyyy";
        xb::dbSelectArea(std::string_view("btemp"));
        xb::dbGoTop();
        return xb::fieldGet("BDE").s();
    }
    // The firm tables closed, as the reports program starts without them.
    static void closeTables(std::initializer_list<const char*> aliases) {
        // Asserts that each alias is open before closing it, so a table that was already closed
        // fails the test here.
        for (const char* alias : aliases) {
            ASSERT_TRUE(xb::dbSelectArea(std::string_view(alias))) << alias;
            xb::dbCloseArea();
        }
    }
    uint32_t nara1Rows() {
        xb::dbSelectArea(std::string_view("nara1"));
        return xb::lastRec();
    }
    kxtest::ScreenHarness h;
    uint32_t rows = 0;
};

TEST_F(ChallanDialog, RefusalsAndWaysOut) {
    struct Case {
        const char* what;
        std::vector<kxtest::Answer> keys;
    };
    // Each case has to use up all its keys, print nothing and add no nara1 row. A leftover key or
    // an early stop shows up in keysLeft() and stoppedAt().
    const Case cases[] = {
        {"Esc at the start", {{"start", "{Esc}"}}},
        {"an end below the start, then Esc back twice",
         {{"start", "{Ctrl-Y}105{Enter}"},
          {"end: 101", "{Ctrl-Y}101{Enter}"},
          {"the refusal", "{Enter}"},
          {"end again", "{Esc}"},
          {"start again", "{Esc}"}}},
        {"another answer than P or V",
         {{"start", "{Ctrl-Y}101{Enter}"}, {"end", "{Ctrl-Y}105{Enter}"}, {"choice", "{Ctrl-Y}X"}}},
        {"Esc at the choice goes back to the end",
         {{"start", "{Ctrl-Y}101{Enter}"},
          {"end", "{Ctrl-Y}105{Enter}"},
          {"choice", "{Esc}"},
          {"end", "{Esc}"},
          {"start", "{Esc}"}}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(dialog(c.keys)) << c.what;
        EXPECT_EQ(h.keysLeft(), 0u) << c.what << ": " << h.stoppedAt();
        EXPECT_EQ(printed(), "") << c.what;
        EXPECT_EQ(nara1Rows(), rows) << c.what;
    }
}

TEST_F(ChallanDialog, PrintsAndViews) {
    // Printing challans 101 to 102 writes to the printer file and appends no nara1 row.
    EXPECT_TRUE(
        dialog({{"start", "{Ctrl-Y}101{Enter}"}, {"end", "{Ctrl-Y}102{Enter}"}, {"choice: print", "{Ctrl-Y}P"}}));
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_NE(printed().find("102     NOT BILLED"), std::string::npos) << printed();
    EXPECT_EQ(nara1Rows(), rows);

    // The view lists each challan with its bill or its state.
    dialog({{"start", "{Ctrl-Y}101{Enter}"}, {"end", "{Ctrl-Y}102{Enter}"}, {"choice: view", "{Ctrl-Y}V"}});
    const std::string screen = h.dump();
    EXPECT_NE(screen.find("Select Challan no. for cancellation"), std::string::npos) << screen;
    EXPECT_NE(screen.find("NOT BILLED**********************"), std::string::npos) << screen;
    EXPECT_NE(screen.find("SHREE GANESH STORES"), std::string::npos) << screen;

    // The view: Enter on 102 and Y cancel it; Esc leaves.
    EXPECT_TRUE(dialog({{"start", "{Ctrl-Y}101{Enter}"},
                        {"end", "{Ctrl-Y}102{Enter}"},
                        {"choice: view", "{Ctrl-Y}V"},
                        {"the second challan, under the exit line and 101", "{Down}{Down}{Enter}"},
                        {"cancel it", "Y"},
                        {"leave", "{Esc}"}}))
        << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << h.dump();
    // The cancel from the view writes one link row for 102 and leaves 101's single link alone.
    EXPECT_EQ(links(102), 1);
    EXPECT_EQ(links(101), 1);
    EXPECT_EQ(kx::challans::gather(102, 102).at(0).bill, "CAN");
}

// As the reports program starts it, with no firm table open: the statement opens what it reads for
// the run (the challan links, the bills, the parties) and closes it again.
TEST_F(ChallanDialog, OpensTheTablesItReads) {
    // All four tables are closed before the run. After the print they must be closed again, with
    // areaOf giving 0 for each.
    closeTables({"nara1", "btemp", "master", "customer"});
    EXPECT_TRUE(
        dialog({{"start", "{Ctrl-Y}101{Enter}"}, {"end", "{Ctrl-Y}102{Enter}"}, {"choice: print", "{Ctrl-Y}P"}}));
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    const std::string out = printed();
    EXPECT_NE(out.find("102     NOT BILLED"), std::string::npos) << out;
    EXPECT_NE(out.find("SHREE GANESH STORES"), std::string::npos) << out;
    for (const char* alias : {"nara1", "btemp", "master", "customer"}) EXPECT_EQ(xb::areaOf(alias), 0) << alias;
}

// The goods receipt register likewise opens the purchase bills and what it names them by.
TEST_F(ChallanDialog, GoodsReceiptOpensTheTablesItReads) {
    // firstBillDay also switches to century dates, which the "ddmmyyyy" answers below depend on.
    const std::string day = firstBillDay();
    ASSERT_EQ(day.size(), 8u);
    // One purchase bill on the first bill's day, so that the register has a row whose party name
    // can be looked up once the tables are reopened.
    ASSERT_TRUE(xb::dbSelectArea(std::string_view("pbtemp")));
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("BBN", Value::str("Q000001"));
    xb::fieldPut("BDE", Value::str(day));
    xb::fieldPut("BSC", Value::str("S0002"));
    xb::fieldPut("BNK", Value::num(12));
    xb::dbCommit();
    xb::dbUnlock();
    closeTables({"pbtemp", "nara1", "master", "customer"});
    // Turns "yyyymmdd" into the typed form "ddmmyyyy", for example "20250407" into "07042025".
    const std::string date = day.substr(6, 2) + day.substr(4, 2) + day.substr(0, 4);
    EXPECT_TRUE(h.run({{"start", "{Ctrl-Y}" + date},
                       {"last", "{Ctrl-Y}" + date},
                       {"output: printer", "{Enter}"},
                       {"page eject: N", "{Enter}"}},
                      [] { kx::goods_receipt::MRPRG8(); }));
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    const std::string out = printed();
    EXPECT_NE(out.find("KAVERI DISTRIBUTORS"), std::string::npos) << out;
    for (const char* alias : {"pbtemp", "nara1", "master", "customer"}) EXPECT_EQ(xb::areaOf(alias), 0) << alias;
}

// The goods receipt register's dialog: Esc on the first field leaves, a last date before the start
// is refused, Esc at the output goes back to the dates, the full answers print the period.
TEST_F(ChallanDialog, GoodsReceiptDialog) {
    const std::string day = firstBillDay();
    ASSERT_EQ(day.size(), 8u);
    // Days 10 and 11 of the first bill's month, in typed form, for example "10042025" and
    // "11042025". last is later than first, so giving them in reverse order must be refused.
    const std::string first = "10" + day.substr(4, 2) + day.substr(0, 4),
                      last = "11" + day.substr(4, 2) + day.substr(0, 4);
    auto run = [&](const std::vector<kxtest::Answer>& keys) {
        return h.run(keys, [] { kx::goods_receipt::MRPRG8(); });
    };
    struct Case {
        const char* what;
        std::vector<kxtest::Answer> keys;
    };
    const Case ways[] = {
        {"Esc at the start", {{"start", "{Esc}"}}},
        {"a last date before the start",
         {{"start", "{Ctrl-Y}" + last},
          {"last", "{Ctrl-Y}" + first},
          {"the refusal", "{Enter}"},
          {"start again", "{Esc}"}}},
        {"Esc at the output",
         {{"start", "{Ctrl-Y}" + first}, {"last", "{Ctrl-Y}" + last}, {"output", "{Esc}"}, {"start", "{Esc}"}}},
    };
    for (const Case& c : ways) {
        EXPECT_TRUE(run(c.keys)) << c.what;
        EXPECT_EQ(h.keysLeft(), 0u) << c.what << ": " << h.stoppedAt();
        EXPECT_EQ(printed(), "") << c.what;
    }
    EXPECT_TRUE(run({{"start", "{Ctrl-Y}" + first},
                     {"last", "{Ctrl-Y}" + last},
                     {"output: printer", "{Enter}"},
                     {"page eject: N", "{Enter}"}}));
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    const std::string out = printed();
    // The register heading shows the start date with slashes, "10/04/2025" in the example above.
    EXPECT_NE(out.find(" GOODS RECEIPT REGISTER w.e.f.:" + first.substr(0, 2) + "/" + first.substr(2, 2) + "/" +
                       first.substr(4) + " to "),
              std::string::npos)
        << out;
    // With the page-eject answer left at N, the output is the register and no daily sheet.
    EXPECT_EQ(out.find("DAILY GOODS RECEIPT SHEET"), std::string::npos) << out;
}

}  // namespace
