// Sales entry on the demo firm, opened as kxeval --firm opens it on a LAN node: the first page of
// a day's list of 5,000 bills (totals, title and the 16 lines of view code "V"), and a 200-line
// bill reopened, reversed and saved again unchanged, with the disk syncs of the saving (argument
// 0) and with them left out (1), so that the figures tell the program's own work from the disk's
// sync time.
//
// The demo tree is made by the setup tool in a temporary folder mapped as drive C:.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "bench/demo_firm.h"
#include "bench/no_disk_sync.h"
#include "billing/reload.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/vars/memvar.h"
#include "sales/claims.h"
#include "sales/driver.h"
#include "ui/browse.h"

namespace {

using xb::Value;

const std::string kDay = "20260601";

bool saleSet(std::string& why) {
    static int state = 0;  // 0 not tried, 1 open, 2 failed
    static std::string failure;
    if (state == 0) {
        state = 2;
        if (kxbench::demoFirm(failure)) {
            kx::rs::F_GSTSYS.set(Value::str("1"));
            if (kx::openSaleTables(&failure)) {
                kx::indexBillTables();
                state = 1;
            }
        }
    }
    why = failure;
    return state == 1;
}

// Saves a bill of n lines on the day; its key.
std::string saveBill(int lines) {
    kx::declareBillVariables(false);
    kx::rs::SBBN.set(Value::str("0000000"));
    kx::rs::FONCE.set(Value::num(0));
    for (const auto& [name, value] : std::vector<std::pair<const char*, std::string>>{{"XCW", "N"},
                                                                                      {"MBDE", kDay},
                                                                                      {"MBTI", "A"},
                                                                                      {"MBSC", "S0001"},
                                                                                      {"MBCE", "0"},
                                                                                      {"MBTE", "2"},
                                                                                      {"MDOCTYPE", "0"},
                                                                                      {"MSTOCK", "0"},
                                                                                      {"MSECTION7", "0"}})
        xb::assignMemvar(name, Value::str(value));
    xb::assignMemvar("MBNK", Value::num(0));
    for (const char* t : {"tbill", "nara3"}) {
        xb::dbSelectArea(std::string_view(t));
        xb::dbZap();
    }
    xb::dbSelectArea(std::string_view("tbill"));
    for (int l = 0; l < lines; ++l) {
        char ent[8];
        std::snprintf(ent, sizeof ent, "%03d", l + 1);
        xb::dbAppend();
        xb::fieldPut("ENT", Value::str(ent));
        xb::fieldPut("BIC", Value::str(l % 2 ? "00004" : "00002"));
        xb::fieldPut("BQY", Value::num(1 + l % 5, 3));
        xb::fieldPut("BGC", Value::str("G0002"));
        xb::fieldPut("BAT", Value::num(100.0 + l, 2));
    }
    xb::dbCommit();
    kx::ETBILL();
    return kx::rs::SBBN.text();
}

// The first page of the day's list of 5,000 bills.
void BM_DayListFirstPage(benchmark::State& state) {
    std::string why;
    if (!saleSet(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    static bool filled = false;
    if (!filled) {
        for (int i = 0; i < 5000; ++i) saveBill(1);
        filled = true;
    }
    for (auto _ : state) {
        const std::string title = kx::billListTitle(kDay);
        xb::dbSelectArea(std::string_view("btemp"));
        kx::SETORDER("BDE");
        xb::dbSeek(Value::str(kDay), 0);
        std::string page = title;
        for (int r = 0; r < 16 && !xb::eof(); ++r, xb::dbSkip()) page += kx::HVIEW1("V").text;
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_DayListFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 200-line bill reopened, reversed and saved again.
void BM_ReopenReverseSave200Lines(benchmark::State& state) {
    std::string why;
    if (!saleSet(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    const std::string key = saveBill(200);
    std::optional<kxbench::NoDiskSync> without;
    if (state.range(0) == 1) without.emplace();
    const uint64_t before = kxbench::diskSyncs();
    for (const xb::Var* v : {&kx::rs::Z_CHG, &kx::rs::Z_PRN, &kx::rs::Z_COST, &kx::rs::Z_STK}) v->set(Value::str("Y"));
    for (auto _ : state) {
        // As the module does it: the bill claimed and loaded for change, reversed, saved and
        // synced once, the claim let go.
        xb::DeferredSync entry;
        xb::dbSelectArea(std::string_view("btemp"));
        kx::SETORDER("BBN");
        xb::dbSeek(Value::str(key), 0);
        if (!kx::openBillForChange()) state.SkipWithError("the bill was not opened");
        kx::ERBILL(false);
        if (!kx::ETBILL()) state.SkipWithError("the bill was refused");
        entry.syncNow();
        kx::releaseBillClaims();
    }
    if (!without) state.counters["syncs_per_save"] = double(kxbench::diskSyncs() - before) / double(state.iterations());
}
BENCHMARK(BM_ReopenReverseSave200Lines)
    ->ArgName("no_disk_sync")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
