// The GST returns menu on the demo firm: the warning, the refused returns, the cautions, the
// period checks, the quarter offered first, the output folder made and remembered, and the user's
// sale filter and GST switch as they were after every way out.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "menu_run.h"
#include "returns/gstmenu.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/value/settings.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "screen_harness.h"
#include "support/demo_firm.h"
#include "ui_fixture.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;

// Records what the stub returns saw. Calls accumulate until the record is reset with Ran{}, which
// SetUp and one test do.
struct Ran {
    std::vector<std::string> calls;
    std::string gst, salF;
    bool workTables = false;  // the work tables were open, empty and indexed
};
// A function-local static, so that stubReturn, a plain function registered as a procedure, can
// reach the record without captures.
Ran& ran() {
    static Ran r;
    return r;
}
// A return procedure: records its parameters and the filter and switch it runs under.
Value stubReturn(xb::Args& a) {
    // Builds an entry such as "GSTR1(D:\GST_REPO\GSTR1,20170701,20170731)". String arguments are
    // trimmed, any other argument is written as "?", and commas go only between arguments.
    std::string s = xb::procName(0) + "(";
    for (size_t i = 0; i < a.count(); ++i) s += (i ? "," : "") + (a[i].isStr() ? xb::alltrim(a[i].s()) : "?");
    ran().calls.push_back(s + ")");
    // Snapshots the switch and the filter as they stand while the return runs, so tests can
    // compare them with the values restored afterwards.
    ran().gst = kx::rs::F_GSTSYS.text();
    ran().salF = kx::rs::SAL_F.text();
    bool ok = true;
    // workTables ends true only if each of the four tables is open and indexed, and gstr1d, gstr1t
    // and gstr1e hold no records; gstr1h may hold rows.
    for (const char* t : {"gstr1d", "gstr1t", "gstr1e", "gstr1h"}) {
        const int area = xb::areaOf(t);
        if (area == 0) {
            ok = false;
            continue;
        }
        // The caller's selected area is put back after each table is inspected.
        const int keep = xb::currentArea();
        xb::dbSelectArea(area);
        if (std::string(t) != "gstr1h" && xb::lastRec() != 0) ok = false;
        if (xb::ordCount() == 0) ok = false;
        xb::dbSelectArea(keep);
    }
    ran().workTables = ok;
    return Value();
}

class GstMenu : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        ran() = Ran{};
        // The four returns are replaced by the stub, so the menu's hand-off is checked without
        // running a real return.
        for (const char* p : {"GSTR1", "GSTR4", "GSTR9", "GSTR3B"}) xb::registerProc(p, stubReturn);
        xb::settings().century = false;
        xb::settings().dateFormat = "dd/mm/yy";
        xb::settings().eventMask = xb::INKEY_ALL;
        fs::create_directories(root / "d");
        // Drive D: maps into the test root, so D:\GST_REPO output lands there.
        xb::setDriveMapping('D', root / "d");
        kx::rs::XVN.set(Value::str("cA"));  // as the firm opening leaves it
        // These are the values unchanged() expects after every way out.
        kx::rs::SAL_F.set(Value::str(" bti $ 'A' "));
        kx::rs::F_GSTSYS.set(Value::str("0"));
        // Sets DATE1 to 1 Apr 2017 and DATE2 to 31 Mar 2018.
        year(2017);
    }
    void TearDown() override {
        xb::setDriveMapping('D', fs::path());
        DemoFirm::TearDown();
    }
    // The firm's year that begins in April of y.
    static void year(int y) {
        kx::rs::DATE1.set(Value::date(xb::dateEncode(y, 4, 1)));
        kx::rs::DATE2.set(Value::date(xb::dateEncode(y + 1, 3, 31)));
    }
    // Runs the menu with the answers; the screens it showed are kept in shots.
    bool menu(const std::vector<kxtest::Answer>& answers) {
        return kxtest::runKeepingScreens(
            h, answers, [] { kx::RPRG26(); }, shots);
    }
    bool shown(const std::string& text) const { return kxtest::shownIn(shots, text); }
    // The user's filter and switch are as they were.
    void unchanged() const {
        EXPECT_EQ(kx::rs::SAL_F.text(), " bti $ 'A' ");
        EXPECT_EQ(kx::rs::F_GSTSYS.text(), "0");
    }
    // Folder rows are keyed "gpt" plus 10 + choice, so choice 1 reads "gpt11". Returns "(none)"
    // when no such row exists.
    std::string storedFolder(int choice) {
        xb::dbCloseAll();
        open("customer");
        if (!xb::dbSeek(Value::str("gpt" + std::to_string(10 + choice)), 0)) return "(none)";
        const std::string f = xb::alltrim(xb::fieldGet("CA4").s());
        xb::dbCloseAll();
        return f;
    }
    // Appends a row with the same key scheme as storedFolder, so a test can plant a folder before
    // the menu runs.
    void storeFolder(int choice, const std::string& folder) {
        open("customer");
        xb::dbAppend();
        xb::fieldPut("CCC", Value::str("gpt" + std::to_string(10 + choice)));
        xb::fieldPut("CA4", Value::str(folder));
        xb::dbCommit();
        xb::dbCloseAll();
        open("customer");
        xb::dbCloseAll();
    }

    kxtest::ScreenHarness h;
    std::vector<kxtest::Shot> shots;
};

