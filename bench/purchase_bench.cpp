// Purchase saving on the demo firm, opened as kxeval --firm opens it on a LAN node: 10,000
// purchases of 5 lines and 2 bottom rows saved one after another from the entry's work tables,
// then the same 10,000 deleted; the search of a purchase by our number among 100,000; and 10,000
// spot payments of sales bills by the bank posted and reversed.
//
// The demo tree is made by the setup tool in a temporary folder mapped as drive C:. The set-up
// stubs the file system's sync (each save still commits and asks its one sync, which returns at
// once): the figures are the saving's own work, not the wait of a disk shared with other builds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/demo_firm.h"
#include "bench/no_disk_sync.h"
#include "bench/sale_bill.h"
#include "billing/saving.h"
#include "billing/search.h"
#include "billing/spotpay.h"
#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/dbf/dbf_internal.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"

namespace {

using xb::Value;

int stubbedDiskSync(int) { return 0; }

// The demo firm with the purchase set open (the file system's sync stubbed); false when it could
// not be made.
bool purchaseSet(std::string& why) {
    static int state = 0;  // 0 not tried, 1 open, 2 failed
    static std::string failure;
    if (state == 0) {
        state = 2;
        xb::dbf::setSyncFsCall(stubbedDiskSync);
        if (kxbench::demoFirm(failure)) {
            kx::rs::F_GSTSYS.set(Value::str("1"));
            if (kx::openPurchaseTables(&failure)) {
                kx::indexBillTables();
                state = 1;
            }
        }
    }
    why = failure;
    return state == 1;
}

// The purchase in hand: 5 lines of C0001 on G0004 and its CGST and SGST rows.
void fillPurchase(int n) {
    kx::declareBillVariables(true);
    kx::rs::SBBN.set(Value::str("z000000"));
    kx::rs::FONCE.set(Value::num(0));
    xb::assignMemvar("XCW", Value::str("N"));
    xb::assignMemvar("MBDE", Value::str(xb::dateToDtos(xb::dateEncode(2026, 4, 1) + n % 300)));
    xb::assignMemvar("MVTYPE", Value::str("A"));
    xb::assignMemvar("MVNO", Value::num(0));
    xb::assignMemvar("MBSC", Value::str("C0001"));
    xb::assignMemvar("MBCE", Value::str("0"));
    xb::assignMemvar("MBNK", Value::num(n + 1));
    for (const char* t : {"tbill", "nara3"}) {
        xb::dbSelectArea(std::string_view(t));
        xb::dbZap();
    }
    xb::dbSelectArea(std::string_view("tbill"));
    for (int l = 0; l < 5; ++l) {
        xb::dbAppend();
        xb::fieldPut("BBN", Value::str("z000000"));
        xb::fieldPut("ENT", Value::str(std::string("00") + char('1' + l)));
        xb::fieldPut("BIC", Value::str(l % 2 ? "00004" : "00002"));
        xb::fieldPut("BQY", Value::num(1 + l, 3));
        xb::fieldPut("BGC", Value::str("G0004"));
        xb::fieldPut("BAT", Value::num(100.0 * (l + 1) + n % 7, 2));
    }
    xb::dbCommit();
    xb::dbSelectArea(std::string_view("nara3"));
    for (const char* bdc : {"2C", "2S"}) {
        xb::dbAppend();
        xb::fieldPut("BBN", Value::str("xz000000"));
        xb::fieldPut("BDC", Value::str(bdc));
        xb::fieldPut("BOA", Value::str("          2"));
        xb::fieldPut("BNET", Value::num(135.0, 2));
    }
    xb::dbCommit();
}

// 10,000 purchases saved.
void BM_PNTBILL(benchmark::State& state) {
    std::string why;
    if (!purchaseSet(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    const int64_t n = state.range(0);
    for (auto _ : state)
        for (int64_t i = 0; i < n; ++i) {
            state.PauseTiming();  // the entry's filling of its work tables is not the saving's time
            fillPurchase(int(i));
            state.ResumeTiming();
            if (!kx::PNTBILL()) state.SkipWithError("a purchase was refused");
        }
    state.counters["bills/s"] = benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PNTBILL)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Our number of a purchase found among 100,000 (the saved ones and plain header rows added).
void BM_ESEARCH_Purchase(benchmark::State& state) {
    std::string why;
    if (!purchaseSet(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    constexpr long kRows = 100000;
    xb::dbSelectArea(std::string_view("pbtemp"));
    for (long i = long(xb::lastRec()); i < kRows; ++i) {
        xb::dbAppend();
        char key[24];
        std::snprintf(key, sizeof key, "y%06ld", i % 1000000);
        xb::fieldPut("BBN", Value::str(key));
        xb::fieldPut("VTYPE", Value::str("B"));
        xb::fieldPut("VNO", Value::num(double(i)));
    }
    xb::dbCommit();
    long found = 0, k = 0;
    for (auto _ : state) found += kx::findBill(kx::BillSearch::Purchase, "B", double(50000 + (k++ % 40000))) != 0;
    if (found != k) state.SkipWithError("a purchase was not found");
}
BENCHMARK(BM_ESEARCH_Purchase)->Unit(benchmark::kMicrosecond);

// The 10,000 purchases of the first run deleted, one after another.
void BM_PNRBILL(benchmark::State& state) {
    std::string why;
    if (!purchaseSet(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    const int64_t n = state.range(0);
    for (auto _ : state)
        for (int64_t i = 1; i <= n; ++i) {
            char key[24];
            std::snprintf(key, sizeof key, "z%06ld", long(i));
            kx::rs::SBBN.set(Value::str(key));
            kx::PNRBILL(true);
        }
    state.counters["bills/s"] = benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PNRBILL)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The node's voucher work tables, as the firm's opening leaves them in its work folder.
void voucherWorkTables() {
    for (const char* t : {"trans2.dbf", "tbpaid.dbf"}) {
        const std::filesystem::path to = std::filesystem::path(xb::hostPath(kx::folders::ydi(), true)) / t;
        if (!std::filesystem::exists(to))
            std::filesystem::copy_file(std::filesystem::path(xb::hostPath(kx::folders::xdi(), true)) / t, to);
    }
}

// 10,000 spot payments by the bank A0001 posted and reversed, over 100 saved sales bills (saved
// before the timing): each payment's voucher and settlement, then their cancellation.
void BM_SpotPayments(benchmark::State& state) {
    std::string why;
    if (!purchaseSet(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    voucherWorkTables();
    constexpr int kBills = 100;
    std::vector<uint32_t> bills;
    for (int i = 0; i < kBills; ++i) {
        kxbench::fillBill(i);
        if (!kx::ETBILL()) {
            state.SkipWithError("a bill was refused");
            return;
        }
        bills.push_back(uint32_t(kx::rs::FONCE.number()));
    }
    const int64_t n = state.range(0);
    int64_t posted = 0;
    for (auto _ : state)
        for (int64_t i = 0; i < n; ++i) {
            xb::dbSelectArea(std::string_view("btemp"));
            xb::dbGoTo(bills[size_t(i % kBills)]);
            const std::string key = kx::ftext("BBN");
            kx::EPMTADD("A0001", "N");
            posted += !xb::alltrim(kx::rs::STVR.text()).empty();
            kx::EPMTDEL(true, key);
        }
    if (posted == 0) state.SkipWithError("no spot payment was posted");
    state.counters["payments/s"] =
        benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SpotPayments)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// 10,000 spot payments of 10,000 separate sales bills (saved before the timing): every bill paid
// by the bank A0001, then every payment reversed, as the bills' changes or deletions reverse them.
// Argument 1 keeps the disk syncs each payment and each reversal asks for (one each), over fewer
// bills (syncs_per_bill counts both): that figure is mostly the disk's wait.
void BM_SpotPaymentsSeparateBills(benchmark::State& state) {
    std::string why;
    if (!purchaseSet(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    voucherWorkTables();
    const bool realSyncs = state.range(1) != 0;
    const int64_t n = state.range(0);
    std::vector<uint32_t> bills;
    for (int64_t i = 0; i < n; ++i) {
        kxbench::fillBill(int(i));
        if (!kx::ETBILL()) {
            state.SkipWithError("a bill was refused");
            return;
        }
        bills.push_back(uint32_t(kx::rs::FONCE.number()));
    }
    const xb::dbf::SyncFsCall stubbed = realSyncs ? xb::dbf::setSyncFsCall(nullptr) : nullptr;
    const uint64_t syncsBefore = kxbench::diskSyncs();
    int64_t posted = 0;
    double postSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::string> keys;
        for (uint32_t rec : bills) {
            xb::dbSelectArea(std::string_view("btemp"));
            xb::dbGoTo(rec);
            keys.push_back(kx::ftext("BBN"));
            kx::EPMTADD("A0001", "N");
            posted += !xb::alltrim(kx::rs::STVR.text()).empty();
        }
        postSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (const std::string& key : keys) kx::EPMTDEL(true, key);
    }
    const uint64_t syncs = kxbench::diskSyncs() - syncsBefore;
    if (realSyncs) xb::dbf::setSyncFsCall(stubbed);
    if (posted != n * int64_t(state.iterations())) state.SkipWithError("a spot payment was not posted");
    const double done = double(n) * double(state.iterations());
    state.counters["payments/s"] = benchmark::Counter(done, benchmark::Counter::kIsRate);
    state.counters["post_ms"] = benchmark::Counter(1000.0 * postSeconds / done);
    state.counters["syncs_per_bill"] = benchmark::Counter(realSyncs ? double(syncs) / done : 0);
}
BENCHMARK(BM_SpotPaymentsSeparateBills)
    ->Args({10000, 0})
    ->Args({300, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
