// Record and table locking, append and record reuse.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <set>

#include "core/locking.h"
#include "runtime/err/error.h"
#include "table_fixture.h"

namespace {

using xb::Value;

// Every test starts from the items table built here. Its only index orders by KEY alone, so the
// all-zero keys that the reuse routines look for sort ahead of every numbered key.
class Reuse : public kxtest::TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        makeOddTable("items", {{"KEY", 'C', 7, 0}, {"NAME", 'C', 10, 0}}, {{"itkey", "KEY"}});
    }
    // Rows: (key, deleted).
    void rows(const std::vector<std::pair<const char*, bool>>& list) {
        // Each pair adds one record with only KEY set. The flag deletes it, so {"0000000", true}
        // is a free record that the reuse routines may hand out, and {"0000000", false} is one
        // still being taken.
        for (const auto& [key, del] : list) addRow({{"KEY", Value::str(key)}}, del);
    }
    // Writes the real key into the record the reuse routine gave, as callers do.
    static void take(const char* key) {
        // Writing a non-zero key is what takes the record out of the free ones. The next GHOST
        // would otherwise see it again as a live zero-key record.
        kx::RECLOCK();
        xb::fieldPut("KEY", Value::str(key));
        xb::dbCommit();
        kx::UN_LOCK();
    }
};

// Records 2 and 3 are the deleted zero-key ones. GHOST gives 2, undeleted, then 3 once 2 carries
// 0000010. With both taken it appends, so lastRec goes from 4 to 5.
TEST_F(Reuse, GhostTakesTheFirstFreeRecordInIndexOrderThenAppends) {
    rows({{"0000003", false}, {"0000000", true}, {"0000000", true}, {"0000001", false}});
    kx::GHOST();
    EXPECT_EQ(xb::recNo(), 2u);
    EXPECT_FALSE(xb::deleted());
    take("0000010");
    kx::GHOST();
    EXPECT_EQ(xb::recNo(), 3u);
    take("0000011");
    kx::GHOST();  // none free: a new record
    EXPECT_EQ(xb::recNo(), 5u);
    EXPECT_EQ(xb::lastRec(), 5u);
    EXPECT_TRUE(xb::settings().deleted) << "deleted records are hidden again";
}

// Both records are deleted with KEY zero. The KEY+SEQ index puts record 2 ("00000001") ahead of
// record 1 ("00000005"), so GHOST picks the later record in the file.
TEST_F(Reuse, IndexOrderNotRecordOrderDecides) {
    // Longer keys: the zeros are a leading part, and the rest orders the free records.
    makeOddTable("lines", {{"KEY", 'C', 7, 0}, {"SEQ", 'C', 1, 0}}, {{"lnkey", "KEY+SEQ"}});
    addRow({{"KEY", Value::str("0000000")}, {"SEQ", Value::str("5")}}, true);
    addRow({{"KEY", Value::str("0000000")}, {"SEQ", Value::str("1")}}, true);
    kx::GHOST();
    EXPECT_EQ(xb::recNo(), 2u);
    kx::RECLOCK();
    xb::fieldPut("KEY", Value::str("0000009"));
    kx::UN_LOCK();
    // Record 2 now holds 0000009, so record 1 is the first zero-key entry left for GHOST2.
    kx::FILELOCK();
    kx::GHOST2();
    EXPECT_EQ(xb::recNo(), 1u);
    kx::UN_LOCK();
}

// The second GHOST shows that a record just handed out, still with its zero key, counts as live.
// It is not given again, and the table grows to three.
TEST_F(Reuse, GhostNeverHandsOutARecordThatIsAlreadyLive) {
    // Record 1 was taken by another node that has not written its key yet.
    rows({{"0000000", false}, {"0000000", true}});
    kx::GHOST();
    EXPECT_EQ(xb::recNo(), 2u);
    kx::GHOST();
    EXPECT_EQ(xb::recNo(), 3u);
    EXPECT_EQ(xb::lastRec(), 3u);
}

