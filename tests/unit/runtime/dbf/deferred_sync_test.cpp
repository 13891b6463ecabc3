// Commits inside a DeferredSync: other processes see the rows at once, the disk is synced once a
// file system at the scope's end, and a process killed inside the scope leaves tables that open.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "dbf_test_util.h"
#include "runtime/dbf/dbf_internal.h"

namespace {

using dbftest::spawn;
using dbftest::TempDrive;
using xb::Value;

class DbfDeferredSync : public TempDrive {
protected:
    // A table of SEQ with an index on it and one on TAG, closed.
    static void makeTable(const std::string& name) {
        ASSERT_TRUE(xb::dbCreate(name, {{"SEQ", 'N', 7, 0}, {"TAG", 'C', 10, 0}}));
        ASSERT_TRUE(xb::dbUseArea(false, name, "", 0));
        ASSERT_TRUE(xb::dbCreateIndex(name + "S", "SEQ"));
        ASSERT_TRUE(xb::dbCreateIndex(name + "T", "TAG"));
        xb::dbCloseAll();
    }
    // Opens it shared with both indexes in a new area.
    static bool openShared(const std::string& name) {
        return xb::dbUseArea(true, name, "", 1) && xb::dbSetIndex(name + "S") && xb::dbSetIndex(name + "T");
    }
    // Appends rows from..to-1 (SEQ i, TAG "T<i>") and commits each.
    static void appendRows(int from, int to) {
        for (int i = from; i < to; ++i) {
            ASSERT_TRUE(xb::dbAppend());
            xb::fieldPut("SEQ", Value::num(i));
            xb::fieldPut("TAG", Value::str("T" + std::to_string(i)));
            xb::dbCommit();
        }
        xb::dbUnlock();
    }
    // Whether the table, opened afresh, finds every row of 1..n by both indexes.
    static bool findsRows(const std::string& name, int n) {
        if (!openShared(name)) return false;
        bool all = xb::lastRec() == uint32_t(n);
        for (int i = 1; i <= n; ++i) {
            xb::dbSetOrder(1);
            all = all && xb::dbSeek(Value::num(i));
            xb::dbSetOrder(2);
            all = all && xb::dbSeek(Value::str("T" + std::to_string(i)));
        }
        xb::dbCloseArea();
        return all;
    }
    static xb::DiskSyncCounts since(const xb::DiskSyncCounts& before) {
        const xb::DiskSyncCounts now = xb::diskSyncCounts();
        return {now.files - before.files, now.fileSystems - before.fileSystems};
    }
};

// The syncs made: a commit outside a scope syncs the table and each index; inside, none until
// the outermost scope ends, which syncs the one file system once; syncNow syncs at once and the
// scope goes on deferring.
TEST_F(DbfDeferredSync, CommitsSyncOnceAtTheOutermostScopesEnd) {
    makeTable("C:\\DS");
    ASSERT_TRUE(openShared("C:\\DS"));
    auto before = xb::diskSyncCounts();
    appendRows(1, 2);
    EXPECT_EQ(since(before).files, 3u);
    EXPECT_EQ(since(before).fileSystems, 0u);
    before = xb::diskSyncCounts();
    {
        xb::DeferredSync outer;
        appendRows(2, 20);
        {
            xb::DeferredSync inner;
            appendRows(20, 30);
        }
        EXPECT_EQ(since(before).files, 0u);
        EXPECT_EQ(since(before).fileSystems, 0u);
        outer.syncNow();
        EXPECT_EQ(since(before).fileSystems, 1u);
        appendRows(30, 31);
        EXPECT_EQ(since(before).fileSystems, 1u);
    }
    EXPECT_EQ(since(before).files, 0u);
    EXPECT_EQ(since(before).fileSystems, 2u);
    // Nothing committed since: the end of an empty scope syncs nothing.
    before = xb::diskSyncCounts();
    { xb::DeferredSync idle; }
    EXPECT_EQ(since(before).fileSystems, 0u);
    xb::dbCloseAll();
    EXPECT_TRUE(findsRows("C:\\DS", 30));
}

// Tables on two file systems: one sync for each. When the file-system sync fails, each file
// written is synced on its own instead.
TEST_F(DbfDeferredSync, EachFileSystemOnceAndEachFileWhenThatFails) {
    const std::filesystem::path shm = std::filesystem::path("/dev/shm") / ("kx_ds_" + std::to_string(::getpid()));
    std::filesystem::create_directories(shm);
    struct stat a {
    }, b{};
    const bool twoFileSystems = ::stat(dir.c_str(), &a) == 0 && ::stat(shm.c_str(), &b) == 0 && a.st_dev != b.st_dev;
    xb::setDriveMapping('D', twoFileSystems ? shm : std::filesystem::path(dir));
    makeTable("C:\\FA");
    makeTable("D:\\FB");
    for (bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "syncfs fails" : "syncfs works");
        const auto old = xb::dbf::setSyncFsCall(failing ? +[](int) { return -1; } : nullptr);
        const auto before = xb::diskSyncCounts();
        {
            xb::DeferredSync scope;
            ASSERT_TRUE(openShared("C:\\FA"));
            appendRows(1, 4);
            ASSERT_TRUE(openShared("D:\\FB"));
            appendRows(1, 4);
            xb::dbCloseAll();  // closed before the scope ends: still synced
        }
        xb::dbf::setSyncFsCall(old);
        const auto made = since(before);
        if (failing) {
            EXPECT_EQ(made.fileSystems, 0u);
            EXPECT_EQ(made.files, 6u);  // two tables with two indexes each
        } else {
            EXPECT_EQ(made.fileSystems, twoFileSystems ? 2u : 1u);
            EXPECT_EQ(made.files, 0u);
        }
        xb::dbCloseAll();
    }
    xb::setDriveMapping('D', {});
    std::error_code ec;
    std::filesystem::remove_all(shm, ec);
}

