// The trial balance and the balances as on a date over 10,000 accounts whose day totals hold
// 1,000,000 postings of the year (100 days an account, with their month totals): "All" entries
// (target under 1 s) and the balance builder (target under 1 s).
//
// The tables are made from the data dictionary in a temporary folder mapped as drive C: (in memory
// where /dev/shm exists), shared as on a LAN.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "bench/dictionary_tables.h"
#include "core/libstate.h"
#include "core/runstate.h"
#include "core/runstate_main.h"
#include "reports/balances.h"
#include "reports/procs.h"
#include "reports/trial.h"
#include "runtime/dbf/dbf.h"
#include "runtime/runtime.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/value/settings.h"
#include "runtime/vars/memvar.h"

namespace {

using xb::Value;

// With kDays, 10,000 × 100 = 1,000,000 rows in cash1.
constexpr int kAccounts = 10000;
constexpr int kDays = 100;

char gDir[80];

// The letter comes from i % 5 and the number from i / 5 + 1, e.g. i=0 gives "S0001" and i=7 gives
// "C0002"; i stays below 10,000, so the number stays within 1 to 2,000, the modulo never wraps,
// and all codes are distinct.
std::string code(int i) {
    char c[16];
    std::snprintf(c, sizeof c, "%c%04d", "SCEAK"[i % 5], (i / 5 + 1) % 10000);
    return c;
}

void setUp() {
    // tempDrive fills gDir, so only the first benchmark to run builds the tables and later ones
    // reuse them.
    if (gDir[0]) return;
    xb::initRuntime();
    kx::registerReportsProcs();
    benchtables::tempDrive(gDir, "trial_bench");
    kx::declareRunState();
    kx::declareMainRunState();
    kx::declareLibRunState();
    xb::settings().deleted = true;
    xb::assignMemvar("XDI", Value::str("C:"));
    kx::rs::DATE1.set(Value::date(xb::dateEncode(2024, 4, 1)));
    kx::rs::DATE2.set(Value::date(xb::dateEncode(2025, 3, 31)));
    for (const char* t : {"area", "cstock", "sysfirm"}) benchtables::makeTable(t);
    benchtables::filled("master", [] {
        for (int i = 0; i < kAccounts; ++i)
            benchtables::append({{"MCE", Value::str(code(i))},
                                 {"MNE", Value::str("ACCOUNT " + code(i))},
                                 {"MOB", Value::num(i % 2 ? 1000 : -1000, 2)},
                                 {"MCB", Value::num(0, 2)}});
    });
    const int32_t start = xb::dateEncode(2024, 4, 1);
    std::map<std::pair<int, std::string>, std::pair<double, double>> months;
    benchtables::filled("cash1", [&] {
        for (int i = 0; i < kAccounts; ++i)
            for (int d = 0; d < kDays; ++d) {
                // Each account's days are staggered by its index: i=1 with d=121 gives (363 + 1) %
                // 365 = 364, i.e. 20250331.
                const std::string date = xb::dateToDtos(start + (d * 3 + i) % 365);
                // Debits cycle 0, 10, 20 with d % 3 and credits 0, 15 with d % 2.
                const double dr = (d % 3) * 10.0, cr = (d % 2) * 15.0;
                benchtables::append({{"CTE", Value::str("0")},
                                     {"CDE", Value::str(code(i))},
                                     {"DTE", Value::str(date)},
                                     {"DRAT", Value::num(dr, 2)},
                                     {"CRAT", Value::num(cr, 2)}});
                // Accumulates month totals keyed by account index and "yyyymm"; the ordered map
                // then writes cash2 account by account, month by month.
                auto& m = months[{i, date.substr(0, 6)}];
                m.first += dr;
                m.second += cr;
            }
    });
    benchtables::filled("cash2", [&] {
        for (const auto& [key, v] : months)
            benchtables::append({{"CTE", Value::str("0")},
                                 {"CDE", Value::str(code(key.first))},
                                 {"DTE", Value::str(key.second)},
                                 {"DRAT", Value::num(v.first, 2)},
                                 {"CRAT", Value::num(v.second, 2)}});
    });
    xb::dbCommitAll();
    xb::dbUnlockAll();
}

void BM_TrialBalanceAll(benchmark::State& st) {
    setUp();
    for (auto _ : st) {
        const kx::trial::Result r = kx::trial::build(
            {"20240401", "20240401", "20250331", kx::trial::Sequence::GroupWise, kx::trial::Type::Detail});
        // Aborts unless at least 9,000 of the 10,000 accounts come back as rows.
        if (r.rows.size() < size_t(kAccounts) * 9 / 10) std::abort();
        benchmark::DoNotOptimize(r.totals.closeDr);
    }
}
BENCHMARK(BM_TrialBalanceAll)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BalancesAsOn(benchmark::State& st) {
    setUp();
    for (auto _ : st) {
        const kx::balances::BalanceSet s = kx::balances::asOn("20250331", "20240401");
        // Aborts unless there is exactly one balance per account.
        if (s.accounts.size() != size_t(kAccounts)) std::abort();
        benchmark::DoNotOptimize(s.firm.closeDr);
    }
}
BENCHMARK(BM_BalancesAsOn)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
