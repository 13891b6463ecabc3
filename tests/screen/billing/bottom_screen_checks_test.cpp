// The bottom-row screen on a bill of one line of 1,000.00 (CGST and SGST 9% built on opening):
// leaving asks for a head started at a threshold of another head's cumulative figures, and in
// the transport business the adjusting row leaves the bill and the rows take the truck and driver.
#include <string>

#include "billing/posting.h"
#include "bottom_fixture.h"
#include "core/libstate.h"
#include "core/runstate.h"

namespace {

using kx::ftext;
using xb::Value;

class BottomScreenChecks : public kxtest::BottomScreenBase {
protected:
    void SetUp() override {
        BottomScreenBase::SetUp();
        if (HasFatalFailure()) return;
        kx::rs::MBDE.set(Value::str("20261115"));
        addLine("00001", 1, 1000);
    }
    static kx::ChargeHead head(char letter, double seq, char unit, double rate) {
        kx::ChargeHead x;
        x.letter = letter;
        x.name = std::string("HEAD ") + letter;
        x.seq = seq;
        x.unit = unit;
        x.rate = rate;
        x.base = '1';
        x.account = "E0001";
        return x;
    }
    std::string shownInvoice() const {
        const std::string& row = rec.shots.back().rows[20];
        const size_t at = row.find("Inv_Amt:");
        return at == std::string::npos ? std::string() : xb::alltrim(row.substr(at + 8, 13));
    }
};

// The party's TCS-like head T has reached 600.00 before this bill: head Y, started at 600.00 of
// T, is asked for on leaving; "S" skips it.
TEST_F(BottomScreenChecks, HeadStartedAtAThresholdIsAskedForOnLeaving) {
    kx::ChargeHead t = head('T', 10, '1', 1);
    t.cumulative = 'Y';
    t.showDate = "20260401";
    ASSERT_TRUE(kx::storeChargeHead(t));
    kx::ChargeHead y = head('Y', 20, '1', 0.1);
    y.base = '3';
    y.other = 'T';
    y.initial = 600;
    ASSERT_TRUE(kx::storeChargeHead(y));
    kx::RP1("0", "8", "S0001", "3T260410", 600, 0, "A");
    const bool done = h.run(
        {
            {"Enter: add a head", "{Enter}"},
            {"head code: T", "T"},
            {"its settings as defined: description, sequence, account, rate, status, base, less, items, rounding",
             "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"},
            {"Esc: leave", "{Esc}"},
            {"check (2): any other key returns to the screen", "x"},
            {"Esc: leave again", "{Esc}"},
            {"check (2): S skips the head", "S"},
        },
        [] { kx::KOTHR1Y("s", "0000001", "3"); });
    EXPECT_TRUE(done) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(warned("(2)Charging head Y should be applicable,<S>= to skip head"));
    // 1,000.00 + CGST and SGST 90.00 each + T 10.00.
    EXPECT_EQ(shownInvoice(), "1190.00");
    // T's row shows the party's cumulative amount of T with this bill.
    bool shown = false;
    for (const std::string& row : rec.shots.back().rows)
        if (row.rfind("  T ", 0) == 0) {
            shown = true;
            EXPECT_EQ(xb::alltrim(row.substr(64)), "610.00") << row;
        }
    EXPECT_TRUE(shown);
}

// Transport: the adjusting row "q" already on the bill leaves it on opening and the other rows
// take the truck and driver of the bill.
TEST_F(BottomScreenChecks, TransportRowsTakeTheTruckAndDriver) {
    kx::rs::MFCODE.set(Value::str("i"));
    xb::Var("MD13").setPublic(Value::str("TRK01"));
    xb::Var("MB18C").setPublic(Value::str("DRV01"));
    ASSERT_TRUE(kx::storeChargeHead(head('q', 70, '0', 0)));
    ASSERT_TRUE(kx::storeChargeHead(head('r', 80, '0', 0)));
    ASSERT_TRUE(kx::selectBottomRows(kx::kBottomRowOrder));
    kx::appendHeadRow(kx::readChargeHead('3', 'q'), "s0000001", false);
    xb::dbCommit();
    const bool done = h.run({{"Esc: leave", "{Esc}"}}, [] { kx::KOTHR1Y("s", "0000001", "3"); });
    EXPECT_TRUE(done) << h.stoppedAt();
    EXPECT_FALSE(warned("Undefined Adj code(q) or cashcode(r)"));
    std::string letters;
    xb::dbSelectArea("nara3");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::deleted() || ftext("BBN") != "s0000001") continue;
        letters += ftext("BDC").substr(1, 1);
        EXPECT_EQ(ftext("TRUCK"), "TRK01");
        EXPECT_EQ(ftext("ADJCODE"), "DRV01");
    }
    EXPECT_EQ(letters.find('q'), std::string::npos);
    EXPECT_EQ(letters.size(), 2u);  // CGST and SGST
}

}  // namespace
