// One bill changed in two LAN nodes (two real processes): the first opens the bill for change
// under its claim; while it holds it, the claim is taken away and the second node claims the bill.
// The first node's save then writes nothing and says which node took the bill; the bill stays as
// it was. With its claim still its own, the same save goes through. A change of a bill (Despatch >
// A, reversed and saved again) killed at each moment of its save is put back or kept whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "billing/posting.h"
#include "billing/purreload.h"
#include "billing/reload.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/inuse.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "sales/claims.h"
#include "sales/driver.h"
#include "sales/purchase.h"
#include "sales/simplebill.h"
#include "support/demo_firm.h"
#include "unit/billing/kill_moments.h"

namespace {

using kx::fnum;
using kx::ftext;
using xb::Value;

class ClaimSave : public kxtest::DemoFirm {
public:
    // This process as the node that changes the bill, its set open.
    void nodeForChange() { asNode("NODE1"); }

protected:
    bool purchases = false;  // the node opens the purchase set (with the sale set)
    void asNode(const std::string& name) { kxtest::openAsNode(firm, name, purchases); }
    static double total(const std::string& key) {
        xb::dbSelectArea("btemp");
        kx::SETORDER("BBN");
        return xb::dbSeek(Value::str(key), 0) ? fnum("BTOT") : -1;
    }
    // The first node: claims the bill, loads it, doubles its first line, tells the parent and
    // waits for its word, then saves; its answer ("saved" or the refusal) goes to the parent.
    void firstNode(const std::string& key, int toParent, int toChild) {
        asNode("NODE1");
        std::string answer = "could not claim";
        if (kx::claimBill(key).empty()) {
            xb::dbSelectArea("btemp");
            kx::SETORDER("BBN");
            xb::dbSeek(Value::str(key), 0);
            kx::declareBillVariables(false);
            kx::MODBILL();
            xb::dbSelectArea("tbill");
            xb::dbGoTop();
            xb::fieldPut("BAT", Value::num(fnum("BAT") * 2, 2));
            xb::dbCommit();
            (void)!::write(toParent, "l", 1);
            char go;
            (void)!::read(toChild, &go, 1);
            std::string why;
            answer = kx::saveBillInHand(true, why) ? std::string("saved") : why;
        }
        answer += "\n";
        (void)!::write(toParent, answer.data(), answer.size());
        ::_exit(0);
    }
    // Runs the first node; between its load and its save, meanwhile runs in this process.
    std::string runFirstNode(const std::string& key, const std::function<void()>& meanwhile) {
        int up[2], down[2];
        EXPECT_EQ(::pipe(up), 0);
        EXPECT_EQ(::pipe(down), 0);
        xb::dbCloseAll();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(up[0]);
            ::close(down[1]);
            firstNode(key, up[1], down[0]);
        }
        ::close(up[1]);
        ::close(down[0]);
        char c = 0;
        EXPECT_EQ(::read(up[0], &c, 1), 1);
        EXPECT_EQ(c, 'l') << "the first node did not load the bill";
        meanwhile();
        (void)!::write(down[1], "g", 1);
        std::string answer;
        char buf[256];
        for (ssize_t n; (n = ::read(up[0], buf, sizeof buf)) > 0;) answer.append(buf, size_t(n));
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(up[0]);
        ::close(down[1]);
        return answer.empty() ? answer : answer.substr(0, answer.size() - 1);
    }
};

TEST_F(ClaimSave, ASaveWhoseClaimWasTakenSavesNothing) {
    asNode("NODE11");
    kx::SimpleBill b;
    b.party = "S0001";
    b.date = xb::dateToDtos(xb::today());
    b.lines = {{"00003", 2, 100, "G0002"}, {"00004", 1, 50, "G0002"}};
    std::string why;
    const std::string key = kx::saveSimpleBill(b, why);
    ASSERT_FALSE(key.empty()) << why;
    const double was = total(key);

    // The claim taken away while the first node holds the bill, and the bill claimed here.
    const std::string answer = runFirstNode(key, [&] {
        asNode("NODE11");
        EXPECT_EQ(kx::claimBill(key), "1") << "the first node holds the bill";
        kx::removeClaim("B", key);
        EXPECT_EQ(kx::claimBill(key), "") << "the bill is this node's now";
        xb::dbCloseAll();
    });
    EXPECT_EQ(answer, "Bill was taken over by node no. : 11 while it was open here: nothing saved");
    asNode("NODE11");
    EXPECT_DOUBLE_EQ(total(key), was) << "the first node's change was saved over the claim";
    kx::releaseBillClaims();

    // Its claim removed and taken by no one, the first node saves nothing either.
    EXPECT_EQ(runFirstNode(key, [&] { kx::removeClaim("B", key); }),
              "The claim on this bill was removed while it was open here: nothing saved");
    asNode("NODE11");
    EXPECT_DOUBLE_EQ(total(key), was);

    // Its claim its own, the first node saves its change.
    EXPECT_EQ(runFirstNode(key, [] {}), "saved");
    asNode("NODE11");
    EXPECT_GT(total(key), was);
}

