// The grid keys of the sales bill that open a procedure of their own: F8 the price table (PTABLE)
// and, at the counter, F7 one discount for every line (ADISC). Each opens its picker or question;
// Esc there leaves the bill's lines and price table as they were.
#include <string>
#include <vector>

#include "sales/lines.h"
#include "sales_fixture.h"

namespace {

using xb::Value;

class BillGridKeys : public kxtest::SalesScreen {
protected:
    void setMrp(double mrp) {
        xb::dbSelectArea("product");
        kx::SETORDER("IIC");
        ASSERT_TRUE(xb::dbSeek(Value::str("00003"), 0));
        kx::RECLOCK();
        xb::fieldPut("MRP", Value::num(mrp, 2));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    static double savedRate(const std::string& key) {
        xb::dbSelectArea("bills");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && kx::ftext("BBN") == key) return kx::fnum("BPE");
        return -1;
    }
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

}  // namespace
