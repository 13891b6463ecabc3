// The interest sheets by key script: a cash sheet of a buyer's late bill added through the bill
// pick and stored with its voucher; the cash account refused as a buyer; Del with Y reversing the
// sheet's voucher.
#include <gtest/gtest.h>

#include <string>

#include "accounts/shots.h"
#include "backoffice/interest.h"
#include "core/locking.h"
#include "masters/rates.h"
#include "screen_harness.h"
#include "ui_fixture.h"
#include "unit/accounts/settlement_fixture.h"

namespace {

using xb::Value;

class InterestSheetScreen : public kxtest::PartyBooks {
protected:
    void SetUp() override {
        PartyBooks::SetUp();
        if (HasFatalFailure()) return;
        open("irate");
        for (const char* t : {"ihtemp", "ibtemp", "ibills"}) open(t);
        add("master", {{"MCE", Value::str("E9001")}, {"MNE", Value::str("INTEREST")}});
        bill("0009001", d1, 10000);
        kx::RateSlab s;
        s.party = "P9001", s.from = d1, s.rate = 18, s.grace = 30, s.account = "E9001", s.ledger = "1";
        ASSERT_TRUE(kx::storeSlab(s));
    }
    static std::vector<kxtest::Answer> addSheet(const std::string& buyer) {
        return {{"date: today", "{Enter}"},
                {"sheets: add", "{Enter}"},
                {"series", "A"},
                {"number: the next", "{Enter}"},
                {"buyer", buyer + "{Enter}"}};
    }
};

TEST_F(InterestSheetScreen, ACashSheetOfAPickedBillThenDel) {
    kxtest::ScreenHarness h;
    std::vector<kxtest::Answer> keys = addSheet("P9001");
    keys.insert(keys.end(), {{"bills: add", "{Enter}"},
                             {"the window: mark the bill, proceed", "{Enter}G"},
                             {"bills: finish", "{F3}"},
                             {"mode: cash", "{Enter}"},
                             {"confirm", "{Enter}"},
                             {"sheets: leave", "{Esc}"}});
    ASSERT_TRUE(h.run(keys, [] { kx::AIPRG7(); })) << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    const auto sheets = where("ihtemp", "BSC", "P9001");
    ASSERT_EQ(sheets.size(), 1u) << h.dump();
    EXPECT_EQ(sheets[0].text("MODE"), "0");
    EXPECT_GT(sheets[0].num("ITOT"), 0);
    EXPECT_DOUBLE_EQ(sheets[0].num("BTOT"), 10000);
    const std::string tvr = sheets[0].text("TVR");
    EXPECT_EQ(where("trans", "TVR", tvr).size(), 3u);
    EXPECT_EQ(header("0009001").text("BTE"), "0");

    // F7: the sheets of series B only, then all again.
    const auto listed = [](const kxtest::KeyRecorder& r) {
        for (const std::string& row : r.shots.back().rows)
            if (row.find("PARTY P9001") != std::string::npos) return true;
        return false;
    };
    for (const auto& [select, shown] : {std::pair{std::string("{Down}{Enter}B{Enter}"), false},
                                        std::pair{std::string("{Down}{Down}{Down}{Enter}"), true}}) {
        kxtest::ScreenHarness sel;
        kxtest::KeyRecorder rec(sel.term());
        ASSERT_TRUE(sel.run({{"date: today", "{Enter}"},
                             {"sheets: selective", "{F7}"},
                             {"the selection", select},
                             {"sheets: leave", "{Esc}"}},
                            [] { kx::AIPRG7(); }))
            << sel.stoppedAt() << sel.dump();
        EXPECT_EQ(listed(rec), shown) << select;
    }

    kxtest::ScreenHarness del;
    ASSERT_TRUE(del.run({{"date: today", "{Enter}"},
                         {"sheets: the sheet", "{Down}{Del}"},
                         {"confirm", "Y"},
                         {"sheets: leave", "{Esc}"}},
                        [] { kx::AIPRG7(); }))
        << del.stoppedAt() << del.dump();
    EXPECT_TRUE(where("ihtemp", "BSC", "P9001").empty());
    EXPECT_TRUE(where("trans", "TVR", tvr).empty());
    EXPECT_DOUBLE_EQ(header("0009001").num("BTOT1"), 10000);
}

TEST_F(InterestSheetScreen, CashIsNoBuyer) {
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    std::vector<kxtest::Answer> keys = addSheet("ACASH");
    keys.insert(keys.end(), {{"the refusal", "x"},
                             {"buyer: back", "{Esc}"},
                             {"number: back", "{Esc}"},
                             {"series: back", "{Esc}"},
                             {"sheets: leave", "{Esc}"}});
    h.run(keys, [] { kx::AIPRG7(); });
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Cash in hand can't be a buyer"));
    EXPECT_TRUE(all("ihtemp").empty() || where("ihtemp", "BSC", "ACASH").empty());
}

}  // namespace
