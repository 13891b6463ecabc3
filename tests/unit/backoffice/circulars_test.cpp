// Circular letters: the printer lines of a letter-head text by its markers, the body file read
// into lbody whatever its extension and only from inside the mapped drives, and the letter "050"
// printed once for each chosen account through a user format.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "backoffice/circulars.h"
#include "backoffice/procs.h"
#include "core/fields.h"
#include "core/runstate_firm.h"
#include "format_lines.h"
#include "print/output.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "support/demo_firm.h"
#include "support/format_printing.h"

namespace {

using xb::Value;

// The marker of a line sets its printer mode; the marker goes, the indent comes first; a text
// longer than 140 characters goes on in the next line.
TEST(CircularLines, LetterHeadLinesByTheirMarkers) {
    struct Case {
        std::string text;
        int indent;
        std::vector<std::string> lines;
    };
    const std::string long150 = std::string(140, 'x') + "0123456789";
    const std::vector<Case> cases = {
        {"d>>CONDENSED",
         5,
         {"     \x0f"
          "CONDENSED\x12"}},
        {"a>>WIDE", 0, {"\x1bW\x01WIDE\x1bW0"}},
        {"b>>ELITE", 1, {" \x1bMELITE\x1bP"}},
        {"c>>BOLD", 0, {"\x1bGBOLD\x1bH"}},
        {"PLAIN LINE", 2, {"  \x12PLAIN LINE"}},
        {"", 5, {}},
        {long150,
         0,
         {"\x12" + std::string(140, 'x'),
          "\x12"
          "0123456789"}},
    };
    for (const Case& c : cases) EXPECT_EQ(kx::letterHeadLines(c.text, c.indent), c.lines) << c.text;
}

class CircularLetters : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        term = std::make_unique<xb::HeadlessTerminal>();
        for (const char* t : {"master", "customer", "area", "crforms", "chforms", "cvforms"}) open(t);
        kxtest::startFormatPrinting();
        kx::registerBackofficeProcs();
    }
    void TearDown() override {
        kxtest::endFormatPrinting();
        term.reset();
        DemoFirm::TearDown();
    }
    // Writes a host file of the tree.
    void circularFile(const std::string& name, const std::string& bytes) {
        std::ofstream(root / name, std::ios::binary) << bytes;
    }
    // The lines of lbody ("" and no rows when no area holds it).
    static std::vector<std::string> circularBody() {
        std::vector<std::string> out;
        const int here = xb::currentArea();
        const int area = xb::areaOf("LBODY");
        if (!area) return out;
        xb::dbSelectArea(area);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) out.push_back(kx::ftextRtrim("LL"));
        xb::dbSelectArea(here);
        return out;
    }
    std::unique_ptr<xb::HeadlessTerminal> term;
};

// A body file of any extension is read line by line (carriage returns dropped, lines cut to 140);
// a file outside the mapped drives, through a link leading out of them, or missing is refused
// with its message and leaves lbody as it was.
TEST_F(CircularLetters, TheBodyFileIsReadOnlyFromTheDataTree) {
    circularFile("letter.doc",
                 "Dear Sir,\r\nOur new rates apply from 1 January.\r\n\r\n" + std::string(150, 'y') + "\r\n");
    std::string why;
    ASSERT_TRUE(kx::loadLetterBody("C:\\LETTER.DOC", &why)) << why;
    const std::vector<std::string> want = {"Dear Sir,", "Our new rates apply from 1 January.", "",
                                           std::string(140, 'y')};
    EXPECT_EQ(circularBody(), want);
    std::error_code ec;
    std::filesystem::create_symlink("/etc/hostname", root / "outside.txt", ec);
    struct Case {
        const char* file;
        const char* message;
    };
    const Case refused[] = {
        {"C:\\OUTSIDE.TXT", "Letter body file must lie in the data folders: C:\\OUTSIDE.TXT"},
        {"Q:\\LETTER.TXT", "Letter body file must lie in the data folders: Q:\\LETTER.TXT"},
        {"C:\\NONE.TXT", "Letter body file not found: C:\\NONE.TXT"},
    };
    for (const Case& c : refused) {
        if (ec && std::string(c.file) == "C:\\OUTSIDE.TXT") continue;
        EXPECT_FALSE(kx::loadLetterBody(c.file, &why)) << c.file;
        EXPECT_EQ(why, c.message);
        EXPECT_EQ(circularBody(), want) << c.file;
    }
}

// The letter prints once for each account master shows: the account's code, name and address
// in the heading, a detail line a body line, the closing section with the page.
TEST_F(CircularLetters, OneLetterForEachChosenAccount) {
    circularFile("rates.txt", "NEW RATES\nFROM JANUARY\n");
    ASSERT_TRUE(kx::loadLetterBody("C:\\RATES.TXT"));
    designertest::writeFormat("050A", "H003+' '+TRIM(H004)+' '+TRIM(H005)+' '+TRIM(H012)+' '+H013", "TRIM(C001)",
                              "'PAGE '+H015+' '+TRIM(H017)");
    xb::assignMemvar("MLREF", Value::str("REF/1"));
    xb::assignMemvar("MLDATE", Value::str("20261201"));
    xb::assignMemvar("MLBODY", Value::str("C:\\RATES.TXT"));
    xb::dbSelectArea("master");
    ASSERT_TRUE(xb::dbSetFilter("MCE = 'S000'"));
    const std::vector<std::string> want = {
        "S0001 SHREE GANESH STORES 14 RANADE ROAD REF/1 01/12/2026", "NEW RATES", "FROM JANUARY", "PAGE 1 M/S.",
        "S0002 KAVERI DISTRIBUTORS 45 9TH MAIN REF/1 01/12/2026",    "NEW RATES", "FROM JANUARY", "PAGE 1 M/S.",
    };
    std::vector<std::string> printed = designertest::printThroughEngine(root, "050A");
    for (std::string& l : printed) l = xb::ltrim(l);
    EXPECT_EQ(printed, want) << term->dump();
}

// LHEAD prints the text of its area1 row from the row given; past the page-break row the page
// ends with the continuation lines and the next starts at row 4.
TEST_F(CircularLetters, LetterHeadGoesOnToTheNextPage) {
    open("area1");
    xb::dbSelectArea("area1");
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("ACE", Value::str("E0001"));
    xb::fieldPut("ANE1", Value::str("c>>DEMO TRADERS"));
    xb::dbCommit();
    xb::dbUnlock();
    kx::rs::PGBREAK.set(Value::num(60));
    std::string text;
    double row = 60;
    const std::vector<std::string> printed = kxtest::printToFile(root, "lhead.prn", [&] {
        kx::OPRINT("0");
        kx::LHEAD("E0001", text, row, 5);
        kx::OPRINT("1");
    });
    EXPECT_EQ(text, "c>>DEMO TRADERS");
    EXPECT_EQ(row, 4);
    const std::string bytes = kxtest::readBytes(root / "lhead.prn");
    // The line, the rule and the notice, the eject, the notice and the rule of the next page.
    const std::string want = "     \x1bGDEMO TRADERS\x1bH\r\n" + std::string(80, '-') + "\r\n" + std::string(60, ' ') +
                             "Contd.on next page\f" + std::string(60, ' ') + "Contd.from prev. page\r\n" +
                             std::string(80, '-');
    EXPECT_NE(bytes.find(want), std::string::npos) << bytes;
    EXPECT_FALSE(printed.empty());
}

}  // namespace
