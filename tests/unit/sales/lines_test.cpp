// The line procedures of the sales grid on the demo firm: line amounts by discount kind, item
// defaults and rates (price types, party rate, special rates), the old-style tax heads of GST
// lines, stored area formulas and the master rate update.
#include <string>

#include "billing/charges.h"
#include "core/runstate_main.h"
#include "sales/gridview.h"
#include "sales/lines.h"
#include "ui/browse.h"
#include "unit/sales/sale_fixture.h"

namespace {

TEST(SaleLineAmount, ByDiscountKindDaysAndSign) {
    struct Case {
        double qty, rate, disc;
        char kind;
        double bulk, days, amount;
    } cases[] = {
        {3, 10, 1.5, '0', 1, 1, 29.55},   {3, 10, 1.5, ' ', 1, 1, 29.55},   {3, 10, 1.5, '1', 1, 1, 28.50},
        {3, 10, 1.5, '2', 1, 1, 25.50},   {3, 10, 1.5, '3', 2, 1, 21.00},   {3, 10, 1.5, '0', 1, 3, 88.65},
        {3, 10, 0, '0', 1, 2, 60.00},     {-3, 10, 1.5, '0', 1, 1, -29.55}, {-3, 10, 1.5, '2', 1, 1, -25.50},
        {3, 99.90, 0, '0', 1, 1, 299.70},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(kx::lineAmount(c.qty, c.rate, c.disc, c.kind, c.bulk, c.days), c.amount)
            << c.qty << " x " << c.rate << " less " << c.disc << " kind " << c.kind << " days " << c.days;
}

class SaleLines : public SaleEntry {
protected:
    static void item(const std::string& code, const std::string& party) {
        kx::line::MBIC.setPublic(Value::str(code));
        kx::rs::MBSC.setPublic(Value::str(party));
        kx::KITEM();
    }
    static void putItem(const std::string& code, const std::string& field, double v) {
        xb::dbSelectArea("product");
        xb::dbSetOrder(1);
        ASSERT_TRUE(xb::dbSeek(Value::str(code), 0));
        kx::RECLOCK();
        xb::fieldPut(field, Value::num(v, 4));
        xb::dbCommit();
        xb::dbUnlock();
    }
    static void ecalc() {
        kx::rs::CCH.set(Value::str("s"));
        kx::ECALC1();
    }
    static void putItemText(const std::string& code, const std::string& field, const std::string& v) {
        xb::dbSelectArea("product");
        xb::dbSetOrder(1);
        ASSERT_TRUE(xb::dbSeek(Value::str(code), 0));
        kx::RECLOCK();
        xb::fieldPut(field, Value::str(v));
        xb::dbCommit();
        xb::dbUnlock();
    }
    static std::string itemText(const std::string& code, const std::string& field) {
        xb::dbSelectArea("product");
        xb::dbSetOrder(1);
        EXPECT_TRUE(xb::dbSeek(Value::str(code), 0));
        return xb::rtrim(ftext(field));
    }
    static double itemPrice(const std::string& code, const std::string& field) {
        xb::dbSelectArea("product");
        xb::dbSetOrder(1);
        EXPECT_TRUE(xb::dbSeek(Value::str(code), 0));
        return fnum(field);
    }
    static void special(const std::string& from, int weekday, double rate) {
        xb::dbSelectArea("drate");
        kx::ADDREC();
        xb::fieldPut("ACT", Value::str("1"));
        xb::fieldPut("BSC", Value::str("SHREES0001"));
        xb::fieldPut("BIC", Value::str("LAPTO00001"));
        xb::fieldPut("BDE", Value::str(from));
        xb::fieldPut("DDY", Value::num(weekday, 0));
        xb::fieldPut("BPE", Value::num(rate, 2));
        xb::dbCommit();
        xb::dbUnlock();
    }
};

TEST_F(SaleLines, GoodsHeadAndTaxHeadsByPartyAndTaxSystem) {
    item("00001", "S0001");
    EXPECT_EQ(kx::line::MBGC.text(), "G0002");
    EXPECT_DOUBLE_EQ(kx::line::MBPE.number(), 42000);
    // The GST head G0002 also names T0002 in its CA2: a GST line takes no old-style head.
    EXPECT_EQ(kx::line::MBTC.text(), "");
    EXPECT_EQ(kx::line::MBTC1.text(), "");
    item("00001", "S0002");
    EXPECT_EQ(kx::line::MBGC.text(), "G0001");
    // Before GST the head's CA2 gives the line its tax head.
    kx::rs::F_GSTSYS.set(Value::str("0"));
    item("00001", "S0001");
    EXPECT_EQ(kx::line::MBTC.text(), "T0002");
}

TEST_F(SaleLines, GstLineOfAHeadWithAnOldStyleHeadGetsNoLineTax) {
    item("00001", "S0001");
    line("00001", 2, 42000, kx::line::MBGC.text());
    xb::dbSelectArea("tbill");
    xb::dbGoBottom();
    kx::RECLOCK();
    xb::fieldPut("BTC", Value::str(kx::line::MBTC.text()));
    xb::dbCommit();
    kx::rs::CCH.set(Value::str("s"));
    kx::ECALC1();
    const auto l = lines();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_DOUBLE_EQ(l[0].bat, 84000);
    EXPECT_DOUBLE_EQ(l[0].bax, 0);
}

// Rent by days: the bill's recalculation keeps the days of each line.
TEST_F(SaleLines, RecalculationCountsTheDaysOfARentBusiness) {
    kx::rs::MFCODE.setPublic(Value::str("h"));
    line("00003", 3, 10, "G0002");
    xb::dbSelectArea("tbill");
    xb::dbGoBottom();
    kx::RECLOCK();
    xb::fieldPut("BQY1", Value::num(4, 3));
    xb::dbCommit();
    kx::rs::CCH.set(Value::str("s"));
    kx::ECALC1();
    EXPECT_DOUBLE_EQ(lines().at(0).bat, 120);
}

// The grid's lines and title: GST lines reckon their tax from the goods head, old-style lines
// carry theirs.
TEST_F(SaleLines, GridLinesAndTitle) {
    kx::registerGridView();
    line("00001", 2, 42000, "G0002");
    line("00003", 4, 1250, "G0001");
    ecalc();
    EXPECT_EQ(kx::gridTitle(kKey), "Items:2 Estimate:105020.00");
    xb::dbSelectArea("tbill");
    xb::dbGoTop();
    const std::string text = kx::HVIEW1("5").text;
    EXPECT_NE(text.find("00001-LAPTOP 14 INCH"), std::string::npos) << text;
    EXPECT_NE(text.find("84000.00"), std::string::npos) << text;
    EXPECT_NE(kx::HVIEW("5").find("Quantity"), std::string::npos);
    ASSERT_NE(kx::findViewCode("5")->keys, nullptr);  // the kit's key texts stay
    kx::rs::F_GSTSYS.set(Value::str("0"));
    EXPECT_EQ(kx::gridTitle(kKey), "Items:2 Estimate:89000.00");
}

// The grid's columns and headings follow the firm's variant (ITEMHDG): the salesman where
// salesmen are kept, the KOT at the counter, type and gross in production, fats in a dairy and
// days in a rent; the line shows its figure under its heading and row 23 the line's details
// (ITEMDISP).
TEST_F(SaleLines, TheGridsColumnsFollowTheVariant) {
    kx::registerGridView();
    line("00003", 4, 1250, "G0002");
    xb::dbSelectArea("tbill");
    xb::dbGoTop();
    kx::RECLOCK();
    xb::fieldPut("KOT", Value::num(7, 0));
    xb::fieldPut("BGQ", Value::str("S"));
    xb::fieldPut("PTYPE", Value::str("1"));
    xb::fieldPut("BQY1", Value::num(12.5, 3));
    xb::fieldPut("BQY2", Value::num(8.5, 3));
    xb::fieldPut("SUPL", Value::str("C0001"));
    xb::dbCommit();
    xb::dbUnlock();
    struct Case {
        const char* name;
        const xb::Var* var;
        const char* value;
        const char* head;    // a heading of the variant, "" for none
        const char* shown;   // its figure on the line
        const char* detail;  // in the line's details
    };
    const Case cases[] = {
        {"plain", nullptr, "", "", "", "Supplier:C0001"},
        {"salesmen kept", &kx::rs::I_SALM, "Y", "Slsm", " S ", "Supplier:C0001"},
        {"the counter", &kx::rs::MVL0, "A", "KOT", " 7", "KOT:7"},
        {"production", &kx::rs::MVL0, "G", "Gross", "12.500", "Gross:12.500 Less:8.500"},
        {"a dairy", &kx::rs::MFCODE, "9", "Fats", "12.500", "Fats:12.500 CLR:8.500"},
        {"a rent", &kx::rs::MFCODE, "h", "Days", "  13", "Supplier:C0001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.var) c.var->setPublic(Value::str(c.value));
        const std::string heads = kx::ITEMHDG();
        EXPECT_EQ(heads, kx::HVIEW("5"));
        for (const char* h : {"Sno", "Item", "Quantity", "Rate", "Amount"})
            EXPECT_NE(heads.find(h), std::string::npos) << h << " in " << heads;
        for (const char* h : {"Slsm", "KOT", "Typ", "Gross", "Fats", "Days"})
            EXPECT_EQ(heads.find(h) != std::string::npos,
                      std::string(c.head) == h || (std::string(c.head) == "Gross" && std::string(h) == "Typ"))
                << h << " in " << heads;
        xb::dbSelectArea("tbill");
        xb::dbGoTop();
        const kx::ViewLine l = kx::HVIEW1("5");
        if (*c.head) {
            const size_t at = heads.find(c.head);
            EXPECT_NE(l.text.substr(at, 12).find(xb::alltrim(c.shown)), std::string::npos) << l.text << "\n" << heads;
        }
        EXPECT_NE(l.text.find("1250.00"), std::string::npos) << l.text;
        EXPECT_NE(l.msg.find(c.detail), std::string::npos) << l.msg;
        if (c.var) c.var->setPublic(Value::str(c.var == &kx::rs::I_SALM ? "N" : ""));
    }
    EXPECT_EQ(kx::ITEMHDG(), kx::HVIEW("5"));
}

TEST_F(SaleLines, RateByPriceTypeAndPartyRate) {
    putItem("00001", "IPE1A", 41000);
    putItem("00001", "IPE3", 45000);
    putItem("00001", "MRP", 50000);
    struct Case {
        const char* type;
        double partyRate, rate;
    } cases[] = {{"0", 0, 42000}, {"", 10, 46200}, {"1", 0, 41000}, {"1", -10, 36900},
                 {"2", 0, 45000}, {"3", 0, 36500}, {"5", 5, 52500}};
    for (const Case& c : cases) {
        putMaster("S0001", {{"PRIT", c.type}, {"MTR", std::to_string(c.partyRate)}});
        EXPECT_NEAR(kx::itemRateFor("00001", "S0001", "20260415"), c.rate, 1e-6) << "type " << c.type;
    }
}

TEST_F(SaleLines, WeekdayRateBeatsALaterEveryDayRate) {
    special("20260401", 4, 40000);  // Wednesdays from the 1st
    special("20260410", 0, 41000);  // every day from the 10th
    special("20260420", 4, 39000);  // Wednesdays, later than the bill
    EXPECT_DOUBLE_EQ(kx::itemRateFor("00001", "S0001", "20260415"), 40000);
    EXPECT_DOUBLE_EQ(kx::itemRateFor("00001", "S0001", "20260416"), 41000);  // a Thursday
    EXPECT_DOUBLE_EQ(kx::itemRateFor("00001", "S0001", "20260405"), 42000);  // before both
    EXPECT_DOUBLE_EQ(kx::itemRateFor("00001", "S0001", "20260422"), 39000);
}

TEST_F(SaleLines, StoredFormulas) {
    xb::dbSelectArea("area");
    const auto formula = [](const std::string& code, const std::string& text) {
        kx::ADDREC();
        xb::fieldPut("ACE", Value::str(code));
        xb::fieldPut("ANE", Value::str(text));
        xb::dbCommit();
        xb::dbUnlock();
    };
    formula("F0001", "i_0 * 2 + i_1 / 3");
    formula("F0002", "i_0 +* 2");
    formula("F0003", "i_0 / \"x\"");
    formula("F0004", "FERASE(\"x\")");
    EXPECT_DOUBLE_EQ(kx::CALCEXPR("F0001", 10, 1), 20.33);
    EXPECT_DOUBLE_EQ(kx::CALCEXPR("#0000", 10, 1), 0);
    EXPECT_DOUBLE_EQ(kx::CALCEXPR("", 10, 1), 0);
    for (const char* bad : {"F0002", "F0003", "F0004"}) {
        EXPECT_DOUBLE_EQ(kx::CALCEXPR(bad, 10, 1), 0) << bad;
        EXPECT_NE(term.rowText(23).find(bad), std::string::npos) << bad << ": " << term.rowText(23);
    }
}

TEST_F(SaleLines, MasterRateOnlyWithTheItemRight) {
    item("00001", "S0001");
    kx::line::MBPE.setPublic(Value::num(43000, 2));
    kx::rs::Z_RATE.setPublic(Value::str("Y"));
    kx::rs::Z_ITM.setPublic(Value::str("N"));
    term.type("Y");
    EXPECT_FALSE(kx::MASTRATE());
    EXPECT_DOUBLE_EQ(itemPrice("00001", "IPE1"), 42000);
    kx::rs::Z_ITM.setPublic(Value::str("Y"));
    EXPECT_TRUE(kx::MASTRATE());
    EXPECT_DOUBLE_EQ(itemPrice("00001", "IPE1"), 43000);
    EXPECT_EQ(ftext("IDATE"), "20260415");
}

}  // namespace

namespace {

class SaleLineEntry : public SaleLines {
protected:
    void SetUp() override {
        SaleLines::SetUp();
        if (HasFatalFailure()) return;
        kx::rs::MBSC.setPublic(Value::str("S0001"));
        kx::rs::Z_RATE.setPublic(Value::str("Y"));
        kx::rs::Z_ITM.setPublic(Value::str("N"));
        kx::rs::Q_ALLOW.setPublic(Value::str("N"));
        // The demo series' options: the particulars stand as they are.
        kx::loadScreenOptions("A");
    }
    // Enters a line with the keys; false when the keys ran out (reported) or the line was left.
    bool enter(const std::string& keys, uint32_t rec = 0) {
        term.type(keys);
        try {
            return kx::KLINE(rec);
        } catch (const std::exception& e) {
            std::string all;
            for (const std::string& m : term.messages) all += m + "\n";
            ADD_FAILURE() << e.what() << "\n" << term.dump() << "\n" << all;
            return false;
        }
    }
};

TEST_F(SaleLineEntry, ALineThroughItsFields) {
    ASSERT_TRUE(enter("00001{Enter}2{Enter}{Enter}{Enter}"));
    auto l = lines();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_DOUBLE_EQ(l[0].bat, 84000);
    EXPECT_DOUBLE_EQ(l[0].bax, 0);
    xb::dbSelectArea("tbill");
    xb::dbGoTop();
    EXPECT_EQ(ftext("BIC"), "00001");
    EXPECT_EQ(ftext("BGC"), "G0002");
    EXPECT_EQ(ftext("ENT"), "001");
    EXPECT_EQ(xb::rtrim(ftext("BTC")), "");

    // The same item again: "N" asks the item again (Esc leaves), "Y" adds a second line.
    EXPECT_FALSE(enter("00001N{Esc}"));
    EXPECT_TRUE(term.saw("Item already entered,<Y> to add new anyway"));
    EXPECT_EQ(lines().size(), 1u);
    ASSERT_TRUE(enter("00001Y{Enter}1{Enter}{Enter}1.5{Enter}{Enter}"));
    l = lines();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_DOUBLE_EQ(l[1].bat, 41370);  // 42000 less 1.5 %
}

// The master-rate question comes for a rate that differs from the item's master price (on a new
// line and on a line reopened with the rate it was saved with), never for the master price itself.
TEST_F(SaleLineEntry, MasterRateAskedOnlyForARateOtherThanTheMasters) {
    kx::rs::Z_ITM.setPublic(Value::str("Y"));
    const std::string question = "Press <Y> if you wish to change MASTER RATE of item";
    struct Case {
        const char* name;
        std::string keys;
        uint32_t rec;
        bool asked;
    };
    const Case cases[] = {
        {"the master's 42000 taken", "00001{Enter}2{Enter}{Enter}{Enter}", 0, false},
        {"the master's 42000 typed again", "00001Y{Enter}1{Enter}{Ctrl-Y}42000{Enter}{Enter}", 0, false},
        {"1300 for the master's 1250", "00003{Enter}4{Enter}{Ctrl-Y}1300{Enter}N{Enter}", 0, true},
        {"the line of 1300 reopened, its rate kept", "{Enter}{Enter}{Enter}{Enter}N{Enter}", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        term.messages.clear();
        ASSERT_TRUE(enter(c.keys, c.rec));
        EXPECT_EQ(term.saw(question), c.asked);
    }
    EXPECT_DOUBLE_EQ(itemPrice("00001", "IPE1"), 42000);
    EXPECT_DOUBLE_EQ(itemPrice("00003", "IPE1"), 1250);  // "N" left the master alone
    ASSERT_EQ(lines().size(), 3u);
    EXPECT_DOUBLE_EQ(lines()[2].bat, 5200);
}

TEST_F(SaleLineEntry, ZeroQuantityCancelsAndNegativeIsRefused) {
    EXPECT_FALSE(enter("00003{Enter}{Enter}Y"));
    EXPECT_TRUE(term.saw("<Y>= to cancel item entry"));
    EXPECT_EQ(lines().size(), 0u);
    ASSERT_TRUE(enter("00003{Enter}-4{Enter}{Enter}4{Enter}{Enter}{Enter}"));
    EXPECT_TRUE(term.saw("negative qty not allowed"));
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_DOUBLE_EQ(lines()[0].bat, 5000);
}

// A manufacturer (or variant "8") keeps a line of quantity 0: "A" marks it already supplied,
// another key not supplied, "Y" cancels it; elsewhere 0 only cancels or asks again.
TEST_F(SaleLineEntry, ZeroQuantityOfAManufacturerIsKeptAsSuppliedOrNot) {
    struct Case {
        const char* name;
        const char* pmanf;
        const char* mvl0;
        const char* answer;
        bool kept;
        const char* bbh1;
    } cases[] = {
        {"manufacturer, already supplied", "0", " ", "A{Enter}{Enter}", true, "A.S."},
        {"manufacturer, not supplied", "0", " ", "N{Enter}{Enter}", true, ""},
        {"variant 8, already supplied", "1", "8", "A{Enter}{Enter}", true, "A.S."},
        {"manufacturer cancels", "0", " ", "Y", false, ""},
        {"a trader cancels", "1", " ", "Y", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xb::dbSelectArea("tbill");
        xb::dbZap();
        term.messages.clear();
        kx::rs::PMANF.setPublic(Value::str(c.pmanf));
        kx::rs::MVL0.setPublic(Value::str(c.mvl0));
        EXPECT_EQ(enter(std::string("00003{Enter}{Enter}") + c.answer), c.kept);
        const bool asked = term.saw("<Y>= to cancel item entry,<A>=already supplied,Any key=not supplied");
        EXPECT_EQ(asked, std::string(c.pmanf) == "0" || std::string(c.mvl0) == "8");
        xb::dbSelectArea("tbill");
        int n = 0;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            if (xb::deleted()) continue;
            ++n;
            EXPECT_EQ(kx::fnum("BQY"), 0);
            EXPECT_EQ(kx::ftextTrim("BBH1"), c.bbh1);
        }
        EXPECT_EQ(n, c.kept ? 1 : 0);
    }
    kx::rs::PMANF.setPublic(Value::str("1"));
    kx::rs::MVL0.setPublic(Value::str(" "));
}

TEST_F(SaleLineEntry, AReturnSeriesNegatesTheQuantity) {
    kx::rs::MSALER.setPublic(Value::str("1"));
    ASSERT_TRUE(enter("00003{Enter}4{Enter}{Enter}{Enter}"));
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_DOUBLE_EQ(lines()[0].bat, -5000);
}

TEST_F(SaleLineEntry, GodownsRefusedUnknownAndTheirRates) {
    kx::rs::I_GOD.set(Value::str("Y"));
    xb::dbSelectArea("area1");
    kx::ADDREC();
    xb::fieldPut("ACE", Value::str("D0001"));
    xb::fieldPut("ANE", Value::str("MAIN GODOWN"));
    xb::dbCommit();
    xb::dbUnlock();
    xb::dbSelectArea("drate");
    kx::ADDREC();
    xb::fieldPut("ACT", Value::str("2"));
    xb::fieldPut("BSC", Value::str("MAIN D0001"));
    xb::fieldPut("BIC", Value::str("LAPTO00001"));
    xb::fieldPut("BDE", Value::str("20260401"));
    xb::fieldPut("BPE", Value::num(40000, 2));
    xb::dbCommit();
    xb::dbUnlock();
    putMaster("S0001", {{"MTR", "5"}});
    ASSERT_TRUE(enter("00001D9999{Enter}D0001{Enter}1{Enter}{Enter}{Enter}"));
    EXPECT_TRUE(term.saw("Such godown/shop/barnch name does not exists"));
    xb::dbSelectArea("tbill");
    xb::dbGoTop();
    EXPECT_EQ(ftext("BED"), "D0001");
    EXPECT_DOUBLE_EQ(fnum("BPE"), 42000);  // 40000 + the party's 5 %
}

TEST_F(SaleLineEntry, HsnAndGstGoodsHeadAskedWhenMissing) {
    kx::rs::F_HSN.set(Value::str("0"));
    putItemText("00004", "HSNCODE", "");
    // The HSN field takes the HSN code itself (up to ten digits): a key shorter than it ends with Enter.
    ASSERT_TRUE(enter("00004{Enter}%0003{Enter}{Enter}1{Enter}{Enter}{Enter}"));
    EXPECT_TRUE(term.saw("Enter HSNCode: code or search letters"));
    EXPECT_EQ(itemText("00004", "HSNCODE"), "%0003");

    // A goods head outside GST: a GST sale head is asked and becomes the item's.
    putMaster("G0099", {{"MNE", "SALES OLD"}, {"GP1", "1"}, {"TAXSYSTEM", "0"}});
    putItemText("00002", "SGSTSALE", "G0099");
    putItemText("00002", "HSNCODE", "");
    ASSERT_TRUE(enter(
        "00002{Enter}%0002{Enter}E0001{Enter}x{Ctrl-Y}G0003{Enter}x{Ctrl-Y}G0002{Enter}{Enter}1{Enter}{Enter}{Enter}"));
    EXPECT_TRUE(term.saw("Invalid goods A/c"));  // E0001 is no goods head, G0003 a purchase head
    EXPECT_EQ(itemText("00002", "SGSTSALE"), "G0002");
    EXPECT_EQ(itemText("00002", "IGSTSALE"), "G0002");
    xb::dbSelectArea("tbill");
    xb::dbGoBottom();
    EXPECT_EQ(ftext("BGC"), "G0002");

    // With the firm's HSN switch on no item is checked.
    kx::rs::F_HSN.set(Value::str("1"));
    putItemText("00003", "HSNCODE", "");
    ASSERT_TRUE(enter("00003{Enter}1{Enter}{Enter}{Enter}"));
    EXPECT_EQ(itemText("00003", "HSNCODE"), "");
}

TEST_F(SaleLineEntry, ZeroPriceLinesAskBeforeFinishing) {
    EXPECT_TRUE(kx::linesFinishCheck());
    // A line at rate 0 asks its net amount: 0 taken with Y keeps the rate at 0.
    ASSERT_TRUE(enter("00004{Enter}2{Enter}0{Enter}Y{Enter}{Enter}Y"));
    EXPECT_TRUE(term.saw("Zero price or negative price,Press <Y> to accept any way"));
    EXPECT_TRUE(term.saw("Enter net amount of item sold"));
    EXPECT_TRUE(term.saw("Zero amount,accept anyway"));
    term.type("N");
    EXPECT_FALSE(kx::linesFinishCheck());
    EXPECT_TRUE(term.saw("Zero price item ,Press <Y> to accept anyway"));
    term.type("Y");
    EXPECT_TRUE(kx::linesFinishCheck());
}

}  // namespace
