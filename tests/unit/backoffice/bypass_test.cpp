// By-pass settings of the entry screens: the digits written into the rows of two sales series and
// read back by the entry screens, both rows removed at once, a field's own name and its default
// brought back by an empty name, and the screen keys of series.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backoffice/bypass.h"
#include "core/fields.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "support/demo_firm.h"
#include "support/nodes.h"
#include "ui/browse.h"

namespace {

class Bypass : public kxtest::DemoFirm {};

int bypassLiveRows(const std::string& code) {
    kx::areas::OpenIfNeeded cust("customer", "ccc");
    xb::dbSelectArea(std::string_view("customer"));
    int n = 0;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && kx::ftextTrim("CCC") == code) ++n;
    return n;
}

TEST(BypassKeys, SeriesCharacters) {
    EXPECT_EQ(kx::bypassSeriesKey("s0", "A"), "s0a");
    EXPECT_EQ(kx::bypassSeriesKey("p0", "b"), "p0b");
    EXPECT_EQ(kx::bypassSeriesKey("s0", "1"), std::string("s0") + char('1' + 140));
    EXPECT_EQ(kx::bypassSeriesKey("x0", ""), "x0A");
}

// Digits written into the rows of two series; the sales entry reads them; D removes both rows.
TEST_F(Bypass, DigitsOfTwoSeriesWrittenAndRemoved) {
    std::string digits(kx::kBypassPositions, '0');
    digits[37] = '1';  // option 38, the arrival date, skipped
    digits[69] = '3';  // option 70, a setting read by number
    digits[79] = '1';  // the last position, kept in CGM
    const std::vector<std::string> keys = {"s0a", "s0b"};
    kx::writeBypassDigits(keys, digits);
    for (const std::string& k : keys) {
        SCOPED_TRACE(k);
        EXPECT_EQ(kx::bypassDigits(k), digits);
        EXPECT_EQ(bypassLiveRows("jj" + k), 1);
        std::vector<int> settings;
        std::vector<std::string> captions;
        kx::JUMPER1("jj" + k, settings, captions);
        ASSERT_GE(settings.size(), 70u);
        EXPECT_EQ(settings[37], 1);
        EXPECT_EQ(settings[69], 3);
    }
    // Written again: the rows are replaced, not added.
    digits[37] = '0';
    kx::writeBypassDigits(keys, digits);
    EXPECT_EQ(kx::bypassDigits("s0b"), digits);
    EXPECT_EQ(bypassLiveRows("jjs0b"), 1);
    kx::removeBypassRows(keys);
    for (const std::string& k : keys) {
        EXPECT_EQ(bypassLiveRows("jj" + k), 0) << k;
        EXPECT_EQ(kx::bypassDigits(k), std::string(kx::kBypassPositions, '0')) << k;
    }
}

// A field given its own name shows it (highlighted) and the entry screens read it; an empty name
// brings the default back, as does L for the whole screen. A position without a field row is
// "Option nn".
TEST_F(Bypass, OwnNamesAndTheirDefaults) {
    struct Case {
        const char* key;
        int nr;
        const char* defaultName;
    };
    const Case cases[] = {{"s0a", 12, "Option 12"}, {"s0a", 38, "Arrival date/time"}, {"d0A", 12, "Price list"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.nr));
        const size_t i = size_t(c.nr - 1);
        std::vector<kx::BypassField> f = kx::bypassFields(c.key);
        ASSERT_EQ(f.size(), 80u);
        EXPECT_EQ(f[i].name, c.defaultName);
        EXPECT_FALSE(f[i].own);
        kx::renameBypassField(c.key, c.nr, "MY OWN NAME", f[i].width);
        f = kx::bypassFields(c.key);
        EXPECT_EQ(f[i].name, "MY OWN NAME");
        EXPECT_TRUE(f[i].own);
        if (f[i].field) {
            std::vector<int> settings;
            std::vector<std::string> captions;
            kx::JUMPER1(std::string("jj") + c.key, settings, captions);
            EXPECT_EQ(captions.at(i), "MY OWN NAME");
        }
        kx::renameBypassField(c.key, c.nr, "", f[i].width);
        f = kx::bypassFields(c.key);
        EXPECT_EQ(f[i].name, c.defaultName);
        EXPECT_FALSE(f[i].own);
        EXPECT_EQ(bypassLiveRows(c.key + std::string(c.nr < 10 ? "0" : "") + std::to_string(c.nr)), 0);
        kx::renameBypassField(c.key, c.nr, "AGAIN", f[i].width);
        kx::loadDefaultNames(c.key);
        EXPECT_EQ(kx::bypassFields(c.key)[i].name, c.defaultName);
    }
}

// Two nodes write the settings of the same new series at once, many times over: one row, holding
// one of the two rows of digits whole.
TEST_F(Bypass, TwoNodesWritingAtOnceLeaveOneRow) {
    constexpr int kNodes = 2, kEach = 30;
    xb::dbCloseAll();
    kxtest::runNodes(
        kNodes, [](int) {},
        [](int n) {
            const std::string digits(kx::kBypassPositions, char('1' + n));
            for (int i = 0; i < kEach; ++i) kx::writeBypassDigits({"s0q"}, digits);
        });
    EXPECT_EQ(bypassLiveRows("jjs0q"), 1);
    const std::string d = kx::bypassDigits("s0q");
    EXPECT_TRUE(d == std::string(kx::kBypassPositions, '1') || d == std::string(kx::kBypassPositions, '2')) << d;
}

}  // namespace
