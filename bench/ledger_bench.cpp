// The ledger of one account with 100,000 entries (50,000 vouchers and 50,000 credit bills) built
// and its first page of lines made (target under 1.5 s), and the month summary of the same
// account (target under 0.1 s), and the built-in printed ledger of the same account into a disk
// file (target: under 1.5 times the build of the same run, build_ms and print_ms counted).
//
// The tables are made from the data dictionary in a temporary folder mapped as drive C: (in memory
// where /dev/shm exists), shared as on a LAN.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "bench/dictionary_tables.h"
#include "core/libstate.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "print/output.h"
#include "print/section.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/runtime.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/settings.h"
#include "runtime/vars/memvar.h"
#include "select/ledger.h"
#include "select/ledgerprint.h"
#include "select/pledger.h"
#include "select/procs.h"

namespace {

using xb::Value;

// Even entries become vouchers and odd entries become credit bills, so there are 50,000 of each.
constexpr int kEntries = 100000;

// gDir is also the run-once flag for setUp. It stays empty until mkdtemp fills it. The 80 bytes
// hold either template with its NUL.
char gDir[80];

using benchtables::makeTable;

// Appends one row to the table with the given alias. Nothing is committed here; setUp commits
// every table once at its end.
void append(const char* alias, std::initializer_list<std::pair<const char*, Value>> fields) {
    xb::dbSelectArea(std::string_view(alias));
    xb::dbAppend();
    for (const auto& [f, v] : fields) xb::fieldPut(f, v);
}

void setUp() {
    // Every benchmark calls setUp, but only the first call builds the tables.
    if (gDir[0]) return;
    xb::initRuntime();
    kx::registerSelectProcs();
    // mkdtemp replaces the XXXXXX in place with a unique name.
    std::strcpy(gDir, std::filesystem::is_directory("/dev/shm") ? "/dev/shm/kx_ledger_bench_XXXXXX"
                                                                : "/tmp/kx_ledger_bench_XXXXXX");
    if (!mkdtemp(gDir)) std::abort();
    xb::setDriveMapping('C', gDir);
    // The folder and everything in it are removed when the program exits.
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(gDir, ec);
    });
    kx::declareRunState();
    kx::declareMainRunState();
    kx::declareLibRunState();
    xb::settings().deleted = true;
    xb::assignMemvar("XDI", Value::str("C:"));
    xb::assignMemvar("REFLAG", Value::str("x"));
    kx::rs::DATE1.set(Value::date(xb::dateEncode(2024, 4, 1)));
    kx::rs::DATE2.set(Value::date(xb::dateEncode(2025, 3, 31)));
    for (const char* t : {"master", "trans", "btemp", "pbtemp", "cash1", "cash2", "nara"}) makeTable(t);
    // P0001 is the benchmarked account and starts with an opening of -1000. P0002 exists only to
    // take some bills away from it.
    append("master", {{"MCE", Value::str("P0001")}, {"MNE", Value::str("PARTY")}, {"MOB", Value::num(-1000, 2)}});
    append("master", {{"MCE", Value::str("P0002")}, {"MNE", Value::str("OTHER")}});
    const int32_t start = xb::dateEncode(2024, 4, 1);
    std::vector<double> dayNet(365, 0);
    char key[9];
    // i=0 gives voucher T0000001 on 20240401 for 500. i=1 gives bill 0000001, and because 1 % 10
    // == 1 it goes to P0002. Bills with i % 10 == 1 (10,000 of the 50,000) go to P0002, so P0001
    // gets 50,000 vouchers and 40,000 bills, 90,000 entries in all.
    for (int i = 0; i < kEntries; ++i) {
        const int day = i % 365;
        const std::string date = xb::dateToDtos(start + day);
        if (i % 2 == 0) {
            // The 9-byte key holds "T" plus seven digits plus NUL. i/2+1 is at most 50,000, which
            // fits.
            std::snprintf(key, sizeof key, "T%07d", i / 2 + 1);
            append("trans", {{"TVR", Value::str(key)},
                             {"ENT", Value::str("001")},
                             {"TCE", Value::str("P0001")},
                             {"TDE", Value::str(date)},
                             {"TTE", Value::str("0")},
                             {"TTE1", Value::str("1")},
                             {"TAT", Value::num(500, 2)}});
            // The day's net rises 500 per voucher and falls 700 per P0001 bill. P0002 bills leave
            // it unchanged.
            dayNet[size_t(day)] += 500;
        } else {
            std::snprintf(key, sizeof key, "%07d", i / 2 + 1);
            append("btemp", {{"BBN", Value::str(key)},
                             {"BTI", Value::str("A")},
                             {"BNK", Value::num(i / 2 + 1)},
                             {"BSC", Value::str(i % 10 == 1 ? "P0002" : "P0001")},
                             {"BDE", Value::str(date)},
                             {"BCE", Value::str("0")},
                             {"BTOT", Value::num(700, 2)}});
            if (i % 10 != 1) dayNet[size_t(day)] -= 700;
        }
    }
    // cash1 gets one row per day, with the net split into CRAT when positive or DRAT when
    // negative. cash2 gets one row per month, keyed by the first six characters of the date.
    std::map<std::string, double> months;
    for (int d = 0; d < 365; ++d) {
        const std::string date = xb::dateToDtos(start + d);
        const double n = dayNet[size_t(d)];
        append("cash1", {{"CTE", Value::str("0")},
                         {"CDE", Value::str("P0001")},
                         {"DTE", Value::str(date)},
                         {"CRAT", Value::num(n > 0 ? n : 0, 2)},
                         {"DRAT", Value::num(n < 0 ? -n : 0, 2)}});
        // 365 days from 20240401 end on 20250331, which covers twelve yyyymm keys. BM_MonthSummary
        // checks this.
        months[date.substr(0, 6)] += n;
    }
    for (const auto& [m, n] : months)
        append("cash2", {{"CTE", Value::str("0")},
                         {"CDE", Value::str("P0001")},
                         {"DTE", Value::str(m)},
                         {"CRAT", Value::num(n > 0 ? n : 0, 2)},
                         {"DRAT", Value::num(n < 0 ? -n : 0, 2)}});
    // All appended rows are committed and unlocked once, after every table is filled.
    xb::dbCommitAll();
    xb::dbUnlockAll();
}

