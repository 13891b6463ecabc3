// Tables and indexes on a table of a million records: appends with two indexes open (exclusive,
// and shared with a record lock for each append), building an index, random seeks, a full skip
// through an index, a filtered scan, and the memory of opening and walking ten million records.
//
// The tables live in a temporary folder mapped as drive C: (files in the page cache).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "runtime/dbf/dbf.h"
#include "runtime/runtime.h"
#include "runtime/sys/paths.h"
#include "runtime/value/settings.h"

namespace {

using xb::Value;

constexpr uint32_t kRows = 1000000;

char gDir[64];

// Made once for all benchmarks. It starts the runtime, makes the folder and maps it as C:, and the
// folder is removed at exit.
const char* dir() {
    if (!gDir[0]) {
        xb::initRuntime();
        std::strcpy(gDir, "/tmp/kx_dbf_bench_XXXXXX");
        if (!mkdtemp(gDir)) std::abort();
        xb::setDriveMapping('C', gDir);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(gDir, ec);
        });
    }
    return gDir;
}

// The multiplication wraps modulo 2^32 and is then cut to eight digits. For example, i=1 gives
// 2654435761 % 100000000, which is "K54435761", filling CODE's ten characters.
std::string codeOf(uint32_t i) {
    // A scattered key: the order of the keys differs from the order of the records.
    uint32_t k = (i * 2654435761u) % 100000000u;
    char b[16];
    std::snprintf(b, sizeof b, "K%08u", k);
    return b;
}

void createTable(const char* name) {
    xb::dbCloseAll();
    xb::dbCreate(name, {{"CODE", 'C', 10, 0}, {"AMT", 'N', 12, 2}, {"DT", 'D', 8, 0}, {"NAME", 'C', 30, 0}});
}

// AMT runs from -10000.0 to 9999.9 as i%200000 goes round. Days stop at 28, so every date exists.
void fill(uint32_t rows) {
    xb::Field code("CODE"), amt("AMT"), dt("DT"), name("NAME");
    for (uint32_t i = 1; i <= rows; ++i) {
        xb::dbAppend();
        code.put(Value::str(codeOf(i)));
        amt.put(Value::num(double(int(i % 200000) - 100000) / 10.0, 2));
        dt.put(Value::date(xb::dateEncode(2000 + int(i % 25), 1 + int(i % 12), 1 + int(i % 28))));
        name.put(Value::str("customer name"));
    }
}

// The million-record table with an index on CODE, made once.
void bigTable() {
    static bool made = false;
    dir();
    if (!made) {
        createTable("C:\\BIG");
        xb::dbUseArea(true, "C:\\BIG", "", 0);
        fill(kRows);
        xb::dbCreateIndex("C:\\BIGCODE", "CODE");
        xb::dbCloseAll();
        made = true;
    }
    // Benchmarks that close all areas leave BIG closed, so it is reopened with its CODE index.
    // Otherwise it is only selected.
    if (xb::areaOf("BIG") == 0) {
        xb::dbCloseAll();
        xb::dbUseArea(true, "C:\\BIG", "", 0);
        xb::dbSetIndex("C:\\BIGCODE");
    } else {
        xb::dbSelectArea("BIG");
    }
}

void BM_AppendTwoIndexesExclusive(benchmark::State& state) {
    dir();
    createTable("C:\\APX");
    xb::dbUseArea(true, "C:\\APX", "", 0);
    // The indexes are built, cleared and attached again, so both are open as orders 1 and 2 during
    // the appends.
    xb::dbCreateIndex("C:\\APXC", "CODE");
    xb::dbCreateIndex("C:\\APXA", "AMT");
    xb::dbClearIndex();
    xb::dbSetIndex("C:\\APXC");
    xb::dbSetIndex("C:\\APXA");
    xb::Field code("CODE"), amt("AMT");
    uint32_t i = 0;
    for (auto _ : state) {
        ++i;
        xb::dbAppend();
        code.put(Value::str(codeOf(i)));
        amt.put(Value::num(double(int(i % 200000) - 100000) / 10.0, 2));
    }
    // The commit comes after the timed loop and so is not counted.
    xb::dbCommit();
    state.SetItemsProcessed(int64_t(state.iterations()));
    xb::dbCloseAll();
}
BENCHMARK(BM_AppendTwoIndexesExclusive)->Iterations(kRows)->Unit(benchmark::kMillisecond);

