// Tax heads of goods heads: rates, amounts, e-way bill texts, the integrated twin of a head,
// stored bill lines, item heads, GSTIN checks, TCS rows and notes against invoices.
#include <gtest/gtest.h>

#include "core/locking.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "tax_fixture.h"

namespace {

using taxtest::Kit;
using xb::Value;

class TaxHeads : public taxtest::TaxTest {
protected:
    void SetUp() override {
        TaxTest::SetUp();
        // Purchase heads come first in code order, so the twin search must match the kind.
        goodsHead("G0000", "2", "I0018");                 // purchase, inter-state 18
        goodsHead("G0001", "1", "C0009,S0009", "I0005");  // sale, local 18 (CA2 head for non-GST)
        goodsHead("G0002", "1", "I0018");                 // sale, inter-state 18
        goodsHead("G0003", "1", "C2_50,S2_50");           // sale, local 5
        goodsHead("G0004", "1", "I0005");                 // sale, inter-state 5
        goodsHead("G0006", "1", "I0018,CESU1");           // with a per-unit cess
        goodsHead("G0007", "1", "", "I0005");             // no list: CA2's head alone
        goodsHead("G0008", "0", "C0009,S0009");           // general
        goodsHead("G0010", "2", "C0009,S0009");           // purchase, local 18
        goodsHead("G0011", "1", "ABT30");                 // abatement
        goodsHead("G0012", "1", "EXT04");                 // on amount plus extra base
        goodsHead("G0013", "1", "I0018,CESP1,CESU1");
        goodsHead("G0014", "1", "I0028");        // sale inter 28, no twin of the local heads
        goodsHead("G0015", "1", "C0009,S0007");  // central 9 and state 7: each in its own place
        taxHead("ABT30", 18, "0", "0", 30);
        // The account master's GST groups: "2" central (CGST), "1" state (SGST), "0" integrated.
        taxHead("C0009", 9, "0", "2");
        taxHead("C2_50", 2.5, "0", "2");
        taxHead("CESP1", 12, "0", "5");
        taxHead("CESU1", 1.5, "5", "3");
        taxHead("EXT04", 5, "4", "0");
        taxHead("I0005", 5, "0", "0");
        taxHead("I0018", 18, "0", "0");
        taxHead("I0028", 28, "0", "0");
        taxHead("S0007", 7, "0", "1");
        taxHead("S0009", 9, "0", "1");
        taxHead("S2_50", 2.5, "0", "1");
    }
};

TEST_F(TaxHeads, RatesTextsAndAmountsOfGoodsHeads) {
    struct Case {
        const char* head;
        double rate;
        const char* eway;
        const char* str;
        double amount, qty, extra, tax;
    } cases[] = {
        {"G0001", 18, "9+9+0+0", "18.00%", 1000, 10, 0, 180},   // intra-state: central + state
        {"G0002", 18, "0+0+18+0", "18.00%", 1000, 10, 0, 180},  // inter-state: integrated
        {"G0003", 5, "2.50+2.50+0+0", "5.00%", 1000, 10, 0, 50},
        {"G0006", 18, "0+0+18+0", "18.00%+1.50/Q", 1000, 10, 0, 195},  // kind 5: qty x rate, no rate
        {"G0007", 5, "0+0+5+0", "5.00%", 1000, 10, 0, 50},             // CA2 head alone
        {"G0011", 18, "0+0+18+0", "18.00%", 1000, 10, 0, 126},         // on 70 percent
        {"G0012", 5, "0+0+5+0", "5.00%", 1000, 10, 200, 60},           // on amount + extra base
        {"G0013", 30, "0+0+18+12", "30.00%+1.50/Q", 1000, 4, 0, 306},
        {"G0001", 18, "9+9+0+0", "18.00%", 50.5, 0, 0, 9.10},         // 4.545 each rounds up
        {"G0003", 5, "2.50+2.50+0+0", "5.00%", 333.33, 0, 0, 16.66},  // 8.33325 each -> 8.33
        {"G0015", 16, "9+7+0+0", "16.00%", 1000, 10, 0, 160},         // central first, then state
        {"GXXXX", 0, "0+0+0+0", "0.00%", 1000, 10, 0, 0},             // unknown head
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        EXPECT_DOUBLE_EQ(kx::GETTAXRATE(c.head), c.rate);
        EXPECT_EQ(kx::EWAYTAX(c.head), c.eway);
        EXPECT_EQ(kx::GETTAXSTR(c.head), c.str);
        EXPECT_DOUBLE_EQ(kx::GETTAXAMT(c.head, c.amount, c.qty, c.extra), c.tax);
    }
    // By name: the fifth argument replaces the quantity.
    EXPECT_DOUBLE_EQ(
        call("GETTAXAMT", {Value::str("G0006"), Value::num(1000), Value::num(10), Value::num(0), Value::num(2)}).n(),
        183);
}

TEST_F(TaxHeads, HeadListsPartsAndTotals) {
    EXPECT_EQ(kx::GETGSTHEAD("G0001"), (std::vector<std::string>{"C0009", "S0009"}));
    EXPECT_EQ(kx::GETTAXGRP("G0001"), "2");
    EXPECT_EQ(kx::GETTAXGRP("G0002"), "0");
    EXPECT_EQ(kx::GETTAXTYPE("G0006"), "0");
    EXPECT_DOUBLE_EQ(kx::GETDIFRATE("G0011"), 70);
    EXPECT_EQ(kx::GETGOODSHD("G0002"), "GOODS G0002");
    EXPECT_EQ(kx::GETGDSGRP("G0000"), "2");
    double g, c, u;
    kx::GETTAXALL("G0013", "", g, c, u);
    EXPECT_DOUBLE_EQ(g, 18);
    EXPECT_DOUBLE_EQ(c, 12);
    EXPECT_DOUBLE_EQ(u, 1.5);

    // GETTAXHEAD fills its four lists by reference.
    Value heads, rates, kinds, abates;
    xb::ArgList a;
    a.add(Value::str("G0011"));
    a.addRef(heads);
    a.addRef(rates);
    a.addRef(kinds);
    a.addRef(abates);
    xb::callProc("GETTAXHEAD", std::move(a));
    ASSERT_TRUE(heads.isArray());
    ASSERT_EQ(heads.a().items.size(), 1u);
    EXPECT_EQ(heads.a().items[0].s(), "ABT30");
    EXPECT_DOUBLE_EQ(rates.a().items[0].n(), 18);
    EXPECT_EQ(kinds.a().items[0].s(), "0");
    EXPECT_DOUBLE_EQ(abates.a().items[0].n(), 30);

    // Outside the GST system every goods head uses CA2's single head.
    set("F_GSTSYS", "0");
    EXPECT_DOUBLE_EQ(kx::GETTAXRATE("G0001"), 5);
    EXPECT_EQ(kx::GETGSTHEAD("G0001"), (std::vector<std::string>{"I0005"}));
}

TEST_F(TaxHeads, RoutinesPutTheMasterRecordBack) {
    sel("master");
    ASSERT_TRUE(xb::dbSeek(Value::str("G0004"), 0));
    const uint32_t rec = xb::recNo();
    sel("customer");
    kx::GETTAXAMT("G0001", 100, 1, 0);
    kx::GETIGSTHD("G0001");
    EXPECT_EQ(xb::upper(xb::aliasName()), "CUSTOMER");
    sel("master");
    EXPECT_EQ(xb::recNo(), rec);
}

TEST_F(TaxHeads, IntegratedTwinOfAGoodsHead) {
    struct Case {
        const char* head;
        const char* twin;
    } cases[] = {
        {"G0001", "G0002"},  // sale 18: skips the purchase head G0000 before it
        {"G0010", "G0000"},  // purchase 18
        {"G0003", "G0004"},  // sale 5
        {"G0008", "     "},  // general head: none
        {"G0014", "G0014"},  // itself an integrated head
        {"GXXXX", "     "},
    };
    for (const auto& c : cases) EXPECT_EQ(kx::GETIGSTHD(c.head), c.twin) << c.head;
    set("F_GSTSYS", "0");
    EXPECT_EQ(kx::GETIGSTHD("G0001"), "     ");
}

class BillLines : public TaxHeads {
protected:
    void SetUp() override {
        TaxHeads::SetUp();
        sel("product");
        addRow({{"IIC", Value::str("00001")}, {"IGP6", Value::num(2, 4)}, {"IQU", Value::num(4, 4)}});
        makeTable("bills");
        // 1: stored amounts
        addRow({{"BGC", Value::str("G0001")},
                {"GSTBASE", Value::num(1000, 2)},
                {"SGST", Value::num(90, 2)},
                {"CGST", Value::num(90, 2)},
                {"QTYCESS", Value::num(3, 2)}});
        // 2: nothing stored: computed, quantity 20 / factor 2
        addRow({{"BIC", Value::str("00001")},
                {"BGC", Value::str("G0006")},
                {"BQY", Value::num(20, 3)},
                {"GSTBASE", Value::num(1000, 2)}});
        // 3: a quantity base wins over the quantity
        addRow({{"BIC", Value::str("00001")},
                {"BGC", Value::str("G0006")},
                {"BQY", Value::num(20, 3)},
                {"QTYBASE", Value::num(4, 3)},
                {"GSTBASE", Value::num(1000, 2)}});
        // 4: pre-GST line
        addRow({{"BGC", Value::str("G0001")},
                {"BTC", Value::str("C0009")},
                {"BAX", Value::num(9, 2)},
                {"BAT", Value::num(123, 2)}});
    }
};

TEST_F(BillLines, TaxOfStoredLines) {
    EXPECT_DOUBLE_EQ(kx::GETTAXAMT0("bills", 1), 183);
    EXPECT_DOUBLE_EQ(kx::GETTAXAMT0("bills", 2), 195);  // 180 + 10 x 1.5
    EXPECT_DOUBLE_EQ(kx::GETTAXAMT0("bills", 3), 186);  // 180 + 4 x 1.5
    set("MVL", "K");
    EXPECT_DOUBLE_EQ(kx::GETTAXAMT0("bills", 2), 187.5);  // 20 / 4 units
    set("MVL", "A");
    EXPECT_DOUBLE_EQ(kx::GETTAXAMT0("bills", 99), 0);  // end of file
    set("F_GSTSYS", "0");
    EXPECT_DOUBLE_EQ(kx::GETTAXAMT0("bills", 4), 9);
    // The caller's record is put back.
    sel("bills");
    xb::dbGoTo(2);
    kx::GETTAXAMT0("bills", 4);
    EXPECT_EQ(xb::recNo(), 2u);
}

TEST_F(BillLines, TaxAndBaseOfOneHead) {
    sel("bills");
    xb::dbGoTo(2);
    EXPECT_DOUBLE_EQ(kx::CALCGSTTAX("bills", "I0018"), 180);
    EXPECT_DOUBLE_EQ(kx::CALCGSTTAX("bills", "CESU1"), 15);
    EXPECT_DOUBLE_EQ(kx::CALCGSTAMT("bills", "I0018"), 1000);
    EXPECT_DOUBLE_EQ(kx::CALCGSTAMT("bills", "CESU1"), 10);  // the quantity base
    set("F_GSTSYS", "0");
    xb::dbGoTo(4);
    EXPECT_DOUBLE_EQ(kx::CALCGSTTAX("bills", "C0009"), 9);
    EXPECT_DOUBLE_EQ(kx::CALCGSTAMT("bills", "C0009"), 100);  // 9 x 100 / 9
    ASSERT_TRUE(xb::rLock());
    xb::fieldPut("BTC", Value::str("ZZZZZ"));  // no rate: the amount
    xb::dbUnlock();
    EXPECT_DOUBLE_EQ(kx::CALCGSTAMT("bills", "C0009"), 123);
}

TEST_F(TaxHeads, ItemHeadsHsnAndUnits) {
    sel("area");
    addRow({{"ACE", Value::str("%0001")}, {"ANE", Value::str("8517")}, {"ANE1", Value::str("Phones")}});
    addRow({{"ACE", Value::str("^0001")}, {"ANE", Value::str("nos-numbers")}});
    sel("product");
    addRow({{"IIC", Value::str("00001")},
            {"HSNCODE", Value::str("%0001")},
            {"UQC", Value::str("^0001")},
            {"UQCNO", Value::num(12, 4)},
            {"SGSTSALE", Value::str("G0001")},
            {"IGSTSALE", Value::str("G0002")},
            {"SGSTPURCH", Value::str("G0010")},
            {"IGSTPURCH", Value::str("G0000")}});
    addRow({{"IIC", Value::str("00002")}, {"HSNCODE", Value::str("1234")}, {"UQC", Value::str("KGS")}});
    sel("customer");  // not product: the item is sought in area c

    struct Case {
        const char* supply;
        const char* doc;
        const char* reason;
        const char* sale;
        const char* purch;
    } cases[] = {
        {"0", "0", "", "G0001", "G0010"},  {"1", "0", "", "G0002", "G0000"},  {"E", "0", "", "G0002", "G0000"},
        {"F", "0", "", "G0001", "G0010"},  {"1", "4", "H", "G0000", "G0000"}, {"B", "4", "H", "G0010", "G0000"},
        {"1", "1", "H", "G0002", "G0000"},  // credit notes keep the sale heads
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.supply) + c.doc + c.reason);
        set("MREASON", c.reason);
        EXPECT_EQ(kx::ITEMSALEHD("00001", c.supply, c.doc), c.sale);
        EXPECT_EQ(kx::ITEMPURHD("00001", c.supply), c.purch);
    }
    EXPECT_EQ(xb::upper(xb::aliasName()), "CUSTOMER");

    std::string desc;
    EXPECT_EQ(kx::GETHSNCODE("00001", &desc), "8517");
    EXPECT_EQ(desc, "Phones");
    EXPECT_EQ(kx::GETHSNCODE("00002"), "NONE");
    EXPECT_EQ(kx::GETHSNCODE("00009"), "NONE");
    Value d = call("GETHSNCODE", {Value::str("00001"), Value::str("D")});
    ASSERT_TRUE(d.isArray());
    EXPECT_EQ(d.a().items[1].s(), "Phones");

    std::string unit;
    double factor = 0;
    EXPECT_EQ(kx::GETUQC("00001", unit, factor), "NOS-NUMBERS");
    EXPECT_DOUBLE_EQ(factor, 12);
    EXPECT_EQ(kx::GETUQC("00001", unit, factor, 5), "NUMBERS");
    EXPECT_EQ(kx::GETUQC("00002", unit, factor), "KGS");
    EXPECT_DOUBLE_EQ(factor, 1);
    EXPECT_EQ(kx::GETUQC("00009", unit, factor), "PCS");
    set("F_GSTSYS", "0");
    EXPECT_EQ(kx::GETUQC("00001", unit, factor), "PCS");
}

