// The pending-bill screens of a party: its opening bills kept from the masters (added, changed,
// removed, the list left with a difference), its pending bills seen from the ledger, and the open
// hundi a payment line takes.
#include "accounts/pend.h"
#include "accounts/procs.h"
#include "runtime/vars/procs.h"
#include "screen_harness.h"
#include "shots.h"
#include "unit/accounts/settlement_fixture.h"

namespace {

using xb::Value;

// Party books with the accounts procedures registered. The helpers read the opening bills stored
// for P9001 and build the keys of a new one.
class PendScreens : public kxtest::PartyBooks {
protected:
    void SetUp() override {
        PartyBooks::SetUp();
        if (HasFatalFailure()) return;
        kx::registerAccountsProcs();
    }
    // The party's live opening bills on the sale side.
    std::vector<kxtest::Seen> openingBills(const char* alias = "btemp") const {
        // A row counts if it is not deleted, belongs to party P9001, has a BBN starting with '*'
        // and a BDE before d1. The alias lets pbtemp be read the same way.
        std::vector<kxtest::Seen> out;
        for (kxtest::Seen& s : all(alias))
            if (!s.deleted && s.text("BSC") == "P9001" && s.text("BBN")[0] == '*' && s.text("BDE") < d1)
                out.push_back(std::move(s));
        return out;
    }
    // The keys of a new opening bill up to its balance.
    static std::vector<kxtest::Answer> newBill(const std::string& amount, const std::string& balance) {
        // Enter takes the proposed series and date, and the number is always 101. The amount and
        // balance come from the caller.
        return {{"<Add bill/voucher>", "{Enter}"}, {"series: 1", "{Enter}"},
                {"number", "101{Enter}"},          {"date: the day before the year", "{Enter}"},
                {"amount", amount + "{Enter}"},    {"balance", balance + "{Enter}"}};
    }
};

// Balance 1000 and one bill of 1000 with 600 left: the list is 400 short of the balance. So the
// first Esc only warns, a key returns to the list, and the second Esc asks before accepting.
TEST_F(PendScreens, AnOpeningBillIsAddedPartPaidAndTheListLeftWithADifference) {
    kxtest::ScreenHarness h;
    auto keys = newBill("1000", "600");
    keys.push_back({"leave: differs by 400", "{Esc}"});
    keys.push_back({"another key: back to the list", "x"});
    keys.push_back({"leave again", "{Esc}"});
    keys.push_back({"accept anyway", "Y"});
    // Called by name, as the masters call it: a debtor with an opening balance of 1,000.00.
    EXPECT_TRUE(h.run(keys, [] {
        xb::callProc("PENDB", {Value::str("P9001"), Value::str("1"), Value::num(1000), Value::str("N")});
    })) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    const auto bills = openingBills();
    ASSERT_EQ(bills.size(), 1u);
    EXPECT_EQ(bills[0].text("BDE"), dayOf(-1));
    EXPECT_EQ(bills[0].text("BTI"), "1");
    EXPECT_DOUBLE_EQ(bills[0].num("BNK"), 101);
    EXPECT_DOUBLE_EQ(bills[0].num("BTOT"), 1000);
    EXPECT_DOUBLE_EQ(bills[0].num("BTOT1"), 600);
    // BTE is 1 for this part-paid bill; the next test gets 2 where the balance equals the amount.
    EXPECT_EQ(bills[0].text("BTE"), "1");
    // The 400 already paid is kept as one posting under A plus the bill's BBN, with its voucher
    // starting with x.
    const auto rows = rowsOf("A" + bills[0].text("BBN"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].num("TAT"), 400);
    EXPECT_EQ(rows[0].text("TVR")[0], 'x');
}

// Three runs on one party. First, a 1000 bill with a 1000 balance matches the balance and leaves
// on the first Esc. Then an amount of 0 removes the bill; the list differs and Q quits.
TEST_F(PendScreens, TheTotalMatchingTheBalanceLeavesAtOnceAndAnAmountOfZeroRemovesTheBill) {
    {
        kxtest::ScreenHarness h;
        auto keys = newBill("1000", "1000");
        keys.push_back({"leave: the total is the balance", "{Esc}"});
        EXPECT_TRUE(h.run(keys, [] { kx::PENDB("P9001", "1", 1000); })) << h.stoppedAt();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    }
    ASSERT_EQ(openingBills().size(), 1u);
    EXPECT_EQ(openingBills()[0].text("BTE"), "2");
    // Skip: the bills already add up to the balance, nothing is asked.
    {
        kxtest::ScreenHarness h;
        EXPECT_TRUE(h.run("", [] { kx::PENDB("P9001", "1", 1000, "N", "Y"); }));
    }
    {
        kxtest::ScreenHarness h;
        h.run({{"the bill", "{Down}{Enter}"},
               {"series", "{Enter}"},
               {"number", "{Enter}"},
               {"date", "{Enter}"},
               {"amount 0: removed", "0{Enter}"},
               {"leave: differs", "{Esc}"},
               {"quit", "Q"}},
              [] { kx::PENDB("P9001", "1", 1000); });
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    }
    EXPECT_TRUE(openingBills().empty());
}

// dayOf(3) falls inside the year, so the date is refused. After leaving and accepting, nothing is
// stored.
TEST_F(PendScreens, ABillDatedInTheYearIsRefused) {
    kxtest::ScreenHarness h;
    h.run({{"<Add bill/voucher>", "{Enter}"},
           {"series", "{Enter}"},
           {"number", "7{Enter}"},
           {"date in the year", xb::dtoc(xb::dateFromDtos(dayOf(3))) + "{Enter}"},
           {"refused", "x"},
           {"leave", "{Esc}"},
           {"accept", "Y"}},
          [] { kx::PENDB("P9001", "1", 500); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(openingBills().empty());
}

TEST_F(PendScreens, LeavingADebtorsBillsDropsItsOpeningBillsOnThePurchaseSide) {
    // The bill is put on the purchase side (pbtemp), while PENDB runs with the same second
    // argument 1 as the sale-side tests.
    bill("*000009", dayOf(-5), 300, "0", "pbtemp");
    ASSERT_EQ(openingBills("pbtemp").size(), 1u);
    kxtest::ScreenHarness h;
    h.run({{"leave", "{Esc}"}, {"accept", "Y"}}, [] { kx::PENDB("P9001", "1", 300); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(openingBills("pbtemp").empty());
}

// With the fourth argument Y, an opening voucher of 250 in series H is written to trans as -250,
// under an eight-character voucher starting with '*'.
TEST_F(PendScreens, AnOpeningHundiVoucherIsKeptInThePostings) {
    kxtest::ScreenHarness h;
    h.run({{"<Add bill/voucher>", "{Enter}"},
           {"series: H", "{Enter}"},
           {"number", "12{Enter}"},
           {"date", "{Enter}"},
           {"amount", "250{Enter}"},
           {"leave: the total is the balance", "{Esc}"}},
          [] { kx::PENDB("P9001", "1", 250, "Y"); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    const auto rows = where("trans", "TCE", "P9001");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text("TVR")[0], '*');
    EXPECT_EQ(rows[0].text("TVR").size(), 8u);
    EXPECT_DOUBLE_EQ(rows[0].num("TAT"), -250);
    EXPECT_EQ(rows[0].text("TTE"), "0");
    EXPECT_EQ(rows[0].text("VTYPE"), "H");
    EXPECT_DOUBLE_EQ(rows[0].num("IRATE"), 1);
    EXPECT_EQ(rows[0].text("TDE"), dayOf(-1));
}

// B000003 carries flag 1 and stays off the list. Esc gives exit E and no link, and F8 gives 8 and
// 0 plus the party. Three Downs and Enter pick B000002: exit O and link A plus the bill.
TEST_F(PendScreens, PendingBillsGiveTheChosenBillOrTheAction) {
    bill("B000001", dayOf(1), 100);
    bill("B000002", dayOf(2), 200);
    bill("B000003", dayOf(2), 700, "1");  // a cash bill is not listed
    struct Case {
        const char* keys;
        const char* exit;
        const char* link;
    };
    for (const Case& c : std::vector<Case>{{"{Esc}", "E", ""}, {"{F8}", "8", "0P9001"}}) {
        kxtest::ScreenHarness h;
        std::string exit, link;
        // The first argument joins the party and the cut-off date dayOf(3) into one string.
        h.run(c.keys, [&] { kx::BILLPEND("P9001" + dayOf(3), exit, link); });
        EXPECT_EQ(h.keysLeft(), 0u) << c.keys;
        EXPECT_EQ(exit, c.exit) << c.keys;
        EXPECT_EQ(link, c.link) << c.keys;
    }
    kxtest::ScreenHarness h;
    std::string exit, link;
    h.run("{Down}{Down}{Down}{Enter}", [&] { kx::BILLPEND("P9001" + dayOf(3), exit, link); });
    EXPECT_EQ(exit, "O");
    EXPECT_EQ(link, "AB000002") << "the last credit bill of the list";
    EXPECT_EQ(h.keysLeft(), 0u);
}

TEST_F(PendScreens, TheLedgerCallsThePendingBillsWithThePartyAndTheDateApart) {
    bill("B000001", dayOf(1), 100);
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    // Called by name, BILLPEND takes the party and the date as two arguments instead of one joined
    // string.
    h.run("{Esc}", [&] { xb::callProc("BILLPEND", {Value::str("P9001"), Value::str(d1)}); });
    EXPECT_EQ(h.keysLeft(), 0u);
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "PARTY P9001"));
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Select to observe sales bills detalils"));
}

TEST_F(PendScreens, APaymentLineTakesAnOpenHundi) {
    openHundi("T0000050", dayOf(1), -500);
    add("trans", {{"TVR", Value::str("T0000051")},
                  {"ENT", Value::str("001")},
                  {"TCE", Value::str("P9001")},
                  {"VTYPE", Value::str("I")},
                  {"TDE", Value::str(dayOf(2))},
                  {"TAT", Value::num(-12.5)}});
    kxtest::ScreenHarness h;
    bool linked = false;
    std::string link, key;
    double interest = 0;
    // Down and Enter take the hundi. The link comes back as T0000050001, the interest as -12.5 and
    // the key as T0000051.
    h.run("{Down}{Enter}", [&] { kx::PENDC("P9001", false, linked, link, interest, key); });
    EXPECT_EQ(h.keysLeft(), 0u);
    EXPECT_TRUE(linked);
    EXPECT_EQ(link, "T0000050001");
    EXPECT_DOUBLE_EQ(interest, -12.5);
    EXPECT_EQ(key, "T0000051");

    // Esc links nothing.
    kxtest::ScreenHarness e;
    bool none = false;
    std::string nolink;
    // New flag and link variables show that Esc leaves them unset.
    e.run("{Esc}", [&] { kx::PENDC("P9001", false, none, nolink, interest, key); });
    EXPECT_FALSE(none);
    EXPECT_TRUE(nolink.empty());
}

}  // namespace