// Rows committed inside a scope are seen by another process before the scope ends; a writer
// killed inside its scope leaves a table and indexes that open and hold every committed row.
TEST_F(DbfDeferredSync, OthersSeeTheRowsAndAKilledWriterLeavesTablesThatOpen) {
    for (bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "writer killed" : "writer ends its scope");
        makeTable("C:\\DV");
        int up[2], down[2];
        ASSERT_EQ(pipe(up), 0);
        ASSERT_EQ(pipe(down), 0);
        pid_t pid = spawn([&] {
            if (!openShared("C:\\DV")) return 10;
            const auto before = xb::diskSyncCounts();
            {
                xb::DeferredSync scope;
                appendRows(1, 51);
                if (xb::diskSyncCounts().files != before.files) return 11;
                (void)!write(up[1], "r", 1);
                char c;
                (void)!read(down[0], &c, 1);  // the scope stays open until told
            }
            return xb::diskSyncCounts().fileSystems == before.fileSystems + 1 ? 0 : 12;
        });
        char c;
        ASSERT_EQ(read(up[0], &c, 1), 1);
        EXPECT_TRUE(findsRows("C:\\DV", 50));
        int status = 0;
        if (killed) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFSIGNALED(status));
        } else {
            ASSERT_EQ(write(down[1], "x", 1), 1);
            waitpid(pid, &status, 0);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0);
        }
        for (int fd : {up[0], up[1], down[0], down[1]}) close(fd);
        EXPECT_TRUE(findsRows("C:\\DV", 50));
        xb::dbCloseAll();
    }
}

// A node's own work table: its commits sync nothing, in a scope or out of one, and take no part
// in the scope's sync; the rows still reach the system at each commit, so that a process killed
// after a commit leaves them in the table with its indexes.
TEST_F(DbfDeferredSync, AWorkTablesCommitsWaitForNoDiskAndStillReachTheSystem) {
    makeTable("C:\\DW");
    int up[2];
    ASSERT_EQ(pipe(up), 0);
    pid_t pid = spawn([&] {
        if (!xb::dbUseArea(true, "C:\\DW", "", 0) || !xb::dbSetIndex("C:\\DWS") || !xb::dbSetIndex("C:\\DWT"))
            return 10;
        xb::dbSetWorkTable();
        const auto before = xb::diskSyncCounts();
        appendRows(1, 21);
        {
            xb::DeferredSync scope;
            appendRows(21, 41);
        }
        const auto after = xb::diskSyncCounts();
        if (after.files != before.files || after.fileSystems != before.fileSystems) return 11;
        (void)!write(up[1], "r", 1);
        for (;;) pause();  // killed here, its table still open
    });
    char c;
    ASSERT_EQ(read(up[0], &c, 1), 1);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the writer ended with " << WEXITSTATUS(status);
    for (int fd : {up[0], up[1]}) close(fd);
    EXPECT_TRUE(findsRows("C:\\DW", 40));
    xb::dbCloseAll();
}

}  // namespace
