// The purchase costing of the lines from the bottom rows (net cost, amounts, excise and its base,
// cost-free rows), the tax-form amount of both sides, and the TDS kept off a purchase invoice by
// the row "2p" of the party or the cash account.
#include "charges_fixture.h"

namespace {

using Costing = Charges;

struct LineCost {
    double bat, nrate, examt, evalue;
};

std::vector<LineCost> costs() {
    std::vector<LineCost> out;
    xb::dbSelectArea("tbill");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        out.push_back({fnum("BAT"), fnum("NRATE"), fnum("EXAMT"), fnum("EVALUE")});
    return out;
}

// Lines of 200 (excise rate 10 on 2 units: excise amount 20) and 300 (no excise rate: its net).
TEST_F(Costing, PurchaseRowsAreSpreadIntoTheLinesCost) {
    openSet(true);
    kx::rs::CCH.set(Value::str("x"));
    kx::rs::MBSC.set(Value::str("C0001"));
    line("00001", 2, 100, "G0004");
    line("00004", 1, 300, "G0004");
    xb::dbSelectArea("tbill");
    xb::dbGoTop();
    xb::fieldPut("EPRATE", Value::num(10, 5));
    xb::dbCommit();
    struct Head {
        char letter, flag, nature, costing, form;
        double amount;
    } heads[] = {
        {'F', '1', '0', ' ', ' ', 50},   // before tax: net cost by line amount
        {'L', '2', '0', ' ', ' ', 100},  // separate ledger: the lines' amounts
        {'E', '1', '1', ' ', ' ', 64},   // excise: by the excise amounts 20 and 300
        {'C', '1', '0', '0', ' ', 30},   // cost-free
        {'A', '2', '0', ' ', 'Y', 15},   // in the tax-form amount
        {'K', '2', '0', '1', ' ', 25},   // separate ledger booked as cost: net cost only
    };
    std::string letters;
    for (const Head& h : heads) {
        kx::ChargeHead c = head('2', h.letter, 10 + double(letters.size()), '0', h.amount);
        c.status = h.flag;
        c.nature = h.nature;
        c.costing = h.costing;
        c.declaration = h.form;
        store(c);
        letters += h.letter;
    }
    group("x", letters);
    kx::recalculateBill("x", kKey);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        kx::PNCALC1();
        const std::vector<LineCost> got = costs();
        ASSERT_EQ(got.size(), 2u);
        // The rows posted on their own accounts (L, A, K) stay out of the amounts, which the goods
        // account takes; net cost 50 x 2/5 + 64 x 20/320 + 25 x 2/5.
        EXPECT_DOUBLE_EQ(got[0].bat, 200.00);
        EXPECT_DOUBLE_EQ(got[0].nrate, 55.60);
        EXPECT_DOUBLE_EQ(got[0].examt, 4.00);
        EXPECT_DOUBLE_EQ(got[0].evalue, 31.25);
        EXPECT_DOUBLE_EQ(got[1].bat, 300.00);
        EXPECT_DOUBLE_EQ(got[1].nrate, 83.40);
        EXPECT_DOUBLE_EQ(got[1].examt, 60.00);
        EXPECT_DOUBLE_EQ(got[1].evalue, 468.75);
    }
    // Purchase: rows before tax and rows marked for the forms.
    EXPECT_DOUBLE_EQ(kx::BFAMT("x", kKey), 50 + 64 + 30 + 15);
}

