// The voucher entry of a party settled bill by bill: the bill window opens after the amount,
// takes the line's amount on the bill and gives the entry screen back when it closes.
#include <algorithm>

#include "accounts/procs.h"
#include "accounts/ventry.h"
#include "entry_fixture.h"
#include "masters/party.h"
#include "screen_harness.h"

namespace {

using xb::Value;

class VoucherBills : public kxtest::EntryBooks {
protected:
    void SetUp() override {
        EntryBooks::SetUp();
        if (HasFatalFailure()) return;
        add("master", {{"MCE", Value::str("P9002")},
                       {"MNE", Value::str("BILLWISE PARTY")},
                       {"VREF", Value::str("0")},
                       {"MOB", Value::num(0)},
                       {"MCB", Value::num(0)}});
        bill("B000001", dayOf(0), 1000, "0", "btemp", "P9002");
    }
    // The party P9003 kept bill-wise with differences, with its bill B000002 of 1000.00, and the
    // firm's discount heads (defined once when it has none).
    kx::DiscountHeads partyWithDifferences() {
        open("customer");
        if (!kx::discountHeads().defined()) kx::storeDiscountHeads({"E0003", "E0002", "E0003", "E0002"});
        add("master",
            {{"MCE", Value::str("P9003")}, {"MNE", Value::str("PARTY WITH DIFFERENCES")}, {"VREF", Value::str("2")}});
        bill("B000002", dayOf(0), 1000, "0", "btemp", "P9003");
        return kx::discountHeads();
    }
    // A receipt line of 400.00 (or the amount given) from the party (or the account given) up to
    // the bill taken in the window.
    static std::vector<kxtest::Answer> pickedLine(const std::string& account = "P9002",
                                                  const std::string& amount = "400") {
        return {{"date: today", "{Enter}"},
                {"series", "{Enter}"},
                {"the list: <Add Voucher>", "{Enter}"},
                {"account: the field fills", account},
                {"credit", "{Enter}"},
                {"amount", amount + "{Enter}"},
                {"the bill in the window", "{Enter}"},
                {"the amount on the bill", "{Enter}"},
                {"proceed: Yes", "{Enter}"}};
    }
    // The same line saved as a cash receipt, back at the date.
    static std::vector<kxtest::Answer> savedLine(const std::string& account = "P9002",
                                                 const std::string& amount = "400") {
        auto keys = pickedLine(account, amount);
        keys.push_back({"narration", "RECEIVED{Enter}"});
        keys.push_back({"blank account: finish", "{Enter}"});
        keys.push_back({"Diff: YES, a cash voucher", "{Enter}"});
        keys.push_back({"voucher type: as its lines make it", "{Enter}"});
        keys.push_back({"date: leave", "{Esc}"});
        return keys;
    }
};

TEST_F(VoucherBills, TheWindowTakesTheBillAndGivesTheScreenBack) {
    kxtest::ScreenHarness h;
    h.run(pickedLine(), [] { kx::KTPRG1(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    // Waiting for the narration: the entry screen, not the window, is on show.
    const std::string screen = h.dump();
    EXPECT_EQ(screen.find("BillNo"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Cash, bank and journal vouchers"), std::string::npos) << screen;
    EXPECT_NE(screen.find("BILLWISE PARTY"), std::string::npos) << screen;
}

TEST_F(VoucherBills, TheSavedReceiptSettlesTheBill) {
    kxtest::ScreenHarness h;
    const auto keys = savedLine();
    EXPECT_TRUE(h.run(keys, [] { kx::KTPRG1(); })) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    const auto lines = where("trans", "TCE", "P9002");
    ASSERT_EQ(lines.size(), 1u);
    const auto rows = rowsOf("AB000001");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text("TVR"), lines[0].text("TVR"));
    EXPECT_EQ(rows[0].text("ENT"), "001");
    EXPECT_DOUBLE_EQ(rows[0].num("TAT"), 400);
    EXPECT_EQ(header("B000001").text("BTE"), "1");
    EXPECT_DOUBLE_EQ(header("B000001").num("BTOT1"), 600);
}

// The first line of a new voucher proposes no amount: Enter on it is refused with the message and
// the amount is asked again, the line kept (its account and side as chosen); then the amount typed
// goes on to the bill window as usual.
TEST_F(VoucherBills, ARefusedAmountIsAskedAgainAndTheLineKept) {
    kxtest::ScreenHarness h;
    auto keys = savedLine();
    const auto amount =
        std::find_if(keys.begin(), keys.end(), [](const kxtest::Answer& a) { return a.label == "amount"; });
    ASSERT_NE(amount, keys.end());
    keys.insert(amount, {{"amount: the proposed 0 as it stands", "{Enter}"}, {"Invalid amount: acknowledged", "x"}});
    EXPECT_TRUE(h.run(keys, [] { kx::KTPRG1(); })) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    const auto lines = where("trans", "TCE", "P9002");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0].num("TAT"), 400);
    const auto rows = rowsOf("AB000001");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].num("TAT"), 400);
    EXPECT_DOUBLE_EQ(header("B000001").num("BTOT1"), 600);
}

// A party as the party master saves it is settled bill by bill: a cash receipt of 5,000.00 from
// it opens its bill of 12,489.00 by itself, and the bill is left open at 7,489.00 by the
// settlement row the receipt writes.
TEST_F(VoucherBills, AReceiptFromANewPartySettlesItsBill) {
    open("customer");
    kx::PartyEntry p;
    p.group = "P";
    p.name = "NEW PARTY";
    std::string why;
    ASSERT_EQ(kx::saveParty(p, &why), kx::SaveResult::Saved) << why;
    ASSERT_EQ(where("master", "MCE", p.code).at(0).text("VREF"), "0");
    bill("B000003", dayOf(0), 12489, "0", "btemp", p.code.c_str());
    kxtest::ScreenHarness h;
    EXPECT_TRUE(h.run(savedLine(p.code, "5000"), [] { kx::KTPRG1(); })) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    const auto lines = where("trans", "TCE", p.code);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0].num("TAT"), 5000);
    const auto rows = rowsOf("AB000003");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text("TVR"), lines[0].text("TVR"));
    EXPECT_DOUBLE_EQ(rows[0].num("TAT"), 5000);
    EXPECT_EQ(header("B000003").text("BTE"), "1");
    EXPECT_DOUBLE_EQ(header("B000003").num("BTOT1"), 7489);
}

