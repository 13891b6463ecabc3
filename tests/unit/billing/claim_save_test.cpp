// One bill changed in two LAN nodes (two real processes): the first opens the bill for change
// under its claim; while it holds it, the claim is taken away and the second node claims the bill.
// The first node's save then writes nothing and says which node took the bill; the bill stays as
// it was. With its claim still its own, the same save goes through.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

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
#include "sales/simplebill.h"
#include "support/demo_firm.h"

namespace {

using kx::fnum;
using kx::ftext;
using xb::Value;

class ClaimSave : public kxtest::DemoFirm {
protected:
    void asNode(const std::string& name) {
        const std::string work = firm + "\\" + name;
        std::filesystem::create_directories(xb::hostPath(work, true));
        kx::rs::YDI.set(Value::str(work));
        kx::rs::F_GSTSYS.set(Value::str("1"));
        kx::rs::XVN.set(Value::str("cA"));
        std::string why;
        ASSERT_TRUE(kx::openSaleTables(&why)) << why;
        kx::indexBillTables();
        kx::rs::MVL.set(Value::str("A"));
        kx::rs::M_RO.set(Value::str(" "));
    }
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

}  // namespace