// GHOST2 looks only at the first zero-key record in index order. While record 1 is live it appends
// record 3, even though record 2 is free.
TEST_F(Reuse, Ghost2ReusesOnlyADeletedFirstRecord) {
    rows({{"0000000", false}, {"0000000", true}});
    kx::FILELOCK();
    kx::GHOST2();  // the first zero-key record is live: append
    EXPECT_EQ(xb::recNo(), 3u);
    // No record lock is taken: the table lock from FILELOCK covers this write.
    xb::fieldPut("KEY", Value::str("0000020"));
    // The caller's table lock still holds until it lets go.
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\FIRM\\items", "other", 1));
    EXPECT_FALSE(xb::fLock());
    xb::dbCloseArea();
    xb::dbSelectArea(std::string_view("items"));
    kx::UN_LOCK();

    xb::dbGoTo(1);
    kx::RECLOCK();
    xb::fieldPut("KEY", Value::str("0000021"));
    kx::UN_LOCK();
    kx::FILELOCK();
    // With record 1 carrying 0000021, the first zero-key entry is the deleted record 2, so it is
    // reused and lastRec stays 3.
    kx::GHOST2();  // now the first one is deleted: reuse
    EXPECT_EQ(xb::recNo(), 2u);
    EXPECT_FALSE(xb::deleted());
    kx::UN_LOCK();
    EXPECT_EQ(xb::lastRec(), 3u);
}

// The area table keys on five-character ACE. GHOST00 reuses the deleted "00000" record 2, and
// GHOST2 under alias AREA finds the later deleted record 3 by five zeros.
TEST_F(Reuse, FiveCharacterKeysOfTheAreaTable) {
    makeTable("area");
    addRow({{"ACE", Value::str("00001")}});
    addRow({{"ACE", Value::str("00000")}}, true);
    kx::GHOST00();
    EXPECT_EQ(xb::recNo(), 2u);
    kx::RECLOCK();
    xb::fieldPut("ACE", Value::str("00002"));
    kx::UN_LOCK();
    addRow({{"ACE", Value::str("00000")}}, true);
    kx::FILELOCK();
    kx::GHOST2();  // alias AREA: five zeros
    EXPECT_EQ(xb::recNo(), 3u);
    kx::UN_LOCK();
}

// The test passes simply by returning. The pointer is on the phantom record past the last one
// while another area holds the table lock, and RECLOCK must not wait there.
TEST_F(Reuse, RecordLockAtEndOfFileReturnsAtOnce) {
    rows({{"0000001", false}});
    // Another user holds the table: a lock attempt would wait for ever.
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\FIRM\\items", "other", 1));
    ASSERT_TRUE(xb::fLock());
    xb::dbSelectArea(std::string_view("items"));
    xb::dbGoTo(xb::lastRec() + 1);
    ASSERT_TRUE(xb::eof());
    kx::RECLOCK();
    SUCCEED();
}

// With another area holding the table lock, the append cannot take. ADDREC raises EG_APPENDLOCK
// rather than leaving the pointer on record 1; rfind(prefix, 0) == 0 checks only the start of the
// description.
TEST_F(Reuse, AppendThatDoesNotTakeRaisesInsteadOfStayingOnTheOldRecord) {
    rows({{"0000001", false}});
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\FIRM\\items", "other", 1));
    int other = xb::currentArea();
    ASSERT_TRUE(xb::fLock());
    xb::dbSelectArea(std::string_view("items"));
    xb::dbGoTo(1);
    try {
        kx::ADDREC();
        FAIL() << "ADDREC went on without a new record";
    } catch (const xb::RuntimeError& e) {
        EXPECT_EQ(e.error().genCode, xb::EG_APPENDLOCK);
        EXPECT_EQ(e.error().description.rfind("No record added at ", 0), 0u);
    }
    // An error handler may release the other lock and retry: the append then succeeds.
    auto old = xb::setErrorBlock([other](xb::Error&) {
        int here = xb::currentArea();
        xb::dbSelectArea(other);
        xb::dbUnlock();
        xb::dbSelectArea(here);
        return xb::ErrorAnswer::retry();
    });
    xb::dbSelectArea(other);
    // The lock is taken again so that the first append attempt fails once more and the handler
    // actually runs.
    ASSERT_TRUE(xb::fLock());
    xb::dbSelectArea(std::string_view("items"));
    kx::ADDREC();
    // The previous error block is put back so later tests raise errors as before.
    xb::setErrorBlock(old);
    EXPECT_EQ(xb::recNo(), xb::lastRec());
    EXPECT_EQ(xb::fieldGet("KEY").s(), "       ");
}

