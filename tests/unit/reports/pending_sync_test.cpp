// The pending bills store each party's balance in its account (MCB) as they work it out: a run
// over many parties whose stored balances are out of date writes them all and syncs the disk once
// at its end, not once a party.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "pending_fixture.h"
#include "reports/pending.h"
#include "reports/pending_internal.h"
#include "runtime/dbf/dbf.h"

namespace {

using kxtest::ymd;
using xb::Value;

class PendingBalancesSync : public kxtest::PendingBills {
protected:
    static constexpr int kParties = 8;
    static std::string code(int i) { return "S01" + std::string(i < 10 ? "0" : "") + std::to_string(i); }
    void SetUp() override {
        PendingBills::SetUp();
        if (HasFatalFailure()) return;
        // Parties with a bill each and a movement their stored balance (MCB 0) does not hold yet.
        for (int i = 1; i <= kParties; ++i) {
            const std::string c = code(i);
            account(c.c_str(), ("PARTY " + c).c_str(), 0, "PUNE");
            bill("BTEMP", ("00001" + std::string(i < 10 ? "0" : "") + std::to_string(i)).c_str(), 100 + i, 10,
                 100.0 * i, c.c_str());
            post(ymd(10), c.c_str(), 100.0 * i, 0);
        }
    }
    static double stored(const std::string& party) {
        xb::dbSelectArea(std::string_view("MASTER"));
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (xb::rtrim(xb::fieldGet("MCE").s()) == party) return xb::fieldGet("MCB").n();
        return -1;
    }
};

TEST_F(PendingBalancesSync, EachReportStoresEveryBalanceUnderOneSync) {
    const struct {
        const char* report;
        std::function<size_t()> run;
    } cases[] = {
        {"pending bills", [] { return kx::pending::gather(options()).size(); }},
        {"older pending bills",
         [] {
             kx::pending::OldOptions o;
             o.start = ymd(730);
             o.last = ymd(0);
             o.today = xb::today();
             o.firm = "A";
             o.yearStart = ymd(90);
             return kx::pending::gatherOld(o, {}).size();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        // The stored balances out of date again.
        for (int i = 1; i <= kParties; ++i) {
            xb::dbSelectArea(std::string_view("MASTER"));
            xb::dbSetOrder(0);
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                if (xb::rtrim(xb::fieldGet("MCE").s()) == code(i)) break;
            ASSERT_TRUE(xb::dbRLock());
            xb::fieldPut("MCB", Value::num(0, 2));
            xb::dbCommit();
            xb::dbUnlock();
        }
        const xb::DiskSyncCounts before = xb::diskSyncCounts();
        EXPECT_GE(c.run(), size_t(kParties));
        const xb::DiskSyncCounts after = xb::diskSyncCounts();
        for (int i = 1; i <= kParties; ++i) EXPECT_DOUBLE_EQ(std::abs(stored(code(i))), 100.0 * i) << code(i);
        EXPECT_LE((after.files - before.files) + (after.fileSystems - before.fileSystems), 1u);
    }
}

}  // namespace
