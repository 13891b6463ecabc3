// The bill numbers of a series checked: series A with bills 1, 2 and 4 and number 3 cancelled
// lists 1-5 as key, key, "CAN", key, "NOT"; cancelling 5 writes its row for series A only, series
// B still lists 5 as missing, and a cancelled number cannot be cancelled again. On the screen,
// Enter and Y on a missing number cancel it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backoffice/billnos.h"
#include "backoffice/bills_batch.h"
#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "screen_harness.h"
#include "support/demo_sales.h"
#include "tools/dorvu/billforms.h"

namespace {

using kx::ftext;
using xb::Value;

class BillNumbers : public kxtest::DemoSales {
protected:
    std::vector<std::string> keys;  // the keys of

    void SetUp() override {
        DemoSales::SetUp();
        if (HasFatalFailure()) return;
        kx::indexBillTables();
        kx::rs::Z_DEL.set(Value::str("Y"));
        const std::string third = dorvu::saveSaleBill("S0001", day(11), {{"00004", 1, 450, "G0002"}});
        const std::string fourth = dorvu::saveSaleBill("S0001", day(12), {{"00004", 2, 450, "G0002"}});
        ASSERT_FALSE(third.empty() || fourth.empty());
        // Bill 3 removed: its number is missing.
        xb::dbSelectArea("btemp");
        kx::SETORDER("BBN");
        ASSERT_TRUE(xb::dbSeek(Value::str(third), 0));
        ASSERT_EQ(kx::removeBill(false, false), "");
        keys = {fifth, tenth, fourth};
    }

    static std::vector<std::string> billNumbersStatus(const std::string& series, long first, long last) {
        std::vector<std::string> out;
        for (const kx::BillNumberRow& r : kx::billNumbersOf(series, first, last)) out.push_back(r.status);
        return out;
    }
    // The cancelled rows of nara1: series and number.
    static std::vector<std::string> billNumbersCancelled() {
        std::vector<std::string> out;
        xb::dbSelectArea("nara1");
        for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
            xb::dbGoTo(r);
            if (!xb::deleted() && xb::rtrim(ftext("BBN")) == "CAN" && ftext("BDC") == "99")
                out.push_back(xb::rtrim(ftext("BGC")) + ":" + xb::rtrim(ftext("BOA")));
        }
        return out;
    }
};

TEST_F(BillNumbers, MissingNumbersListedAndCancelledBySeries) {
    EXPECT_EQ(kx::cancelBillNumber("A", 3), "");
    EXPECT_EQ(billNumbersStatus("A", 1, 5), (std::vector<std::string>{keys[0], keys[1], "CAN", keys[2], "NOT"}));
    EXPECT_EQ(billNumbersStatus("A", 1, 2), (std::vector<std::string>{keys[0], keys[1]})) << "only bill keys";
    EXPECT_EQ(kx::cancelBillNumber("A", 5), "");
    EXPECT_EQ(billNumbersCancelled(), (std::vector<std::string>{"A:1000003", "A:1000005"}));
    EXPECT_EQ(billNumbersStatus("B", 5, 5), (std::vector<std::string>{"NOT"})) << "series stay apart";
    EXPECT_EQ(kx::cancelBillNumber("A", 5), "Bill no. already cancelled");
    EXPECT_EQ(kx::cancelBillNumber("A", 4), "Bill no. already exists");
    EXPECT_EQ(billNumbersCancelled().size(), 2u) << "refusals write nothing";
    // The node's list: one row a number.
    xb::dbSelectArea("temp");
    EXPECT_EQ(xb::lastRec(), 1u);
}

// On the screen: 1 to 5 of series A, Enter on 5 (the sixth line, after the heading line), Y.
TEST_F(BillNumbers, EnterAndYOnAMissingNumberCancelsIt) {
    xb::dbCloseAll();
    kxtest::ScreenHarness h;
    h.run({{"first number", "{Enter}"},
           {"last number", "5{Enter}"},
           {"bill book", "A{Enter}"},
           {"list: down to 5", "{Down}{Down}{Down}{Down}{Down}{Enter}"},
           {"treated as cancelled", "Y"},
           {"list", "{Esc}"}},
          [] { kx::TSPRG2(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_FALSE(h.exhausted()) << h.stoppedAt() << h.dump();
    std::string why;
    ASSERT_TRUE(kx::openSaleTables(&why)) << why;
    EXPECT_EQ(billNumbersCancelled(), (std::vector<std::string>{"A:1000005"}));
}

}  // namespace
