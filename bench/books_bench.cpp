// The day book of a year of 100,000 sale bills and 50,000 vouchers over 365 days, each day's rows
// written to a disk file, against one plain pass over the same tables in the same run (target:
// under 3 times the pass); and the outstanding list of 10,000 parties with age slabs (target under
// 2 s).
//
// The tables are made from the data dictionary in a temporary folder mapped as drive C: (in memory
// where /dev/shm exists), shared as on a LAN.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "bench/dictionary_tables.h"
#include "core/libstate.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "reports/books.h"
#include "reports/outstanding.h"
#include "reports/procs.h"
#include "runtime/dbf/dbf.h"
#include "runtime/runtime.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/value/settings.h"
#include "runtime/vars/memvar.h"

namespace {

using xb::Value;

// Bills and vouchers cycle through the 10,000 parties by their index, so each party gets 10 bills
// and 5 vouchers.
constexpr int kBills = 100000, kVouchers = 50000, kParties = 10000;

// The folder of the temporary drive. It stays empty until the first setUp, and a non-empty value
// makes later calls return at once, so the tables are built once per process.
char gDir[80];

// The index wraps modulo 10,000, so party(12345) gives "S2345".
std::string party(int i) {
    char c[8];
    std::snprintf(c, sizeof c, "S%04d", i % 10000);
    return c;
}

// Gives a seven-digit zero-padded key, for example key7(42) gives "0000042". The 8-byte buffer
// holds the seven digits and the terminator.
std::string key7(int i) {
    char c[8];
    std::snprintf(c, sizeof c, "%07d", i);
    return c;
}

// Offsets 0 to 364 from this start reach 31 March 2025, the DATE2 of the period, so i % 365 covers
// each day exactly once.
const int32_t kStart = xb::dateEncode(2024, 4, 1);

void setUp() {
    if (gDir[0]) return;
    // The runtime and the report procedures are set up before the drive is mapped and the
    // run-state variables are declared.
    xb::initRuntime();
    kx::registerReportsProcs();
    benchtables::tempDrive(gDir, "books_bench");
    kx::declareRunState();
    kx::declareMainRunState();
    kx::declareLibRunState();
    kx::declareFirmRunState();
    xb::settings().deleted = true;
    xb::assignMemvar("XDI", Value::str("C:"));
    xb::assignMemvar("CCH1", Value::str("s"));
    xb::Var("REFLAG").setPublic(Value::str("x"));
    kx::rs::DATE1.set(Value::date(kStart));
    kx::rs::DATE2.set(Value::date(xb::dateEncode(2025, 3, 31)));
    kx::rs::M_BS.set(Value::str("A"));
    for (const char* t : {"area", "sysfirm", "customer", "nara", "nara1", "pbtemp", "pbills"})
        benchtables::makeTable(t);
    benchtables::filled("master", [] {
        // GP1 is "1" only for codes beginning "A0", which here is A0001 alone.
        for (const char* c : {"ACASH", "A0001", "G0002", "T0002", "T0003", "E0001", "EZ100"})
            benchtables::append({{"MCE", Value::str(c)},
                                 {"MNE", Value::str(std::string("HEAD ") + c)},
                                 {"GP1", Value::str(c[0] == 'A' && c[1] == '0' ? "1" : "")}});
        for (int i = 0; i < kParties; ++i)
            benchtables::append({{"MCE", Value::str(party(i))}, {"MNE", Value::str("PARTY " + party(i))}});
    });
    benchtables::filled("btemp", [] {
        // Bill i falls on day i % 365 for party(i), with BCE "1" for every third bill. Its total
        // of 1,180 matches its single line below: 1,000 plus two taxes of 90.
        for (int i = 0; i < kBills; ++i)
            benchtables::append({{"BBN", Value::str(key7(i + 1))},
                                 {"BTI", Value::str("A")},
                                 {"BNK", Value::num(i + 1)},
                                 {"BDE", Value::str(xb::dateToDtos(kStart + i % 365))},
                                 {"BSC", Value::str(party(i))},
                                 {"BCE", Value::str(i % 3 ? "0" : "1")},
                                 {"BTOT", Value::num(1180, 2)}});
    });
    benchtables::filled("bills", [] {
        for (int i = 0; i < kBills; ++i)
            benchtables::append({{"BBN", Value::str(key7(i + 1))},
                                 {"ENT", Value::str("001")},
                                 {"BGC", Value::str("G0002")},
                                 {"BAT", Value::num(1000, 2)},
                                 {"BTC", Value::str("T0002")},
                                 {"BAX", Value::num(90, 2)},
                                 {"BTC1", Value::str("T0003")},
                                 {"BAX1", Value::num(90, 2)}});
    });
    benchtables::filled("trans", [] {
        // Every voucher posts 500 to its party. Odd-numbered ones add a second posting of -500 to
        // E0001, so only those have two rows.
        for (int i = 0; i < kVouchers; ++i) {
            const std::string d = xb::dateToDtos(kStart + i % 365), tvr = "V" + key7(i + 1);
            benchtables::append({{"TVR", Value::str(tvr)},
                                 {"ENT", Value::str("001")},
                                 {"TDE", Value::str(d)},
                                 {"TCE", Value::str(party(i))},
                                 {"TAT", Value::num(500, 2)},
                                 {"TTE1", Value::str("1")},
                                 {"VTYPE", Value::str("1")},
                                 {"VNO", Value::num(i + 1)}});
            if (i % 2)
                benchtables::append({{"TVR", Value::str(tvr)},
                                     {"ENT", Value::str("002")},
                                     {"TDE", Value::str(d)},
                                     {"TCE", Value::str("E0001")},
                                     {"TAT", Value::num(-500, 2)},
                                     {"TTE1", Value::str(" ")},
                                     {"VTYPE", Value::str("1")},
                                     {"VNO", Value::num(i + 1)}});
        }
    });
    // Each party: a bill every 18 days (20 in the year) and a receipt in between, with month totals.
    std::map<std::pair<std::string, std::string>, std::pair<double, double>> months;
    benchtables::filled("cash1", [&] {
        for (int i = 0; i < kParties; ++i)
            for (int d = i % 18; d < 365; d += 18) {
                const std::string date = xb::dateToDtos(kStart + d);
                // A credit of 400 falls only on days divisible by 36. For example, a party with i
                // % 18 == 0 gets it on days 0, 36, 72 and so on, and every other row has a credit
                // of 0.
                const double dr = 700, cr = d % 36 ? 0 : 400;
                benchtables::append({{"CTE", Value::str("0")},
                                     {"CDE", Value::str(party(i))},
                                     {"DTE", Value::str(date)},
                                     {"DRAT", Value::num(dr, 2)},
                                     {"CRAT", Value::num(cr, 2)}});
                // The key is the party and "yyyymm", the first six characters of the date, and it
                // accumulates that month's debit and credit.
                auto& m = months[{party(i), date.substr(0, 6)}];
                m.first += dr;
                m.second += cr;
            }
    });
    benchtables::filled("cash2", [&] {
        // The map is ordered by party and then month, so cash2 gets one row per party-month in
        // that order, with a DTE of six characters.
        for (const auto& [key, v] : months)
            benchtables::append({{"CTE", Value::str("0")},
                                 {"CDE", Value::str(key.first)},
                                 {"DTE", Value::str(key.second)},
                                 {"DRAT", Value::num(v.first, 2)},
                                 {"CRAT", Value::num(v.second, 2)}});
    });
    // Everything is committed and unlocked before any benchmark reads the tables.
    xb::dbCommitAll();
    xb::dbUnlockAll();
}

// One plain pass: every row of the vouchers, the bills and their lines read once.
void BM_PlainPass(benchmark::State& st) {
    setUp();
    for (auto _ : st) {
        double sum = 0;
        for (const char* t : {"TRANS", "BTEMP", "BILLS"}) {
            xb::dbSelectArea(std::string_view(t));
            xb::dbSetOrder(1);
            // Every row of each table is read once by its first index. Counting string first
            // fields, kept alive by DoNotOptimize, stops the reads from being dropped.
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) sum += xb::fieldGet(1).isStr() ? 1 : 0;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond)->Iterations(3);

// The day book of the year, every day's rows written to a disk file.
void BM_DayBookYear(benchmark::State& st) {
    setUp();
    for (auto _ : st) {
        kx::books::Options o;
        o.from = "20240401";
        o.to = "20250331";
        o.book = kx::books::Book::Day;
        kx::books::Books b(o);
        // prepare returns an empty string when it is ready. Any other result aborts, since no day
        // book could be timed.
        if (!b.prepare().empty()) std::abort();
        std::FILE* f = std::fopen((std::string(gDir) + "/daybook.txt").c_str(), "w");
        kx::books::Day d;
        int days = 0;
        while (b.next(d)) {
            ++days;
            // The text is padded or cut to 50 characters, and the amount is printed 13 wide with
            // two decimals.
            for (const kx::books::Row& r : d.rows) std::fprintf(f, "%-50.50s %13.2f\n", r.text.c_str(), r.amount);
        }
        std::fclose(f);
        // The data puts vouchers and bills on every day of the period, so fewer or more than 365
        // days means the book went wrong.
        if (days != 365) std::abort();
    }
}
BENCHMARK(BM_DayBookYear)->Unit(benchmark::kMillisecond)->Iterations(3);

// The outstanding list of 10,000 parties as on the year end with age slabs.
void BM_Outstanding(benchmark::State& st) {
    setUp();
    for (auto _ : st) {
        kx::outstanding::Options o;
        o.debitDate = o.creditDate = "20250331";
        o.ageWise = true;
        o.priorities = {0, 0, 0, 0, 0, 1, 0, 0, 0};
        const auto rows = kx::outstanding::build(o);
        // One row per party is expected. This check also ensures that rows.front() exists.
        if (rows.size() != size_t(kParties)) std::abort();
        benchmark::DoNotOptimize(rows.front().balance);
    }
}
BENCHMARK(BM_Outstanding)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