// Bills are picked in the plain series and those of kind "3" only: a line of the same party in a
// hundi-issue series (kind "1") takes its amount without the bill window and settles no bill.
TEST_F(VoucherBills, AHundiSeriesLineOpensNoBills) {
    add("sysfirm", {{"VN", Value::str("kC")}, {"CH1", Value::str("1")}});
    kxtest::ScreenHarness h;
    EXPECT_TRUE(h.run({{"date: today", "{Enter}"},
                       {"series: hundi issue", "C"},
                       {"the list: <Add Voucher>", "{Enter}"},
                       {"account", "P9002"},
                       {"credit", "{Enter}"},
                       {"amount", "400{Enter}"},
                       {"narration: no window before it", "HUNDI{Enter}"},
                       {"blank account: finish", "{Enter}"},
                       {"Diff: YES, a cash voucher", "{Enter}"},
                       {"voucher type: as its lines make it", "{Enter}"},
                       {"date: leave", "{Esc}"}},
                      [] { kx::KTPRG1(); }))
        << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    const auto lines = where("trans", "TCE", "P9002");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0].num("TAT"), 400);
    EXPECT_TRUE(rowsOf("AB000001").empty());
    EXPECT_EQ(header("B000001").text("BTE"), "2");
}

TEST_F(VoucherBills, AnEditedReceiptKeepsTheStatusOnItsRows) {
    kxtest::ScreenHarness h;
    const auto keys = savedLine();
    ASSERT_TRUE(h.run(keys, [] { kx::KTPRG1(); })) << h.stoppedAt();
    const auto lines = where("trans", "TCE", "P9002");
    ASSERT_EQ(lines.size(), 1u);

    // Opened again and saved as it is: the row is written anew and still says the bill's status.
    kxtest::ScreenHarness e;
    e.run({{"date: today", "{Enter}"},
           {"series", "{Enter}"},
           {"the receipt's line in the list", "{Down}{Enter}"},
           {"edit", "E"},
           {"blank account: finish", "{Enter}"},
           {"Diff: YES", "{Enter}"},
           {"voucher type: as its lines make it", "{Enter}"},
           {"date: leave", "{Esc}"}},
          [] { kx::KTPRG1(); });
    EXPECT_EQ(e.keysLeft(), 0u) << e.stoppedAt();
    const auto rows = rowsOf("AB000001");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text("TVR"), lines[0].text("TVR"));
    EXPECT_DOUBLE_EQ(rows[0].num("TAT"), 400);
    EXPECT_EQ(rows[0].text("BTE"), "1");
    EXPECT_EQ(header("B000001").text("BTE"), "1");
}

