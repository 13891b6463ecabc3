// The section printer on small formats of the demo firm: format lines written by the test into
// chforms, variables into the cache cvftemp, the output a print file read back.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/dates_text.h"
#include "core/runstate_firm.h"
#include "print/section.h"
#include "print/words.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/out/printer.h"
#include "runtime/sys/paths.h"
#include "runtime/value/settings.h"
#include "runtime/value/strings.h"
#include "runtime/value/value.h"
#include "runtime/vars/memvar.h"
#include "support/demo_firm.h"

namespace {

using xb::Value;

struct Line {
    std::string nn;
    double seq;
    int nr;
    double nc;
    std::string nd1;
    int nsize = 0;
    std::string fill = "";
    std::string nzero1 = "";
    std::string fvx2 = "";
    std::string uvar = "";
};

struct Var {
    std::string fno, fvn, fvt;
    int fvs, fvd;
    std::string fvx, fno0 = "1", fvx2 = "", fvx3 = "";
};

class SectionPrinter : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        open("chforms");
        // The cases write their own lines: the demo firm's invoice lines go.
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (xb::dbRLock()) {
                xb::dbDelete();
                xb::dbUnlock();
            }
        xb::dbCommit();
        openWork("cvftemp");
        kx::forgetSections();
        kx::declarePrintRunState();
        kx::ENG();
        kx::prs::MFWD.set(Value::num(8));
        kx::prs::MFBR.set(Value::num(72));
        kx::rs::PRNTYPE.set(Value::str("0"));
        file = root / "out.prn";
        xb::setPrinterTo("C:\\out.prn");
        xb::setConsole(false);
        xb::setPrint(true);
        xb::setDevice("PRINTER");
    }
    void TearDown() override {
        xb::closePrinterFiles();
        xb::setConsole(true);
        xb::setPrint(false);
        xb::setDevice("SCREEN");
        DemoFirm::TearDown();
    }
    void lines(const std::vector<Line>& ls) {
        xb::dbSelectArea("chforms");
        for (const Line& l : ls) {
            ASSERT_TRUE(xb::dbAppend());
            xb::fieldPut("NN", Value::str(l.nn));
            xb::fieldPut("SEQ", Value::num(l.seq));
            xb::fieldPut("NR", Value::num(l.nr));
            xb::fieldPut("NC", Value::num(l.nc, 4));
            xb::fieldPut("ND1", Value::str(l.nd1));
            xb::fieldPut("NSIZE", Value::num(l.nsize));
            xb::fieldPut("CHAR", Value::str(l.fill));
            xb::fieldPut("NZERO1", Value::str(l.nzero1));
            xb::fieldPut("FVX2", Value::str(l.fvx2));
            xb::fieldPut("UVAR", Value::str(l.uvar));
        }
        xb::dbCommit();
        xb::dbUnlock();
    }
    void vars(const std::vector<Var>& vs) {
        xb::dbSelectArea("cvftemp");
        for (const Var& v : vs) {
            ASSERT_TRUE(xb::dbAppend());
            xb::fieldPut("FNO", Value::str(v.fno));
            xb::fieldPut("FVN", Value::str(v.fvn));
            xb::fieldPut("FVT", Value::str(v.fvt));
            xb::fieldPut("FVS", Value::num(v.fvs));
            xb::fieldPut("FVD", Value::num(v.fvd));
            xb::fieldPut("FVX", Value::str(v.fvx));
            xb::fieldPut("FNO0", Value::str(v.fno0));
            xb::fieldPut("FVX2", Value::str(v.fvx2));
            xb::fieldPut("FVX3", Value::str(v.fvx3));
        }
        xb::dbCommit();
    }
    std::string print(const std::string& key, const std::string& mode = "") {
        double row = 0;
        kx::PHEAD0(key, row, mode);
        return output();
    }
    std::string output() {
        xb::closePrinterFiles();
        std::ifstream in(file, std::ios::binary);
        std::string s{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        xb::setPrinterTo("C:\\out.prn", true);
        xb::setPrint(true);
        return s;
    }
    std::filesystem::path file;
};

