// The recalculation batch killed (a real process, SIGKILL) at 30 moments spread over a run on 200
// bills (each moment a write of a bill's row or of an account's total, counted over a whole run;
// each killed run starts at the bill of its moment, the bills before it as the kills so far left
// them): after each kill the repair leaves every bill as it was saved before or as recalculated,
// none missing and none marked, and the party's day and month totals, its running balance, the
// ledger's double entry and the items' stock agree with the bills; so too when the bills' own
// copies were lost and only the slice's copies in the node's journal are left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "backoffice/bills_batch.h"
#include "billing/posting.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "sales/simplebill.h"
#include "support/demo_firm.h"
#include "unit/billing/kill_moments.h"

namespace {

namespace fs = std::filesystem;
using kx::fnum;
using kx::ftext;
using xb::Value;

constexpr int kBills = 200;
constexpr int kKills = 30;

class RecalcKill : public kxtest::DemoFirm {
protected:
    int year = 0;
    std::string day(int n) const { return xb::dateToDtos(xb::dateEncode(year, 4, n)); }

    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        kx::rs::F_GSTSYS.set(Value::str("1"));
        kx::rs::XVN.set(Value::str("cA"));
        openSet();
        int m = 0, d = 0;
        xb::dateDecode(xb::today(), year, m, d);
        if (m < 4) --year;
    }
    void openSet() {
        std::string why;
        ASSERT_TRUE(kx::openSaleTables(&why)) << why;
        kx::indexBillTables();
        kx::rs::MVL.set(Value::str("A"));
        kx::rs::M_RO.set(Value::str(" "));
    }
    void itemHead(const std::string& item, const std::string& head) {
        xb::dbSelectArea("product");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (ftext("IIC") == item) {
                kx::RECLOCK();
                xb::fieldPut("SGSTSALE", Value::str(head));
                xb::dbCommit();
                kx::UN_LOCK();
            }
    }
    // The header records of the bills in key order.
    static std::vector<uint32_t> headers(const std::vector<std::string>& keys) {
        std::vector<uint32_t> recs;
        xb::dbSelectArea("btemp");
        kx::SETORDER("BBN");
        for (const std::string& k : keys)
            if (xb::dbSeek(Value::str(k), 0)) recs.push_back(xb::recNo());
        return recs;
    }
    static kx::BillBatchOutcome recalcAll(const std::vector<std::string>& keys) {
        kx::BillBatchRequest r;
        r.op = kx::BillBatchOp::Heads;  // the heads given anew, "Grand total": each bill's total changes
        r.roundOff = false;
        return kx::runBillBatch(r, headers(keys));
    }
    // The batch over the bills from the first'th on.
    static kx::BillBatchOutcome recalcFrom(const std::vector<std::string>& keys, size_t first) {
        return recalcAll(std::vector<std::string>(keys.begin() + long(first), keys.end()));
    }
    static std::map<std::string, std::string> billsNow() { return kxtest::salesNow(); }
    static std::map<std::string, double> booksLessBills() { return kxtest::booksLessSales("S0001"); }
    static void expectSameBooks(const std::map<std::string, double>& was, const std::map<std::string, double>& now) {
        std::map<std::string, double> all = was;
        for (const auto& [k, v] : now) all.emplace(k, 0);
        for (const auto& [k, v] : all) {
            const auto a = was.find(k), b = now.find(k);
            EXPECT_NEAR(b == now.end() ? 0 : b->second, a == was.end() ? 0 : a->second, 0.005) << k;
        }
    }
    // The firm folder's kept copies of bills being changed.
    int keptCopies() const { return int(xb::directory(firm + "\\*.kep").size()); }
};

