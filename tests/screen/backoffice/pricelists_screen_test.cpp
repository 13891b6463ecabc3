// The fuel ready-reckoner's questions driven by key scripts: no pages, no rate and a date outside
// the year are refused and asked again; Esc leaves without printing.
#include <filesystem>
#include <iostream>
#include <string>

#include "backoffice/pricelists.h"
#include "core/libstate.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "runtime/value/dates.h"
#include "screen_harness.h"
#include "support/demo_firm.h"
#include "unit/backoffice/format_lines.h"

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

namespace {

// The item price list (Products > "B.Print/View") and the dealer list (Accounts > "C.View/Print")
// driven by key scripts, viewed on the screen.
class ListScreens : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        for (const char* t : {"crforms", "chforms", "cvforms"})
            if (xb::areaOf(t) == 0) open(t);
    }
    // The rows of the screen from row 3 down to the first blank one.
    static std::vector<std::string> shown(const kxtest::ScreenHarness& h) {
        std::vector<std::string> out;
        for (int r = 3; r < 23 && !h.row(r).empty(); ++r) out.push_back(h.row(r));
        return out;
    }
    // The price list of every item in name order, prices raised 10%, up to the viewer.
    static std::vector<kxtest::Answer> priceListKeys() {
        return {{"items selection", "{Enter}"},          {"every item", "A"},
                {"sort keys: alphabetic", "{Enter}"},    {"sort keys: end", "{Esc}"},
                {"output: view", "{Down}{Down}{Enter}"}, {"conversion factor", "10{Enter}"}};
    }
};

TEST_F(ListScreens, ThePriceListIsViewedWithItsRaisedPrices) {
    designertest::writeFormat("018A", "'P'+H003", "TRIM(C002)+' '+ALLTRIM(C016)", "'T'");
    kxtest::ScreenHarness h;
    EXPECT_FALSE(h.run(priceListKeys(), [] { kx::AIPRG4(); }));
    EXPECT_EQ(shown(h), (std::vector<std::string>{"P1", "LAPTOP 14 INCH 46200.00", "LED MONITOR 24 INCH 10780.00",
                                                  "OPTICAL MOUSE 495.00", "WIRELESS KEYBOARD 1375.00", "T"}))
        << h.dump();
}

// The item list the price list opens starts its own item selection: the item texts and lists
// chosen before it (ITEM_S and the like) are emptied as it opens, the other criteria (a name
// pattern) stay and narrow the list. F7 in the item list chooses a selection that the list and
// then the price list follow.
TEST_F(ListScreens, ThePriceListFollowsTheSelectionOfItsItemList) {
    designertest::writeFormat("018A", "'P'", "TRIM(C002)", "'T'");
    const std::vector<std::string> all = {"P",
                                          "LAPTOP 14 INCH",
                                          "LED MONITOR 24 INCH",
                                          "OPTICAL MOUSE",
                                          "WIRELESS KEYBOARD",
                                          "T"},
                                   pattern = {"P", "LED MONITOR 24 INCH", "OPTICAL MOUSE", "T"};
    struct Case {
        const char* what;
        const char* var;  // set before the price list opens ("" none)
        const char* value;
        std::vector<kxtest::Answer> inList;  // keys typed in the item list before A
        std::vector<std::string> want;
    };
    const std::vector<Case> cases = {
        {"items listed before: emptied by the item list", "ITEM_S", "00003", {}, all},
        {"a pattern before: kept", "PAT_S", "MO", {}, pattern},
        {"a pattern by F7 of the item list",
         "",
         "",
         {{"item list: selective", "{F7}"},
          {"criteria: pattern search",
           "{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Enter}"},
          {"pattern", "MO{Enter}"},
          {"criteria: end", "{Esc}"}},
         pattern},
    };
    const auto clear = [] {
        for (const char* v : {"ITEM_S", "PAT_S"}) xb::assignMemvar(v, xb::Value::str(""));
    };
    for (const Case& c : cases) {
        clear();
        if (*c.var) xb::assignMemvar(c.var, xb::Value::str(c.value));
        std::vector<kxtest::Answer> keys = {{"items selection", "{Enter}"}};
        keys.insert(keys.end(), c.inList.begin(), c.inList.end());
        const std::vector<kxtest::Answer> rest = priceListKeys();
        keys.insert(keys.end(), rest.begin() + 1, rest.end());
        kxtest::ScreenHarness h;
        EXPECT_FALSE(h.run(keys, [] { kx::AIPRG4(); })) << c.what;
        EXPECT_EQ(shown(h), c.want) << c.what << "\n" << h.stoppedAt() << h.dump();
    }
    clear();
}

