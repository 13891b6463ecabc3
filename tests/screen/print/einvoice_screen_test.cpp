// The IRN screen and the e-way bill number form of a sale bill, typed: a 63-character IRN refused,
// a 64-character one stored, clearing with Y removing the IRN and the signed QR code; the e-way
// bill number refused blank and stored beside the details.
#include <string>
#include <vector>

#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/einvoice_eway.h"
#include "print/einvoice_irn.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "screen_harness.h"
#include "support/demo_sales.h"

namespace {

using xb::Value;

// Fixture on the demo sales data. Every test works on the bill whose key the base fixture gives as
// fifth.
class BillIrnScreen : public kxtest::DemoSales {
protected:
    std::string key;

    void SetUp() override {
        DemoSales::SetUp();
        // A fatal failure in the base setup leaves no bill to seek, so the rest of the setup is
        // skipped.
        if (HasFatalFailure()) return;
        key = fifth;
        // The sales list stands on the bill.
        kx::areas::select("btemp");
        // Both screens act on the current btemp record, so the area is put in order BBN and placed
        // on the bill. A failed seek stops the test.
        kx::SETORDER("BBN");
        ASSERT_TRUE(xb::dbSeek(Value::str(key), 0));
    }
    bool irnScreen(kxtest::ScreenHarness& h, const std::vector<kxtest::Answer>& answers) {
        const bool ran = h.run(answers, [] { kx::IRN_NO(); });
        // Every scripted key must be used up, so a screen that asks fewer questions than the
        // script expects fails here.
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        return ran;
    }
};

TEST_F(BillIrnScreen, AnIrnOfAnotherSizeIsRefusedAndClearingRemovesIt) {
    // An IRN of 64 characters is stored, while one of 63 is refused.
    const std::string irn(64, 'a');
    {
        kxtest::ScreenHarness h;
        // Ctrl-Y clears the refused 63 characters. The 64 then fill the field and end it without
        // Enter.
        EXPECT_TRUE(irnScreen(h, {{"fetch from the portal: no", "N"},
                                  {"IRN of 63 characters", std::string(63, 'a') + "{Enter}"},
                                  {"the refusal", "x"},
                                  {"the IRN again, 64 characters (the full field ends it)", "{Ctrl-Y}" + irn},
                                  {"confirm: Yes", "{Enter}"}}))
            << h.stoppedAt() << "\n"
            << h.dump();
    }
    ASSERT_FALSE(kx::irnRow(key).empty());
    EXPECT_EQ(kx::irnRow(key)[0], irn);
    // A signed QR code is stored first, so the clearing run can show that it is removed together
    // with the IRN.
    kx::storeSignedQr(key, "signed.qr.text");
    {
        kxtest::ScreenHarness h;
        // Ctrl-Y and Enter leave the field blank, and Y to the removal question deletes both the
        // IRN row and the QR code.
        EXPECT_TRUE(
            irnScreen(h, {{"IRN cleared", "{Ctrl-Y}{Enter}"}, {"remove the IRN: Y", "Y"}, {"confirm: Yes", "{Enter}"}}))
            << h.stoppedAt();
    }
    EXPECT_TRUE(kx::irnRow(key).empty());
    EXPECT_TRUE(kx::signedQr(key).empty());
}

TEST_F(BillIrnScreen, TheEwayNumberIsAskedUntilGivenAndKeepsTheDetails) {
    // Fifteen detail values are stored before the screen runs. Afterwards the row must hold them
    // unchanged with the typed number appended as a sixteenth.
    std::vector<std::string> details = {
        "0", "980", "SWIFT ROADLINES", "27AAKCS4455P1ZK", "LR1001", "20260410", "MH12AB1234", "0", "0", "0",
        "",  "29",  "12.50",           "40.00",           "1"};
    kx::storeEwayRow(key, details);
    kxtest::ScreenHarness h;
    // A blank number is refused. After the refusal is dismissed the number is asked again, and N
    // declines repeating it on other bills.
    EXPECT_TRUE(h.run({{"number: blank", "{Enter}"},
                       {"the refusal", "x"},
                       {"number", "141000123456{Enter}"},
                       {"confirm: Yes", "{Enter}"},
                       {"repeat to more bills: no", "N"}},
                      [] { kx::EWAYNOS(); }))
        << h.stoppedAt() << "\n"
        << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    details.push_back("141000123456");
    EXPECT_EQ(kx::ewayRow(key), details);
}

}  // namespace