void BM_LedgerBuildAndFirstPage(benchmark::State& st) {
    setUp();
    for (auto _ : st) {
        const kx::ledger::Ledger l = kx::ledger::build({"P0001"}, "20240401", "20250331");
        std::string page;
        // The page is at most the first 15 lines, each with its debit and credit formatted to 11
        // places with 2 decimals.
        for (size_t i = 0; i < 15 && i < l.lines.size(); ++i)
            page += l.lines[i].text + xb::strNum(l.lines[i].debit, 11, 2) + xb::strNum(l.lines[i].credit, 11, 2);
        benchmark::DoNotOptimize(page);
        // P0001 has 90,000 entries (see above), so fewer than 90,000 lines means the build lost
        // entries and the run aborts.
        if (l.lines.size() < 90000) std::abort();
    }
}
BENCHMARK(BM_LedgerBuildAndFirstPage)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MonthSummary(benchmark::State& st) {
    setUp();
    for (auto _ : st) {
        const kx::ledger::Summary s = kx::ledger::months("P0001");
        // The summary must have one row for each of the twelve months written to cash2.
        if (s.rows.size() != 12) std::abort();
        benchmark::DoNotOptimize(s.closing);
    }
}
BENCHMARK(BM_MonthSummary)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LedgerPrintToDisk(benchmark::State& st) {
    setUp();
    namespace rs = kx::rs;
    // The print run state is declared here, outside setUp, so the other benchmarks never see these
    // print settings.
    kx::declarePrintRunState();
    rs::PRNTYPE.set(Value::str("0"));
    rs::PCONTROL.set(Value::str("0"));
    rs::F_ASKPRN.set(Value::str("0"));
    rs::F_EDITOR.set(Value::str("0"));
    rs::TEARDN.set(Value::num(0));
    rs::TEARLN.set(Value::num(0));
    xb::declarePublic("NOEJECT", Value::logic(true));
    xb::declarePublic("MPGL", Value::num(12));
    rs::C_ZDI.set(Value::str("C:"));
    rs::YDI.set(Value::str("C:"));
    // A heading table without rows: the lines alone are timed.
    benchtables::makeEmptyHeadings();
    double buildMs = 0, printMs = 0;
    for (auto _ : st) {
        using Clock = std::chrono::steady_clock;
        const auto t0 = Clock::now();
        const kx::ledger::Ledger l = kx::ledger::build({"P0001"}, "20240401", "20250331");
        const auto t1 = Clock::now();
        // SCN1 and the file name are set before printing. After the print, the printer target is
        // emptied and SCN1 cleared, so every iteration starts in the same state.
        rs::SCN1.set(Value::logic(true));
        rs::MFNAME.set(Value::str("C:\\LEDGER.PRN"));
        kx::OPRINT("0");
        // If the work tables cannot be written or the print fails, the run aborts instead of
        // timing a partial run.
        if (!kx::ledger::writeWorkTables(l, "P0001") || !kx::ledger::PLEDGER("vcash", "PARTY")) std::abort();
        kx::OPRINT("1");
        xb::setPrinterTo("");
        rs::SCN1.set(Value::logic(false));
        const auto t2 = Clock::now();
        // Build time runs from t0 to t1. Print time runs from t1 to t2, which includes writing the
        // work tables.
        buildMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        printMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    st.counters["build_ms"] = buildMs / double(st.iterations());
    st.counters["print_ms"] = printMs / double(st.iterations());
    // Both totals cover the same iterations, so their ratio equals the ratio of the averages. The
    // target is under 1.5.
    st.counters["print_over_build"] = printMs / buildMs;
}
BENCHMARK(BM_LedgerPrintToDisk)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
