// Bottom charges and tax heads on the demo firm with its sale and purchase table sets: the two
// worked bills to the paisa (intra-state CGST and SGST, inter-state IGST), the same with the GST
// heads late in sequence, the purchase round-off and reverse charge, and the cases of the bases,
// lump sums, rounding, missing definitions, cess, old-style line taxes and the leaving check.
#include "charges_fixture.h"

namespace {

// Worked bill 1, intra-state, and bill 2, inter-state: each GST head rounded per line on the
// base of the line amount plus the taxable heads before it.
TEST_F(Charges, WorkedBillsComeOutToThePaisa) {
    struct Case {
        const char *party, *goods;
        bool lateGst;  // the GST heads at sequence 950 and 960
    } cases[] = {
        {"S0001", "G0002", false}, {"S0002", "G0001", false}, {"S0001", "G0002", true}, {"S0002", "G0001", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.party) + (c.lateGst ? " late" : ""));
        TearDown();
        SetUp();
        openSet(false);
        if (c.lateGst) {
            setSequence('3', 'C', 950);
            setSequence('3', 'S', 960);
            setSequence('3', 'I', 955);
        }
        workedBill("s", c.party, c.goods);
        const kx::BottomTotals t = kx::recalculateBill("s", kKey);
        const auto r = rows("s");
        EXPECT_DOUBLE_EQ(r.at('D').bnet, -187.50);
        EXPECT_DOUBLE_EQ(r.at('F').bnet, 200.00);
        const std::vector<LineGst> l = lines();
        ASSERT_EQ(l.size(), 2u);
        EXPECT_DOUBLE_EQ(l[0].base, 9809.80);
        EXPECT_DOUBLE_EQ(l[1].base, 2702.70);
        if (std::string(c.goods) == "G0002") {
            EXPECT_EQ(r.count('I'), 0u);
            EXPECT_DOUBLE_EQ(r.at('C').bnet, 1126.12);
            EXPECT_DOUBLE_EQ(r.at('S').bnet, 1126.12);
            EXPECT_DOUBLE_EQ(l[0].cgst, 882.88);
            EXPECT_DOUBLE_EQ(l[1].cgst, 243.24);
            EXPECT_DOUBLE_EQ(l[0].sgst, 882.88);
            EXPECT_DOUBLE_EQ(l[1].sgst, 243.24);
            EXPECT_DOUBLE_EQ(t.gst, 2252.24);
            EXPECT_DOUBLE_EQ(kx::rs::INV_AMT.number(), 14764.74);
        } else {
            EXPECT_EQ(r.count('C') + r.count('S'), 0u);
            EXPECT_DOUBLE_EQ(r.at('I').bnet, 2252.25);
            EXPECT_DOUBLE_EQ(l[0].igst, 1765.76);
            EXPECT_DOUBLE_EQ(l[1].igst, 486.49);
            EXPECT_DOUBLE_EQ(kx::rs::INV_AMT.number(), 14764.75);
        }
        // Nothing old-style on GST lines of goods accounts with tax heads.
        EXPECT_DOUBLE_EQ(l[0].bax, 0);
        // A second pass changes nothing.
        EXPECT_DOUBLE_EQ(kx::recalculateBill("s", kKey).invoice, t.invoice);
    }
}

TEST_F(Charges, PurchaseRoundOffAndReverseCharge) {
    openSet(true);
    const char roundOff = char(250), reverse = char(165);
    for (char c : {roundOff, reverse}) {
        kx::ChargeHead h = head('2', c, 990, '0', 0);
        h.account = "EZ100";
        store(h);
    }
    // The reverse-charge head is a head of the ordinary set (its code-book group a GST group).
    xb::dbSelectArea("sysfirm");
    xb::dbSetOrder(1);
    ASSERT_TRUE(xb::dbSeek(Value::str(std::string("2") + reverse), 0));
    kx::RECLOCK();
    xb::fieldPut("CH1", Value::str("0"));
    xb::dbUnlock();
    workedBill("x", "C0001", "G0004");
    kx::BottomTotals t = kx::recalculateBill("x", kKey);
    EXPECT_DOUBLE_EQ(t.invoice, 14764.74);
    // F5, twice: the round-off row stays at what rounds the invoice amount.
    for (int pass = 0; pass < 2; ++pass) {
        kx::FINALRO(t.invoice, "4", kKey);
        t = kx::recalculateBill("x", kKey);
        EXPECT_DOUBLE_EQ(rows("x").at(roundOff).bnet, 0.26);
        EXPECT_DOUBLE_EQ(t.invoice, 14765.00);
    }
    // Under reverse charge every recalculation adds the row of minus the GST amount.
    kx::rs::MREVERSE.set(Value::str("1"));
    t = kx::recalculateBill("x", kKey);
    EXPECT_DOUBLE_EQ(rows("x").at(reverse).bnet, -2252.24);
    EXPECT_DOUBLE_EQ(t.invoice, 14765.00 - 2252.24);
    t = kx::recalculateBill("x", kKey);
    EXPECT_DOUBLE_EQ(rows("x").at(reverse).bnet, -2252.24);
}

