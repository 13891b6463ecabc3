// Repeat billing on the demo firm with its saved bills: SHREE GANESH STORES's bill of the second
// month's 3rd (3,622.00) as three copies for the same customer, and for chosen customers (another
// state's on the inter-state heads, a party on hold and the cash account skipped), the order of
// the customers, and the refusals.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "billing/reload.h"
#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "sales/procs.h"
#include "sales/repeat.h"
#include "support/demo_firm.h"
#include "support/tables.h"

namespace {

using kx::fnum;
using kx::ftext;
using xb::Value;

class Repeat : public kxtest::DemoFirm {
protected:
    // withSavedBills is set in the constructor so it is already in place when DemoFirm::SetUp
    // runs.
    Repeat() { withSavedBills = true; }
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        kx::registerSalesProcs();
        kx::rs::F_GSTSYS.set(Value::str("1"));
        std::string why;
        ASSERT_TRUE(kx::openSaleTables(&why)) << why;
        kx::rs::MVL.set(Value::str("A"));
        kx::rs::M_RO.set(Value::str(" "));
        kx::rs::Z_ADD.set(Value::str("Y"));
        // An empty Z_BIL lets book A through, as the "allowed" case of Refusals shows; setting it
        // to "B" is what refuses book A there.
        kx::rs::Z_BIL.set(Value::str(""));
        // The bill of the 3rd of the second month.
        xb::dbSelectArea(std::string_view("btemp"));
        // Order 0 walks btemp in record order. The loop does not break, so if several rows match,
        // the last one is kept. For a date text such as 20260403, characters 6 and 7 are the day.
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (ftext("BSC") == "S0001" && fnum("BTOT") == 3622 && ftext("BDE").substr(6, 2) == "03") {
                rec = xb::recNo();
                date = ftext("BDE");
            }
        // rec stays 0 when nothing matched, which stops the test before load() or headerRow()
        // would go to record 0.
        ASSERT_NE(rec, 0u) << "the demo has no bill of 3,622.00 on the 3rd";
        // This snapshot of the source bill's header is compared at the end of each repeat test to
        // show that repeating never rewrites it.
        original = headerRow(rec);
    }
    // The fields of a header row.
    static std::string headerRow(uint32_t r) {
        xb::dbSelectArea(std::string_view("btemp"));
        xb::dbGoTo(r);
        std::string all;
        for (int i = 1; i <= xb::fieldCount(); ++i) all += xb::fieldName(i) + "=" + xb::padText(xb::fieldGet(i)) + ";";
        return all;
    }
    // The repeated bill loaded as REPEAT loads it.
    void load() {
        xb::dbSelectArea(std::string_view("btemp"));
        xb::dbGoTo(rec);
        kx::declareBillVariables(false);
        xb::dbGoTo(rec);
        kx::MODBILL();
    }
    // Seeks the party on order 1 and returns its MCB. A sale lowers it, as the 10866 check below
    // shows.
    static double balance(const char* party) {
        xb::dbSelectArea(std::string_view("master"));
        xb::dbSetOrder(1);
        EXPECT_TRUE(xb::dbSeek(Value::str(party), 0));
        return fnum("MCB");
    }
    // Takes the highest BNK of the series over every row, deleted ones included; an empty series
    // gives 0.
    static double highestNumber(const char* series) {
        double n = 0;
        xb::dbSelectArea(std::string_view("btemp"));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (ftext("BTI") == series) n = std::max(n, fnum("BNK"));
        return n;
    }
    static bool onBill(const std::string& key) {
        xb::dbSelectArea(std::string_view("btemp"));
        kx::SETORDER("BBN");
        return xb::dbSeek(Value::str(key), 0);
    }

    uint32_t rec = 0;
    std::string date, original;
};

// Three copies for one customer must get three distinct new keys, new records, the source's date
// and total, and the book's next three numbers.
TEST_F(Repeat, CommonMakesNumberedCopiesForTheSameCustomer) {
    const double before = balance("S0001"), last = highestNumber("A");
    load();
    const kx::RepeatDone done = kx::repeatBills("A", {"S0001", "S0001", "S0001"});
    ASSERT_EQ(done.keys.size(), 3u);
    EXPECT_TRUE(done.skipped.empty());
    EXPECT_EQ(std::set<std::string>(done.keys.begin(), done.keys.end()).size(), 3u) << "new keys";
    for (size_t i = 0; i < done.keys.size(); ++i) {
        ASSERT_TRUE(onBill(done.keys[i]));
        EXPECT_NE(xb::recNo(), rec);
        EXPECT_EQ(ftext("BDE"), date);
        EXPECT_EQ(ftext("BSC"), "S0001");
        EXPECT_EQ(ftext("BTI"), "A");
        EXPECT_DOUBLE_EQ(fnum("BTOT"), 3622);
        // Copy i is numbered last + i + 1: with last = 57, the copies get 58, 59 and 60.
        EXPECT_DOUBLE_EQ(fnum("BNK"), last + double(i) + 1) << "the book's next numbers";
    }
    // 3 copies × 3622.00 = 10866.00, so MCB falls by that much.
    EXPECT_DOUBLE_EQ(balance("S0001"), before - 10866) << "10,866.00 further in debit";
    EXPECT_EQ(headerRow(rec), original) << "the repeated bill stays as it was";
}

