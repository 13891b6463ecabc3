// The trial balance figures on a small firm and on the demo firm.
#include <map>

#include "balances_fixture.h"
#include "core/libstate.h"
#include "core/runstate_main.h"
#include "reports/trial.h"

namespace {

using kx::balances::Figures;
using kx::trial::Options;
using kx::trial::Result;
using kx::trial::Sequence;
using kx::trial::Type;

// One account's expected closing debit and credit, as expectClosings checks them against a built
// result.
struct Closing {
    const char* code;
    double dr, cr;
};

class TrialBalance : public kxtest::SmallBooks {
protected:
    // The first option stays fixed at 20260401 whatever period is asked, so a later start tests
    // openings carried up to that start; DemoTrialBalance below builds its Options the same way,
    // with the first two fields equal.
    static Options period(const char* start, const char* end, Sequence s = Sequence::GroupWise, Type t = Type::Detail) {
        return {"20260401", start, end, s, t};
    }
    // A code met twice keeps its last row's figures, so the size check in expectClosings counts
    // distinct codes.
    static std::map<std::string, Figures> byCode(const Result& r) {
        std::map<std::string, Figures> m;
        for (const auto& row : r.rows) m[row.code] = row.f;
        return m;
    }
    // The closings depend only on the end date, so any period ending 20260430 gives these ten;
    // debits sum 21500+30000+6800+6000+500 = 64800 and credits 50000+4080+10000+360+360 = 64800,
    // which the totals checks match.
    static void expectClosings(const Result& r) {
        const Closing cases[] = {{"A0001", 21500, 0}, {"00001", 30000, 0}, {"S0001", 6800, 0}, {"G0004", 6000, 0},
                                 {"E0001", 500, 0},   {"K0001", 0, 50000}, {"C0001", 0, 4080}, {"G0002", 0, 10000},
                                 {"T0002", 0, 360},   {"T0003", 0, 360}};
        const auto m = byCode(r);
        // The size check also proves that no account beyond these ten is listed.
        EXPECT_EQ(m.size(), std::size(cases));
        for (const Closing& c : cases) {
            SCOPED_TRACE(c.code);
            // An ASSERT failing here returns only from this helper; the calling test goes on to
            // its own checks.
            ASSERT_TRUE(m.count(c.code));
            EXPECT_DOUBLE_EQ(m.at(c.code).closeDr, c.dr);
            EXPECT_DOUBLE_EQ(m.at(c.code).closeCr, c.cr);
        }
        EXPECT_DOUBLE_EQ(r.totals.closeDr, 64800);
        EXPECT_DOUBLE_EQ(r.totals.closeCr, 64800);
    }
    // The pointer points into r, so it is valid only while r lives; nullptr means no group has the
    // key.
    static const Figures* group(const Result& r, const std::string& key) {
        for (const auto& g : r.groups)
            if (g.key == key) return &g.f;
        return nullptr;
    }
};

TEST_F(TrialBalance, TheMonthFromTheYearStart) {
    const Result r = kx::trial::build(period("20260401", "20260430"));
    EXPECT_EQ(r.date, "30/04/2026");
    expectClosings(r);
    EXPECT_DOUBLE_EQ(r.totals.openDr, 50000);
    EXPECT_DOUBLE_EQ(r.totals.openCr, 50000);
    EXPECT_DOUBLE_EQ(r.totals.periodDr, 27380);
    EXPECT_DOUBLE_EQ(r.totals.periodCr, 27380);
    // G0004's 6000 debit and G0002's 10000 credit both fall in G0000, and T0002's and T0003's 360
    // credits add to T0000's 720.
    const Figures* g = group(r, "G0000");
    ASSERT_TRUE(g);
    EXPECT_DOUBLE_EQ(g->closeDr, 6000);
    EXPECT_DOUBLE_EQ(g->closeCr, 10000);
    const Figures* t = group(r, "T0000");
    ASSERT_TRUE(t);
    EXPECT_DOUBLE_EQ(t->closeCr, 720);
    EXPECT_DOUBLE_EQ(t->closeDr, 0);
    // Group-wise: by class, then by name within it.
    ASSERT_FALSE(r.rows.empty());
    EXPECT_EQ(r.rows.front().code, "00001");
    EXPECT_EQ(r.rows.back().code, "T0003");
}

// Starting on 20260416 moves earlier postings into the openings: S0001 opens at 11800 debit, takes
// a 5000 credit in the period and closes at 11800 − 5000 = 6800, the same closing as before.
TEST_F(TrialBalance, ALaterStartOpensOnTheDayBefore) {
    const Result r = kx::trial::build(period("20260416", "20260430"));
    expectClosings(r);
    const auto m = byCode(r);
    EXPECT_DOUBLE_EQ(m.at("S0001").openDr, 11800);
    EXPECT_DOUBLE_EQ(m.at("T0002").openCr, 360);
    EXPECT_DOUBLE_EQ(m.at("S0001").periodCr, 5000);
    EXPECT_DOUBLE_EQ(m.at("S0001").periodDr, 0);
    EXPECT_DOUBLE_EQ(r.totals.openDr, 67800);
    EXPECT_DOUBLE_EQ(r.totals.openCr, 67800);
    EXPECT_DOUBLE_EQ(r.totals.periodDr, 8500);
    EXPECT_DOUBLE_EQ(r.totals.periodCr, 8500);
}

// The K0001 change and the new 10001 account lift both closing totals by 250, from 64800 to 65050;
// the account still gets its row and its group 10000, and its one warning goes to the callback
// rather than stopping the build.
TEST_F(TrialBalance, AReservedAccountIsWarnedOfAndListed) {
    set("K0001", "MOB", xb::Value::num(50250, 2));
    account("10001", "SUSPENSE", -250);
    std::vector<std::string> warnings;
    const Result r =
        kx::trial::build(period("20260401", "20260430"), [&](const std::string& w) { warnings.push_back(w); });
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "A/c 10001 SUSPENSE has reserverd group(1), transfer it to other group");
    EXPECT_EQ(byCode(r).count("10001"), 1u);
    EXPECT_DOUBLE_EQ(r.totals.closeDr, 65050);
    EXPECT_DOUBLE_EQ(r.totals.closeCr, 65050);
    ASSERT_TRUE(group(r, "10000"));
}

