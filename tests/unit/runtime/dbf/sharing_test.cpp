// Sharing: record and file locks across two areas of one process and across processes, NETERR on
// a refused open, several processes appending and updating one table at once, and a writer killed
// in the middle of its appends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include <fmt/format.h>
#include "dbf_test_util.h"
#include "runtime/err/error.h"
#include "runtime/expr/expr.h"

namespace {

using dbftest::spawn;
using dbftest::TempDrive;
using xb::Value;

class DbfSharing : public TempDrive {};

void makeShared(const char* name) {
    ASSERT_TRUE(
        xb::dbCreate(name, {{"WORKER", 'N', 3, 0}, {"SEQ", 'N', 6, 0}, {"TAG", 'C', 10, 0}, {"HITS", 'N', 8, 0}}));
}

TEST_F(DbfSharing, RecordAndFileLocksAcrossAreas) {
    makeShared("C:\\LK2");
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\LK2", "ONE", 1));
    for (int i = 0; i < 3; ++i) xb::dbAppend();
    xb::dbUnlock();
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\LK2", "TWO", 1));

    xb::dbSelectArea("ONE");
    xb::dbGoTo(1);
    ASSERT_TRUE(xb::rLock());
    xb::dbSelectArea("TWO");
    xb::dbGoTo(1);
    EXPECT_FALSE(xb::rLock());
    EXPECT_FALSE(xb::fLock());
    xb::dbGoTo(2);
    EXPECT_TRUE(xb::rLock());
    // A write without a lock is refused.
    xb::dbGoTo(3);
    EXPECT_THROW(xb::fieldPut("TAG", Value::str("x")), xb::RuntimeError);
    xb::dbUnlock();

    xb::dbSelectArea("ONE");
    xb::fieldPut("TAG", Value::str("one wrote"));
    xb::dbUnlock();
    xb::dbSelectArea("TWO");
    EXPECT_FALSE(xb::fileLocked());
    ASSERT_TRUE(xb::fLock());
    EXPECT_TRUE(xb::fileLocked());
    xb::dbGoTo(1);
    EXPECT_EQ(xb::fieldGet("TAG").s(), "one wrote ");  // read again once the lock is held
    xb::fieldPut("TAG", Value::str("two wrote"));
    xb::dbSelectArea("ONE");
    EXPECT_FALSE(xb::rLock());
    EXPECT_FALSE(xb::fileLocked());
    xb::dbSelectArea("TWO");
    xb::dbUnlock();
    EXPECT_FALSE(xb::fileLocked());
    xb::dbSelectArea("ONE");
    ASSERT_TRUE(xb::rLock());
    EXPECT_EQ(xb::fieldGet("TAG").s(), "two wrote ");
    // Several record locks at once.
    xb::dbUnlock();
    EXPECT_TRUE(xb::dbRLock(1));
    EXPECT_TRUE(xb::dbRLock(3));
    Value list = xb::evalText("DBRLOCKLIST()");
    ASSERT_EQ(list.a().items.size(), 2u);
    EXPECT_EQ(list.a().items[1].n(), 3);
    xb::dbRUnlock(1);
    EXPECT_EQ(xb::evalText("DBRLOCKLIST()").a().items.size(), 1u);
    xb::dbSelectArea("TWO");
    xb::dbGoTo(1);
    EXPECT_TRUE(xb::rLock());
    xb::dbGoTo(3);
    EXPECT_FALSE(xb::rLock());
    xb::dbUnlock();
    xb::dbSelectArea("ONE");
    xb::dbUnlock();
    xb::dbGoTo(1);
    ASSERT_TRUE(xb::rLock());
    // An append in one area is seen by the other.
    ASSERT_TRUE(xb::dbAppend());
    EXPECT_EQ(xb::recNo(), 4u);
    xb::dbSelectArea("TWO");
    EXPECT_EQ(xb::lastRec(), 4u);
    xb::dbGoBottom();
    EXPECT_EQ(xb::recNo(), 4u);
}

TEST_F(DbfSharing, ExclusiveAndSharedOpensConflictWithNetErr) {
    makeShared("C:\\EXC");
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\EXC", "ONE", 0));
    EXPECT_TRUE(xb::fileLocked());  // exclusive use needs no lock
    EXPECT_FALSE(xb::dbUseArea(true, "C:\\EXC", "TWO", 1));
    EXPECT_TRUE(xb::netErr());
    EXPECT_FALSE(xb::used());
    xb::dbSelectArea("ONE");
    xb::dbCloseArea();
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\EXC", "ONE", 1));
    EXPECT_FALSE(xb::netErr());
    EXPECT_FALSE(xb::dbUseArea(true, "C:\\EXC", "TWO", 0));
    EXPECT_TRUE(xb::netErr());
    EXPECT_TRUE(xb::dbUseArea(true, "C:\\EXC", "THREE", 1));
}

TEST_F(DbfSharing, ReadOnlyOpensLockAndRefuseWrites) {
    makeShared("C:\\RO");
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\RO", "", 0));
    xb::dbAppend();
    xb::fieldPut("TAG", Value::str("kept"));
    ASSERT_TRUE(xb::dbCreateIndex("C:\\ROT", "TAG"));
    xb::dbCloseAll();
    for (int shared = 0; shared <= 1; ++shared) {
        ASSERT_TRUE(xb::dbUseArea(false, "C:\\RO", "", shared, true)) << shared;
        ASSERT_TRUE(xb::dbSetIndex("C:\\ROT"));
        EXPECT_TRUE(xb::dbSeek(Value::str("kept")));
        EXPECT_TRUE(xb::rLock());
        EXPECT_THROW(xb::fieldPut("TAG", Value::str("x")), xb::RuntimeError);
        EXPECT_THROW(xb::dbAppend(), xb::RuntimeError);
        EXPECT_EQ(xb::fieldGet("TAG").s(), "kept      ");
        xb::dbCloseAll();
    }
}

TEST_F(DbfSharing, LocksHoldAcrossProcesses) {
    makeShared("C:\\XP");
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\XP", "", 1));
    for (int i = 0; i < 3; ++i) xb::dbAppend();
    xb::dbUnlock();
    xb::dbCloseAll();
    int up[2], down[2];
    ASSERT_EQ(pipe(up), 0);
    ASSERT_EQ(pipe(down), 0);
    pid_t pid = spawn([&] {
        if (!xb::dbUseArea(false, "C:\\XP", "", 1)) return 10;
        xb::dbGoTo(2);
        if (!xb::rLock()) return 11;
        xb::fieldPut("TAG", Value::str("child"));
        xb::dbCommit();
        (void)!write(up[1], "r", 1);
        char c;
        (void)!read(down[0], &c, 1);  // hold the lock until told
        xb::dbUnlock();
        if (!xb::fLock()) return 12;
        (void)!write(up[1], "f", 1);
        (void)!read(down[0], &c, 1);
        return 0;
    });
    char c;
    ASSERT_EQ(read(up[0], &c, 1), 1);
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\XP", "", 1));
    xb::dbGoTo(2);
    EXPECT_FALSE(xb::rLock());
    EXPECT_TRUE(xb::recordLockedElsewhere(2));
    EXPECT_FALSE(xb::fLock());
    xb::dbGoTo(1);
    EXPECT_FALSE(xb::recordLockedElsewhere(1));
    EXPECT_TRUE(xb::rLock());
    EXPECT_FALSE(xb::recordLockedElsewhere(1));  // its own lock
    xb::dbUnlock();
    ASSERT_EQ(write(down[1], "1", 1), 1);
    ASSERT_EQ(read(up[0], &c, 1), 1);  // the child holds the file lock now
    xb::dbGoTo(1);
    EXPECT_FALSE(xb::rLock());
    // Refused by the table lock, which a claim waits out; no record is held for itself.
    EXPECT_FALSE(xb::recordLockedElsewhere(1));
    EXPECT_FALSE(xb::dbAppend());  // the new record falls in the locked range
    EXPECT_TRUE(xb::netErr());
    EXPECT_EQ(xb::lastRec(), 3u);
    ASSERT_EQ(write(down[1], "2", 1), 1);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    xb::dbGoTo(2);
    ASSERT_TRUE(xb::rLock());
    EXPECT_EQ(xb::fieldGet("TAG").s(), "child     ");
}

// A shared table's records are read through the file's mapping: a record another process
// rewrites is read as rewritten, and records it appends are read too, within the mapping and past
// it.
TEST_F(DbfSharing, RecordsAnotherProcessWritesAreReadAtOnce) {
    ASSERT_TRUE(xb::dbCreate("C:\\XM", {{"SEQ", 'N', 6, 0}, {"TAG", 'C', 10, 0}, {"PAD", 'C', 250, 0}}));
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\XM", "", 1));
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("SEQ", Value::num(i));
        xb::fieldPut("TAG", Value::str("first"));
    }
    xb::dbCommit();
    xb::dbUnlock();
    for (uint32_t r = 1; r <= 3; ++r) {
        xb::dbGoTo(r);
        ASSERT_EQ(xb::fieldGet("TAG").s(), "first     ");
    }
    constexpr int kMore = 4500;  // past the room the mapping leaves the file to grow in
    const pid_t pid = spawn([&] {
        if (!xb::dbUseArea(false, "C:\\XM", "", 1)) return 10;
        xb::dbGoTo(2);
        if (!xb::rLock()) return 11;
        xb::fieldPut("TAG", Value::str("rewritten"));
        xb::dbCommit();
        xb::dbUnlock();
        xb::DeferredSync posting;  // each commit writes its record; the disk is synced once
        for (int i = 0; i < kMore; ++i) {
            if (!xb::dbAppend()) return 12;
            xb::fieldPut("SEQ", Value::num(100 + i));
            xb::fieldPut("TAG", Value::str("appended"));
            xb::dbCommit();
            xb::dbUnlock();
        }
        return 0;
    });
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    xb::dbGoTo(2);
    EXPECT_EQ(xb::fieldGet("TAG").s(), "rewritten ");
    EXPECT_EQ(xb::lastRec(), uint32_t(3 + kMore));
    xb::dbGoTo(100);
    EXPECT_EQ(xb::fieldGet("SEQ").n(), 100 + 96);
    xb::dbGoTo(3 + kMore);
    EXPECT_EQ(xb::fieldGet("SEQ").n(), 100 + kMore - 1);
    EXPECT_EQ(xb::fieldGet("TAG").s(), "appended  ");
}

