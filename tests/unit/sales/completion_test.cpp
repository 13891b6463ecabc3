// Sales entry on the demo firm without the screen: which bills a user may change or delete,
// the balances of insurance policies and tax-form books (the bill being changed not counting
// against itself), the next insurance and form numbers, and the party's balance as shown.
#include <gtest/gtest.h>

#include <string>

#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "sales/completion.h"
#include "sales/driver.h"
#include "support/demo_firm.h"

namespace {

using kx::fnum;
using kx::ftext;
using xb::Value;

// SetUp opens the sale tables, builds their indexes and keeps today's date as a DTOS string for
// BDE.
class SalesRules : public kxtest::DemoFirm {
protected:
    std::string day;
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        std::string why;
        ASSERT_TRUE(kx::openSaleTables(&why)) << why;
        kx::indexBillTables();
        day = xb::dateToDtos(xb::today());
    }
    // A header row of btemp with the fields given.
    static uint32_t header(const std::string& key, const std::vector<std::pair<const char*, Value>>& fields) {
        xb::dbSelectArea("btemp");
        kx::ADDREC();
        xb::fieldPut("BBN", Value::str(key));
        for (const auto& [f, v] : fields) xb::fieldPut(f, v);
        xb::dbCommit();
        kx::UN_LOCK();
        return xb::recNo();
    }
    // IAMT is the limit of a policy or form book that INS_BAL measures bills against.
    static void area1(const char* code, double amount) {
        xb::dbSelectArea("area1");
        kx::ADDREC();
        xb::fieldPut("ACE", Value::str(code));
        xb::fieldPut("ANE", Value::str(std::string("LIST ") + code));
        xb::fieldPut("IAMT", Value::num(amount, 2));
        xb::dbCommit();
        kx::UN_LOCK();
    }
};

TEST_F(SalesRules, ChangeAndDeleteNeedTheRightsTheBillAsks) {
    ASSERT_TRUE(kx::rs::DATE1.value().isDate());
    const std::string before = xb::dateToDtos(kx::rs::DATE1.value().j() - 1);  // the previous year's last day
    const struct {
        const char* name;
        std::vector<std::pair<const char*, Value>> fields;
        std::vector<std::pair<const xb::Var*, const char*>> rights;
        bool del;
        const char* refusal;
    } cases[] = {
        {"every right", {}, {}, true, ""},
        {"no delete right", {}, {{&kx::rs::Z_DEL, "N"}}, true, "Un-authorised handling"},
        {"no change right", {}, {{&kx::rs::Z_CHG, "N"}}, false, "Un-authorised handling"},
        {"change right is not a delete right", {}, {{&kx::rs::Z_CHG, "N"}}, true, ""},
        {"outside the user's dates", {}, {{&kx::rs::Z_DATE1, "29991231"}}, true, "Un-authorised handling"},
        {"printed without the print right",
         {{"PFLAG", Value::str("A")}},
         {{&kx::rs::Z_PRN, "N"}},
         true,
         "Un-authorised handling"},
        {"printed under M",
         {{"PFLAG", Value::str("A")}},
         {{&kx::rs::MVL00, "M"}},
         false,
         "Modification after printing not allowed"},
        {"paid without the paid right",
         {{"BCS", Value::str("0")}},
         {{&kx::rs::Z_COST, "N"}},
         true,
         "Un-authorised handling"},
        {"finalised without the stock right",
         {{"O_FLG", Value::str("Y")}},
         {{&kx::rs::Z_STK, "N"}},
         false,
         "Un-authorised handling"},
        {"half saved",
         {{"LN_OPN", Value::str("#")}},
         {},
         false,
         "Bill was left half saved; the next start of the program mends it"},
        {"previous year", {{"BDE", Value::str(before)}}, {}, true, "Previous year bill can't be opened"},
    };
    // n gives each case its own bill number ("0000001", "0000002" and so on) through %07d.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Before each case every right is reset to "Y", and the dates and MVL00 are reset to "".
        // Only the case's own rights then differ, so each refusal has one cause.
        for (const xb::Var* v : {&kx::rs::Z_DEL, &kx::rs::Z_CHG, &kx::rs::Z_PRN, &kx::rs::Z_COST, &kx::rs::Z_STK})
            v->set(Value::str("Y"));
        for (const xb::Var* v : {&kx::rs::Z_DATE1, &kx::rs::Z_DATE2, &kx::rs::MVL00}) v->set(Value::str(""));
        for (const auto& [v, value] : c.rights) v->set(Value::str(value));
        // BDE is set to today first. A case's own BDE comes later in the list and its fieldPut
        // overwrites today's date.
        std::vector<std::pair<const char*, Value>> fields = {{"BDE", Value::str(day)}};
        for (const auto& f : c.fields) fields.push_back(f);
        char key[8];
        std::snprintf(key, sizeof key, "%07d", ++n);
        const uint32_t rec = header(key, fields);
        // billActionRefusal works on the current btemp record, and c.del chooses between deleting
        // and changing. For example, Z_CHG "N" refuses a change but not a delete.
        xb::dbGoTo(rec);
        EXPECT_EQ(kx::billActionRefusal(c.del), c.refusal);
    }
}