void BM_AppendTwoIndexesSharedLocked(benchmark::State& state) {
    dir();
    createTable("C:\\APS");
    xb::dbUseArea(true, "C:\\APS", "", 0);
    xb::dbCreateIndex("C:\\APSC", "CODE");
    xb::dbCreateIndex("C:\\APSA", "AMT");
    // The indexes are built while the table is opened with 0, and the table is then reopened with
    // 1 for the timed appends.
    xb::dbCloseAll();
    xb::dbUseArea(true, "C:\\APS", "", 1);
    xb::dbSetIndex("C:\\APSC");
    xb::dbSetIndex("C:\\APSA");
    xb::Field code("CODE"), amt("AMT");
    uint32_t i = 0;
    for (auto _ : state) {
        ++i;
        xb::dbAppend();  // locks the new record
        code.put(Value::str(codeOf(i)));
        amt.put(Value::num(double(int(i % 200000) - 100000) / 10.0, 2));
        xb::dbUnlock();  // writes the record and its keys
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    xb::dbCloseAll();
}
BENCHMARK(BM_AppendTwoIndexesSharedLocked)->Iterations(200000)->Unit(benchmark::kMillisecond);

void BM_BuildIndexOfAMillionKeys(benchmark::State& state) {
    bigTable();
    // Builds BIGTMP on each iteration. Afterwards the orders are cleared and BIGCODE is attached
    // alone, so later benchmarks see the same order as before.
    for (auto _ : state) xb::dbCreateIndex("C:\\BIGTMP", "CODE");
    state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
    xb::dbClearIndex();
    xb::dbSetIndex("C:\\BIGCODE");
}
BENCHMARK(BM_BuildIndexOfAMillionKeys)->Unit(benchmark::kMillisecond);

void BM_BuildIndexByExpression(benchmark::State& state) {
    bigTable();
    // Each key is the upper-cased NAME followed by CODE, so the expression is evaluated for every
    // record.
    for (auto _ : state) xb::dbCreateIndex("C:\\BIGTMP", "UPPER(NAME)+CODE");
    state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
    xb::dbClearIndex();
    xb::dbSetIndex("C:\\BIGCODE");
}
BENCHMARK(BM_BuildIndexByExpression)->Unit(benchmark::kMillisecond);

void BM_RandomSeeks(benchmark::State& state) {
    bigTable();
    std::vector<Value> keys;
    std::mt19937 rng(3);
    // 4096 codes of existing record numbers, drawn from a fixed seed and reused in a cycle through
    // k & 4095.
    for (int i = 0; i < 4096; ++i) keys.push_back(Value::str(codeOf(uint32_t(1 + rng() % kRows))));
    size_t k = 0, hits = 0;
    for (auto _ : state) {
        hits += xb::dbSeek(keys[k++ & 4095], 0);
    }
    // Every key belongs to a stored record, so every seek has to hit.
    if (hits != size_t(state.iterations())) state.SkipWithError("a seek missed");
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_RandomSeeks)->Iterations(2000000)->Unit(benchmark::kMillisecond);

void BM_SkipThroughIndex(benchmark::State& state) {
    bigTable();
    size_t n = 0;
    for (auto _ : state) {
        // Each iteration walks all million records in CODE order.
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) ++n;
    }
    if (n != size_t(state.iterations()) * kRows) state.SkipWithError("walk lost records");
    state.SetItemsProcessed(int64_t(n));
}
BENCHMARK(BM_SkipThroughIndex)->Unit(benchmark::kMillisecond);

void BM_FilteredScan(benchmark::State& state) {
    bigTable();
    // Natural order with a filter. AMT > 5000 holds for i%200000 from 150001 to 199999, which is
    // 49,999 of every 200,000, so 249,995 records pass per walk.
    xb::dbSetOrder(0);
    xb::dbSetFilter("AMT > 5000");
    size_t n = 0;
    for (auto _ : state) {
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) ++n;
    }
    xb::dbClearFilter();
    // Restores CODE order for the benchmarks that follow.
    xb::dbSetOrder(1);
    state.counters["passed"] = double(n) / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}
BENCHMARK(BM_FilteredScan)->Unit(benchmark::kMillisecond);

// Returns the number after the named field in /proc/self/status, or 0 when the field is not found.
// VmHWM is the peak resident memory in kB.
long statusKb(const char* field) {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return 0;
}

// Ten million records: opened with an index and walked in index order and in natural order, in a
// fresh process (this program run again), which reports the peak of its resident memory.
void BM_TenMillionOpenAndWalk(benchmark::State& state) {
    dir();
    static bool made = false;
    const uint32_t rows = 10000000;
    if (!made) {
        createTable("C:\\HUGE");
        xb::dbUseArea(true, "C:\\HUGE", "", 0);
        // Ten million records are written once and indexed on CODE.
        fill(rows);
        xb::dbCreateIndex("C:\\HUGECODE", "CODE");
        xb::dbCloseAll();
        made = true;
    }
    // All areas are closed before the child opens the same files.
    xb::dbCloseAll();
    for (auto _ : state) {
        // Runs this same program with a filter that selects only the child benchmark, passing the
        // folder in the environment. The child therefore starts with none of this process's
        // memory.
        std::string cmd = "KX_DBF_WALK_DIR='" + std::string(gDir) + "' /proc/" + std::to_string(getpid()) +
                          "/exe --benchmark_filter=BM_WalkInFreshProcess 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        long peak = 0, n = 0;
        char line[512];
        while (p && std::fgets(line, sizeof line, p))
            if (std::strncmp(line, "WALK ", 5) == 0) std::sscanf(line + 5, "%ld %ld", &n, &peak);
        if (p) pclose(p);
        if (n != long(rows) * 2) state.SkipWithError("walk lost records");
        // Converts the peak from kB to MB.
        state.counters["peak_rss_MB"] = double(peak) / 1024.0;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * rows * 2);
}
BENCHMARK(BM_TenMillionOpenAndWalk)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The child side of the above; does nothing unless started by it.
void BM_WalkInFreshProcess(benchmark::State& state) {
    // In an ordinary run the variable is unset and every iteration does nothing. The child never
    // calls dir(), so it neither makes nor removes a folder of its own.
    const char* d = std::getenv("KX_DBF_WALK_DIR");
    for (auto _ : state) {
        if (!d) continue;
        xb::initRuntime();
        xb::setDriveMapping('C', d);
        xb::dbUseArea(true, "C:\\HUGE", "", 0);
        xb::dbSetIndex("C:\\HUGECODE");
        long n = 0;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) ++n;
        // The second walk uses natural order.
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) ++n;
        xb::dbCloseAll();
        // The line the parent parses: the records walked and the peak resident memory in kB.
        std::printf("WALK %ld %ld\n", n, statusKb("VmHWM:"));
        std::fflush(stdout);
    }
}
BENCHMARK(BM_WalkInFreshProcess)->Iterations(1);

}  // namespace
