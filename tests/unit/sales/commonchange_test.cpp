// The common change of the bill in hand on the demo firm: a rate, a goods head with its tax heads
// and a godown given to picked lines, each re-priced; goods heads outside the firm's goods-head
// letters or unknown are refused.
#include <gtest/gtest.h>

#include <string>

#include "core/fields.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "sale_fixture.h"
#include "sales/commonchange.h"
#include "sales/lines.h"

namespace {

using kx::fnum;
using kx::ftext;

class CommonChangeTest : public SaleEntry {};

TEST_F(CommonChangeTest, PickedLinesTakeTheRateAndAreRepriced) {
    line("00004", 6, 450, "G0002");
    line("00003", 2, 1200, "G0002");
    const std::vector<uint32_t> lines = kx::billLines();
    ASSERT_EQ(lines.size(), 2u);
    kx::CommonChange c;
    c.rate = 500;
    kx::applyCommonChange(c, {lines[0]});
    xb::dbSelectArea("tbill");
    xb::dbGoTo(lines[0]);
    EXPECT_DOUBLE_EQ(fnum("BPE"), 500);
    EXPECT_DOUBLE_EQ(fnum("BAT"), 3000);
    xb::dbGoTo(lines[1]);
    EXPECT_DOUBLE_EQ(fnum("BPE"), 1200);
}

TEST_F(CommonChangeTest, GoodsHeadsAreCheckedAndTaken) {
    kx::rs::M_HEADS.set(Value::str("G"));
    std::string tax, tax2;
    struct Case {
        const char* code;
        bool taken;
    };
    for (const Case& k : {Case{"G0003", true}, Case{"S0001", false}, Case{"G9999", false}, Case{"", false}}) {
        const std::string why = kx::goodsHeadRefusal(k.code, tax, tax2);
        EXPECT_EQ(why.empty(), k.taken) << k.code << ": " << why;
        if (!k.taken) {
            EXPECT_EQ(why, "Not a valid goods code:" + std::string(k.code));
        }
    }
    line("00004", 6, 450, "G0002");
    kx::CommonChange c;
    c.kind = kx::CommonChange::GoodsHead;
    c.goods = "G0003";
    ASSERT_EQ(kx::goodsHeadRefusal("G0003", c.tax, c.tax2), "");
    kx::applyCommonChange(c, kx::billLines());
    xb::dbSelectArea("tbill");
    xb::dbGoTo(kx::billLines().front());
    EXPECT_EQ(ftext("BGC"), "G0003");
    EXPECT_EQ(ftext("BTC"), xb::padr(c.tax, 5));
    EXPECT_DOUBLE_EQ(fnum("BAT"), 2700);
}

TEST_F(CommonChangeTest, TheGodownIsSet) {
    line("00004", 6, 450, "G0002");
    kx::CommonChange c;
    c.kind = kx::CommonChange::Godown;
    c.godown = "D0001";
    kx::applyCommonChange(c, kx::billLines());
    xb::dbSelectArea("tbill");
    xb::dbGoTo(kx::billLines().front());
    EXPECT_EQ(ftext("BED"), "D0001");
}

}  // namespace
