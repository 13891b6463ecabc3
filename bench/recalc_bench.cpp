// Recalculation of stored bills on the demo firm, opened as kxeval --firm opens it on a LAN node
// (tables shared, every lock taken): 10,000 saved sales bills of two lines each are first reloaded,
// reversed and saved again straight through the bill engine (MODBILL, ERBILL, ETBILL), then
// recalculated by the batch's operation 3 ("C.Recalc Sale Bills.", "RoundOff"): the per-bill
// checks, the node's claim, the line amounts, tax heads and bottom rows worked out again, the
// reversal and the save. All run on the same bills in one run with the disk's sync left out
// (bench/no_disk_sync.h: the rows reach the system at each commit, only the wait for the disk is
// not timed), so that the last figure over the first is the batch's own overhead. Between them the
// recalculation of each bill alone (no checks, no claim) splits that overhead into working the
// bill out again and the batch's checks and claim around it. Last, the two side by side in slices
// of 500 bills taking turns: their ratio is the figure to read on a machine whose load changes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "backoffice/bills_batch.h"
#include "backoffice/recalc.h"
#include "bench/demo_firm.h"
#include "bench/no_disk_sync.h"
#include "bench/sale_bill.h"
#include "billing/charges.h"
#include "billing/reload.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"

namespace {

using xb::Value;

// The number of bills (KX_RECALC_BILLS for a shorter run, as under a profiler).
const int kBills = [] {
    const char* n = std::getenv("KX_RECALC_BILLS");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 10000;
}();

// The header records of the saved bills; empty (why set) when they could not be made.
const std::vector<uint32_t>& savedBills(std::string& why) {
    static std::vector<uint32_t> recs;
    static std::string failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (!kxbench::demoFirm(failure)) {
            why = failure;
            return recs;
        }
        kx::rs::F_GSTSYS.set(Value::str("1"));
        if (!kx::openSaleTables(&failure)) {
            why = failure;
            return recs;
        }
        kx::indexBillTables();
        kxbench::NoDiskSync noSync;  // making the bills is not timed
        for (int n = 0; n < kBills; ++n) {
            const std::string work = "0000000";
            kxbench::billHeader(n);
            xb::dbSelectArea(std::string_view("tbill"));
            for (int l = 0; l < 2; ++l) {
                xb::dbAppend();
                xb::fieldPut("BBN", Value::str(work));
                xb::fieldPut("ENT", Value::str(l ? "002" : "001"));
                xb::fieldPut("BIC", Value::str(l ? "00004" : "00002"));
                xb::fieldPut("BQY", Value::num(1 + n % 5, 3));
                xb::fieldPut("BPE", Value::num(l ? 450 : 9800, 2));
                xb::fieldPut("BGC", Value::str("G0002"));
            }
            xb::dbCommit();
            kx::OTHR1B(work, "3");
            kx::recalculateBill("s", work);
            if (!kx::ETBILL()) {
                why = "a bill was refused";
                return recs;
            }
            recs.push_back(uint32_t(kx::rs::FONCE.number()));
        }
        // The bills made reach the disk before any timing: the system's writing them back would
        // otherwise stall whichever figure comes first.
        ::sync();
    }
    why = failure;
    return recs;
}

// Straight through the engine: the bill reloaded, reversed and saved again.
bool reverseAndSave(uint32_t rec) {
    kx::declareBillVariables(false);
    xb::dbSelectArea(std::string_view("btemp"));
    xb::dbGoTo(rec);
    kx::MODBILL();
    kx::ERBILL(false);
    return kx::ETBILL();
}

