// The party's cumulative head figures read from the day totals (by head and by group, from the
// head's start date to the bill date, the saved copy of the bill not counted twice), the checks
// on leaving that follow them (heads started at a threshold of another head or of a group, groups
// named as a base) and the transport business's adjusting and cash heads.
#include "billing/posting.h"
#include "charges_fixture.h"
#include "core/libstate.h"

namespace {

using ChargeFigures = Charges;

constexpr const char* kParty = "S0001";

class Cumulative : public Charges {
protected:
    void SetUp() override {
        Charges::SetUp();
        if (HasFatalFailure()) return;
        openSet(false);
        kx::rs::CCH.set(Value::str("s"));
        kx::rs::MBSC.set(Value::str(kParty));
        kx::rs::MBDE.set(Value::str("20261115"));
    }
    // A sales head on the line amount that keeps cumulative figures (flag "Y"/"G", group type).
    static kx::ChargeHead kept(char letter, double seq, double rate, char flag, char groupType = '0') {
        kx::ChargeHead h = head('3', letter, seq, '1', rate, '1');
        h.cumulative = flag;
        h.groupType = groupType;
        h.showDate = "20260401";
        return h;
    }
    // The party's saved total under code on day "yymmdd".
    static void posted(const std::string& code, const std::string& day, double amount) {
        kx::RP1("0", "8", kParty, code + day, amount, 0, "A");
    }
    // The answer typed to each question of the leaving checks, and the checks' result.
    bool leave(const std::string& answer) {
        term.messages.clear();
        term.type(answer);
        return kx::leavingChecksPass("s", kKey);
    }
};

// The figures of a head and of a group: saved bills inside the dates, and this bill.
TEST_F(Cumulative, HeadAndGroupFiguresFromTheDayTotals) {
    store(kept('T', 10, 1, 'Y'));
    store(kept('U', 20, 2, 'G', '4'));
    store(kept('W', 30, 3, 'g', '4'));
    line("00001", 1, 1000, "G0002");
    group("s", "TUW");
    posted("3T", "260301", 1000);  // before the head's start date
    posted("3T", "260410", 500);
    posted("3T", "261201", 70);  // after the bill date
    posted("v4", "260501", 200);
    kx::BottomTotals t = kx::recalculateBill("s", kKey);
    EXPECT_DOUBLE_EQ(t.heads['T'], 10.00);
    EXPECT_DOUBLE_EQ(t.cumulative['T'], 510.00);
    EXPECT_DOUBLE_EQ(t.cumulative['U'], 250.00);
    EXPECT_DOUBLE_EQ(t.cumulative['W'], 250.00);
    // The saved copy of the bill is in the totals already: counted once.
    posted("3T", "261115", 10);
    xb::dbSelectArea("nara1");
    kx::ADDREC();
    xb::fieldPut("BBN", Value::str(std::string("s") + kKey));
    xb::fieldPut("BDC", Value::str("3T"));
    xb::fieldPut("BNET", Value::num(10, 2));
    xb::dbCommit();
    xb::dbUnlock();
    t = kx::recalculateBill("s", kKey);
    EXPECT_DOUBLE_EQ(t.cumulative['T'], 510.00);
    // A head without cumulative figures has none.
    EXPECT_EQ(t.cumulative.count('X'), 0u);
}

// (2): a head started once another head's cumulative amount reaches its threshold.
TEST_F(Cumulative, HeadStartedAtAThresholdOfAnotherHead) {
    store(kept('T', 10, 1, 'Y'));
    kx::ChargeHead y = head('3', 'Y', 40, '1', 0.1, '3');
    y.other = 'T';
    y.initial = 600;
    store(y);
    line("00001", 1, 1000, "G0002");
    group("s", "T");
    posted("3T", "260410", 500);
    kx::recalculateBill("s", kKey);
    const std::string text = "(2)Charging head Y should be applicable,<S>= to skip head";
    EXPECT_TRUE(leave(""));  // 510 below 600
    EXPECT_FALSE(term.saw(text));
    posted("3T", "260420", 100);
    EXPECT_FALSE(leave("x"));
    EXPECT_TRUE(term.saw(text));
    EXPECT_TRUE(leave("S"));
    group("s", "TY");
    kx::recalculateBill("s", kKey);
    EXPECT_TRUE(leave(""));
    EXPECT_FALSE(term.saw(text));
}

// (3) and (4): a group named as the base of a head, and a head started at a group's threshold.
TEST_F(Cumulative, GroupBasesAndGroupThresholds) {
    store(kept('U', 20, 2, 'G', '4'));
    kx::ChargeHead z = head('3', 'Z', 50, '1', 1, '6');
    z.other = '4';
    store(z);
    kx::ChargeHead k = head('3', 'K', 60, '1', 1, '6');
    k.other = '4';
    k.initial = 100;
    store(k);
    line("00001", 1, 1000, "G0002");
    struct Case {
        const char* heads;
        double saved;
        const char* asked;  // the question expected, "" none
    } cases[] = {
        {"Z", 0, "(3)Charging group 4 should be applicable,<S>= to skip head"},
        {"UZ", 0, ""},  // U's 20 below K's 100
        {"UZ", 80, "(4)Charging head K should be applicable,<S>= to skip head"},
        {"UZK", 80, ""},
    };
    double saved = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heads);
        if (c.saved != saved) posted("v4", "260601", c.saved - saved), saved = c.saved;
        group("s", c.heads);
        kx::recalculateBill("s", kKey);
        if (*c.asked) {
            EXPECT_FALSE(leave("x"));
            EXPECT_TRUE(term.saw(c.asked));
            EXPECT_TRUE(leave("S"));
        } else {
            EXPECT_TRUE(leave(""));
            EXPECT_FALSE(term.saw("should be applicable"));
        }
    }
}

// Transport: the adjusting and cash rows leave the bill, the others take the truck and driver,
// and leaving stops while either head is undefined.
TEST_F(Cumulative, TransportRowsAndItsAdjustingHeads) {
    kx::rs::MFCODE.set(Value::str("i"));
    xb::Var("MD13").setPublic(Value::str("TRK01"));
    xb::Var("MB18C").setPublic(Value::str("DRV01"));
    store(head('3', 'q', 70, '0', 0));
    store(head('3', 'F', 10, '0', 90));
    line("00001", 1, 1000, "G0002");
    group("s", "Fq");
    const std::string undefined = "Undefined Adj code(q) or cashcode(r)";
    term.messages.clear();
    kx::transportBottomRows("s", kKey);
    EXPECT_TRUE(term.saw(undefined));
    const auto after = rows("s");
    EXPECT_EQ(after.count('q'), 0u);
    ASSERT_EQ(after.count('F'), 1u);
    xb::dbSelectArea("nara3");
    xb::dbGoTo(after.at('F').rec);
    EXPECT_EQ(ftext("TRUCK"), "TRK01");
    EXPECT_EQ(ftext("ADJCODE"), "DRV01");
    EXPECT_FALSE(leave("S"));  // no skipping it
    EXPECT_TRUE(term.saw(undefined));
    store(head('3', 'r', 80, '0', 0));
    EXPECT_TRUE(leave(""));
    EXPECT_FALSE(term.saw(undefined));
}

}  // namespace
