// The summary's gathering beyond the sales lines: the work tables written (the line key whole),
// a VAT line without tax of its own under the bill's tax row, the cumulative charges of a dealer
// and of a slot, and the VAT column slots (H037).
#include "masters/chargeheads.h"
#include "reports/summary_fixed.h"
#include "summary_fixture.h"

namespace {

// A row appended to the table open under the alias with the values.
void append(const char* alias, const std::vector<std::pair<const char*, Value>>& values) {
    ASSERT_TRUE(xb::dbSelectArea(std::string_view(alias)));
    ASSERT_TRUE(xb::dbAppend());
    for (const auto& [f, v] : values) xb::fieldPut(f, v);
    xb::dbCommit();
    xb::dbUnlock();
}

class SummaryGather : public Summary {
protected:
    // The key and party of the bill of the day of May.
    std::pair<std::string, std::string> billOf(int d) {
        EXPECT_TRUE(xb::dbSelectArea(std::string_view("btemp")));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (xb::fieldGet("BDE").s() == day(5, d))
                return {xb::fieldGet("BBN").s(), xb::alltrim(xb::fieldGet("BSC").s())};
        return {};
    }
    // The records of the work table in record order, as field -> trimmed text.
    static std::vector<std::map<std::string, std::string>> records(const char* alias,
                                                                   const std::vector<const char*>& fields) {
        std::vector<std::map<std::string, std::string>> out;
        EXPECT_TRUE(xb::dbSelectArea(std::string_view(alias))) << alias;
        for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
            xb::dbGoTo(r);
            std::map<std::string, std::string> m;
            for (const char* f : fields) {
                const Value v = xb::fieldGet(f);
                m[f] = v.isStr() ? v.s() : xb::alltrim(xb::strNum(v.n(), 14, 2));
            }
            out.push_back(m);
        }
        return out;
    }
    void chargeHead(char letter, int column, const std::string& from, char group = '0', char vat = ' ') {
        kx::ChargeHead c;
        c.kind = '3';
        c.letter = letter;
        c.name = std::string("HEAD ") + letter;
        c.column = column;
        c.showDate = from;
        c.groupType = group;
        c.vatGroup = vat;
        std::string why;
        ASSERT_TRUE(kx::storeChargeHead(c, &why)) << why;
    }
    // A day total of the party's sales charge of the class.
    void dayTotal(const std::string& party, char cls, const std::string& date, double amount) {
        if (!xb::areaOf("cash1")) open("cash1");
        append("cash1", {{"CTE", Value::str("8")},
                         {"CDE", Value::str(party)},
                         {"DTE", Value::str(std::string("3") + cls + date.substr(2))},
                         {"CRAT", Value::num(amount, 2)}});
    }
    void bottomRow(const std::string& bbn, char cls, const std::string& account, double net) {
        if (!xb::areaOf("nara1")) open("nara1");
        append("nara1", {{"BBN", Value::str("s" + bbn)},
                         {"BDC", Value::str(std::string("3") + cls)},
                         {"BGC", Value::str(account)},
                         {"BOA", Value::str(std::string(10, ' ') + "00")},
                         {"BNET", Value::num(net, 2)}});
    }
};

