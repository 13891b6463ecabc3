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
            {"its settings as defined: description, sequence, account, amount, status, items, rounding",
             "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"},
            {"Del on packing, the first row", "{Del}"},
            {"down to CGST", "{Down}{Down}"},
            {"Del on CGST", "{Del}"},
            {"F9: GST rows rebuilt", "{F9}"},
            {"F8: every row removed", "{F8}"},
            {"F9: GST rows again", "{F9}"},
            {"Enter: add a head", "{Enter}"},
            {"head code: insurance on the packing", "V"},
            {"its settings as defined: description, sequence, account, rate, status, less, items, rounding",
             "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"},
            {"Esc: leave", "{Esc}"},
            {"check (1): any other key returns to the screen", "x"},
            {"Esc: leave again", "{Esc}"},
            {"check (1): S skips the head", "S"},
        },
        [] { kx::KOTHR1Y("s", "0000001", "3"); });
    EXPECT_TRUE(done) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    // On opening the GST rows alone; the group; packing added and removed; CGST removed and
    // rebuilt; all removed and the GST rows rebuilt on the lines alone. The invoice amount is the
    // one the bill is saved with, rounded to whole rupees.
    const std::vector<std::string> expected = {"14750.00", "14765.00", "14815.00", "14765.00",
                                               "13639.00", "14765.00", "12500.00", "14750.00"};
    EXPECT_EQ(invoiceAmounts(), expected);
    EXPECT_TRUE(rec.shots.back().has(20, "BaseAmt:     12500.00"));
    EXPECT_TRUE(warned("(1)=Charging head X should be applicable,<S>= to skip head"));
    EXPECT_EQ(letters(), "VCS");
}

// A head added with settings of its own for this bill: description, sequence, an account asked
// again after a wrong one, its amount, the one line it applies to and its rounding.
TEST_F(BottomScreen, AddedHeadTakesTheSettingsAskedForThisBill) {
    const bool done = h.run(
        {
            {"Enter: add a head", "{Enter}"},
            {"head code: packing", "X"},
            {"description", "CARTAGE{Enter}"},
            {"sequence", "7{Enter}"},
            {"an account that does not exist, filling the field", "ZZZ99"},
            {"the refusal", "{Enter}"},
            {"the account again", "E0001"},
            {"amount", "30{Enter}"},
            {"status as defined", "{Enter}"},
            {"items: Select", "{Down}{Enter}"},
            {"line 001: yes", "{Enter}"},
            {"line 002: no, filling the field", "N"},
            {"rounding: Yes", "{Down}{Enter}"},
            {"Esc: leave", "{Esc}"},
        },
        [] { kx::KOTHR1Y("s", "0000001", "3", {}, false); });
    EXPECT_TRUE(done) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    bool refused = false;
    for (const auto& shot : rec.shots)
        for (const std::string& r : shot.rows)
            refused = refused || r.find("Such account not exists") != std::string::npos;
    EXPECT_TRUE(refused);
    xb::dbSelectArea("nara3");
    bool found = false;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && ftext("BDC") == "3X") {
            found = true;
            EXPECT_EQ(xb::rtrim(ftext("DESC")), "CARTAGE");
            EXPECT_EQ(kx::fnum("SEQ"), 7);
            EXPECT_EQ(xb::rtrim(ftext("BGC")), "E0001");
            EXPECT_EQ(xb::alltrim(ftext("BOA").substr(0, 10)), "30.00");
            EXPECT_EQ(ftext("SITEM"), "1");
            EXPECT_EQ(ftext("RO"), "1");
        }
    EXPECT_TRUE(found);
    std::vector<std::string> heads;
    xb::dbSelectArea("tbill");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) heads.push_back(xb::rtrim(ftext("BHEAD")));
    EXPECT_EQ(heads, (std::vector<std::string>{"X", ""}));
    // The lines alone, and the cartage on the first.
    EXPECT_EQ(invoiceAmounts(), (std::vector<std::string>{"12500.00", "12530.00"}));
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
            {"its settings: Esc on the first question", "{Esc}"},
            {"Esc: leave", "{Esc}"},
        },
        [] { kx::KOTHR1Y("s", "0000001", "3"); });
    EXPECT_TRUE(done) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(warned("head already charged/discounted:D"));
    EXPECT_EQ(letters(), "DFCS");
    EXPECT_EQ(invoiceAmounts(), (std::vector<std::string>{"14750.00", "14765.00"}));
}

// A GST head takes no settings typed on the bottom screen, whether its row is on the bill or was
// removed: its rows come again from the goods accounts of the lines (F9).
TEST_F(BottomScreen, GstHeadIsNotAddedWithSettingsOfItsOwn) {
    const bool done = h.run(
        {
            {"Enter: add a head", "{Enter}"},
            {"head code: CGST, on the bill", "C"},
            {"the refusal", "{Enter}"},
            {"Del on CGST, the first row", "{Del}"},
            {"Enter: add a head", "{Enter}"},
            {"head code: CGST, off the bill now", "C"},
            {"the refusal", "{Enter}"},
            {"Esc: leave", "{Esc}"},
        },
        [] { kx::KOTHR1Y("s", "0000001", "3"); });
    EXPECT_TRUE(done) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    int refusals = 0;
    for (const auto& shot : rec.shots)
        if (shot.has(23, "Special head changes not allowed,remove and add new")) ++refusals;
    EXPECT_GE(refusals, 2);
    EXPECT_FALSE(warned("head already charged/discounted:C"));
    EXPECT_EQ(letters(), "S");
    EXPECT_EQ(invoiceAmounts(), (std::vector<std::string>{"14750.00", "13625.00"}));
}

// A sale rounded to whole rupees shows its round-off row under the bottom rows and the invoice
// amount the bill is saved with; a pending bill, saved without rounding, shows neither.
class BottomScreenRoundOff : public kxtest::BottomScreenBase {
protected:
    void SetUp() override {
        BottomScreenBase::SetUp();
        if (HasFatalFailure()) return;
        kx::rs::MVL.set(Value::str("A"));
        kx::rs::M_RO.set(Value::str(" "));
        addLine("00002", 1, 9800.50);  // 9800.50 and GST at 18 % (882.05 twice): 11564.60
    }
    std::string screenRow(int row) { return h.row(row); }
};

TEST_F(BottomScreenRoundOff, TheRoundOffRowAndTheSavedInvoiceAmount) {
    struct Case {
        const char* name;
        const char* payment;
        const char* roundOff;  // "" when no round-off row is shown
        const char* invoice;
    };
    const Case cases[] = {{"a credit bill", "0", "0.40", "11565.00"},
                          {"a cash bill", "1", "0.40", "11565.00"},
                          {"a pending bill", "2", "", "11564.60"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kx::rs::MBCE.set(Value::str(c.payment));
        // The script ends while the screen waits for a key.
        EXPECT_FALSE(h.run("", [] { kx::KOTHR1Y("s", "0000001", "3"); }));
        std::string roundOffRow;
        for (int r = 4; r < 20; ++r)
            if (screenRow(r).find("Round off") != std::string::npos) roundOffRow = screenRow(r);
        if (*c.roundOff) {
            EXPECT_EQ(xb::alltrim(roundOffRow.substr(roundOffRow.size() - 13)), c.roundOff) << roundOffRow;
        } else {
            EXPECT_EQ(roundOffRow, "");
        }
        const std::string totals = screenRow(20);
        const size_t at = totals.find("Inv_Amt:");
        ASSERT_NE(at, std::string::npos) << totals;
        EXPECT_EQ(xb::alltrim(totals.substr(at + 8, 13)), c.invoice);
    }
}

}  // namespace
