// Sales bills typed through the module as the menu calls it, on the headless terminal: 1,000
// bills of 10 lines each, header, lines and the save of every bill included, on the demo firm
// opened as kxeval --firm opens it on a LAN node. KX_BENCH_BILLS sets another count. Run twice:
// with the disk syncs the saving asks for (argument 0), and with them left out (1), so that the
// figures tell the program's own work from the disk's sync time; syncs_per_bill counts the
// disk syncs of the first.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "bench/demo_firm.h"
#include "bench/no_disk_sync.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/headless.h"
#include "runtime/value/dates.h"
#include "sales/driver.h"

namespace {

using xb::Value;

int billCount() {
    const char* n = std::getenv("KX_BENCH_BILLS");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 1000;
}

// The keys of one bill for S0001: ten lines over the four demo items (a repeated item is added
// anyway), finished with F4 and saved.
std::string billKeys() {
    static const char* const items[] = {"00001", "00002", "00003", "00004"};
    std::string s = "{Home}{Enter}{Enter}{Enter}S0001{Enter}{Enter}{Enter}";
    for (int l = 0; l < 10; ++l) {
        s += "{Home}{Enter}";
        s += items[l % 4];
        if (l >= 4) s += "Y";
        s += "{Enter}" + std::to_string(1 + l % 3) + "{Enter}{Enter}N{Enter}";
    }
    return s + "{F4}";
}

void BM_ThousandBillsByKeyScript(benchmark::State& state) {
    std::string why;
    if (!kxbench::demoFirm(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    kx::rs::F_GSTSYS.set(Value::str("1"));
    kx::rs::MUCODE.set(Value::str("0"));
    for (const xb::Var* v : {&kx::rs::Z_ADD, &kx::rs::Z_DEL, &kx::rs::Z_CHG, &kx::rs::Z_PRN, &kx::rs::Z_COST,
                             &kx::rs::Z_STK, &kx::rs::Z_PROF})
        v->set(Value::str("Y"));
    const int bills = billCount();
    const std::string one = billKeys();
    // The bills the day's list counts, as a check that every script was a saved bill.
    const auto listedToday = [&why] {
        double n = 0;
        if (kx::openSaleTables(&why)) {
            kx::indexBillTables();
            n = double(kx::dayTotals(xb::dateToDtos(xb::today())).bills);
            xb::dbCloseAll();
        }
        return n;
    };
    const double listedBefore = listedToday();
    const bool noDiskSync = state.range(0) == 1;
    long saved = 0;
    uint64_t syncs = 0;
    for (auto _ : state) {
        std::optional<kxbench::NoDiskSync> without;
        if (noDiskSync) without.emplace();
        const uint64_t before = kxbench::diskSyncs();
        xb::HeadlessTerminal term;
        std::string script = "{Enter}";
        for (int b = 0; b < bills; ++b) script += one;
        script += "{Esc}{Esc}";
        term.type(script);
        try {
            kx::ASPRG1();
        } catch (const xb::KeysExhausted&) {
            state.SkipWithError("the script ran out of keys");
            return;
        }
        if (term.keysLeft() != 0) state.SkipWithError("keys were left over");
        saved += bills;
        if (!noDiskSync) syncs += kxbench::diskSyncs() - before;
    }
    state.counters["bills_listed"] = listedToday() - listedBefore;
    state.counters["bills"] = double(saved);
    if (!noDiskSync) state.counters["syncs_per_bill"] = saved ? double(syncs) / double(saved) : 0;
    state.counters["ms_per_bill"] =
        benchmark::Counter(double(saved), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ThousandBillsByKeyScript)
    ->ArgName("no_disk_sync")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
