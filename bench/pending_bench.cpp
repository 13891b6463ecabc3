// The pending-bill list on the demo firm, opened as kxeval --firm opens it on a LAN node: a year of
// 100,000 credit sale bills of 2,000 parties settled by 150,000 receipt rows, gathered as the
// pending-bill report gathers them, against one plain pass over the bills and the settlement rows
// in the same run. The counter "ratio" is the list's time over the plain pass's; "rows_ms" the time
// of making as many empty result rows alone in memory not used before, dear on a machine where
// memory first touched is (a virtual machine giving its free memory back to the host).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/demo_firm.h"
#include "core/fields.h"
#include "core/runstate.h"
#include "core/runstate_main.h"
#include "reports/pending.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"

namespace {

using kxbench::demoFirm;
using xb::Value;

constexpr int kParties = 2000, kBills = 100000, kSettlements = 150000;

void openIndexed(const std::string& folder, const char* table, std::initializer_list<const char*> indexes,
                 bool exclusive = false) {
    if (const int a = xb::areaOf(table)) {
        xb::dbSelectArea(a);
        xb::dbCloseArea();
    }
    xb::dbUseArea(true, folder + "\\" + table, table, exclusive ? 0 : 1);
    for (const char* ix : indexes) xb::dbSetIndex(folder + "\\" + ix);
    if (indexes.size()) xb::dbSetOrder(1);
}

std::string day(int n) {
    const Value& d1 = kx::rs::DATE1.value();
    return xb::dateToDtos((d1.isDate() ? d1.j() : xb::dateEncode(2026, 4, 1)) + n % 360);
}

std::string code(int party) {
    char c[8];
    std::snprintf(c, sizeof c, "Z%04d", party);
    return c;
}

// The year: the parties, their bills (one in three settled in full by a receipt, one in three in
// part by two receipts), the receipt vouchers and their settlement rows.
void makeYear() {
    const std::string x = xb::rtrim(kx::rs::XDI.text());
    openIndexed(x, "master", {"mce"});
    // The year's tables emptied first (alone on them: the demo firm's own rows go).
    openIndexed(x, "btemp", {"bde", "bbn1"}, true);
    openIndexed(x, "bpaid", {"bpaid2", "bpaid1"}, true);
    openIndexed(x, "trans", {"tvr"}, true);
    for (const char* t : {"btemp", "bpaid", "trans"}) {
        xb::dbSelectArea(t);
        xb::dbZap();
    }
    xb::dbSelectArea("master");
    for (int p = 0; p < kParties; ++p) {
        xb::dbAppend();
        xb::fieldPut("MCE", Value::str(code(p)));
        xb::fieldPut("MNE", Value::str("BENCH PARTY " + code(p)));
    }
    xb::dbCommit();
    int settled = 0;
    for (int b = 0; b < kBills; ++b) {
        char key[8];
        std::snprintf(key, sizeof key, "%07d", b + 1);
        xb::dbSelectArea("btemp");
        xb::dbAppend();
        xb::fieldPut("BBN", Value::str(key));
        xb::fieldPut("BTI", Value::str("A"));
        xb::fieldPut("BNK", Value::num(b + 1, 0));
        xb::fieldPut("BSC", Value::str(code(b % kParties)));
        xb::fieldPut("BDE", Value::str(day(b * 360 / kBills)));
        xb::fieldPut("BCE", Value::str("0"));
        xb::fieldPut("BTOT", Value::num(1000, 2));
        const int receipts = b % 3 == 0 ? 1 : b % 3 == 1 ? 2 : 0;
        for (int r = 0; r < receipts && settled < kSettlements; ++r, ++settled) {
            char vr[9];
            std::snprintf(vr, sizeof vr, "T%07d", settled + 1);
            xb::dbSelectArea("trans");
            xb::dbAppend();
            xb::fieldPut("TVR", Value::str(vr));
            xb::fieldPut("ENT", Value::str("001"));
            xb::fieldPut("TDE", Value::str(day(b * 360 / kBills + 5)));
            xb::fieldPut("TCE", Value::str(code(b % kParties)));
            xb::fieldPut("TAT", Value::num(receipts == 1 ? 1000 : 300, 2));
            xb::dbSelectArea("bpaid");
            xb::dbAppend();
            xb::fieldPut("BILLCODE", Value::str("A"));
            xb::fieldPut("BBN", Value::str(key));
            xb::fieldPut("TVR", Value::str(vr));
            xb::fieldPut("ENT", Value::str("001"));
            xb::fieldPut("TAT", Value::num(receipts == 1 ? 1000 : 300, 2));
        }
    }
    xb::dbCommitAll();
    xb::dbUnlockAll();
}

// One pass over every bill and every settlement row, each field the list reads read once.
double plainPass() {
    double sum = 0;
    xb::dbSelectArea("btemp");
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (kx::ftext("BCE") == "0" && !kx::ftext("BBN").empty() && !kx::ftext("BDE").empty() &&
            !kx::ftext("BSC").empty())
            sum += kx::fnum("BTOT");
    xb::dbSelectArea("bpaid");
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (kx::ftext("BILLCODE") == "A" && !kx::ftext("BBN").empty() && !kx::ftext("TVR").empty())
            sum -= kx::fnum("TAT");
    xb::dbSelectArea("btemp");
    xb::dbSetOrder(1);
    return sum;
}

void BM_PendingList100000(benchmark::State& state) {
    std::string why;
    if (!demoFirm(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    makeYear();
    kx::pending::Options o;
    o.start = "00000000";
    o.last = o.lastCr = o.due = "99999999";
    o.today = xb::today();
    size_t listed = 0;
    double list = 0, plain = 0, rows = 0;
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(plainPass());
        const auto t1 = Clock::now();
        const std::vector<kx::pending::Bill> got = kx::pending::gather(o);
        const auto t2 = Clock::now();
        listed = got.size();
        // What the list cannot do without: as many empty rows made in memory not yet used (the
        // list's rows still held, so none of theirs is used again).
        {
            std::vector<kx::pending::Bill> empty;
            empty.reserve(listed);
            for (size_t i = 0; i < listed; ++i) empty.emplace_back();
            benchmark::DoNotOptimize(empty.data());
        }
        rows += ms(t2, Clock::now());
        plain += ms(t0, t1);
        list += ms(t1, t2);
    }
    state.counters["listed"] = double(listed);
    state.counters["plain_ms"] = plain / double(state.iterations());
    state.counters["list_ms"] = list / double(state.iterations());
    state.counters["ratio"] = plain > 0 ? list / plain : 0;
    // The rows alone, and the list's ratio without them.
    state.counters["rows_ms"] = rows / double(state.iterations());
    state.counters["ratio_past_rows"] = plain > 0 ? (list - rows) / plain : 0;
}
BENCHMARK(BM_PendingList100000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
