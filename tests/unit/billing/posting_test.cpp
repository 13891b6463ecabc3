// The posting primitive on the demo firm: day and month totals of accounts and items, reversal,
// revival of deleted rows, the goods-account rule, the switches that stop a posting, and several
// processes posting the first amount of one key at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "billing/posting.h"
#include "core/fields.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "support/demo_firm.h"
#include "support/nodes.h"
#include "support/tables.h"

namespace {

using xb::Value;

struct Row {
    uint32_t rec;
    bool deleted;
    std::string cte, cde, cde1, god, dte;
    double crat, drat, crat1, drat1, bags, exqt;
};

// Every row of the table under alias whose kind + code begins with prefix, deleted ones too.
std::vector<Row> rows(const std::string& alias, const std::string& prefix) {
    std::vector<Row> out;
    const int here = xb::currentArea();
    xb::dbSelectArea(xb::areaOf(alias));
    kx::DeletedVisible show;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string k = kx::ftext("CTE") + kx::ftext("CDE");
        if (k.compare(0, prefix.size(), prefix) != 0) continue;
        out.push_back({xb::recNo(), xb::deleted(), kx::ftext("CTE"), kx::ftext("CDE"), kx::ftext("CDE1"),
                       kx::ftext("GOD"), xb::rtrim(kx::ftext("DTE")), kx::fnum("CRAT"), kx::fnum("DRAT"),
                       kx::fnum("CRAT1"), kx::fnum("DRAT1"), kx::fnum("BAGS"), kx::fnum("EXQT")});
    }
    xb::dbSelectArea(here);
    return out;
}

class Posting : public kxtest::DemoFirm {
protected:
    std::string day, month;
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        for (const char* t : {"cash1", "cash2", "stock1", "stock2"}) open(t);
        day = xb::dateToDtos(xb::today());
        month = day.substr(0, 6);
    }
    void postAccount(const char* kind, const char* code, double amount, const char* reverse = "0") {
        kx::RP1(reverse, kind, code, day, amount, 0, "A");
    }
};

TEST_F(Posting, APostingAndItsReversalLeaveOneDayAndOneMonthRowAtZero) {
    postAccount("0", "E0001", 100);
    auto d = rows("cash1", "0E0001"), m = rows("cash2", "0E0001");
    ASSERT_EQ(d.size(), 1u);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(d[0].dte, day);
    EXPECT_EQ(m[0].dte, month);
    EXPECT_EQ(d[0].crat, 100);
    EXPECT_EQ(m[0].crat, 100);
    postAccount("0", "E0001", 100, "1");
    d = rows("cash1", "0E0001");
    m = rows("cash2", "0E0001");
    ASSERT_EQ(d.size(), 1u);
    ASSERT_EQ(m.size(), 1u);
    for (const Row& r : {d[0], m[0]}) {
        EXPECT_EQ(r.crat, 0);
        EXPECT_EQ(r.drat, 0);
        EXPECT_FALSE(r.deleted);
    }
}

TEST_F(Posting, ADeletedDayRowIsRevivedWithItsAmountsCleared) {
    postAccount("0", "C0001", 70);
    auto d = rows("cash1", "0C0001");
    ASSERT_EQ(d.size(), 1u);
    xb::dbSelectArea(xb::areaOf("cash1"));
    xb::dbGoTo(d[0].rec);
    kx::RECLOCK();
    xb::dbDelete();
    kx::UN_LOCK();
    const uint32_t count = xb::lastRec();

    postAccount("0", "C0001", 30);
    d = rows("cash1", "0C0001");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_FALSE(d[0].deleted);
    EXPECT_EQ(d[0].crat, 30);
    xb::dbSelectArea(xb::areaOf("cash1"));
    EXPECT_EQ(xb::lastRec(), count);
    const auto m = rows("cash2", "0C0001");
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].crat, 100);
}

