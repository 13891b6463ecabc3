// Stock-voucher runs on the demo firm, opened as kxeval --firm opens it on a LAN node (tables
// shared, every lock taken): TGOD posting two-line vouchers (a receipt and an issue), FIFOCALC of
// an item with as many receipts as issues, and the stock by godown of an item with many godown
// rows.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "accounts/fifo.h"
#include "accounts/godown.h"
#include "bench/demo_firm.h"
#include "billing/posting.h"
#include "billing/voucher_hook.h"
#include "core/libstate.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"

namespace {

using kxbench::demoFirm;
using xb::Value;

void useTable(const char* table, std::initializer_list<const char*> indexes, const std::string& folder) {
    if (xb::areaOf(table) > 0) return;
    xb::dbUseArea(true, folder + "\\" + table, table, 1);
    for (const char* i : indexes) xb::dbSetIndex(folder + "\\" + i);
}

// The stock-voucher set: firm tables shared with their indexes, the work tables of the node.
bool openStockSet(std::string& why) {
    if (!demoFirm(why)) return false;
    const std::string x = xb::rtrim(kx::rs::XDI.text());
    useTable("godown", {"gde", "gvr", "gpc", "gvno"}, x);
    useTable("product", {"xiic"}, x);
    useTable("master", {"mce"}, x);
    useTable("stock1", {"cde3", "cde3a"}, x);
    useTable("stock2", {"cde4"}, x);
    useTable("packing", {"pack1", "pack2"}, x);
    useTable("sysfirm", {"sysfirm"}, x);
    const std::string y = xb::rtrim(kx::rs::YDI.text()).empty() ? x : xb::rtrim(kx::rs::YDI.text());
    if (xb::areaOf("trans2") == 0) {
        xb::dbUseArea(true, y + "\\trans2", "trans2", 0);
        if (!xb::used()) {
            why = "trans2 not open";
            return false;
        }
    }
    if (xb::areaOf("tpacking") == 0) {
        xb::dbSelectArea(std::string_view("packing"));
        auto fields = xb::dbStruct();
        fields.push_back({"RECT", 'N', 8, 0});
        fields.push_back({"P_REC1", 'N', 8, 0});
        fields.push_back({"HDF4", 'C', 1, 0});
        xb::dbCreate(y + "\\tpacking", fields);
        xb::dbSelectArea(0);
        xb::dbUseArea(true, y + "\\tpacking", "tpacking", 0);
    }
    return true;
}

void bufferLine(const char* activity, const char* movement, const char* item, double qty, double rate,
                const std::string& godown = {}) {
    xb::dbSelectArea(std::string_view("trans2"));
    xb::dbAppend();
    xb::fieldPut("TTE", Value::str(activity));
    xb::fieldPut("DDT", Value::str(movement));
    xb::fieldPut("DIC", Value::str(item));
    xb::fieldPut("TCE", Value::str("00001"));
    xb::fieldPut("DQY", Value::num(qty));
    xb::fieldPut("GPE", Value::num(rate));
    xb::fieldPut("DET", Value::str(godown));
}

void newVoucher(const std::string& date) {
    kx::rs::XCW.setPublic(Value::str("N"));
    kx::rs::XDT.setPublic(Value::str(date));
    kx::rs::MVTYPE.setPublic(Value::str("A"));
    kx::rs::MVNO.set(Value::num(0));
    xb::dbSelectArea(std::string_view("trans2"));
    xb::dbZap();
}

std::string dayOf(int n) {
    const Value d1 = kx::rs::DATE1.value();
    return xb::dateToDtos((d1.isDate() ? d1.j() : xb::today()) + n % 300);
}

// TGOD: n two-line vouchers (10,000 wanted under 10 s).
void BM_PostTwoLineVouchers(benchmark::State& state) {
    std::string why;
    if (!openStockSet(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    const int64_t n = state.range(0);
    for (auto _ : state) {
        xb::DeferredSync sync;
        for (int64_t i = 0; i < n; ++i) {
            newVoucher(dayOf(int(i)));
            bufferLine("R", "0", "00001", 2, 36500);
            bufferLine("I", "1", "00002", 1, 0);
            if (!kx::TGOD().empty()) state.SkipWithError("refused");
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PostTwoLineVouchers)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// FIFOCALC of an item with n receipts and n issues (10,000 each wanted under 0.5 s).
void BM_FifoOfAnItem(benchmark::State& state) {
    std::string why;
    if (!openStockSet(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    const int64_t n = state.range(0);
    {
        xb::DeferredSync sync;
        for (int64_t i = 0; i < n; ++i) {
            newVoucher(dayOf(int(i / 40)));
            bufferLine("R", "0", "00003", 3, 900 + double(i % 50));
            bufferLine("I", "1", "00003", 2, 0);
            kx::TGOD();
        }
    }
    for (auto _ : state) {
        kx::dropFifo();
        benchmark::DoNotOptimize(kx::FIFOCALC("00003", "00001").issues.size());
    }
}
BENCHMARK(BM_FifoOfAnItem)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The stock by godown of an item with n godown rows in stock1 (100,000 wanted under 0.1 s).
void BM_StockByGodown(benchmark::State& state) {
    std::string why;
    if (!openStockSet(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    const int64_t n = state.range(0);
    {
        xb::DeferredSync sync;
        for (int64_t i = 0; i < n; ++i) {
            char god[8];
            std::snprintf(god, sizeof god, "D%04d", int(i % 5));
            kx::rs::GOD_S.setPublic(Value::str(god));
            const Value d1 = kx::rs::DATE1.value();
            const std::string date = xb::dateToDtos((d1.isDate() ? d1.j() : xb::today()) + int32_t(i / 5));
            kx::RP1("0", "1", "0000400001", date, 1, 0, "C");
        }
    }
    for (auto _ : state) benchmark::DoNotOptimize(kx::godownStock("00004").size());
}
BENCHMARK(BM_StockByGodown)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
