// Balances on a date, pending amounts of bills, a party's totals, bill balances, cash received,
// sale totals, the PAN question and the order of a key.
#include <gtest/gtest.h>

#include "core/runstate_firm.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "tax_fixture.h"

namespace {

using taxtest::Kit;
using xb::Value;

class Balances : public taxtest::TaxTest {
protected:
    void SetUp() override {
        TaxTest::SetUp();
        account("ACASH", "*CASH IN HAND");
        account("P0001", "RAM TRADERS", 100);
        account("P0002", "SHYAM AND CO");
        sel("customer");
        addRow({{"CCC", Value::str("P0001")}});
        addRow({{"CCC", Value::str("P0002")}, {"CTX", Value::str("ABCDE1234F")}});
        addRow({{"CCC", Value::str("ACASH")}});
        makeTable("cash2");
        total("P0001", "202403", 5000, 0);  // an earlier year's month counts too
        total("P0001", "202404", 1000, 4200);
        total("P0001", "202405", 50, 0);
        total("P0001", "202406", 7, 0);
        total("P0002", "202404", 1, 0);
        makeTable("cash1");
        total("P0001", "20240531", 999, 0);
        total("P0001", "20240601", 3, 0);
        total("P0001", "20240615", 0, 1);
        total("P0001", "20240616", 100, 0);
        total("P0002", "20240601", 1, 0);

        makeTable("bpaid");
        paid("*000001", "x0240320", 300);  // before the first date: opening adjustment
        paid("*000001", "x0240405", 100);
        paid("*000001", "T0000001", 200);
        paid("*000001", "X0000050", 50);
        paid("*000002", "x0240301", 150);
        paid("0000003", "T0000002", 500);
        makeTable("btemp");
        bill("*000001", "20240315", "0", 1000);
        bill("*000002", "20240310", "0", 100);
        bill("0000003", "20240410", "0", 500);
        bill("0000004", "20240411", "1", 250);  // cash bill
        bill("0000005", "20240412", "0", 400);
        makeTable("trans");
        voucher("P0001", 1000, "1");
        voucher("P0001", 500, "2", "T0000002");  // by bank: pays bill 0000003
        voucher("P0001", -300, "1");             // a payment
        voucher("P0002", 70, "1");
    }
    static void total(const char* acct, const char* dte, double cr, double dr) {
        addRow({{"CTE", Value::str("0")},
                {"CDE", Value::str(acct)},
                {"DTE", Value::str(dte)},
                {"CRAT", Value::num(cr, 2)},
                {"DRAT", Value::num(dr, 2)}});
    }
    static void paid(const char* bbn, const char* tvr, double tat) {
        addRow({{"BILLCODE", Value::str("A")},
                {"BBN", Value::str(bbn)},
                {"TVR", Value::str(tvr)},
                {"TAT", Value::num(tat, 2)}});
    }
    static void bill(const char* bbn, const char* bde, const char* bce, double btot) {
        addRow({{"BBN", Value::str(bbn)},
                {"BSC", Value::str("P0001")},
                {"BDE", Value::str(bde)},
                {"BCE", Value::str(bce)},
                {"BTOT", Value::num(btot, 2)}});
    }
    static void voucher(const char* acct, double tat, const char* tte1, const char* tvr = "T0000001") {
        addRow({{"TVR", Value::str(tvr)},
                {"TCE", Value::str(acct)},
                {"TDE", Value::str("20240420")},
                {"TAT", Value::num(tat, 2)},
                {"TTE1", Value::str(tte1)}});
    }
};

TEST_F(Balances, BalanceOnADate) {
    struct Case {
        const char* date;
        double balance;
    } cases[] = {
        {"20240615", 100 + 5000 - 3200 + 50 + 3 - 1},
        {"20240601", 100 + 5000 - 3200 + 50 + 3},  // no month total of June, only that day
        {"20240531", 100 + 5000 - 3200 + 999},     // May's days, not May's month total
        {"", 100 + 5000 - 3200 + 50 + 7},          // every month total
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(kx::BALS("P0001", c.date), c.balance) << c.date;
        sel("master");
        ASSERT_TRUE(xb::dbSeek(Value::str("P0001"), 0));
        EXPECT_DOUBLE_EQ(xb::fieldGet("MCB").n(), c.balance) << c.date;
    }
    // By name with the balance by reference; the tables it needs are opened and closed again.
    for (const char* t : {"cash1", "cash2"}) {
        sel(t);
        xb::dbCloseArea();
    }
    sel("trans");
    Value bal;
    xb::ArgList a;
    a.add(Value::str("P0001"));
    a.addRef(bal);
    a.add(Value::str("20240615"));
    xb::callProc("BALS", std::move(a));
    EXPECT_DOUBLE_EQ(bal.n(), 1952);
    EXPECT_EQ(xb::areaOf("CASH1"), 0);
    EXPECT_EQ(xb::upper(xb::aliasName()), "TRANS");
}

// An item's stock from its month totals before the date's month and its day totals of that month
// through the date: bills (kind "0", by goods account) and stock vouchers (kind "1", by stock head)
// count, godown rows (kind "7"), other items and deleted rows do not.
TEST_F(Balances, StockOfAnItemOnADate) {
    const auto row = [](const char* kind, const char* item, const char* head, const char* dte, double in, double out,
                        bool deleted = false) {
        addRow({{"CTE", Value::str(kind)},
                {"CDE", Value::str(item)},
                {"CDE1", Value::str(head)},
                {"DTE", Value::str(dte)},
                {"CRAT", Value::num(in, 3)},
                {"DRAT", Value::num(out, 3)}},
               deleted);
    };
    makeTable("stock2");
    row("0", "00007", "G0001", "202404", 100, 40);
    row("1", "00007", "00001", "202404", 5, 0);
    row("0", "00007", "G0002", "202405", 0, 2.5);
    row("0", "00007", "G0001", "202406", 1, 3);
    row("1", "00007", "00001", "202406", 10, 0);
    row("0", "00008", "G0001", "202404", 1000, 0);
    row("1", "00007", "00002", "202404", 77, 0, true);
    makeTable("stock1");
    row("0", "00007", "G0002", "20240520", 0, 2.5);
    row("0", "00007", "G0001", "20240601", 1, 0);
    row("0", "00007", "G0001", "20240615", 0, 3);
    row("1", "00007", "00001", "20240610", 10, 0);
    row("7", "00007", "G0001", "20240601", 500, 0);
    struct Case {
        const char* date;
        double stock;
    } cases[] = {
        {"", 100 - 40 + 5 - 2.5 + 1 - 3 + 10},  // every month total
        {"20240630", 100 - 40 + 5 - 2.5 + 1 - 3 + 10},
        {"20240610", 100 - 40 + 5 - 2.5 + 1 + 10},  // June's days through the 10th
        {"20240601", 100 - 40 + 5 - 2.5 + 1},
        {"20240531", 100 - 40 + 5 - 2.5},  // May by its days
        {"20240519", 100 - 40 + 5},
        {"20240331", 0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(kx::itemStock("00007", c.date), c.stock) << c.date;
    EXPECT_DOUBLE_EQ(kx::itemStock("00009"), 0);
    // The tables it needs are opened and closed again; the caller's area stays selected.
    for (const char* t : {"stock1", "stock2"}) {
        sel(t);
        xb::dbCloseArea();
    }
    sel("master");
    EXPECT_DOUBLE_EQ(kx::itemStock("00007", "20240610"), 73.5);
    EXPECT_EQ(xb::areaOf("STOCK1"), 0);
    EXPECT_EQ(xb::upper(xb::aliasName()), "MASTER");
}

TEST_F(Balances, PendingAmountsOfBills) {
    sel("btemp");
    struct Case {
        const char* key;
        double opening, closing;
    } cases[] = {
        {"*000001", 700, 350},  // old: opening adjustments before the first date only
        {"*000002", 0, 0},      // settled for more than its total
        {"0000003", 0, 0},      // a bill of the year has no opening pending
        {"0000004", 0, 0},      // cash bill
        {"0000005", 0, 400},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(kx::PENDBILL(c.key, true), c.opening) << c.key;
        EXPECT_DOUBLE_EQ(kx::PENDBILL(c.key, false), c.closing) << c.key;
    }
    set("OPNGFLG", "*");
    EXPECT_DOUBLE_EQ(kx::PENDBILL("*000002", true), -50);
    EXPECT_DOUBLE_EQ(kx::OPEND("*000002"), 0);  // without the exception
    EXPECT_DOUBLE_EQ(kx::OPEND("*000001"), 700);
    EXPECT_DOUBLE_EQ(xb::findMemvar("PENDBAL")->n(), 700);
    EXPECT_DOUBLE_EQ(kx::OPEND("0000005"), 0);
}

TEST_F(Balances, PartyTotalsAndBillBalances) {
    kx::BALS("P0001");
    sel("btemp");
    xb::dbGoTo(3);
    double closing = 0, opening = 0, op = 0, cp = 0;
    kx::PENDCALC("P0001", closing, opening, op, cp);
    EXPECT_DOUBLE_EQ(closing, 1957);
    EXPECT_DOUBLE_EQ(opening, 100);
    EXPECT_DOUBLE_EQ(op, 700);
    EXPECT_DOUBLE_EQ(cp, 750);
    EXPECT_EQ(xb::recNo(), 3u);  // put back

    struct Case {
        const char* key;
        double balance;
        const char* status;
    } cases[] = {
        {"*000001", 350, "1"},  // part paid
        {"0000005", 400, "2"},  // unpaid
        {"0000003", 0, "0"},    // paid in full
    };
    for (const auto& c : cases) {
        std::string st;
        EXPECT_DOUBLE_EQ(kx::GETBILLBAL(c.key, "A", st), c.balance) << c.key;
        EXPECT_EQ(st, c.status) << c.key;
        xb::dbSetOrder(2);
        ASSERT_TRUE(xb::dbSeek(Value::str(c.key), 0));
        EXPECT_DOUBLE_EQ(xb::fieldGet("BTOT1").n(), c.balance);
        EXPECT_EQ(xb::fieldGet("BTE").s(), c.status);
    }
}

TEST_F(Balances, CashReceivedAndSaleTotals) {
    double t = 0;
    kx::CASHRECP("P0001", t);
    EXPECT_DOUBLE_EQ(t, 1250);  // the cash bill and the cash receipt
    t = 10;
    kx::CASHRECP("ACASH", t);
    EXPECT_DOUBLE_EQ(t, 10);
    t = 0;
    kx::TOTALSALE("P0001", t);
    EXPECT_DOUBLE_EQ(t, 1150);  // carried-over bills left out
    t = 5;
    kx::TOTALSALE("ACASH", t);
    EXPECT_DOUBLE_EQ(t, 5);
}

TEST_F(Balances, PanQuestionOfLargeCash) {
    struct Case {
        const char* acct;
        double cash;
        std::deque<std::string> gets, box;
        bool proceed;
        int asked;
        const char* pan;
        double limit = 0;  // the firm's cash-receipt limit (0: not set, 200,000)
    } cases[] = {
        {"P0001", 199999, {}, {}, true, 0, ""},
        {"P0002", 200000, {}, {}, true, 0, "ABCDE1234F"},  // has a PAN
        {"ACASH", 500000, {}, {}, true, 0, ""},            // own account
        {"P0001", 200000, {"          "}, {"N"}, false, 1, ""},
        {"P0001", 200000, {"          "}, {"y"}, true, 1, ""},
        {"P0001", 200000, {"<esc>"}, {"N"}, false, 1, ""},
        // The firm's own limit moves the question both ways.
        {"P0001", 60000, {"          "}, {"N"}, false, 1, "", 50000},
        {"P0001", 49999.99, {}, {}, true, 0, "", 50000},
        {"P0001", 250000, {}, {}, true, 0, "", 300000},
        {"P0001", 250000, {"AAAPL1234C"}, {}, true, 1, "AAAPL1234C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.acct) + " " + std::to_string(c.cash));
        kx::rs::MFI_CASHL.setPublic(Value::num(c.limit));
        EXPECT_DOUBLE_EQ(kx::cashReceiptLimit(), c.limit > 0 ? c.limit : 200000);
        Kit::get() = Kit{};
        Kit::get().gets = c.gets;
        Kit::get().boxAnswers = c.box;
        bool proceed = !c.proceed;
        kx::CASHTRAN(c.acct, c.cash, proceed);
        EXPECT_EQ(proceed, c.proceed);
        EXPECT_EQ(Kit::get().getsCalls, c.asked);
        sel("customer");
        ASSERT_TRUE(xb::dbSeek(Value::str(c.acct), 0));
        EXPECT_EQ(xb::alltrim(xb::fieldGet("CTX").s()), c.pan);
    }
}

TEST_F(Balances, OrderOfAKey) {
    sel("btemp");
    EXPECT_EQ(kx::GETORDER("bbn"), 2);
    EXPECT_EQ(kx::GETORDER("bsc+bce1"), 3);
    EXPECT_TRUE(Kit::get().boxes.empty());
    Value n = Value::num(7);
    xb::ArgList a;
    a.addRef(n);
    a.add(Value::str("BTOT"));
    xb::callProc("GETORDER", std::move(a));
    EXPECT_DOUBLE_EQ(n.n(), 0);
    ASSERT_EQ(Kit::get().boxes.size(), 1u);
    EXPECT_EQ(xb::upper(Kit::get().boxes[0]), "NO INDEX AVAILABLE OF BTEMP");
}

}  // namespace