TEST_F(SalesRules, PolicyAndFormBookBalances) {
    area1("M0001", 100000);
    area1("M0002", 0);
    area1("N0001", 10);
    header("0000001", {{"BINSP", Value::str("M0001")}, {"BTOT", Value::num(50000, 2)}, {"BINSU", Value::str("41")}});
    header("0000002", {{"BINSP", Value::str("M0001")}, {"BTOT", Value::num(45000, 2)}, {"BINSU", Value::str("7")}});
    header("0000003", {{"B18C", Value::str("N0001")}, {"B18N", Value::num(15)}});
    header("0000004", {{"B18C", Value::str("N0001")}, {"B18N", Value::num(16)}});
    header("0000005", {{"B18C", Value::str("N0001")}, {"B18N", Value::num(9)}});

    bool limited = false;
    // The limit of M0001 is 100000. Bills of 50000 and 45000 leave 5000, which is below a 6000
    // bill.
    const double left = kx::INS_BAL("M0001", "M", "", &limited);
    EXPECT_TRUE(limited);
    EXPECT_DOUBLE_EQ(left, 5000);
    EXPECT_FALSE(left > 6000) << "a bill of 6000 is refused";
    // Leaving out bill 0000002 leaves 100000 - 50000 = 50000.
    EXPECT_DOUBLE_EQ(kx::INS_BAL("M0001", "M", "0000002"), 50000) << "the bill being changed is not counted";
    // The next number is 42, one past the highest BINSU: "41" beats "7", so the comparison is by
    // number, not by text.
    EXPECT_EQ(kx::nextInsuranceNumber("M0001"), 42);
    kx::INS_BAL("M0002", "M", "", &limited);
    EXPECT_FALSE(limited) << "a policy of amount 0 is not limited";

    // The book N0001 holds 10 forms and three bills use one each, leaving 7. Leaving out 0000004
    // gives 8.
    EXPECT_DOUBLE_EQ(kx::INS_BAL("N0001", "N", ""), 7);
    EXPECT_DOUBLE_EQ(kx::INS_BAL("N0001", "N", "0000004"), 8);
    // The next form number is one past the highest B18N in use, 16.
    EXPECT_EQ(kx::nextFormNumber("N0001"), 17);
}

TEST_F(SalesRules, BalanceAfterTheBillIsShownCreditOrDebit) {
    // A negative balance shows as Dr and a positive one as Cr, each with two decimals.
    EXPECT_EQ(kx::balanceAfterText(-120020), "120020.00 Dr");
    EXPECT_EQ(kx::balanceAfterText(350.5), "350.50 Cr");
}

TEST_F(SalesRules, DayTotalsLeaveOutFreedAndVoucherRows) {
    header("0000001", {{"BDE", Value::str(day)}, {"BCE", Value::str("1")}, {"BTOT", Value::num(100, 2)}});
    header("0000002", {{"BDE", Value::str(day)}, {"BCE", Value::str("0")}, {"BTOT", Value::num(200, 2)}});
    header(
        "0000003",
        {{"BDE", Value::str(day)}, {"BCE", Value::str("0")}, {"BCE1", Value::str("1")}, {"BTOT", Value::num(300, 2)}});
    header("*000004", {{"BDE", Value::str(day)}, {"BCE", Value::str("0")}, {"BTOT", Value::num(999, 2)}});
    header("0000000", {{"BDE", Value::str(day)}, {"BCE", Value::str("0")}, {"BTOT", Value::num(999, 2)}});
    // Only 0000001 to 0000003 count, so bills is 3. The keys "*000004" and "0000000" are left out
    // of both the count and the title. The three bills fall under Cs 100.00 (BCE "1"), Cr 200.00
    // (BCE "0") and P 300.00 (BCE "0" with BCE1 "1").
    const kx::DayTotals t = kx::dayTotals(day);
    EXPECT_EQ(t.bills, 3);
    EXPECT_EQ(kx::billListTitle(day), "Pickup bill To Change or Add New,Cs:100.00 Cr: 200.00 P: 300.00");
}

}  // namespace

namespace {

// The purchases a sale in transit may list: free ones, the bill's own, and those whose sale is
// gone or no longer lists them; a purchase listed by a live sale is taken.
TEST_F(SalesRules, SaleInTransitListsFreePurchasesAndThoseOfGoneSales) {
    auto purchase = [](const char* key, const char* date, const char* sale) {
        xb::dbSelectArea("pbtemp");
        kx::ADDREC();
        xb::fieldPut("BBN", Value::str(key));
        xb::fieldPut("BDE", Value::str(date));
        xb::fieldPut("ESALE", Value::str(sale));
        xb::dbCommit();
        kx::UN_LOCK();
    };
    // D10C joins the seven-character keys of the purchases a sale lists, here z000002 and z000005.
    header("0000010", {{"D12", Value::str("1")}, {"D10C", Value::str("z000002z000005")}});  // a live sale
    header("0000011", {{"D12", Value::str("1")}, {"D10C", Value::str("z000009")}});         // no longer lists z000003
    purchase("z000001", "20260402", "");
    purchase("z000002", "20260403", "0000010");
    purchase("z000003", "20260401", "0000011");
    purchase("z000004", "20260404", "0000099");  // its sale is gone
    purchase("z000005", "20260405", "0000010");
    purchase("z000006", "20260406", "0000020");  // the bill in hand
    std::vector<std::string> mine;
    // z000002 and z000005 are held by the live sale 0000010. The rest come back sorted by BDE:
    // 0401, 0402, 0404, 0406. Only z000006 names 0000020 in ESALE, so it alone goes into mine.
    const std::vector<std::string> free = kx::transitPurchases("0000020", &mine);
    EXPECT_EQ(free, (std::vector<std::string>{"z000003", "z000001", "z000004", "z000006"})) << "in date order";
    EXPECT_EQ(mine, std::vector<std::string>{"z000006"});
}

}  // namespace
