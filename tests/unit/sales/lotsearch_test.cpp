// The lot look-up over packing rows written into the demo firm: a lot received on a purchase and
// issued on a sale shows its product, both rows and the receipt's balance; a deleted row, another
// lot and a blank lot number are not shown; an unknown lot gives nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "billing/tablesets.h"
#include "core/locking.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "sales/lotsearch.h"
#include "support/demo_firm.h"

namespace {

using xb::Value;

class LotSearch : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        std::string why;
        ASSERT_TRUE(kx::openSaleTables(&why)) << why;
        row("pz000001001", "00000077", "R", "20260410", 20, 15);
        row("q9000001001", "00000077", "I", "20260415", 5, 0);
        row("q9000002001", "00000078", "I", "20260416", 1, 0);
        row("00000000000", "00000077", "I", "20260417", 9, 0);
    }
    static void row(const std::string& roen, const std::string& lot, const std::string& act, const std::string& date,
                    double qty, double bal) {
        xb::dbSelectArea(std::string_view("packing"));
        kx::ADDREC();
        xb::fieldPut("ROEN", Value::str(roen));
        xb::fieldPut("LOTNO", Value::str(lot));
        xb::fieldPut("ACT", Value::str(act));
        xb::fieldPut("IIC", Value::str("00004"));
        xb::fieldPut("EDT", Value::str(date));
        xb::fieldPut("GSC", Value::str("S0001"));
        xb::fieldPut("IQY", Value::num(qty, 3));
        xb::fieldPut("IBAL", Value::num(bal, 3));
        if (roen == "00000000000") xb::dbDelete();
        xb::dbCommit();
        kx::UN_LOCK();
    }
};

TEST_F(LotSearch, ALotShowsItsReceiptAndIssues) {
    const std::vector<std::string> l = kx::lotLines("77");
    ASSERT_EQ(l.size(), 3u) << (l.empty() ? "" : l.front());
    EXPECT_EQ(l[0].rfind("Lot 00000077  Product: 00004", 0), 0u) << l[0];
    EXPECT_EQ(l[1].rfind("Purchase        10/04/2026", 0), 0u) << l[1];
    EXPECT_NE(l[1].find("20.000"), std::string::npos) << l[1];
    EXPECT_NE(l[1].find("Bal:15.000"), std::string::npos) << l[1];
    EXPECT_EQ(l[2].rfind("Sales           15/04/2026", 0), 0u) << l[2];
    EXPECT_NE(l[2].find("5.000"), std::string::npos) << l[2];
}

TEST_F(LotSearch, UnknownAndBlankLotsShowNothing) {
    for (const char* lot : {"00000099", "", "   "}) EXPECT_TRUE(kx::lotLines(lot).empty()) << lot;
}

}  // namespace
