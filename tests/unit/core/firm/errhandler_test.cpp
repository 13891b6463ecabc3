// The run-time error handler: the fatal report, the questions it asks and what each answer does.
#include <functional>

#include "core/exit.h"
#include "firm_fixture.h"
#include "runtime/expr/expr.h"
#include "runtime/out/printer.h"

namespace {

using firmtest::Kit;
using firmtest::Tree;
using xb::Value;

// Each test starts from the firm tree with kx::ERRORSYS installed after it is set up.
class ErrHandler : public Tree {
protected:
    void SetUp() override {
        Tree::SetUp();
        kx::ERRORSYS();
    }
    // subCode follows the general code by 1000; the report prints it after "BASE/".
    static xb::Error err(int gen, bool retry, bool def = false) {
        xb::Error e;
        e.genCode = gen;
        e.subCode = 1000 + gen;
        e.canRetry = retry;
        e.canDefault = def;
        e.description = xb::genCodeDescription(gen);
        return e;
    }
    // The screen's rows from the first "Error" line on, trailing blanks cut.
    std::vector<std::string> reportOnScreen() const {
        // Rows before the first "Error" row are skipped; from there every row is kept, blank ones
        // too.
        std::vector<std::string> rows;
        bool started = false;
        for (int r = 0; r < xb::kRows; ++r) {
            std::string row = xb::rtrim(term->rowText(r));
            if (row == "Error") started = true;
            if (started) rows.push_back(row);
        }
        return rows;
    }
};

TEST_F(ErrHandler, MissingProcedureGivesTheFullReportAndExitCodeOne) {
    int code = -1;
    {
        // Each frame with its line gives one "Called from" line, innermost first: SUBMENU(7) above
        // MENULOOP(40).
        xb::ProcFrame menu("MENULOOP");
        xb::setProcLine(40);
        xb::ProcFrame row("SUBMENU");
        xb::setProcLine(7);
        code = quitCode([] { xb::callProc("NOSUCHPROC"); });
    }
    EXPECT_EQ(code, 1);
    EXPECT_EQ(xb::errorLevel(), 1);
    const std::vector<std::string> want = {"Error",
                                           "",
                                           " BASE/1001",
                                           "  Undefined function",
                                           ": NOSUCHPROC",
                                           "Called fromSUBMENU(7)",
                                           "Called fromMENULOOP(40)"};
    auto shown = reportOnScreen();
    ASSERT_GE(shown.size(), want.size());
    // Only the expected rows are compared; later rows of the report are not checked.
    shown.resize(want.size());
    EXPECT_EQ(shown, want);
    EXPECT_EQ(Kit::get().boxes, std::vector<std::string>{"Please Note this error and contact to software vendor"});
}

TEST_F(ErrHandler, ReportLinesNameFileDosErrorAndIndexRecord) {
    set("XDI", "C:\\KX\\A2223");
    set("YDI", "C:\\NODE2");
    // An open error prints its operation, file name and DOS code on lines of their own.
    xb::Error open = err(xb::EG_OPEN, true, true);
    open.operation = "USE";
    open.filename = "C:\\KX\\A2223\\btemp.dbf";
    open.osCode = 32;
    EXPECT_EQ(kx::errorReportLines(open), (std::vector<std::string>{"Error", "", " BASE/1021", "  Open error", ": USE",
                                                                    ": C:\\KX\\A2223\\btemp.dbf", "  (DOS error 32)"}));
    // A damaged index names the table and record, in the node's folder on a LAN node.
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\KX\\sysmain", "sysmain", 1));
    // Record 1 is current, so the report names it; the folder is XDI's until L_NET is set, then
    // YDI's.
    xb::dbGoTo(1);
    xb::Error ix = err(xb::EG_CORRUPTION, false);
    ix.subSystem = "DBFNTX";
    ix.subCode = 1021;
    ix.osCode = 5;
    auto lines = kx::errorReportLines(ix);
    EXPECT_EQ(lines[3], "   In File C:\\KX\\A2223\\SYSMAIN  at Record No. 1");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "  (DOS error 5)"), 0) << "not for a corruption";
    xb::assignMemvar("L_NET", Value::logic(true));
    EXPECT_EQ(kx::errorReportLines(ix)[3], "   In File C:\\NODE2\\SYSMAIN  at Record No. 1");
    // A C++ file failure comes as an open error with its DOS code.
    const std::filesystem::filesystem_error fe("copy", dir / "x.dbf",
                                               std::make_error_code(std::errc::no_such_file_or_directory));
    // The host path under the test folder is shown as a drive path, and "no such file" becomes DOS
    // code 2.
    xb::Error e = kx::errorOf(fe);
    EXPECT_EQ(e.genCode, xb::EG_OPEN);
    EXPECT_EQ(e.osCode, 2);
    EXPECT_EQ(e.filename, "C:\\X.DBF");
}

