// Posting runs on the demo firm, opened as kxeval --firm opens it on a LAN node (tables shared,
// every lock taken): the posting primitive RP1 alone, a million postings over 10,000 day keys
// (100 accounts on 100 dates) inside one deferred-sync scope with its final sync, and beside it a
// run whose every commit syncs the disk (fewer postings: the figure is the rate).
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

#include "billing/posting.h"
#include "core/firm_script.h"
#include "core/runstate_firm.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "system/system.h"

namespace {

namespace fs = std::filesystem;

constexpr int kAccounts = 100;
constexpr int kDates = 100;

// The demo tree, made once, with firm A open; false when it could not be made or opened.
bool demoFirm(std::string& why) {
    static int state = 0;  // 0 not tried, 1 open, 2 failed
    static std::string failure;
    if (state == 0) {
        state = 2;
        const fs::path base = fs::temp_directory_path() / ("kx_posting_bench_" + std::to_string(::getpid()));
        fs::remove_all(base);
        fs::create_directories(base);
        // The whole tree goes at exit, the firm's in-use entries with it.
        std::atexit(
            [] { fs::remove_all(fs::temp_directory_path() / ("kx_posting_bench_" + std::to_string(::getpid()))); });
        ::setenv("KX_SECRET_FILE", (base / "secret").c_str(), 1);
        const fs::path tree = base / "demo";
        const std::string cmd = "'" + std::string(KX_BINARY_DIR) + "/tools/dorvu' demo '" + tree.string() +
                                "' --data '" + (fs::path(KX_SOURCE_DIR) / "data").string() + "' >/dev/null 2>&1";
        const int st = std::system(cmd.c_str());
        if (!(WIFEXITED(st) && WEXITSTATUS(st) == 0)) {
            failure = "the demo tree was not made";
        } else {
            kx::registerSystemProcs();
            ::setenv("KX_DRIVE_C", tree.c_str(), 1);  // for the outside programs the opening runs
            xb::setDriveMapping('C', tree);
            xb::changeDosDir("C:\\KX");
            ::setenv("m_vl", "A", 1);
            ::setenv("l_n", "Y", 1);
            ::setenv("d_t", "Y", 1);
            ::setenv("ydi", "C:\\KX\\NODE1", 1);
            if (kx::openFirmForScript('A', failure)) state = 1;
        }
    }
    why = failure;
    return state == 1;
}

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

}  // namespace
