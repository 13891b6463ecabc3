// The output switch on the demo firm: laser printing through tempfile.prn and the print program,
// the tear-off feeds of a dot-matrix printer, the hand-over of finished files to the viewers and
// the PDF, with file names that hold blanks, quotes, "&" and ";".
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/folders.h"
#include "core/runstate_firm.h"
#include "pdf_tools.h"
#include "print/output.h"
#include "print/section.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/sys/paths.h"
#include "runtime/term/headless.h"
#include "runtime/value/strings.h"
#include "runtime/value/value.h"
#include "support/demo_firm.h"

namespace {

using printtest::readAll;
using printtest::run;
using printtest::sq;

namespace fs = std::filesystem;
using xb::Value;
namespace rs = kx::rs;

class OutputSwitch : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        term = std::make_unique<xb::HeadlessTerminal>();
        ::setenv("KX_DRIVE_C", root.c_str(), 1);
        ::setenv("KX_STANDIN_LOG", (root / "standin.log").c_str(), 1);
        kx::declarePrintRunState();
        rs::F_ASKPRN.set(Value::str("0"));
        rs::F_EDITOR.set(Value::str("0"));
        rs::MPFONT.set(Value::str("0"));
    }
    void TearDown() override {
        xb::closePrinterFiles();
        term.reset();
        DemoFirm::TearDown();
    }
    std::string log() { return readAll(root / "standin.log"); }
    fs::path host(const std::string& dos) { return xb::hostPath(dos); }
    std::unique_ptr<xb::HeadlessTerminal> term;
};

TEST_F(OutputSwitch, ALaserPrinterWritesTempfileCopiesItAndRunsThePrintProgram) {
    fs::create_directories(root / "my bills;x");
    rs::PRNTYPE.set(Value::str("1"));
    rs::PRNNAME.set(Value::str("Office Laser"));
    rs::PCONTROL.set(Value::str("0"));
    rs::SCN1.set(Value::logic(true));
    rs::MFNAME.set(Value::str("C:\\my bills;x\\bill.prn"));
    kx::OPRINT("0");
    xb::qout("BILL LINE");
    kx::OPRINT("1");
    const std::string temp = kx::folders::ydi() + "\\tempfile.prn";
    EXPECT_EQ(readAll(host(temp)), "\r\nBILL LINE");
    EXPECT_EQ(readAll(root / "my bills;x" / "bill.prn"), "\r\nBILL LINE");
    EXPECT_EQ(log(), "pagrel\t" + temp + "\t1\tOffice Laser\t0\n");
    EXPECT_EQ(rs::MFNAME.text(), "C:\\my bills;x\\bill.prn");  // left as the caller had it
}

// The caller's file cannot be written (its folder is missing): a message on row 23, and the
// print program is not run.
// The copy that fails shows the write error box (it waits for its key), and the print file asked
// for counts as not made.
TEST_F(OutputSwitch, AFailedCopyIsAWriteErrorBoxAndNothingPrints) {
    rs::PRNTYPE.set(Value::str("1"));
    rs::PCONTROL.set(Value::str("0"));
    rs::SCN1.set(Value::logic(true));
    rs::MFNAME.set(Value::str("C:\\no such folder\\bill.prn"));
    kx::OPRINT("0");
    xb::qout("BILL LINE");
    term->type("{Enter}");
    kx::OPRINT("1");
    EXPECT_EQ(term->keysLeft(), 0u);
    EXPECT_FALSE(kx::printFileMade());
    EXPECT_EQ(log(), "");
}

TEST_F(OutputSwitch, ADotMatrixPrinterGetsTheTearOffFeeds) {
    rs::PRNTYPE.set(Value::str("0"));
    rs::PCONTROL.set(Value::str("0"));
    rs::SCN1.set(Value::logic(false));
    rs::MPRINTER.set(Value::str("C:\\port.prn"));
    rs::TEARDN.set(Value::num(3));
    rs::TEARLN.set(Value::num(2));
    xb::declarePublic("MFLN", Value::num(72));
    kx::OPRINT("0");
    xb::qout("X");
    kx::OPRINT("1");
    EXPECT_EQ(readAll(root / "port.prn"),
              "\x1bj$\x1bj$\x1bj$\x1b"
              "CH\r\nX\f\r\n\r\n");
    EXPECT_EQ(log(), "");  // no print program for a dot-matrix printer
}