TEST_F(SectionPrinter, LinesOfASection) {
    struct Case {
        const char* name;
        std::vector<Line> lines;
        std::vector<Var> vars;
        std::string expected;
        bool pcond = false;
        std::string selector = "";
    };
    const std::vector<Case> cases = {
        {"every row suppressed",
         {{"001AH", 5, 1, 0, "'ONE'", 0, "", ".F."}, {"001AH", 10, 1, 0, "'TWO'", 0, "", "1 > 2"}},
         {},
         "",
         true},
        {"NR 3 prints two blank lines first", {{"001AH", 5, 3, 0, "'TEXT'"}}, {}, "\r\n\r\n\r\nTEXT"},
        {"NR 0 joins to the line before",
         {{"001AH", 5, 1, 0, "'AB'"}, {"001AH", 10, 0, 0, "'CD'"}, {"001AH", 15, 1, 0, "'EF'"}},
         {},
         "\r\nABCD\r\nEF"},
        {"fill NSIZE x CHAR", {{"001AH", 5, 1, 0, "'A'", 4, "-"}}, {}, "\r\nA----"},
        {"centred in MFWD x 10", {{"001AH", 5, 1, -1, "'  TITLE  '"}}, {}, "\r\n" + std::string(37, ' ') + "TITLE"},
        {"centred behind a pitch variable",
         {{"001AH", 5, 1, -1, "X001+'TITLE'"}},
         {{"00002", "X001", "C", -1, 0, "CHR(15)", "1", "17", "15"}},
         // width 17 x 8 = 136; lead = (136 + 2 + 1 - 6) / 2 = 66
         "\r\n\x0f" + std::string(66, ' ') + "TITLE"},
        {"a line of SEQ 9005 prints after one of 8995",
         {{"001AH", 9005, 1, 0, "'LAST'"}, {"001AH", 8995, 1, 0, "'FIRST'"}},
         {},
         "\r\nFIRST\r\nLAST"},
        {"detail block of report 001: the selected rows right-aligned, a dash line for NC -10",
         {{"001AD", 5, 1, -10, "D001", 0, "", "", "A"}, {"001AD", 10, 1, 0, "'OTHER'", 0, "", "", "B"}},
         {{"0011D", "D001", "N", 10, 2, "1234.5"}},
         "\r\n" + std::string(73, ' ') + "-------" + "\r\n" + std::string(73, ' ') + "1234.50",
         false,
         "A"},
        {"the words of B109 in a footer (put in as a [..] text literal)",
         {{"001AB", 5, 1, 0, "'RS.'+X060+B109"}},
         {},
         "\r\nRS. TWO HUNDRED FIFTY ONLY"},
        {"variables: character -1, 0 and 12; numeric 10.2, zero as blanks, a \"(\" kept as text",
         {{"001AH", 5, 1, 0, "'<'+H001+'|'+H002+'|'+H003+'|'+H004+'|'+H005+'|'+H006+'>'"}},
         {{"0011H", "H001", "C", -1, 0, "'  AB  '"},
          {"0011H", "H002", "C", 0, 0, "'AB'"},
          {"0011H", "H003", "C", 12, 0, "'AB'"},
          {"0011H", "H004", "N", 10, 2, "1234.5"},
          {"0011H", "H005", "N", 10, 2, "0"},
          {"0011H", "H006", "N", 10, 2, "'(12.00)'"}},
         "\r\n<AB||AB          |   1234.50|          |(12.00)   >"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xb::closePrinterFiles();
        xb::setPrinterTo("C:\\out.prn");
        xb::setPrint(true);
        xb::setPrc(0, 0);
        for (const char* t : {"chforms", "cvftemp"}) {
            xb::dbSelectArea(t);
            ASSERT_TRUE(xb::fLock());
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) xb::dbDelete();
            xb::dbCommit();
            xb::dbUnlock();
        }
        kx::forgetSections();
        lines(c.lines);
        vars(c.vars);
        xb::declarePublic("B109", Value::num(250));
        xb::declarePublic("X001", Value::str("\x0f"));  // pitch variables are set by the report driver
        kx::prs::MFVX2.set(Value::str(c.selector));
        kx::prs::P_COND.set(Value::logic(false));
        const std::string key = c.lines.front().nn;
        EXPECT_EQ(print(key), c.expected);
        EXPECT_EQ(kx::prs::P_COND.isTrue(), c.pcond);
    }
}

