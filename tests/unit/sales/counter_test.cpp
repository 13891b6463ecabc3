// The counter's retail sheet on the demo firm: an opening adds its quantities to the rows of
// retail, "Ignore" takes back exactly its own, "Print" makes one cash bill of the "*" party with
// the series' next number and GST from the bottom rows, the bill in hand left as it was; several
// nodes on the sheet at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/headless.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "sales/counter.h"
#include "support/demo_firm.h"
#include "support/nodes.h"

namespace {

using kx::fnum;
using kx::ftext;
using xb::Value;

class CounterSheet : public kxtest::DemoFirm {
protected:
    xb::HeadlessTerminal term{{.onEmpty = xb::HeadlessTerminal::OnEmpty::ReturnKey, .emptyKey = ' '}};
    std::string day;

    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        kx::rs::F_GSTSYS.set(Value::str("1"));
        for (const xb::Var* v : {&kx::rs::Z_ADD, &kx::rs::Z_CHG}) v->set(Value::str("Y"));
        day = xb::dateToDtos(xb::today());
        openTables();
    }
    void openTables() {
        std::string why;
        ASSERT_TRUE(kx::openSaleTables(&why)) << why;
        kx::indexBillTables();
        ASSERT_TRUE(kx::openRetailTable());
    }
    // The counter's cash parties: "*CASH SALE" after "*" + "ZZ" in name order is not the first.
    void cashParties() {
        addAccount("L0002", "*ZZ COUNTER");
        addAccount("L0001", "*CASH SALE");
    }
    struct Row {
        bool found = false;
        double iqu = 0, amt = 0, iqu1 = 0;
    };
    static Row row(const std::string& item, double rate) {
        xb::dbSelectArea("retail");
        xb::dbSetOrder(1);
        if (!xb::dbSeek(Value::str(kx::retailKey(item, rate)), 0)) return {};
        return {true, fnum("IQU"), fnum("AMT"), fnum("IQU1")};
    }
    static int billCount() {
        int n = 0;
        xb::dbSelectArea("btemp");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted()) ++n;
        return n;
    }
    static int retailRows() {
        int n = 0;
        xb::dbSelectArea("retail");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted()) ++n;
        return n;
    }
};

TEST_F(CounterSheet, TheKeyIsTheItemAndTheRateInHundredths) {
    EXPECT_EQ(kx::retailKey("00004", 450), "0000410045000");
    EXPECT_EQ(kx::retailKey("00004", 10.5), "0000410001050");
}

TEST_F(CounterSheet, TheCashPartyIsTheFirstStarNameInNameOrder) {
    EXPECT_EQ(kx::counterCashParty(), "");
    cashParties();
    EXPECT_EQ(kx::counterCashParty(), "L0001");
}

// 3 x 00004 at 450.00 printed: one cash bill of 1350.00 + CGST 121.50 + SGST 121.50 = 1593.00 of
// the "*" party, the series' next number; the row's quantity back by the 3 billed; the bill in
// hand (a line of another bill, its party) as it was.
TEST_F(CounterSheet, APrintedOpeningIsOneCashBill) {
    cashParties();
    kx::RetailOpening before;
    before.add("00004", "OPTICAL MOUSE", 4, 450);  // an earlier opening, saved
    const Row earlier = row("00004", 450);
    ASSERT_DOUBLE_EQ(earlier.iqu, 4);
    // The bill in hand.
    kx::declareBillVariables(false);
    kx::rs::SBBN.set(Value::str("0000077"));
    kx::rs::MBSC.set(Value::str("S0001"));
    xb::dbSelectArea("tbill");
    xb::dbAppend();
    xb::fieldPut("BBN", Value::str("0000077"));
    xb::fieldPut("BIC", Value::str("00003"));
    xb::fieldPut("BQY", Value::num(7, 3));
    xb::dbCommit();

    const double next = kx::ADDNUM("A", day, "8");
    const int bills = billCount();
    kx::RetailOpening o;
    o.add("00004", "OPTICAL MOUSE", 3, 450);
    EXPECT_DOUBLE_EQ(o.total(), 1350.00);
    EXPECT_DOUBLE_EQ(row("00004", 450).iqu, 7);
    std::string why, key;
    ASSERT_TRUE(kx::billRetailOpening(o, "A", why, &key)) << why;
    EXPECT_TRUE(o.empty());

    EXPECT_EQ(billCount(), bills + 1);
    xb::dbSelectArea("btemp");
    kx::SETORDER("BBN");
    ASSERT_TRUE(xb::dbSeek(Value::str(key), 0));
    EXPECT_EQ(kx::ftextTrim("BSC"), "L0001");
    EXPECT_EQ(kx::ftextTrim("BCE"), "1");
    EXPECT_DOUBLE_EQ(fnum("BTOT"), 1593.00);
    EXPECT_DOUBLE_EQ(fnum("BNK"), next);
    EXPECT_EQ(kx::ftextTrim("BDE"), day);
    std::vector<std::string> lines;
    xb::dbSelectArea("bills");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && ftext("BBN") == key)
            lines.push_back(
                kx::ftextTrim("BIC") + " " + xb::alltrim(xb::strNum(fnum("BQY"), 10, 3)) + " " +
                xb::alltrim(xb::strNum(fnum("BPE"), 10, 2)) + " " + xb::alltrim(xb::strNum(fnum("BAT"), 10, 2)) + " " +
                xb::alltrim(xb::strNum(fnum("CGST"), 10, 2)) + " " + xb::alltrim(xb::strNum(fnum("SGST"), 10, 2)));
    EXPECT_EQ(lines, (std::vector<std::string>{"00004 3.000 450.00 1350.00 121.50 121.50"}));

    const Row after = row("00004", 450);
    EXPECT_DOUBLE_EQ(after.iqu, earlier.iqu);  // down by the 3 billed
    EXPECT_DOUBLE_EQ(after.amt, 1800.00);
    EXPECT_DOUBLE_EQ(after.iqu1, 0);

    // The bill in hand.
    EXPECT_EQ(kx::rs::SBBN.text(), "0000077");
    EXPECT_EQ(kx::rs::MBSC.text(), "S0001");
    std::vector<std::string> work;
    xb::dbSelectArea("tbill");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) work.push_back(ftext("BBN") + " " + kx::ftextTrim("BIC"));
    EXPECT_EQ(work, (std::vector<std::string>{"0000077 00003"}));
}

