// Fixed bottom-charge rules as the rules screen stores them: the codes of a rule for all series,
// one party and everything else, the heads a rule may name, and the worked bill that the rule
// then gives its freight.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backoffice/fixcharges.h"
#include "unit/backoffice/fixcharges_rows.h"
#include "unit/billing/charges_fixture.h"

namespace {

class FixChargeRules : public Charges {};

// The rule of the worked example: sale bills, all series, party S0001, all items, all goods
// heads, head F; a new bill of S0001 of 3 x 00004 at 450.00 then gets freight 200.00 by itself.
TEST_F(FixChargeRules, AStoredRuleGivesTheWorkedBillItsFreight) {
    openSet(false);
    kx::rs::CCH.set(Value::str("s"));
    kx::FixRule r;
    r.side = "0";
    r.seriesFix = "1";
    r.seriesCode = kx::fixSeriesCode("0", "");
    r.partyFix = "0";
    r.partyCode = kx::fixScopeCode(kx::seekText("master", "S0001", "MNE"), "S0001");
    r.itemFix = kx::fixAllItems();
    r.itemCode = kx::kFixAll;
    r.goodsFix = "3";
    r.goodsCode = kx::kFixAll;
    r.heads = "F";
    ASSERT_TRUE(kx::addFixRule(r));
    open("fixchrg");
    EXPECT_EQ(fixtest::storedRules(),
              (std::vector<std::string>{"0 1 8* 0 SHREES0001 " + kx::fixAllItems() + " ********** 3 ********** F"}));
    xb::dbCloseArea();
    kx::rs::MBSC.set(Value::str("S0001"));
    line("00004", 3, 450, "G0002");
    kx::OTHR1B(kKey, "3");  // the GST rows of the lines' goods account
    EXPECT_EQ(kx::PFIXCALC("3", "A", "S0001"), "F");
    const kx::BottomTotals t = kx::recalculateBill("s", kKey);
    EXPECT_DOUBLE_EQ(rows("s").at('F').bnet, 200.00);  // taxable 1350.00 + 200.00 = 1550.00
    EXPECT_DOUBLE_EQ(t.invoice, 1829.00);
    const auto r2 = rows("s");
    EXPECT_DOUBLE_EQ(r2.at('C').bnet, 139.50);
    EXPECT_DOUBLE_EQ(r2.at('S').bnet, 139.50);
}

// The codes of the rules: the series kind of each side, a scope's name and code, and all.
TEST_F(FixChargeRules, CodesOfSeriesAndScopes) {
    EXPECT_EQ(kx::fixSeriesCode("0", "A"), "8A");
    EXPECT_EQ(kx::fixSeriesCode("1", "B"), "jB");
    EXPECT_EQ(kx::fixSeriesCode("2", ""), "j*");
    EXPECT_EQ(kx::fixScopeCode("LED MONITOR", "00002"), "LED M00002");
    EXPECT_EQ(kx::fixScopeCode("AB", "X1"), "AB   X1   ");
}

// A charge head without its definition row in the party table cannot be picked; the code book is
// read, never written.
TEST_F(FixChargeRules, OnlyDefinedHeadsArePicked) {
    openSet(false);
    const std::vector<std::pair<char, std::string>> before = kx::fixableHeads("0");
    ASSERT_FALSE(before.empty());
    bool freight = false;
    for (const auto& [letter, name] : before) freight |= letter == 'F';
    EXPECT_TRUE(freight);
    xb::dbSelectArea("sysfirm");
    kx::ADDREC();
    xb::fieldPut("VN", Value::str("3Y"));
    xb::fieldPut("VV", Value::str("NO DEFINITION"));
    xb::dbCommit();
    kx::UN_LOCK();
    const uint32_t books = xb::lastRec();
    EXPECT_EQ(kx::fixableHeads("0"), before);
    xb::dbSelectArea("sysfirm");
    EXPECT_EQ(xb::lastRec(), books);
}

}  // namespace
