// Report headings from sys3: font switches and centring by font code, the "--" of a zero, dates
// with the century, and the CSV form.
#include <gtest/gtest.h>

#include <string>

#include "core/runstate_firm.h"
#include "pdf_tools.h"
#include "print/heading.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/value/dates.h"
#include "runtime/value/settings.h"
#include "runtime/value/value.h"
#include "runtime/vars/memvar.h"
#include "support/demo_firm.h"

namespace {

using xb::Value;
namespace rs = kx::rs;

// One sys3 row of the test heading, written field by field by rows(); colno defaults to 0 because
// only the CSV case sets it.
struct Sys3 {
    std::string nd, nv;
    int nr, nc;
    std::string np, fonts;
    int colno = 0;
};

// A heading key that no installed heading uses.
constexpr const char* kKey = "Z99";

// Opens sys3 with its nn1 index in area 1, points the public HDR at kKey so PHEAD reads only the
// rows added here, and sends print output to C:\head.prn with the console off.
class Heading : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        ASSERT_TRUE(xb::dbUseArea(true, "C:\\KX\\sys3", "sys3", 1));
        ASSERT_TRUE(xb::dbSetIndex("C:\\KX\\nn1"));
        xb::declarePublic("HDR", Value::str(kKey));
        xb::setPrinterTo("C:\\head.prn");
        xb::setConsole(false);
        xb::setPrint(true);
    }
    void TearDown() override {
        xb::closePrinterFiles();
        xb::setConsole(true);
        DemoFirm::TearDown();
    }
    void rows(const std::vector<Sys3>& rs3) {
        xb::dbSelectArea("sys3");
        for (const Sys3& r : rs3) {
            ASSERT_TRUE(xb::dbAppend());
            xb::fieldPut("NN", Value::str(kKey));
            xb::fieldPut("ND", Value::str(r.nd));
            xb::fieldPut("NV", Value::str(r.nv));
            xb::fieldPut("NR", Value::num(r.nr));
            xb::fieldPut("NC", Value::num(r.nc));
            xb::fieldPut("NP", Value::str(r.np));
            xb::fieldPut("FONTS", Value::str(r.fonts));
            xb::fieldPut("COLNO", Value::num(r.colno));
        }
        // The rows are committed and unlocked before PHEAD reads them back through the index.
        xb::dbCommit();
        xb::dbUnlock();
    }
    std::string output() {
        // The printer file is closed first so all its bytes are on disk before the file is read.
        xb::closePrinterFiles();
        return printtest::readAll(root / "head.prn");
    }
};

TEST_F(Heading, FontsCentringZerosAndDates) {
    // NR orders the lines from 0 to 3 and NC -1 centres an item by the width of its font code;
    // rows of kind E print the public named in ND, so ZERO and HDATE show the variables declared
    // below.
    rows({{"DEMO", "S", 0, -1, "", "A"},
          {"WIDE", "S", 1, -1, "", "B"},
          {"SMALL", "S", 2, -1, "", "D"},
          {"ZERO", "E", 3, 10, "9999.99", "D"},
          {"HDATE", "E", 3, 30, "", "D"}});
    xb::declarePublic("ZERO", Value::num(0));
    xb::settings().dateFormat = "dd/mm/yy";  // as the programs set it
    // The date format has a two-digit year, yet the expected output is 01/04/2025, so the heading
    // prints the century on its own.
    xb::declarePublic("HDATE", Value::date(xb::ctodFormat("01/04/2025", "dd/mm/yyyy", 1900)));
    rs::PCONTROL.set(Value::str("0"));
    rs::HPN1.set(Value::logic(true));
    std::string font = "A";
    double row = 0;
    bool abort = true;
    // abort starts true and must come back false; row ends at 4, one past the last NR of 3, and
    // the font is left as A.
    kx::PHEAD(false, font, 136, row, abort);
    EXPECT_FALSE(abort);
    EXPECT_EQ(font, "A");
    EXPECT_EQ(row, 4);
    const std::string out = output();
    // A: (80 - 4) / 2 = 38; B: (40 - 4) / 2 = 18; D: (136 - 5) / 2 = 65.
    EXPECT_EQ(out, std::string(38, ' ') + "DEMO" + "\x12\x1bW\x01" + "\r\n" + std::string(18, ' ') + "WIDE" +
                       "\x1bW0\x0f" + "\r\n" + std::string(65, ' ') + "SMALL" + "\r\n" + std::string(14, ' ') + "--" +
                       std::string(14, ' ') + "01/04/2025" + "\x12");
}

TEST_F(Heading, CsvHeadingPutsItemsInTheirColumns) {
    // colno 1 and 4 put FIRST and SECOND in the first and fourth CSV columns, hence three commas
    // between them; NR 1 starts a new line for NEXT.
    rows({{"FIRST", "S", 0, 0, "", "A", 1}, {"SECOND", "S", 0, 0, "", "A", 4}, {"NEXT", "S", 1, 0, "", "A", 0}});
    rs::PCONTROL.set(Value::str("2"));
    std::string font = "A";
    double row = 0;
    bool abort = false;
    kx::PHEAD(false, font, 80, row, abort);
    EXPECT_EQ(output(), "\r\nFIRST,,,SECOND\r\nNEXT");
}

}  // namespace
