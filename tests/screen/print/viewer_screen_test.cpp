// The in-system viewer of print files: rows cut at 338 characters, F3 writes the rows back,
// Del removes a row, codes removed for text and CSV output.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/runstate_firm.h"
#include "print/viewer.h"
#include "runtime/sys/process.h"
#include "runtime/term/keys.h"
#include "runtime/value/strings.h"
#include "screen_harness.h"
#include "support/demo_firm.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using Viewer = kxtest::DemoFirm;

TEST_F(Viewer, RowsOfAPrintFile) {
    const std::string long400(400, 'x');
    const auto rows = kx::viewerRows("\r\nFIRST\r\n" + long400 + "\r\n\x1bGBOLD\x1bH\x0c\r\n", true);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], "");
    EXPECT_EQ(rows[1], "FIRST");
    EXPECT_EQ(rows[2], std::string(338, 'x'));
    EXPECT_EQ(rows[3], std::string(62, 'x'));
    EXPECT_EQ(rows[4], "BOLD");
    EXPECT_EQ(kx::viewerRows("\x1bGBOLD\x1bH\r\n", false).front(), "\x1bGBOLD\x1bH");
}

TEST_F(Viewer, DelRemovesARowAndF3SavesTheCorrections) {
    std::ofstream(root / "v.prn", std::ios::binary) << "ONE\r\nTWO\r\nTHREE\r\n" << std::string(400, 'y') << "\r\n";
    kx::rs::PCONTROL.set(xb::Value::str("1"));
    kxtest::ScreenHarness h;
    // The script ends while the viewer waits after F3, so that its message can be read.
    EXPECT_FALSE(h.run({{"down to TWO", "{Down}"}, {"remove it", "{Del}"}, {"save", "{F3}"}},
                       [&] { kx::OLDVIEW("C:\\v.prn"); }));
    EXPECT_EQ(h.keysLeft(), 0u);
    EXPECT_EQ(readAll(root / "v.prn"),
              "ONE\r\nTHREE\r\n" + std::string(338, 'y') + "\r\n" + std::string(62, 'y') + "\r\n");
    EXPECT_NE(h.row(23).find("Corrections saved"), std::string::npos) << h.dump();
    EXPECT_EQ(h.row(0).find("File View service") != std::string::npos, true);

    // Esc leaves: PCONTROL "0".
    ASSERT_TRUE(h.run("{Esc}", [&] { kx::OLDVIEW("C:\\v.prn"); }));
    EXPECT_EQ(kx::rs::PCONTROL.text(), "0");
}

// PgDn and PgUp turn a page of twenty rows.
TEST_F(Viewer, PagesOfTwentyRows) {
    std::string text;
    for (int i = 1; i <= 50; ++i) text += "ROW " + std::to_string(i) + "\r\n";
    std::ofstream(root / "p.prn", std::ios::binary) << text;
    kx::rs::PCONTROL.set(xb::Value::str("0"));
    kxtest::ScreenHarness h;
    EXPECT_FALSE(h.run("{PgDn}", [&] { kx::OLDVIEW("C:\\p.prn"); }));
    EXPECT_EQ(xb::alltrim(h.row(2)), "ROW 21") << h.dump();
    EXPECT_FALSE(h.run("{PgDn}{PgDn}", [&] { kx::OLDVIEW("C:\\p.prn"); }));
    EXPECT_EQ(xb::alltrim(h.row(2)), "ROW 31") << h.dump();  // the last page ends on the last row
    EXPECT_EQ(xb::alltrim(h.row(21)), "ROW 50");
    EXPECT_FALSE(h.run("{PgDn}{PgUp}", [&] { kx::OLDVIEW("C:\\p.prn"); }));
    EXPECT_EQ(xb::alltrim(h.row(2)), "ROW 1");
}