// The lines of the final-account formats (021 to 023) add the variable their UVAR names into the
// running total "T" + name as they print (a text as the amount it shows), so that a closing line
// prints the total; a line whose condition fails adds nothing, nor do the lines of other reports.
TEST_F(SectionPrinter, FinalAccountLinesKeepRunningTotals) {
    const auto section = [](const std::string& key) {
        return std::vector<Line>{
            {key, 5, 1, 0, "'Sales '+STR(SALES,8,2)", 0, "", "", "", "sales"},
            {key, 10, 1, 0, "'Purch '+PURCH", 0, "", "", "", "PURCH"},
            {key, 15, 1, 0, "'never'", 0, "", ".F.", "", "SALES"},
            {key, 20, 1, 0, "'Total '+STR(TSALES,8,2)+STR(TPURCH,9,2)"},
        };
    };
    const auto fresh = [] {
        xb::closePrinterFiles();
        xb::setPrinterTo("C:\\out.prn");
        xb::setPrint(true);
        xb::setPrc(0, 0);
    };
    lines(section("021AA"));
    lines(section("011AA"));
    xb::declarePublic("SALES", Value::num(100, 2));
    xb::declarePublic("PURCH", Value::str(" 1,200.50"));
    for (const char* total : {"TSALES", "TPURCH"}) xb::declarePublic(total, Value::num(0));
    fresh();
    EXPECT_EQ(print("021AA"), "\r\nSales   100.00\r\nPurch  1,200.50\r\nTotal   100.00  1200.50");
    EXPECT_EQ(kx::runningTotalOf(" sales "), "TSALES");
    EXPECT_EQ(kx::runningTotalOf("a+b"), "") << "not a name";
    // Printed again the section runs on; a line of another report adds nothing.
    fresh();
    EXPECT_EQ(print("021AA"), "\r\nSales   100.00\r\nPurch  1,200.50\r\nTotal   200.00  2401.00");
    fresh();
    EXPECT_EQ(print("011AA"), "\r\nSales   100.00\r\nPurch  1,200.50\r\nTotal   200.00  2401.00");
}

// A fixed footer starts at the page-break row (blank lines, or detail lines in mode "Y"); a
// break row of 72 or more turns padding and page breaks off; PGBRK prints the page-break lines,
// ejects, raises PG and reprints the header.
TEST_F(SectionPrinter, FixedFooterAndPageBreaks) {
    lines({{"011AH", 5, 1, 0, "'HEAD '+H003"},
           {"011AD", 5, 1, 0, "'DETAIL'"},
           {"011AB", 5, 1, 0, "'FOOT'"},
           {"011AE", 5, 1, 0, "'CONTINUED'"}});
    vars({{"0111H", "H003", "N", -1, 0, ""}});
    kx::prs::HDR1.set(Value::str("011AH"));
    kx::prs::HDR3.set(Value::str("011AD"));
    kx::prs::HDR5.set(Value::str("011AE"));
    kx::prs::W_FIX.set(Value::str("0"));
    kx::prs::MFBR.set(Value::num(4));
    kx::prs::H003.set(Value::num(1));
    double row = 0;
    kx::PHEAD0("011AH", row);
    kx::PHEAD0("011AB", row);
    EXPECT_EQ(output(), "\r\nHEAD 1\r\n\r\n\r\n\r\nFOOT");

    xb::closePrinterFiles();
    xb::setPrinterTo("C:\\out.prn");
    xb::setPrint(true);
    xb::setPrc(0, 0);
    kx::PHEAD0("011AH", row);
    kx::PHEAD0("011AB", row, "Y");
    EXPECT_EQ(output(), "\r\nHEAD 1\r\nDETAIL\r\nDETAIL\r\nDETAIL\r\nFOOT");

    // Past the break row (the detail section of a register prints as it stands): the page-break lines, a form feed,
    // page 2 and the header again.
    kx::prs::PG.set(Value::num(1));
    xb::setPrc(5, 0);
    kx::PGBRK();
    EXPECT_EQ(kx::prs::PG.number(), 2);
    EXPECT_EQ(kx::prs::H028.text(), "N");
    EXPECT_EQ(output(), "\r\nHEAD 1\r\nDETAIL\r\nDETAIL\r\nDETAIL\r\nFOOT\r\nCONTINUED\f\r\nHEAD 2");

    // A break row of 72 or more: no padding, no page break.
    xb::closePrinterFiles();
    xb::setPrinterTo("C:\\out.prn");
    xb::setPrint(true);
    xb::setPrc(0, 0);
    kx::prs::MFBR.set(Value::num(72));
    kx::PHEAD0("011AH", row);
    kx::PHEAD0("011AB", row);
    xb::setPrc(80, 0);
    kx::PGBRK();
    EXPECT_EQ(output(), "\r\nHEAD 2\r\nFOOT");
    EXPECT_EQ(kx::prs::PG.number(), 2);
}

