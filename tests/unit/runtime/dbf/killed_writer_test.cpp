// Writers killed at any moment (real processes, SIGKILL) never leave an index that silently lacks
// a row of its table: the index is found out at its next open and rebuilt there, or mended in
// place when others have it open.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <set>

#include "dbf_test_util.h"

namespace {

using dbftest::spawn;
using dbftest::TempDrive;
using xb::Value;

class DbfKilledWriter : public TempDrive {
protected:
    void makeTable() {
        ASSERT_TRUE(xb::dbCreate("C:\\KW", {{"SEQ", 'N', 7, 0}, {"TAG", 'C', 10, 0}}));
        ASSERT_TRUE(xb::dbUseArea(false, "C:\\KW", "", 0));
        ASSERT_TRUE(xb::dbCreateIndex("C:\\KWS", "SEQ"));
        ASSERT_TRUE(xb::dbCreateIndex("C:\\KWT", "TAG"));
        xb::dbCloseAll();
    }
    static bool openWithIndexes(int shared, bool readOnly = false) {
        return xb::dbUseArea(false, "C:\\KW", "", shared, readOnly) && xb::dbSetIndex("C:\\KWS") &&
               xb::dbSetIndex("C:\\KWT");
    }
    // A writer that appends records and changes the tags of earlier ones until it is killed;
    // it writes a byte to `ready` once its tables are open and it has made `changes` changes, and
    // goes on: a kill on that byte lands at some moment of the changes that follow.
    pid_t startWriter(int shared, int ready, uint32_t seed, uint32_t changes = 0) {
        return spawn([=] {
            if (!openWithIndexes(shared)) return 10;
            std::mt19937 rng(seed);
            for (uint32_t done = 0;; ++done) {
                if (done == changes) (void)!write(ready, "r", 1);
                if (rng() % 4 == 0 && xb::lastRec() > 0) {
                    xb::dbGoTo(uint32_t(1 + rng() % xb::lastRec()));
                    if (!xb::rLock()) continue;
                    xb::fieldPut("TAG", Value::str("U" + std::to_string(xb::recNo())));
                } else {
                    if (!xb::dbAppend()) continue;
                    xb::fieldPut("SEQ", Value::num(xb::recNo()));
                    xb::fieldPut("TAG", Value::str("T" + std::to_string(xb::recNo())));
                }
                xb::dbUnlock();
            }
            return 0;
        });
    }
    static void kill9(pid_t pid) {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    // Each index holds each record of the table once, and a seek of each record's key finds it.
    static void expectEveryRowInEveryIndex(const std::string& where) {
        const uint32_t n = xb::lastRec();
        for (int order = 1; order <= 2; ++order) {
            xb::dbSetOrder(order);
            std::set<uint32_t> seen;
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) EXPECT_TRUE(seen.insert(xb::recNo()).second) << where;
            EXPECT_EQ(seen.size(), size_t(n)) << where << ", order " << order;
        }
        size_t missed = 0;
        for (uint32_t r = 1; r <= n; ++r) {
            xb::dbSetOrder(0);
            xb::dbGoTo(r);
            const Value seq = xb::fieldGet("SEQ"), tag = xb::fieldGet("TAG");
            if (seq.n() == 0) continue;  // killed before its fields were written: no key to seek
            xb::dbSetOrder(1);
            if (!xb::dbSeek(seq) || xb::recNo() != r) ++missed;
            xb::dbSetOrder(2);
            if (!xb::dbSeek(tag)) ++missed;
        }
        EXPECT_EQ(missed, 0u) << where;
    }
    std::string version(const char* file) const { return readBytes(file).substr(2, 2); }

