// Price tables kept by the rates screen's routines and read by the sale lines: a stored table's
// rates by date and weekday, a removed table, and a renamed customer found again once the name
// parts are refreshed.
#include <string>
#include <vector>

#include "core/locking.h"
#include "masters/rates.h"
#include "sales/lines.h"
#include "unit/sales/sale_fixture.h"

namespace {

class RateTables : public SaleEntry {
protected:
    static void renameCustomer(const std::string& code, const std::string& name) {
        xb::dbSelectArea("master");
        xb::dbSetOrder(1);
        ASSERT_TRUE(xb::dbSeek(Value::str(code), 0));
        kx::RECLOCK();
        xb::fieldPut("MNE", Value::str(name));
        xb::dbCommit();
        xb::dbUnlock();
    }
    static int liveRows() {
        xb::dbSelectArea("drate");
        int n = 0;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) n += xb::deleted() ? 0 : 1;
        return n;
    }
};

TEST_F(RateTables, StoredRatesReachTheSaleLines) {
    kx::saveRateTable("1", "S0001",
                      {{"00001", 40000, "20260401", 4},    // Wednesdays from the 1st
                       {"00001", 41000, "20260410", 0},    // every day from the 10th
                       {"00001", 39000, "20260420", 0}});  // after the bill
    EXPECT_EQ(kx::rateTable("1", "S0001").size(), 3u);
    EXPECT_DOUBLE_EQ(kx::itemRateFor("00001", "S0001", "20260415"), 40000);  // a Wednesday
    EXPECT_DOUBLE_EQ(kx::itemRateFor("00001", "S0001", "20260416"), 41000);  // the later of two
    EXPECT_DOUBLE_EQ(kx::itemRateFor("00001", "S0001", "20260405"), 42000);  // before all: the item's rate
    // Stored again with one rate fewer: the freed row is reused, the table holds two.
    kx::saveRateTable("1", "S0001", {{"00001", 40000, "20260401", 4}, {"00001", 41000, "20260410", 0}});
    EXPECT_EQ(liveRows(), 2);
    EXPECT_DOUBLE_EQ(kx::itemRateFor("00001", "S0001", "20260422"), 40000);
    kx::saveRateTable("1", "S0001", {});
    EXPECT_EQ(liveRows(), 0);
    EXPECT_DOUBLE_EQ(kx::itemRateFor("00001", "S0001", "20260415"), 42000);
}

TEST_F(RateTables, ARenamedCustomerIsFoundAfterTheRefresh) {
    kx::saveRateTable("1", "S0001", {{"00001", 41000, "20260401", 0}});
    renameCustomer("S0001", "ZENITH TRADERS");
    EXPECT_DOUBLE_EQ(kx::itemRateFor("00001", "S0001", "20260415"), 42000);
    kx::refreshRateNames();
    EXPECT_DOUBLE_EQ(kx::itemRateFor("00001", "S0001", "20260415"), 41000);
    EXPECT_EQ(kx::rateTable("1", "S0001").size(), 1u);
}

}  // namespace