// The bill's first line set to amount and saved again as the sales entry saves a change, by a node
// of its own that is killed at moment killAt (0: not killed); the moments it counted.
long changeInANode(ClaimSave* t, const std::string& key, double amount, long killAt, bool& killed) {
    return kxtest::inAProcess(
        [&]() -> long {
            t->nodeForChange();
            kxtest::loadSaleForChange(key);
            kxtest::setFirstWorkLine("BAT", Value::num(amount, 2));
            kxtest::KillMoments::arm(killAt);
            std::string why;
            return kx::saveBillInHand(true, why) ? kxtest::KillMoments::counted : -1;
        },
        killed);
}

TEST_F(ClaimSave, AChangeKilledAtEachMomentLeavesTheBillAsBeforeOrChanged) {
    nodeForChange();
    kx::SimpleBill b;
    b.party = "S0001";
    b.date = xb::dateToDtos(xb::today());
    b.lines = {{"00003", 2, 100, "G0002"}, {"00004", 1, 50, "G0002"}};
    std::string why;
    const std::string key = kx::saveSimpleBill(b, why);
    ASSERT_FALSE(key.empty()) << why;
    // What stays while the first line's amount changes: the total less the lines' amounts, the
    // party's totals less the bill's total, the party's balance plus it.
    struct Books {
        double party = 0, balance = 0;
    };
    auto figures = [&](double& first, double& beside, Books& books) {
        double lines = 0;
        first = -1;
        xb::dbSelectArea("bills");
        kx::SETORDER("BBN");
        for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("BBN") == key; xb::dbSkip()) {
            if (first < 0) first = fnum("BAT");
            lines += fnum("BAT");
        }
        const double bill = total(key);
        beside = bill - lines;
        double party = 0;
        xb::dbSelectArea("cash1");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (ftext("CTE") == "0" && ftext("CDE") == "S0001") party += fnum("DRAT") - fnum("CRAT");
        xb::dbSelectArea("master");
        kx::SETORDER("MCE");
        const double balance = xb::dbSeek(Value::str("S0001"), 0) ? fnum("MCB") : 0;
        books = {party - bill, balance + bill};
    };
    double first0 = 0, beside0 = 0;
    Books books0;
    figures(first0, beside0, books0);

    bool killed = false;
    const long moments = changeInANode(this, key, 300, 0, killed);
    ASSERT_FALSE(killed);
    ASSERT_GT(moments, 5) << "the change was not saved";
    nodeForChange();
    double first = 0, beside = 0;
    Books books;
    figures(first, beside, books);
    EXPECT_DOUBLE_EQ(first, 300);
    EXPECT_NEAR(beside, beside0, 0.005);
    EXPECT_NEAR(books.party, books0.party, 0.005);
    EXPECT_NEAR(books.balance, books0.balance, 0.005);

    for (long at = 1; at <= moments; ++at) {
        SCOPED_TRACE("killed at moment " + std::to_string(at) + " of " + std::to_string(moments));
        const double was = first, now = 300 + double(at);
        changeInANode(this, key, now, at, killed);
        ASSERT_TRUE(killed) << "the change was not stopped at the moment";
        nodeForChange();
        const kx::HalfSavedRemoval r = kx::removeHalfSavedBills();
        EXPECT_TRUE(r.keys.empty()) << "the bill was removed";
        figures(first, beside, books);
        EXPECT_TRUE(first == was || first == now) << first << " is neither " << was << " nor " << now;
        EXPECT_NEAR(beside, beside0, 0.005);
        EXPECT_NEAR(books.party, books0.party, 0.005);
        EXPECT_NEAR(books.balance, books0.balance, 0.005);
        xb::dbSelectArea("btemp");
        kx::SETORDER("BBN");
        ASSERT_TRUE(xb::dbSeek(Value::str(key), 0));
        EXPECT_EQ(ftext("LN_OPN"), " ");
        if (HasFailure()) return;
    }
}