// No printer port exists here: what is printed straight to a printer lands in a file, and row 23
// names it (a port spools to "<port>.PRN" of the current folder).
TEST_F(OutputSwitch, StraightPrintingSaysWhichFileItWentTo) {
    struct Case {
        const char* printer;
        std::string told;
        fs::path file;
    };
    ASSERT_EQ(xb::currentDosFolder(), "C:\\");
    const Case cases[] = {{"C:\\port.prn", "C:\\port.prn", root / "port.prn"},
                          {"C:\\office", "C:\\office.PRN", root / "office.prn"},
                          {"LPT2", "C:\\LPT2.PRN", root / "lpt2.prn"}};
    rs::PRNTYPE.set(Value::str("2"));
    rs::PCONTROL.set(Value::str("0"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printer);
        rs::SCN1.set(Value::logic(false));
        rs::MPRINTER.set(Value::str(c.printer));
        kx::OPRINT("0");
        xb::qout("X");
        kx::OPRINT("1");
        EXPECT_NE(term->rowText(23).find("No printer here: the print is in the file " + c.told + "\x11"),
                  std::string::npos)
            << term->rowText(23);
        EXPECT_NE(readAll(c.file).find("X"), std::string::npos);
    }
    // A file the user named is no printer: nothing to tell.
    rs::SCN1.set(Value::logic(true));
    rs::MFNAME.set(Value::str("C:\\mine.prn"));
    kx::OPRINT("0");
    xb::qout("X");
    kx::OPRINT("1");
    EXPECT_EQ(xb::alltrim(term->rowText(23)), "");
}

// A disk file of kind TXT or CSV carries no printer codes; a print file (PRN) keeps them.
TEST_F(OutputSwitch, TextAndCsvFilesCarryNoPrinterCodes) {
    for (const char* control : {"0", "1", "2"}) {
        SCOPED_TRACE(control);
        rs::PRNTYPE.set(Value::str("2"));
        rs::PCONTROL.set(Value::str(control));
        rs::SCN1.set(Value::logic(true));
        rs::MFNAME.set(Value::str("C:\\report.out"));
        kx::OPRINT("0");
        EXPECT_EQ(kx::plainTextOutput(), std::string(control) != "0");
        xb::printerOut("\x1bGTITLE\x1bH");
        xb::qout("LINE");
        xb::eject();
        kx::OPRINT("1");
        const std::string text = readAll(root / "report.out");
        if (std::string(control) == "0") {
            EXPECT_NE(text.find("\x1bG"), std::string::npos) << text;
        } else {
            EXPECT_EQ(text, "TITLE\r\nLINE\r\n");
        }
    }
}

TEST_F(OutputSwitch, CsvGoesToTheSpreadsheetViewerWithoutCodes) {
    fs::create_directories(root / "it's & co");
    std::ofstream(root / "it's & co" / "r.csv", std::ios::binary) << "\x1bGA,B\x1bH\r\n1,2\r\n";
    rs::PCONTROL.set(Value::str("2"));
    rs::MFNAME.set(Value::str("C:\\it's & co\\r.csv"));
    kx::DVIEW("C:\\it's & co\\r.csv");
    EXPECT_EQ(log(), "sarnop\tC:\\it's & co\\r.csv\n");
    EXPECT_EQ(readAll(root / "it's & co" / "r.csv").find('\x1b'), std::string::npos);
    EXPECT_EQ(rs::MFNAME.text(), "");
    EXPECT_NE(term->rowText(23).find("sarnop.exe"), std::string::npos);
}

TEST_F(OutputSwitch, TextGoesToTheTextViewer) {
    std::ofstream(root / "r.txt", std::ios::binary) << "A\r\n";
    rs::PCONTROL.set(Value::str("1"));
    kx::DVIEW("C:\\r.txt");
    EXPECT_EQ(log(), "tolvik\tC:\\r.txt\n");
}

TEST_F(OutputSwitch, PdfIsMadeAndReadsBackAsThePrintFile) {
    std::ofstream(root / "a b.prn", std::ios::binary)
        << "\x1bGTITLE\x1bH\r\n\xda\xc4\xbf\r\n\xb3 \xb3\r\n\xc0\xc4\xd9\r\n"
        << "\x0cPAGE TWO\r\n";
    rs::PCONTROL.set(Value::str("3"));
    rs::PDFDRIVER.set(Value::str("PDF Printer"));
    term->type("{Enter}");
    kx::DVIEW("C:\\a b.prn");
    EXPECT_EQ(log(), "pagrel\tC:\\a b.prn\t2\tPDF Printer\t0\n");
    const fs::path pdf = root / "a b.pdf";
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_NE(run("pdfinfo " + sq(pdf.string()) + " 2>/dev/null").find("Pages:           2"), std::string::npos);
    const std::string text = run("pdftotext -layout " + sq(pdf.string()) + " - 2>/dev/null");
    EXPECT_NE(text.find("TITLE\n┌─┐\n│ │\n└─┘"), std::string::npos) << text;
    EXPECT_NE(text.find("PAGE TWO"), std::string::npos) << text;
    EXPECT_TRUE(fs::exists(root / "a b.prn"));
}