// Kinds are stored as given; the goods-account rule applies to flag "0" under kinds "4" and "3".
TEST_F(Posting, KindsAndTheGoodsAccountRule) {
    kx::rs::G_TYPE.set(Value::array({Value::str("G00021"), Value::str("G00050")}));
    struct Case {
        const char* kind;
        const char* code;
        double amount;
        double crat, drat;
    } cases[] = {
        {"1", "G0002", -100, 0, 100},   // flag "1": the plain split
        {"4", "G0005", -100, -100, 0},  // a sales return lowers the credit
        {"0", "G0005", -100, 0, 100},  {"3", "G0005", -100, 0, 100},
        {"3", "G0005", 40, 0, 40},  // purchase side always on the debit
        {"4", "G0002", -100, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + c.code + " " + std::to_string(c.amount));
        const std::string key = std::string(c.kind) + c.code;
        const auto before = rows("cash1", key);
        postAccount(c.kind, c.code, c.amount);
        const auto after = rows("cash1", key);
        ASSERT_EQ(after.size(), 1u);
        EXPECT_EQ(after[0].cte, c.kind);
        const double cr0 = before.empty() ? 0 : before[0].crat, dr0 = before.empty() ? 0 : before[0].drat;
        EXPECT_DOUBLE_EQ(after[0].crat - cr0, c.crat);
        EXPECT_DOUBLE_EQ(after[0].drat - dr0, c.drat);
    }
}

TEST_F(Posting, AnItemPostingWritesItsDayGodownAndMonthRows) {
    kx::rs::GOD_S.setPublic(Value::str("GD001"));
    kx::RP1("0", "0", "00002G0002", day, -3, -29400.00, "C", "0", "", kx::PostingExtras{0, 2, 0, 0});
    const auto d = rows("stock1", "000002"), g = rows("stock1", "700002"), m = rows("stock2", "000002");
    ASSERT_EQ(d.size(), 1u);
    ASSERT_EQ(g.size(), 1u);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(d[0].cde1, "G0002");
    EXPECT_DOUBLE_EQ(d[0].drat, 3);
    EXPECT_DOUBLE_EQ(d[0].drat1, 29400.00);
    EXPECT_EQ(d[0].bags, 0) << "bags go on the godown row only";
    EXPECT_EQ(g[0].god, "GD001");
    EXPECT_EQ(g[0].dte, day);
    EXPECT_DOUBLE_EQ(g[0].drat, 3);
    EXPECT_DOUBLE_EQ(g[0].drat1, 29400.00);
    EXPECT_EQ(g[0].bags, 2);
    EXPECT_EQ(m[0].dte, month);
    EXPECT_DOUBLE_EQ(m[0].drat1, 29400.00);
    EXPECT_EQ(m[0].bags, 0);

    // The reversal takes the extras back too.
    kx::RP1("1", "0", "00002G0002", day, -3, -29400.00, "C", "0", "", kx::PostingExtras{0, 2, 0, 0});
    const auto g2 = rows("stock1", "700002");
    ASSERT_EQ(g2.size(), 1u);
    EXPECT_EQ(g2[0].bags, 0);
    EXPECT_EQ(g2[0].drat, 0);
}

TEST_F(Posting, SwitchesThatStopAPosting) {
    kx::rs::P_ACTS.set(Value::str("1"));
    postAccount("0", "E0001", 100);
    EXPECT_TRUE(rows("cash1", "0E0001").empty());
    EXPECT_TRUE(rows("cash2", "0E0001").empty());
    kx::RP1("0", "0", "00001G0002", day, 1, 100, "C");
    EXPECT_EQ(rows("stock1", "000001").size(), 1u) << "items still post without accounts";

    kx::rs::P_ACTS.set(Value::str(" "));
    kx::rs::F_NOTSTK.set(Value::logic(true));
    kx::RP1("0", "0", "00003G0002", day, 1, 100, "C");
    EXPECT_TRUE(rows("stock1", "000003").empty());
    postAccount("0", "E0001", 5);
    EXPECT_EQ(rows("cash1", "0E0001").size(), 1u);
}

// The rows of one posting reach the disk by one sync at its end, not one sync a file a commit.
TEST_F(Posting, APostingSyncsTheDiskOnceAtItsEnd) {
    const xb::DiskSyncCounts before = xb::diskSyncCounts();
    postAccount("0", "E0001", 10);
    const xb::DiskSyncCounts after = xb::diskSyncCounts();
    EXPECT_EQ(after.fileSystems - before.fileSystems + after.files - before.files, 1u);
}