// Another process's table lock, or its lock on the number the next record would take, refuses
// an append: it adds nothing (no record, no bytes), however often it is retried, and succeeds
// once the lock is gone.
TEST_F(DbfSharing, AnAppendRefusedByAnotherProcesssLockAddsNothing) {
    for (bool tableLock : {true, false}) {
        SCOPED_TRACE(tableLock ? "table lock" : "lock on the next number");
        makeShared("C:\\AL");
        ASSERT_TRUE(xb::dbUseArea(false, "C:\\AL", "", 0));
        for (int i = 0; i < 2; ++i) xb::dbAppend();
        xb::dbCloseAll();
        auto fileSize = [&] { return std::filesystem::file_size(host("al.dbf")); };
        const auto sizeBefore = fileSize();
        int up[2], down[2];
        ASSERT_EQ(pipe(up), 0);
        ASSERT_EQ(pipe(down), 0);
        pid_t pid = spawn([&] {
            if (!xb::dbUseArea(false, "C:\\AL", "", 1)) return 10;
            if (!(tableLock ? xb::fLock() : xb::dbRLock(3))) return 11;
            (void)!write(up[1], "f", 1);
            char c;
            (void)!read(down[0], &c, 1);  // hold the lock until told
            xb::dbUnlock();
            (void)!write(up[1], "u", 1);
            (void)!read(down[0], &c, 1);
            return 0;
        });
        char c;
        ASSERT_EQ(read(up[0], &c, 1), 1);
        ASSERT_TRUE(xb::dbUseArea(false, "C:\\AL", "", 1));
        xb::dbGoTo(1);
        // Retried as a program on a network retries it: every try fails and adds nothing, through
        // the function and through stored text, with or without keeping the other locks.
        for (int i = 0; i < (tableLock ? 4 : 2); ++i) {
            EXPECT_FALSE(i % 2 ? xb::evalText("DBAPPEND()").l() : xb::dbAppend(i != 2)) << i;
            EXPECT_TRUE(xb::netErr()) << i;
            EXPECT_EQ(xb::lastRec(), 2u) << i;
            EXPECT_EQ(xb::evalText("RECCOUNT()").n(), 2);
        }
        EXPECT_EQ(fileSize(), sizeBefore);
        ASSERT_EQ(write(down[1], "1", 1), 1);
        ASSERT_EQ(read(up[0], &c, 1), 1);  // released
        ASSERT_TRUE(xb::dbAppend());
        EXPECT_FALSE(xb::netErr());
        EXPECT_EQ(xb::recNo(), 3u);
        EXPECT_EQ(xb::lastRec(), 3u);
        xb::fieldPut("TAG", Value::str("after"));
        xb::dbCloseAll();
        ASSERT_EQ(write(down[1], "2", 1), 1);
        int status = 0;
        waitpid(pid, &status, 0);
        for (int fd : {up[0], up[1], down[0], down[1]}) close(fd);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        ASSERT_TRUE(xb::dbUseArea(false, "C:\\AL", "", 0));
        EXPECT_EQ(xb::lastRec(), 3u);
        EXPECT_EQ(dbftest::walk("TAG"), (std::vector<std::string>{"", "", "after"}));
        xb::dbCloseAll();
    }
}

