// Bill-wise settlement on the demo firm, opened as kxeval --firm opens it on a LAN node: the bill
// picking list of a party with 5,000 open bills, the first-in first-out rebuild of a party with
// 10,000 bills and 10,000 receipts, and the open documents of a party with 50,000 postings.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "accounts/adjust.h"
#include "accounts/rebuild.h"
#include "accounts/settlement.h"
#include "bench/demo_firm.h"
#include "core/libstate.h"
#include "core/runstate_main.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"

namespace {

using kxbench::demoFirm;
using xb::Value;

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

// The settlement set of the demo firm and the node's work tables.
void openSet() {
    const std::string x = xb::rtrim(kx::rs::XDI.text());
    openIndexed(x, "trans", {"tde1", "tvr", "tce", "tde0", "tte1", "tvno", "rno"});
    openIndexed(x, "master", {"mce", "mne"});
    openIndexed(x, "bpaid", {"bpaid1", "bpaid2"});
    openIndexed(x, "btemp", {"bde", "bbn1", "bsc", "bte1", "bnk", "bti", "f_bti"});
    openIndexed(x, "pbtemp", {"pbsc", "pbde", "pbbn1", "pbte1", "pbnk", "pvno", "pbce1"});
    const std::string y = xb::rtrim(kx::rs::YDI.text());
    std::filesystem::create_directories(xb::hostPath(y, true));
    openIndexed(xb::fileExists(y + "\\tbpaid.dbf") ? y : x, "tbpaid", {}, true);
    xb::dbZap();
}

std::string day(int n) {
    const Value& d1 = kx::rs::DATE1.value();
    return xb::dateToDtos((d1.isDate() ? d1.j() : xb::dateEncode(2026, 4, 1)) + n % 360);
}

// A party of its own with n credit bills of 100.00 (keys from first) and, when asked, n receipts
// of 100.00 in trans.
void makeParty(const char* code, int bills, int first, int receipts) {
    xb::dbSelectArea(std::string_view("MASTER"));
    xb::dbAppend();
    xb::fieldPut("MCE", Value::str(code));
    xb::fieldPut("MNE", Value::str(std::string("BENCH PARTY ") + code));
    xb::dbCommit();
    xb::dbUnlock();
    xb::dbSelectArea(std::string_view("BTEMP"));
    for (int i = 0; i < bills; ++i) {
        char key[8];
        std::snprintf(key, sizeof key, "%07d", first + i);
        xb::dbAppend();
        xb::fieldPut("BBN", Value::str(key));
        xb::fieldPut("BSC", Value::str(code));
        xb::fieldPut("BDE", Value::str(day(i / 30)));
        xb::fieldPut("BCE", Value::str("0"));
        xb::fieldPut("BTOT", Value::num(100));
        xb::fieldPut("BTOT1", Value::num(100));
        xb::fieldPut("BTE", Value::str("2"));
    }
    xb::dbCommit();
    xb::dbUnlock();
    xb::dbSelectArea(std::string_view("TRANS"));
    for (int i = 0; i < receipts; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "R%07d", first + i);
        xb::dbAppend();
        xb::fieldPut("TVR", Value::str(key));
        xb::fieldPut("ENT", Value::str("001"));
        xb::fieldPut("TCE", Value::str(code));
        xb::fieldPut("TDE", Value::str(day(i / 30 + 1)));
        xb::fieldPut("TAT", Value::num(100));
    }
    xb::dbCommit();
    xb::dbUnlock();
}

bool ready(benchmark::State& state) {
    std::string why;
    if (!demoFirm(why)) {
        state.SkipWithError(why.c_str());
        return false;
    }
    openSet();
    return true;
}

// The picking list of one receipt line: the party's open bills and what the other lines took.
void BM_BillPicking5000(benchmark::State& state) {
    if (!ready(state)) return;
    makeParty("Y0001", 5000, 5000000, 0);
    if (!kx::openTempbill()) {
        state.SkipWithError("tempbill");
        return;
    }
    int offered = 0;
    for (auto _ : state) {
        offered = kx::ADDTEMP("Y0001", "A", "", "N", "001");
        kx::ADDTEMP1("001");
    }
    state.counters["bills"] = offered;
}
BENCHMARK(BM_BillPicking5000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// First in, first out over 10,000 bills and 10,000 receipts of one party.
void BM_FifoRebuild10000(benchmark::State& state) {
    if (!ready(state)) return;
    makeParty("Y0002", 10000, 6000000, 10000);
    for (auto _ : state) kx::PENDCHK0("Y0002", 2, "0");
}
BENCHMARK(BM_FifoRebuild10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The documents still open for a bill of a party with 50,000 postings.
void BM_OpenDocuments50000(benchmark::State& state) {
    if (!ready(state)) return;
    makeParty("Y0003", 0, 7000000, 50000);
    size_t n = 0;
    for (auto _ : state) n = kx::openDocuments("Y0003", "A").size();
    state.counters["documents"] = double(n);
}
BENCHMARK(BM_OpenDocuments50000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