// The table of cases of the bases, lump sums and rounding.
TEST_F(Charges, BasesLumpSumsAndRounding) {
    openSet(false);
    kx::rs::CCH.set(Value::str("s"));
    kx::ChargeHead two = head('3', 'X', 10, '1', 2, '1');
    two.less = '1';
    store(two);
    store(head('3', 'Y', 20, '1', 5, '0'));
    store(head('3', 'L', 30, '0', 90));
    kx::ChargeHead ro = head('3', 'R', 40, '0', 10.50);
    ro.rounding = '1';
    store(ro);
    line("00001", 1, 1000, "G0002");
    group("s", "XY");
    kx::recalculateBill("s", kKey);
    auto r = rows("s");
    EXPECT_DOUBLE_EQ(r.at('X').bnet, -20.00);
    EXPECT_DOUBLE_EQ(r.at('Y').bnet, 49.00);

    // A lump sum spread by line amount: 30 and 60 on the lines, 90 on the bill.
    xb::dbSelectArea("tbill");
    xb::dbZap();
    line("00001", 1, 100, "G0002");
    line("00002", 1, 200, "G0002");
    group("s", "LR");
    kx::recalculateBill("s", kKey);
    r = rows("s");
    EXPECT_DOUBLE_EQ(r.at('L').bnet, 90.00);
    EXPECT_DOUBLE_EQ(r.at('R').bnet, 11.00);
    xb::dbSelectArea("tbill");
    std::vector<double> spread;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) spread.push_back(fnum("BTMEXCL"));
    ASSERT_EQ(spread.size(), 2u);
    // Each line carries its share of the lump sum and of the rounded head.
    EXPECT_DOUBLE_EQ(spread[0], 30.00 + 3.50);
    EXPECT_DOUBLE_EQ(spread[1], 60.00 + 7.00);
    EXPECT_DOUBLE_EQ(kx::rs::INV_AMT.number(), 300 + 90 + 11);
}

// Missing definitions are reported and skipped; the rest is computed.
TEST_F(Charges, MissingTaxHeadsAndUndefinedHeadsAreReportedAndSkipped) {
    openSet(false);
    putMaster("G0099", {{"MNE", "SALES EXEMPT"}, {"GP1", "1"}});
    kx::rs::CCH.set(Value::str("s"));
    line("00001", 1, 1000, "G0099");
    EXPECT_FALSE(kx::OTHR1B(kKey, "3"));
    EXPECT_TRUE(term.saw("Tax heads not attached to goods head:G0099"));
    EXPECT_TRUE(rows("s").empty());

    // CGST's head letter without its settings row: SGST is still computed.
    putMaster("T0002", {{"BOTTCHRG", "ZZ"}});
    xb::dbSelectArea("tbill");
    xb::dbZap();
    line("00001", 1, 1000, "G0002");
    EXPECT_FALSE(kx::OTHR1B(kKey, "3"));
    EXPECT_TRUE(term.saw("Charging head undefined aaaaZ"));
    kx::recalculateBill("s", kKey);
    const auto r = rows("s");
    EXPECT_EQ(r.count('Z'), 0u);
    EXPECT_DOUBLE_EQ(r.at('S').bnet, 90.00);
}

// Cess on the taxable value; base "9" of a head that is not cess on the GST amount.
TEST_F(Charges, CessIsLeviedOnTheTaxableValue) {
    openSet(false);
    kx::rs::CCH.set(Value::str("s"));
    putMaster("T0004", {{"MNE", "CESS 12%"}, {"GSTHEAD", "5"}, {"MTR", "12"}, {"TAXSYSTEM", "1"}, {"BOTTCHRG", "KK"}});
    putMaster("T0005", {{"MNE", "SURCHARGE"}, {"GSTHEAD", " "}, {"TAXSYSTEM", "1"}, {"BOTTCHRG", "UU"}});
    putMaster("G0002", {{"TAXHEADS", "T0002,T0003,T0004,T0005"}});
    store(head('3', 'K', 930, '1', 12, '9'));
    store(head('3', 'U', 940, '1', 10, '9'));
    line("00001", 1, 10000, "G0002");
    kx::OTHR1B(kKey, "3");
    kx::recalculateBill("s", kKey);
    const auto r = rows("s");
    EXPECT_DOUBLE_EQ(r.at('K').bnet, 1200.00);
    // 10% of the line's GST (900 + 900 + 1200).
    EXPECT_DOUBLE_EQ(r.at('U').bnet, 300.00);
}