// Esc at the choice of items or of the sort keys: nothing is printed.
TEST_F(ListScreens, ThePriceListLeavesOnEsc) {
    designertest::writeFormat("018A", "'P'+H003", "TRIM(C002)", "'T'");
    kxtest::ScreenHarness esc;
    EXPECT_TRUE(esc.run({{"items: Esc", "{Esc}"}}, [] { kx::AIPRG4(); })) << esc.stoppedAt();
    EXPECT_TRUE(esc.run({{"items selection", "{Enter}"}, {"every item", "A"}, {"sort keys: none", "{Esc}"}},
                        [] { kx::AIPRG4(); }))
        << esc.stoppedAt() << esc.dump();
    EXPECT_TRUE(esc.run({{"items selection", "{Enter}"}, {"the item list: Esc", "{Esc}"}}, [] { kx::AIPRG4(); }))
        << esc.stoppedAt() << esc.dump();
    EXPECT_EQ(esc.dump().find("File View"), std::string::npos) << esc.dump();
}

// Without a user format of the dealer list the built-in list runs: a starting letter that is no
// letter or digit is refused, the accounts from "S" on are viewed under the list's title.
TEST_F(ListScreens, TheBuiltInDealerListRefusesABadLetterAndIsViewed) {
    kxtest::ScreenHarness h;
    EXPECT_FALSE(h.run({{"kind: group-wise", "{Enter}"},
                        {"accounts: all", "A"},
                        {"starting alphabet: a sign", "*"},
                        {"refusal", "{Enter}"},
                        {"starting alphabet", "S"},
                        {"paper: view", "N"}},
                       [] { kx::MCPRG4(); }));
    EXPECT_NE(h.dump().find("Dealer's List:Schedule wise:"), std::string::npos) << h.dump();
    EXPECT_NE(h.dump().find("SHREE GANESH STORES"), std::string::npos) << h.dump();
    EXPECT_EQ(h.dump().find("DECCAN SUPPLIERS"), std::string::npos) << h.dump();
    kxtest::ScreenHarness refused;
    EXPECT_FALSE(
        refused.run({{"kind: group-wise", "{Enter}"}, {"accounts: all", "A"}, {"starting alphabet: a sign", "*"}},
                    [] { kx::MCPRG4(); }));
    EXPECT_NE(refused.dump().find("only ALPHABETS+NUMERALS permissible"), std::string::npos) << refused.dump();
}

// Client variant "k" of edition K asks for its pre-printed stationery in place of the paper size;
// N still views the list.
TEST_F(ListScreens, TheVariantAsksForItsPrePrintedList) {
    struct Case {
        const char *edition, *variant;
        bool prePrinted;
    };
    const xb::Value edition = kx::rs::MVL.get(), variant = kx::rs::MVLX.get();
    for (const Case& c : {Case{"K", "k", true}, Case{"K", "K", false}, Case{"A", "k", false}}) {
        kx::rs::MVL.set(xb::Value::str(c.edition));
        kx::rs::MVLX.set(xb::Value::str(c.variant));
        kxtest::ScreenHarness h;
        EXPECT_FALSE(h.run({{"kind: group-wise", "{Enter}"}, {"accounts: all", "A"}, {"starting alphabet", "S"}},
                           [] { kx::MCPRG4(); }));
        const std::string screen = h.dump();
        EXPECT_EQ(screen.find("Press <Y> for pre-printed list") != std::string::npos, c.prePrinted)
            << c.edition << c.variant << screen;
        EXPECT_EQ(screen.find("Set 12\"X10\" paper") == std::string::npos, c.prePrinted) << screen;
        kxtest::ScreenHarness viewed;
        EXPECT_FALSE(viewed.run(
            {{"kind: group-wise", "{Enter}"}, {"accounts: all", "A"}, {"starting alphabet", "S"}, {"view", "N"}},
            [] { kx::MCPRG4(); }));
        EXPECT_NE(viewed.dump().find("SHREE GANESH STORES"), std::string::npos) << viewed.dump();
    }
    kx::rs::MVL.set(edition);
    kx::rs::MVLX.set(variant);
}

}  // namespace
