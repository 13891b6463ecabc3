// Bill saving on the demo firm, opened as kxeval --firm opens it on a LAN node (tables shared,
// every lock taken): 10,000 sales bills of 5 lines and 4 bottom rows saved one after another with
// one disk sync per bill, and beside it (fewer bills: the figure is the rate) every commit
// syncing its files; then the same 10,000 bills reversed.
//
// The demo tree is made by the setup tool in a temporary folder mapped as drive C:.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/demo_firm.h"
#include "bench/sale_bill.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/libstate.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/dbf/dbf_internal.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/vars/memvar.h"

namespace {

using xb::Value;

// The demo firm with the sale set open; false when it could not be made.
bool saleSet(std::string& why) {
    static int state = 0;  // 0 not tried, 1 open, 2 failed
    static std::string failure;
    if (state == 0) {
        state = 2;
        if (kxbench::demoFirm(failure)) {
            kx::rs::F_GSTSYS.set(Value::str("1"));
            if (kx::openSaleTables(&failure)) state = 1;
        }
    }
    why = failure;
    return state == 1;
}

int noDiskSync(int) { return 0; }
int refusedDiskSync(int) { return -1; }  // the deferral then syncs each file written on its own

enum class FsSync { Whole, None, EachFile };

void runSaving(benchmark::State& state, bool deferral, FsSync how = FsSync::Whole) {
    std::string why;
    if (!saleSet(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    const int64_t n = state.range(0);
    const bool was = xb::dbf::setSyncDeferral(deferral);
    const xb::dbf::SyncFsCall syncFs = xb::dbf::setSyncFsCall(how == FsSync::Whole  ? nullptr
                                                              : how == FsSync::None ? noDiskSync
                                                                                    : refusedDiskSync);
    uint64_t syncs = 0;
    for (auto _ : state)
        for (int64_t i = 0; i < n; ++i) {
            // The entry's filling of its own work tables is not the saving's time.
            state.PauseTiming();
            kxbench::fillBill(int(i));
            const xb::DiskSyncCounts before = xb::diskSyncCounts();
            state.ResumeTiming();
            if (!kx::ETBILL()) state.SkipWithError("a bill was refused");
            const xb::DiskSyncCounts after = xb::diskSyncCounts();
            syncs += after.files + after.fileSystems - before.files - before.fileSystems;
        }
    xb::dbf::setSyncDeferral(was);
    xb::dbf::setSyncFsCall(syncFs);
    state.counters["bills/s"] = benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["syncs/bill"] = double(syncs) / double(n * int64_t(state.iterations()));
}

// 10,000 bills, one disk sync each.
void BM_ETBILL_SyncEachBill(benchmark::State& state) { runSaving(state, true); }
BENCHMARK(BM_ETBILL_SyncEachBill)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The same bills with the file system sync left out: the difference to the first figure is what
// the disk's sync costs on this machine, the rest is the saving's own work.
void BM_ETBILL_NoDiskSync(benchmark::State& state) { runSaving(state, true, FsSync::None); }
BENCHMARK(BM_ETBILL_NoDiskSync)->Arg(2000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The same bills with each file written synced on its own at the bill's end instead of its file
// system whole (on a disk shared with other busy programs the whole sync also waits for theirs).
void BM_ETBILL_SyncEachFileOfTheBill(benchmark::State& state) { runSaving(state, true, FsSync::EachFile); }
BENCHMARK(BM_ETBILL_SyncEachFileOfTheBill)->Arg(2000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Every commit syncing its files, as the runtime does without the deferral.
void BM_ETBILL_SyncEachCommit(benchmark::State& state) { runSaving(state, false); }
BENCHMARK(BM_ETBILL_SyncEachCommit)->Arg(200)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Reversing the 10,000 bills of the first run, one after another.
void BM_ERBILL(benchmark::State& state) {
    std::string why;
    if (!saleSet(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    const int64_t n = state.range(0);
    for (auto _ : state)
        for (int64_t i = 1; i <= n; ++i) {
            char key[24];
            std::snprintf(key, sizeof key, "%07ld", long(i));
            kx::rs::SBBN.set(Value::str(key));
            kx::rs::FBBN.set(Value::array({Value::str(key)}));
            kx::rs::ITEMR.set(Value::array());
            kx::ERBILL(true);
        }
    state.counters["bills/s"] = benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ERBILL)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
