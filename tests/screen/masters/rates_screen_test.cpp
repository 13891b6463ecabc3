// The slab screen and the rates screen by key script: a slab of S0001 entered with a day basis of
// 0 refused and asked again, its start amount stored in hundreds; a customer's price table entered
// and stored with F3.
#include <gtest/gtest.h>

#include <string>

#include "accounts/shots.h"
#include "core/fields.h"
#include "masters/rates.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "screen_harness.h"
#include "support/demo_firm.h"
#include "ui_fixture.h"

namespace {

class RatesScreens : public kxtest::DemoFirm {};

// A stored slab of S0001 edited: its days after the due date changed (a key part) and a day basis
// of 0 refused and asked again; one slab is left, the new one.
TEST_F(RatesScreens, AnEditedSlabWithADayBasisOfZeroRefused) {
    kx::RateSlab stored;
    stored.party = "S0001", stored.from = "20260401", stored.amount = 50000, stored.after = 30, stored.rate = 18;
    stored.account = "E0004";
    ASSERT_TRUE(kx::storeSlab(stored));
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    h.run({{"list: the slab", "{Down}{Enter}"},
           {"rate", "{Enter}"},
           {"start date", "{Enter}"},
           {"start amount", "{Enter}"},
           {"after days: 45", "45{Enter}"},
           {"days: 0", "0{Enter}"},
           {"the refusal", "x"},
           {"days: 360", "360{Enter}"},
           {"entries: credits", "{Enter}"},
           {"interest a/c", "{Enter}"},
           {"ledger: no", "{Enter}"},
           {"grace", "{Enter}"},
           {"list: leave", "{Esc}"}},
          [] { kx::CPRG6A(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << h.dump();
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Invalid no. of days"));
    const std::vector<kx::RateSlab> slabs = kx::slabsOf("S0001");
    ASSERT_EQ(slabs.size(), 1u) << h.dump();
    EXPECT_DOUBLE_EQ(slabs[0].amount, 50000);
    EXPECT_EQ(slabs[0].after, 45);
    EXPECT_EQ(slabs[0].yearDays, 360);
    EXPECT_DOUBLE_EQ(slabs[0].rate, 18);
    EXPECT_EQ(slabs[0].account, "E0004");
}

TEST_F(RatesScreens, ACustomerPriceTableStoredWithF3) {
    kxtest::ScreenHarness h;
    h.run({{"customer wise", "{Enter}"},
           {"tables: add", "{Enter}"},
           {"customer", "S0001{Enter}"},
           {"rates: add", "{Enter}"},
           {"item", "00001{Enter}"},
           {"rate", "41000{Enter}"},
           {"date", "{Enter}"},
           {"day: all", "{Enter}"},
           {"confirm", "{Enter}"},
           {"rates: store", "{F3}"},
           {"tables: leave", "{Esc}"},
           {"kind: leave", "{Esc}"}},
          [] { kx::FPPRG2(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << h.dump();
    const std::vector<kx::TradeRate> rates = kx::rateTable("1", "S0001");
    ASSERT_EQ(rates.size(), 1u) << h.dump();
    EXPECT_EQ(rates[0].item, "00001");
    EXPECT_DOUBLE_EQ(rates[0].rate, 41000);
    EXPECT_EQ(rates[0].weekday, 0);
}

}  // namespace
