// The common change of the bill in hand on the demo firm: a rate, a goods head with its tax heads
// and a godown given to picked lines, each re-priced; goods heads outside the firm's goods-head
// letters or unknown are refused.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/fields.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "sale_fixture.h"
#include "sales/commonchange.h"
#include "sales/lines.h"

namespace {

using kx::fnum;
using kx::ftext;

class CommonChangeTest : public SaleEntry {
protected:
    // Writes fields of item in product (numbers where the field is numeric).
    static void commonChangeItem(const std::string& item, const std::vector<std::pair<const char*, Value>>& values) {
        xb::dbSelectArea("product");
        kx::SETORDER("IIC");
        ASSERT_TRUE(xb::dbSeek(Value::str(item), 0)) << item;
        kx::RECLOCK();
        for (const auto& [f, v] : values) xb::fieldPut(f, v);
        xb::dbCommit();
        kx::UN_LOCK();
    }
    // The bill's lines: item, quantity, rate.
    static std::vector<std::tuple<std::string, double, double>> commonChangeLines() {
        std::vector<std::tuple<std::string, double, double>> out;
        xb::dbSelectArea("tbill");
        for (uint32_t r : kx::billLines()) {
            xb::dbGoTo(r);
            out.emplace_back(xb::alltrim(ftext("BIC")), fnum("BQY"), fnum("BPE"));
        }
        return out;
    }
};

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

// A rate given per the second unit is each line's rate per its item's own unit (00004 has 10 to
// its second unit: 4500.00 a second unit is 450.00, 2700.00 for 6); a line whose item has no
// second unit is left and named. A tax-paid rate (TAB) is worked back by each line's own tax: 531.00
// paid at 18 % GST is 450.00.
TEST_F(CommonChangeTest, TheRateIsPerTheChosenUnitOrTaxPaid) {
    commonChangeItem("00004", {{"NT2", Value::num(10, 3)}});
    commonChangeItem("00003", {{"NT2", Value::num(0, 3)}});
    struct Case {
        const char* name;
        const char* unit;
        bool taxPaid;
        double rate, rate4, amount4;
        std::string left;
    };
    const Case cases[] = {
        {"per the second unit", "1", false, 4500, 450, 2700, "x"},
        {"per the first unit", "0", false, 500, 500, 3000, ""},
        {"tax-paid", "0", true, 531, 450, 2700, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        xb::dbSelectArea("tbill");
        xb::dbZap();
        line("00004", 6, 400, "G0002");
        line("00003", 2, 1200, "G0002");
        kx::CommonChange c;
        c.rate = k.rate;
        c.rateUnit = k.unit;
        c.taxPaid = k.taxPaid;
        const std::string left = kx::applyCommonChange(c, kx::billLines());
        const std::vector<uint32_t> lines = kx::billLines();
        xb::dbSelectArea("tbill");
        xb::dbGoTo(lines[0]);
        EXPECT_NEAR(fnum("BPE"), k.rate4, 0.005);
        EXPECT_NEAR(fnum("BAT"), k.amount4, 0.005);
        xb::dbGoTo(lines[1]);
        if (k.left.empty()) {
            EXPECT_EQ(left, "");
        } else {
            EXPECT_NE(left, "") << "the line of 00003 is named";
            EXPECT_DOUBLE_EQ(fnum("BPE"), 1200) << "and left";
        }
    }
}

// Consumption against production: group L0901 holds 00001 (1 x 1 ft) and 00002 (4 x 2.5 ft, 2 a
// piece). A line of the group's own item kept in sizes, 3 x 2.5 ft in 4 pieces, consumes the first
// item that covers its size, 00002: 4 x 2 = 8; a line of another group's item, 2 at factor 0.5,
// consumes the group's first item 00001: 1. Each is appended negated at rate 0; the lines stay.
TEST_F(CommonChangeTest, ConsumptionAppendsTheMaterialConsumed) {
    commonChangeItem("00001",
                     {{"IGP5", Value::str("L0901")}, {"DIM1", Value::num(100, 2)}, {"DIM2", Value::num(100, 2)}});
    commonChangeItem("00002", {{"IGP5", Value::str("L0901")},
                               {"DIM1", Value::num(400, 2)},
                               {"DIM2", Value::num(250, 2)},
                               {"HPFR", Value::num(2, 4)}});
    commonChangeItem("00004", {{"IGP5", Value::str("L0901")}, {"HPQTY", Value::str("4")}, {"ISIZE", Value::str("0")}});
    commonChangeItem("00003", {{"IGP5", Value::str("L0902")}});
    line("00004", 30, 450, "G0002");
    xb::dbSelectArea("tbill");
    xb::dbGoTo(kx::billLines().front());
    xb::fieldPut("BBH", Value::str(" 3.00 2.50         4"));
    xb::dbCommit();
    line("00003", 2, 1200, "G0002");
    EXPECT_EQ(kx::lineSize(" 3.00 2.50         4").pieces, 4);
    kx::CommonChange c;
    c.kind = kx::CommonChange::Consumption;
    c.group = "L0901";
    c.factor = 0.5;
    kx::applyCommonChange(c, kx::billLines());
    const std::vector<std::tuple<std::string, double, double>> want = {
        {"00004", 30, 450}, {"00003", 2, 1200}, {"00002", -8, 0}, {"00001", -1, 0}};
    EXPECT_EQ(commonChangeLines(), want);
    xb::dbSelectArea("tbill");
    xb::dbGoTo(kx::billLines().back());
    EXPECT_EQ(ftext("EQTY"), "2");
    EXPECT_EQ(ftext("ERATE"), "0");
    // Sizes in millimetres are turned into feet: 900 x 700 mm (2.95 x 2.30 ft) takes 00002 too, and
    // 1300 mm (4.27 ft) no item at all.
    EXPECT_EQ(kx::consumedBySize("L0901", {900, 700, 1}, true), "00002");
    EXPECT_EQ(kx::consumedBySize("L0901", {1300, 700, 1}, true), "");
}

}  // namespace