TEST_F(Reuse, LanNodeRetriesTheAppendUntilItTakes) {
    rows({{"0000001", false}});
    // All areas are closed before the fork, so each process opens items for itself.
    xb::dbCloseAll();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child takes the table lock, reports the outcome over the pipe, holds the lock for 700 ms
    // and exits without running the test framework's teardown.
    if (pid == 0) {  // another node holds the table for a while
        bool ok = xb::dbUseArea(true, "C:\\FIRM\\items", "items", 1) && xb::fLock();
        char c = ok ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        ::usleep(700 * 1000);
        ::_exit(0);
    }
    char c = 0;
    // The read blocks until the child has reported, so ADDREC starts only once the lock is held. A
    // 'n' would mean there was no lock to wait for.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\FIRM\\items", "items", 1));
    // With L_NET true, ADDREC keeps retrying while the other node holds the table. It does not
    // raise the append error, and it leaves no network error once the child has exited.
    xb::assignMemvar("L_NET", Value::logic(true));
    kx::ADDREC();
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_FALSE(xb::netErr());
    EXPECT_EQ(xb::recNo(), xb::lastRec());
    EXPECT_EQ(xb::fieldGet("KEY").s(), "       ");
    EXPECT_TRUE(xb::fieldPut("KEY", Value::str("0000002"))) << "the new record is ours to write";
}

// SETORDER selects the first attached order whose key contains the trimmed text, ignoring case.
// "name" matches order 2 (NAME+KEY) before order 3 (UPPER(NAME)), and "upper(" matches only order
// 3.
TEST_F(Reuse, SmallTableRoutines) {
    ASSERT_TRUE(xb::dbCreateIndex("C:\\FIRM\\itname", "NAME+KEY"));
    ASSERT_TRUE(xb::dbCreateIndex("C:\\FIRM\\itup", "UPPER(NAME)"));
    xb::dbClearIndex();
    for (const char* f : {"C:\\FIRM\\itkey", "C:\\FIRM\\itname", "C:\\FIRM\\itup"}) xb::dbSetIndex(f);
    xb::dbSetOrder(1);
    kx::SETORDER("  name ");
    EXPECT_EQ(xb::indexOrd(), 2);
    kx::SETORDER("upper(");
    EXPECT_EQ(xb::indexOrd(), 3);
    kx::SETORDER("nothing");
    EXPECT_EQ(xb::indexOrd(), 3) << "no match leaves the order";
    // GETNTXFL gives the attached index names in order, upper-cased, without folder.
    EXPECT_EQ(kx::GETNTXFL(), (std::vector<std::string>{"ITKEY", "ITNAME", "ITUP"}));

    rows({{"0000002", false}, {"0000001", false}});
    xb::dbSetOrder(1);
    xb::dbGoBottom();
    // From the bottom, DBFTOP returns to the top of the KEY order, which is record 2 (key
    // 0000001).
    EXPECT_TRUE(kx::DBFTOP());
    EXPECT_EQ(xb::recNo(), 2u);

    int items = xb::currentArea();
    // Area 0 is selected to show that GETALIASNO finds the alias from any area. The area number
    // comes back as text, and "0" means no such alias.
    xb::dbSelectArea(0);
    EXPECT_EQ(kx::GETALIASNO("items"), std::to_string(items));
    EXPECT_EQ(kx::GETALIASNO("nosuch"), "0");
}

