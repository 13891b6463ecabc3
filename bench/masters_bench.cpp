// The masters on large firms: saving a new party into a firm of 50,000 accounts, a new item into
// one of 100,000 items (with the brief-name check the item screen makes), and the code LASTITEM
// proposes there. Targets: each save under 5 ms, LASTITEM under 1 ms.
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
#include "core/runstate.h"
#include "masters/items.h"
#include "masters/party.h"
#include "runtime/dbf/dbf.h"
#include "runtime/runtime.h"
#include "runtime/sys/paths.h"
#include "runtime/value/settings.h"

namespace {

using xb::Value;

constexpr int kAccounts = 50000, kItems = 100000;

char gDir[80];

using benchtables::makeTable;

void setUp() {
    if (gDir[0]) return;
    xb::initRuntime();
    // Memory-backed when the machine has it: the figures are the system's, not the disk's syncs.
    std::strcpy(gDir, std::filesystem::is_directory("/dev/shm") ? "/dev/shm/kx_masters_bench_XXXXXX"
                                                                : "/tmp/kx_masters_bench_XXXXXX");
    if (!mkdtemp(gDir)) std::abort();
    xb::setDriveMapping('C', gDir);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(gDir, ec);
    });
    kx::declareRunState();
    xb::settings().deleted = true;
    makeTable("customer");
    makeTable("master");
    char b[64];
    for (int i = 1; i <= kAccounts; ++i) {
        xb::dbAppend();
        std::snprintf(b, sizeof b, "H%04d", i % 10000);
        std::string code = b;
        if (i >= 10000) code = std::string(1, char('I' + i / 10000)) + code.substr(1);
        xb::fieldPut("MCE", Value::str(code));
        std::snprintf(b, sizeof b, "PARTY %06d", i);
        xb::fieldPut("MNE", Value::str(b));
        xb::fieldPut("CUCODE", Value::str(std::string(b).substr(6)));
    }
    xb::dbCommit();
    xb::dbUnlock();
    makeTable("product");
    for (int i = 1; i <= kItems; ++i) {
        xb::dbAppend();
        std::snprintf(b, sizeof b, "%05d", i);
        xb::fieldPut("IIC", Value::str(b));
        xb::fieldPut("PDCODE", Value::str(std::string("P") + b));
        std::snprintf(b, sizeof b, "ITEM %06d", i);
        xb::fieldPut("IIN", Value::str(b));
    }
    xb::dbCommit();
    xb::dbUnlock();
}

void BM_SaveNewParty(benchmark::State& st) {
    setUp();
    int n = 0;
    for (auto _ : st) {
        kx::PartyEntry p;
        p.group = "H";
        p.name = "NEW PARTY " + std::to_string(++n);
        p.userCode = "NP" + std::to_string(n);
        p.opening = 100;
        xb::dbSelectArea("master");
        std::string why;
        if (kx::userCodeRefusal(p.userCode, "", "") != "" || kx::saveParty(p, &why) != kx::SaveResult::Saved)
            st.SkipWithError(why.c_str());
    }
}
BENCHMARK(BM_SaveNewParty)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_SaveNewItem(benchmark::State& st) {
    setUp();
    int n = 0;
    for (auto _ : st) {
        const std::string brief = "B" + std::to_string(++n);
        std::string code = kx::LASTITEM();
        std::string why;
        if (!kx::itemBriefRefusal(brief, 0).empty() ||
            kx::saveItem(code, {{"IIN", Value::str("NEW ITEM " + std::to_string(n))}, {"PDCODE", Value::str(brief)}}, 0,
                         {}, &why) != kx::SaveResult::Saved)
            st.SkipWithError(why.c_str());
    }
}
BENCHMARK(BM_SaveNewItem)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_LastItem(benchmark::State& st) {
    setUp();
    for (auto _ : st) benchmark::DoNotOptimize(kx::LASTITEM());
}
BENCHMARK(BM_LastItem)->Unit(benchmark::kMicrosecond);

}  // namespace