// What refuses the bill leaves the opening, the sheet and the books as they were.
TEST_F(CounterSheet, ARefusedBillLeavesTheOpening) {
    struct Case {
        const char* name;
        bool party;
        const char* item;
        const char* why;
    };
    const Case cases[] = {
        {"no cash party", false, "00004", "Cash party (name beginning with *) not defined"},
        {"an item not in the masters", true, "99999", "Not a valid item code:99999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.party) cashParties();
        const int bills = billCount();
        kx::RetailOpening o;
        o.add(c.item, "OPTICAL MOUSE", 3, 450);
        std::string why;
        EXPECT_FALSE(kx::billRetailOpening(o, "A", why));
        EXPECT_EQ(why, c.why);
        EXPECT_FALSE(o.empty());
        EXPECT_DOUBLE_EQ(row(c.item, 450).iqu, 3);
        EXPECT_EQ(billCount(), bills);
        o.takeBack(true);
    }
}

// Ignore takes back the opening's own quantities: 2 at 10.00 leaves retail as it was, on a new
// row and on a row that holds quantities; two rates of one item keep two rows.
TEST_F(CounterSheet, IgnoreTakesBackTheOpeningsOwnQuantities) {
    {
        kx::RetailOpening o;
        o.add("00003", "WIRELESS KEYBOARD", 2, 10);
        EXPECT_DOUBLE_EQ(row("00003", 10).iqu, 2);
        o.takeBack(true);
        EXPECT_FALSE(row("00003", 10).found);
        EXPECT_EQ(retailRows(), 0);
    }
    kx::RetailOpening saved;
    saved.add("00004", "OPTICAL MOUSE", 1, 450);
    saved.add("00004", "OPTICAL MOUSE", 1, 400);
    EXPECT_EQ(retailRows(), 2);
    kx::RetailOpening o;
    o.add("00004", "OPTICAL MOUSE", 2, 450);
    o.add("00004", "OPTICAL MOUSE", 3, 450);
    o.add("00004", "OPTICAL MOUSE", 0, 450);  // a quantity of 0 adds nothing
    EXPECT_EQ(o.rows().size(), 1u);
    EXPECT_DOUBLE_EQ(row("00004", 450).iqu, 6);
    EXPECT_DOUBLE_EQ(row("00004", 450).iqu1, 3);
    o.takeBack(true);
    EXPECT_DOUBLE_EQ(row("00004", 450).iqu, 1);
    EXPECT_DOUBLE_EQ(row("00004", 450).amt, 450);
    EXPECT_DOUBLE_EQ(row("00004", 400).iqu, 1);
    EXPECT_EQ(retailRows(), 2);
}

// Two nodes at once add 5 each, a unit at a time; one then ignores its opening: the row holds 5
// more. IQU1 alone (the last quantity any node added) would take back 1, not 5.
TEST_F(CounterSheet, NodesAddingAndIgnoringAtOnce) {
    xb::dbCloseAll();
    kxtest::runNodes(
        2, [&](int) { ASSERT_TRUE(kx::openRetailTable()); },
        [&](int n) {
            kx::RetailOpening o;
            for (int i = 0; i < 5; ++i) o.add("00004", "OPTICAL MOUSE", 1, 450);
            if (n == 1) o.takeBack(true);
        });
    openTables();
    const Row r = row("00004", 450);
    EXPECT_DOUBLE_EQ(r.iqu, 5);
    EXPECT_DOUBLE_EQ(r.amt, 2250.00);
    EXPECT_EQ(retailRows(), 1);
}

}  // namespace