void BM_ReverseAndSaveDirectly(benchmark::State& state) {
    std::string why;
    const std::vector<uint32_t>& recs = savedBills(why);
    if (recs.size() != size_t(kBills)) return state.SkipWithError(why.c_str());
    kxbench::NoDiskSync noSync;
    for (auto _ : state)
        for (uint32_t rec : recs)
            if (!reverseAndSave(rec)) state.SkipWithError("a bill was refused");
    state.counters["bills/s"] =
        benchmark::Counter(double(recs.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReverseAndSaveDirectly)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The recalculation of each bill (recalculateStoredBill, "RoundOff") without the batch around it:
// no per-bill checks and no claim. Set against the batch's figure it shows what the checks and the
// node's claim add; set against the direct figure, what working the bill out again costs.
void BM_RecalculateEachBill(benchmark::State& state) {
    std::string why;
    const std::vector<uint32_t>& recs = savedBills(why);
    if (recs.size() != size_t(kBills)) return state.SkipWithError(why.c_str());
    kx::RecalcRequest r;
    r.roundOff = true;
    kxbench::NoDiskSync noSync;
    for (auto _ : state)
        for (uint32_t rec : recs) {
            xb::dbSelectArea(std::string_view("btemp"));
            xb::dbGoTo(rec);
            if (!kx::recalculateStoredBill(r).empty()) state.SkipWithError("a bill was refused");
        }
    state.counters["bills/s"] =
        benchmark::Counter(double(recs.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecalculateEachBill)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The batch's operation 3 with "RoundOff".
kx::BillBatchRequest recalcRoundOff() {
    kx::BillBatchRequest r;
    r.op = kx::BillBatchOp::Recalc;
    r.roundOff = true;
    return r;
}

// The batch's operation 3 over the same bills.
void BM_RecalcSaleBills(benchmark::State& state) {
    std::string why;
    const std::vector<uint32_t>& recs = savedBills(why);
    if (recs.size() != size_t(kBills)) return state.SkipWithError(why.c_str());
    kx::BillBatchRequest r = recalcRoundOff();
    kxbench::NoDiskSync noSync;
    for (auto _ : state) {
        const kx::BillBatchOutcome o = kx::runBillBatch(r, recs);
        if (o.done != kBills) state.SkipWithError("a bill was refused");
    }
    state.counters["bills/s"] =
        benchmark::Counter(double(recs.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecalcSaleBills)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The two side by side: the bills taken in slices of 500, each slice reversed and saved directly
// and recalculated by the batch, which goes first taking turns, so that a change of the machine's
// load during the run falls on both. The counter "ratio" is the batch's time over the direct one's.
void BM_BatchAgainstDirectInSlices(benchmark::State& state) {
    std::string why;
    const std::vector<uint32_t>& recs = savedBills(why);
    if (recs.size() != size_t(kBills)) return state.SkipWithError(why.c_str());
    kx::BillBatchRequest r = recalcRoundOff();
    kxbench::NoDiskSync noSync;
    using Clock = std::chrono::steady_clock;
    double direct = 0, batch = 0;
    for (auto _ : state)
        for (size_t from = 0, turn = 0; from < recs.size(); from += 500, ++turn) {
            const std::vector<uint32_t> slice(recs.begin() + long(from),
                                              recs.begin() + long(std::min(recs.size(), from + 500)));
            auto runDirect = [&] {
                const auto t0 = Clock::now();
                for (uint32_t rec : slice)
                    if (!reverseAndSave(rec)) state.SkipWithError("a bill was refused");
                direct += std::chrono::duration<double>(Clock::now() - t0).count();
            };
            auto runBatch = [&] {
                const auto t0 = Clock::now();
                if (kx::runBillBatch(r, slice).done != int(slice.size())) state.SkipWithError("a bill was refused");
                batch += std::chrono::duration<double>(Clock::now() - t0).count();
            };
            if (turn % 2) {
                runBatch();
                runDirect();
            } else {
                runDirect();
                runBatch();
            }
        }
    state.counters["direct_s"] = direct;
    state.counters["batch_s"] = batch;
    state.counters["ratio"] = direct > 0 ? batch / direct : 0;
}
BENCHMARK(BM_BatchAgainstDirectInSlices)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
