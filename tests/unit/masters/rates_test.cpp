// Interest slabs kept by the slab screen's routines on the demo firm: the start amount stored in
// hundreds, a changed key part moving the slab, a day basis of 0 refused, F8's repeat and Del.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fields.h"
#include "masters/rates.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "support/demo_firm.h"

namespace {

class InterestSlabs : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        open("irate");
    }
    static kx::RateSlab slab(const std::string& party) {
        kx::RateSlab s;
        s.party = party, s.from = "20260401", s.amount = 50000, s.kind = "0", s.after = 30, s.rate = 18;
        s.yearDays = 365, s.account = "E0001", s.ledger = "1";
        return s;
    }
    static int liveRows() {
        xb::dbSelectArea(std::string_view("irate"));
        int n = 0;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) n += xb::deleted() ? 0 : 1;
        return n;
    }
};

TEST_F(InterestSlabs, StartAmountStoredInHundreds) {
    ASSERT_TRUE(kx::storeSlab(slab("S0001")));
    xb::dbSelectArea(std::string_view("irate"));
    xb::dbGoTop();
    EXPECT_DOUBLE_EQ(kx::fnum("NRE1"), 500.00);
    EXPECT_EQ(kx::ftext("BBN"), "iS0001i");
    EXPECT_EQ(kx::ftext("ANRE2"), "Y");
    const std::vector<kx::RateSlab> slabs = kx::slabsOf("S0001");
    ASSERT_EQ(slabs.size(), 1u);
    EXPECT_DOUBLE_EQ(slabs[0].amount, 50000);
    EXPECT_EQ(kx::slabKey(slabs[0]), "iS0001i20260401    500.0001030");
}

// Each key part changed on an edit leaves one slab, the new one; a value change keeps the key.
TEST_F(InterestSlabs, AChangedKeyPartLeavesOneSlab) {
    const kx::RateSlab first = slab("S0001");
    ASSERT_TRUE(kx::storeSlab(first));
    struct Case {
        const char* what;
        void (*change)(kx::RateSlab&);
    } cases[] = {
        {"start date", [](kx::RateSlab& s) { s.from = "20260501"; }},
        {"start amount", [](kx::RateSlab& s) { s.amount = 10000; }},
        {"entry type", [](kx::RateSlab& s) { s.kind = "2"; }},
        {"days", [](kx::RateSlab& s) { s.after = 45; }},
        {"rate only", [](kx::RateSlab& s) { s.rate = 21; }},
    };
    kx::RateSlab at = first;
    for (const Case& c : cases) {
        kx::RateSlab next = at;
        c.change(next);
        ASSERT_TRUE(kx::storeSlab(next, kx::slabKey(at))) << c.what;
        const std::vector<kx::RateSlab> slabs = kx::slabsOf("S0001");
        ASSERT_EQ(slabs.size(), 1u) << c.what;
        EXPECT_EQ(kx::slabKey(slabs[0]), kx::slabKey(next)) << c.what;
        EXPECT_DOUBLE_EQ(slabs[0].rate, next.rate) << c.what;
        at = next;
    }
    EXPECT_EQ(liveRows(), 1);
}

TEST_F(InterestSlabs, ADayBasisOfZeroIsRefused) {
    kx::RateSlab s = slab("S0001");
    s.yearDays = 0;
    EXPECT_EQ(kx::slabRefusal(s), "Invalid no. of days");
    EXPECT_FALSE(kx::storeSlab(s));
    EXPECT_EQ(liveRows(), 0);
}

TEST_F(InterestSlabs, RepeatOntoPartiesThenDeleteOneParty) {
    kx::RateSlab s = slab("S0001");
    ASSERT_TRUE(kx::storeSlab(s));
    kx::RateSlab other = s;
    other.from = "20260601";
    ASSERT_TRUE(kx::storeSlab(other));
    // S0002 already has the slab with an old rate: it takes the new values, no second row.
    kx::RateSlab old = s;
    old.party = "S0002", old.rate = 12;
    ASSERT_TRUE(kx::storeSlab(old));
    kx::repeatSlab(s, {"S0002", "S0003"});
    for (const char* p : {"S0002", "S0003"}) {
        const std::vector<kx::RateSlab> got = kx::slabsOf(p);
        ASSERT_EQ(got.size(), 1u) << p;
        EXPECT_DOUBLE_EQ(got[0].rate, 18) << p;
        EXPECT_EQ(got[0].account, "E0001") << p;
        EXPECT_EQ(got[0].ledger, "1") << p;
    }
    kx::removeSlabs("S0001");
    EXPECT_TRUE(kx::slabsOf("S0001").empty());
    EXPECT_EQ(liveRows(), 2);
    // A new slab reuses a freed row.
    ASSERT_TRUE(kx::storeSlab(slab("S0004")));
    xb::dbSelectArea(std::string_view("irate"));
    EXPECT_EQ(xb::lastRec(), 4u);
}

}  // namespace