// E0009 opens at zero and its 100 debit and 100 credit cancel, so it closes at zero and gets no
// row despite moving in the period.
TEST_F(TrialBalance, AnAccountWithNothingIsLeftOut) {
    account("E0009", "POSTAGE", 0);
    post("20260405", "E0009", 100, 0);
    post("20260406", "E0009", 0, 100);
    const auto m = byCode(kx::trial::build(period("20260401", "20260430")));
    EXPECT_EQ(m.count("E0009"), 0u);
}

// Y0001 takes S0001's 6800 debit and C0001's 4080 credit; A0001 is the one account in Y0002, whose
// ANE1 carries '@', and the loop expects '@' for it, '#' for every account with no group and a
// blank for the rest.
TEST_F(TrialBalance, AdditionalGroupsFormOneGroupEach) {
    put("AREA", {{"ACE", xb::Value::str("Y0001")}, {"ANE", xb::Value::str("TRADE")}, {"ANE1", xb::Value::str("")}});
    put("AREA",
        {{"ACE", xb::Value::str("Y0002")}, {"ANE", xb::Value::str("BANKS")}, {"ANE1", xb::Value::str("          @")}});
    for (const char* c : {"S0001", "C0001"}) set(c, "ADLG", xb::Value::str("Y0001"));
    set("A0001", "ADLG", xb::Value::str("Y0002"));
    const Result r = kx::trial::build(period("20260401", "20260430", Sequence::AdditionalGroup, Type::PreDefined));
    const Figures* trade = group(r, "Y0001");
    ASSERT_TRUE(trade);
    EXPECT_DOUBLE_EQ(trade->closeDr, 6800);
    EXPECT_DOUBLE_EQ(trade->closeCr, 4080);
    ASSERT_FALSE(r.rows.empty());
    EXPECT_EQ(r.rows[0].group, "") << "accounts without a group sort first";
    for (const auto& row : r.rows) {
        const char want = row.code == "A0001" ? '@' : row.group.empty() ? '#' : ' ';
        EXPECT_EQ(row.flag, want) << row.code;
    }
}

}  // namespace

namespace {

class DemoTrialBalance : public kxtest::DemoFirm {};

// Every posting of the demo firm has its two sides, so the period agrees and the closings differ by
// no more than the openings do.
TEST_F(DemoTrialBalance, PostingsAgree) {
    // A date value becomes yyyymmdd through dateToDtos and anything else is read as trimmed text;
    // the size assert below stops the test when neither gives eight characters.
    const auto ymd = [](const xb::Var& v) {
        const xb::Value& x = v.get();
        return x.isDate() ? xb::dateToDtos(x.j()) : xb::alltrim(x.s());
    };
    const std::string d1 = ymd(kx::rs::DATE1), d2 = ymd(kx::rs::DATE2);
    ASSERT_EQ(d1.size(), 8u);
    const Result r = kx::trial::build({d1, d1, d2, Sequence::GroupWise, Type::Detail});
    EXPECT_FALSE(r.rows.empty());
    // A tolerance of 0.005 lets sums of many two-decimal postings differ by rounding alone.
    EXPECT_NEAR(r.totals.periodDr, r.totals.periodCr, 0.005);
    // Per account the net closing is the net opening plus the net period movement, so with the
    // period agreeing the two differences must match.
    EXPECT_NEAR(r.totals.closeDr - r.totals.closeCr, r.totals.openDr - r.totals.openCr, 0.005);
}

}  // namespace
