// The questions of a voucher line on the demo firm: the receipt number is asked only for a credit to
// a bank account, and each field of the line writes its own help on the message row.
#include "accounts/procs.h"
#include "core/runstate_firm.h"
#include "entry_fixture.h"
#include "screen_harness.h"
#include "shots.h"
#include "ui_fixture.h"

namespace {

using xb::Value;

class VoucherQuestions : public kxtest::EntryBooks {
protected:
    void SetUp() override {
        EntryBooks::SetUp();
        if (HasFatalFailure()) return;
        // The balance-sheet group letters of the demo firm: its bank A0001 is in one, the goods
        // heads G... are not.
        kx::rs::M_BS.set(Value::str("ACS"));
    }
};

// One line of 100.00 keyed on the account with the side picked, then left unsaved; what the
// message row showed while each key was read.
TEST_F(VoucherQuestions, TheReceiptNumberIsAskedOnlyForACreditToABank) {
    const struct Case {
        const char* label;
        const char* account;
        const char* side;
        bool asked;
    } cases[] = {
        {"a credit to the bank", "A0001", "{Enter}", true},
        {"a credit to a sales goods head", "G0001", "{Enter}", false},
        {"a debit to the bank", "A0001", "{Down}{Enter}", false},
        {"a credit to a party", "P9001", "{Enter}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        kxtest::ScreenHarness h;
        kxtest::KeyRecorder rec(h.term());
        std::vector<kxtest::Answer> keys = {{"date: today", "{Enter}"},
                                            {"series", "{Enter}"},
                                            {"the list: <Add Voucher>", "{Enter}"},
                                            {"account: the field fills", c.account},
                                            {"credit or debit: Enter takes the highlighted one", c.side},
                                            {"amount", "100{Enter}"}};
        if (c.asked) keys.push_back({"receipt number", "7{Enter}"});
        keys.insert(keys.end(), {{"narration", "X{Enter}"},
                                 {"account: leave", "{Esc}"},
                                 {"exit without save", "Y"},
                                 {"date: leave", "{Esc}"}});
        h.run(keys, [] { kx::KTPRG1(); });
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        EXPECT_EQ(kxtest::shownAtAKey(rec, "Enter Receipt no. if entry is receipt voucher"), c.asked);
        // The amount and the narration each say what they ask; the narration no longer shows the
        // receipt number's help.
        bool amount = false, narration = false;
        for (const kxtest::Shot& s : rec.shots) {
            amount = amount || s.has(23, "Enter amount");
            if (s.has(23, "Enter narration")) {
                narration = true;
                EXPECT_FALSE(s.has(23, "Receipt no."));
            }
        }
        EXPECT_TRUE(amount);
        EXPECT_TRUE(narration);
        if (c.asked) {
            EXPECT_TRUE(kxtest::shownAtAKey(rec, "BY RECEIPT NO.: 7"));
        }
    }
}

}  // namespace
