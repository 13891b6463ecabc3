// The voucher entry of a party settled bill by bill: the bill window opens after the amount,
// takes the line's amount on the bill and gives the entry screen back when it closes.
#include "accounts/procs.h"
#include "accounts/ventry.h"
#include "entry_fixture.h"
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
    // A receipt line of 400.00 from the party up to the bill taken in the window.
    static std::vector<kxtest::Answer> pickedLine() {
        return {{"date: today", "{Enter}"},
                {"series", "{Enter}"},
                {"the list: <Add Voucher>", "{Enter}"},
                {"account: the field fills", "P9002"},
                {"credit", "{Enter}"},
                {"amount", "400{Enter}"},
                {"the bill in the window", "{Enter}"},
                {"the amount on the bill", "{Enter}"},
                {"proceed: Yes", "{Enter}"}};
    }
    // The same line saved as a cash receipt, back at the date.
    static std::vector<kxtest::Answer> savedLine() {
        auto keys = pickedLine();
        keys.push_back({"narration", "RECEIVED{Enter}"});
        keys.push_back({"blank account: finish", "{Enter}"});
        keys.push_back({"Diff: YES, a cash voucher", "{Enter}"});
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

}  // namespace
