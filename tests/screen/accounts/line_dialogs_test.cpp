// The per-line dialogs of voucher entry: a line shared over cost centres (refused until fully
// shared, stored with the line's sign, left unchanged on Esc), its tax deduction, and the due dates
// of a hundi line.
#include "accounts/adjust_screen.h"
#include "accounts/procs.h"
#include "screen_harness.h"
#include "shots.h"
#include "unit/accounts/settlement_fixture.h"

namespace {

using xb::Value;

// Three areas for the cost-centre dialog: Z9001 and Z9002 with ANE1 ending in 1, and Z9003 ending
// in 0. The second test shows Z9003 refused.
class LineDialogs : public kxtest::PartyBooks {
protected:
    void SetUp() override {
        PartyBooks::SetUp();
        if (HasFatalFailure()) return;
        kx::registerAccountsProcs();
        open("area");
        open("duehundi");
        for (const auto& [code, name, flags] :
             std::vector<std::tuple<const char*, const char*, const char*>>{{"Z9001", "NORTH WING", "      1"},
                                                                            {"Z9002", "SOUTH WING", "      1"},
                                                                            {"Z9003", "A ROUTE", "      0"}})
            add("area", {{"ACE", Value::str(code)}, {"ANE", Value::str(name)}, {"ANE1", Value::str(flags)}});
    }
};

// A line of -1000 shared 600 and 300 totals 900, so F3 is refused. Raising the second share to 400
// makes 1000 and F3 keeps the shares, each stored with the line's minus sign.
TEST_F(LineDialogs, CostCentresMustShareTheWholeLineAndTakeItsSign) {
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    bool kept = false;
    h.run({{"add", "{Enter}"},
           {"centre: the field fills", "Z9001"},
           {"share", "600{Enter}"},
           {"add", "{Enter}"},
           {"centre: the field fills", "Z9002"},
           {"share", "300{Enter}"},
           {"finish: refused", "{F3}"},
           {"acknowledge", "x"},
           {"the second share", "{Down}{Down}{Enter}"},
           {"share", "400{Enter}"},
           {"finish", "{F3}"}},
          [&] { kept = kx::VCOST(3, -1000, "6"); });
    // keysLeft of 0 means every scripted key was taken; if not, stoppedAt names the prompt where
    // the run stopped.
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(kept);
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Amount  must be fully shared"));
    // Rows marked deleted are skipped, so only live shares are counted and checked in order.
    std::vector<kxtest::Seen> shares;
    for (kxtest::Seen& s : all("tbpaid2"))
        if (!s.deleted) shares.push_back(std::move(s));
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_EQ(shares[0].text("BBN0"), "Z9001");
    EXPECT_DOUBLE_EQ(shares[0].num("TAT"), -600);
    EXPECT_EQ(xb::rtrim(shares[0].text("BBN")), "1001");
    EXPECT_EQ(shares[1].text("BBN0"), "Z9002");
    EXPECT_DOUBLE_EQ(shares[1].num("TAT"), -400);
    // The first and third arguments of VCOST reach each share as BTOT1 and BTE.
    EXPECT_DOUBLE_EQ(shares[1].num("BTOT1"), 3);
    EXPECT_EQ(shares[1].text("BTE"), "6");
    EXPECT_EQ(shares[1].text("BILLCODE"), "P");
}

TEST_F(LineDialogs, AnUnknownCentreIsRefusedAndEscapeKeepsTheFormerShares) {
    add("tbpaid2", {{"BILLCODE", Value::str("P")},
                    {"BTOT1", Value::num(1)},
                    {"BBN", Value::str("1001")},
                    {"BBN0", Value::str("Z9001")},
                    {"TAT", Value::num(500)},
                    {"BTE", Value::str("6")}});
    const auto before = all("tbpaid2");
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    bool kept = true;
    // Down and Del pick the stored share; Y confirms its removal.
    h.run({{"the share", "{Down}{Del}"},
           {"remove: yes", "Y"},
           {"add", "{Enter}"},
           {"not a centre", "Z9003"},
           {"acknowledge", "x"},
           {"leave", "{Esc}"},
           {"without updation", "Y"}},
          [&] { kept = kx::VCOST(1, 500, "6"); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_FALSE(kept);
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Such truck no. does not exist"));
    const auto after = all("tbpaid2");
    // The row count and the first row's flag are as before, so the removal made in the dialog did
    // not stay.
    ASSERT_EQ(after.size(), before.size());
    EXPECT_FALSE(after[0].deleted);
    EXPECT_DOUBLE_EQ(after[0].num("TAT"), 500);
}

// Master E9001 has ODDAYS 500. VOU1 on a line of -1000 proposes the base 1000, and rate 2 proposes
// 2% of it, 20, as the deduction.
TEST_F(LineDialogs, TheDeductionIsProposedFromBaseAndRateAndAZeroOneMustBeBypassed) {
    add("master", {{"MCE", Value::str("E9001")}, {"MNE", Value::str("CONTRACT CHARGES")}, {"ODDAYS", Value::num(500)}});
    kxtest::ScreenHarness h;
    kx::Deduction d;
    bool done = false;
    // Enter accepts what each prompt proposes; the keys give the party P9001, the number 77 and
    // the rate 2.
    h.run({{"party", "P9001"},
           {"series", "{Enter}"},
           {"number", "77{Enter}"},
           {"date", "{Enter}"},
           {"base: the line, sign reversed", "{Enter}"},
           {"rate", "2{Enter}"},
           {"deducted: proposed", "{Enter}"},
           {"confirm", "Y"}},
          [&] { done = kx::VOU1("E9001", -1000, true, d); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(done);
    EXPECT_EQ(d.party, "P9001");
    // Base and deduction come back positive although the line is negative.
    EXPECT_DOUBLE_EQ(d.base, 1000);
    EXPECT_DOUBLE_EQ(d.number, 77);
    EXPECT_DOUBLE_EQ(d.deducted, 20);

    // Past the threshold already recorded for the party, a deduction of 0 is asked again until
    // bypassed.
    add("trans", {{"TVR", Value::str("T0000090")},
                  {"ENT", Value::str("001")},
                  {"TCE", Value::str("E9001")},
                  {"EBSC", Value::str("P9001")},
                  {"ETAT", Value::num(600)}});
    // This run uses a fresh harness and Deduction. N to the bypass prompt brings the deduction
    // field back, and Y then lets 0 through.
    kxtest::ScreenHarness z;
    kxtest::KeyRecorder rec(z.term());
    kx::Deduction nil;
    z.run({{"party", "P9001"},
           {"series", "{Enter}"},
           {"number", "{Enter}"},
           {"date", "{Enter}"},
           {"base", "{Enter}"},
           {"rate 0", "{Enter}"},
           {"deducted 0", "{Enter}"},
           {"not bypassed", "N"},
           {"deducted 0 again", "{Enter}"},
           {"bypassed", "Y"},
           {"confirm", "Y"}},
          [&] { done = kx::VOU1("E9001", -1000, true, nil); });
    EXPECT_EQ(z.keysLeft(), 0u) << z.stoppedAt();
    EXPECT_TRUE(done);
    // Once bypassed, the deduction stays at 0.
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "TDS should be applicable,<Y>=To bypass anyway"));
    EXPECT_DOUBLE_EQ(nil.deducted, 0);
}

// The party of a deduction found by the letters of its name (the list of the parties opens at
// the first name they begin) or by its user code.
TEST_F(LineDialogs, TheDeductionsPartyIsFoundByLettersOrUserCode) {
    add("master", {{"MCE", Value::str("E9001")}, {"MNE", Value::str("CONTRACT CHARGES")}});
    // userCode gives P9001 the code JOM; the test stops if it can't.
    ASSERT_TRUE(userCode("P9001", "JOM"));
    struct Case {
        const char* label;
        std::vector<kxtest::Answer> party;
    } cases[] = {
        {"letters of its name", {{"party: letters", "PAR{Enter}"}, {"list: the first match", "{Enter}"}}},
        {"its user code", {{"party: user code", "JOM{Enter}"}}},
    };
    // Each case gets its own harness, recorder and Deduction, and SCOPED_TRACE tags any failure
    // with the case's label.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        kxtest::ScreenHarness h;
        kxtest::KeyRecorder rec(h.term());
        kx::Deduction d;
        bool done = false;
        std::vector<kxtest::Answer> keys = c.party;
        // Only the party keys differ; the rest of the dialog is keyed the same way for both cases.
        keys.insert(keys.end(), {{"series", "{Enter}"},
                                 {"number", "77{Enter}"},
                                 {"date", "{Enter}"},
                                 {"base", "{Enter}"},
                                 {"rate", "2{Enter}"},
                                 {"deducted", "{Enter}"},
                                 {"confirm", "Y"}});
        h.run(keys, [&] { done = kx::VOU1("E9001", -1000, true, d); });
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        EXPECT_TRUE(done);
        // Neither way of naming the party may show the refusal of an unknown code.
        EXPECT_FALSE(kxtest::shownAtAKey(rec, "Not a valid Dalal code:"));
        EXPECT_EQ(d.party, "P9001");
    }
}

// Voucher date 20241115: the first due date is proposed as that date and the second two months on,
// 20250115. Cancelling the first leaves only 20250115 under TVRN T0000001001.
TEST_F(LineDialogs, HundiDueDatesAreProposedTwoMonthsOn) {
    kxtest::ScreenHarness h;
    h.run({{"add", "{Enter}"},
           {"due: the voucher date", "{Enter}"},
           {"rate", "2{Enter}"},
           {"add", "{Enter}"},
           {"due: two months on", "{Enter}"},
           {"rate", "{Enter}"},
           {"the first", "{Down}{Del}"},
           {"cancel it", "Y"},
           {"leave", "{Esc}"}},
          [&] { kx::PRATIO3("T0000001001", "20241115"); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    const auto rows = where("duehundi", "TVRN", "T0000001001");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text("DUEDT"), "20250115");
}

}  // namespace
