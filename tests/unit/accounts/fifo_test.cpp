// First-in first-out costs on a manufacturer's copy of the demo firm (rates typed on receipts,
// item decimals 0): stock-voucher, purchase and sale documents of one item in stock head 00001.
#include <cmath>

#include "stock_fixture.h"

namespace {

using xb::Value;

class Fifo : public kxtest::StockSet {
protected:
    void SetUp() override {
        StockSet::SetUp();
        if (HasFatalFailure()) return;
        kx::rs::PMANF.set(Value::str("0"));
        setItem("00003", "NODC", Value::num(0));
    }
    // The date of the n-th day of the year (1 April is 1).
    std::string on(int n) const { return xb::dateToDtos(xb::dateFromDtos(yearStart) + n - 1); }
    // A stock voucher of one line of item 00003 on day n.
    void voucherOf(int n, const char* activity, const char* movement, double qty, double rate = 0) {
        stockVoucher(on(n));
        stockLine(activity, movement, "00003", qty, rate);
        // ASSERT here only leaves this helper; the test goes on after a refused posting unless it
        // checks for a fatal failure.
        ASSERT_EQ(post(), "");
    }
    // A purchase line (key, line) of item 00003 through goods head G0004, with its header.
    void purchase(const char* key, int n, double qty, double amount, double invoice) {
        add("pbtemp", {{"BBN", Value::str(key)},
                       {"BDE", Value::str(on(n))},
                       {"BNK2", Value::str("P")},
                       {"BNK", Value::num(invoice)},
                       {"BSC", Value::str("C0001")}});
        // The expected cost texts take the rate as BAT over BQY (1000.00 for 10 gives 100.00) and
        // show the header's BNK after "P-".
        add("pbills", {{"BBN", Value::str(key)},
                       {"ENT", Value::str("001")},
                       {"BIC", Value::str("00003")},
                       {"BGC", Value::str("G0004")},
                       {"BQY", Value::num(qty)},
                       {"BAT", Value::num(amount)},
                       {"BDE", Value::str(on(n))}});
    }
    // A sale line of item 00003 through goods head G0002 (a negative quantity is a return).
    void sale(const char* key, int n, double qty, double amount) {
        add("bills", {{"BBN", Value::str(key)},
                      {"ENT", Value::str("001")},
                      {"BIC", Value::str("00003")},
                      {"BGC", Value::str("G0002")},
                      {"BQY", Value::num(qty)},
                      {"BAT", Value::num(amount)},
                      {"BDE", Value::str(on(n))}});
    }
    struct Cost {
        // The -1 defaults make an output that FIFOCOST never wrote stand out from a real 0.
        double value = -1, qty = -1;
        std::string text;
    };
    static Cost ofIssue(const char* kind, const char* doc) {
        Cost c;
        kx::FIFOCOST("00003", "00001", kind, doc, "001", c.value, c.text, c.qty);
        return c;
    }
    // With no document kind or key, FIFOCOST is asked instead for the cost of taking qty out of
    // the stock as on day n.
    Cost wanted(double qty, int n) const {
        Cost c;
        kx::FIFOCOST("00003", "00001", "", "", "", c.value, c.text, c.qty, on(n), qty);
        return c;
    }
};

TEST_F(Fifo, TheWorkedExampleOfStockVouchers) {
    struct Case {
        double issued;
        double value;
        std::string text;
        double left10;  // the cost of 10 wanted on 10 April
    };
    // Case one: the 15 issued on day 6 take 10 at 100 and 5 at 120, which is 1600; on 10 April 5
    // at 120 and 5 at 130 remain, so 10 cost 1250. Case two: the 25 issued exceed the 20 received
    // by then, and the day-10 receipt fills the last 5 at 130, which is 2850 and leaves nothing,
    // so 10 wanted cost 0.
    const Case cases[] = {
        {15, 1600.00, "(Stk:A-1:10*100.00)(Stk:A-2:5*120.00)", 1250.00},
        {25, 2850.00, "(Stk:A-1:10*100.00)(Stk:A-2:10*120.00)(Stk:A-4:5*130.00)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.issued);
        kx::dropFifo();
        voucherOf(1, "R", "0", 10, 100.00);
        voucherOf(5, "R", "0", 10, 120.00);
        voucherOf(6, "I", "1", c.issued);
        voucherOf(10, "R", "0", 5, 130.00);
        // Four vouchers give four live godown rows, so the key is "s0000003", the issue voucher;
        // after the reversal below, the second case reuses the same keys.
        const std::string issueKey = "s000000" + std::to_string(live("godown").size() - 1);
        const Cost a3 = ofIssue("s", issueKey.c_str());
        EXPECT_DOUBLE_EQ(a3.value, c.value);
        EXPECT_EQ(a3.text, c.text);
        EXPECT_EQ(a3.qty, c.issued);
        EXPECT_DOUBLE_EQ(wanted(10, 10).value, c.left10);
        for (const char* key : {"s0000001", "s0000002", "s0000003", "s0000004"}) kx::RGOD(key);
    }
}

TEST_F(Fifo, TheSameDocumentsAsPurchasesAndASale) {
    purchase("z000001", 1, 10, 1000.00, 1);
    purchase("z000002", 5, 10, 1200.00, 2);
    sale("x000001", 6, 15, 2000.00);
    purchase("z000003", 10, 5, 650.00, 3);
    const Cost s = ofIssue("x", "x000001");
    EXPECT_DOUBLE_EQ(s.value, 1600.00);
    EXPECT_EQ(s.text, "(Inv:P-1:10*100.00)(Inv:P-2:5*120.00)");
    // As on 5 April the sale of the 6th has not used the receipts yet.
    const Cost c = wanted(10, 5);
    EXPECT_DOUBLE_EQ(c.value, 1000.00);
    EXPECT_EQ(c.qty, 10);
}

TEST_F(Fifo, AnOpeningVoucherAndAPurchaseBothCount) {
    voucherOf(1, "N", "0", 10, 90.00);
    purchase("z000001", 2, 10, 1000.00, 7);
    const Cost c = wanted(15, 30);
    EXPECT_DOUBLE_EQ(c.value, 1400.00);
    EXPECT_EQ(c.qty, 15);
}

TEST_F(Fifo, ThePartsCases) {
    purchase("z000001", 1, 10, 50.00, 11);
    purchase("z000002", 5, 10, 60.00, 12);
    sale("x000001", 6, 15, 150.00);
    const Cost s = ofIssue("x", "x000001");
    EXPECT_DOUBLE_EQ(s.value, 80.00);
    EXPECT_EQ(s.text, "(Inv:P-11:10*5.00)(Inv:P-12:5*6.00)");
    const kx::FifoList& list = kx::FIFOCALC("00003", "00001");
    ASSERT_EQ(list.receipts.size(), 2u);
    EXPECT_EQ(list.receipts[0].qty, 0);
    EXPECT_EQ(list.receipts[1].qty, 5);

    // 25 are wanted against the 20 received by day 5, and the shortfall gives a value and quantity
    // of 0 rather than a partial cost.
    const Cost short25 = wanted(25, 5);
    EXPECT_EQ(short25.value, 0);
    EXPECT_EQ(short25.qty, 0);
}

TEST_F(Fifo, AVoucherReceiptWithoutRateTakesTheItemsCostPrice) {
    voucherOf(1, "R", "0", 10);
    voucherOf(2, "I", "1", 4);
    // The receipt without a rate is valued at the item's cost price, 940.00 as the expected value
    // has it, so the 4 issued cost 3760.00.
    EXPECT_DOUBLE_EQ(ofIssue("s", "s0000002").value, 4 * 940.00);
}

TEST_F(Fifo, ASaleReturnIsAReceiptAndAPurchaseReturnAnIssue) {
    sale("x000001", 1, -5, -500.00);
    purchase("z000001", 2, -3, -300.00, 4);
    // The sale return brings 5 in at 500.00 / 5 = 100.00; the purchase return takes 3 of them for
    // 300.00, and the 2 at 100.00 that remain are worth 200.00 on day 3.
    const Cost r = ofIssue("y", "z000001");
    EXPECT_DOUBLE_EQ(r.value, 300.00);
    EXPECT_EQ(r.text, "(sales:3*100.00)");
    EXPECT_DOUBLE_EQ(wanted(2, 3).value, 200.00);
}

TEST_F(Fifo, AValueAskedAgainAfterAPostingReflectsIt) {
    voucherOf(1, "R", "0", 10, 100.00);
    voucherOf(2, "I", "1", 15);
    // Issuing 15 against one receipt of 10 costs only the 1000.00 covered; the day-3 receipt adds
    // 5 at 120 for 1600.00, and reversing it brings the value back.
    EXPECT_DOUBLE_EQ(ofIssue("s", "s0000002").value, 1000.00) << "5 not covered yet";
    voucherOf(3, "R", "0", 10, 120.00);
    EXPECT_DOUBLE_EQ(ofIssue("s", "s0000002").value, 1600.00) << "the shortage is filled by the next receipt";
    kx::RGOD("s0000003");
    EXPECT_DOUBLE_EQ(ofIssue("s", "s0000002").value, 1000.00);
}

TEST_F(Fifo, ErasedAndFreedBillsAreLeftOut) {
    purchase("z000001", 1, 10, 1000.00, 1);
    sale("*000001", 2, 4, 800.00);
    sale("0000000", 2, 4, 800.00);
    // The sales under "*000001" and "0000000" are left out, so the 10 purchased are all still
    // there at 100.
    EXPECT_DOUBLE_EQ(wanted(10, 30).value, 1000.00);
}

TEST_F(Fifo, StockValuesOfAStockAccount) {
    const int32_t j = xb::dateFromDtos(yearStart);
    // Two days before the year and a far date are both refused; the day before the year, j - 1, is
    // taken as the opening value.
    EXPECT_EQ(kx::saveStockValue("00001", {"A", xb::dateToDtos(j - 2), 1, 1, 0, 0}), "Invalid date ");
    EXPECT_EQ(kx::saveStockValue("00001", {"A", "29991231", 1, 1, 0, 0}), "Invalid date ");
    EXPECT_TRUE(live("cstock").empty()) << "a refused value writes nothing";
    // The opening value (the day before the year) with its amount proposed, then rewritten.
    ASSERT_EQ(kx::saveStockValue("00001", {"A", xb::dateToDtos(j - 1), 10, 12.5, 0, 0}), "");
    auto rows = live("cstock");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text("CTE") + rows[0].text("IIC") + rows[0].text("ISH"), "10000000001");
    // The amount proposed is quantity times rate, 10 × 12.5 = 125; the second save gives 130.00
    // and 2 instead and overwrites the same row.
    EXPECT_EQ(rows[0].num("AMT"), 125.00);
    ASSERT_EQ(kx::saveStockValue("00001", {"A", xb::dateToDtos(j - 1), 10, 12.5, 130.00, 2}), "");
    rows = live("cstock");
    ASSERT_EQ(rows.size(), 1u) << "the row of the date and series is rewritten";
    EXPECT_EQ(rows[0].num("AMT"), 130.00);
    EXPECT_EQ(rows[0].num("BQTY"), 2);
}

}  // namespace
