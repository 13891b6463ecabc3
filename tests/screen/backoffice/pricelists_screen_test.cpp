// The fuel ready-reckoner's questions driven by key scripts: no pages, no rate and a date outside
// the year are refused and asked again; Esc leaves without printing.
#include <filesystem>
#include <string>

#include "backoffice/pricelists.h"
#include "core/libstate.h"
#include "core/runstate_firm.h"
#include "runtime/value/dates.h"
#include "screen_harness.h"
#include "support/demo_firm.h"

namespace {

class FuelTableScreens : public kxtest::DemoFirm {};

TEST_F(FuelTableScreens, BadAnswersAreRefusedAndEscPrintsNothing) {
    kx::rs::MPRINTER.set(xb::Value::str("C:\\fuel.prn"));
    const std::string outside = "0101" + std::to_string(xb::dateYear(kx::rs::DATE1.value().j()) - 3);
    kxtest::ScreenHarness h;
    ASSERT_TRUE(h.run({{"pages: none", "0{Enter}"},
                       {"refusal", "{Enter}"},
                       {"pages: one", "1{Enter}"},
                       {"rate: none", "{Enter}"},
                       {"refusal", "{Enter}"},
                       {"rate: Esc goes back to the pages", "{Esc}"},
                       {"pages: Esc leaves", "{Esc}"}},
                      [] { kx::PRICE(); }))
        << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_FALSE(std::filesystem::exists(root / "fuel.prn"));

    ASSERT_TRUE(h.run({{"pages", "{Enter}"},
                       {"rate: the field is full", "100.50"},
                       {"date three years back: the field is full", outside},
                       {"refusal", "{Enter}"},
                       {"date: Esc back to the rate", "{Esc}"},
                       {"rate: Esc back to the pages", "{Esc}"},
                       {"pages: Esc leaves", "{Esc}"}},
                      [] { kx::PRICE(); }))
        << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_FALSE(std::filesystem::exists(root / "fuel.prn"));
}

}  // namespace
