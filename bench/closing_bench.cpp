// The closing-stock valuation of the trading account over a year of 100,000 bills (60,000 sales
// and 40,000 purchases of 5 lines each over 2,000 items), by FIFO: against one plain pass over the
// purchase and sale lines in the same run (target: under 4 times that pass), and the trading
// account built after it (target: under 1 s).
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
#include "reports/closing.h"
#include "reports/final_accounts.h"
#include "reports/procs.h"
#include "runtime/dbf/dbf.h"
#include "runtime/runtime.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/value/settings.h"
#include "runtime/vars/memvar.h"

namespace {

using xb::Value;

constexpr int kItems = 2000;
constexpr int kSales = 60000;
constexpr int kPurchases = 40000;
constexpr int kLines = 5;

// Path of the temporary folder that stands in for drive C:. It stays empty until the first setUp,
// and setUp uses that emptiness to tell whether the tables still have to be made.
char gDir[80];

using benchtables::append;
using benchtables::filled;

// Formats one integer into a 16-character buffer, so num("%07d", 12) gives "0000012". It is used
// for bill keys, line numbers and item codes.
std::string num(const char* fmt, int i) {
    char c[16];
    std::snprintf(c, sizeof c, fmt, i);
    return c;
}
// Turns a zero-based item index into a 1-based five-digit code: item(0) is "00001" and item(1999)
// is "02000".
std::string item(int i) { return num("%05d", i + 1); }

// Shared by all three benchmarks. The first call builds every table, and later calls return at
// once, so each benchmark times only its own work.
void setUp() {
    if (gDir[0]) return;
    xb::initRuntime();
    kx::registerReportsProcs();
    benchtables::tempDrive(gDir, "closing_bench");
    kx::declareRunState();
    kx::declareMainRunState();
    kx::declareLibRunState();
    xb::settings().deleted = true;
    xb::assignMemvar("XDI", Value::str("C:"));
    xb::assignMemvar("YDI", Value::str("C:"));
    // The period runs from 1 April 2024 to 31 March 2025. It matches the "20250331" passed to the
    // valuation and the dates in the trading choice.
    kx::rs::DATE1.set(Value::date(xb::dateEncode(2024, 4, 1)));
    kx::rs::DATE2.set(Value::date(xb::dateEncode(2025, 3, 31)));
    // These tables are made with their indexes and left without rows.
    for (const char* t : {"area", "cstock", "sysfirm", "godown", "stock4", "cash1", "cash2"}) benchtables::makeTable(t);
    // The firm's row, where the trading account keeps its result.
    benchtables::makeTable("sysmain", dorvu::Folder::Root);
    append({{"VN", Value::str("cA")}});
    xb::assignMemvar("XVN", Value::str("cA"));
    // The two head rows carry, in CA2, the code of the first row right-aligned in 16 characters.
    filled("master", [] {
        append({{"MCE", Value::str("00001")}, {"MNE", Value::str("STOCK")}});
        append({{"MCE", Value::str("G0001")}, {"MNE", Value::str("SALES")}, {"CA2", Value::str("           00001")}});
        append(
            {{"MCE", Value::str("G0002")}, {"MNE", Value::str("PURCHASE")}, {"CA2", Value::str("           00001")}});
    });
    filled("product", [] {
        // The 2,000 items get IPE2 values from 10 to 59, cycling every 50 items.
        for (int i = 0; i < kItems; ++i)
            append({{"IIC", Value::str(item(i))},
                    {"IIN", Value::str("ITEM " + item(i))},
                    {"RTDC", Value::num(2)},
                    {"IPE2", Value::num(10 + i % 50, 2)}});
    });
    const int32_t start = xb::dateEncode(2024, 4, 1);
    // Quantities by item, goods head and day.
    std::map<std::tuple<std::string, std::string, std::string>, double> days;
    auto lines = [&](bool purchase) {
        const int bills = purchase ? kPurchases : kSales;
        for (int b = 0; b < bills; ++b) {
            // Bills are spread evenly over the year: the last sale bill lands on day
            // 59999*365/60000 = 364, which is 31 March 2025.
            const std::string date = xb::dateToDtos(start + (b * 365) / bills);
            // Sale and purchase bills each number from 0000001, in separate tables.
            const std::string key = num("%07d", b + 1);
            for (int l = 0; l < kLines; ++l) {
                // Items come round in a cycle, so every item gets exactly 150 sale lines of 5 and
                // 100 purchase lines of 9. That is 900 in and 750 out, leaving 150 in stock per
                // item.
                const int it = (b * kLines + l) % kItems;
                const double qty = purchase ? 9 : 5;
                append({{"BBN", Value::str(key)},
                        {"ENT", Value::str(num("%03d", l + 1))},
                        {"BIC", Value::str(item(it))},
                        {"BGC", Value::str(purchase ? "G0002" : "G0001")},
                        {"BDE", Value::str(date)},
                        {"BQY", Value::num(qty, 3)},
                        {"BAT", Value::num(qty * (purchase ? 10 + it % 7 : 20), 2)}});
                days[{item(it), purchase ? "G0002" : "G0001", date}] += purchase ? qty : -qty;
            }
        }
    };
    // One header per bill, with the same key and date formula as its lines.
    auto headers = [&](int bills) {
        for (int b = 0; b < bills; ++b)
            append({{"BBN", Value::str(num("%07d", b + 1))},
                    {"BDE", Value::str(xb::dateToDtos(start + (b * 365) / bills))}});
    };
    filled("btemp", [&] { headers(kSales); });
    filled("pbtemp", [&] { headers(kPurchases); });
    filled("bills", [&] { lines(false); });
    filled("pbills", [&] { lines(true); });
    std::map<std::tuple<std::string, std::string, std::string>, double> months;
    // Daily totals in map order (item, head, date). A positive net goes to CRAT and a negative net
    // goes to DRAT as a positive number.
    filled("stock1", [&] {
        for (const auto& [k, q] : days) {
            const auto& [it, goods, date] = k;
            append({{"CTE", Value::str("0")},
                    {"CDE", Value::str(it)},
                    {"CDE1", Value::str(goods)},
                    {"DTE", Value::str(date)},
                    {"CRAT", Value::num(q > 0 ? q : 0, 3)},
                    {"DRAT", Value::num(q < 0 ? -q : 0, 3)}});
            // The first six characters of the date string give the month, so "20240415" adds to
            // "202404".
            months[{it, goods, date.substr(0, 6)}] += q;
        }
    });
    filled("stock2", [&] {
        for (const auto& [k, q] : months) {
            const auto& [it, goods, month] = k;
            append({{"CTE", Value::str("0")},
                    {"CDE", Value::str(it)},
                    {"CDE1", Value::str(goods)},
                    {"DTE", Value::str(month)},
                    {"CRAT", Value::num(q > 0 ? q : 0, 3)},
                    {"DRAT", Value::num(q < 0 ? -q : 0, 3)}});
        }
    });
    // Everything is written and every lock released before any timing starts.
    xb::dbCommitAll();
    xb::dbUnlockAll();
}

// Baseline: one natural-order pass over all 500,000 purchase and sale lines, reading only BQY. The
// valuation is judged against this pass.
void BM_PlainPassOverLines(benchmark::State& st) {
    setUp();
    for (auto _ : st) {
        double sum = 0;
        for (const char* alias : {"pbills", "bills"}) {
            xb::dbSelectArea(std::string_view(alias));
            xb::dbSetOrder(0);
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) sum += xb::fieldGet("BQY").n();
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainPassOverLines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ValuationFifo(benchmark::State& st) {
    setUp();
    for (auto _ : st)
        if (kx::closing::valueFromTotals("20250331", '0', 0) != kx::closing::RunResult::Done) std::abort();
}
BENCHMARK(BM_ValuationFifo)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TradingAccountAfterIt(benchmark::State& st) {
    setUp();
    // Trading account over the same year, with opening and closing stock taken as entered.
    kx::finals::TradingChoice c;
    c.start = "20240401";
    c.end = "20250331";
    c.opening = c.closing = kx::finals::StockOption::AsEntered;
    for (auto _ : st) {
        const kx::finals::TwoColumns t = kx::finals::buildTrading(c);
        benchmark::DoNotOptimize(t.leftTotal);
    }
}
BENCHMARK(BM_TradingAccountAfterIt)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
