// The report driver on the demo firm: a test body registered under a report code sees the
// variables the driver prepared; the page length, the print file's kind and name, the viewer
// afterwards, the report that keeps its output open, and a code without a body.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/errhandler.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "format_rows.h"
#include "pdf_tools.h"
#include "print/output.h"
#include "print/report_driver.h"
#include "print/section.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/expr/expr.h"
#include "runtime/out/printer.h"
#include "runtime/sys/paths.h"
#include "runtime/term/headless.h"
#include "runtime/value/strings.h"
#include "runtime/value/value.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "support/demo_firm.h"

namespace {

using printtest::readAll;
namespace fs = std::filesystem;
using xb::Value;
namespace rs = kx::rs;

// What the test body saw when the driver called it.
struct Seen {
    int calls = 0;
    std::map<std::string, std::string> vars;                // text variables
    std::map<std::string, std::vector<std::string>> lists;  // section lists, as variable names
    double page = 0, row = -1;
    bool margin = false, cacheOpen = false;
};
Seen seen;

std::string textOf(const char* name) {
    const Value* v = xb::findMemvar(name);
    return v && v->isStr() ? v->s() : std::string("<none>");
}

Value testBody(xb::Args&) {
    ++seen.calls;
    for (const char* n : {"X001", "X002", "X003", "H001", "H002", "D375", "D001", "B001", "H092", "B092"})
        seen.vars[n] = textOf(n);
    seen.page = kx::prs::PG.number();
    seen.row = xb::getMemvar("R").n();
    seen.margin = kx::prs::LMARGIN.isTrue();
    seen.cacheOpen = xb::areaOf("cvftemp") != 0;
    for (const char* list : {"W_F", "W_E", "W_H", "W_D", "W_C", "W_B"}) {
        std::vector<std::string> names;
        const Value v = xb::getMemvar(list);
        if (v.isArray() && seen.cacheOpen) {
            const int here = xb::currentArea();
            xb::dbSelectArea("cvftemp");
            for (const Value& rec : v.a().items) {
                xb::dbGoTo(uint32_t(rec.n()));
                names.push_back(xb::rtrim(xb::fieldGet("FVN").s()));
            }
            xb::dbSelectArea(here);
        }
        seen.lists[list] = names;
    }
    xb::qout("BODY LINE");
    return {};
}

class ReportDriver : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        term = std::make_unique<xb::HeadlessTerminal>();
        ::setenv("KX_DRIVE_C", root.c_str(), 1);
        ::setenv("KX_STANDIN_LOG", (root / "standin.log").c_str(), 1);
        kx::declarePrintRunState();
        for (const char* t : {"crforms", "chforms", "cvforms"}) open(t);
        rs::PRNTYPE.set(Value::str("0"));
        rs::PCONTROL.set(Value::str("0"));
        rs::F_ASKPRN.set(Value::str("0"));
        rs::F_EDITOR.set(Value::str("0"));
        rs::O_PRG.set(Value::str("1"));
        rs::SCN1.set(Value::logic(false));
        rs::TEARDN.set(Value::num(0));
        rs::TEARLN.set(Value::num(0));
        xb::declarePublic("NOEJECT", Value::logic(true));
        rs::MPRINTER.set(Value::str("C:\\port.prn"));
        for (const char* body : {"REPO014", "REPO016", "REPO027"}) xb::registerProc(body, testBody);
        seen = Seen{};
        fs::create_directories(root / "out");
    }
    void TearDown() override {
        xb::closePrinterFiles();
        xb::setConsole(true);
        xb::setPrint(false);
        xb::setDevice("SCREEN");
        term.reset();
        DemoFirm::TearDown();
    }

    void format(const std::string& fco, const std::string& fno, const std::string& name, double fln = 11) {
        xb::dbSelectArea("crforms");
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("FCO", Value::str(fco));
        xb::fieldPut("FNO", Value::str(fno));
        xb::fieldPut("FNA", Value::str(name));
        xb::fieldPut("ACT", Value::str("Y"));
        xb::fieldPut("PTR", Value::str("0"));
        xb::fieldPut("FWD", Value::num(8, 2));
        xb::fieldPut("FLN", Value::num(fln, 2));
        xb::fieldPut("FBR", Value::num(10, 2));
        for (const char* f : {"FHD1:H", "FHD2:B", "FHD3:D", "FHD4:C", "FHD5:E"})
            xb::fieldPut(std::string(f, 4), Value::str(std::string(f + 5)));
        xb::dbCommit();
        xb::dbUnlock();
    }
    void line(const std::string& nn, const std::string& nd1) { printtest::formatLine(nn, nd1); }
    void variable(const std::string& fno, const std::string& fvn, const std::string& fvx, const std::string& fno0,
                  int size = -1) {
        printtest::formatVariable(fno, fvn, fvx, fno0, size);
    }
    // A simple format of the report: one header line naming H001.
    void simple(const std::string& code, const std::string& name = "STATEMENT") {
        format(code, "A", name);
        line(code + "AH", "H001");
        variable(code + "1H", "H001", "", "1");
    }
    // The print file as the disk-file dialogue leaves it: printing redirected to it, empty.
    void diskFile(const std::string& dos) {
        xb::setPrinterTo(dos);
        rs::SCN1.set(Value::logic(true));
        rs::MFNAME.set(Value::str(dos));
    }
    std::string log() { return readAll(root / "standin.log"); }
    static bool exists(const std::string& dos) { return fs::exists(xb::hostPath(dos)); }
    static std::string contents(const std::string& dos) { return readAll(xb::hostPath(dos)); }

    std::unique_ptr<xb::HeadlessTerminal> term;
};

