// The in-system viewer of print files: rows cut at 338 characters, F3 writes the rows back,
// Del removes a row, codes removed for text and CSV output.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/runstate_firm.h"
#include "print/viewer.h"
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

}  // namespace
