// The common change typed as the grid calls it by name: a rate for all the lines, a refusal for a
// user without the rate right, and Esc in the list leaving the lines as they were.
#include <gtest/gtest.h>

#include <string>

#include "runtime/vars/procs.h"
#include "sales/lines.h"
#include "sales_fixture.h"

namespace {

using kxtest::SalesScreen;
using xb::Value;

class CommonChangeScreen : public SalesScreen {
protected:
    void SetUp() override {
        SalesScreen::SetUp();
        if (HasFatalFailure()) return;
        startBill("S0001", "0");
        kx::rs::SBBN.set(Value::str("0000001"));
        kx::rs::Z_RATE.set(Value::str("Y"));
        xb::dbSelectArea("tbill");
        xb::dbZap();
        workLine("0000001", "001", "00004", 3, 450);
        workLine("0000001", "002", "00003", 2, 1200);
    }
    void change(const std::vector<kxtest::Answer>& script) {
        EXPECT_TRUE(h.run(script, [] { xb::callProc("COMMCH", {}); })) << h.stoppedAt() << "\n" << h.dump();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    }
    static std::vector<double> amounts() {
        std::vector<double> out;
        for (uint32_t r : kx::billLines()) {
            xb::dbSelectArea("tbill");
            xb::dbGoTo(r);
            out.push_back(kx::fnum("BAT"));
        }
        return out;
    }
};

TEST_F(CommonChangeScreen, OneRateForAllTheLines) {
    change({{"head: Rate", "{Enter}"},
            {"rate unit: first", "{Enter}"},
            {"rate", "500{Enter}"},
            {"lines: all", "A"},
            {"confirm", "Y"}});
    EXPECT_TRUE(shown("Pickup head for common change,To select="));
    EXPECT_EQ(amounts(), (std::vector<double>{1500, 1000}));
}

TEST_F(CommonChangeScreen, RefusalsAndEscLeaveTheLines) {
    kx::rs::Z_RATE.set(Value::str(""));
    change({{"head: Rate", "{Enter}"}, {"refusal", "{Enter}"}});
    EXPECT_TRUE(shown("Un-authorised handling"));
    kx::rs::Z_RATE.set(Value::str("Y"));
    change({{"head: Rate", "{Enter}"}, {"rate unit: first", "{Enter}"}, {"rate", "500{Enter}"}, {"lines", "{Esc}"}});
    EXPECT_EQ(amounts(), (std::vector<double>{1350, 2400}));
}

}  // namespace