TEST_F(TaxHeads, GstinChecks) {
    struct Case {
        const char* gstin;
        const char* state;
        bool ok;
        const char* why;
    } cases[] = {
        {"27AAPFU0939F1ZV", "27", true, ""},
        {"27AAPFU0939F1Z", "27", false, "Invalid gstin size"},
        {"29AAPFU0939F1ZV", "27", false, "Invalid State Code"},
        {"27AAP1U0939F1ZV", "27", false, "Invalid GSTIN "},  // a digit among the letters
        {"27AAPFU09X9F1ZV", "27", false, "Invalid GSTIN "},  // a letter among the digits
        {"27AAPFU0939F1Z1", "27", true, ""},                 // 15th not checked
        // The entity code: 1-9, then A-Z; never 0.
        {"27AAPFU0939F9ZN", "27", true, ""},
        {"27AAPFU0939FAZM", "27", true, ""},
        {"27AAPFU0939FZZX", "27", true, ""},
        {"27AAPFU0939F0ZW", "27", false, "Invalid GSTIN "},
        {"27AAPFU0939F*ZV", "27", false, "Invalid GSTIN "},
        // Special registrations: a deductor's TAN with "D", an operator's "C", a UN body, an
        // online supplier from abroad (state 99 against a state of 99).
        {"07DELE01234A1DF", "07", true, ""},
        {"27AAPFU0939F1C6", "27", true, ""},
        {"0717UNO00157UNO", "07", true, ""},
        {"9917SGP29001OST", "99", true, ""},
        {"27AAPFU0939F1-V", "27", false, "Invalid GSTIN "},
        // A lower-case entry is read upper-cased.
        {"27aapfu0939f1zv", "27", true, ""},
        // The state part against the party's state, whatever the code; "00" is not compared.
        {"45AAPFU0939F1ZV", "27", false, "Invalid State Code"},
        {"97AAPFU0939F1ZV", "27", false, "Invalid State Code"},
        {"00AAPFU0939F1ZV", "27", true, ""},
        {"URP", "27", true, ""},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(kx::VALIDGST(c.gstin, c.state, true, &why), c.ok) << c.gstin;
        EXPECT_EQ(why, c.why) << c.gstin;
    }
    EXPECT_TRUE(Kit::get().boxes.empty());  // quiet: no box
    EXPECT_FALSE(call("VALIDGST", {Value::str("29AAPFU0939F1ZV"), Value::num(27)}).l());
    EXPECT_TRUE(call("VALIDGST", {Value::str("."), Value::str("27")}).l());
    EXPECT_EQ(Kit::get().boxes, (std::vector<std::string>{"Invalid State Code", "GSTIN bypassed to define later"}));
}