// A stored line with a syntax error or an unknown name reaches the error handler; the other
// lines still print and no format table changes.
TEST_F(SectionPrinter, ABadLineIsReportedAndTheOthersPrint) {
    lines({{"001AH", 5, 1, 0, "'A'+"},
           {"001AH", 10, 1, 0, "NOSUCHVAR"},
           {"001AH", 15, 1, 0, "'GOOD'"},
           {"001AH", 20, 1, 0, "FERASE('x')"}});
    auto tableBytes = [&](const char* t) {
        std::ifstream in(xb::hostPath(firm + "\\" + t + ".dbf"), std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    };
    const std::string before = tableBytes("chforms"), crBefore = tableBytes("crforms");
    std::vector<int> codes;
    xb::setErrorBlock([&](xb::Error& e) {
        codes.push_back(e.genCode);
        return xb::ErrorAnswer::byDefault();
    });
    EXPECT_EQ(print("001AH"), "\r\n\r\n\r\nGOOD\r\n");
    xb::setErrorBlock(nullptr);
    EXPECT_EQ(codes, (std::vector<int>{xb::EG_SYNTAX, xb::EG_NOVAR, xb::EG_NOFUNC}));
    EXPECT_EQ(tableBytes("chforms"), before);
    EXPECT_EQ(tableBytes("crforms"), crBefore);
}

}  // namespace

namespace {

// The change stamp of the current record, and nothing when the firm keeps none.
TEST_F(SectionPrinter, ChangeStamp) {
    open("btemp");
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("UPDT", Value::str("20250401"));
    xb::fieldPut("UPTM", Value::str("10:20:30"));
    xb::fieldPut("USER", Value::str("1"));
    xb::fieldPut("UNODE", Value::str("2"));
    xb::settings().dateFormat = "dd/mm/yy";
    kx::rs::F_UPDT.set(Value::str("0"));
    kx::GET_UPDT();
    EXPECT_FALSE(xb::memvarExists("C417"));
    kx::rs::F_UPDT.set(Value::str("1"));
    const int here = xb::currentArea();
    xb::dbSelectArea("sysmain");  // the user's name is read where the programs keep sysmain
    xb::dbCloseArea();
    xb::dbSelectArea(here);
    kx::GET_UPDT();
    EXPECT_EQ(xb::getMemvar("C417").s(), "1:OPERATOR");
    EXPECT_EQ(xb::getMemvar("C418").s(), "01/04/25");
    EXPECT_EQ(xb::getMemvar("C419").s(), "10:20:30");
    EXPECT_EQ(xb::getMemvar("C426").s(), "2");
    xb::dbUnlock();
}

}  // namespace

namespace {

// Positioned output: each line becomes a row of printwin (font name from area, size, style,
// page, line advanced by NR, a new page past the break row); nothing is printed.
TEST_F(SectionPrinter, PositionedOutputWritesPrintwinRows) {
    open("area");
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("ACE", Value::str("Z0001"));
    xb::fieldPut("ANE", Value::str("Arial"));
    xb::dbCommit();
    xb::dbUnlock();
    lines({{"001AH", 5, 1, 12.5, "'ONE'"}, {"001AH", 10, 2, 0, "'TWO'"}, {"001AH", 15, 1, 0, "'THREE'"}});
    xb::dbSelectArea("chforms");
    xb::dbGoTop();
    ASSERT_TRUE(xb::rLock());
    xb::fieldPut("PFN", Value::str("Z0001"));
    xb::fieldPut("PFS", Value::num(10));
    xb::dbUnlock();
    kx::rs::W_PTR.set(Value::str("A"));
    kx::prs::MFBR.set(Value::num(3));
    EXPECT_EQ(print("001AH"), "");
    xb::dbSelectArea("printwin");  // opened by the printer in the work folder
    struct Got {
        std::string font, text;
        double size, page, line, col, width;
    };
    std::vector<Got> got;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        got.push_back({xb::rtrim(xb::fieldGet("FONT").s()), xb::rtrim(xb::fieldGet("TEXT").s()),
                       xb::fieldGet("FSIZE").n(), xb::fieldGet("PAGE").n(), xb::fieldGet("LINE").n(),
                       xb::fieldGet("COL").n(), xb::fieldGet("WIDTH").n()});
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].font, "Arial");
    EXPECT_EQ(got[0].size, 10);
    EXPECT_EQ(got[0].col, 12.5);
    EXPECT_NEAR(got[0].width, 3 * 2.54 * 10 / 8, 0.01);  // stored with 2 decimals
    EXPECT_EQ(got[0].line, 1);
    EXPECT_EQ(got[1].line, 3);
    EXPECT_EQ(got[1].size, 8);
    EXPECT_EQ(got[2].page, 2);  // past the break row
    EXPECT_EQ(got[2].line, 1);
    EXPECT_EQ(got[2].text, "THREE");
}

}  // namespace
