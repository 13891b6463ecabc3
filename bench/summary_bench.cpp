// The goods-head summary over 100,000 bills of one month on the demo firm, each of five lines and
// four bottom rows spread over its lines, against one plain pass over the same bill headers, lines
// and bottom rows (target: the summary's gathering under three times the plain pass).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/fields.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "reports/register.h"
#include "reports/summary.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"

#include "demo_firm.h"

namespace {

using xb::Value;
// Reads KX_BENCH_BILLS and uses it only when atoi gives a positive number; unset, zero, negative
// or non-numeric values fall back to 100,000 bills.
int bills() {
    const char* n = std::getenv("KX_BENCH_BILLS");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 100000;
}
// Fixed once during static initialisation, so the environment variable must be set before the
// program starts.
const int kBills = bills();

// The first four characters of DATE1 as yyyymmdd, e.g. "2024" for a year starting in 2024; the
// fill and both passes build May dates from it.
std::string year() { return xb::dateToDtos(kx::rs::DATE1.value().j()).substr(0, 4); }

// Fills the firm's bill tables (written without their indexes, which are then rebuilt); once.
bool prepare(std::string& why) {
    // 0 means not tried, 1 filled, 2 failed; it is set to 2 before any work, so a failure partway
    // is never retried and later calls return false.
    static int state = 0;
    if (state) return state == 1;
    state = 2;
    if (!kxbench::demoFirm(why)) return false;
    const std::string x = xb::alltrim(kx::rs::XDI.text());
    struct Table {
        const char* name;
        std::vector<const char*> indexes;
    };
    for (const Table& t : {Table{"btemp", {"bde", "bbn1", "bsc"}}, Table{"bills", {"bbn", "bic"}},
                           Table{"nara1", {"nara1", "nara2", "nara2a"}}}) {
        // Closes a table that is already open so it is reopened below without its indexes, and the
        // appends do not update them row by row.
        if (const int a = xb::areaOf(t.name)) {
            xb::dbSelectArea(a);
            xb::dbCloseArea();
        }
        xb::dbSelectArea(0);
        if (!xb::dbUseArea(true, x + "\\" + t.name, t.name, 0)) {
            why = std::string("cannot open ") + t.name;
            return false;
        }
        const std::string table = t.name;
        for (int n = 1; n <= kBills; ++n) {
            char key[16], bde[16];
            std::snprintf(key, sizeof key, "%07d", n);
            // Spreads bills evenly over May 1 to 28: day = 1 + (n-1)*28/kBills, so with 100,000
            // bills n=1 gives "01" and n=100,000 gives 1 + 27 = "28", all inside the 0501 to 0531
            // range read later.
            std::snprintf(bde, sizeof bde, "%s05%02d", year().c_str(), 1 + (n - 1) * 28 / kBills);
            if (table == "btemp") {
                xb::dbAppend();
                xb::fieldPut("BBN", Value::str(key));
                xb::fieldPut("BTI", Value::str("A"));
                xb::fieldPut("BNK", Value::num(n));
                xb::fieldPut("BDE", Value::str(bde));
                xb::fieldPut("BSC", Value::str(n % 3 ? "S0001" : "S0002"));
                xb::fieldPut("BCE", Value::str("0"));
                xb::fieldPut("BTOT", Value::num(5600, 2));
            } else if (table == "bills") {
                // Line l has quantity l+1 at rate 100, amount 100(l+1) and CGST and SGST of 9(l+1)
                // each, so a bill's five lines add 1,500 + 135 + 135 = 1,770.
                for (int l = 0; l < 5; ++l) {
                    xb::dbAppend();
                    xb::fieldPut("BBN", Value::str(key));
                    xb::fieldPut("ENT", Value::str("00" + std::to_string(l + 1)));
                    xb::fieldPut("BIC", Value::str(l % 2 ? "00004" : "00003"));
                    xb::fieldPut("BGC", Value::str(l % 2 ? "G0001" : "G0002"));
                    xb::fieldPut("BDE", Value::str(bde));
                    xb::fieldPut("BQY", Value::num(l + 1, 3));
                    xb::fieldPut("BPE", Value::num(100, 6));
                    xb::fieldPut("BAT", Value::num(100 * (l + 1), 2));
                    xb::fieldPut("CGST", Value::num(9 * (l + 1), 2));
                    xb::fieldPut("SGST", Value::num(9 * (l + 1), 2));
                }
            } else {
                // Four bottom rows keyed "s" + the bill key, with BDC "3A" to "3D" and BNET 25,
                // 50, 75 and 100 (250 a bill).
                for (int r = 0; r < 4; ++r) {
                    xb::dbAppend();
                    xb::fieldPut("BBN", Value::str(std::string("s") + key));
                    xb::fieldPut("BDC", Value::str(std::string("3") + "ABCD"[r]));
                    xb::fieldPut("BGC", Value::str("E0001"));
                    xb::fieldPut("BOA", Value::str(std::string(10, ' ') + (r % 2 ? "1" : "0") + "0"));
                    xb::fieldPut("BNET", Value::num(25 * (r + 1), 2));
                }
            }
        }
        // Indexes are attached only after all rows are in and rebuilt once by dbReindex.
        for (const char* i : t.indexes) xb::dbSetIndex(x + "\\" + i);
        xb::dbReindex();
        xb::dbCloseArea();
    }
    // Success is recorded only after all three tables are filled and reindexed.
    state = 1;
    return true;
}

// One pass over the month's bill headers, their lines and their bottom rows, adding their amounts.
void PlainPass(benchmark::State& state) {
    std::string why;
    if (!prepare(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    kx::reg::RegisterTables tables(false);
    double total = 0;
    for (auto _ : state) {
        total = 0;
        xb::dbSelectArea(std::string_view("btemp"));
        // Headers are read in date order from the first one at or after May 1 until BDE passes May
        // 31.
        xb::ordSetFocus("bde");
        for (xb::dbSeek(Value::str(year() + "0501"), 1); !xb::eof() && kx::ftext("BDE") <= year() + "0531";
             xb::dbSkip()) {
            // The bill key is copied before switching areas, because ftext reads the selected
            // table.
            const std::string bbn = kx::ftext("BBN");
            xb::dbSelectArea(std::string_view("bills"));
            xb::dbSetOrder(1);
            for (xb::dbSeek(Value::str(bbn), 1); !xb::eof() && kx::ftext("BBN") == bbn; xb::dbSkip())
                total += kx::fnum("BAT") + kx::fnum("CGST") + kx::fnum("SGST");
            xb::dbSelectArea(std::string_view("nara1"));
            xb::dbSetOrder(1);
            // A 9-character key: "s", the 7-digit bill number, then "3", matched against the first
            // 9 characters of BBN + BDC, so only bottom rows whose BDC starts with "3" are added.
            const std::string key = "s" + bbn + "3";
            for (xb::dbSeek(Value::str(key), 1); !xb::eof() && xb::left(kx::ftext("BBN") + kx::ftext("BDC"), 9) == key;
                 xb::dbSkip())
                total += kx::fnum("BNET");
            // Reselects the headers so that dbSkip moves to the next header rather than the bottom
            // rows.
            xb::dbSelectArea(std::string_view("btemp"));
        }
    }
    // Holds the last iteration's sum; when every row is found, each bill adds 1,770 + 250 = 2,020,
    // so 100,000 bills give 202,000,000.
    state.counters["total"] = total;
}
BENCHMARK(PlainPass)->Unit(benchmark::kMillisecond)->Iterations(1);

void GoodsHeadSummary(benchmark::State& state) {
    std::string why;
    if (!prepare(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    kx::reg::RegisterTables tables(false);
    size_t rows = 0;
    for (auto _ : state) {
        // Same May range as PlainPass, with purchases and vouchers off and sales charges on, so
        // both runs cover headers, lines and bottom rows of the same month.
        kx::sum::Options o;
        o.head = '0';
        o.line = '2';
        o.from = year() + "0501";
        o.to = year() + "0531";
        o.wantPurchases = o.wantVouchers = false;
        o.salesCharges = true;
        rows = kx::sum::gather(o);
    }
    // Closed only after the timed loop, so closing is not counted in the measurement.
    kx::sum::closeWorkTables();
    state.counters["rows"] = double(rows);
}
BENCHMARK(GoodsHeadSummary)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
