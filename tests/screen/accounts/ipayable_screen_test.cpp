// F11 of the purchase list by key script: the interest payable on the current purchase bill up to
// today shown with its total; with no slab the refusal.
#include <gtest/gtest.h>

#include <string>

#include "accounts/ipayable.h"
#include "accounts/shots.h"
#include "core/locking.h"
#include "runtime/dbf/dbf.h"
#include "screen_harness.h"
#include "support/demo_firm.h"
#include "ui_fixture.h"

namespace {

using xb::Value;

// One purchase bill in pbtemp: series A, number 77, dated 01/04/26, for 10000.00, party S0002. The
// two tests differ only in whether slab() adds its interest row.
class IpayableScreen : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        for (const char* t : {"pbtemp", "irate"}) open(t);
        xb::dbSelectArea(std::string_view("pbtemp"));
        kx::ADDREC();
        for (const auto& [f, v] : {std::pair{"BBN", "z000901"}, std::pair{"BSC", "S0002"}, std::pair{"BDE", "20260401"},
                                   std::pair{"BNK2", "A"}, std::pair{"BNK1", "01/04/26"}})
            xb::fieldPut(f, Value::str(v));
        xb::fieldPut("BTOT", Value::num(10000, 2));
        xb::fieldPut("BNK", Value::num(77));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    // An irate row keyed iS0002i (the bill's party wrapped in i), with NRE 18, AFTDAY 30 and NRE2
    // 365, dated from 20260101.
    static void slab() {
        xb::dbSelectArea(std::string_view("irate"));
        kx::ADDREC();
        for (const auto& [f, v] : {std::pair{"BBN", "iS0002i"}, std::pair{"NDATE", "20260101"}, std::pair{"ANRE", "0"}})
            xb::fieldPut(f, Value::str(v));
        xb::fieldPut("NRE", Value::num(18, 2));
        xb::fieldPut("AFTDAY", Value::num(30));
        xb::fieldPut("NRE2", Value::num(365));
        xb::dbCommit();
        kx::UN_LOCK();
    }
};

TEST_F(IpayableScreen, TheSlipUpToToday) {
    slab();
    // IPAYABLE works on the bill the table stands on, so the area is selected and put on its first
    // row.
    xb::dbSelectArea(std::string_view("pbtemp"));
    xb::dbGoTop();
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    // Enter takes today's date, and x leaves the slip back to the bills.
    h.run({{"date: today", "{Enter}"}, {"the slip: back to the bills", "x"}}, [] { kx::IPAYABLE(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    // The heading joins BNK2 and BNK as A-77, then BNK1 and BTOT as 01/04/26 and 10000.00.
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Bill No: A-77 Dtd:01/04/26 Amount: Rs10000.00"));
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Total interest payble Rs.: "));
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Press <P> to print slip,Any key to invoice table"));
}

TEST_F(IpayableScreen, NoSlab) {
    xb::dbSelectArea(std::string_view("pbtemp"));
    xb::dbGoTop();
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    // With no slab, a key acknowledges the refusal and the date is asked again, so Esc is needed
    // to leave.
    h.run({{"date: today", "{Enter}"}, {"the refusal", "x"}, {"date: leave", "{Esc}"}}, [] { kx::IPAYABLE(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Interest rate not defined for this party or all parties"));
}

}  // namespace
