// The fixed bottom-charge rules driven by key scripts: the worked rule (sale bills, all series,
// party S0001, all items, all goods heads, head F) entered and stored with its codes, then
// removed with Del.
#include <string>
#include <vector>

#include "backoffice/fixcharges.h"
#include "core/fields.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "screen_harness.h"
#include "support/demo_firm.h"
#include "unit/backoffice/fixcharges_rows.h"

namespace {

class FixChargeScreens : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        for (const char* t : {"customer", "master", "fixchrg"}) open(t);
    }
};

TEST_F(FixChargeScreens, TheWorkedRuleIsStoredWithItsCodesAndRemoved) {
    size_t freight = 0;
    const auto heads = kx::fixableHeads("0");
    while (freight < heads.size() && heads[freight].first != 'F') ++freight;
    ASSERT_LT(freight, heads.size());
    kxtest::ScreenHarness h;
    ASSERT_TRUE(h.run({{"sale bills", "{Enter}"},
                       {"the list: add", "{Ins}"},
                       {"all series", "{Enter}"},
                       {"partywise (from all dealers)", "{Up 6}{Enter}"},
                       {"party code: a full field moves on", "S0001"},
                       {"all items", "{Enter}"},
                       {"all goods heads", "{Enter}"},
                       {"head F, then done", "{Down " + std::to_string(freight) + "}{Enter}{Esc}"},
                       {"confirm", "Y"},
                       {"the list: leave", "{Esc}"},
                       {"sides: leave", "{Esc}"}},
                      [] { kx::FIXBOTM(); }))
        << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_EQ(fixtest::storedRules(),
              (std::vector<std::string>{"0 1 8* 0 SHREES0001 " + kx::fixAllItems() + " ********** 3 ********** F"}));

    ASSERT_TRUE(h.run({{"sale bills", "{Enter}"},
                       {"the list: Del on the rule", "{Down}{Del}"},
                       {"confirm cancellation", "Y"},
                       {"the list: leave", "{F3}"},
                       {"sides: leave", "{Esc}"}},
                      [] { kx::FIXBOTM(); }))
        << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(fixtest::storedRules().empty());
}

// An unknown party code is refused and the field asked again; Esc then leaves nothing stored.
TEST_F(FixChargeScreens, AnUnknownPartyIsRefused) {
    kxtest::ScreenHarness h;
    EXPECT_FALSE(h.run({{"sale bills", "{Enter}"},
                        {"the list: add", "{Ins}"},
                        {"all series", "{Enter}"},
                        {"partywise", "{Up 6}{Enter}"},
                        {"party code: none such", "Q9999"}},
                       [] { kx::FIXBOTM(); }));
    EXPECT_NE(h.dump().find("Account/group code does not exist"), std::string::npos) << h.dump();
    EXPECT_TRUE(fixtest::storedRules().empty());
}

}  // namespace