// A row that cannot be appended raises through the error system: nothing is written into the
// record the table stood on, and the table lock taken for the append is let go.
TEST_F(Posting, AFailedAppendRaisesAndLeavesTheTableUnlocked) {
    kx::rs::L_NET.set(Value::logic(false));  // a LAN node retries the append every half second
    postAccount("0", "E0001", 10);
    xb::dbSelectArea(xb::areaOf("cash1"));
    xb::dbCloseArea();
    ASSERT_TRUE(xb::dbUseArea(true, firm + "\\cash1", "cash1", 1, true));  // read-only: no append
    for (const auto& ix : kxtest::tableIndexes("cash1")) ASSERT_TRUE(xb::dbSetIndex(firm + "\\" + ix.first));
    const auto before = rows("cash1", "0");
    std::vector<int> raised;
    {
        xb::ErrorBlockScope answer([&](xb::Error& e) {
            raised.push_back(e.genCode);
            return xb::ErrorAnswer::byDefault();
        });
        EXPECT_ANY_THROW(postAccount("0", "E0002", 25));
    }
    EXPECT_FALSE(raised.empty());
    const auto after = rows("cash1", "0");
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].crat, before[i].crat) << after[i].cde;
    // Another node can lock the table.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // A second area of its own: closing the parent's copies would let their locks go.
        const bool opened = xb::dbUseArea(true, firm + "\\cash1", "cash1b", 1);
        ::_exit(opened && xb::fLock() ? 0 : 1);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "the table lock of the append is still held";
}

// Posts from several processes at once into keys that have no row yet: each key ends with one
// live row holding every amount.
TEST_F(Posting, NodesPostingTheFirstAmountOfAKeyAtOnceMakeOneRow) {
    constexpr int kNodes = 6, kKeys = 150, kRounds = 2;
    xb::dbCloseAll();
    kxtest::runNodes(
        kNodes,
        [&](int) {
            for (const char* t : {"cash1", "cash2"}) open(t);
        },
        [&](int) {
            for (int r = 0; r < kRounds; ++r)
                for (int k = 0; k < kKeys; ++k) {
                    char code[8];
                    std::snprintf(code, sizeof code, "Z%04d", k);
                    const std::string date = "202612" + std::string(r % 2 ? "01" : "02");  // two days, one month
                    kx::RP1("0", "0", code, date, 1.25, 0, "A");
                }
        });
    for (const char* t : {"cash1", "cash2"}) open(t);
    std::map<std::string, int> live;
    double daySum = 0, monthSum = 0;
    for (const Row& r : rows("cash1", "0Z")) {
        EXPECT_FALSE(r.deleted);
        ++live[r.cde + r.dte];
        daySum += r.crat;
    }
    for (const Row& r : rows("cash2", "0Z")) {
        ++live[r.cde + r.dte];
        monthSum += r.crat;
    }
    EXPECT_EQ(live.size(), size_t(kKeys * 2 + kKeys));
    for (const auto& [key, n] : live) EXPECT_EQ(n, 1) << key;
    EXPECT_DOUBLE_EQ(daySum, kNodes * kKeys * kRounds * 1.25);
    EXPECT_DOUBLE_EQ(monthSum, daySum);
}

}  // namespace

namespace {

int gRowsWritten = 0;
void countRow(const std::string&, const std::string&, const std::string&) { ++gRowsWritten; }

// A bill's reversal held back for its save: the save's batch writes each row once by what the
// two move it by together, a row they leave as it was is not written; a save that posts nothing
// leaves the reversal to finish(), and a carry ended on an error writes nothing.
TEST_F(Posting, AReversalHeldBackIsWrittenWithItsSave) {
    struct Case {
        const char* what;
        double reversed, saved;  // the bill's account amount before and after
        bool savePosts, finish;
        double after;     // the day row's credit after, from 100 before
        int rowsWritten;  // day and month rows
    };
    const Case cases[] = {
        {"the same figures", 100, 100, true, true, 100, 0},
        {"a changed figure", 100, 120, true, true, 120, 2},
        {"a save that posts nothing", 100, 0, false, true, 0, 2},
        {"an error on the way", 100, 0, false, false, 100, 0},
    };
    kx::setAccountRowObserver(countRow);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        postAccount("0", "E0002", 100);
        const double base = rows("cash1", "0E0002")[0].crat - 100;
        gRowsWritten = 0;
        {
            kx::PostingCarry carry;
            postAccount("0", "E0002", c.reversed, "1");
            EXPECT_EQ(rows("cash1", "0E0002")[0].crat, base + 100) << "held back";
            carry.handOver();
            if (c.savePosts) {
                kx::PostingBatch save;
                postAccount("0", "E0002", c.saved);
                save.post();
            }
            if (c.finish) carry.finish();
        }
        EXPECT_EQ(rows("cash1", "0E0002")[0].crat, base + c.after);
        EXPECT_EQ(rows("cash2", "0E0002")[0].crat, rows("cash1", "0E0002")[0].crat);
        EXPECT_EQ(gRowsWritten, c.rowsWritten);
        // Postings after the carry go straight to the tables.
        postAccount("0", "E0002", c.after, "1");
    }
    kx::setAccountRowObserver(nullptr);
}

}  // namespace
