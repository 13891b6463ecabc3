// The GSTR-2A comparison on the demo firm: the steps asked first, the template copied from the
// program folder, and every refusal told with the firm's tables as they were.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "returns/gstr2a.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/paths.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "screen_harness.h"
#include "support/demo_firm.h"
#include "support/tables.h"
#include "ui_fixture.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;

class Gstr2aScreen : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        folder = xb::hostPath(firm);
        // A purchase of the books, to see that a refusal leaves it as it was.
        open("pbtemp");
        xb::dbAppend();
        xb::fieldPut("BBN", Value::str("z000001"));
        xb::fieldPut("BSC", Value::str("C0001"));
        xb::fieldPut("BNK2", Value::str("DS"));
        xb::fieldPut("BNK", Value::num(101));
        xb::fieldPut("VERIFIED", Value::str("0"));
        xb::dbCommit();
        xb::dbCloseAll();
    }
    // Runs the comparison with the answers; the rows it showed are kept in shown.
    bool compare(const std::vector<kxtest::Answer>& answers, int choice = 12) {
        shown.clear();
        kxtest::KeyRecorder rec(h.term());
        const bool done = h.run(answers, [choice] { kx::GSTR2A(choice); });
        for (const auto& shot : rec.shots)
            for (const auto& r : shot.rows) shown += r + "\n";
        return done;
    }
    bool said(const std::string& text) const { return shown.find(text) != std::string::npos; }
    kxtest::Rows purchases() {
        open("pbtemp");
        const kxtest::Rows rows = kxtest::liveRows("pbtemp");
        xb::dbCloseAll();
        return rows;
    }
    fs::path template2() const { return folder / "gstr2tmp.csv"; }

    fs::path folder;
    kxtest::ScreenHarness h;
    std::string shown;
};

TEST_F(Gstr2aScreen, StepsAskedFirstAndAnyKeyButYEnds) {
    ASSERT_TRUE(compare({{"steps", "N"}})) << h.stoppedAt();
    EXPECT_TRUE(said("Steps to compare GSTR2A (B2B) from purchases!"));
    EXPECT_TRUE(said("GSTR2Tmp.CSV"));
    EXPECT_TRUE(said("Press <Y> if you completed above steps,Any key to exit"));
    EXPECT_FALSE(fs::exists(template2()));
    ASSERT_TRUE(compare({{"steps", "N"}}, 15)) << h.stoppedAt();
    EXPECT_TRUE(said("Steps to compare GSTR4A  from purchases!"));
}

// The refusals: each told, the firm's purchases unchanged and no list written.
TEST_F(Gstr2aScreen, RefusalsLeaveTheTablesAsTheyWere) {
    const kxtest::Rows before = purchases();
    const fs::path shipped = root / "kx" / "gstr2tmp.csv";
    ASSERT_TRUE(fs::exists(shipped));
    // The program folder without the template: told, nothing copied.
    fs::rename(shipped, root / "kx" / "gstr2tmp.keep");
    ASSERT_TRUE(compare({{"steps", "Y"}, {"told", "x"}})) << h.stoppedAt();
    EXPECT_TRUE(said("Template file gstr2tmp.csv is missing in the program folder C:\\KX")) << shown;
    EXPECT_FALSE(fs::exists(template2()));
    fs::rename(root / "kx" / "gstr2tmp.keep", shipped);
    // Copied from the program folder: headings only, too few rows.
    ASSERT_TRUE(compare({{"steps", "Y"}, {"told", "x"}})) << h.stoppedAt();
    EXPECT_TRUE(said("Invalid no. of rows in " + firm + "\\gstr2tmp.csv")) << shown;
    ASSERT_TRUE(fs::exists(template2()));
    // A row of an impossible date.
    std::ofstream(template2(), std::ios::app)
        << "27AAGCD7788K1ZV,DECCAN SUPPLIERS,DS101,R,31/13/2024,3658.00,27,N,18,3100.00,0,279.00,279.00,0\n";
    ASSERT_TRUE(compare({{"steps", "Y"}, {"told", "x"}})) << h.stoppedAt();
    // The message takes two lines of its box.
    EXPECT_TRUE(said("Invalid invoice date format on row no.      4 in")) << shown;
    EXPECT_TRUE(said(firm + "\\gstr2tmp.csv:Press any key to acknowledge")) << shown;
    // A line longer than the import's reader takes: told with its number, never cut.
    std::ofstream(template2(), std::ios::trunc) << "h1\nh2\nh3\n" << std::string(1300, 'x') << "\n";
    ASSERT_TRUE(compare({{"steps", "Y"}, {"told", "x"}})) << h.stoppedAt();
    EXPECT_TRUE(said("Line 4 of gstr2tmp.csv is longer than")) << shown;
    EXPECT_EQ(purchases(), before);
    EXPECT_FALSE(fs::exists(folder / "gstr2a_m.csv"));
}

}  // namespace
