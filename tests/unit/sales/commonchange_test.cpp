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

// A receipt against despatch appends each picked line again, received back into the godown: its
// quantity negated, a discount of an amount too (a percent follows the quantity), the bag counts of
// units "8" and "9" negated, re-priced to the despatch's amount negated; the despatched line stays.
TEST_F(CommonChangeTest, AReceiptAppendsThePickedLinesNegatedIntoTheGodown) {
    struct Case {
        const char* unit;
        const char* kind;  // discount kind: 10 % or 270.00 off 2700.00
        double disc, received;
        const char* bags;  // characters 16-20 of BBH after the receipt
    };
    for (const Case& k : {Case{"8", "0", 10, 10, "   -4"}, Case{"0", "1", 270, -270, "    4"}}) {
        SCOPED_TRACE(std::string(k.unit) + "/" + k.kind);
        xb::dbSelectArea("tbill");
        xb::dbZap();
        line("00004", 6, 450, "G0002");
        xb::dbSelectArea("tbill");
        xb::dbGoTo(kx::billLines().front());
        xb::fieldPut("BSD", Value::num(k.disc, 2));
        xb::fieldPut("BSD1", Value::str(k.kind));
        xb::fieldPut("EQTY", Value::str(k.unit));
        xb::fieldPut("BBH", Value::str(std::string(15, ' ') + "    4"));
        xb::dbCommit();
        kx::CommonChange c;
        c.kind = kx::CommonChange::Receipt;
        c.godown = "D0001";
        kx::applyCommonChange(c, kx::billLines());
        const std::vector<uint32_t> lines = kx::billLines();
        ASSERT_EQ(lines.size(), 2u);
        xb::dbGoTo(lines[0]);
        EXPECT_DOUBLE_EQ(fnum("BQY"), 6);
        EXPECT_EQ(xb::alltrim(ftext("BED")), "");
        xb::dbGoTo(lines[1]);
        EXPECT_DOUBLE_EQ(fnum("BQY"), -6);
        EXPECT_DOUBLE_EQ(fnum("BSD"), k.received);
        EXPECT_EQ(ftext("BED"), "D0001");
        EXPECT_EQ(ftext("BBH").substr(15), k.bags);
        EXPECT_DOUBLE_EQ(fnum("BAT"), -2430);
        EXPECT_EQ(ftext("BIC"), "00004");
    }
}

}  // namespace
