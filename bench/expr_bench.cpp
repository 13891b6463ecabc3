// Speed of the expression engine: a filter evaluated per record, compiling, code block calls.
#include <benchmark/benchmark.h>

#include <vector>

#include "runtime/expr/area_hook.h"
#include "runtime/expr/expr.h"
#include "runtime/runtime.h"
#include "runtime/value/value.h"
#include "runtime/vars/memvar.h"

namespace {

// The filter holds when bde lies between z_date1 and z_date2 and the text of bti occurs inside
// z_bil (the xBase $ operator). With the values from setMemvars, 2024-05-10 is inside
// 2024-04-01..2025-03-31 and "S" is in "SPC", so it holds.
const char* kFilter = "bde>= z_date1 .and. bde <= z_date2 .and. bti $ z_bil";

// One open table of two fields in area 1; the record changes as a table skip would change it.
class FakeArea : public xb::AreaHook {
public:
    // The record starts with the same values as the BDE and BTI memvars. Index 0 is BDE and 1 is
    // BTI, matching fieldIndex.
    std::vector<xb::Value> record{xb::Value::date(xb::dateEncode(2024, 5, 10)), xb::Value::str("S")};
    int currentArea() const override { return 1; }
    void selectArea(int) override {}
    int areaOf(std::string_view) const override { return 1; }
    // The same stamp comes back on every call, so the area's layout never appears to change during
    // a run.
    uint64_t layoutStamp(int) const override { return 7; }
    // Only BDE and BTI are fields here. Every other name, including the Z_ names, gets -1.
    int fieldIndex(int, std::string_view name) const override {
        if (name == "BDE") return 0;
        if (name == "BTI") return 1;
        return -1;
    }
    // The index is used without a check, so it must be 0 or 1, the only valid values fieldIndex
    // returns.
    xb::Value getField(int, int index) override { return record[size_t(index)]; }
    void putField(int, int index, const xb::Value& v) override { record[size_t(index)] = v; }
};

// Every benchmark calls this again, so the runtime is initialised anew each time. BDE and BTI are
// also declared as memvars, so the filter's names have values even when no area hook is set.
void setMemvars() {
    xb::initRuntime();
    xb::declarePublic("Z_DATE1", xb::Value::date(xb::dateEncode(2024, 4, 1)));
    xb::declarePublic("Z_DATE2", xb::Value::date(xb::dateEncode(2025, 3, 31)));
    xb::declarePublic("Z_BIL", xb::Value::str("SPC"));
    xb::declarePublic("BDE", xb::Value::date(xb::dateEncode(2024, 5, 10)));
    xb::declarePublic("BTI", xb::Value::str("S"));
}

void BM_FilterOverMemvars(benchmark::State& state) {
    setMemvars();
    // With no hook, bde and bti can only come from the memvars declared in setMemvars.
    xb::setAreaHook(nullptr);
    xb::Expr e = xb::compile(kFilter);
    int64_t hits = 0;
    for (auto _ : state) hits += e.test();
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FilterOverMemvars)->Iterations(1000000);

void BM_FilterOverFields(benchmark::State& state) {
    setMemvars();
    FakeArea area;
    xb::setAreaHook(&area);
    xb::Expr e = xb::compile(kFilter);
    int64_t hits = 0;
    int32_t d0 = xb::dateEncode(2024, 1, 1);
    int i = 0;
    for (auto _ : state) {
        // The low nine bits cycle the date over 512 days from 2024-01-01. Offsets 91 (2024-04-01)
        // to 455 (2025-03-31) pass the date test and the rest fail, so 365 of every 512 records
        // pass.
        area.record[0] = xb::Value::date(d0 + (i++ & 511));
        hits += e.test();
    }
    benchmark::DoNotOptimize(hits);
    // The hook points at the local area, which dies at return, so it is cleared before the
    // function ends.
    xb::setAreaHook(nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FilterOverFields)->Iterations(1000000);

// Compiling the filter text (lexing, parsing, resolving names), without the cache.
void BM_CompileFilter(benchmark::State& state) {
    setMemvars();
    for (auto _ : state) benchmark::DoNotOptimize(xb::compileUncached(kFilter));
}
BENCHMARK(BM_CompileFilter);

// This is the same text as BM_CompileFilter but goes through compile, so the two results can be
// compared.
void BM_CompileCached(benchmark::State& state) {
    setMemvars();
    for (auto _ : state) benchmark::DoNotOptimize(xb::compile(kFilter));
}
BENCHMARK(BM_CompileCached);

void BM_BlockCall(benchmark::State& state) {
    setMemvars();
    xb::Value b = xb::compileBlock("{|a, b| a + b}");
    xb::Value args[2] = {xb::Value::num(1), xb::Value::num(2)};
    for (auto _ : state) benchmark::DoNotOptimize(xb::evalBlock(b, std::span<xb::Value>(args, 2)));
}
BENCHMARK(BM_BlockCall);

void BM_FormulaBlock(benchmark::State& state) {
    setMemvars();
    // Eight parameter names are declared although only two are used, so the argument vector must
    // hold eight values. With 6.5 and 8.7 the result is 6.5*4.5 + 8.7*2.25 = 29.25 + 19.575 =
    // 48.825, and round to three places leaves it unchanged.
    xb::Value b =
        xb::compileBlock("round(i_0 * 4.5 + i_1 * 2.25, 3)", {"i_0", "i_1", "i_2", "i_3", "i_4", "i_5", "i_6", "i_7"});
    std::vector<xb::Value> args(8, xb::Value::num(0));
    args[0] = xb::Value::num(6.5, 1);
    args[1] = xb::Value::num(8.7, 1);
    for (auto _ : state) benchmark::DoNotOptimize(xb::evalBlock(b, std::span<xb::Value>(args)));
}
BENCHMARK(BM_FormulaBlock);

}  // namespace