// Old-style line taxes are rounded, and stay off GST lines of goods accounts with tax heads.
TEST_F(Charges, OldStyleLineTaxIsRoundedAndNotOnGstLines) {
    openSet(false);
    kx::rs::CCH.set(Value::str("s"));
    line("00001", 1, 1000.05, "G0002");
    kx::rs::F_GSTSYS.set(Value::str("0"));
    kx::ECALC1();
    EXPECT_DOUBLE_EQ(lines()[0].bax, 90.00);  // 9% of 1,000.05 = 90.0045
    kx::rs::F_GSTSYS.set(Value::str("1"));
    kx::ECALC1();
    EXPECT_DOUBLE_EQ(lines()[0].bax, 0);
    EXPECT_DOUBLE_EQ(lines()[0].bat, 1000.05);
}

TEST_F(Charges, LeavingAsksForTheHeadAnotherIsBasedOn) {
    openSet(false);
    kx::rs::CCH.set(Value::str("s"));
    kx::ChargeHead on = head('3', 'V', 50, '1', 10, '3');
    on.other = 'W';
    store(on);
    store(head('3', 'W', 40, '1', 5, '1'));
    line("00001", 1, 1000, "G0002");
    group("s", "V");
    const std::string text = "(1)=Charging head W should be applicable,<S>= to skip head";
    term.type("x");
    EXPECT_FALSE(kx::leavingChecksPass("s", kKey));
    EXPECT_TRUE(term.saw(text));
    term.type("S");
    EXPECT_TRUE(kx::leavingChecksPass("s", kKey));
    group("s", "VW");
    term.messages.clear();
    EXPECT_TRUE(kx::leavingChecksPass("s", kKey));
    EXPECT_FALSE(term.saw(text));
}

// The adjustment rows of heads settled in another account are rebuilt on every pass.
TEST_F(Charges, RecalculatingTwiceLeavesTheSameAdjustmentRows) {
    openSet(false);
    kx::rs::CCH.set(Value::str("s"));
    for (char c : {'q', 'r'}) store(head('3', c, 800, '0', 0));
    kx::ChargeHead adj = head('3', 'A', 30, '0', 50);
    adj.adjustedIn = '3';
    store(adj);
    line("00001", 1, 1000, "G0002");
    group("s", "A");
    const kx::BottomTotals once = kx::recalculateBill("s", kKey);
    const auto first = rows("s");
    const kx::BottomTotals twice = kx::recalculateBill("s", kKey);
    const auto second = rows("s");
    EXPECT_DOUBLE_EQ(once.invoice, 1000.00);
    EXPECT_DOUBLE_EQ(twice.invoice, once.invoice);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_DOUBLE_EQ(second.at('q').bnet, -50.00);
}