// tsumm keeps the whole line key (a rate of 10 characters); the item groups' totals go to tsumm1,
// the spread charge rows to tsumm2, each row's slots and classes to bsumm, csumm and dsumm.
TEST_F(SummaryGather, WorkTablesHoldTheRows) {
    kx::reg::RegisterTables sales(false);
    chargeHead('F', 2, day(4, 1));
    bottomRow(billOf(3).first, 'F', "E0001", 100);
    sum::Options o = salesOnly('2', '5');
    o.from = day(5, 1);
    o.to = day(5, 31);
    o.stockGroups = true;
    o.salesCharges = true;
    o.slots = true;
    const size_t made = sum::gather(o);
    const auto& g = sum::gathered();
    ASSERT_EQ(made, g.rows.size());
    const auto rows = records("tsumm", {"IIC", "IDT", "BNET"});
    ASSERT_EQ(rows.size(), g.rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].at("IDT"), g.rows[i].idt);
        EXPECT_EQ(rows[i].at("IDT").size(), 10u);
        EXPECT_EQ(rows[i].at("BNET"), xb::alltrim(xb::strNum(g.rows[i].at("BNET"), 14, 2)));
    }
    const auto groups = records("tsumm1", {"FGRP", "BNET"});
    EXPECT_EQ(groups.size(), g.groups.size());
    double grouped = 0;
    for (const auto& r : groups) grouped += std::stod(r.at("BNET"));
    EXPECT_NEAR(grouped, 6349.50, 0.005);
    // The freight's two charge rows (letters B and D) over the bill's two lines.
    const auto charges = records("tsumm2", {"UT1", "IIC", "BNET"});
    ASSERT_EQ(charges.size(), 4u);
    double spread = 0;
    for (const auto& r : charges) {
        EXPECT_TRUE(xb::rtrim(r.at("UT1")) == "BF" || xb::rtrim(r.at("UT1")) == "DF") << r.at("UT1");
        spread += std::stod(r.at("BNET"));
    }
    EXPECT_NEAR(spread, 200, 0.005);
    // Slot 2 of the dealer's row: 100.00 on the bill's base.
    const auto slots = records("bsumm", {"SUMMREC", "SL_AMT2"});
    ASSERT_EQ(slots.size(), 1u);
    const size_t rec = size_t(std::stoi(slots[0].at("SUMMREC")));
    ASSERT_GE(rec, 1u);
    EXPECT_EQ(slots[0].at("SL_AMT2"), "100.00");
    EXPECT_DOUBLE_EQ(g.rows[rec - 1].slots[1], 100);
    const auto classes = records("csumm", {"SUMMREC", "SL_AMTF"});
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0].at("SL_AMTF"), "100.00");
    EXPECT_EQ(records("dsumm", {"SUMMREC"}).size(), 0u);
    sum::closeWorkTables();
    for (const char* t : {"tsumm", "tsumm1", "tsumm2", "bsumm", "csumm", "dsumm"}) EXPECT_EQ(xb::areaOf(t), 0) << t;
}

// A tax-head summary of VAT bills: a line with a tax of its own stays under its tax head, one
// without under the tax account of the bill's tax row.
TEST_F(SummaryGather, VatLineWithoutTaxUnderTheBillsTaxRow) {
    kx::reg::RegisterTables sales(false);
    const std::string bbn = billOf(8).first;
    ASSERT_FALSE(bbn.empty());
    ASSERT_TRUE(xb::dbSelectArea(std::string_view("btemp")));
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (xb::fieldGet("BBN").s() == bbn) {
            ASSERT_TRUE(xb::rLock());
            xb::fieldPut("BDE", Value::str("20170615"));
            xb::dbCommit();
            xb::dbUnlock();
            break;
        }
    // A VAT bill: its GST rows gone, a VAT row on T0009.
    if (!xb::areaOf("nara1")) open("nara1");
    ASSERT_TRUE(xb::dbSelectArea(std::string_view("nara1")));
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (xb::fieldGet("BBN").s() == "s" + bbn) {
            ASSERT_TRUE(xb::rLock());
            xb::dbDelete();
            xb::dbUnlock();
        }
    bottomRow(bbn, 'V', "T0009", 90);
    struct Case {
        double tax;
        const char* head;
    };
    for (const Case& c : {Case{0, "T0009"}, Case{12.5, "T0004"}}) {
        SCOPED_TRACE(c.head);
        ASSERT_TRUE(xb::dbSelectArea(std::string_view("bills")));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (xb::fieldGet("BBN").s() == bbn) {
                ASSERT_TRUE(xb::rLock());
                xb::fieldPut("BDE", Value::str("20170615"));
                xb::fieldPut("BTC", Value::str("T0004"));
                xb::fieldPut("BAX", Value::num(c.tax, 2));
                xb::fieldPut("BAX1", Value::num(0, 2));
                xb::dbCommit();
                xb::dbUnlock();
            }
        sum::Options o = salesOnly('1');
        o.from = "20170601";
        o.to = "20170630";
        sum::gather(o);
        const auto& rows = sum::gathered().rows;
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].iic, c.head);
        EXPECT_DOUBLE_EQ(rows[0].at("BAMT"), 2249.50);
    }
}

