// The day's list of sales bills through the module as the menu calls it: the title with the
// day's cash, credit and pending totals and the bar on the last bill; Del refused without the
// delete right with every table as it was; Del removing a bill; the cancel keeping its number
// as an empty cash bill, which is then not opened for change; a new bill refused without the add
// right.
#include <map>
#include <string>

#include "print/output.h"
#include "runtime/out/printer.h"
#include "sales/driver.h"
#include "sales_fixture.h"

namespace {

using kx::fnum;
using kx::ftext;
using xb::Value;

class BillList : public kxtest::SalesScreen {
protected:
    std::string cash, credit, pending;
    double opening = 0;  // the party's balance before the day's bills
    void SetUp() override {
        SalesScreen::SetUp();
        if (HasFatalFailure()) return;
        opening = balance("S0001");
        cash = saveBill("S0001", "1", {{"00003", 1, 1000}});
        credit = saveBill("S0001", "0", {{"00003", 2, 1000}});
        pending = saveBill("S0001", "2", {{"00003", 3, 1000}});
    }
    static std::map<std::string, kxtest::Rows> snapshot() {
        std::map<std::string, kxtest::Rows> out;
        for (const char* t : {"btemp", "bills", "nara1", "forms", "cash1", "cash2", "stock2", "master"})
            out[t] = kxtest::liveRows(t);
        return out;
    }
};

TEST_F(BillList, TitleHasTheDayTotalsAndTheBarStartsOnTheLastBill) {
    run({{"billing date: today", "{Enter}"}, {"list", "{Esc}"}, {"billing date", "{Esc}"}});
    ASSERT_GE(rec.shots.size(), 2u);
    const kxtest::Shot& list = rec.shots[1];
    EXPECT_TRUE(list.has(23, "Pickup bill To Change or Add New,Cs:1000.00 Cr: 2000.00 P: 3000.00")) << list.rows[23];
    int cashRow = -1, pendingRow = -1;
    for (int r = 5; r < 22; ++r) {
        if (list.has(r, "Cash")) cashRow = r;
        if (list.has(r, "Pending")) pendingRow = r;
    }
    ASSERT_GT(cashRow, 0);
    ASSERT_GT(pendingRow, cashRow) << "the bills in key order, the pending one last";
    EXPECT_TRUE(list.has(pendingRow, "SHREE GANESH STORES"));
    EXPECT_NE(list.attr(pendingRow, 2), list.attr(cashRow, 2)) << "the bar is on the last bill";
}

TEST_F(BillList, DelWithoutTheDeleteRightIsRefusedAndNothingChanges) {
    kx::rs::Z_DEL.set(Value::str("N"));
    const auto before = snapshot();
    run({{"billing date", "{Enter}"},
         {"Del on the last bill", "{Del}"},
         {"the refusal", "x"},
         {"list", "{Esc}"},
         {"billing date", "{Esc}"}});
    EXPECT_TRUE(shown("Un-authorised handling"));
    EXPECT_FALSE(shown("<Y>=To remove"));
    const auto after = snapshot();
    for (const auto& [t, rows] : before) EXPECT_EQ(after.at(t), rows) << t;
}

TEST_F(BillList, DelAnsweredYRemovesTheBillAndItsPostings) {
    run({{"billing date", "{Enter}"},
         {"Del on the pending bill", "{Del}"},
         {"remove it", "Y"},
         {"list: the bar on the credit bill, now the last", "{Del}"},
         {"remove the credit bill", "Y"},
         {"list", "{Esc}"},
         {"billing date", "{Esc}"}});
    EXPECT_TRUE(shown("<Y>=To remove"));
    EXPECT_FALSE(onBill(pending));
    EXPECT_FALSE(onBill(credit));
    EXPECT_TRUE(onBill(cash));
    EXPECT_DOUBLE_EQ(balance("S0001"), opening) << "the credit and pending bills are taken back";
    xb::dbSelectArea("bills");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) EXPECT_EQ(ftext("BBN"), cash);
}

TEST_F(BillList, CancelKeepsTheNumberAsAnEmptyCashBill) {
    ASSERT_TRUE(onBill(credit));
    const double number = fnum("BNK");
    const double withBills = balance("S0001");
    run({{"billing date", "{Enter}"},
         {"up to the credit bill", "{Up}{Del}"},
         {"cancel it", "C"},
         {"list", "{Esc}"},
         {"billing date", "{Esc}"}});
    ASSERT_TRUE(onBill(credit));
    EXPECT_EQ(fnum("BNK"), number);
    EXPECT_EQ(ftext("BCE"), "1");
    EXPECT_EQ(fnum("BTOT"), 0);
    EXPECT_EQ(ftext("LN_OPN"), " ");
    EXPECT_DOUBLE_EQ(balance("S0001"), withBills + 2000);
    xb::dbSelectArea("bills");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) EXPECT_NE(ftext("BBN"), credit);
}