// MISMATCH compares the current records of both areas on the fields they share, here KEY. OTHER
// exists only in copy and is ignored. Changing copy's KEY to 0000002 makes the two differ.
TEST_F(Reuse, MismatchComparesFieldsOfTheSameName) {
    rows({{"0000001", false}});
    makeOddTable("copy", {{"KEY", 'C', 7, 0}, {"OTHER", 'N', 5, 0}}, {});
    addRow({{"KEY", Value::str("0000001")}, {"OTHER", Value::num(3)}});
    xb::dbGoTo(1);
    xb::dbSelectArea(std::string_view("items"));
    xb::dbGoTo(1);
    EXPECT_FALSE(kx::MISMATCH("copy"));
    xb::dbSelectArea(std::string_view("copy"));
    EXPECT_FALSE(kx::MISMATCH("items"));
    kx::RECLOCK();
    xb::fieldPut("KEY", Value::str("0000002"));
    EXPECT_TRUE(kx::MISMATCH("items"));
}

// YDI names the node's work folder, which maps to dir_/work on the host. itkey lies beside the
// table, while itwork exists only in the work folder.
TEST_F(Reuse, ReopenFromTheFirmOrSystemFolder) {
    // One index beside the table, one only in the node's work folder.
    std::filesystem::create_directories(dir_ / "work");
    xb::assignMemvar("YDI", Value::str("C:\\WORK"));
    rows({{"0000002", false}, {"0000001", false}});
    ASSERT_TRUE(xb::dbCreateIndex("C:\\WORK\\itwork", "NAME"));
    xb::dbCloseAll();

    Value name = Value::str("items"), area = Value::str(" ");
    Value ntx = Value::array({Value::str("itkey"), Value::str("itwork")});
    Value firm = Value::array({Value::str("ITEMS")}), sys = Value::array();
    // DD_OPN opens ITEMS, writes its area number as text into the area argument and attaches both
    // indexes. Order 1 is itkey, so the top record has key 0000001.
    kx::DD_OPN(name, area, ntx, firm, sys);
    ASSERT_EQ(xb::aliasName(), "ITEMS");
    EXPECT_EQ(area.s(), std::to_string(xb::currentArea()));
    EXPECT_EQ(xb::ordCount(), 2);
    xb::dbSetOrder(1);
    xb::dbGoTop();
    EXPECT_EQ(xb::fieldGet("KEY").s(), "0000001");
}

class IndexCheck : public kxtest::TableTest {};

// INDKEY with area 0 selected still checks pbtemp. Only when no attached order has the key (pb3
// alone, on STR(VNO,7)) does it raise QuitRequest, after closing every table.
TEST_F(IndexCheck, IndkeyEndsTheProgramOnAWrongKey) {
    // The key order second, as the purchase routines attach it (the index list's second order is
    // the date: a clash it notes).
    makeTableWith("pbtemp", {{"pb1", "BBN"}, {"pb2", "bbn"}});
    xb::dbSelectArea(0);
    EXPECT_NO_THROW(kx::INDKEY("SAVEPUR"));
    xb::dbSelectArea(std::string_view("pbtemp"));
    xb::dbClearIndex();
    xb::dbSetIndex("C:\\FIRM\\pb1");
    ASSERT_TRUE(xb::dbCreateIndex("C:\\FIRM\\pb3", "STR(VNO,7)"));
    xb::dbClearIndex();
    xb::dbSetIndex("C:\\FIRM\\pb1");
    xb::dbSetIndex("C:\\FIRM\\pb3");
    // The key order attached first (the purchase set attaches it third): found and selected.
    xb::dbSelectArea(0);
    EXPECT_NO_THROW(kx::INDKEY("SAVEPUR"));
    xb::dbSelectArea(std::string_view("pbtemp"));
    EXPECT_EQ(xb::indexOrd(), 1);
    xb::dbClearIndex();
    xb::dbSetIndex("C:\\FIRM\\pb3");
    EXPECT_THROW(kx::INDKEY("SAVEPUR"), xb::QuitRequest);
    EXPECT_FALSE(xb::used()) << "every table is closed";
}