TEST_F(TaxHeads, TcsSurchargeAndCessRowsOfABill) {
    makeTable("nara1");
    auto row = [&](const char* bbn, const char* bdc, const char* grp, double net, const char* rate, double base,
                   const char* bgc, const char* ngc) {
        addRow({{"BBN", Value::str(bbn)},
                {"BDC", Value::str(bdc)},
                {"GSTGROUP", Value::str(grp)},
                {"BNET", Value::num(net, 2)},
                {"BOA", Value::str(rate)},
                {"WBOA", Value::num(base, 2)},
                {"BGC", Value::str(bgc)},
                {"NGC", Value::str(ngc)}});
    };
    row("x0000001", "3A", "A", 10, "0.1", 10000, "T0001", "");
    row("x0000001", "3B", "A", 5, "0.1", 5000, "T0001", "");
    row("x0000001", "3C", "C", 2, "10", 20, "", "SUR01");
    row("x0000001", "3D", "D", 1, "4", 25, "", "CES01");
    row("x0000001", "3E", "0", 99, "18", 550, "I0018", "");  // a GST row: not counted
    row("s0000001", "3A", "A", 10, "0.1", 10000, "T0001", "");

    Value group = Value::str("N");
    Value r[9];
    Value codes = Value::array(), amounts = Value::array(), values = Value::array(), grand = Value::array();
    auto run = [&](const char* key) {
        xb::ArgList a;
        a.addRef(group);
        a.add(Value::str(key));
        for (auto& v : r) a.addRef(v);
        a.add(codes);
        a.add(amounts);
        a.add(values);
        a.add(grand);
        xb::callProc("GET_TCS", std::move(a));
    };
    run("x0000001");
    EXPECT_EQ(group.s(), "A");
    EXPECT_DOUBLE_EQ(r[0].n(), 5000);  // base of the last TCS row
    EXPECT_DOUBLE_EQ(r[1].n(), 0.1);
    EXPECT_DOUBLE_EQ(r[2].n(), 15);
    EXPECT_DOUBLE_EQ(r[5].n(), 2);
    EXPECT_DOUBLE_EQ(r[8].n(), 1);
    EXPECT_DOUBLE_EQ(r[7].n(), 4);
    ASSERT_EQ(codes.a().items.size(), 3u);
    EXPECT_EQ(codes.a().items[0].s(), "T0001");
    EXPECT_EQ(codes.a().items[1].s(), "SUR01");
    EXPECT_DOUBLE_EQ(amounts.a().items[0].n(), 15);
    EXPECT_DOUBLE_EQ(grand.a().items[0].n(), 15);
    EXPECT_DOUBLE_EQ(values.a().items[0].n(), 0);  // the value lists receive no amounts

    run("s0000001");  // not an "x" bill: negative
    EXPECT_DOUBLE_EQ(r[2].n(), -10);
    EXPECT_DOUBLE_EQ(r[1].n(), -0.1);
    EXPECT_DOUBLE_EQ(r[5].n(), 0);
    EXPECT_DOUBLE_EQ(amounts.a().items[0].n(), 5);  // lists keep adding
}

