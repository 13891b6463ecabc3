// The by-pass settings, old bills and account maintenance driven by key scripts: digits typed into
// the grid of a sales series and saved, then removed with D; account maintenance left at either
// warning, or after PARTYTYPE, changes nothing it was not asked to; the old-bill menu left with Esc.
#include <string>
#include <vector>

#include "backoffice/accounts_maint.h"
#include "backoffice/bypass.h"
#include "backoffice/oldbills.h"
#include "core/fields.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "screen_harness.h"
#include "support/demo_firm.h"

namespace {

class MaintScreens : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        for (const char* t : {"customer", "master"}) open(t);
    }
    // The rows of master and customer as text, for "nothing changed".
    static std::vector<std::string> maintSnapshot() {
        std::vector<std::string> out;
        for (const char* t : {"master", "customer"}) {
            xb::dbSelectArea(std::string_view(t));
            xb::dbSetOrder(0);
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
                std::string line = t;
                for (int i = 1; i <= xb::fieldCount(); ++i) {
                    const xb::Value v = xb::fieldGet(i);
                    line += "|" + (v.isStr() ? v.s() : v.isNum() ? std::to_string(v.n()) : std::string("?"));
                }
                out.push_back(line + (xb::deleted() ? "*" : ""));
            }
        }
        return out;
    }
};

// Sales, series A under the bar: option 1 and 3 set to 1 and saved with PgDn; then D removes the
// row again.
TEST_F(MaintScreens, BypassDigitsTypedSavedAndRemoved) {
    {
        kxtest::ScreenHarness h;
        ASSERT_TRUE(h.run({{"screen: Sales", "{Right 4}{Enter}"},
                           {"series: the one under the bar", "{Enter}"},
                           {"remove or load defaults: neither", "{Enter}"},
                           {"grid: 1 at option 1, 0 at 2, 1 at 3, save", "101{PgDn}"},
                           {"screen menu: leave", "{Esc}"}},
                          [] { kx::JUMPER(); }));
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        EXPECT_FALSE(h.exhausted()) << h.stoppedAt();
    }
    const std::string series = kx::bypassSeriesKey("s0", "A");
    EXPECT_EQ(kx::bypassDigits(series).substr(0, 4), "1010");
    {
        kxtest::ScreenHarness h;
        ASSERT_TRUE(h.run({{"screen: Sales", "{Right 4}{Enter}"},
                           {"series: the one under the bar", "{Enter}"},
                           {"remove", "D"},
                           {"screen menu: leave", "{Esc}"}},
                          [] { kx::JUMPER(); }));
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    }
    EXPECT_EQ(kx::bypassDigits(series), std::string(kx::kBypassPositions, '0'));
}

// Anything but Y at either warning ends account maintenance; Esc leaves its menu; the old-bill menu
// left with Esc; nothing changes.
TEST_F(MaintScreens, LeavingChangesNothing) {
    const auto before = maintSnapshot();
    struct Case {
        const char* name;
        std::vector<kxtest::Answer> keys;
        bool oldBills;
    };
    const std::vector<Case> cases = {
        {"N at the backup warning", {{"backup", "N"}}, false},
        {"N at the failure warning", {{"backup", "Y"}, {"failure", "X"}}, false},
        {"Esc in the menu", {{"backup", "y"}, {"failure", "Y"}, {"menu", "{Esc}"}}, false},
        {"J not confirmed",
         {{"backup", "Y"}, {"failure", "Y"}, {"menu: J", "{Down 9}{Enter}"}, {"not Y", "N"}, {"menu", "{Esc}"}},
         false},
        {"old bills left", {{"menu", "{Esc}"}}, true},
        {"old bills: Esc in the window", {{"menu: check", "{Enter}"}, {"window", "{Esc}"}, {"menu", "{Esc}"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kxtest::ScreenHarness h;
        const bool old = c.oldBills;
        h.run(c.keys, [old] { old ? kx::CPRG7() : kx::APRG3(); });
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        EXPECT_FALSE(h.exhausted()) << h.stoppedAt();
        EXPECT_EQ(maintSnapshot(), before);
    }
}

// H waits for the party import: "Incomplete Module :IMPORTDL" until it is there.
TEST_F(MaintScreens, PartyImportRowAsksTheFile) {
    kxtest::ScreenHarness h;
    EXPECT_FALSE(h.run({{"backup", "Y"}, {"failure", "Y"}, {"menu: H", "{Down 7}{Enter}"}}, [] { kx::APRG3(); }));
    EXPECT_NE(h.dump().find("D:\\csvfiles\\*.csv"), std::string::npos) << h.dump();
    EXPECT_EQ(h.dump().find("Incomplete Module"), std::string::npos) << h.dump();
}

}  // namespace