// S0003 is put on hold, and ACASH is the cash account. Mode 'A' must drop both and return the rest
// ordered by name.
TEST_F(Repeat, SelectiveTakesEachCustomersOwnHeads) {
    // NAVRANG TRADING CO on hold.
    xb::dbSelectArea(std::string_view("master"));
    xb::dbSetOrder(1);
    ASSERT_TRUE(xb::dbSeek(Value::str("S0003"), 0));
    kx::RECLOCK();
    xb::fieldPut("HOLD", Value::str("H"));
    xb::dbCommit();
    kx::UN_LOCK();
    const std::vector<std::string> customers = kx::repeatCustomers({"S0001", "S0002", "S0003", "ACASH"}, "", 'A');
    ASSERT_EQ(customers, (std::vector<std::string>{"S0002", "S0001"})) << "by name; hold and cash left out";
    load();
    const kx::RepeatDone done = kx::repeatBills("A", customers);
    ASSERT_EQ(done.keys.size(), 2u);
    ASSERT_TRUE(onBill(done.keys[0]));
    EXPECT_EQ(ftext("BSC"), "S0002");
    EXPECT_DOUBLE_EQ(fnum("BTOT"), 3622);
    std::vector<double> igst;
    xb::dbSelectArea(std::string_view("bills"));
    kx::SETORDER("BBN");
    for (xb::dbSeek(Value::str(done.keys[0]), 0); !xb::eof() && ftext("BBN") == done.keys[0]; xb::dbSkip())
        igst.push_back(fnum("IGST"));
    // S0002's copy is read through the BBN order. Its two lines carry IGST of 450 and 72, while
    // the total stays 3622.
    EXPECT_EQ(igst, (std::vector<double>{450, 72}));
    ASSERT_TRUE(onBill(done.keys[1]));
    EXPECT_EQ(ftext("BSC"), "S0001");
    EXPECT_DOUBLE_EQ(fnum("BTOT"), 3622);
    EXPECT_EQ(headerRow(rec), original);
}

// Each case sets the add right and the user's series, then asks repeatRefusal for the source
// bill's date and book A.
TEST_F(Repeat, Refusals) {
    struct Case {
        const char* name;
        const char* add;
        const char* series;
        const char* book;
        const char* why;
    };
    for (const Case& c :
         {Case{"allowed", "Y", "", "A", ""}, Case{"no add right", "N", "", "A", "Un-authorised handling"},
          Case{"a book outside the user's", "Y", "B", "A", "Bill series not allowed"}}) {
        kx::rs::Z_ADD.set(Value::str(c.add));
        kx::rs::Z_BIL.set(Value::str(c.series));
        EXPECT_EQ(kx::repeatRefusal(date, c.book), c.why) << c.name;
    }
}

// The limit is inclusive: 1024 customers are accepted and 1025 are refused.
TEST(RepeatCount, MoreThan1024CustomersAreRefused) {
    for (auto [count, why] : {std::pair<size_t, const char*>{1, ""},
                              {1024, ""},
                              {1025, "Please do not select more than 1024 ledger in one time"}})
        EXPECT_EQ(kx::customerCountRefusal(count), why) << count;
}

// Customers get areas and MCE1 places: S0001 is NORTH/1, S0002 is EAST/2 and S0004 is EAST/1. Mode
// 'R' must then give EAST before NORTH, and within EAST place 1 before place 2. Mode 'S' keeps the
// picked order, and a schedule code of "P" yields none of them.
TEST_F(Repeat, SequencesOrderTheCustomers) {
    struct Account {
        const char* code;
        const char* area;
        double place;
    };
    // Areas "NORTH" (A0002) and "EAST" (A0001).
    xb::dbSelectArea(std::string_view("area"));
    for (auto [code, name] : {std::pair{"A0001", "EAST"}, std::pair{"A0002", "NORTH"}}) {
        // Each area row is committed and released before the next one is appended.
        kx::ADDREC();
        xb::fieldPut("ACE", Value::str(code));
        xb::fieldPut("ANE", Value::str(name));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    xb::dbSelectArea(std::string_view("master"));
    xb::dbSetOrder(1);
    for (const Account& a :
         {Account{"S0001", "A0002", 1}, Account{"S0002", "A0001", 2}, Account{"S0004", "A0001", 1}}) {
        ASSERT_TRUE(xb::dbSeek(Value::str(a.code), 0));
        kx::RECLOCK();
        xb::fieldPut("CA3", Value::str(a.area));
        xb::fieldPut("MCE1", Value::num(a.place));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    const std::vector<std::string> picked = {"S0001", "S0002", "S0004"};
    EXPECT_EQ(kx::repeatCustomers(picked, "", 'R'), (std::vector<std::string>{"S0004", "S0002", "S0001"}));
    EXPECT_EQ(kx::repeatCustomers(picked, "", 'S'), picked);
    EXPECT_EQ(kx::repeatCustomers(picked, "P", 'S'), std::vector<std::string>{}) << "codes outside the schedules";
}

}  // namespace