TEST_F(RecalcKill, EveryBillAsBeforeOrRecalculatedAfterKillsAcrossARun) {
    const std::map<std::string, double> startBooks = booksLessBills();
    std::vector<std::string> keys;
    const char* const items[] = {"00002", "00003", "00004"};
    for (int i = 0; i < kBills; ++i) {
        kx::SimpleBill b;
        b.party = "S0001";
        b.date = day(1 + i % 28);
        b.lines.push_back({items[i % 3], double(1 + i % 7), 10.0 + i % 13, "G0002"});
        if (i % 2) b.lines.push_back({items[(i + 1) % 3], 2, 25.5, "G0002"});
        std::string why;
        const std::string key = kx::saveSimpleBill(b, why);
        ASSERT_FALSE(key.empty()) << why;
        keys.push_back(key);
    }
    const std::map<std::string, std::string> before = billsNow();
    ASSERT_EQ(before.size(), size_t(kBills));
    expectSameBooks(startBooks, booksLessBills());

    // The recalculation run whole, its moments counted; the tree then goes back to before it.
    for (const char* item : {"00002", "00003"}) itemHead(item, "G0010");
    const fs::path folder = xb::hostPath(firm), kept = root / "kept_firm";
    xb::dbCloseAll();
    fs::copy(folder, kept, fs::copy_options::recursive);
    openSet();
    kxtest::KillMoments::arm(0);
    // The moments before each bill's, so that a kill's run starts at the bill of its moment.
    std::vector<long> startOf;
    for (const std::string& key : keys) {
        startOf.push_back(kxtest::KillMoments::counted);
        const kx::BillBatchOutcome one = recalcAll({key});
        ASSERT_EQ(one.done, 1) << key << ": " << (one.refused.empty() ? "" : one.refused[0].second);
    }
    kxtest::KillMoments::off();
    const long moments = kxtest::KillMoments::counted;
    const std::map<std::string, std::string> after = billsNow();
    expectSameBooks(startBooks, booksLessBills());
    int changed = 0;
    for (const auto& [key, bill] : after) changed += bill != before.at(key);
    ASSERT_GT(changed, kBills / 2) << "the recalculation changes most bills";
    xb::dbCloseAll();
    fs::remove_all(folder);
    fs::copy(kept, folder, fs::copy_options::recursive);
    openSet();
    ASSERT_EQ(billsNow(), before);

    int putBack = 0;
    for (int k = 1; k <= kKills; ++k) {
        const long at = 1 + moments * k / (kKills + 1);
        SCOPED_TRACE("killed at moment " + std::to_string(at) + " of " + std::to_string(moments));
        // The batch runs from the bill whose moments hold this one (the bills before it are as the
        // kills so far left them: a run from the first bill would come to the same moment there).
        size_t first = 0;
        while (first + 1 < startOf.size() && startOf[first + 1] < at) ++first;
        bool killed = false;
        kxtest::inAProcess(
            [&]() -> long {
                openSet();
                kxtest::KillMoments::arm(at - startOf[first]);
                recalcFrom(keys, first);
                return 0;
            },
            killed);
        ASSERT_TRUE(killed) << "the batch was not stopped at the moment";

        // The rebuild's repair, as dorvu repair runs it on the firm opened again. Every other time
        // the bills' own copies are lost first, as a power cut loses names not yet on the disk: the
        // copies of the slice in the node's journal serve.
        if (k % 2)
            for (const fs::directory_entry& e : fs::directory_iterator(folder))
                if (e.path().extension() == ".kep") fs::remove(e.path());
        openSet();
        const kx::HalfSavedRemoval r = kx::removeHalfSavedBills();
        EXPECT_TRUE(r.keys.empty()) << "a bill saved before the batch was removed: " << r.keys[0];
        putBack += int(r.restored.size());
        EXPECT_EQ(keptCopies(), 0);
        const std::map<std::string, std::string> now = billsNow();
        EXPECT_EQ(now.size(), before.size()) << "a bill missing or one too many";
        for (const auto& [key, bill] : before) {
            const auto it = now.find(key);
            ASSERT_NE(it, now.end()) << key << " is missing";
            EXPECT_TRUE(it->second == bill || it->second == after.at(key))
                << key << " is neither as before nor as recalculated:\n"
                << it->second << "\nbefore: " << bill << "\nafter:  " << after.at(key);
        }
        expectSameBooks(startBooks, booksLessBills());
        if (HasFailure()) return;
    }
    EXPECT_GT(putBack, kKills / 3) << "most kills fall inside a bill's change";

    // A whole run after the kills leaves every bill recalculated.
    const kx::BillBatchOutcome last = recalcAll(keys);
    EXPECT_EQ(last.done, kBills);
    EXPECT_EQ(billsNow(), after);
    expectSameBooks(startBooks, booksLessBills());
}

// A batch syncs the disk once a slice of bills and at its end, not twice a bill: 250 bills, at
// most three syncs of the file system and no table's file synced on its own (each bill's saved
// copy goes first to the node's journal, whose bytes alone are synced before the reversal).
TEST_F(RecalcKill, TheBatchSyncsTheDiskOnceASliceOfBills) {
    std::vector<std::string> keys;
    for (int i = 0; i < 250; ++i) {
        kx::SimpleBill b;
        b.party = "S0001";
        b.date = day(1 + i % 28);
        b.lines.push_back({"00002", double(1 + i % 5), 10.0 + i % 7, "G0002"});
        std::string why;
        const std::string key = kx::saveSimpleBill(b, why);
        ASSERT_FALSE(key.empty()) << why;
        keys.push_back(key);
    }
    itemHead("00002", "G0010");
    const xb::DiskSyncCounts before = xb::diskSyncCounts();
    const kx::BillBatchOutcome o = recalcAll(keys);
    const xb::DiskSyncCounts after = xb::diskSyncCounts();
    EXPECT_EQ(o.done, keys.size());
    EXPECT_TRUE(o.refused.empty());
    EXPECT_EQ(after.files - before.files, 0u);
    EXPECT_LE(after.fileSystems - before.fileSystems, 3u);
    EXPECT_GE(after.fileSystems - before.fileSystems, 1u);
}

}  // namespace
