// The stock statement and Item Ledger-2 over a year of 2,000 items with 300,000 sale lines,
// 60,000 purchase lines and 60,000 stock-voucher rows: the summary statement of all items (rows
// built and printed through the body of format 025) against one ordered read of those rows in the
// same run (target: under 3 times that read); with first-in first-out values (target: under 2
// times the statement without); Item Ledger-2 of an item with 20,000 movements (target: under
// 0.5 s).
//
// The tables are made from the data dictionary in a temporary folder mapped as drive C: (in memory
// where /dev/shm exists), shared as on a LAN.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>

#include "bench/dictionary_tables.h"
#include "core/libstate.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "print/output.h"
#include "print/section.h"
#include "reports/procs.h"
#include "reports/stock_ledger.h"
#include "reports/stock_statement.h"
#include "runtime/dbf/dbf.h"
#include "runtime/runtime.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/value/settings.h"
#include "runtime/vars/memvar.h"

namespace {

using xb::Value;

constexpr int kItems = 2000;
constexpr int kSaleBills = 60000, kPurchaseBills = 12000, kLines = 5;
constexpr int kVouchers = 60000;
constexpr int kBusyMoves = 20000;  // extra voucher rows of item 00001 for Item Ledger-2

char gDir[80];

using benchtables::append;
using benchtables::filled;

std::string num(const char* fmt, int i) {
    char c[16];
    std::snprintf(c, sizeof c, fmt, i);
    return c;
}
std::string item(int i) { return num("%05d", i + 1); }

void setUp() {
    if (gDir[0]) return;
    xb::initRuntime();
    kx::registerReportsProcs();
    benchtables::tempDrive(gDir, "stock_bench");
    kx::declareRunState();
    kx::declareMainRunState();
    kx::declareLibRunState();
    kx::declarePrintRunState();
    xb::settings().deleted = true;
    xb::assignMemvar("XDI", Value::str("C:"));
    xb::assignMemvar("YDI", Value::str("C:"));
    kx::rs::DATE1.set(Value::date(xb::dateEncode(2024, 4, 1)));
    kx::rs::DATE2.set(Value::date(xb::dateEncode(2025, 3, 31)));
    for (const char* t : {"area", "cstock", "sysfirm", "packing"}) benchtables::makeTable(t);
    filled("master", [] {
        append({{"MCE", Value::str("00001")}, {"MNE", Value::str("STOCK")}});
        append({{"MCE", Value::str("G0001")}, {"MNE", Value::str("SALES")}, {"CA2", Value::str("           00001")}});
        append(
            {{"MCE", Value::str("G0002")}, {"MNE", Value::str("PURCHASE")}, {"CA2", Value::str("           00001")}});
    });
    filled("product", [] {
        for (int i = 0; i < kItems; ++i)
            append({{"IIC", Value::str(item(i))},
                    {"IIN", Value::str("ITEM " + item(i))},
                    {"NODC", Value::num(0)},
                    {"IPE2", Value::num(10 + i % 50, 2)}});
    });
    const int32_t start = xb::dateEncode(2024, 4, 1);
    auto lines = [&](bool purchase) {
        const int bills = purchase ? kPurchaseBills : kSaleBills;
        for (int b = 0; b < bills; ++b) {
            const std::string date = xb::dateToDtos(start + (b * 365) / bills);
            const std::string key = num("%07d", b + 1);
            for (int l = 0; l < kLines; ++l) {
                const int it = (b * kLines + l) % kItems;
                const double qty = purchase ? 30 : 5;
                append({{"BBN", Value::str(key)},
                        {"ENT", Value::str(num("%03d", l + 1))},
                        {"BIC", Value::str(item(it))},
                        {"BGC", Value::str(purchase ? "G0002" : "G0001")},
                        {"BDE", Value::str(date)},
                        {"BQY", Value::num(qty, 3)},
                        {"BAT", Value::num(qty * (purchase ? 10 + it % 7 : 20), 2)}});
            }
        }
    };
    auto headers = [&](int bills) {
        for (int b = 0; b < bills; ++b)
            append({{"BBN", Value::str(num("%07d", b + 1))},
                    {"BDE", Value::str(xb::dateToDtos(start + (b * 365) / bills))}});
    };
    filled("btemp", [&] { headers(kSaleBills); });
    filled("pbtemp", [&] { headers(kPurchaseBills); });
    filled("bills", [&] { lines(false); });
    filled("pbills", [&] { lines(true); });
    filled("godown", [&] {
        for (int v = 0; v < kVouchers + kBusyMoves; ++v) {
            const bool busy = v >= kVouchers;
            const int it = busy ? 0 : v % kItems;
            const int at = busy ? v - kVouchers : v;
            append({{"GVR", Value::str("s" + num("%07d", v + 1))},
                    {"ENT", Value::str("001")},
                    {"GDE", Value::str(xb::dateToDtos(start + (at * 365) / (busy ? kBusyMoves : kVouchers)))},
                    {"GSH", Value::str("00001")},
                    {"GPC", Value::str(item(it))},
                    {"GQY", Value::num(v % 3 == 0 ? 4 : 2, 3)},
                    {"GAF", Value::str(v % 3 == 0 ? "0" : "1")},
                    {"GOC", Value::str(v % 3 == 0 ? "R" : "I")},
                    {"GPE", Value::num(12, 2)}});
        }
    });
    xb::dbCommitAll();
    xb::dbUnlockAll();
}

void BM_OrderedReadOfTheRows(benchmark::State& st) {
    setUp();
    for (auto _ : st) {
        double sum = 0;
        for (const char* alias : {"pbills", "bills"}) {
            xb::dbSelectArea(std::string_view(alias));
            xb::dbSetOrder(2);  // by item
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) sum += xb::fieldGet("BQY").n();
        }
        xb::dbSelectArea("godown");
        xb::dbSetOrder(3);  // by item
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) sum += xb::fieldGet("GQY").n();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_OrderedReadOfTheRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void statement(bool values) {
    kx::stock::StatementOptions o;
    o.start = "20240401";
    o.last = "20250331";
    o.values = values;
    o.details = false;  // the format prints no free quantities, bags or excise
    std::vector<kx::stock::StatementRow> rows = kx::stock::buildStatement(o);
    if (rows.size() != size_t(kItems)) std::abort();
    kx::stock::setStatementRows(std::move(rows), o);
    kx::stock::REPO025();
}

void BM_StatementSummary(benchmark::State& st) {
    setUp();
    for (auto _ : st) statement(false);
}
BENCHMARK(BM_StatementSummary)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StatementWithFifoValues(benchmark::State& st) {
    setUp();
    for (auto _ : st) statement(true);
}
BENCHMARK(BM_StatementWithFifoValues)->Unit(benchmark::kMillisecond)->Iterations(3);

// One ordered read of the busy item's rows (its voucher rows and bill lines by the item order):
// the plain pass Item Ledger-2 of that item is measured against.
void BM_OrderedReadOfTheBusyItemsRows(benchmark::State& st) {
    setUp();
    for (auto _ : st) {
        double sum = 0;
        for (const auto& [alias, field, order] :
             {std::tuple{"pbills", "BQY", 2}, std::tuple{"bills", "BQY", 2}, std::tuple{"godown", "GQY", 3}}) {
            xb::dbSelectArea(std::string_view(alias));
            xb::dbSetOrder(order);
            for (xb::dbSeek(Value::str(item(0)), 1);
                 !xb::eof() && xb::fieldGet(order == 3 ? "GPC" : "BIC").s() == item(0); xb::dbSkip())
                sum += xb::fieldGet(field).n();
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_OrderedReadOfTheBusyItemsRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ItemLedgerTwoOfABusyItem(benchmark::State& st) {
    setUp();
    kx::stock::LedgerOptions o;
    o.start = "20240401";
    o.last = "20250331";
    o.items = {"00001"};
    for (auto _ : st) {
        std::vector<kx::stock::Ledger> ledgers = kx::stock::buildLedgers(o);
        if (ledgers.size() != 1 || ledgers[0].lines.size() < size_t(kBusyMoves)) std::abort();
        kx::stock::setLedgers(std::move(ledgers), o);
        kx::stock::REPO027();
    }
}
BENCHMARK(BM_ItemLedgerTwoOfABusyItem)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same ledger on the built-in layout into a print file (a heading table without rows: the
// lines alone are timed).
void BM_ItemLedgerTwoOfABusyItemOnTheBuiltInLayout(benchmark::State& st) {
    setUp();
    if (xb::areaOf("sys3") == 0) benchtables::makeEmptyHeadings();
    kx::stock::LedgerOptions o;
    o.start = "20240401";
    o.last = "20250331";
    o.items = {"00001"};
    for (auto _ : st) {
        const std::vector<kx::stock::Ledger> ledgers = kx::stock::buildLedgers(o);
        if (ledgers.size() != 1 || ledgers[0].lines.size() < size_t(kBusyMoves)) std::abort();
        kx::rs::SCN1.set(Value::logic(true));
        kx::rs::MFNAME.set(Value::str("C:\\LEDGER.PRN"));
        kx::OPRINT("0");
        kx::prs::PG.setPublic(Value::num(1));
        kx::stock::printBuiltInLedger(ledgers[0], o);
        kx::OPRINT("1");
    }
}
BENCHMARK(BM_ItemLedgerTwoOfABusyItemOnTheBuiltInLayout)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
