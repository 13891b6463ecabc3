// A party's open-bill total of edition T and the ledger's table set.
#include <gtest/gtest.h>

#include <tuple>

#include "accounts/pend.h"
#include "settlement_fixture.h"

namespace {

using xb::Value;

// The fixture adds party P9001 with an opening balance of 0, so the totals below come only from
// the bills each test adds.
class PendTotals : public kxtest::PartyBooks {};

// The three btemp bills have BTE "0" (paid), "1" (part paid) and "2" (unpaid), and the bill of 50
// goes into pbtemp. Under edition T the expected 560 is the 10 passed in plus 200, 300 and 50, so
// only the BTE "0" bill is left out.
TEST_F(PendTotals, OpenBillsFromTheFirstPartPaidOneCountInEditionT) {
    // Paid, part-paid and unpaid sale bills, an unpaid purchase bill.
    for (const auto& [key, total, status] :
         {std::tuple{"B000001", 100.0, "0"}, std::tuple{"B000002", 200.0, "1"}, std::tuple{"B000003", 300.0, "2"}})
        add("btemp", {{"BBN", Value::str(key)},
                      {"BSC", Value::str("P9001")},
                      {"BCE", Value::str("0")},
                      {"BTOT", Value::num(total)},
                      {"BTE", Value::str(status)}});
    bill("Z000001", dayOf(4), 50, "0", "pbtemp");
    // The edition is saved here and restored at the end so that later tests see the same MVL.
    const Value edition = kx::rs::MVL.value();
    kx::rs::MVL.set(Value::str("T"));
    EXPECT_DOUBLE_EQ(kx::UBALS("P9001", 10), 560) << "10 + 200 + 300 + 50: the paid bill left out";
    kx::rs::MVL.set(Value::str("K"));
    EXPECT_DOUBLE_EQ(kx::UBALS("P9001", 10), 10) << "other editions leave the total";
    kx::rs::MVL.set(edition);
}

TEST_F(PendTotals, TheLedgerSetIsOpenedOnceWithItsIndexes) {
    ASSERT_EQ(xb::areaOf("STOCK1"), 0);
    // TRANS's area is read before LEDOPEN runs, so the check below can show that LEDOPEN neither
    // moves nor reopens it.
    const int transArea = xb::areaOf("TRANS");
    kx::LEDOPEN();
    EXPECT_GT(xb::areaOf("STOCK1"), 0);
    EXPECT_GT(xb::areaOf("BILLS"), 0);
    EXPECT_EQ(xb::areaOf("TRANS"), transArea) << "an open table stays where it is";
    xb::dbSelectArea(std::string_view("BILLS"));
    // An order count above zero on BILLS shows that its indexes were opened along with the table.
    EXPECT_GT(xb::ordCount(), 0);
}

}  // namespace
