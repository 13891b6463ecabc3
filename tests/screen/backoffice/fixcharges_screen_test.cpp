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

// Fixture over the demo firm with the customer, master and fixchrg tables open, which the rule
// screen reads and writes.
class FixChargeScreens : public kxtest::DemoFirm {
protected:
    // Returning on a fatal failure in the demo firm's setup keeps the tables from being opened on
    // a broken firm.
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        for (const char* t : {"customer", "master", "fixchrg"}) open(t);
    }
};

// Works out how far down the head list head 'F' sits, so the script can press Down that many
// times: if 'F' were the third head, freight would be 2 and the keys "{Down 2}{Enter}".
TEST_F(FixChargeScreens, TheWorkedRuleIsStoredWithItsCodesAndRemoved) {
    size_t freight = 0;
    const auto heads = kx::fixableHeads("0");
    while (freight < heads.size() && heads[freight].first != 'F') ++freight;
    // Stops the test if no head 'F' is found, since the Down count would then be out of range.
    ASSERT_LT(freight, heads.size());
    kxtest::ScreenHarness h;
    // "{Up 6}" on the dealer question lands on partywise, and the party code is typed without
    // Enter because a full field moves on by itself.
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
    // The all-items part of the stored rule comes from fixAllItems(), because its code differs by
    // edition.
    EXPECT_EQ(fixtest::storedRules(),
              (std::vector<std::string>{"0 1 8* 0 SHREES0001 " + kx::fixAllItems() + " ********** 3 ********** F"}));

    // Runs again on the same harness: Down puts the bar on the stored rule, Del with Y cancels it,
    // and F3 leaves the list.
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

// An unknown party, item or goods-head code is refused and the field asked again; Esc at the
// series list goes back to the series question: nothing is stored.
TEST_F(FixChargeScreens, BadInputLeavesNoRule) {
    // The number of Ups to the item-wise choice depends on the edition: 6 when fixAllItems() is
    // "6", otherwise 4.
    const std::string products = kx::fixAllItems() == "6" ? "{Up 6}{Enter}" : "{Up 4}{Enter}";
    const std::vector<kxtest::Answer> toParty = {
        {"sale bills", "{Enter}"}, {"the list: add", "{Ins}"}, {"all series", "{Enter}"}};
    const std::vector<kxtest::Answer> toItem = {
        {"sale bills", "{Enter}"}, {"the list: add", "{Ins}"}, {"all series", "{Enter}"}, {"all dealers", "{Enter}"}};
    // Takes the first script by value, so every case gets its own copy with the second appended.
    auto then = [](std::vector<kxtest::Answer> a, const std::vector<kxtest::Answer>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* what;
        std::vector<kxtest::Answer> keys;
        const char* refusal;
    };
    // Each script ends at a refused input with the screen still waiting, so the run is expected to
    // return false and the refusal text must be on screen.
    const Case cases[] = {
        {"unknown party", then(toParty, {{"partywise", "{Up 6}{Enter}"}, {"party code: none such", "Q9999"}}),
         "Account/group code does not exist"},
        {"unknown item", then(toItem, {{"products", products}, {"item code: none such", "Q9999"}}),
         "Item/group code does not exist"},
        {"unknown goods head",
         then(toItem, {{"all items", "{Enter}"}, {"goods heads", "{Up 3}{Enter}"}, {"head: none such", "Q9999"}}),
         "Account/group code does not exist"},
        {"Esc at the series list",
         {{"sale bills", "{Enter}"},
          {"the list: add", "{Ins}"},
          {"selective", "{Up}{Enter}"},
          {"series: Esc", "{Esc}"}},
         "Series of the rule"},
    };
    for (const Case& c : cases) {
        kxtest::ScreenHarness h;
        EXPECT_FALSE(h.run(c.keys, [] { kx::FIXBOTM(); })) << c.what;
        EXPECT_NE(h.dump().find(c.refusal), std::string::npos) << c.what << h.dump();
        EXPECT_TRUE(fixtest::storedRules().empty()) << c.what;
    }
}

// Esc at any field of a new rule, or at a code list, goes back a field at a time and out of the
// screen: no rule is stored. The cases type the worked rule up to a field, then Esc.
TEST_F(FixChargeScreens, EscAtAnyFieldOrListLeavesNoRule) {
    // The edition decides how many Ups reach the group-1 wise choice below.
    const bool editionA = kx::fixAllItems() == "6";
    const std::vector<kxtest::Answer> rule = {{"the list: add", "{Ins}"},
                                              {"all series", "{Enter}"},
                                              {"partywise", "{Up 6}{Enter}"},
                                              {"party code", "S0001"},
                                              {"all items", "{Enter}"},
                                              {"all goods heads", "{Enter}"},
                                              {"the first head, then done", "{Enter}{Esc}"}};
    struct Case {
        std::string what;
        std::vector<kxtest::Answer> keys;
    };
    std::vector<Case> cases;
    // Case k types the first k answers of the rule and then Escs out; long(k) matches the
    // iterator's signed offset.
    for (size_t k = 1; k <= rule.size(); ++k)
        cases.push_back({"Esc after " + rule[k - 1].label, {rule.begin(), rule.begin() + long(k)}});
    cases.push_back(
        {"Esc at the series list", {rule[0], {"selective", "{Up}{Enter}"}, {"series list: Esc", "{F1}{Esc}"}}});
    cases.push_back({"Esc at the state's code", {rule[0], rule[1], {"state", "{Up 3}{Enter}"}}});
    cases.push_back(
        {"Esc at the item group's code",
         {rule[0], rule[1], rule[2], rule[3], {"group-1 wise", editionA ? "{Up 5}{Enter}" : "{Up 3}{Enter}"}}});
    // Twenty Escs are sent so that each case, wherever it stopped, backs out field by field and
    // the run ends, which is what EXPECT_TRUE on run checks.
    std::string escOut;
    for (int i = 0; i < 20; ++i) escOut += "{Esc}";
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // "sale bills" goes in front of every case, because the rule scripts start at the list.
        c.keys.insert(c.keys.begin(), {"sale bills", "{Enter}"});
        c.keys.push_back({"Esc, field by field out of the screen", escOut});
        kxtest::ScreenHarness h;
        EXPECT_TRUE(h.run(c.keys, [] { kx::FIXBOTM(); })) << h.stoppedAt() << h.dump();
        EXPECT_TRUE(fixtest::storedRules().empty());
    }
}

}  // namespace