class Notes : public TaxHeads {
protected:
    void SetUp() override {
        TaxHeads::SetUp();
        makeTable("bpaid");
        makeTable("btemp");
        addRow({{"BBN", Value::str("0000001")}, {"BTOT", Value::num(1000, 2)}});
        addRow({{"BBN", Value::str("0000002")}, {"BTOT", Value::num(500, 2)}});
        addRow({{"BBN", Value::str("0000050")}, {"BTOT", Value::num(-100, 2)}});  // a note
        addRow({{"BBN", Value::str("0000051")}, {"BTOT", Value::num(-40, 2)}});   // another
    }
    void onNote(const char* key) {
        sel("btemp");
        xb::dbSetOrder(2);
        ASSERT_TRUE(xb::dbSeek(Value::str(key), 0));
    }
};

TEST_F(Notes, LinksAndTotalsOfNotesAgainstInvoices) {
    std::string inv = "0000001";
    onNote("0000050");
    kx::SETDBCRFLG("Y", inv, false);
    onNote("0000051");
    kx::SETDBCRFLG("Y", inv, false);
    EXPECT_DOUBLE_EQ(kx::GETDBCRAMT("Y", "0000001", false), -140);
    EXPECT_DOUBLE_EQ(kx::GETDBCRAMT("X", "0000001", false), 0);
    EXPECT_DOUBLE_EQ(kx::GETDBCRAMT("Y", "", true), 0);
    sel("btemp");
    xb::dbSetOrder(2);
    ASSERT_TRUE(xb::dbSeek(Value::str("0000001"), 0));
    EXPECT_DOUBLE_EQ(xb::fieldGet("DB_CRAMT").n(), -140);

    // Saving a note again against another invoice moves its link: both totals follow.
    inv = "0000002";
    onNote("0000050");
    kx::SETDBCRFLG("Y", inv, false);
    EXPECT_DOUBLE_EQ(kx::GETDBCRAMT("Y", "0000001", false), -40);
    EXPECT_DOUBLE_EQ(kx::GETDBCRAMT("Y", "0000002", false), -100);
    sel("btemp");
    ASSERT_TRUE(xb::dbSeek(Value::str("0000001"), 0));
    EXPECT_DOUBLE_EQ(xb::fieldGet("DB_CRAMT").n(), -40);

    // Removing the link frees the row for reuse and clears the invoice's total.
    std::string none;
    onNote("0000050");
    kx::SETDBCRFLG("Y", none, true);
    EXPECT_EQ(none, "0000002");
    EXPECT_DOUBLE_EQ(kx::GETDBCRAMT("Y", "0000002", false), 0);
    sel("btemp");
    ASSERT_TRUE(xb::dbSeek(Value::str("0000002"), 0));
    EXPECT_DOUBLE_EQ(xb::fieldGet("DB_CRAMT").n(), 0);
    const uint32_t rows = [&] {
        sel("bpaid");
        return xb::lastRec();
    }();
    onNote("0000050");
    kx::SETDBCRFLG("Y", inv, false);  // reuses the freed row
    sel("bpaid");
    EXPECT_EQ(xb::lastRec(), rows);
}

TEST_F(TaxHeads, SpecialCodeBookRows) {
    makeTable("sysfirm");
    addRow({{"VN", Value::str("2A")}, {"CH1", Value::str("9")}});
    addRow({{"VN", Value::str("2\x97")}, {"CH1", Value::str("3")}});
    EXPECT_FALSE(kx::ADD50FLAG());
    addRow({{"VN", Value::str("2\xA5")}, {"CH1", Value::str("7")}});
    EXPECT_TRUE(kx::ADD50FLAG());
}

}  // namespace