// The answers of the input screen of GSTR-1 after the period, each taking what is offered.
std::vector<kxtest::Answer> gstr1Rest(const char* confirm = "{Enter}") {
    // Nine answers in prompt order. Tests replace them by index: 0 folder, 3 sales, 5 hsn size, 7
    // file type, 8 confirm.
    return {{"folder", "{Enter}"},   {"series", "{Enter}"},    {"version", "{Enter}"},
            {"sales", "{Enter}"},    {"purchase", "{Enter}"},  {"hsn size", "{Enter}"},
            {"grouping", "{Enter}"}, {"file type", "{Enter}"}, {"confirm", confirm}};
}

std::vector<kxtest::Answer> with(std::vector<kxtest::Answer> a, const std::vector<kxtest::Answer>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(GstMenu, AnyKeyButYEndsAtTheWarning) {
    EXPECT_TRUE(menu({{"warning", "N"}}));
    EXPECT_TRUE(shown("Warning !"));
    EXPECT_TRUE(shown("Press <Y> to accept message"));
    // "GSTR-1 " is a menu entry, so its absence shows the menu was never drawn.
    EXPECT_FALSE(shown("GSTR-1 "));
    unchanged();
}

// Each line of the warning stands inside its box: the box's right border follows it on its row.
TEST_F(GstMenu, TheWarningLinesStandInsideTheirBox) {
    EXPECT_TRUE(menu({{"warning", "N"}}));
    // Counts every row, across all shots, that holds either line; zero would mean neither line was
    // found.
    int rows = 0;
    for (const char* line : {"Before proceeding this option ,please confirm that TYPE and STATE",
                             "of each dealer is correctly defined. And State of your business unit"}) {
        for (const auto& s : shots)
            for (const auto& r : s.rows) {
                const size_t at = r.find(line);
                if (at == std::string::npos) continue;
                ++rows;
                const std::string after = r.substr(at + std::string(line).size());
                // A non-blank character after the line on the same row is taken as the box's right
                // border. Starting before column 10 keeps the line near the box's left edge.
                EXPECT_NE(after.find_first_not_of(' '), std::string::npos) << r;  // the border
                EXPECT_LT(at, 10u) << r;
            }
    }
    EXPECT_GT(rows, 0);
}

TEST_F(GstMenu, RefusedReturns) {
    for (int choice : {5, 6, 7, 8, 14, 17}) {
        SCOPED_TRACE(choice);
        // {Down n-1} moves from the first entry to entry n; for example choice 14 types {Down 13}.
        const std::string down = "{Down " + std::to_string(choice - 1) + "}{Enter}";
        EXPECT_TRUE(menu({{"warning", "Y"}, {"menu", down}, {"refusal", "x"}})) << h.stoppedAt();
        EXPECT_TRUE(shown("Format not available on GSTN portal till date,will be added later"));
        EXPECT_TRUE(ran().calls.empty());
        unchanged();
    }
    // A return whose procedure is not built says so before the input screen (E-WayBill's taken
    // away for the test).
    const xb::ProcFn eway = xb::findProc("EWAY");
    xb::registerProc("EWAY", nullptr);
    EXPECT_TRUE(menu({{"warning", "Y"}, {"menu", "{Down 10}{Enter}"}, {"refusal", "x"}}));
    xb::registerProc("EWAY", eway);
    EXPECT_TRUE(shown("Incomplete Module::Press any key to acknowledge"));
    unchanged();
}

TEST_F(GstMenu, MenuShowsTheReturns) {
    EXPECT_TRUE(menu({{"warning", "Y"}, {"menu", "{Esc}"}}));
    EXPECT_TRUE(shown("GSTR-1 "));
    EXPECT_TRUE(shown("Details of outwards supplies of goods or services"));
    EXPECT_TRUE(shown("E-Invoices"));
    unchanged();
}

TEST_F(GstMenu, CautionsOfGstr4AndGstr9) {
    // {Down 3} reaches the entry whose caution is about composition. {Down 12} reaches the entry
    // whose caution asks for the payment entry type.
    EXPECT_TRUE(menu({{"warning", "Y"}, {"menu", "{Down 3}{Enter}"}, {"caution", "x"}}));
    EXPECT_TRUE(shown("Business unit not opted composition firm in GST-Regime"));
    EXPECT_TRUE(ran().calls.empty());
    unchanged();
    EXPECT_TRUE(menu({{"warning", "Y"}, {"menu", "{Down 12}{Enter}"}, {"caution", "N"}}));
    EXPECT_TRUE(shown("Plz define Gst-Payment-Entry-Type in vouchers by pressing F1"));
    EXPECT_TRUE(ran().calls.empty());
    unchanged();
}

TEST_F(GstMenu, PeriodChecks) {
    struct Case {
        const char* from;
        const char* to;
        const char* refusal;
    };
    // A date typed whole fills the field, which then ends by itself.
    const Case cases[] = {{"01062017", "31072017", "Report must be prepared for VAT and GST separately"},
                          {"01032017", "31032017", "Beyond the financial year:"},
                          {"01082017", "31072017", "Last date exceeds the start date"}};
    // June to July 2017 is refused as mixing VAT and GST. March 2017 lies before DATE1. The third
    // case ends before it starts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        // After each refusal the start date is asked again, and Esc there ends the menu.
        EXPECT_TRUE(menu({{"warning", "Y"},
                          {"menu", "{Enter}"},
                          {"start", std::string("{Ctrl-Y}") + c.from},
                          {"last", std::string("{Ctrl-Y}") + c.to},
                          {"refusal", "x"},
                          {"start again: Esc ends", "{Esc}"}}))
            << h.stoppedAt();
        EXPECT_TRUE(shown(c.refusal)) << h.dump();
        EXPECT_TRUE(ran().calls.empty());
        unchanged();
    }
}