// H092 and B092 are names the firm's variables of report "014" do not hold: the format's own rows
// make the section lists.
TEST_F(ReportDriver, TheBodySeesTheVariablesTheDriverPrepared) {
    format("014", "A", "VOUCHER");
    line("014AH", "X001+H001+H092+HM99");
    line("014AD", "D375+D001+X002");
    line("014AB", "B092");
    line("014BH", "H009");
    variable("00001", "X001", "{|| CHR(27) + 'E'}", "1");
    variable("00002", "X002", "CHR(15)", "1");
    variable("0141H", "H001", "'SHARED'", "1");  // of every format: no section list
    variable("0141H", "H092", "", "A");
    variable("0141D", "D375", "", "A", 12);
    variable("0141D", "D001", "'X'", "A");
    variable("0141B", "B092", "", "A");
    variable("0141H", "H009", "", "B");  // another format's variable: not cached
    for (const char* n : {"H001", "H092", "D375"}) xb::declarePublic(n, Value::str("LEFT OVER"));
    kx::prs::PG.set(Value::num(7));

    kx::A_PRINT1("014A");
    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.vars["X001"],
              "\x1b"
              "E");                        // graphics: compiled blocks
    EXPECT_EQ(seen.vars["X002"], "\x0f");  // pitches: expressions
    EXPECT_EQ(seen.vars["H001"], " ");     // the format's own variables blanked
    EXPECT_EQ(seen.vars["H092"], " ");
    EXPECT_EQ(seen.vars["D001"], " ");
    EXPECT_EQ(seen.vars["D375"], std::string(12, ' '));
    EXPECT_EQ(seen.lists["W_H"], std::vector<std::string>{"H092"});
    std::sort(seen.lists["W_D"].begin(), seen.lists["W_D"].end());
    EXPECT_EQ(seen.lists["W_D"], (std::vector<std::string>{"D001", "D375"}));
    EXPECT_EQ(seen.lists["W_B"], std::vector<std::string>{"B092"});
    for (const char* empty : {"W_F", "W_E", "W_C"}) EXPECT_TRUE(seen.lists[empty].empty()) << empty;
    EXPECT_EQ(seen.page, 1);
    EXPECT_EQ(seen.row, 0);
    EXPECT_TRUE(seen.margin);  // the header names HM99 (no variable of that name is cached)
    EXPECT_EQ(kx::prs::HDR1.text(), "014AH");
    EXPECT_EQ(kx::prs::HDR3.text(), "014AD");
    EXPECT_EQ(kx::prs::MFBR.number(), 60);
    EXPECT_EQ(xb::areaOf("cvftemp"), 0);  // closed afterwards
    EXPECT_EQ(readAll(root / "port.prn").find("BODY LINE") != std::string::npos, true);
}

// A stored expression that fails is told once, as on trial; the other variables and the report go on.
TEST_F(ReportDriver, AFailingVariableIsToldOnceAndTheReportGoesOn) {
    simple("014");
    line("014AH", "X001+X002+X003");
    variable("00001", "X001", "{|| 'A' + 5}", "1");
    variable("00002", "X002", "NOSUCHVAR * 2", "1");
    variable("00002", "X003", "CHR(18)", "1");
    const xb::ErrorBlock before = xb::errorBlock();
    kx::ERRORSYS();
    term->type("x");
    kx::A_PRINT1("014A");
    xb::setErrorBlock(before);
    EXPECT_EQ(term->keysLeft(), 0u);  // one box, one key
    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.vars["X003"], "\x12");
    EXPECT_TRUE(rs::ABT1.isTrue());
    EXPECT_EQ(rs::O_PRG.text(), "1");  // the trial ends with the variables
}

TEST_F(ReportDriver, TheLeftMarginFollowsOnlyTheHeaderSection) {
    simple("014");
    line("014AD", "HM99");  // a detail line naming it does not count
    kx::prs::LMARGIN.set(Value::logic(true));
    kx::A_PRINT1("014A");
    ASSERT_EQ(seen.calls, 1);
    EXPECT_FALSE(seen.margin);
}