    // A process that keeps the table and its indexes open (shared) between its counts: told 'c' it
    // counts the rows of each order and answers with both counts (0 when they differ); told 'x' it
    // closes and ends.
    int up[2] = {-1, -1}, down[2] = {-1, -1};
    pid_t startHolder() {
        if (up[0] < 0 && (pipe(up) != 0 || pipe(down) != 0)) ADD_FAILURE() << "pipe";
        pid_t pid = spawn([&] {
            if (!openWithIndexes(1)) return 10;
            (void)!write(up[1], "h", 1);
            char c;
            while (read(down[0], &c, 1) == 1 && c == 'c') {
                uint32_t counts[2] = {0, 0};
                for (int o = 1; o <= 2; ++o) {
                    xb::dbSetOrder(o);
                    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) ++counts[o - 1];
                }
                uint32_t answer = counts[0] == counts[1] ? counts[0] : 0;
                (void)!write(up[1], &answer, sizeof answer);
            }
            xb::dbCloseAll();
            return 0;
        });
        char c;
        EXPECT_EQ(read(up[0], &c, 1), 1);
        return pid;
    }
    void stopHolder(pid_t pid) {
        EXPECT_EQ(write(down[1], "x", 1), 1);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    uint32_t holderCount() {
        uint32_t n = 0;
        EXPECT_EQ(write(down[1], "c", 1), 1);
        EXPECT_EQ(read(up[0], &n, sizeof n), ssize_t(sizeof n));
        return n;
    }
    void TearDown() override {
        for (int fd : {up[0], up[1], down[0], down[1]})
            if (fd >= 0) close(fd);
        TempDrive::TearDown();
    }
};

TEST_F(DbfKilledWriter, WritersKilledAtRandomLeaveNoRowOutOfAnIndex) {
    makeTable();
    std::mt19937 rng(20261212);
    const int kills = 40;
    for (int k = 0; k < kills; ++k) {
        const int shared = k % 4 != 3;  // mostly shared writers, some exclusive ones
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = startWriter(shared, fds[1], uint32_t(rng()), uint32_t(rng() % 64));
        char c;
        ASSERT_EQ(read(fds[0], &c, 1), 1);
        kill9(pid);
        close(fds[0]);
        close(fds[1]);
        EXPECT_TRUE(xb::indexNeedsRebuild("C:\\KWS")) << "kill " << k;
        // The next open (shared, as the programs open) finds the indexes out and rebuilds them.
        ASSERT_TRUE(openWithIndexes(1)) << "kill " << k;
        EXPECT_FALSE(xb::indexNeedsRebuild("C:\\KWS")) << "kill " << k;
        EXPECT_FALSE(xb::indexNeedsRebuild("C:\\KWT")) << "kill " << k;
        expectEveryRowInEveryIndex("after kill " + std::to_string(k));
        xb::dbCloseAll();
    }
    ASSERT_TRUE(openWithIndexes(0));
    EXPECT_GT(xb::lastRec(), uint32_t(kills));
}

// A writer that closes its tables leaves no mark: the next open does not rebuild (the index's
// version stays as it was). One that ends without closing them leaves its mark.
TEST_F(DbfKilledWriter, OnlyAWriterThatStoppedWithoutClosingLeavesItsMark) {
    makeTable();
    for (int shared = 0; shared <= 1; ++shared) {
        for (bool closes : {true, false}) {
            SCOPED_TRACE(std::string(shared ? "shared" : "exclusive") +
                         (closes ? ", closes" : ", ends without closing"));
            pid_t pid = spawn([=] {
                if (!openWithIndexes(shared)) return 10;
                xb::dbAppend();
                xb::fieldPut("SEQ", Value::num(xb::recNo()));
                xb::fieldPut("TAG", Value::str("T" + std::to_string(xb::recNo())));
                xb::dbCommit();
                if (closes) xb::dbCloseAll();
                return 0;  // _exit: no tables are written or closed at exit
            });
            int status = 0;
            waitpid(pid, &status, 0);
            ASSERT_TRUE(WIFEXITED(status));
            ASSERT_EQ(WEXITSTATUS(status), 0);
            EXPECT_EQ(xb::indexNeedsRebuild("C:\\KWT"), !closes);
            const std::string before = version("kwt.ntx");
            ASSERT_TRUE(openWithIndexes(1));
            EXPECT_EQ(version("kwt.ntx") != before, !closes);
            expectEveryRowInEveryIndex("reopened");
            xb::dbCloseAll();
        }
    }
    // Readers leave no mark; two writers at once each have their own.
    ASSERT_TRUE(openWithIndexes(1, true));
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\KW", "K2", 1));
    ASSERT_TRUE(xb::dbSetIndex("C:\\KWS"));
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\KW", "K3", 1));
    ASSERT_TRUE(xb::dbSetIndex("C:\\KWS"));
    const std::string marks = readBytes("kws.ntx").substr(896, 128);
    EXPECT_EQ(std::count(marks.begin(), marks.end(), '\1'), 2);
    xb::dbCloseAll();
    const std::string after = readBytes("kws.ntx").substr(896, 128);
    EXPECT_EQ(after, std::string(128, '\0'));
}

// While another process has the index open, a killed writer's index is not rebuilt (that needs
// it for oneself) but mended in place: every row is found, by the opener and by the process that
// had it open all along. A kill in the middle of a page split can tear the tree beyond mending in
// place: then the open raises, the marks stay, and the index is rebuilt once the other process
// has closed it. An index damaged beyond mending in place (a loop of pages) raises, keeps its
// marks, and is rebuilt once the other process has closed it.
TEST_F(DbfKilledWriter, WhileAnotherProcessHasTheIndexOpenItIsMendedInPlace) {
    makeTable();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = startHolder();
    auto killAWriter = [&](uint32_t seed) {
        pid_t writer = startWriter(1, ready[1], seed, 8 + seed % 48);
        char r;
        ASSERT_EQ(read(ready[0], &r, 1), 1);
        kill9(writer);
        EXPECT_TRUE(xb::indexNeedsRebuild("C:\\KWS"));
    };
    int mended = 0;
    for (uint32_t k = 0; k < 8; ++k) {
        killAWriter(k * 7919u);
        bool opened = false;
        try {
            opened = openWithIndexes(1);
        } catch (const xb::RuntimeError& e) {
            // Torn beyond mending in place: rebuilt once the holder has closed it.
            EXPECT_EQ(e.error().genCode, xb::EG_CORRUPTION) << e.error().description;
            xb::dbCloseAll();
            EXPECT_TRUE(xb::indexNeedsRebuild("C:\\KWS") || xb::indexNeedsRebuild("C:\\KWT"));
            stopHolder(holder);
            ASSERT_TRUE(openWithIndexes(1)) << "kill " << k;
            expectEveryRowInEveryIndex("rebuilt after kill " + std::to_string(k));
            xb::dbCloseAll();
            holder = startHolder();
            continue;
        }
        ASSERT_TRUE(opened) << "kill " << k;
        ++mended;
        expectEveryRowInEveryIndex("mended in place after kill " + std::to_string(k));
        const uint32_t n = xb::lastRec();
        xb::dbCloseAll();
        EXPECT_FALSE(xb::indexNeedsRebuild("C:\\KWS"));
        EXPECT_FALSE(xb::indexNeedsRebuild("C:\\KWT"));
        EXPECT_EQ(holderCount(), n) << "the holder's view after kill " << k;
    }
    EXPECT_GE(mended, 5) << "most kills leave an index that is mended in place";
    killAWriter(5);
    // A loop of pages: the root's first item leads back to the root.
    std::string b = readBytes("kws.ntx");
    auto rd = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = v << 8 | uint8_t(b[at + size_t(i)]);
        return v;
    };
    const uint32_t root = rd(4, 4), item0 = root + rd(root + 2, 2);
    for (int i = 0; i < 4; ++i) b[item0 + size_t(i)] = char(root >> (8 * i));
    writeBytes("kws.ntx", b);
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\KW", "", 1));
    dbftest::expectCorruption("a loop, held elsewhere", [] { xb::dbSetIndex("C:\\KWS"); });
    xb::dbCloseAll();
    EXPECT_TRUE(xb::indexNeedsRebuild("C:\\KWS"));
    // The holder lets go: the next open rebuilds it.
    stopHolder(holder);
    for (int fd : ready) close(fd);
    ASSERT_TRUE(openWithIndexes(1));
    EXPECT_FALSE(xb::indexNeedsRebuild("C:\\KWS"));
    expectEveryRowInEveryIndex("rebuilt after the holder closed");
}