// Processes appending at once, some of them under the table lock and some keeping their earlier
// locks, each get record numbers of their own: nothing is added twice, lost or left blank, and
// the count agrees with the file.
TEST_F(DbfSharing, ConcurrentAppendsNeverMeet) {
    makeShared("C:\\CA");
    const int workers = 5, perWorker = 600;
    std::vector<pid_t> kids;
    for (int w = 1; w <= workers; ++w) {
        kids.push_back(spawn([&, w] {
            if (!xb::dbUseArea(false, "C:\\CA", "", 1)) return 10;
            for (int i = 1; i <= perWorker; ++i) {
                if (w == 4)
                    while (!xb::fLock()) std::this_thread::yield();
                // A refused append (the table is locked for a moment) is tried again.
                while (!xb::dbAppend(w != 5)) {
                    if (!xb::netErr()) return 12;
                    std::this_thread::yield();
                }
                xb::fieldPut("WORKER", Value::num(w));
                xb::fieldPut("SEQ", Value::num(i));
                if (w != 5 || i % 10 == 0) xb::dbUnlock();
            }
            xb::dbCloseAll();
            return 0;
        }));
    }
    for (pid_t p : kids) {
        int status = 0;
        waitpid(p, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "child crashed";
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\CA", "", 0));
    const uint32_t n = xb::lastRec();
    EXPECT_EQ(n, uint32_t(workers * perWorker));
    EXPECT_EQ(std::filesystem::file_size(host("ca.dbf")), uint64_t(xb::headerSize()) + uint64_t(n) * xb::recSize() + 1);
    std::set<std::pair<int, int>> seen;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) {
        int w = int(xb::fieldGet("WORKER").n()), q = int(xb::fieldGet("SEQ").n());
        EXPECT_TRUE(w >= 1 && w <= workers && q >= 1 && q <= perWorker) << xb::recNo();
        EXPECT_TRUE(seen.insert({w, q}).second) << "twice: " << w << "/" << q;
    }
    EXPECT_EQ(seen.size(), size_t(workers * perWorker));
}

// A program that ends by exit() or by returning from main without closing its tables keeps
// what it wrote to exclusive tables and their indexes (held in memory until then).
TEST_F(DbfSharing, TablesOpenAtExitAreWrittenOut) {
    makeShared("C:\\EX");
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\EX", "", 0));
    ASSERT_TRUE(xb::dbCreateIndex("C:\\EXT", "UPPER(TAG)"));
    xb::dbCloseAll();
    makeShared("C:\\EY");
    for (int shared = 0; shared <= 1; ++shared) {
        pid_t pid = fork();
        if (pid == 0) {
            // Leaves through exit() with both tables open, one record still being written.
            if (!xb::dbUseArea(false, "C:\\EX", "", shared)) _exit(10);
            xb::dbSetIndex("C:\\EXT");
            for (int i = 1; i <= 300; ++i) {
                xb::dbAppend(false);
                xb::fieldPut("SEQ", Value::num(i));
                xb::fieldPut("TAG", Value::str(fmt::format("T{:05}", 1000 - i)));
            }
            if (!xb::dbUseArea(true, "C:\\EY", "", shared)) _exit(11);
            xb::dbAppend();
            xb::fieldPut("HITS", Value::num(42));
            std::exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
        ASSERT_TRUE(xb::dbUseArea(false, "C:\\EX", "", 0));
        ASSERT_TRUE(xb::dbSetIndex("C:\\EXT"));
        EXPECT_EQ(xb::lastRec(), uint32_t(300 * (shared + 1)));
        EXPECT_EQ(dbftest::walk().size(), size_t(300 * (shared + 1)));
        ASSERT_TRUE(xb::dbSeek(Value::str("T00700")));
        EXPECT_EQ(xb::fieldGet("SEQ").n(), 300);
        ASSERT_TRUE(xb::dbUseArea(true, "C:\\EY", "", 0));
        EXPECT_EQ(xb::lastRec(), uint32_t(shared + 1));
        xb::dbGoBottom();
        EXPECT_EQ(xb::fieldGet("HITS").n(), 42);
        xb::dbCloseAll();
    }
}

// A forked child that ends through exit() leaves its parent's tables to the parent: it must not
// write its stale copy of them over what the parent wrote since.
TEST_F(DbfSharing, AForkedChildAtExitDoesNotWriteItsParentsTables) {
    makeShared("C:\\FK");
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\FK", "", 0));
    ASSERT_TRUE(xb::dbCreateIndex("C:\\FKT", "UPPER(TAG)"));
    for (int i = 0; i < 3; ++i) {
        xb::dbAppend();
        xb::fieldPut("TAG", Value::str("old" + std::to_string(i)));
    }
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
        char c;
        (void)!read(fds[0], &c, 1);
        std::exit(0);
    }
    xb::dbGoTo(1);
    xb::fieldPut("TAG", Value::str("new"));
    xb::dbCommit();
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    int status = 0;
    waitpid(pid, &status, 0);
    close(fds[0]);
    close(fds[1]);
    xb::dbCloseAll();
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\FK", "", 0));
    ASSERT_TRUE(xb::dbSetIndex("C:\\FKT"));
    EXPECT_EQ(dbftest::walk("TAG"), (std::vector<std::string>{"new", "old1", "old2"}));
}

// A forked child (another node of a test) that lets every descriptor it inherited go holds none of
// its parent's tables open: the parent closes a table it had open, exclusive or shared, its header
// and records read and written, and opens it exclusive again while the child still runs. A child
// that keeps the descriptors reads the parent's shared table through the area it inherited.
TEST_F(DbfSharing, AForkedChildHoldsNoneOfItsParentsTablesOpen) {
    makeShared("C:\\FO");
    for (const bool shared : {false, true}) {
        for (const bool letGo : {true, false}) {
            ASSERT_TRUE(xb::dbUseArea(false, "C:\\FO", "", shared ? 1 : 0));
            ASSERT_TRUE(xb::dbCreateIndex("C:\\FOT", "UPPER(TAG)"));
            if (shared) {
                ASSERT_TRUE(xb::fLock());
            }
            xb::dbAppend(false);
            xb::fieldPut("TAG", Value::str("row"));
            xb::dbCommit();
            if (shared) xb::dbUnlock();
            const uint32_t rows = xb::lastRec();
            xb::dbGoTop();
            ASSERT_EQ(xb::fieldGet("TAG").s().substr(0, 3), "row");
            int ready[2], done[2];
            ASSERT_EQ(pipe(ready), 0);
            ASSERT_EQ(pipe(done), 0);
            const pid_t pid = fork();
            if (pid == 0) {
                close(ready[0]);
                close(done[1]);
                char c = 'r';
                if (letGo) {
                    for (int fd = 3; fd < 1024; ++fd)
                        if (fd != ready[1] && fd != done[0]) close(fd);
                } else if (shared) {
                    // The inherited area reads the table through the child's own mapping.
                    xb::dbGoBottom();
                    if (xb::lastRec() != rows || xb::fieldGet("TAG").s().substr(0, 3) != "row") c = 'x';
                }
                (void)!write(ready[1], &c, 1);
                (void)!read(done[0], &c, 1);
                _exit(0);
            }
            close(ready[1]);
            close(done[0]);
            char c = 0;
            ASSERT_EQ(read(ready[0], &c, 1), 1);
            EXPECT_EQ(c, 'r') << "the child could not read the table it inherited";
            xb::dbCloseAll();
            if (letGo) {
                EXPECT_TRUE(xb::dbUseArea(false, "C:\\FO", "", 0))
                    << (shared ? "shared" : "exclusive") << ": the child holds the table open";
            }
            close(done[1]);
            close(ready[0]);
            int status = 0;
            waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            xb::dbCloseAll();
        }
    }
}

TEST_F(DbfSharing, ProcessesAppendAndUpdateUnderLocks) {
    makeShared("C:\\MP");
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\MP", "", 0));
    ASSERT_TRUE(xb::dbCreateIndex("C:\\MPW", "STR(WORKER,3)+STR(SEQ,6)"));
    ASSERT_TRUE(xb::dbCreateIndex("C:\\MPT", "TAG"));
    xb::dbCloseAll();

    const int workers = 4, perWorker = 300, updates = 200;
    std::vector<pid_t> kids;
    for (int w = 1; w <= workers; ++w) {
        kids.push_back(spawn([&, w] {
            if (!xb::dbUseArea(false, "C:\\MP", "", 1)) return 10;
            if (!xb::dbSetIndex("C:\\MPW") || !xb::dbSetIndex("C:\\MPT")) return 11;
            uint32_t seed = uint32_t(w) * 7919u;
            int done = 0, upd = 0;
            while (done < perWorker || upd < updates) {
                seed = seed * 1103515245u + 12345u;
                if (done < perWorker && (seed >> 16) % 3 != 0) {
                    if (!xb::dbAppend()) return 12;
                    ++done;
                    xb::fieldPut("WORKER", Value::num(w));
                    xb::fieldPut("SEQ", Value::num(done));
                    xb::fieldPut("TAG", Value::str("W" + std::to_string(w) + "-" + std::to_string(done)));
                    xb::dbUnlock();
                } else if (upd < updates) {
                    uint32_t n = xb::lastRec();
                    if (n == 0) continue;
                    xb::dbGoTo(1 + (seed >> 8) % n);
                    while (!xb::rLock()) std::this_thread::yield();
                    // Read-modify-write under the lock: the copy is fresh.
                    xb::fieldPut("HITS", Value::num(xb::fieldGet("HITS").n() + 1));
                    xb::dbUnlock();
                    ++upd;
                }
            }
            xb::dbCommit();
            xb::dbCloseAll();
            return 0;
        }));
    }
    for (pid_t p : kids) {
        int status = 0;
        waitpid(p, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "child crashed";
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\MP", "", 1));
    ASSERT_TRUE(xb::dbSetIndex("C:\\MPW"));
    ASSERT_TRUE(xb::dbSetIndex("C:\\MPT"));
    EXPECT_EQ(xb::lastRec(), uint32_t(workers * perWorker));
    std::set<std::pair<int, int>> seen;
    double hits = 0;
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) {
        int w = int(xb::fieldGet("WORKER").n()), s = int(xb::fieldGet("SEQ").n());
        EXPECT_TRUE(seen.insert({w, s}).second) << "twice: " << w << "/" << s;
        hits += xb::fieldGet("HITS").n();
    }
    EXPECT_EQ(seen.size(), size_t(workers * perWorker));
    EXPECT_EQ(hits, double(workers * updates));
    // Every index holds every key, in order.
    for (int o = 1; o <= 2; ++o) {
        xb::dbSetOrder(o);
        size_t n = 0;
        std::string prev;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1), ++n) {
            std::string k =
                o == 1 ? std::to_string(int(xb::fieldGet("WORKER").n()) * 1000000 + int(xb::fieldGet("SEQ").n()))
                       : xb::fieldGet("TAG").s();
            if (o == 1) k = std::string(12 - k.size(), '0') + k;
            EXPECT_LT(prev, k);
            prev = k;
        }
        EXPECT_EQ(n, size_t(workers * perWorker)) << "order " << o;
    }
    xb::dbSetOrder(2);
    for (int w = 1; w <= workers; ++w)
        for (int s = 1; s <= perWorker; s += 17) {
            std::string tag = "W" + std::to_string(w) + "-" + std::to_string(s);
            ASSERT_TRUE(xb::dbSeek(Value::str(tag))) << tag;
            EXPECT_EQ(int(xb::fieldGet("SEQ").n()), s);
        }
}