// A cancelled bill is shown in the list but not opened for change: Enter on it is refused with a
// message, and no line can be given to it.
TEST_F(BillList, ACancelledBillIsNotOpenedForChange) {
    run({{"billing date", "{Enter}"},
         {"up to the credit bill", "{Up}{Del}"},
         {"cancel it", "C"},
         {"up to the cancelled bill, Enter", "{Up}{Enter}"},
         {"the refusal", "x"},
         {"list", "{Esc}"},
         {"billing date", "{Esc}"}});
    EXPECT_TRUE(shown("Cancelled bill can't be changed"));
    EXPECT_FALSE(shown("MODIFY BILL"));
    ASSERT_TRUE(onBill(credit));
    EXPECT_EQ(fnum("BTOT"), 0);
    EXPECT_EQ(ftext("LN_OPN"), " ");
    xb::dbSelectArea("bills");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) EXPECT_NE(ftext("BBN"), credit);
}

TEST_F(BillList, NewBillWithoutTheAddRightIsRefused) {
    kx::rs::Z_ADD.set(Value::str("N"));
    const auto before = snapshot();
    run({{"billing date", "{Enter}"},
         {"line 1: a new bill", "{Home}{Enter}"},
         {"the refusal", "x"},
         {"list", "{Esc}"},
         {"billing date", "{Esc}"}});
    EXPECT_TRUE(shown("Un-authorised handling"));
    const auto after = snapshot();
    for (const auto& [t, rows] : before) EXPECT_EQ(after.at(t), rows) << t;
}

}  // namespace

namespace {

// The list is the billing date's: the bills of that date whatever their entry flag, never
// another date's, for a user with the next-bill right Z_NEXT "Y" (the default) or without it.
TEST_F(BillList, TheListHoldsTheDatesBillsOfEveryEntryFlagWhateverTheNextBillRight) {
    const std::string earlier = saveBill("S0001", "0", {{"00003", 4, 1000}});
    for (const auto& [bill, date, flag] : {std::tuple<std::string, std::string, const char*>{cash, day, "2"},
                                           {earlier, xb::dateToDtos(xb::today() - 1), "0"}}) {
        ASSERT_TRUE(onBill(bill));
        kx::RECLOCK();
        xb::fieldPut("BDE", Value::str(date));
        xb::fieldPut("EFLAG", Value::str(flag));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    for (const char* right : {"Y", "N"}) {
        SCOPED_TRACE(right);
        kx::rs::Z_NEXT.set(Value::str(right));
        rec.shots.clear();
        run({{"billing date: today", "{Enter}"}, {"list", "{Esc}"}, {"billing date", "{Esc}"}});
        ASSERT_GE(rec.shots.size(), 2u);
        const kxtest::Shot& list = rec.shots[1];
        int rows = 0;
        bool cashShown = false;
        for (int r = 5; r < 22; ++r) {
            rows += list.has(r, "SHREE GANESH STORES");
            cashShown |= list.has(r, "Cash");
        }
        EXPECT_EQ(rows, 3) << "today's three bills, not yesterday's";
        EXPECT_TRUE(cashShown) << "the bill of entry flag 2 is listed";
        EXPECT_TRUE(list.has(23, "Cs:1000.00 Cr: 2000.00 P: 3000.00")) << list.rows[23];
    }
}

// The output of a bill printed straight to the printer, which is a file here.
Value printToThePrinter(xb::Args&) {
    kx::rs::SCN1.set(Value::logic(false));
    kx::OPRINT("0");
    xb::qout("BILL");
    kx::OPRINT("1");
    return Value();
}

// A bill printed from the list goes to the printer's file: the notice naming the file waits for a
// key, for the list redraws row 23 at once.
TEST_F(BillList, ThePrintersFileIsToldUntilAKey) {
    kxtest::ProcStub print("BILLPRNT", printToThePrinter);
    kx::rs::PRNTYPE.set(Value::str("0"));
    kx::rs::PCONTROL.set(Value::str("0"));
    kx::rs::MPRINTER.set(Value::str("C:\\PRINTER.PRN"));
    run({{"billing date", "{Enter}"},
         {"F3: the last bill's output", "{F3}"},
         {"the notice: a key", "x"},
         {"list", "{Esc}"},
         {"billing date", "{Esc}"}});
    EXPECT_TRUE(shown("No printer here: the print is in the file C:\\PRINTER.PRN"));
}

}  // namespace
