// The interest sheets by key script: a cash sheet of a buyer's late bill added through the bill
// pick and stored with its voucher; the cash account refused as a buyer; Del with Y reversing the
// sheet's voucher.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/shots.h"
#include "backoffice/interest.h"
#include "core/locking.h"
#include "masters/rates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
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
    // A cash sheet of the buyer's first unpaid bill, stored; the list left.
    static std::vector<kxtest::Answer> cashSheet(const std::string& buyer) {
        std::vector<kxtest::Answer> keys = addSheet(buyer);
        keys.insert(keys.end(), {{"bills: add", "{Enter}"},
                                 {"the window: mark the bill, proceed", "{Enter}G"},
                                 {"bills: finish", "{F3}"},
                                 {"mode: cash", "{Enter}"},
                                 {"confirm", "{Enter}"},
                                 {"sheets: leave", "{Esc}"}});
        return keys;
    }
};

TEST_F(InterestSheetScreen, ACashSheetOfAPickedBillThenDel) {
    kxtest::ScreenHarness h;
    ASSERT_TRUE(h.run(cashSheet("P9001"), [] { kx::AIPRG7(); })) << h.stoppedAt() << h.dump();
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

// The voucher number of a sheet: a number another voucher of the series holds is asked about
// (any key but Y asks the number again); accepted with Y, the save still moves it on to the next
// free number and says so, so two vouchers never share a number.
TEST_F(InterestSheetScreen, AUsedVoucherNumberIsAskedAboutAndMovedAtTheSave) {
    bill("0009002", d1, 5000);
    kxtest::ScreenHarness first;
    ASSERT_TRUE(first.run(cashSheet("P9001"), [] { kx::AIPRG7(); })) << first.stoppedAt() << first.dump();
    const auto sheets = where("ihtemp", "BSC", "P9001");
    ASSERT_EQ(sheets.size(), 1u) << first.dump();
    const auto lines = where("trans", "TVR", sheets[0].text("TVR"));
    ASSERT_FALSE(lines.empty());
    const std::string used = xb::alltrim(xb::strNum(lines[0].num("VNO"), 10, 0));

    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    ASSERT_TRUE(h.run({{"date: today", "{Enter}"},
                       {"sheets: add", "{Enter}"},
                       {"series", "A"},
                       {"number: the used one", "{Ctrl-Y}" + used + "{Enter}"},
                       {"the question: not Y", "N"},
                       {"number: asked again", "{Ctrl-Y}" + used + "{Enter}"},
                       {"the question: Y", "Y"},
                       {"buyer", "P9001{Enter}"},
                       {"bills: add", "{Enter}"},
                       {"the window: mark the bill left, proceed", "{Enter}G"},
                       {"bills: finish", "{F3}"},
                       {"mode: cash", "{Enter}"},
                       {"confirm", "{Enter}"},
                       {"the number moved", "{Enter}"},
                       {"sheets: leave", "{Esc}"}},
                      [] { kx::AIPRG7(); }))
        << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    int asked = 0;
    for (const auto& shot : rec.shots)
        for (const std::string& row : shot.rows)
            if (row.find(" voucher no. already specified on ") != std::string::npos &&
                row.find(":Press <Y> to accept anyway") != std::string::npos)
                ++asked;
    EXPECT_GE(asked, 2) << "asked at each of the two answers";
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Voucher saved as no. A-"));
    const auto both = where("ihtemp", "BSC", "P9001");
    ASSERT_EQ(both.size(), 2u);
    const std::string second = both[0].text("TVR") == sheets[0].text("TVR") ? both[1].text("TVR") : both[0].text("TVR");
    const auto posted = where("trans", "TVR", second);
    ASSERT_FALSE(posted.empty());
    EXPECT_NE(xb::alltrim(xb::strNum(posted[0].num("VNO"), 10, 0)), used);
}

// The slab screen called for an entry type and a party (OPT2, MBSC): only the party's marked
// slabs of that type are listed, the exit line reads "<ESC>=To Proceed", a new slab takes the
// caller's type without asking it, and the list comes back with its bar on the slab stored.
TEST_F(InterestSheetScreen, TheSlabScreenCalledForAnEntryTypeComesBackOnTheSlabStored) {
    kx::RateSlab debit;
    // Of the same start date as a new slab, it comes first in the list, the later one after it:
    // the list opens on the first, and must come back on the new one between them.
    debit.party = "P9001", debit.kind = "1", debit.rate = 12, debit.account = "E9001";
    ASSERT_TRUE(kx::storeSlab(debit));
    kx::RateSlab later = debit;
    later.from = dayOf(10), later.rate = 11;
    ASSERT_TRUE(kx::storeSlab(later));
    xb::setPublic("OPT2", Value::str("1"));
    xb::setPublic("MBSC", Value::str("P9001"));
    {
        kxtest::ScreenHarness h;
        EXPECT_FALSE(h.run("", [] { kx::CPRG6A(true, true); }));
        EXPECT_NE(h.dump().find("<ESC>=To Proceed"), std::string::npos) << h.dump();
        EXPECT_NE(h.dump().find(" 12.00"), std::string::npos) << h.dump();
        EXPECT_EQ(h.dump().find(" 18.00"), std::string::npos) << "the credits slab is not listed";
    }
    kxtest::ScreenHarness h;
    // The script ends on the list, which waits.
    EXPECT_FALSE(h.run({{"list: add", "{Home}{Enter}"},
                        {"party wise", "{Enter}"},
                        {"party", "P9001{Enter}"},
                        {"rate", "{Ctrl-Y}15{Enter}"},
                        {"start date, amount", "{Enter}{Enter}"},
                        {"after days: 45", "{Ctrl-Y}45{Enter}"},
                        {"days in the year", "{Enter}"},
                        {"interest a/c", "{Ctrl-Y}E9001{Enter}"},
                        {"ledger: no, grace", "{Enter}{Enter}"}},
                       [] { kx::CPRG6A(true, true); }))
        << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << h.dump();
    const std::vector<kx::RateSlab> slabs = kx::slabsOf("P9001");
    int stored = 0;
    for (const kx::RateSlab& s : slabs)
        if (s.after == 45) {
            ++stored;
            EXPECT_EQ(s.kind, "1");
            EXPECT_DOUBLE_EQ(s.rate, 15);
        }
    EXPECT_EQ(stored, 1) << h.dump();
    int barRow = -1, otherRow = -1;
    for (int r = 0; r < 25; ++r) {
        if (h.row(r).find(" 15.00") != std::string::npos) barRow = r;
        if (h.row(r).find(" 11.00") != std::string::npos) otherRow = r;
    }
    ASSERT_GE(barRow, 0) << h.dump();
    ASSERT_GE(otherRow, 0) << h.dump();
    EXPECT_LT(barRow, otherRow) << h.dump();
    const int col = int(h.row(barRow).find(" 15.00")) + 1;
    EXPECT_NE(h.attr(barRow, col), h.attr(otherRow, col)) << "the bar is on the slab stored";
    EXPECT_EQ(h.attr(barRow, col), h.attr(barRow, 2));
}

}  // namespace