TEST_F(GstMenu, AGstPeriodRunsUnderTheGstSwitchAndTheReturnsFilter) {
    // A row left in a work table by an earlier return.
    open("gstr1d");
    // A leftover row in gstr1d, so that workTables being true shows the menu emptied the table
    // before the return ran.
    xb::dbAppend();
    xb::dbCommit();
    xb::dbCloseAll();
    const auto answers =
        with({{"warning", "Y"}, {"menu", "{Enter}"}, {"start", "{Ctrl-Y}01072017"}, {"last", "{Ctrl-Y}31072017"}},
             gstr1Rest());
    ASSERT_TRUE(menu(answers)) << h.stoppedAt() << "\n" << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u);
    // The return gets the folder, then the start and last dates as yyyymmdd.
    ASSERT_EQ(ran().calls, std::vector<std::string>{"GSTR1(D:\\GST_REPO\\GSTR1,20170701,20170731)"});
    EXPECT_EQ(ran().gst, "1");
    // During the run the switch reads "1" and the filter gains " .and.  bbn # '*' ". unchanged()
    // then shows both put back.
    EXPECT_EQ(ran().salF, " bti $ 'A'  .and.  bbn # '*' ");
    EXPECT_TRUE(fs::is_directory(xb::hostPath("D:\\GST_REPO\\GSTR1")));
    EXPECT_TRUE(ran().workTables);
    // All four work tables are closed once the return is done.
    for (const char* t : {"gstr1d", "gstr1t", "gstr1e", "gstr1h"}) EXPECT_EQ(xb::areaOf(t), 0) << t;
    EXPECT_EQ(storedFolder(1), "D:\\GST_REPO\\GSTR1");
    unchanged();
}