// The dealer's cumulative charges run from the class's (or its group's) start date to the
// summary's last date; a slot's cumulative is what the party had before the period, taken once.
TEST_F(SummaryGather, CumulativeChargesOfTheDealer) {
    kx::reg::RegisterTables sales(false);
    const auto [bbn, party] = billOf(3);
    ASSERT_FALSE(bbn.empty());
    chargeHead('A', 1, day(4, 1));
    chargeHead('G', 3, day(4, 1), '1');
    if (!xb::areaOf("sysfirm")) open("sysfirm");
    // Group type "1" in the charge groups' first slot, counted from the 15th of April.
    append("sysfirm", {{"VN", Value::str("v1")}, {"VV1", Value::str("1")}, {"CHB", Value::str(day(4, 15))}});
    bottomRow(bbn, 'A', "E0001", 30);
    bottomRow(bbn, 'G', "E0001", 40);
    dayTotal(party, 'A', day(4, 10), 400);
    dayTotal(party, 'A', day(5, 3), 30);
    dayTotal(party, 'G', day(4, 5), 70);  // before the group's start
    dayTotal(party, 'G', day(4, 20), 200);
    // A purchase head "A" billed by the party: its totals are kind "6", class "2A".
    {
        kx::ChargeHead c;
        c.kind = '2';
        c.letter = 'A';
        c.name = "PURCHASE A";
        c.showDate = day(4, 1);
        std::string why;
        ASSERT_TRUE(kx::storeChargeHead(c, &why)) << why;
        append("cash1", {{"CTE", Value::str("6")},
                         {"CDE", Value::str(party)},
                         {"DTE", Value::str("2A" + day(5, 20).substr(2))},
                         {"CRAT", Value::num(150, 2)}});
    }
    sum::Options o = salesOnly('2');
    o.from = day(5, 1);
    o.to = day(5, 31);
    o.salesCharges = true;
    o.slots = true;
    sum::gather(o);
    const sum::Row* row = nullptr;
    for (const auto& r : sum::gathered().rows)
        if (xb::alltrim(r.iic) == party) row = &r;
    ASSERT_NE(row, nullptr);
    EXPECT_DOUBLE_EQ(row->at("S_CUM_A"), 430);
    EXPECT_DOUBLE_EQ(row->at("S_CUM_T"), 200);
    EXPECT_DOUBLE_EQ(row->at("CUM_A"), 150);      // the purchase head's, from the purchase totals
    EXPECT_DOUBLE_EQ(row->at("S_AMT_GRP1"), 40);  // the group's amount in the period
    EXPECT_DOUBLE_EQ(row->slots[0], 30);          // CE01: the bill's amount
    EXPECT_DOUBLE_EQ(row->slots[20], 400);        // CE21: before the period
}

// With H037 a charge's slot is its VAT column's (code-book row "i" + the head's VAT group).
TEST_F(SummaryGather, VatColumnSlots) {
    kx::reg::RegisterTables sales(false);
    const std::string bbn = billOf(3).first;
    chargeHead('A', 1, day(4, 1), '0', 'x');
    if (!xb::areaOf("sysfirm")) open("sysfirm");
    append("sysfirm", {{"VN", Value::str("ix")}, {"VV", Value::str("VAT 5%")}, {"CHA", Value::num(4)}});
    bottomRow(bbn, 'A', "E0001", 30);
    for (const bool vat : {false, true}) {
        SCOPED_TRACE(vat);
        sum::Options o = salesOnly('2');
        o.from = day(5, 1);
        o.to = day(5, 31);
        o.salesCharges = true;
        o.slots = true;
        o.vatSlots = vat;
        sum::gather(o);
        double first = 0, fourth = 0;
        for (const auto& r : sum::gathered().rows) {
            first += r.slots[0];
            fourth += r.slots[3];
        }
        EXPECT_DOUBLE_EQ(first, vat ? 0 : 30);
        EXPECT_DOUBLE_EQ(fourth, vat ? 30 : 0);
    }
}

// Cost centres: a purchase line's shares (quantities) give each centre's row its quantity and
// its part of the line's cost.
TEST_F(SummaryGather, CostCentreRows) {
    kx::reg::RegisterTables purchases(true);
    std::string bbn, ent;
    double qty = 0, amount = 0;
    ASSERT_TRUE(xb::dbSelectArea(std::string_view("pbills")));
    for (xb::dbGoTop(); !xb::eof() && bbn.empty(); xb::dbSkip()) {
        const std::string d = xb::fieldGet("BDE").s();
        if (d < day(4, 1) || d > day(5, 31) || xb::fieldGet("BBN").s()[0] == '*' || xb::fieldGet("BQY").n() < 2)
            continue;
        bbn = xb::fieldGet("BBN").s();
        ent = xb::fieldGet("ENT").s();
        qty = xb::fieldGet("BQY").n();
        amount = xb::fieldGet("BAT").n();
    }
    ASSERT_FALSE(bbn.empty());
    if (!xb::areaOf("area")) open("area");
    append("area", {{"ACE", Value::str("C0001")}, {"ANE", Value::str("SITE ONE")}});
    append("area", {{"ACE", Value::str("C0002")}, {"ANE", Value::str("SITE TWO")}});
    if (!xb::areaOf("bpaid")) open("bpaid");
    const std::pair<const char*, double> shares[] = {{"C0001", 1}, {"C0002", qty - 1}};
    int n = 0;
    for (const auto& [centre, share] : shares)
        append("bpaid", {{"TVR", Value::str("P" + bbn)},
                         {"ENT", Value::str(ent)},
                         {"BILLCODE", Value::str("P")},
                         {"BBN", Value::str(std::to_string(1001 + n++))},
                         {"BBN0", Value::str(centre)},
                         {"TAT", Value::num(share, 2)}});
    sum::Options o;
    o.head = '6';
    o.wantSales = o.wantVouchers = false;
    o.from = day(4, 1);
    o.to = day(5, 31);
    sum::gather(o);
    std::map<std::string, std::pair<double, double>> got;
    for (const auto& r : sum::gathered().rows) got[r.name] = {r.at("PUQY"), r.at("CC_CRAMT")};
    ASSERT_EQ(got.size(), 2u);
    EXPECT_DOUBLE_EQ(got["SITE ONE"].first, 1);
    EXPECT_NEAR(got["SITE ONE"].second, amount / qty, 1e-6);
    EXPECT_DOUBLE_EQ(got["SITE TWO"].first, qty - 1);
    EXPECT_NEAR(got["SITE ONE"].second + got["SITE TWO"].second, amount, 1e-6);
}

