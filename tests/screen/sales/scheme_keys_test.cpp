// The scheme key of the bill grid: F9 applies the party's scheme table to the lines typed so far
// (away from the counter); the counter variant keeps F9 for the common change. A firm with
// invoice schemes is asked again when the lines are finished.
#include <set>
#include <string>
#include <vector>

#include "sales_fixture.h"

namespace {

using kx::fnum;
using kx::ftext;
using xb::Value;

class SchemeKeysScreen : public kxtest::SalesScreen {
protected:
    // An all-dealers invoice row: 10 % on every line of 00004, valid all year round.
    static void allDealersTenPercent() {
        xb::dbSelectArea("scheme");
        kx::ADDREC();
        const std::pair<const char*, const char*> texts[] = {
            {"SSC", "0"}, {"SCC", "C0000"},    {"SIGF", "0"},        {"SIGC", "00004"}, {"SST", "1"},
            {"SAN", "1"}, {"SVY", "20000101"}, {"SVY0", "20991231"}, {"SMV1", "0"},     {"IIN", "TEN"},
        };
        for (const auto& [f, v] : texts) xb::fieldPut(f, Value::str(v));
        xb::fieldPut("SRE", Value::num(10, 4));
        xb::fieldPut("SMV", Value::num(0, 0));
        xb::fieldPut("ENT", Value::num(901, 0));
        xb::dbCommit();
        xb::dbUnlock();
    }
    static std::set<std::string> billKeys() {
        std::set<std::string> keys;
        xb::dbSelectArea("btemp");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted()) keys.insert(ftext("BBN"));
        return keys;
    }
    // The keys of a new bill of S0001 with 3 x 00004 at its master rate 450.00 up to the grid
    // after the line, then keys.
    static std::vector<kxtest::Answer> lineThen(const std::vector<kxtest::Answer>& keys) {
        std::vector<kxtest::Answer> s = toTheGrid("S0001");
        if (kx::rs::MVL0.text() == "A") s.push_back({"members at the table", "{Enter}"});
        s.insert(s.end(), {{"grid: a new item", "{Home}{Enter}"},
                           {"item", "00004"},
                           {"goods, quantity", "{Enter}3{Enter}"},
                           {"rate, master rate kept, discount", "{Enter}N{Enter}"}});
        // At the counter the box asks the KOT after the amount.
        if (kx::rs::MVL0.text() == "A") s.push_back({"KOT as offered", "{Enter}"});
        s.insert(s.end(), keys.begin(), keys.end());
        return s;
    }
};

// F9 in the grid, then F4: the saved line holds what the scheme gave (or did not).
TEST_F(SchemeKeysScreen, F9AppliesTheSchemeTableToTheLines) {
    struct Case {
        const char* what;
        bool rows;
        double bsd, bat;
        const char* told;
    };
    const Case cases[] = {
        {"no table at all", false, 0, 1350.00, "No scheme table found for this customer"},
        {"the all-dealers row", true, 10, 1215.00, ""},
    };
    // The case without rows first: the row written for the next stays.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rec.shots.clear();
        if (c.rows) allDealersTenPercent();
        const std::set<std::string> before = billKeys();
        std::vector<kxtest::Answer> keys = {{"grid: schemes", "{F9}"}};
        if (*c.told) keys.push_back({"told", "{Enter}"});
        keys.push_back({"grid: finish all", "{F4}"});
        // Asked only when the firm keeps invoice schemes; applied already, so N.
        if (c.rows) keys.push_back({"scheme question", "N"});
        keys.insert(keys.end(), {{"list", "{Esc}"}, {"billing date", "{Esc}"}});
        run(lineThen(keys));
        if (*c.told) {
            EXPECT_TRUE(shown(c.told)) << h.dump();
        }
        EXPECT_EQ(shown("Press <Y> to activate scheme table"), c.rows);
        std::string key;
        for (const std::string& k : billKeys())
            if (!before.contains(k)) key = k;
        ASSERT_FALSE(key.empty()) << h.dump();
        xb::dbSelectArea("bills");
        kx::SETORDER("BBN");
        ASSERT_TRUE(xb::dbSeek(Value::str(key), 0));
        EXPECT_EQ(kx::ftextTrim("BIC"), "00004");
        EXPECT_DOUBLE_EQ(fnum("BSD"), c.bsd);
        EXPECT_DOUBLE_EQ(fnum("BAT"), c.bat);
    }
}

// At the counter F9 is the common change: the scheme table is not applied from the grid.
TEST_F(SchemeKeysScreen, AtTheCounterF9IsTheCommonChange) {
    allDealersTenPercent();
    kx::rs::MVL0.set(Value::str("A"));
    run(lineThen({{"grid: F9", "{F9}"},
                  {"head: leave", "{Esc}"},
                  {"grid: leave", "{Esc}"},
                  {"exit without saving", "Y"},
                  {"list", "{Esc}"},
                  {"billing date", "{Esc}"}}));
    EXPECT_TRUE(shown("Pickup head for common change,To select=")) << h.dump();
    EXPECT_FALSE(shown("No scheme table found for this customer"));
}

}  // namespace