TEST_F(GstMenu, TheQuarterOfferedFirstAndItsDates) {
    struct Case {
        int month, quarter;
    };
    // In a quarter's first month the quarter just ended is offered: April gives 3 (Jan–Mar), July
    // 0, October 1, January 2. May and December give 0.
    const Case cases[] = {{4, 3}, {5, 0}, {7, 0}, {10, 1}, {1, 2}, {12, 0}};
    for (const Case& c : cases) EXPECT_EQ(kx::firstQuarter(c.month), c.quarter) << c.month;
    const char* const dates[4][2] = {
        {"20240401", "20240630"}, {"20240701", "20240930"}, {"20241001", "20241231"}, {"20250101", "20250331"}};
    for (int q = 0; q < 4; ++q) {
        std::string from, to;
        // Splits the year from 20240401 to 20250331 into quarters; quarter 3 runs from 20250101 to
        // 20250331.
        kx::quarterDates(q, "20240401", "20250331", from, to);
        EXPECT_EQ(from, dates[q][0]) << q;
        EXPECT_EQ(to, dates[q][1]) << q;
    }
}

TEST_F(GstMenu, TheFolderOfferedTypedMadeAndRemembered) {
    const auto period = std::vector<kxtest::Answer>{
        {"warning", "Y"}, {"menu", "{Enter}"}, {"start", "{Ctrl-Y}01072017"}, {"last", "{Ctrl-Y}31072017"}};
    // A stored folder of six characters or fewer is not offered.
    storeFolder(1, "D:\\ABC");
    // "D:\ABC" has six characters, so the default D:\GST_REPO\GSTR1 is offered instead.
    // {Right}{Enter} answers the confirm with No.
    auto rest = gstr1Rest("{Right}{Enter}");  // Confirm: No
    rest[0] = {"folder: taken as offered", "{Enter}"};
    ASSERT_TRUE(menu(with(period, rest))) << h.stoppedAt();
    EXPECT_TRUE(shown("D:\\GST_REPO\\GSTR1"));
    EXPECT_TRUE(ran().calls.empty()) << "Confirm No runs nothing";
    EXPECT_EQ(storedFolder(1), "D:\\GST_REPO\\GSTR1") << "Confirm No still remembers the folder";
    // A folder holding blanks and signs is made as typed, and offered next time.
    rest = gstr1Rest();
    // The typed folder holds a space, "&" and ";". The host keeps names in lower case, hence "my
    // gst&a;b".
    rest[0] = {"folder: typed", "{Ctrl-Y}D:\\MY GST&A;B{Enter}"};
    ASSERT_TRUE(menu(with(period, rest))) << h.stoppedAt();
    EXPECT_TRUE(fs::is_directory(root / "d" / "my gst&a;b"));
    ASSERT_EQ(ran().calls.size(), 1u);
    EXPECT_EQ(ran().calls[0], "GSTR1(D:\\MY GST&A;B,20170701,20170731)");
    EXPECT_EQ(storedFolder(1), "D:\\MY GST&A;B");
    // A folder that cannot be made ends the run before anything is read.
    rest = gstr1Rest();
    // Only the folder answer is kept, followed by an acknowledgement of the refusal. The record is
    // reset so calls from the earlier runs do not count.
    rest.resize(1);
    rest[0] = {"folder: on a drive that is not there", "{Ctrl-Y}Q:\\GST{Enter}"};
    rest.push_back({"refusal", "x"});
    ran() = Ran{};
    ASSERT_TRUE(menu(with(period, rest))) << h.stoppedAt();
    EXPECT_TRUE(shown("Unable to create Q:\\GST folder to hold GST report files"));
    EXPECT_TRUE(ran().calls.empty());
    unchanged();
}

