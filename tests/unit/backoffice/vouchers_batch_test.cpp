// Vouchers and stock vouchers removed in bulk: balances, day and month totals and stock totals go
// back to what they were before the vouchers were posted; a voucher the user may not delete, or
// another node holds, stays and is named; a bill's postings are not vouchers; two nodes removing
// the same voucher at once reverse it once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "accounts/stock.h"
#include "backoffice/vouchers_batch.h"
#include "core/inuse.h"
#include "core/libstate.h"
#include "runtime/sys/paths.h"
#include "runtime/vars/memvar.h"
#include "sales/claims.h"
#include "support/nodes.h"
#include "unit/accounts/stock_fixture.h"

namespace {

using xb::Value;

class VoucherBatch : public kxtest::StockSet {
protected:
    void SetUp() override {
        StockSet::SetUp();
        if (HasFatalFailure()) return;
        for (const xb::Var* v : {&kx::rs::Z_DEL, &kx::rs::Z_ADD, &kx::rs::Z_CHG}) v->set(Value::str("Y"));
        kx::rs::Z_STK.set(Value::str("N"));
    }

    // The totals of a table (day or month rows, item stock rows) by key, rows of nothing left out.
    static std::map<std::string, std::pair<double, double>> voucherBatchTotals(const char* alias) {
        std::map<std::string, std::pair<double, double>> out;
        for (const kxtest::Seen& r : all(alias)) {
            if (r.deleted) continue;
            const std::string key = r.text("CTE") + r.text("CDE") + r.text("DTE") + r.text("GOD");
            auto& t = out[key];
            t.first += r.num("CRAT");
            t.second += r.num("DRAT");
        }
        for (auto it = out.begin(); it != out.end();)
            it = std::abs(it->second.first) < 0.0005 && std::abs(it->second.second) < 0.0005 ? out.erase(it) : ++it;
        return out;
    }
    // Posts a two-line voucher of series A on date (locked with O_FLG "Y" when locked); its key.
    static std::string voucherBatchPost(const std::string& date, double amount, bool locked = false) {
        emptyBuffer();
        voucher("n", date);
        kx::rs::MVNO.set(Value::num(0));
        const kxtest::Fields lock = {{"O_FLG", Value::str(locked ? "Y" : " ")}};
        line("", "001", "E0001", amount, "BATCH VOUCHER", lock);
        line("", "002", "S0001", -amount, "BATCH VOUCHER", lock);
        kx::TTRANS();
        emptyBuffer();
        return kx::rs::STVR.text();
    }
    static bool voucherBatchLive(const char* alias, const char* field, const std::string& key) {
        for (const kxtest::Seen& r : all(alias))
            if (!r.deleted && r.text(field) == key) return true;
        return false;
    }
};

TEST_F(VoucherBatch, RemovedVouchersLeaveTheTotalsAsBeforeTheirPosting) {
    const auto day1 = voucherBatchTotals("cash1"), month1 = voucherBatchTotals("cash2");
    const double e = balance("E0001"), s = balance("S0001");
    const std::string first = voucherBatchPost(day, 125.50), second = voucherBatchPost(day, 74.25);
    const std::string locked = voucherBatchPost(day, 10, true);
    ASSERT_NE(first, second);
    ASSERT_NE(voucherBatchTotals("cash1"), day1);

    const kx::BillBatchOutcome o = kx::runVoucherBatch(false, {first, second, locked, "0000001"});
    EXPECT_EQ(o.done, 2);
    const std::vector<std::pair<std::string, std::string>> refused = {{xb::rtrim(locked), "Un-authorised handling"},
                                                                      {"0000001", "Voucher not found"}};
    EXPECT_EQ(o.refused, refused);
    EXPECT_EQ(kx::batchSummary(o), "2 done, 2 refused");
    EXPECT_FALSE(voucherBatchLive("trans", "TVR", first));
    EXPECT_FALSE(voucherBatchLive("trans", "TVR", second));
    EXPECT_TRUE(voucherBatchLive("trans", "TVR", locked)) << "a locked voucher needs the right to change stock";

    // The locked one goes too once the user may; then every total is as before the three.
    kx::rs::Z_STK.set(Value::str("Y"));
    EXPECT_EQ(kx::runVoucherBatch(false, {locked}).done, 1);
    EXPECT_EQ(voucherBatchTotals("cash1"), day1);
    EXPECT_EQ(voucherBatchTotals("cash2"), month1);
    EXPECT_NEAR(balance("E0001"), e, 0.001);
    EXPECT_NEAR(balance("S0001"), s, 0.001);
}

// A stock voucher removed: its rows freed and the items' day and month stock as before it; a
// voucher another node holds stays.
TEST_F(VoucherBatch, RemovedStockVouchersLeaveTheStockAsBefore) {
    const auto day1 = voucherBatchTotals("stock1"), month1 = voucherBatchTotals("stock2");
    stockLine("R", "0", "00004", 12, 450);
    stockLine("I", "1", "00002", 3, 9800);
    ASSERT_EQ(post(), "");
    const std::string first = kx::rs::STVR.text();
    stockVoucher(day);
    stockLine("R", "0", "00001", 2, 42000);
    ASSERT_EQ(post(), "");
    const std::string held = kx::rs::STVR.text();
    ASSERT_NE(voucherBatchTotals("stock1"), day1);

    // Another node holds the second voucher (its process gone without letting it go).
    const pid_t pid = ::fork();
    if (pid == 0) {
        const std::string work = "C:\\KX\\NODE7";
        std::filesystem::create_directories(xb::hostPath(work, true));
        kx::rs::YDI.set(Value::str(work));
        ::_exit(kx::claimStockVoucher(held).empty() ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other node could not claim the voucher";

    const kx::BillBatchOutcome o = kx::runVoucherBatch(true, {first, held});
    EXPECT_EQ(o.done, 1);
    ASSERT_EQ(o.refused.size(), 1u);
    EXPECT_EQ(o.refused[0].first, xb::rtrim(held));
    EXPECT_EQ(o.refused[0].second.rfind("stock voucher is being modified/viewed at another node :", 0), 0u)
        << o.refused[0].second;
    EXPECT_FALSE(voucherBatchLive("godown", "GVR", first));
    EXPECT_TRUE(voucherBatchLive("godown", "GVR", held));

    kx::removeClaim("s", held);
    EXPECT_EQ(kx::runVoucherBatch(true, {held}).done, 1);
    EXPECT_EQ(voucherBatchTotals("stock1"), day1);
    EXPECT_EQ(voucherBatchTotals("stock2"), month1);
}

// Two nodes remove the same voucher at once: one of them does, the other is refused, and the
// voucher's postings are reversed once.
TEST_F(VoucherBatch, TwoNodesRemovingOneVoucherReverseItOnce) {
    const auto day1 = voucherBatchTotals("cash1"), month1 = voucherBatchTotals("cash2");
    const double e = balance("E0001"), s = balance("S0001");
    std::vector<std::string> keys;
    for (int i = 0; i < 20; ++i) keys.push_back(voucherBatchPost(day, 10 + i));
    xb::dbCloseAll();
    const auto workOf = [&](int n) { return firm + "\\N" + std::to_string(n + 1); };
    for (int n = 0; n < 2; ++n) std::filesystem::create_directories(xb::hostPath(workOf(n), true));
    kxtest::runNodes(
        2,
        [&](int n) {
            openVoucherSet(workOf(n));
            kx::rs::YDI.set(Value::str(workOf(n)));
        },
        [&](int n) {
            const kx::BillBatchOutcome o = kx::runVoucherBatch(false, keys);
            std::ofstream(xb::hostPath(workOf(n) + "\\done.txt", true)) << o.done;
        });
    openVoucherSet(firm);
    int done = 0;
    for (int n = 0; n < 2; ++n) {
        std::ifstream in(xb::hostPath(workOf(n) + "\\done.txt", true));
        int d = -1;
        in >> d;
        EXPECT_GE(d, 0) << "node " << n;
        done += d;
    }
    EXPECT_EQ(done, 20) << "each voucher removed by one node";
    for (const std::string& k : keys) EXPECT_FALSE(voucherBatchLive("trans", "TVR", k)) << k;
    EXPECT_EQ(voucherBatchTotals("cash1"), day1);
    EXPECT_EQ(voucherBatchTotals("cash2"), month1);
    EXPECT_NEAR(balance("E0001"), e, 0.001);
    EXPECT_NEAR(balance("S0001"), s, 0.001);
}

}  // namespace
