// The selections on a large firm: the sales filter of a date range and a party list set on
// 100,000 sale headers and walked (target under 0.3 s), the GSTR-1 section marking of 100,000
// three-line bills (target under 2 s), and the marking by an item of the same year of 100,000 bills
// and 300,000 lines (target under 2 s).
//
// The tables are made from the data dictionary in a temporary folder mapped as drive C: (in memory
// where /dev/shm exists), shared as on a LAN.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "bench/dictionary_tables.h"
#include "core/libstate.h"
#include "core/runstate.h"
#include "core/runstate_main.h"
#include "runtime/dbf/dbf.h"
#include "runtime/runtime.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/value/settings.h"
#include "runtime/vars/memvar.h"
#include "select/gstsection.h"
#include "select/procs.h"
#include "select/selection.h"
#include "select/selmenu.h"
#include "tools/dorvu/dictionary.h"

namespace {

using xb::Value;

// With party codes taken as i % kParties, each of the 500 parties gets 200 of the 100,000 bills.
constexpr int kBills = 100000, kParties = 500;

// Holds the temporary folder's path; once it is not empty, setUp has already built the tables and
// returns at once.
char gDir[80];

using benchtables::makeTable;

// For example, i = 1234 gives 1234 % 500 = 234 and so "A0234"; the code's six bytes fit in b.
std::string partyCode(int i) {
    char b[8];
    std::snprintf(b, sizeof b, "A%04d", i % kParties);
    return b;
}

void setUp() {
    if (gDir[0]) return;
    xb::initRuntime();
    kx::registerSelectProcs();
    // mkdtemp rewrites the XXXXXX in gDir in place, so gDir must stay a writable array; the
    // process aborts if no folder can be made.
    std::strcpy(gDir, std::filesystem::is_directory("/dev/shm") ? "/dev/shm/kx_select_bench_XXXXXX"
                                                                : "/tmp/kx_select_bench_XXXXXX");
    if (!mkdtemp(gDir)) std::abort();
    xb::setDriveMapping('C', gDir);
    // The folder and its tables are removed when the process exits.
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(gDir, ec);
    });
    kx::declareRunState();
    kx::declareMainRunState();
    kx::declareLibRunState();
    kx::VR00();
    xb::settings().deleted = true;
    // DATE1 and DATE2 span 2024-04-01 to 2025-03-31, the same year the bill dates below fall in.
    kx::rs::DATE1.set(Value::date(xb::dateEncode(2024, 4, 1)));
    kx::rs::DATE2.set(Value::date(xb::dateEncode(2025, 3, 31)));
    makeTable("master");
    for (int i = 0; i < kParties; ++i) {
        xb::dbAppend();
        xb::fieldPut("MCE", Value::str(partyCode(i)));
        xb::fieldPut("PVAT", Value::str(i % 3 == 0 ? "5" : "0"));
        xb::fieldPut("GSTNDT", Value::str("20240101"));
    }
    xb::dbCommit();
    xb::dbUnlock();
    makeTable("product");
    xb::dbAppend();
    xb::fieldPut("IIC", Value::str("00001"));
    xb::dbCommit();
    xb::dbUnlock();
    makeTable("btemp");
    makeTable("bills");
    char bbn[8], date[9];
    for (int i = 0; i < kBills; ++i) {
        std::snprintf(bbn, sizeof bbn, "%07d", i + 1);
        // Dates cycle over 365 days, so i = 364 gives 2025-03-31 and i = 365 returns to
        // 2024-04-01.
        const int32_t day = xb::dateEncode(2024, 4, 1) + i % 365;
        std::snprintf(date, sizeof date, "%s", xb::dateToDtos(day).c_str());
        xb::dbSelectArea("btemp");
        xb::dbAppend();
        xb::fieldPut("BBN", Value::str(bbn));
        xb::fieldPut("BDE", Value::str(date));
        xb::fieldPut("BSC", Value::str(partyCode(i)));
        xb::fieldPut("DOCTYPE", Value::str("0"));
        // Totals step through seven values, from 1000 (i % 7 = 0) to 601000 (i % 7 = 6).
        xb::fieldPut("BTOT", Value::num(1000 + (i % 7) * 100000, 2));
        xb::dbSelectArea("bills");
        for (int l = 0; l < 3; ++l) {
            xb::dbAppend();
            xb::fieldPut("BBN", Value::str(bbn));
            // Only the third line of bills with i % 4 == 0 carries item 00002, so 25,000 bills
            // have it; BM_ItemMarking checks for that count.
            xb::fieldPut("BIC", Value::str(l < 2 || i % 4 ? "00001" : "00002"));
            xb::fieldPut("IGST", Value::num(18, 2));
        }
    }
    xb::dbCommitAll();
    xb::dbUnlockAll();
}

// The range 2024-06-01 to 2024-11-30 and five party codes are set before MRP5XX applies the
// filter; each pass then counts the btemp records the walk reaches.
void BM_SalesFilterWalk(benchmark::State& st) {
    setUp();
    xb::assignMemvar("DR_1", Value::str("20240601"));
    xb::assignMemvar("DR_2", Value::str("20241130"));
    xb::assignMemvar("CS_1", Value::str("A0001,A0002,A0003,A0100,A0200"));
    for (auto _ : st) {
        kx::MRP5XX();
        xb::dbSelectArea("btemp");
        long n = 0;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) ++n;
        benchmark::DoNotOptimize(n);
    }
    // VR00 runs again, as it does at the end of setUp, before the next benchmark.
    kx::VR00();
}
BENCHMARK(BM_SalesFilterWalk)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GstSectionMarking(benchmark::State& st) {
    setUp();
    kx::VR00();
    for (auto _ : st) kx::GSTSECTION("B2CL");
}
BENCHMARK(BM_GstSectionMarking)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ItemMarking(benchmark::State& st) {
    setUp();
    kx::VR00();
    int marked = 0;
    for (auto _ : st) marked = kx::markSaleLines("IW_1", [](const kx::MarkLine& l) { return l.item == "00002"; });
    // markSaleLines returns the number of bills marked, which must be kBills / 4 = 25,000.
    if (marked != kBills / 4) st.SkipWithError("wrong number of bills marked");
}
BENCHMARK(BM_ItemMarking)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