// Predefined charges as the rules table stores them: side, series, the most specific party
// scope, and the item scope deciding which lines carry the head.
TEST_F(Charges, PredefinedChargesFollowTheMostSpecificRule) {
    openSet(false);
    kx::rs::CCH.set(Value::str("s"));
    open("fixchrg");
    struct Rule {
        const char *side, *series, *partyScope, *party, *itemScope, *item, *heads;
    } rules[] = {
        {"0", "8*", "0", "SHREES0001", "0", "LED M00002", "F"},  // this party, one item
        {"0", "8*", "6", "**********", "4", "**********", "D"},  // every party: less specific
        {"1", "j*", "0", "SHREES0001", "4", "**********", "X"},  // purchase side
        {"0", "8B", "0", "SHREES0001", "4", "**********", "Y"},  // another series
    };
    for (const Rule& r : rules) {
        kx::ADDREC();
        xb::fieldPut("ENTTYPE", Value::str(r.side));
        xb::fieldPut("SRSCODE", Value::str(r.series));
        xb::fieldPut("PTYFIX", Value::str(r.partyScope));
        xb::fieldPut("PTYCODE", Value::str(r.party));
        xb::fieldPut("ITMFIX", Value::str(r.itemScope));
        xb::fieldPut("ITMCODE", Value::str(r.item));
        xb::fieldPut("GDSFIX", Value::str("3"));
        xb::fieldPut("GDSCODE", Value::str("**********"));
        xb::fieldPut("CHRGCODE", Value::str(r.heads));
        xb::dbCommit();
        xb::dbUnlock();
    }
    xb::dbCloseArea();  // the entry's table sets leave the rules closed
    line("00002", 1, 9800, "G0002");
    line("00004", 6, 450, "G0002");
    EXPECT_EQ(kx::PFIXCALC("3", "A", "S0001"), "F");
    kx::recalculateBill("s", kKey);
    const auto r = rows("s");
    EXPECT_EQ(r.size(), 1u);
    EXPECT_DOUBLE_EQ(r.at('F').bnet, 200.00);
    xb::dbSelectArea("tbill");
    std::vector<std::string> heads;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) heads.push_back(xb::rtrim(ftext("BHEAD")));
    EXPECT_EQ(heads, (std::vector<std::string>{"F", ""}));
    // A head of the lines: every line listing it makes it a head of all lines; none, no head.
    xb::dbSelectArea("tbill");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) xb::fieldPut("BHEAD", Value::str("F"));
    kx::BTMSELECT("tbill");
    EXPECT_EQ(rows("s").size(), 1u);
    xb::dbSelectArea("nara3");
    xb::dbGoTo(rows("s").at('F').rec);
    EXPECT_EQ(ftext("SITEM"), "0");
    xb::fieldPut("SITEM", Value::str("1"));
    kx::BTMSELECT("tbill");
    EXPECT_TRUE(rows("s").empty());
    // Another party falls back to the rule for all.
    xb::dbSelectArea("nara3");
    xb::dbZap();
    EXPECT_EQ(kx::PFIXCALC("3", "A", "S0002"), "D");
}

// Parata invoices read their rules as the rules screen stores them: series kind "j", like
// purchases; a rule of another kind is not theirs.
TEST_F(Charges, ParataRulesNameTheirSeriesLikePurchases) {
    openSet(false);
    kx::rs::CCH.set(Value::str("s"));
    open("fixchrg");
    for (const char* series : {"j*", "p*", "8*"}) {
        kx::ADDREC();
        xb::fieldPut("ENTTYPE", Value::str("2"));
        xb::fieldPut("SRSCODE", Value::str(series));
        xb::fieldPut("PTYFIX", Value::str("6"));
        xb::fieldPut("PTYCODE", Value::str("**********"));
        xb::fieldPut("ITMFIX", Value::str("4"));
        xb::fieldPut("ITMCODE", Value::str("**********"));
        xb::fieldPut("GDSFIX", Value::str("3"));
        xb::fieldPut("GDSCODE", Value::str("**********"));
        xb::fieldPut("CHRGCODE", Value::str(series[0] == 'j' ? "K" : "Z"));
        xb::dbCommit();
        xb::dbUnlock();
    }
    xb::dbCloseArea();
    line("00004", 6, 450, "G0002");
    kx::PFIXCALC("w", "A", "S0001");
    xb::dbSelectArea("tbill");
    xb::dbGoTop();
    EXPECT_EQ(xb::rtrim(ftext("BHEAD")), "K");
}

// The table sets: the work tables made empty in the work folder, the bill's variables declared.
TEST_F(Charges, TableSetsMakeTheWorkTablesAndDeclareTheBill) {
    openSet(false);
    line("00001", 1, 1000, "G0002");
    openSet(false);
    xb::dbSelectArea("tbill");
    EXPECT_EQ(xb::lastRec(), 0u);
    for (const char* t : {"nara3", "stemp", "tpacking", "tbpaid2", "trans", "bills", "btemp", "master", "customer"})
        EXPECT_NE(xb::areaOf(t), 0) << t;
    xb::dbSelectArea("nara3");
    EXPECT_EQ(xb::indexKey(), kx::kBottomRowOrder);
    EXPECT_EQ(xb::fieldCount(), 37);
    // The firm opening gives the sales prefix that keys the bill's bottom rows.
    EXPECT_EQ(xb::getMemvar("CCH1").s(), "s");
    EXPECT_TRUE(xb::memvarExists("MBSC"));
    EXPECT_TRUE(xb::memvarExists("INV_AMT"));
    openSet(true);
    EXPECT_TRUE(xb::memvarExists("MREVERSE"));
    EXPECT_NE(xb::areaOf("order4"), 0);
    xb::dbSelectArea("pbtemp");
    EXPECT_EQ(xb::ordCount(), 7);
}

}  // namespace
