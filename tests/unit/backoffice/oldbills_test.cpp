// Old bills made from opening balances: a credit opening of 5,000.00 becomes a purchase bill "*" +
// serial of 5,000.00 dated the day before the year, series "_" and second series "O/B" (as far as
// its two characters hold it); a debit
// opening a sale bill; an old bill settled by a voucher is listed and kept by Remove and Generate;
// removing the self-generated ones leaves the others.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/rebuild.h"
#include "backoffice/oldbills.h"
#include "core/fields.h"
#include "core/locking.h"
#include "runtime/dbf/dbf.h"
#include "support/demo_firm.h"

namespace {

using kx::fnum;
using kx::ftext;
using kx::ftextTrim;
using xb::Value;

class OldBills : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        for (const char* t : {"master", "customer", "btemp", "pbtemp", "bpaid"}) open(t);
    }
    static void party(const std::string& code, double opening) {
        addAccount(code, "OLD BILL PARTY " + code);
        xb::dbSelectArea(std::string_view("master"));
        xb::dbSetOrder(1);
        ASSERT_TRUE(xb::dbSeek(Value::str(code), 0));
        kx::RECLOCK();
        xb::fieldPut("MOB", Value::num(opening, 2));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    // The live old bills of the party: table, key, series, total.
    static std::vector<std::string> oldBillsOf(const std::string& code) {
        std::vector<std::string> out;
        for (const char* t : {"btemp", "pbtemp"}) {
            xb::dbSelectArea(std::string_view(t));
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                if (!xb::deleted() && ftextTrim("BSC") == code && ftext("BBN").substr(0, 1) == "*")
                    out.push_back(std::string(t) + " " + ftext("BBN").substr(0, 1) + " " +
                                  ftextTrim(std::string(t) == "btemp" ? "BTI" : "VTYPE") + " " +
                                  std::to_string(int(fnum("BTOT"))));
        }
        return out;
    }
};

TEST_F(OldBills, GeneratedFromOpeningBalances) {
    party("C0091", 5000);  // credit: owed to the party
    party("S0091", -1200);
    const kx::OldBillOutcome o = kx::runOldBills(kx::OldBillOp::Generate, {"C0091", "S0091"});
    EXPECT_EQ(o.done, 2);
    EXPECT_TRUE(o.skipped.empty());
    EXPECT_EQ(oldBillsOf("C0091"), (std::vector<std::string>{"pbtemp * _ 5000"}));
    EXPECT_EQ(oldBillsOf("S0091"), (std::vector<std::string>{"btemp * _ 1200"}));
    xb::dbSelectArea(std::string_view("pbtemp"));
    for (xb::dbGoTop(); !xb::eof() && ftextTrim("BSC") != "C0091"; xb::dbSkip()) {
    }
    ASSERT_FALSE(xb::eof());
    EXPECT_EQ(ftextTrim("BDE"), kx::dayBeforeYear());
    EXPECT_EQ(ftextTrim("BNK2"), "O/");  // "O/B" in the supplier series' two characters
    EXPECT_EQ(ftextTrim("BNK1"), kx::dayBeforeYear());
    EXPECT_DOUBLE_EQ(fnum("BTOT1"), 5000);
    EXPECT_GE(fnum("VNO"), 1);
    EXPECT_EQ(ftext("BBN").size(), 7u);
    // Generated again: the old bill is replaced, not doubled.
    kx::runOldBills(kx::OldBillOp::Generate, {"C0091"});
    EXPECT_EQ(oldBillsOf("C0091"), (std::vector<std::string>{"pbtemp * _ 5000"}));
    // Removed: none left.
    kx::runOldBills(kx::OldBillOp::RemoveOwn, {"C0091", "S0091"});
    EXPECT_TRUE(oldBillsOf("C0091").empty());
    EXPECT_TRUE(oldBillsOf("S0091").empty());
}

// An old bill settled by a voucher is listed and kept by Remove and by Generate; one made by hand
// (another series) survives the removal of the self-generated ones.
TEST_F(OldBills, SettledOldBillsAreListedAndKept) {
    party("C0092", 5000);
    kx::runOldBills(kx::OldBillOp::Generate, {"C0092"});
    ASSERT_EQ(oldBillsOf("C0092").size(), 1u);
    xb::dbSelectArea(std::string_view("pbtemp"));
    std::string key;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (ftextTrim("BSC") == "C0092") key = ftext("BBN");
    xb::dbSelectArea(std::string_view("bpaid"));
    kx::ADDREC();
    xb::fieldPut("BILLCODE", Value::str("B"));
    xb::fieldPut("BBN", Value::str(key));
    xb::fieldPut("TVR", Value::str("k0000009"));
    xb::fieldPut("ENT", Value::str("001"));
    xb::fieldPut("TAT", Value::num(1000, 2));
    xb::dbCommit();
    kx::UN_LOCK();
    for (const kx::OldBillOp op : {kx::OldBillOp::RemoveAll, kx::OldBillOp::Generate}) {
        const kx::OldBillOutcome o = kx::runOldBills(op, {"C0092"});
        EXPECT_EQ(o.done, 0);
        ASSERT_EQ(o.skipped.size(), 1u);
        EXPECT_EQ(o.skipped[0].first, "C0092");
        EXPECT_NE(o.skipped[0].second.find("k0000009"), std::string::npos);
        EXPECT_EQ(oldBillsOf("C0092"), (std::vector<std::string>{"pbtemp * _ 5000"}));
    }
    // A hand-made old bill of another series stays when the self-generated ones go.
    party("C0093", 700);
    kx::OpeningBill hand;
    hand.series = "A";
    hand.date = kx::dayBeforeYear();
    hand.amount = hand.balance = 700;
    ASSERT_FALSE(kx::saveOpeningBill("C0093", "B", hand).empty());
    kx::runOldBills(kx::OldBillOp::RemoveOwn, {"C0093"});
    EXPECT_EQ(oldBillsOf("C0093"), (std::vector<std::string>{"pbtemp * A 700"}));
    kx::runOldBills(kx::OldBillOp::RemoveAll, {"C0093"});
    EXPECT_TRUE(oldBillsOf("C0093").empty());
}

// Accounts that take no old bills: a zero opening, the cash account, groups 0, 2, G, E and T.
TEST_F(OldBills, AccountsWithoutOldBills) {
    party("C0094", 0);
    const kx::OldBillOutcome o = kx::runOldBills(kx::OldBillOp::Generate, {"C0094", "ACASH", "G0001", "E0001"});
    EXPECT_EQ(o.done, 0);
    EXPECT_TRUE(oldBillsOf("C0094").empty());
}

}  // namespace