// F2 at the amount of a party kept bill-wise with differences: the bill paid in full with a rate
// difference and a cash discount; the line takes the paid amount and the differences go to their
// heads against it, so the cash is what was received.
TEST_F(VoucherBills, UnpaidBillsWithDifferencesMakeTheirLines) {
    const kx::DiscountHeads heads = partyWithDifferences();
    ASSERT_NE(heads.rateReceipts, heads.discReceipts);
    kxtest::ScreenHarness h;
    const bool ran = h.run({{"date: today", "{Enter}"},
                            {"series", "{Enter}"},
                            {"the list: <Add Voucher>", "{Enter}"},
                            {"account: the field fills", "P9003"},
                            {"credit", "{Enter}"},
                            {"the unpaid bills", "{F2}"},
                            {"<Add bill>", "{Enter}"},
                            {"the bill", "{Down}{Enter}"},
                            {"paid: its open amount", "{Enter}"},
                            {"rate difference", "20{Enter}"},
                            {"cash discount", "30{Enter}"},
                            {"description", "{Enter}"},
                            {"done", "{F3}"},
                            {"narration", "RECEIVED{Enter}"},
                            {"blank account: finish", "{Enter}"},
                            {"Diff: YES, a cash voucher", "{Enter}"},
                            {"voucher type: as its lines make it", "{Enter}"},
                            {"date: leave", "{Esc}"}},
                           [] { kx::KTPRG1(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    const auto party = where("trans", "TCE", "P9003");
    ASSERT_EQ(party.size(), 1u);
    EXPECT_DOUBLE_EQ(party[0].num("TAT"), 1000);
    EXPECT_EQ(party[0].text("HID"), "X");
    const auto rate = where("trans", "TCE", heads.rateReceipts), disc = where("trans", "TCE", heads.discReceipts);
    ASSERT_EQ(rate.size(), 1u);
    ASSERT_EQ(disc.size(), 1u);
    EXPECT_DOUBLE_EQ(rate[0].num("TAT"), -20);
    EXPECT_DOUBLE_EQ(disc[0].num("TAT"), -30);
    EXPECT_EQ(rate[0].text("HID"), "Y");
    EXPECT_EQ(party[0].text("TTE1"), "1") << "the cash side: 950.00 received";
    EXPECT_DOUBLE_EQ(balance("P9003"), 1000);
    EXPECT_EQ(header("B000002").text("BTE"), "0");
}

// The bill window of a party kept with differences takes each bill's rate difference and cash
// discount and hands them back: a receipt of 950.00 settles a bill of 1000.00 with a discount of
// 50.00, the party's line takes 1000.00 and the discount head its line.
TEST_F(VoucherBills, TheBillWindowHandsBackTheDifferences) {
    const kx::DiscountHeads heads = partyWithDifferences();
    ASSERT_NE(heads.rateReceipts, heads.discReceipts);
    kxtest::ScreenHarness h;
    const bool ran = h.run({{"date: today", "{Enter}"},
                            {"series", "{Enter}"},
                            {"the list: <Add Voucher>", "{Enter}"},
                            {"account: the field fills", "P9003"},
                            {"credit", "{Enter}"},
                            {"amount received", "950{Enter}"},
                            {"the bill in the window", "{Enter}"},
                            {"the bill paid in full", "1000{Enter}"},
                            {"rate difference: none", "{Enter}"},
                            {"cash discount", "50{Enter}"},
                            {"proceed: Yes", "{Enter}"},
                            {"narration", "RECEIVED{Enter}"},
                            {"blank account: finish", "{Enter}"},
                            {"Diff: YES, a cash voucher", "{Enter}"},
                            {"voucher type: as its lines make it", "{Enter}"},
                            {"date: leave", "{Esc}"}},
                           [] { kx::KTPRG1(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    const auto party = where("trans", "TCE", "P9003");
    ASSERT_EQ(party.size(), 1u);
    EXPECT_DOUBLE_EQ(party[0].num("TAT"), 1000);
    EXPECT_EQ(party[0].text("HID"), "X");
    EXPECT_DOUBLE_EQ(party[0].num("CDISC"), 50);
    const auto disc = where("trans", "TCE", heads.discReceipts);
    ASSERT_EQ(disc.size(), 1u);
    EXPECT_DOUBLE_EQ(disc[0].num("TAT"), -50);
    EXPECT_EQ(disc[0].text("HID"), "Y");
    EXPECT_EQ(header("B000002").text("BTE"), "0");
    EXPECT_DOUBLE_EQ(header("B000002").num("BTOT1"), 0);
    EXPECT_DOUBLE_EQ(balance("P9003"), 1000);
}

}  // namespace