TEST_F(ErrHandler, OpenOutputFileAsksToAbort) {
    xb::assignMemvar("SCN1", Value::logic(true));
    set("MFNAME", "C:\\KX\\REPORT.PRN");
    xb::Error e = err(xb::EG_CREATE, true);
    // Any answer but "a" retries; "a" ends the program with exit code 0 after asking once more,
    // hence two boxes in all.
    Kit::get().answers = {"x"};
    EXPECT_EQ(kx::MY_ERR(e).kind, xb::ErrorAnswer::Retry);
    EXPECT_EQ(Kit::get().boxes.back(),
              "Output filename C:\\KX\\REPORT.PRN is already open plz close it first,<A>=To ABORT");
    Kit::get().answers = {"a"};
    EXPECT_EQ(quitCode([&] { kx::MY_ERR(e); }), 0);
    EXPECT_EQ(Kit::get().boxes.size(), 2u);
    // Not written at the moment: an LPT printer that cannot be opened is dropped quietly.
    xb::assignMemvar("SCN1", Value::logic(false));
    set("MPRINTER", "lpt2");
    e.operation = "SET PRINTER";
    e.args = {Value::str("LPT2.prn")};
    EXPECT_EQ(kx::MY_ERR(e).kind, xb::ErrorAnswer::Default);
    EXPECT_EQ(text("MPRINTER"), "");
    EXPECT_EQ(Kit::get().boxes.size(), 2u);
}

TEST_F(ErrHandler, ExpressionUnderTrialIsToldOnceAndCountsAsTrue) {
    set("O_PRG", "F");
    // With O_PRG "F" a failing expression counts as true; two failures give one box, and ABT1 is
    // set true.
    EXPECT_TRUE(xb::evalText("NOSUCHVAR > 5").l());
    EXPECT_TRUE(xb::evalText("\"A\" + 5 == \"A5\"").l());
    EXPECT_EQ(Kit::get().boxes, std::vector<std::string>{"Invalid expression,variable,press any key acknowledge"});
    EXPECT_TRUE(xb::findMemvar("ABT1")->l());
    // One that could be retried cannot be skipped: the program ends after telling so.
    xb::Error e = err(xb::EG_NOFUNC, true, true);
    // O_PRG is still "F": the program ends with code 0, a warning in place of a second box.
    EXPECT_EQ(quitCode([&] { kx::MY_ERR(e); }), 0);
    EXPECT_EQ(Kit::get().warns.back(), "Invalid expression,variable,Load program again");
    EXPECT_EQ(Kit::get().boxes.size(), 1u);
}