// The row with ACE 00002 is added while the index is not attached, so area's index misses it.
TEST_F(IndexCheck, EmptyTableEndsTheCheckAndAWrongKeyIsFound) {
    makeTable("master");
    addRow({{"MCE", Value::str("0000001")}});
    makeTable("customer");
    makeTable("area");
    addRow({{"ACE", Value::str("00001")}});
    xb::dbCloseAll();
    // A row added without the index open: the index no longer finds it.
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\FIRM\\area", "area", 1));
    addRow({{"ACE", Value::str("00002")}});
    xb::dbCloseAll();

    // The check stops at the empty customer table before reaching area.
    EXPECT_TRUE(kx::indexesSound()) << "customer is empty: area is not checked";

    ASSERT_TRUE(xb::dbUseArea(true, "C:\\FIRM\\customer", "customer", 1));
    xb::dbSetIndex("C:\\FIRM\\ccc");
    addRow({{"CCC", Value::str("0000001")}});
    xb::dbCloseAll();
    // Customer now has a row, so the check goes on to area and finds the stale index.
    EXPECT_FALSE(kx::indexesSound());
}

// Several processes take records at once, some by GHOST, some by GHOST2 under the table lock;
// each writes its own key. No record may be handed out twice: every key must survive.
TEST_F(Reuse, ConcurrentReuseAndAppendNeverShareARecord) {
    // Thirty deleted zero-key records are free for reuse. Record 31 is live with a zero key and
    // must never be handed out.
    for (int i = 0; i < 30; ++i) rows({{"0000000", true}});
    rows({{"0000000", false}});  // a live zero-key record, as one being taken
    xb::dbCloseAll();

    // Four processes take twenty records each, which is eighty keys.
    const int kProcs = 4, kEach = 20;
    std::vector<pid_t> kids;
    for (int p = 0; p < kProcs; ++p) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int rc = 0;
            try {
                xb::assignMemvar("L_NET", Value::logic(true));  // each process is a LAN node
                if (!xb::dbUseArea(true, "C:\\FIRM\\items", "items", 1)) ::_exit(3);
                xb::dbSetIndex("C:\\FIRM\\itkey");
                for (int i = 0; i < kEach; ++i) {
                    char key[32];
                    // The key is the process number from 1 to 4 followed by six digits, for
                    // example p=2, i=5 gives "3000005". It fits the seven-character KEY, is unique
                    // across processes and is never all zeros.
                    std::snprintf(key, sizeof key, "%d%06d", p + 1, i);
                    // Alternating by (p + i) parity makes every process use both routines, so
                    // GHOST and GHOST2 calls interleave across processes.
                    if ((p + i) % 2 == 0) {
                        kx::GHOST();
                        kx::RECLOCK();
                        xb::fieldPut("KEY", Value::str(key));
                        xb::dbCommit();
                        kx::UN_LOCK();
                    } else {
                        kx::FILELOCK();
                        // Under GHOST2 the table lock is held from the choice of record through
                        // the write and commit.
                        kx::GHOST2();
                        xb::fieldPut("KEY", Value::str(key));
                        xb::dbCommit();
                        kx::UN_LOCK();
                    }
                }
                xb::dbCloseAll();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "process %d: %s\n", p, e.what());
                rc = 2;
            } catch (...) {
                rc = 2;
            }
            ::_exit(rc);
        }
        kids.push_back(pid);
    }
    for (pid_t pid : kids) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    ASSERT_TRUE(xb::dbUseArea(true, "C:\\FIRM\\items", "items", 1));
    std::map<std::string, int> seen;
    // Deleted records and records with a blank KEY are not counted.
    for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
        xb::dbGoTo(r);
        if (!xb::deleted() && xb::fieldGet("KEY").s() != "       ") ++seen[xb::fieldGet("KEY").s()];
    }
    for (int p = 0; p < kProcs; ++p)
        for (int i = 0; i < kEach; ++i) {
            char key[32];
            std::snprintf(key, sizeof key, "%d%06d", p + 1, i);
            // A record handed to two processes would keep only the later writer's key, leaving the
            // other key with a count of 0.
            EXPECT_EQ(seen[key], 1) << "key " << key;
        }
    int live = 0;
    for (const auto& [k, n] : seen) live += n;
    // Eighty keys plus the original live zero-key record make 81. That record must still carry its
    // zero key.
    EXPECT_EQ(live, kProcs * kEach + 1);
}

}  // namespace
