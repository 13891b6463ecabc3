// The bottom-row screen on the intra-state worked bill of the demo firm: a head group, a head
// added and removed, a GST row removed and rebuilt, every row removed, and the check on leaving
// that asks for the head another head is based on.
#include <string>
#include <vector>

#include "bottom_fixture.h"

namespace {

using kx::ftext;
using xb::Value;

class BottomScreen : public kxtest::BottomScreenBase {
protected:
    void SetUp() override {
        BottomScreenBase::SetUp();
        if (HasFatalFailure()) return;
        addLine("00002", 1, 9800);
        addLine("00004", 6, 450);
        // A packing charge first in sequence, and a head on the packing's running amount.
        kx::ChargeHead x;
        x.letter = 'X';
        x.name = "PACKING";
        x.seq = 5;
        x.unit = '0';
        x.rate = 50;
        x.account = "E0001";
        ASSERT_TRUE(kx::storeChargeHead(x));
        kx::ChargeHead v = x;
        v.letter = 'V';
        v.name = "INSURANCE ON PACKING";
        v.seq = 30;
        v.unit = '1';
        v.rate = 10;
        v.base = '3';
        v.other = 'X';
        ASSERT_TRUE(kx::storeChargeHead(v));
    }
    // The invoice amount the screen showed at each key, in order, without repeats.
    std::vector<std::string> invoiceAmounts() const {
        std::vector<std::string> out;
        for (const auto& s : rec.shots) {
            const size_t at = s.rows[20].find("Inv_Amt:");
            if (at == std::string::npos) continue;
            const std::string v = xb::alltrim(s.rows[20].substr(at + 8, 13));
            if (out.empty() || out.back() != v) out.push_back(v);
        }
        return out;
    }
    std::string letters() const {
        std::string out;
        xb::dbSelectArea("nara3");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && ftext("BBN") == "s0000001") out += ftext("BDC").substr(1, 1);
        return out;
    }
};

TEST_F(BottomScreen, HeadsAddedRemovedAndRebuiltOnTheWorkedBill) {
    const bool done = h.run(
        {
            {"the GST rows of the lines, built on opening: F6 a head group", "{F6}"},
            {"group code: discount and freight", "1"},
            {"Enter: add a head", "{Enter}"},
            {"head code: packing", "X"},
            {"its amount, as defined", "{Enter}"},
            {"Del on packing, the first row", "{Del}"},
            {"down to CGST", "{Down}{Down}"},
            {"Del on CGST", "{Del}"},
            {"F9: GST rows rebuilt", "{F9}"},
            {"F8: every row removed", "{F8}"},
            {"F9: GST rows again", "{F9}"},
            {"Enter: add a head", "{Enter}"},
            {"head code: insurance on the packing", "V"},
            {"its rate, as defined", "{Enter}"},
            {"Esc: leave", "{Esc}"},
            {"check (1): any other key returns to the screen", "x"},
            {"Esc: leave again", "{Esc}"},
            {"check (1): S skips the head", "S"},
        },
        [] { kx::KOTHR1Y("s", "0000001", "3"); });
    EXPECT_TRUE(done) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    // On opening the GST rows alone; the group; packing added and removed; CGST removed and
    // rebuilt; all removed and the GST rows rebuilt on the lines alone.
    const std::vector<std::string> expected = {"14750.00", "14764.74", "14814.74", "14764.74",
                                               "13638.62", "14764.74", "12500.00", "14750.00"};
    EXPECT_EQ(invoiceAmounts(), expected);
    EXPECT_TRUE(rec.shots.back().has(20, "BaseAmt:     12500.00"));
    EXPECT_TRUE(warned("(1)=Charging head X should be applicable,<S>= to skip head"));
    EXPECT_EQ(letters(), "VCS");
}

// Refused or abandoned additions leave the bottom rows as they were.
TEST_F(BottomScreen, RefusedHeadsLeaveTheRowsAsTheyWere) {
    const bool done = h.run(
        {
            {"F6 a head group", "{F6}"},
            {"group code: discount and freight", "1"},
            {"Enter: add a head", "{Enter}"},
            {"head code: Esc", "{Esc}"},
            {"Enter: add a head", "{Enter}"},
            {"head code: discount, already on the bill", "D"},
            {"the refusal", "{Enter}"},
            {"Enter: add a head", "{Enter}"},
            {"head code: packing", "X"},
            {"its amount: Esc", "{Esc}"},
            {"Esc: leave", "{Esc}"},
        },
        [] { kx::KOTHR1Y("s", "0000001", "3"); });
    EXPECT_TRUE(done) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(warned("head already charged/discounted:D"));
    EXPECT_EQ(letters(), "DFCS");
    EXPECT_EQ(invoiceAmounts(), (std::vector<std::string>{"14750.00", "14764.74"}));
}

}  // namespace