TEST_F(GstMenu, HsnSizeIsWrittenToTheFirmRow) {
    auto rest = gstr1Rest();
    // Index 5 is the hsn size. The 6 must reach MHSNSIZE and the HSNSIZE field of the sysmain row
    // whose VN is "cA", the XVN set in SetUp.
    rest[5] = {"hsn size", "{Ctrl-Y}6{Enter}"};
    ASSERT_TRUE(menu(with(
        {{"warning", "Y"}, {"menu", "{Enter}"}, {"start", "{Ctrl-Y}01072017"}, {"last", "{Ctrl-Y}31072017"}}, rest)))
        << h.stoppedAt();
    EXPECT_EQ(xb::getMemvar("MHSNSIZE").n(), 6);
    xb::dbCloseAll();
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\KX\\sysmain", "sm", 1));
    bool found = false;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (xb::rtrim(xb::fieldGet("VN").s()) == "cA") {
            found = true;
            EXPECT_EQ(xb::fieldGet("HSNSIZE").n(), 6);
        }
    EXPECT_TRUE(found);
}

TEST_F(GstMenu, TheFilterAndSwitchComeBackAfterAnErrorInTheReturn) {
    // A return that records its call and then throws. The test checks that the filter and switch
    // are restored and gst_firm is closed even on this path.
    xb::registerProc("GSTR1", [](xb::Args& a) -> Value {
        stubReturn(a);
        throw std::runtime_error("the return failed");
    });
    EXPECT_THROW(
        menu(with({{"warning", "Y"}, {"menu", "{Enter}"}, {"start", "{Ctrl-Y}01072017"}, {"last", "{Ctrl-Y}31072017"}},
                  gstr1Rest())),
        std::runtime_error);
    // "1" shows the switch was set while the return ran, before it threw.
    EXPECT_EQ(ran().gst, "1");
    unchanged();
    EXPECT_EQ(xb::areaOf("gst_firm"), 0);
}

TEST_F(GstMenu, SelectiveSalesOpenTheBillsPickList) {
    auto rest = gstr1Rest();
    // {Right}{Enter} picks Selective. The pick list that then appears is left with Esc, and the
    // return still runs once with MSALES "1".
    rest[3] = {"sales: selective", "{Right}{Enter}"};
    rest.insert(rest.begin() + 4, {"the pick list of bills: leave it", "{Esc}"});
    ASSERT_TRUE(menu(with(
        {{"warning", "Y"}, {"menu", "{Enter}"}, {"start", "{Ctrl-Y}01072017"}, {"last", "{Ctrl-Y}31072017"}}, rest)))
        << h.stoppedAt();
    EXPECT_TRUE(shown("Billing list  for selection"));
    EXPECT_EQ(xb::getMemvar("MSALES").s(), "1");
    EXPECT_EQ(ran().calls.size(), 1u);
    unchanged();
}

// JSON files: the direct upload is offered on "No", so that taking what is offered uploads nothing.
TEST_F(GstMenu, TheJsonUploadIsOfferedOnNo) {
    auto rest = gstr1Rest();
    // Two Downs pick JSON. The upload question inserted after it takes the offered answer, leaving
    // MHEAD "2" and MUPLOAD "1".
    rest[7] = {"file type: JSON", "{Down}{Down}{Enter}"};
    rest.insert(rest.begin() + 8, {"upload: as offered", "{Enter}"});
    ASSERT_TRUE(menu(with(
        {{"warning", "Y"}, {"menu", "{Enter}"}, {"start", "{Ctrl-Y}01072017"}, {"last", "{Ctrl-Y}31072017"}}, rest)))
        << h.stoppedAt();
    EXPECT_EQ(xb::getMemvar("MHEAD").s(), "2");
    EXPECT_EQ(xb::getMemvar("MUPLOAD").s(), "1");
    EXPECT_EQ(ran().calls.size(), 1u);
}

TEST_F(GstMenu, AnImpossibleDateIsRefusedByTheField) {
    // 31/02 is refused by the date field itself, so the last-date prompt never appears and Esc
    // ends the run from the start field.
    ASSERT_TRUE(menu({{"warning", "Y"},
                      {"menu", "{Enter}"},
                      {"start: 31/02", "{Ctrl-Y}31022018"},
                      {"still in the start date: Esc ends", "{Esc}"}}))
        << h.stoppedAt();
    EXPECT_FALSE(shown("Enter last date of the return"));
    EXPECT_TRUE(ran().calls.empty());
    unchanged();
}

}  // namespace
