// The item master on the demo tree the setup tool makes: a demo item is saved unchanged, and its
// HSN field takes an HSN code of the demo's HSN list.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "masters/items.h"
#include "masters/procs.h"
#include "runtime/value/strings.h"
#include "runtime/value/transform.h"
#include "support/demo_firm.h"
#include "ui_fixture.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;

class DemoItemsTest : public kxtest::UiTest {
protected:
    void SetUp() override { xb::registerProcs(kx::kItemProcs); }
    void TearDown() override {
        xb::dbCloseAll();
        xb::setDriveMapping('C', fs::path());
    }
};

TEST_F(DemoItemsTest, DemoItemIsSavedUnchanged) {
    // The demo tree, made by the setup tool from the installation data (fixed paths only).
    const fs::path demo = kxtest::demoTreeCopy(true);
    std::string firm;
    for (const auto& e : fs::directory_iterator(demo / "kx"))
        if (e.is_directory() && e.path().filename().string()[0] == 'a') firm = e.path().filename().string();
    ASSERT_FALSE(firm.empty());
    xb::setDriveMapping('C', demo);
    xb::settings().exclusive = false;
    xb::assignMemvar("XDI", Value::str("C:\\KX\\" + xb::upper(firm)));
    // The demo firm's trading schedule and tax system, as its opening sets them.
    xb::assignMemvar("MTRADE", Value::str("G"));
    xb::assignMemvar("F_GSTSYS", Value::str("1"));

    auto stored = [&] {
        std::vector<std::string> out;
        xb::dbCloseAll();
        EXPECT_TRUE(xb::dbUseArea(true, "C:\\KX\\" + firm + "\\product", "p", 1));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            for (int i = 1; i <= xb::fieldCount(); ++i) out.push_back(xb::transform(xb::fieldGet(i), ""));
        xb::dbCloseAll();
        return out;
    };
    const std::vector<std::string> before = stored();
    std::string keys = "00001";
    for (int i = 0; i < 62; ++i) keys += "{Enter}";
    ASSERT_TRUE(h.run(keys + "Y{Esc}", [] { kx::AIPRG1(); })) << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u);
    bool confirmed = false, refused = false;
    for (const auto& s : rec.shots) {
        confirmed = confirmed || s.has(23, "Press <Y>=To confirm");
        refused = refused || s.has(23, "does not exist") || s.has(23, "Invalid") || s.has(23, "nothing saved");
    }
    EXPECT_TRUE(confirmed);
    EXPECT_FALSE(refused);
    EXPECT_EQ(stored(), before);

    // The HSN field of the second screen (after its VAT group) takes the HSN code 48202000 of the
    // demo's HSN list, stored as the key of its row.
    keys = "00001";
    for (int i = 0; i < 41; ++i) keys += "{Enter}";
    keys += "48202000{Enter}";
    for (int i = 0; i < 20; ++i) keys += "{Enter}";
    rec.shots.clear();
    ASSERT_TRUE(h.run(keys + "Y{Esc}", [] { kx::AIPRG1(); })) << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u);
    bool shownWithDescription = false;
    for (const auto& s : rec.shots) shownWithDescription = shownWithDescription || s.has(5, "48202000 EXERCISE");
    EXPECT_TRUE(shownWithDescription);
    xb::dbCloseAll();
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\KX\\" + firm + "\\product", "p", 1));
    std::string hsn;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (xb::fieldGet("IIC").s() == "00001") hsn = xb::rtrim(xb::fieldGet("HSNCODE").s());
    EXPECT_EQ(hsn, "%0005");
    xb::dbCloseAll();
}

}  // namespace