// Lines of 200 (item 00001) and 300 (item 00004) with freight of 50 before tax and a CGST row of
// 45 on its own ledger booked as cost: the tax is no cost of a line whose item takes it as input
// tax credit, the freight is a cost of both.
TEST_F(Costing, CreditedGstStaysOutOfTheLinesCost) {
    openSet(true);
    kx::rs::CCH.set(Value::str("x"));
    kx::rs::MBSC.set(Value::str("C0001"));
    line("00001", 2, 100, "G0004");
    line("00004", 1, 300, "G0004");
    kx::ChargeHead freight = head('2', 'F', 10, '0', 50);
    freight.status = '1';
    store(freight);
    kx::ChargeHead cgst = head('2', 'K', 20, '0', 45);
    cgst.status = '2';
    cgst.costing = '1';
    store(cgst);
    group("x", "FK");
    xb::dbSelectArea("nara3");
    xb::dbGoTo(rows("x").at('K').rec);
    xb::fieldPut("GSTGROUP", Value::str("2"));
    xb::dbCommit();
    kx::recalculateBill("x", kKey);
    struct Case {
        const char *first, *second;  // the items' input tax credit marks
        double nrate1, nrate2;
    } cases[] = {
        {"N", "N", 38.00, 57.00},  // 50 x 2/5 + 45 x 2/5, 50 x 3/5 + 45 x 3/5
        {"Y", "N", 20.00, 57.00},  // the first line's tax is credited
        {"Y", "1", 20.00, 30.00},  // both credited ("1" is taken as "Y")
        {" ", "N", 38.00, 57.00},  // no mark: no credit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + c.second);
        for (const auto& [item, mark] : {std::pair{"00001", c.first}, std::pair{"00004", c.second}}) {
            xb::dbSelectArea("product");
            xb::dbSetOrder(1);
            ASSERT_TRUE(xb::dbSeek(Value::str(item), 0));
            ASSERT_TRUE(xb::dbRLock());
            xb::fieldPut("ITCYES", Value::str(mark));
            xb::dbCommit();
            xb::dbUnlock();
        }
        kx::PNCALC1();
        const std::vector<LineCost> got = costs();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_DOUBLE_EQ(got[0].bat, 200.00);
        EXPECT_DOUBLE_EQ(got[0].nrate, c.nrate1);
        EXPECT_DOUBLE_EQ(got[1].bat, 300.00);
        EXPECT_DOUBLE_EQ(got[1].nrate, c.nrate2);
    }
}

TEST_F(Costing, SalesTaxFormAmountIsTheMarkedRows) {
    openSet(false);
    kx::rs::CCH.set(Value::str("s"));
    line("00001", 1, 1000, "G0002");
    kx::ChargeHead marked = head('3', 'M', 10, '0', 40);
    marked.declaration = 'Y';
    store(marked);
    kx::ChargeHead plain = head('3', 'N', 20, '1', 5, '1');
    plain.status = '1';
    store(plain);
    group("s", "MN");
    kx::recalculateBill("s", kKey);
    EXPECT_DOUBLE_EQ(kx::BFAMT("s", kKey), 40.00);
}

// TDS of 1% on a purchase of 1,000.00: on the invoice 990.00; kept off it, the row "2p" takes the
// 10.00 back (the party, or the cash account on a cash bill) and goes when the TDS is on it again.
TEST_F(Costing, TdsKeptOffThePurchaseInvoice) {
    openSet(true);
    kx::rs::CCH.set(Value::str("x"));
    kx::rs::MBSC.set(Value::str("C0001"));
    line("00001", 1, 1000, "G0004");
    kx::ChargeHead tds = head('2', 'D', 90, '1', 1, '1');
    tds.less = '1';
    store(tds);
    group("x", "D");
    xb::dbSelectArea("nara3");
    xb::dbGoTo(rows("x").at('D').rec);
    xb::fieldPut("GSTGROUP", Value::str("B"));
    xb::dbCommit();
    struct Case {
        const char *onInvoice, *cash, *account;
        double invoice;
    } cases[] = {
        {"1", "0", nullptr, 990.00},  {"0", "0", "C0001", 1000.00}, {"0", "0", "C0001", 1000.00},
        {"0", "1", "ACASH", 1000.00}, {"1", "1", nullptr, 990.00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.onInvoice) + c.cash);
        kx::rs::MTDSINV.setPublic(Value::str(c.onInvoice));
        kx::rs::MBCE.set(Value::str(c.cash));
        const kx::BottomTotals t = kx::recalculateBill("x", kKey);
        EXPECT_DOUBLE_EQ(t.invoice, c.invoice);
        EXPECT_DOUBLE_EQ(kx::rs::MTDSAMT.number(), 10.00);
        const auto now = rows("x");
        ASSERT_EQ(now.count('p'), c.account ? 1u : 0u);
        if (!c.account) continue;
        EXPECT_DOUBLE_EQ(now.at('p').bnet, 10.00);
        xb::dbSelectArea("nara3");
        xb::dbGoTo(now.at('p').rec);
        EXPECT_EQ(xb::rtrim(ftext("BGC")), c.account);
    }
}

}  // namespace
