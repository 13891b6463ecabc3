// Repeat billing on the demo firm, opened as kxeval --firm opens it on a LAN node (tables shared,
// every lock taken): a bill of 10 lines repeated for 100 chosen customers, parties of the home
// state and another state in turn, each copy's heads and charges computed again and saved.
//
// The demo tree is made by the setup tool in a temporary folder mapped as drive C:.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/demo_firm.h"
#include "bench/sale_bill.h"
#include "billing/reload.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "sales/repeat.h"

namespace {

using xb::Value;

// The bill of 10 lines saved on the demo firm; its key, "" when it could not be made.
std::string savedBill(std::string& why) {
    if (!kxbench::demoFirm(why)) return {};
    kx::rs::F_GSTSYS.set(Value::str("1"));
    if (!kx::openSaleTables(&why)) return {};
    kx::declareBillVariables(false);
    kxbench::fillBill(1);
    xb::dbSelectArea(std::string_view("tbill"));
    for (int l = 5; l < 10; ++l) {
        xb::dbAppend();
        xb::fieldPut("ENT", Value::str("0" + std::to_string(10 + l)));
        xb::fieldPut("BIC", Value::str(l % 2 ? "00004" : "00002"));
        xb::fieldPut("BQY", Value::num(1 + l, 3));
        xb::fieldPut("BGC", Value::str("G0002"));
        xb::fieldPut("BAT", Value::num(100.0 * (l + 1), 2));
    }
    xb::dbCommit();
    if (!kx::ETBILL()) {
        why = "the bill was refused";
        return {};
    }
    return xb::padr(kx::rs::SBBN.text(), 7);
}

void BM_RepeatSelective100(benchmark::State& state) {
    std::string why;
    const std::string key = savedBill(why);
    if (key.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    std::vector<std::string> customers;
    for (int i = 0; i < 100; ++i) customers.push_back(i % 2 ? "S0002" : "S0001");
    size_t made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        xb::dbSelectArea(std::string_view("btemp"));
        kx::SETORDER("BBN");
        if (!xb::dbSeek(Value::str(key), 0)) std::abort();
        const uint32_t rec = xb::recNo();
        kx::declareBillVariables(false);
        xb::dbGoTo(rec);
        kx::MODBILL();
        state.ResumeTiming();
        made += kx::repeatBills("A", customers).keys.size();
    }
    if (made != 100 * size_t(state.iterations())) state.SkipWithError("a copy was not made");
    state.counters["bills/s"] = benchmark::Counter(double(made), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RepeatSelective100)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