TEST_F(ErrHandler, PrinterErrorAnswers) {
    addFirm('A', "a2223", "20220401", "20230331");
    set("XVN", "cA");
    set("XDI", "C:\\KX\\A2223");
    xb::Error e = err(xb::EG_PRINT, true);
    const std::string question = "PRINTER ERROR <RETRY>= (R), <CANCEL> =(C), <ABORT>= (A) ";

    // Retry turns printing back on: printer set, device PRINTER, console off.
    Kit::get().answers = {"r"};
    EXPECT_EQ(kx::MY_ERR(e).kind, xb::ErrorAnswer::Retry);
    EXPECT_EQ(Kit::get().boxes.back(), question);
    EXPECT_EQ(Kit::get().warns.back(), "Printing in progress!");
    EXPECT_TRUE(xb::settings().printer);
    EXPECT_EQ(xb::settings().device, "PRINTER");
    EXPECT_FALSE(xb::settings().console);

    // Read in upper case too; cancel also retries but sets ABT, turns the printer off and moves
    // its host path to one holding "wq__", which closePrinterFiles releases before the next case.
    Kit::get().answers = {"C"};
    EXPECT_EQ(kx::MY_ERR(e).kind, xb::ErrorAnswer::Retry);
    EXPECT_TRUE(xb::findMemvar("ABT")->l());
    EXPECT_FALSE(xb::settings().printer);
    EXPECT_EQ(xb::settings().device, "SCREEN");
    EXPECT_NE(xb::printerHostPath().find("wq__"), std::string::npos) << xb::printerHostPath();
    xb::closePrinterFiles();

    // An answer that is none of the three also retries.
    Kit::get().answers = {"q"};
    EXPECT_EQ(kx::MY_ERR(e).kind, xb::ErrorAnswer::Retry);

    // Abort: the firm's clean-shutdown flag goes back to "Y" and the program ends.
    putRow("cA", {{"CH2", Value::str("A")}});
    // CH2 was set to "A" just before, so its return to "Y" shows the abort wrote it; all tables
    // are closed first, so the handler has to reach the firm's row by itself.
    xb::dbCloseAll();
    Kit::get().answers = {"a"};
    EXPECT_EQ(quitCode([&] { kx::MY_ERR(e); }), 0);
    ASSERT_TRUE(onRow("cA"));
    EXPECT_EQ(field("CH2"), "Y");
}

TEST_F(ErrHandler, NetworkErrorAsksRetryOrCancelAndQuietCodesDefault) {
    xb::setNetErr(true);
    xb::Error e = err(xb::EG_WRITE, true);
    // "r" answers the first call and "c" the second, which ends the program with code 0.
    Kit::get().answers = {"r", "c"};
    EXPECT_EQ(kx::MY_ERR(e).kind, xb::ErrorAnswer::Retry);
    EXPECT_EQ(Kit::get().boxes.back(), "NETWARE ERROR <RETRY>= (R), <CANCEL> =(C) ");
    EXPECT_EQ(quitCode([&] { kx::MY_ERR(e); }), 0);
    xb::setNetErr(false);
    xb::Error rd = err(xb::EG_READ, true, true);
    // A read error with no network error gets the default quietly: the two boxes are the network
    // questions.
    EXPECT_EQ(kx::MY_ERR(rd).kind, xb::ErrorAnswer::Default);
    EXPECT_EQ(Kit::get().boxes.size(), 2u);
}

TEST_F(ErrHandler, FailuresOfCppCodeReachTheReportWithGenericCodes) {
    struct Case {
        const char* name;
        std::function<void()> run;
        std::vector<std::string> lines;  // report lines 3 and on
    };
    const std::vector<Case> cases = {
        {"type error", [] { xb::evalText("\"A\" + 5"); }, {" BASE/1081", "  Argument error", ": +"}},
        {"missing procedure",
         [] { kx::runGuarded([] { xb::callProc("NOPROC"); }); },
         {" BASE/1001", "  Undefined function", ": NOPROC"}},
        {"file operation",
         [] {
             kx::runGuarded([] {
                 throw std::filesystem::filesystem_error("copy", std::filesystem::temp_directory_path() / "x.dbf",
                                                         std::make_error_code(std::errc::no_such_file_or_directory));
             });
         },
         {" BASE/1021", "  Open error", ": No such file or directory", ": C:\\X.DBF", "  (DOS error 2)"}},
    };
    for (const Case& c : cases) {
        // TearDown then SetUp gives each case a fresh tree, handler and kit; drive C is mapped to
        // the temporary folder so the file case's path shows as C:\X.DBF.
        TearDown();
        SetUp();
        xb::setDriveMapping('C', std::filesystem::temp_directory_path());
        // runGuarded hands C++ failures to the handler, which reports them; the type error from
        // evalText is not wrapped. Every case ends with exit code 1.
        EXPECT_EQ(quitCode(c.run), 1) << c.name;
        auto shown = reportOnScreen();
        // Checked first so the slice below stays inside the rows; it skips the "Error" line and
        // the blank after it.
        ASSERT_GE(shown.size(), 2 + c.lines.size()) << c.name;
        EXPECT_EQ(std::vector<std::string>(shown.begin() + 2, shown.begin() + 2 + long(c.lines.size())), c.lines)
            << c.name;
    }
}

}  // namespace