// The same for a purchase changed in its entry: the demo's purchase z000001, its first line's
// amount changed and saved again, killed at each moment of the save.
class ClaimSavePurchase : public ClaimSave {
protected:
    void SetUp() override {
        withSavedBills = true;
        purchases = true;
        ClaimSave::SetUp();
    }
};

long purchaseChangeInANode(ClaimSave* t, const std::string& key, double amount, long killAt, bool& killed) {
    return kxtest::inAProcess(
        [&]() -> long {
            t->nodeForChange();
            kxtest::loadPurchaseForChange(key);
            kxtest::setFirstWorkLine("BAT", Value::num(amount, 2));
            kxtest::KillMoments::arm(killAt);
            return kx::savePurchase() ? kxtest::KillMoments::counted : -1;
        },
        killed);
}

TEST_F(ClaimSavePurchase, APurchaseChangeKilledAtEachMomentLeavesItAsBeforeOrChanged) {
    nodeForChange();
    const std::string key = "z000001";
    // The first line's amount, the total less the lines' amounts, the supplier's totals and
    // balance each with the total taken off.
    struct Figures {
        double first = -1, beside = 0, party = 0, balance = 0;
    };
    auto figures = [&](double sign) {
        Figures f;
        double lines = 0;
        xb::dbSelectArea("pbills");
        kx::SETORDER("BBN");
        for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("BBN") == key; xb::dbSkip()) {
            if (f.first < 0) f.first = fnum("BAT");
            lines += fnum("BAT");
        }
        xb::dbSelectArea("pbtemp");
        kx::SETORDER("BBN");
        const double bill = xb::dbSeek(Value::str(key), 0) ? fnum("BTOT") : 0;
        f.beside = bill - lines;
        xb::dbSelectArea("cash1");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (ftext("CTE") == "0" && ftext("CDE") == "C0001") f.party += fnum("CRAT") - fnum("DRAT");
        f.party -= sign * bill;
        xb::dbSelectArea("master");
        kx::SETORDER("MCE");
        f.balance = (xb::dbSeek(Value::str("C0001"), 0) ? fnum("MCB") : 0) - sign * bill;
        return f;
    };
    const Figures start = figures(1);
    bool killed = false;
    const long moments = purchaseChangeInANode(this, key, 2000, 0, killed);
    ASSERT_FALSE(killed);
    ASSERT_GT(moments, 5) << "the change was not saved";
    nodeForChange();
    Figures now = figures(1);
    EXPECT_DOUBLE_EQ(now.first, 2000);
    EXPECT_NEAR(now.beside, start.beside, 0.005);
    EXPECT_NEAR(now.party, start.party, 0.005) << "the supplier's totals move with the total";
    EXPECT_NEAR(now.balance, start.balance, 0.005) << "the supplier's balance moves with the total";
    for (long at = 1; at <= moments; ++at) {
        SCOPED_TRACE("killed at moment " + std::to_string(at) + " of " + std::to_string(moments));
        const double was = now.first, amount = 2000 + double(at);
        purchaseChangeInANode(this, key, amount, at, killed);
        ASSERT_TRUE(killed) << "the change was not stopped at the moment";
        nodeForChange();
        const kx::HalfSavedRemoval r = kx::removeHalfSavedBills();
        EXPECT_TRUE(r.keys.empty()) << "the purchase was removed";
        now = figures(1);
        EXPECT_TRUE(now.first == was || now.first == amount) << now.first << " is neither " << was << " nor " << amount;
        EXPECT_NEAR(now.beside, start.beside, 0.005);
        EXPECT_NEAR(now.party, start.party, 0.005);
        EXPECT_NEAR(now.balance, start.balance, 0.005);
        if (HasFailure()) return;
    }
}

}  // namespace