// Contra rows (H031): the month's sales lines by goods head and by GST head into tcontra; the
// cash report (C290): what a party paid in and was paid on cash vouchers.
TEST_F(SummaryGather, ContraRowsAndTheCashReport) {
    kx::reg::RegisterTables sales(false);
    kx::reg::RegisterTables vouchers(std::vector<std::string>{"trans"});
    const std::string party = billOf(3).second;
    int n = 0;
    for (const double amount : {500.0, -200.0})
        append("trans", {{"TVR", Value::str("T99999" + std::to_string(++n))},
                         {"ENT", Value::str("001")},
                         {"TDE", Value::str(day(5, 10))},
                         {"TCE", Value::str(party)},
                         {"TTE", Value::str("0")},
                         {"TTE1", Value::str("1")},
                         {"TAT", Value::num(amount, 2)}});
    sum::Options o = salesOnly('2');
    o.wantVouchers = true;
    o.from = day(5, 1);
    o.to = day(5, 31);
    o.cash = true;
    o.contraSales = true;
    sum::gather(o);
    const sum::Row* row = nullptr;
    for (const auto& r : sum::gathered().rows)
        if (xb::alltrim(r.iic) == party) row = &r;
    ASSERT_NE(row, nullptr);
    EXPECT_DOUBLE_EQ(row->at("CASHRECD"), 500);
    EXPECT_DOUBLE_EQ(row->at("CASHPMT"), 200);
    double goods = 0, taxes = 0;
    for (const auto& [k, amount] : sum::gathered().contra) {
        EXPECT_EQ(k[0], 's') << k;
        (k[1] == 'G' ? goods : taxes) += amount;
    }
    EXPECT_NEAR(goods, 6349.50, 0.005);
    EXPECT_NEAR(taxes, 926.91, 0.005);
    const auto rows = records("tcontra", {"ACT", "CONTRA", "IAMT"});
    EXPECT_EQ(rows.size(), sum::gathered().contra.size());
}

// Firms that keep cost centres are offered the head "Cost centre".
class SummaryGatherDialog : public SummaryDialog {};
TEST_F(SummaryGatherDialog, CostCentreHeadForFirmsThatKeepThem) {
    for (const char* keeps : {"0", "1"}) {
        SCOPED_TRACE(keeps);
        rs::I_COSTC.set(Value::str(keeps));
        rec.shots.clear();
        std::vector<kxtest::Answer> a = upToHead("{Enter}");
        a.insert(a.end(), {{"head", "{Esc}"}, {"output", "{Esc}"}, {"start", "{Esc}"}, {"format", "{Esc}"}});
        dialog(a);
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        EXPECT_EQ(seen("Cost centre"), std::string(keeps) == "1");
        unchanged();
    }
}

// D_OPN opens the firm's sales and purchase tables by name.
TEST_F(SummaryGather, DOpnOpensTheFirmTables) {
    for (const char* alias : {"pbtemp", "pbills"})
        if (const int a = xb::areaOf(alias)) {
            xb::dbSelectArea(a);
            xb::dbCloseArea();
        }
    kx::D_OPN();
    for (const char* alias : {"btemp", "bills", "pbtemp", "pbills", "nara1", "master", "product"})
        EXPECT_NE(xb::areaOf(alias), 0) << alias;
}

}  // namespace
