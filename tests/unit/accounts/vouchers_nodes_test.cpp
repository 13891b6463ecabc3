// Two LAN nodes post vouchers into the same accounts over the same dates at once: every key and
// number is taken once, every totals key has one row, and balances, day and month totals agree.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "core/libstate.h"
#include "runtime/sys/paths.h"
#include "support/nodes.h"
#include "vouchers_fixture.h"

namespace {

using kxtest::Seen;
using xb::Value;

// Adds nothing to the voucher set: each test starts from the demo firm's tables with a new voucher
// of today in series A.
class VoucherNodes : public kxtest::VoucherSet {};

TEST_F(VoucherNodes, TwoNodesPostAThousandVouchersEachAtOnce) {
    constexpr int kNodes = 2, kEach = 1000;
    const std::vector<std::string> accounts = {"E0001", "S0001", "S0002", "C0001", "A0001", "EZ100", "G0002"};
    // Six dates over three months of the firm's year.
    std::vector<std::string> dates;
    {
        // Dates are taken as offsets from the firm's first date, so that all six fall in its year:
        // days 10 and 11, 40 and 41, 70 and 71 give two days in each of three months.
        const std::string first = xb::dateToDtos(kx::rs::DATE1.value().j());
        const int32_t j = xb::dateFromDtos(first);
        for (int d : {10, 11, 40, 41, 70, 71}) dates.push_back(xb::dateToDtos(j + d));
    }
    std::map<std::string, double> before;
    for (const std::string& a : accounts) before[a] = balance(a);
    // The areas are closed so that each node opens the tables for itself, with its own work folder
    // for the buffer tables.
    xb::dbCloseAll();

    auto workOf = [&](int n) { return firm + "\\N" + std::to_string(n + 1); };
    for (int n = 0; n < kNodes; ++n) std::filesystem::create_directories(xb::hostPath(workOf(n), true));
    kxtest::runNodes(
        kNodes,
        [&](int n) {
            openVoucherSet(workOf(n));
            kx::rs::YDI.set(Value::str(workOf(n)));
        },
        [&](int n) {
            for (int i = 0; i < kEach; ++i) {
                emptyBuffer();
                // i*7 mod 6 equals i mod 6, so each node cycles through all six dates; node 2 is
                // one date ahead of node 1, so the two post onto the same days and months.
                voucher("n", dates[size_t(i * 7 + n) % dates.size()]);
                kx::rs::MVNO.set(Value::num(0));
                // For i=0 on node 1, a is E0001 and b is S0001.
                const std::string a = accounts[size_t(i + n) % accounts.size()];
                const std::string b = accounts[size_t(i * 3 + 1 + n) % accounts.size()];
                // The quarter marks the node: node 1's first voucher is 1.25 and node 2's is 1.50.
                const double amount = 1 + (i % 97) + 0.25 * (n + 1);
                char text[32];
                std::snprintf(text, sizeof text, "NODE %d VOUCHER %d", n + 1, i);
                line("", "001", a.c_str(), amount, text);
                // Every fifth voucher, and any whose two accounts coincide, keeps a single line;
                // it posts as a cash voucher whose balancing side goes to ACASH only in the
                // totals.
                if (i % 5 != 4 && a != b) line("", "002", b.c_str(), -amount, text);
                kx::TTRANS();
            }
        });

    // The nodes have finished, so the firm's own tables are opened again for the checks.
    openVoucherSet(firm);
    // Every key and every series number once; no reservation row left without its line.
    std::map<std::string, std::set<double>> numbersOfKey;
    std::map<std::string, std::set<std::string>> linesOfKey;
    std::map<std::string, double> posted;
    double cashVouchers = 0;
    size_t live = 0;
    for (const Seen& r : all("trans")) {
        if (r.deleted) continue;
        ++live;
        const std::string key = r.text("TVR");
        EXPECT_EQ(key[0], 'T');
        numbersOfKey[key].insert(r.num("VNO"));
        EXPECT_TRUE(linesOfKey[key].insert(r.text("ENT")).second) << key << "/" << r.text("ENT");
        EXPECT_NE(xb::rtrim(r.text("ENT")), "") << key;
        posted[xb::rtrim(r.text("TCE"))] += r.num("TAT");
        if (r.text("TTE1") == "1") cashVouchers += r.num("TAT");
    }
    EXPECT_EQ(numbersOfKey.size(), size_t(kNodes * kEach));
    std::set<double> numbers;
    for (const auto& [key, nums] : numbersOfKey) {
        ASSERT_EQ(nums.size(), 1u) << key;
        // Each key carries one series number, and no number appears under two keys.
        EXPECT_TRUE(numbers.insert(*nums.begin()).second) << "number " << *nums.begin() << " twice";
    }
    // With every number distinct, the highest equal to the count of vouchers shows that the
    // numbering did not run past it.
    EXPECT_EQ(*numbers.rbegin(), double(kNodes * kEach));

    // One live totals row per key; day, month and balance agree for every account.
    std::map<std::string, double> dayTotals, monthTotals;
    for (const char* alias : {"cash1", "cash2"}) {
        std::set<std::string> keys;
        for (const Seen& r : all(alias)) {
            if (r.deleted) continue;
            EXPECT_TRUE(keys.insert(r.text("CTE") + r.text("CDE") + r.text("DTE")).second)
                << alias << " " << r.text("CTE") + r.text("CDE") + r.text("DTE");
            // Only kind "0" rows are summed, because goods and tax accounts post a second row
            // under the voucher kind and would otherwise be counted twice.
            if (r.text("CTE") != "0") continue;
            (std::string(alias) == "cash1" ? dayTotals : monthTotals)[xb::rtrim(r.text("CDE"))] +=
                r.num("CRAT") - r.num("DRAT");
        }
    }
    for (const std::string& a : accounts) {
        EXPECT_NEAR(posted[a], dayTotals[a], 0.001) << a;
        EXPECT_NEAR(posted[a], monthTotals[a], 0.001) << a;
        EXPECT_NEAR(posted[a], balance(a) - before[a], 0.001) << a;
    }
    // ACASH has no trans rows, so its totals are checked against minus the sum of the single-line
    // vouchers.
    EXPECT_NEAR(dayTotals["ACASH"], -cashVouchers, 0.001);
    EXPECT_NEAR(monthTotals["ACASH"], -cashVouchers, 0.001);
    EXPECT_NE(cashVouchers, 0);

    // Each line's narration once.
    size_t narrations = 0;
    for (const Seen& r : all("nara")) narrations += !r.deleted;
    EXPECT_EQ(narrations, live);
}

}  // namespace
