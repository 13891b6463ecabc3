// The walk-in customer screen by key script on the demo firm: a new customer stored with its code
// handed back, an unknown town refused and asked again, and Esc on the name storing nothing.
#include <gtest/gtest.h>

#include <string>

#include "accounts/shots.h"
#include "core/fields.h"
#include "masters/walkin.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "screen_harness.h"
#include "support/demo_firm.h"
#include "support/tables.h"
#include "ui_fixture.h"

namespace {

// Demo-firm fixture for the walk-in customer screen with the jobcust table open.
class WalkInScreen : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        // After a fatal failure in the demo firm's set-up, the table is not opened and the test
        // stops.
        if (HasFatalFailure()) return;
        open("jobcust");
    }
};

TEST_F(WalkInScreen, ANewCustomerIsStoredAndItsCodeHandedBack) {
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    std::string code;
    // The full town code "A0009" ends the field without Enter; "x" dismisses the refusal and
    // Ctrl-Y clears the field before Enter leaves it empty.
    h.run({{"name", "RAVI KUMAR{Enter}"},
           {"father", "{Enter}"},
           {"address 1", "12 MG ROAD{Enter}"},
           {"address 2, 3", "{Enter}{Enter}"},
           {"town: unknown (a full code ends the field)", "A0009"},
           {"the refusal", "x"},
           {"town: none", "{Ctrl-Y}{Enter}"},
           {"area, region", "{Enter}{Enter}"},
           {"creation date", "{Enter}"},
           {"phones", "{Enter}"},
           {"mobile", "9876543210"},
           {"birth, marriage", "{Enter}{Enter}"},
           {"registered: No", "{Enter}"},
           {"confirm", "Y"}},
          [&] { kx::CUSTOMER(code, "N"); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << h.dump();
    EXPECT_TRUE(kxtest::shownAtAKey(rec, " Such town/city does not exist"));
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Customer's name"));
    // Not exhausted means the screen finished before the script ran out of keys.
    EXPECT_FALSE(h.exhausted()) << h.dump();
    // The first code handed back is the character 211 followed by "0001".
    const std::string first = std::string(1, char(211)) + "0001";
    EXPECT_EQ(code, first);
    EXPECT_EQ(kx::seekText("jobcust", first, "MNE"), "RAVI KUMAR");
    EXPECT_EQ(kx::seekText("jobcust", first, "ADD1"), "12 MG ROAD");
    EXPECT_EQ(kx::seekText("jobcust", first, "MOBILE"), "9876543210");
    // With the registered question answered No, the stored PVAT reads "1".
    EXPECT_EQ(kx::seekText("jobcust", first, "PVAT"), "1");
}

TEST_F(WalkInScreen, EscOnTheNameStoresNothing) {
    // Snapshot of the live rows; comparing after the run shows nothing was added or changed.
    const kxtest::Rows before = kxtest::liveRows("jobcust");
    kxtest::ScreenHarness h;
    std::string code;
    h.run({{"name", "RAVI{Esc}"}}, [&] { kx::CUSTOMER(code, "N"); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << h.dump();
    // Esc on the name hands back no code.
    EXPECT_EQ(code, "");
    EXPECT_EQ(kxtest::liveRows("jobcust"), before);
}

}  // namespace