// A missing print file or a missing print program: a message, never a success, and the print
// file stays.
TEST_F(OutputSwitch, AFailedConversionIsNotReportedAsSuccess) {
    rs::PCONTROL.set(Value::str("3"));
    kx::DVIEW("C:\\none.prn");
    EXPECT_NE(term->rowText(23).find("PDF file not made"), std::string::npos) << term->dump();
    EXPECT_FALSE(fs::exists(root / "none.pdf"));

    std::ofstream(root / "x.prn", std::ios::binary) << "X\r\n";
    fs::remove(host(kx::folders::czdi() + "\\pagrel.exe"));
    kx::DVIEW("C:\\x.prn");
    EXPECT_NE(term->rowText(23).find("PDF file not made"), std::string::npos) << term->dump();
    EXPECT_TRUE(fs::exists(root / "x.prn"));

    fs::remove(host(kx::folders::czdi() + "\\tolvik.exe"));
    rs::PCONTROL.set(Value::str("1"));
    kx::DVIEW("C:\\x.prn");
    EXPECT_NE(term->rowText(23).find("tolvik"), std::string::npos) << term->dump();
}

TEST_F(OutputSwitch, PrinterAndPortChoices) {
    rs::MPRNCODES.set(Value::str("1"));
    rs::PRNNAME.set(Value::str("ONLY"));
    kx::CHNGPRINT();
    EXPECT_NE(term->rowText(23).find("Atleast two printers must be defined"), std::string::npos);
    EXPECT_EQ(rs::PRNNAME.text(), "ONLY");

    rs::F_LPT.set(Value::str("0"));
    rs::P_LPT.set(Value::str("lpt1"));
    kx::LPTCHK();  // no key in the script: nothing is asked
    EXPECT_EQ(rs::P_LPT.text(), "lpt1");
    rs::F_LPT.set(Value::str("3"));
    term->type("{Down}{Enter}");
    kx::LPTCHK();
    EXPECT_EQ(rs::P_LPT.text(), "lpt2");
    EXPECT_EQ(rs::MPRINTER.text(), "LPT2");
}

}  // namespace

namespace {

// Two printers: the choice sets the printer state; Esc takes the first printer.
TEST_F(OutputSwitch, ChoosingAmongPrinters) {
    xb::dbSelectArea("sysmain");
    for (const auto& [code, kind, name, port] :
         std::vector<std::tuple<std::string, std::string, std::string, std::string>>{{"1", "2", "DOT", "2"},
                                                                                     {"2", "1", "LASER ROOM", "0"}}) {
        xb::dbSetOrder(1);
        if (!xb::dbSeek(Value::str("w" + code), 0)) {
            ASSERT_TRUE(xb::dbAppend());
            xb::fieldPut("VN", Value::str("w" + code));
        } else {
            ASSERT_TRUE(xb::rLock());
        }
        xb::fieldPut("CH1", Value::str(kind));
        xb::fieldPut("VV", Value::str(name));
        xb::fieldPut("VN1", Value::str(port));
        xb::fieldPut("CH4", Value::str("0"));
        xb::dbCommit();
        xb::dbUnlock();
    }
    rs::MPRNCODES.set(Value::str("12"));
    rs::PRNNAME.set(Value::str("DOT"));
    term->type("{Down}{Enter}");
    kx::CHNGPRINT();
    EXPECT_EQ(rs::PRNTYPE.text(), "1");
    EXPECT_EQ(rs::PRNNAME.text(), "LASER ROOM");
    EXPECT_EQ(rs::MPRINTER.text(), "LASER ROOM");
    term->type("{Esc}");
    kx::CHNGPRINT();
    EXPECT_EQ(rs::PRNTYPE.text(), "2");
    EXPECT_EQ(rs::MPRINTER.text(), "LPT2");
}

}  // namespace