// The paging the in-system viewer and the outside viewers share: the bar, the first row and the
// first column after each key, over 50 rows of up to 130 characters, pages of 20.
TEST(Pager, KeysMoveTheBarThePageAndTheColumns) {
    struct Case {
        const char* keys;
        size_t top, at, left;
    };
    const Case cases[] = {
        {"", 0, 0, 0},
        {"{Down}{Down}", 0, 2, 0},
        {"{Up}", 0, 0, 0},
        {"{PgDn}", 20, 20, 0},
        {"{PgDn}{PgDn}{PgDn}", 30, 49, 0},  // the last page ends on the last row
        {"{PgDn}{PgUp}", 0, 0, 0},
        {"{End}", 30, 49, 0},
        {"{End}{Home}", 0, 0, 0},
        {"{End}{Down}", 30, 49, 0},
        {"{Right}", 0, 0, 10},
        {"{Right}{Right}{Right}{Right}{Right}", 0, 0, 50},  // no further than the widest row allows
        {"{Right}{Right}{Left}", 0, 0, 10},
        {"{Left}", 0, 0, 0},
    };
    const std::map<std::string, int> keyOf = {{"{Down}", xb::K_DOWN}, {"{Up}", xb::K_UP},      {"{PgDn}", xb::K_PGDN},
                                              {"{PgUp}", xb::K_PGUP}, {"{Home}", xb::K_HOME},  {"{End}", xb::K_END},
                                              {"{Left}", xb::K_LEFT}, {"{Right}", xb::K_RIGHT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        kx::Pager p;
        const std::string keys = c.keys;
        for (size_t at = 0; at < keys.size();) {
            const size_t end = keys.find('}', at) + 1;
            EXPECT_TRUE(p.key(keyOf.at(keys.substr(at, end - at)), 50, 20, 130));
            at = end;
        }
        EXPECT_EQ(p.top, c.top);
        EXPECT_EQ(p.at, c.at);
        EXPECT_EQ(p.left, c.left);
    }
    kx::Pager p;
    EXPECT_FALSE(p.key(xb::K_ENTER, 50, 20, 130));
    EXPECT_TRUE(p.key(xb::K_END, 0, 20));  // no rows: the bar stays on the first
    EXPECT_EQ(p.at, 0u);
}

TEST(ViewerRows, TextAsItIsAndCsvInAlignedColumns) {
    EXPECT_EQ(kx::textViewRows("ONE\r\nTWO\nTHREE\rFOUR"), (std::vector<std::string>{"ONE", "TWO", "THREE", "FOUR"}));
    EXPECT_EQ(kx::textViewRows("A\r\n\r\nB\r\n"), (std::vector<std::string>{"A", "", "B"}));
    // A quoted cell keeps its comma; each column as wide as its widest cell; UTF-8 in the screen's
    // code page.
    const auto rows =
        kx::csvViewRows("Section,billno,Taxable\r\nB2C,\"A-1, A-2\",252000.00\r\n,,\r\nCAF\xc3\xa9,1,5\r\n");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], "Section billno   Taxable");
    EXPECT_EQ(rows[1], "B2C     A-1, A-2 252000.00");
    EXPECT_EQ(rows[2], "");
    EXPECT_EQ(rows[3], "CAF\x82    1        5");
}

// The outside viewers record their call; with no terminal on standard input they show nothing and
// end with 0, or with 1 and the reason when the file is missing.
TEST_F(Viewer, OutsideViewersWithoutATerminal) {
    std::ofstream(root / "list.csv", std::ios::binary) << "a,b\r\n";
    const fs::path log = root / "standin.log";
    ::setenv("KX_STANDIN_LOG", log.c_str(), 1);
    ::setenv("KX_DRIVE_C", root.c_str(), 1);  // the viewers see the same drive
    struct Case {
        const char* tool;
        std::vector<std::string> args;
        int exit;
    };
    const Case cases[] = {{"sarnop", {"C:\\LIST.CSV", "2"}, 0},
                          {"tolvik", {"C:\\list.csv"}, 0},
                          {"sarnop", {"C:\\NONE.CSV", "2"}, 1},
                          {"tolvik", {"C:\\none.txt"}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool + std::string(" ") + c.args.front());
        fs::remove(log);
        xb::RunOptions o;
        o.stdinText = "\x1b";  // standard input no terminal
        o.stdoutFile = "C:\\out.txt";
        o.stderrToStdout = true;
        const xb::RunResult r = xb::runProgram((fs::path(KX_BINARY_DIR) / "tools" / c.tool).string(), c.args, o);
        ASSERT_TRUE(r.started) << r.error;
        EXPECT_EQ(r.exitCode, c.exit);
        std::string line = c.tool;
        for (const std::string& a : c.args) line += "\t" + a;
        EXPECT_EQ(readAll(log), line + "\n");
        EXPECT_EQ(readAll(root / "out.txt"), c.exit ? "File not found: " + c.args.front() + "\n" : "");
    }
    ::unsetenv("KX_STANDIN_LOG");
    ::unsetenv("KX_DRIVE_C");
}

}  // namespace
