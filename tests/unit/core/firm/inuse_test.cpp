// The LAN in-use register with several nodes on one data root: the "u0" lists, the claims of
// chkopen, QUIT0 and the provisioning of a node's work folder.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "core/copies.h"
#include "core/exit.h"
#include "core/inuse.h"
#include "firm_fixture.h"
#include "runtime/sys/files.h"

namespace {

using firmtest::Kit;
using firmtest::Tree;
using xb::Value;
namespace fs = std::filesystem;

class Nodes : public Tree {
protected:
    void SetUp() override {
        Tree::SetUp();
        arrangeOnce("Nodes", [this] {
            addFirm('A', "a2223", "20220401", "20230331");
            addFirm('B', "b2223", "20220401", "20230331");
        });
    }
    // Makes this process act as the LAN node with the given work folder, firm A open.
    void node(const std::string& folder, const char* firm = "cA") {
        xb::dbCloseAll();
        xb::assignMemvar("L_NET", Value::logic(true));
        set("YDI", folder);
        set("XVN", firm);
        set("XDI", std::string("C:\\KX\\") + (firm[1] == 'A' ? "A2223" : "B2223"));
    }
    void setU0(const std::string& nodes, const std::string& firms) {
        putRow("u0", {{"MCN2", Value::str(nodes)}, {"MCN3", Value::str(firms)}});
        xb::dbCloseAll();
    }
    std::pair<std::string, std::string> u0() {
        EXPECT_TRUE(onRow("u0"));
        auto r = std::make_pair(field("MCN2"), field("MCN3"));
        xb::dbCloseAll();
        return r;
    }
};

TEST_F(Nodes, NumrightAndNodeNumbers) {
    struct Case {
        const char* text;
        long num;
    };
    for (const Case& c :
         {Case{"NODE1", 1}, Case{"NODE12", 12}, Case{"WORK", 0}, Case{"", 0}, Case{"N07", 7}, Case{"3", 3}})
        EXPECT_EQ(kx::NUMRIGHT(c.text), c.num) << c.text;
    struct Node {
        const char* ydi;
        const char* number;
        bool first;
    };
    for (const Node& n : {Node{"C:\\NODES\\NODE1", "1", true}, Node{"C:\\NODE12", "12", false},
                          Node{"C:\\NODE11", "11", false}, Node{"C:\\CASHDESK", "CASHDESK", false}}) {
        node(n.ydi);
        EXPECT_EQ(kx::nodeNumber(), n.number) << n.ydi;
        EXPECT_EQ(kx::isFirstNode(), n.first) << n.ydi;
    }
    xb::assignMemvar("L_NET", Value::logic(false));
    EXPECT_EQ(kx::nodeNumber(), "1");
    EXPECT_TRUE(kx::isFirstNode());
}

TEST_F(Nodes, RegisterAddsEachNodeAndFirmOnceAndNeverACutEntry) {
    for (const char* n : {"C:\\NODE1", "C:\\NODE12", "C:\\NODE1"}) {
        node(n);
        ASSERT_TRUE(onRow("u0"));
        EXPECT_TRUE(kx::registerInUse());
    }
    EXPECT_EQ(u0(), std::make_pair(std::string(",1,12"), std::string(",cA")));
    // A full list: the entry that does not fit is left out and told.
    setU0(",10,11,13,14,15,16,17,18", ",cA");
    node("C:\\NODE123");
    ASSERT_TRUE(onRow("u0"));
    EXPECT_FALSE(kx::registerInUse());
    EXPECT_EQ(u0(), std::make_pair(std::string(",10,11,13,14,15,16,17,18"), std::string(",cA")));
    EXPECT_EQ(Kit::get().warns.back(), "In-use register full: node 123 is not listed");
    // The list helpers work on whole entries.
    std::string list = ",12,21";
    EXPECT_FALSE(kx::inUseHas(list, "1"));
    EXPECT_FALSE(kx::inUseHas(list, "2"));
    EXPECT_TRUE(kx::inUseAdd(list, "1", 25));
    EXPECT_EQ(list, ",12,21,1");
    EXPECT_EQ(kx::inUseRemove(list, "1"), ",12,21");
}

TEST_F(Nodes, Quit0RemovesExactlyItsOwnEntries) {
    setU0(",1,12,2", ",cA,cB");
    node("C:\\NODE1", "cA");
    EXPECT_EQ(quitCode([] { kx::QUIT0("0"); }), -1);
    EXPECT_EQ(u0(), std::make_pair(std::string(",12,2"), std::string(",cB")));
    // A node whose entry is missing leaves the others as they are, and mode "1" ends the program.
    node("C:\\NODE7", "cB");
    EXPECT_EQ(quitCode([] { kx::QUIT0("1"); }), 0);
    EXPECT_EQ(u0(), std::make_pair(std::string(",12,2"), std::string("")));
    // Without an open firm nothing is touched.
    setU0(",3", ",cA");
    node("C:\\NODE3", "0");
    kx::QUIT0("0");
    EXPECT_EQ(u0(), std::make_pair(std::string(",3"), std::string(",cA")));
}

TEST_F(Nodes, ClaimsAreHeldByOneNodeAndReleasedByTheWholeFolderName) {
    // Two nodes whose folder names share their first eight characters.
    node("C:\\NODE1");
    EXPECT_EQ(kx::CHKOPEN("1", "0000123", true), "");
    EXPECT_TRUE(fs::exists(home / "chkopen.ntx"));
    EXPECT_TRUE(fs::exists(home / "chkopen1.ntx"));
    EXPECT_EQ(kx::CHKOPEN("1", "0000123", true), "C:\\NODE1") << "a node sees its own claim too";
    node("C:\\NODE12");
    EXPECT_EQ(kx::CHKOPEN("1", "0000123", true), "C:\\NODE1");
    EXPECT_EQ(kx::CHKOPEN("1", "00001", true), "") << "a shorter value is a value of its own";
    EXPECT_EQ(kx::CHKOPEN("2", "0000123", true), "") << "another kind";
    node("C:\\NODE12", "cB");
    EXPECT_EQ(kx::CHKOPEN("1", "0000123", true), "") << "another firm";
    // NODE1 releases its kind-1 claims of firm A; NODE12's stay.
    node("C:\\NODE1");
    kx::CHKOPEN("1", "", false);
    node("C:\\NODE12");
    EXPECT_EQ(kx::CHKOPEN("1", "00001", true), "C:\\NODE12");
    EXPECT_EQ(kx::CHKOPEN("1", "0000123", true), "") << "released by its holder, now claimed here";
    // The released record is reused.
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\KX\\chkopen", "c", 1));
    EXPECT_EQ(xb::lastRec(), 4u);
    xb::dbCloseArea();
    // A single machine keeps no claims.
    xb::assignMemvar("L_NET", Value::logic(false));
    EXPECT_EQ(kx::CHKOPEN("1", "0000123", true), "");
}

// The program's exit releases every claim of its node in the open firm, of every kind; the
// administrator's removal clears a claim whichever node holds it.
TEST_F(Nodes, ExitReleasesTheNodesClaimsAndRemovalClearsAnotherNodesClaim) {
    node("C:\\NODE1");
    EXPECT_EQ(kx::CHKOPEN("B", "0000001", true), "");
    EXPECT_EQ(kx::CHKOPEN("V", "T0000001", true), "");
    node("C:\\NODE11");
    EXPECT_EQ(kx::CHKOPEN("B", "0000002", true), "");
    node("C:\\NODE1");
    kx::QUIT0("0");
    node("C:\\NODE11");
    EXPECT_EQ(kx::CHKOPEN("B", "0000001", true), "") << "released at NODE1's exit";
    EXPECT_EQ(kx::CHKOPEN("V", "T0000001", true), "") << "every kind is released";
    node("C:\\NODE1");
    EXPECT_EQ(kx::CHKOPEN("B", "0000002", true), "C:\\NODE11") << "NODE11's own claims stay";
    kx::removeClaim("B", "0000002");
    EXPECT_EQ(kx::CHKOPEN("B", "0000002", true), "") << "removed, the value is free";
}

// While a hold keeps the register open between claims (a batch), each claim is at once seen by
// another node's process and the other node's claims are seen here; the hold's end closes it.
TEST_F(Nodes, ClaimsUnderAHoldAreSeenByOtherNodesAtOnce) {
    node("C:\\NODE1");
    {
        kx::ClaimRegisterHold hold;
        EXPECT_EQ(kx::CHKOPEN("B", "0000005", true), "");
        EXPECT_NE(xb::areaOf("chkopen"), 0) << "kept open while held";
        const pid_t pid = ::fork();
        if (pid == 0) {
            node("C:\\NODE2");
            const bool seen = kx::CHKOPEN("B", "0000005", true) == "C:\\NODE1";
            const bool mine = kx::CHKOPEN("B", "0000006", true).empty();
            ::_exit(seen && mine ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other node saw NODE1's claim";
        EXPECT_EQ(kx::CHKOPEN("B", "0000006", true), "C:\\NODE2") << "the other node's claim is seen here";
        kx::CHKOPEN("B", "", false);
        EXPECT_EQ(kx::claimHolder("B", "0000005"), "");
    }
    EXPECT_EQ(xb::areaOf("chkopen"), 0) << "closed when the hold ends";
    EXPECT_EQ(kx::claimHolder("B", "0000006"), "C:\\NODE2");
}

// Asking who holds a claim names the holder and claims nothing itself.
TEST_F(Nodes, TheHolderOfAClaimIsToldWithoutClaiming) {
    node("C:\\NODE1");
    EXPECT_EQ(kx::claimHolder("K", "stock4"), "");
    node("C:\\NODE2");
    EXPECT_EQ(kx::CHKOPEN("K", "stock4", true), "") << "the look left the value free";
    node("C:\\NODE1");
    EXPECT_EQ(kx::claimHolder("K", "stock4"), "C:\\NODE2");
    EXPECT_EQ(kx::claimHolder("K", "stock"), "") << "another value";
    EXPECT_EQ(kx::claimHolder("K", "stock4"), "C:\\NODE2") << "still NODE2's";
    node("C:\\NODE2");
    kx::CHKOPEN("K", "", false);
    EXPECT_EQ(kx::claimHolder("K", "stock4"), "");
}

TEST_F(Nodes, Node0ProvisionsAFreshFolderAndRefreshesItWhenTheRootFlagChanges) {
    node("C:\\NODES\\NODE2");
    kx::NODE0();
    const fs::path mine = dir / "nodes" / "node2";
    for (const char* f : {"nodflag.dbf", "vcash2.dbf", "tbill.dbf", "trans2.dbf", "gstr1d.dbf", "cvftemp.dbf", "nu.ntx",
                          "tbill.ntx", "tr1.ntx", "tr2.ntx"})
        EXPECT_TRUE(fs::exists(mine / f)) << f;
    EXPECT_EQ(fs::last_write_time(mine / "nodflag.dbf"), fs::last_write_time(home / "nodflag.dbf"));

    // The node's own rows stay while the flags agree; the emptied tables are emptied each time.
    auto addRow = [](const char* table) {
        ASSERT_TRUE(xb::dbUseArea(true, std::string("C:\\NODES\\NODE2\\") + table, "w", 0));
        ASSERT_TRUE(xb::dbAppend());
        xb::dbCommit();
        xb::dbCloseArea();
    };
    auto rows = [](const char* table) {
        EXPECT_TRUE(xb::dbUseArea(true, std::string("C:\\NODES\\NODE2\\") + table, "w", 0));
        const uint32_t n = xb::lastRec();
        xb::dbCloseArea();
        return n;
    };
    addRow("tbill");
    addRow("tledger");
    kx::NODE0();
    EXPECT_EQ(rows("tbill"), 1u);
    EXPECT_EQ(rows("tledger"), 0u);
    // The administrator changed the work-table layouts: the root's flag is newer.
    fs::last_write_time(home / "nodflag.dbf", fs::last_write_time(home / "nodflag.dbf") + std::chrono::seconds(60));
    kx::NODE0();
    EXPECT_EQ(rows("tbill"), 0u);
    // A single machine has no node folder to provision.
    xb::assignMemvar("L_NET", Value::logic(false));
    set("YDI", "C:\\SOLO");
    kx::NODE0();
    EXPECT_FALSE(fs::exists(dir / "solo"));
}

// The copies of one machine: each takes a work folder of its own under the register of copies,
// provisioned with the work tables of the data root that the firm folder holds as its own; they
// claim values from each other as nodes do; the folder of a copy that ended goes to the next copy
// with the claims left in it.
TEST_F(Nodes, CopiesOfOneMachineWorkInFoldersOfTheirOwn) {
    node("C:\\KX\\A2223");
    xb::assignMemvar("L_NET", Value::logic(false));
    const fs::path firm = xb::hostPath("C:\\KX\\A2223");
    for (const char* t : {"tbill.dbf", "trans2.dbf", "vcash2.dbf"})
        fs::copy_file(home / t, firm / t, fs::copy_options::overwrite_existing);
    EXPECT_EQ(kx::CHKOPEN("B", "0000001", true), "") << "no claims before a copy has a folder of its own";
    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The other copy: its folder, its claim, held until the test lets it end.
        ::close(toParent[0]);
        ::close(toChild[1]);
        const std::string own = kx::takeWorkFolder();
        set("YDI", own);
        const std::string claimed = kx::CHKOPEN("B", "0000001", true);
        const std::string line = own + "|" + claimed + "\n";
        (void)!::write(toParent[1], line.data(), line.size());
        char c;
        (void)!::read(toChild[0], &c, 1);
        ::_exit(0);
    }
    ::close(toParent[1]);
    ::close(toChild[0]);
    char buf[256] = {};
    ASSERT_GT(::read(toParent[0], buf, sizeof buf - 1), 0);
    EXPECT_EQ(std::string(buf), "C:\\KX\\copies\\W1|\n");

    const std::string mine = kx::takeWorkFolder();
    EXPECT_EQ(mine, "C:\\KX\\copies\\W2");
    EXPECT_TRUE(kx::hasOwnWorkFolder());
    const fs::path host = xb::hostPath(mine);
    for (const char* f : {"nodflag.dbf", "tbill.dbf", "trans2.dbf", "vcash2.dbf", "tbill.ntx", "nu.ntx"})
        EXPECT_TRUE(fs::exists(host / f)) << f;
    EXPECT_FALSE(fs::exists(host / "sysmain.dbf")) << "only work tables";
    set("YDI", mine);
    EXPECT_EQ(kx::CHKOPEN("B", "0000001", true), "C:\\KX\\COPIES\\W1") << "held by the other copy";
    EXPECT_EQ(kx::CHKOPEN("B", "0000002", true), "");

    // The other copy ends without releasing; its folder is the next copy's, with its claim.
    ::close(toChild[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    kx::endCopy();
    EXPECT_FALSE(kx::hasOwnWorkFolder());
    const std::string next = kx::takeWorkFolder();
    EXPECT_EQ(next, "C:\\KX\\copies\\W1");
    set("YDI", next);
    EXPECT_EQ(kx::CHKOPEN("B", "0000001", true), "C:\\KX\\COPIES\\W1") << "its own claim";
    kx::endCopy();
}

// The administrator's "X" removes another node's claim only once that node has stopped: a LAN node
// at work (its copy of the register live) and a copy of one machine at work in its own folder
// keep their claims; a node that ended leaves its claim to be removed. A save asks under the
// register's lock whether its claim is still its own.
TEST_F(Nodes, AClaimIsRemovedOnlyOnceItsNodeStopped) {
    struct Case {
        const char* holder;   // the holding node's work folder, "" for a copy's own folder of one machine
        const char* claimed;  // the claim as the register names it
    };
    for (const Case& c : {Case{"C:\\NODE1", "C:\\NODE1"}, Case{"", "C:\\KX\\COPIES\\W1"}}) {
        SCOPED_TRACE(c.claimed);
        const bool lan = *c.holder != 0;
        int toParent[2], toChild[2];
        ASSERT_EQ(::pipe(toParent), 0);
        ASSERT_EQ(::pipe(toChild), 0);
        xb::dbCloseAll();
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The holding node at work: registered, its claim taken, running until let go.
            ::close(toParent[0]);
            ::close(toChild[1]);
            if (lan) {
                node(c.holder);
            } else {
                node("C:\\KX\\A2223");
                xb::assignMemvar("L_NET", Value::logic(false));
                set("YDI", kx::takeWorkFolder());
            }
            const bool ok = kx::registerCopy() && kx::CHKOPEN("B", "0000007", true).empty();
            (void)!::write(toParent[1], ok ? "y" : "n", 1);
            char k;
            (void)!::read(toChild[0], &k, 1);
            ::_exit(0);  // stops without releasing anything, as a killed program does
        }
        ::close(toParent[1]);
        ::close(toChild[0]);
        char ready = 0;
        ASSERT_EQ(::read(toParent[0], &ready, 1), 1);
        ASSERT_EQ(ready, 'y');
        if (lan) {
            node("C:\\NODE11");
        } else {
            node("C:\\KX\\A2223");
            xb::assignMemvar("L_NET", Value::logic(false));
            set("YDI", kx::takeWorkFolder());
        }
        EXPECT_EQ(kx::removeStoppedClaim("B", "0000007"), c.claimed) << "the node at work keeps its claim";
        EXPECT_EQ(kx::claimHolder("B", "0000007"), c.claimed);
        std::string holder;
        EXPECT_FALSE(kx::ownsClaim("B", "0000007", &holder));
        EXPECT_EQ(holder, c.claimed);
        ::close(toChild[1]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_EQ(kx::removeStoppedClaim("B", "0000007"), "") << "the stopped node's claim goes";
        EXPECT_EQ(kx::claimHolder("B", "0000007"), "");
        EXPECT_FALSE(kx::ownsClaim("B", "0000007", &holder)) << "a claim this node never took is not its own";
        EXPECT_EQ(holder, "");
        EXPECT_EQ(kx::CHKOPEN("B", "0000007", true), "");
        EXPECT_TRUE(kx::ownsClaim("B", "0000007", &holder));
        kx::CHKOPEN("B", "", false);
        ::close(toParent[0]);
        kx::endCopy();
    }
}

}  // namespace