TEST_F(DbfSharing, AWriterKilledInTheMiddleLeavesAReadableTable) {
    makeShared("C:\\KL");
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\KL", "", 0));
    ASSERT_TRUE(xb::dbCreateIndex("C:\\KLS", "SEQ"));
    ASSERT_TRUE(xb::dbCreateIndex("C:\\KLT", "TAG"));
    xb::dbCloseAll();
    for (int shared = 0; shared <= 1; ++shared) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = spawn([&] {
            close(fds[0]);
            if (!xb::dbUseArea(false, "C:\\KL", "", shared)) return 10;
            xb::dbSetIndex("C:\\KLS");
            xb::dbSetIndex("C:\\KLT");
            for (int i = 1;; ++i) {
                xb::dbAppend();
                xb::fieldPut("SEQ", Value::num(i));
                xb::fieldPut("TAG", Value::str("T" + std::to_string(i)));
                if (i == 10000) (void)!write(fds[1], "x", 1);
            }
            return 0;
        });
        close(fds[1]);
        char c;
        ASSERT_EQ(read(fds[0], &c, 1), 1);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        close(fds[0]);
        ASSERT_TRUE(xb::dbUseArea(false, "C:\\KL", "", 0)) << "shared " << shared;
        uint32_t n = xb::lastRec();
        EXPECT_GE(n, 1u);
        uint32_t walked = 0;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) {
            ++walked;
            (void)xb::fieldGet("TAG");
        }
        EXPECT_EQ(walked, n);
        // The indexes open, and rebuilt they hold every record.
        ASSERT_TRUE(xb::dbSetIndex("C:\\KLS"));
        ASSERT_TRUE(xb::dbSetIndex("C:\\KLT"));
        ASSERT_TRUE(xb::dbReindex());
        EXPECT_EQ(dbftest::walk().size(), size_t(n));
        xb::dbCloseAll();
    }
}

}  // namespace
