// The grid keys of the sales bill that open a procedure of their own: F8 the price table (PTABLE)
// and, at the counter, F7 one discount for every line (ADISC). Each opens its picker or question;
// Esc there leaves the bill's lines and price table as they were.
#include <cmath>
#include <string>
#include <vector>

#include "sales/lines.h"
#include "sales_fixture.h"

namespace {

using xb::Value;

class BillGridKeys : public kxtest::SalesScreen {
protected:
    static void setMrp(double mrp) {
        xb::dbSelectArea("product");
        kx::SETORDER("IIC");
        ASSERT_TRUE(xb::dbSeek(Value::str("00003"), 0));
        kx::RECLOCK();
        xb::fieldPut("MRP", Value::num(mrp, 2));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    static double saved(const std::string& key, const char* field) {
        xb::dbSelectArea("bills");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && kx::ftext("BBN") == key) return kx::fnum(field);
        return -1;
    }
    static double savedRate(const std::string& key) { return saved(key, "BPE"); }
};

// F8 in the grid opens the price tables; "M.R.P." makes the bill's new lines take the item's M.R.P.
// as their rate, and Esc in the picker keeps the party's table.
TEST_F(BillGridKeys, F8PicksThePriceTableOfTheBillsNewLines) {
    setMrp(123.45);
    struct Case {
        const char* name;
        const char* picker;  // the keys typed in the price tables
        double rate;         // the rate the new line is saved with
    };
    const double partyRate = kx::itemRateFor("00003", "S0001", day);
    ASSERT_NE(partyRate, 123.45);
    const Case cases[] = {
        {"M.R.P. picked", "{Down}{Down}{Down}{Down}{Down}{Enter}", 123.45},
        {"the picker left with Esc", "{Esc}", partyRate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.shots.clear();
        std::vector<kxtest::Answer> s = toTheGrid("S0001");
        s.insert(s.end(), {{"grid: F8", "{F8}"},
                           {"price tables", c.picker},
                           {"grid: a new item", "{Home}{Enter}"},
                           {"item", "00003"},
                           {"goods, quantity", "{Enter}2{Enter}"},
                           {"rate, master rate kept, discount", "{Enter}N{Enter}"},
                           {"M.R.P. kept", "{Enter}"},
                           {"grid: F4 finishes", "{F4}"},
                           {"list", "{Esc}"},
                           {"billing date", "{Esc}"}});
        run(s);
        EXPECT_TRUE(shown("Price List-1")) << h.dump();
        EXPECT_TRUE(shown("M.R.P.")) << h.dump();
        EXPECT_NEAR(savedRate(newestKey()), c.rate, 0.001) << h.dump();
    }
}

// ADISC gives every line of the bill in hand one discount: 10% on 2 x 100 and 3 x 50 leaves 180 and
// 135; Esc at the question leaves the lines as they were.
TEST_F(BillGridKeys, OneDiscountForEveryLineOrNoneOnEsc) {
    struct Case {
        const char* name;
        const char* keys;
        double first, second;
    };
    const Case cases[] = {{"10 percent", "10{Enter}", 180, 135}, {"Esc", "{Esc}", 200, 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startBill("S0001", "1");
        kx::rs::SBBN.set(Value::str("0000999"));
        xb::dbSelectArea("tbill");
        xb::dbZap();
        workLine("0000999", "001", "00003", 2, 100);
        workLine("0000999", "002", "00004", 3, 50);
        EXPECT_TRUE(h.run({{"the discount", c.keys}}, [] { kx::ADISC(); })) << h.stoppedAt();
        std::vector<double> amounts;
        xb::dbSelectArea("tbill");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted()) amounts.push_back(kx::fnum("BAT"));
        EXPECT_EQ(amounts, (std::vector<double>{c.first, c.second}));
    }
}

// Line fields past the discount: a line at rate 0 takes its net amount (the rate becomes the amount
// over the quantity); a line of an item with an M.R.P. asks it, and a changed one may be written to
// the item.
TEST_F(BillGridKeys, NetAmountAtRateZeroAndTheLinesMrp) {
    struct Case {
        const char* name;
        double mrp;  // the item's M.R.P. before
        std::vector<kxtest::Answer> keys;
        double rate, amount, lineMrp, itemMrp;
    };
    const Case cases[] = {
        {"rate 0 and a net amount of 250 for 2",
         0,
         {{"rate 0, zero price taken, discount", "0{Enter}Y{Enter}"}, {"net amount", "250{Enter}"}},
         125,
         250,
         0,
         0},
        {"M.R.P. 500 changed to 550 and written to the item",
         500,
         {{"rate, master rate kept, discount", "{Enter}N{Enter}"}, {"M.R.P.", "550{Enter}"}, {"update the item", "Y"}},
         -1,
         -1,
         550,
         550},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setMrp(c.mrp);
        std::vector<kxtest::Answer> s = toTheGrid("S0001");
        s.insert(s.end(),
                 {{"grid: a new item", "{Home}{Enter}"}, {"item", "00003"}, {"goods, quantity", "{Enter}2{Enter}"}});
        s.insert(s.end(), c.keys.begin(), c.keys.end());
        s.insert(s.end(), {{"grid: F4 finishes", "{F4}"}, {"list", "{Esc}"}, {"billing date", "{Esc}"}});
        run(s);
        const std::string key = newestKey();
        if (c.rate >= 0) {
            EXPECT_NEAR(saved(key, "BPE"), c.rate, 0.001) << h.dump();
            EXPECT_NEAR(saved(key, "BAT"), c.amount, 0.001) << h.dump();
        }
        EXPECT_NEAR(saved(key, "MRP"), c.lineMrp, 0.001);
        xb::dbSelectArea("product");
        kx::SETORDER("IIC");
        ASSERT_TRUE(xb::dbSeek(Value::str("00003"), 0));
        EXPECT_NEAR(kx::fnum("MRP"), c.itemMrp, 0.001);
    }
}

// "/" in the grid adds the items marked in the item list as lines of one quantity, rate (0: each
// item's own) and discount, each marked "A"; Esc in the list adds nothing.
TEST_F(BillGridKeys, SeveralItemsFromTheListBecomeLinesOfOneQuantity) {
    struct Case {
        const char* name;
        const char* rate;  // typed
        const char* disc;  // typed
        double common;     // the common rate, 0: each item's own
        double discount;
    };
    const Case cases[] = {{"each item's own rate", "0", "0", 0, 0},
                          {"a common rate and discount", "75", "10", 75, 10},
                          {"each item's general discount", "0", "-1", 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.shots.clear();
        std::vector<kxtest::Answer> s = toTheGrid("S0001");
        s.insert(s.end(), {{"grid: several items", "/"},
                           {"item list: the first two marked", "{Enter}{Enter}G"},
                           {"common quantity", "2{Enter}"},
                           {"common rate", std::string(c.rate) + "{Enter}"},
                           {"common discount", std::string(c.disc) + "{Enter}"},
                           {"grid: F4 finishes", "{F4}"},
                           {"list", "{Esc}"},
                           {"billing date", "{Esc}"}});
        run(s);
        EXPECT_TRUE(shown("Enter common quantity of items")) << h.dump();
        const std::string key = newestKey();
        int lines = 0;
        xb::dbSelectArea("bills");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            if (xb::deleted() || kx::ftext("BBN") != key) continue;
            ++lines;
            const std::string item = kx::ftextTrim("BIC");
            SCOPED_TRACE(item);
            const double rate = c.common > 0 ? c.common : kx::itemRateFor(item, "S0001", day);
            EXPECT_EQ(kx::ftext("CREF"), "A");
            EXPECT_NEAR(kx::fnum("BQY"), 2, 0.001);
            EXPECT_NEAR(kx::fnum("BPE"), rate, 0.001);
            const double d = c.discount < 0 ? kx::itemFacts(item).discount : c.discount;
            EXPECT_NEAR(kx::fnum("BSD"), d, 0.001);
            EXPECT_NEAR(kx::fnum("BAT"), std::round(2 * rate * (100 - d)) / 100, 0.011);
        }
        EXPECT_EQ(lines, 2) << h.dump();
    }
}

TEST_F(BillGridKeys, EscInTheItemListAddsNoLine) {
    startBill("S0001", "1");
    kx::rs::SBBN.set(Value::str("0000999"));
    xb::dbSelectArea("tbill");
    xb::dbZap();
    bool added = true;
    EXPECT_TRUE(h.run({{"item list", "{Enter}{Esc}"}}, [&] { added = kx::I_WIND(); })) << h.stoppedAt();
    EXPECT_FALSE(added);
    xb::dbSelectArea("tbill");
    EXPECT_EQ(xb::lastRec(), 0u);
}

}  // namespace
