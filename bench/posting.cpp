// Posting runs on the demo firm, opened as kxeval --firm opens it on a LAN node (tables shared,
// every lock taken): the posting primitive RP1 alone, a million postings over 10,000 day keys
// (100 accounts on 100 dates) inside one deferred-sync scope with its final sync, and beside it a
// run that syncs the disk at the end of every posting (fewer postings: the figure is the rate);
// voucher posting TTRANS, 100,000 voucher lines over 200 accounts and 365 dates (four two-line
// vouchers and one one-line cash voucher in every five), one TTRANS call a date, with its disk sync
// at the end of each call, and beside it (fewer lines) every commit syncing its files as before.
//
// The demo tree is made by the setup tool in a temporary folder mapped as drive C:.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "accounts/vouchers.h"
#include "bench/demo_firm.h"
#include "billing/posting.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "runtime/dbf/dbf.h"
#include "runtime/dbf/dbf_internal.h"
#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"

namespace {

constexpr int kAccounts = 100;
constexpr int kDates = 100;

using kxbench::demoFirm;

// Opens the account totals in the firm folder, shared with their indexes, as a posting caller
// holds them.
void openTotals() {
    const std::string x = xb::rtrim(kx::rs::XDI.text());
    for (const char* t : {"cash1", "cash2"}) {
        xb::dbUseArea(true, x + "\\" + t, t, 1);
        xb::dbSetIndex(x + "\\" + (std::string(t) == "cash1" ? "cde1" : "cde2"));
    }
}

void closeTotals() {
    for (const char* t : {"CASH1", "CASH2"})
        if (xb::dbSelectArea(std::string_view(t)) && xb::used()) xb::dbCloseArea();
}

// Posting n of a run: its account (codes of a kind of their own, "P" + four digits, so that each
// run starts on its own rows) and date in the firm's year.
struct Posting {
    std::string account, date;
};
Posting postingOf(char run, int64_t n) {
    char code[8];
    std::snprintf(code, sizeof code, "%c%04d", run, int(n % kAccounts));
    const int32_t day = xb::dateEncode(2026, 4, 1) + int32_t((n / kAccounts) % kDates);
    return {code, xb::dateToDtos(day)};
}

void runPostings(benchmark::State& state, char run, bool deferred) {
    std::string why;
    if (!demoFirm(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    openTotals();
    const int64_t n = state.range(0);
    double syncSeconds = 0;
    for (auto _ : state) {
        std::optional<xb::DeferredSync> scope;
        if (deferred) scope.emplace();
        for (int64_t i = 0; i < n; ++i) {
            const Posting p = postingOf(run, i);
            kx::RP1("0", "0", p.account, p.date, i % 2 ? 10.0 : -7.5, 0, "A");
        }
        const auto t = std::chrono::steady_clock::now();
        scope.reset();  // the final sync, counted in the run's time
        syncSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    }
    if (deferred) state.counters["final sync s"] = syncSeconds;
    state.counters["postings/s"] =
        benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
    if (xb::dbSelectArea(std::string_view("CASH1"))) state.counters["cash1 rows"] = double(xb::lastRec());
    closeTotals();
}

// RP1 alone: a million postings over 10,000 day keys, one deferred sync at the end.
void BM_RP1_DeferredSync(benchmark::State& state) { runPostings(state, 'P', true); }
BENCHMARK(BM_RP1_DeferredSync)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The same postings with a disk sync at every commit, as before the deferred sync.
void BM_RP1_SyncEachCommit(benchmark::State& state) { runPostings(state, 'Q', false); }
BENCHMARK(BM_RP1_SyncEachCommit)->Arg(5000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// --- voucher posting ---------------------------------------------------------------------------

constexpr int kVoucherAccounts = 200;
constexpr int kVoucherDates = 365;

void openIndexed(const std::string& folder, const char* table, std::initializer_list<const char*> indexes,
                 bool exclusive = false) {
    xb::dbUseArea(true, folder + "\\" + table, table, exclusive ? 0 : 1);
    for (const char* ix : indexes) xb::dbSetIndex(folder + "\\" + ix);
    if (indexes.size()) xb::dbSetOrder(1);
}

std::string voucherAccount(int n) {
    char code[8];
    std::snprintf(code, sizeof code, "V%04d", n % kVoucherAccounts + 1);
    return code;
}

// The voucher set of the demo firm, with the bench's accounts added to master once.
void openVoucherSet() {
    const std::string x = xb::rtrim(kx::rs::XDI.text());
    openIndexed(x, "trans", {"tde1", "tvr", "tce", "tde0", "tte1", "tvno", "rno"});
    openIndexed(x, "master", {"mce", "mne", "mce1", "mce2", "ca3", "cucode"});
    static bool accounts = false;
    if (!accounts) {
        accounts = true;
        for (int i = 0; i < kVoucherAccounts; ++i) {
            xb::dbAppend();
            xb::fieldPut("MCE", xb::Value::str(voucherAccount(i)));
            xb::fieldPut("MNE", xb::Value::str("BENCH ACCOUNT " + voucherAccount(i)));
        }
        xb::dbCommit();
        xb::dbUnlock();
    }
    openIndexed(x, "cash1", {"cde1"});
    openIndexed(x, "cash2", {"cde2"});
    openIndexed(x, "nara", {"nara"});
    openIndexed(x, "bpaid", {"bpaid1", "bpaid2"});
    openIndexed(x, "btemp", {"bde", "bbn1", "bsc", "bte1", "bnk", "bti", "f_bti"});
    openIndexed(x, "pbtemp", {"pbsc", "pbde", "pbbn1", "pbte1", "pbnk", "pvno", "pbce1"});
    // The node's buffers: the work folder's own, else the firm folder's.
    const std::string y = xb::rtrim(kx::rs::YDI.text());
    for (const char* t : {"trans2", "tbpaid", "tbpaid2"}) {
        openIndexed(xb::fileExists(y + "\\" + t + ".dbf") ? y : x, t, {}, true);
        xb::dbZap();
    }
    kx::rs::ABANK.set(xb::Value::array({xb::Value::str("A0001")}));
    kx::rs::MVTYPE.setPublic(xb::Value::str("A"));
    kx::rs::MTTE.setPublic(xb::Value::str("0"));
    kx::rs::XCW.setPublic(xb::Value::str("n"));
}

// Fills the buffer with the vouchers of one date (lines from first on) and posts them; the lines
// written are returned.
int64_t postDate(int date, int64_t first, int64_t lines) {
    const std::string day = xb::dateToDtos(xb::dateEncode(2026, 4, 1) + date);
    kx::rs::XDT.setPublic(xb::Value::str(day));
    kx::rs::MTDE.setPublic(xb::Value::date(xb::dateFromDtos(day)));
    xb::dbSelectArea(std::string_view("TRANS2"));
    xb::dbZap();
    int64_t n = 0;
    for (int64_t v = first; n < lines; ++v) {
        char tvr[16];
        std::snprintf(tvr, sizeof tvr, "X%07d", int(v % 10000000));
        const bool cash = v % 5 == 4;
        const double amount = double(100 + v % 900) + 0.25;
        for (int l = 0; l < (cash ? 1 : 2) && n < lines; ++l, ++n) {
            xb::dbAppend();
            xb::fieldPut("TVR", xb::Value::str(tvr));
            xb::fieldPut("ENT", xb::Value::str(l ? "002" : "001"));
            xb::fieldPut("TCE", xb::Value::str(voucherAccount(int(v * 7 + l * 13))));
            xb::fieldPut("TAT", xb::Value::num(l ? -amount : amount, 2));
            xb::fieldPut("DES", xb::Value::str("BENCH"));
        }
    }
    kx::TTRANS("");
    return n;
}

void runVouchers(benchmark::State& state, bool deferral) {
    std::string why;
    if (!demoFirm(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    openVoucherSet();
    const int64_t total = state.range(0);
    const bool was = xb::dbf::setSyncDeferral(deferral);
    const xb::DiskSyncCounts before = xb::diskSyncCounts();
    for (auto _ : state) {
        int64_t done = 0;
        const int64_t perDate = (total + kVoucherDates - 1) / kVoucherDates;
        for (int d = 0; d < kVoucherDates && done < total; ++d)
            done += postDate(d, done, std::min(perDate, total - done));
    }
    xb::dbf::setSyncDeferral(was);
    const xb::DiskSyncCounts after = xb::diskSyncCounts();
    state.counters["lines/s"] =
        benchmark::Counter(double(total) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["file syncs"] = double(after.files - before.files);
    state.counters["fs syncs"] = double(after.fileSystems - before.fileSystems);
    if (xb::dbSelectArea(std::string_view("TRANS"))) state.counters["trans rows"] = double(xb::lastRec());
    xb::dbCloseAll();
}

// 100,000 voucher lines, each TTRANS call syncing the disk once at its end.
void BM_TTRANS_SyncEachCall(benchmark::State& state) { runVouchers(state, true); }
BENCHMARK(BM_TTRANS_SyncEachCall)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The same posting with every commit syncing its files (fewer lines: the figure is the rate).
void BM_TTRANS_SyncEachCommit(benchmark::State& state) { runVouchers(state, false); }
BENCHMARK(BM_TTRANS_SyncEachCommit)->Arg(2000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