TEST_F(ReportDriver, ThePageLengthIsSentUnlessTheProgramSaysNot) {
    struct Case {
        const char* oprg;
        double fln;
        std::string sent;
    } cases[] = {
        {"1", 11,
         std::string("\x1b"
                     "C") +
             char(66)},
        {"f", 11, ""},
        {"1", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.oprg) + " " + std::to_string(c.fln));
        xb::dbSelectArea("crforms");
        ASSERT_TRUE(xb::fLock());
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) xb::dbDelete();
        xb::dbUnlock();
        format("014", "A", "VOUCHER", c.fln);
        rs::O_PRG.set(Value::str(c.oprg));
        fs::remove(root / "port.prn");
        kx::A_PRINT1("014A");
        const std::string out = readAll(root / "port.prn");
        // What the driver sends stands after the output switch's own opening codes.
        const std::string switchCodes = std::string(c.oprg) == "f" ? ""
                                                                   : "\x1b"
                                                                     "CH";
        EXPECT_EQ(out.substr(0, switchCodes.size() + c.sent.size()), switchCodes + c.sent);
        EXPECT_EQ(out.find("\x1b"
                           "C",
                           switchCodes.size()) == std::string::npos,
                  c.sent.empty());
        EXPECT_NE(out.find("BODY LINE"), std::string::npos);
    }
}

TEST_F(ReportDriver, AFormatNamedCsvWritesACsvFileWhenPrnWasChosen) {
    simple("014", "SALES CSV");
    rs::PCONTROL.set(Value::str("0"));
    diskFile("C:\\out\\REP.prn");
    kx::A_PRINT1("014A");
    EXPECT_EQ(rs::PCONTROL.text(), "2");
    EXPECT_FALSE(exists("C:\\out\\REP.prn"));  // the empty file of the first name is gone
    EXPECT_NE(contents("C:\\out\\REP.csv").find("BODY LINE"), std::string::npos);
    EXPECT_EQ(log(), "sarnop\tC:\\out\\REP.csv\n");
    EXPECT_FALSE(rs::SCN1.isTrue());
}

TEST_F(ReportDriver, DiskOutputIsShownAfterwardsExceptForOneReport) {
    struct Case {
        const char* code;
        bool shown;
    } cases[] = {{"014", true}, {"027", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        simple(c.code);
        fs::remove(root / "standin.log");
        const std::string file = std::string("C:\\out\\R") + c.code + ".prn";
        diskFile(file);
        kx::A_PRINT1(std::string(c.code) + "A");
        EXPECT_EQ(log(), c.shown ? "tolvik\t" + file + "\n" : std::string());
        EXPECT_NE(contents(file).find("BODY LINE"), std::string::npos);
        EXPECT_EQ(rs::SCN1.isTrue(), !c.shown);
    }
}

// The account statement is printed account after account into one output: the driver keeps its
// page counter, leaves the output open and shows nothing.
TEST_F(ReportDriver, TheStatementKeepsItsPageCounterAndItsOutput) {
    simple("016");
    diskFile("C:\\out\\ST.prn");
    kx::prs::PG.set(Value::num(4));
    kx::A_PRINT1("016A");
    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.page, 4);
    EXPECT_NE(xb::areaOf("cvftemp"), 0);
    xb::qout("NEXT ACCOUNT");  // still printing into the file
    kx::OPRINT("1");
    const std::string out = contents("C:\\out\\ST.prn");
    EXPECT_NE(out.find("BODY LINE"), std::string::npos);
    EXPECT_NE(out.find("NEXT ACCOUNT"), std::string::npos);
    EXPECT_EQ(log(), "");
}

TEST_F(ReportDriver, ACodeWithoutABodyOrAKeyWithoutAFormatIsAMessageAndLeavesNoFile) {
    struct Case {
        std::string key, message;
    } cases[] = {
        {"099A", "Incomplete Module :REPO099"},
        {"9Z9A", "Incomplete Module :9Z9A"},
        {"014Q", "Print format 014Q not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        simple(c.key.substr(0, 3));
        diskFile("C:\\out\\NONE.prn");
        ASSERT_TRUE(exists("C:\\out\\NONE.prn"));
        kx::A_PRINT1(c.key);
        EXPECT_EQ(seen.calls, 0);
        EXPECT_NE(term->rowText(23).find(c.message), std::string::npos) << term->dump();
        EXPECT_FALSE(exists("C:\\out\\NONE.prn"));
        EXPECT_FALSE(rs::SCN1.isTrue());
        xb::qout("STRAY");  // printing was stopped: nothing reaches a file
        EXPECT_FALSE(exists("C:\\out\\NONE.prn"));
    }
    EXPECT_EQ(log(), "");
}

// Stored text (a format's line, a filter, a formula) cannot start a report: the driver writes files.
TEST_F(ReportDriver, StoredTextCannotRunTheDriver) {
    simple("014");
    const xb::ProcEntry* e = xb::procEntry("A_PRINT1");
    ASSERT_NE(e->fn, nullptr);
    EXPECT_TRUE(e->flags & xb::PROC_NOT_FROM_TEXT);
    xb::typeOfText("A_PRINT1('014A')");
    EXPECT_EQ(seen.calls, 0);
}

}  // namespace