// A writer stopped after writing an index's pages but before its header leaves pages that a
// process holding the index read under that header does not know of. The mend in place gives the
// index a new header even when it finds nothing to mend, so that the holder reads the index as
// mended, never its own old pages mixed with the new ones.
TEST_F(DbfKilledWriter, AMendInPlaceReachesAProcessThatReadTheIndexBefore) {
    makeTable();
    ASSERT_TRUE(openWithIndexes(0));
    for (int i = 1; i <= 40; ++i) {
        xb::dbAppend();
        xb::fieldPut("SEQ", Value::num(i));
        xb::fieldPut("TAG", Value::str("T" + std::to_string(i)));
    }
    xb::dbCloseAll();
    const pid_t holder = startHolder();
    ASSERT_EQ(holderCount(), 40u);  // its pages are read
    const std::string heads[2] = {readBytes("kws.ntx").substr(0, 12), readBytes("kwt.ntx").substr(0, 12)};
    // A writer adds a row and ends without closing: its mark stays.
    const pid_t writer = spawn([] {
        if (!openWithIndexes(1) || !xb::dbAppend()) return 10;
        xb::fieldPut("SEQ", Value::num(41));
        xb::fieldPut("TAG", Value::str("T41"));
        xb::dbCommit();
        return 0;
    });
    int status = 0;
    waitpid(writer, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // As if it had stopped before it wrote the headers.
    patchBytes("kws.ntx", 0, heads[0]);
    patchBytes("kwt.ntx", 0, heads[1]);
    ASSERT_TRUE(xb::indexNeedsRebuild("C:\\KWS"));
    ASSERT_TRUE(openWithIndexes(1));
    expectEveryRowInEveryIndex("mended in place");
    xb::dbCloseAll();
    EXPECT_EQ(holderCount(), 41u) << "the holder reads the index as mended";
    stopHolder(holder);
}

// A read-only open of a killed writer's index mends it as a writer's open does: rebuilt when no one
// else has it open, mended in place while another process has it open (which then reads it whole).
// Only a user who may not write the index file is refused, and the marks stay.
TEST_F(DbfKilledWriter, AReadOnlyOpenMendsAKilledWritersIndex) {
    makeTable();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const struct {
        const char* what;
        bool othersHaveItOpen;
    } cases[] = {{"no one else has it open", false}, {"another process has it open", true}};
    uint32_t seed = 1;
    auto killAWriter = [&] {
        const pid_t writer = startWriter(1, ready[1], seed, 20 + seed % 40);
        seed += 7919;
        char r;
        ASSERT_EQ(read(ready[0], &r, 1), 1);
        kill9(writer);
        ASSERT_TRUE(xb::indexNeedsRebuild("C:\\KWS"));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        killAWriter();
        const pid_t holder = c.othersHaveItOpen ? startHolder() : 0;
        ASSERT_TRUE(openWithIndexes(1, true));
        expectEveryRowInEveryIndex(c.what);
        const uint32_t n = xb::lastRec();
        xb::dbCloseAll();
        EXPECT_FALSE(xb::indexNeedsRebuild("C:\\KWS"));
        EXPECT_FALSE(xb::indexNeedsRebuild("C:\\KWT"));
        if (holder) {
            EXPECT_EQ(holderCount(), n) << "the holder's view";
            stopHolder(holder);
        }
    }
    // A user who may only read the files (the superuser may write any).
    if (::geteuid() != 0) {
        killAWriter();
        std::filesystem::permissions(host("kws.ntx"), std::filesystem::perms::owner_read,
                                     std::filesystem::perm_options::replace);
        dbftest::expectCorruption("an index the user may not write", [] { openWithIndexes(1, true); });
        xb::dbCloseAll();
        EXPECT_TRUE(xb::indexNeedsRebuild("C:\\KWS"));
        std::filesystem::permissions(host("kws.ntx"),
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::replace);
    }
    for (int fd : ready) close(fd);
}

// Several openers meet a killed writer's index at once: one rebuilds it, the others wait their
// turn and open it rebuilt; none fails.
TEST_F(DbfKilledWriter, OpenersThatMeetADeadWritersIndexAtOnceTakeTurns) {
    makeTable();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t writer = startWriter(1, ready[1], 99, 200);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    kill9(writer);
    close(ready[0]);
    close(ready[1]);
    ASSERT_TRUE(xb::indexNeedsRebuild("C:\\KWT"));
    std::vector<pid_t> kids;
    for (int i = 0; i < 4; ++i)
        kids.push_back(spawn([] {
            if (!openWithIndexes(1)) return 10;
            xb::dbSetOrder(2);
            size_t n = 0;
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) ++n;
            bool ok = n == xb::lastRec();
            xb::dbCloseAll();
            return ok ? 0 : 11;
        }));
    for (pid_t p : kids) {
        int status = 0;
        waitpid(p, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_FALSE(xb::indexNeedsRebuild("C:\\KWT"));
}

// A node's own work table killed while it is filled again after a ZAP (its file kept at the old
// length, the old rows past the count): the table opens with the rows its header counts, each the
// new row written there, none of the old ones.
TEST_F(DbfKilledWriter, AWorkTableKilledWhileFilledAgainOpensWithItsNewRows) {
    ASSERT_TRUE(xb::dbCreate("C:\\KWORK", {{"TAG", 'C', 10, 0}}));
    std::mt19937 rng(20261215);
    for (int k = 0; k < 6; ++k) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const uint32_t readyAt = uint32_t(1 + rng() % 600);
        pid_t pid = spawn([&] {
            if (!xb::dbUseArea(false, "C:\\KWORK", "", 0)) return 10;
            xb::dbSetWorkTable();
            xb::dbZap();
            for (int i = 1; i <= 700; ++i) {
                xb::dbAppend();
                xb::fieldPut("TAG", Value::str("OLD" + std::to_string(i)));
            }
            xb::dbCommit();
            xb::dbZap();
            for (uint32_t i = 1;; ++i) {
                if (i == readyAt) (void)!write(fds[1], "r", 1);
                if (!xb::dbAppend()) return 11;
                xb::fieldPut("TAG", Value::str("NEW" + std::to_string(i)));
                if (i % 7 == 0) xb::dbCommit();
            }
            return 0;
        });
        char c;
        ASSERT_EQ(read(fds[0], &c, 1), 1);
        kill9(pid);
        close(fds[0]);
        close(fds[1]);
        ASSERT_TRUE(xb::dbUseArea(false, "C:\\KWORK", "", 0)) << k;
        std::vector<std::string> want;
        for (uint32_t r = 1; r <= xb::lastRec(); ++r) want.push_back("NEW" + std::to_string(r));
        EXPECT_EQ(dbftest::walk("TAG"), want) << k;
        xb::dbCloseArea();
    }
}

}  // namespace
