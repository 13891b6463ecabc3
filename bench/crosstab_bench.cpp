// The cross-tab analysis of 500 dealers by 12 months over 200,000 sale lines (100,000 two-line
// bills spread over the year) beside one ordered read of the same lines (the headers by date, each
// bill's lines by key): the cross-tab should stay within three times the read.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "reports/analysis_crosstab.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"

#include "demo_firm.h"

namespace {

using xb::Value;
// 100,000 bills over 500 dealers is 200 bills per dealer.
constexpr int kBills = 100000, kDealers = 500;

// The first four characters of DATE1 as a date string, for example "2024".
std::string year() { return xb::dateToDtos(kx::rs::DATE1.value().j()).substr(0, 4); }

// Fills the firm's bill tables once (written without their indexes, which are then rebuilt).
bool prepare(std::string& why) {
    // 0 means not tried, 1 filled and 2 failed. The state is set to 2 before any work, so a
    // failure part way is never retried and later calls return false.
    static int state = 0;
    if (state) return state == 1;
    state = 2;
    if (!kxbench::demoFirm(why)) return false;
    const std::string x = xb::alltrim(kx::rs::XDI.text());
    const int y = std::stoi(year());
    for (const char* name : {"btemp", "bills"}) {
        // Any area the firm already holds on the table is closed. The table is then reopened in a
        // fresh area with a last argument of 0 and no index, so the appends do not maintain keys.
        if (const int a = xb::areaOf(name)) {
            xb::dbSelectArea(a);
            xb::dbCloseArea();
        }
        xb::dbSelectArea(0);
        if (!xb::dbUseArea(true, x + "\\" + name, name, 0)) {
            why = std::string("cannot open ") + name;
            return false;
        }
        const bool header = std::string(name) == "btemp";
        for (int n = 1; n <= kBills; ++n) {
            char key[16], party[8];
            std::snprintf(key, sizeof key, "%07d", n);
            // Dealer codes cycle with n: n=1 gives D0002 and n=500 gives D0001.
            std::snprintf(party, sizeof party, "D%04d", 1 + n % kDealers);
            // Twelve months from April, 28 days each.
            const int month = (n - 1) * 12 / kBills, day = 1 + n % 28;
            // Month 0 maps to April of y and month 9 maps to January of y+1, since (9+3)%12+1 = 1.
            const int32_t j = xb::dateEncode(month < 9 ? y : y + 1, (month + 3) % 12 + 1, day);
            if (header) {
                xb::dbAppend();
                xb::fieldPut("BBN", Value::str(key));
                xb::fieldPut("BDE", Value::str(xb::dateToDtos(j)));
                xb::fieldPut("BSC", Value::str(party));
                continue;
            }
            // Each bill gets two lines: quantity 2 worth 2500, and quantity 1 worth 450.
            for (int l = 0; l < 2; ++l) {
                xb::dbAppend();
                xb::fieldPut("BBN", Value::str(key));
                xb::fieldPut("ENT", Value::str(l ? "002" : "001"));
                xb::fieldPut("BIC", Value::str(l ? "00004" : "00003"));
                xb::fieldPut("BQY", Value::num(2 - l, 3));
                xb::fieldPut("BAT", Value::num(l ? 450 : 2500, 2));
            }
        }
        // The rows are all appended first, and then the header's bde index or the lines' bbn index
        // is attached and rebuilt once.
        xb::dbSetIndex(x + (header ? "\\bde" : "\\bbn"));
        xb::dbReindex();
        xb::dbCloseArea();
    }
    state = 1;
    return true;
}

// Dealers by months, by amount, from 1 April of DATE1's year to DATE2. WIND3B fills r.cols from
// the column dimension and that range.
kx::crosstab::Request request() {
    kx::crosstab::Request r;
    r.rowDim = kx::crosstab::Dealers;
    r.colDim = kx::crosstab::Months;
    r.from = year() + "0401";
    r.to = xb::dateToDtos(kx::rs::DATE2.value().j());
    r.measure = kx::crosstab::Measure::Amount;
    kx::crosstab::WIND3B(r.colDim, r.from, r.to, r.cols);
    return r;
}

// One ordered read: the headers of the period by date, each bill's lines by key, their fields read.
void OrderedRead(benchmark::State& state) {
    std::string why;
    if (!prepare(why)) return state.SkipWithError(why.c_str());
    const kx::crosstab::Request r = request();
    const std::string x = xb::alltrim(kx::rs::XDI.text());
    long lines = 0;
    for (auto _ : state) {
        lines = 0;
        double sum = 0;
        xb::dbSelectArea(0);
        // Both tables are opened and closed inside the timed loop, so the open cost counts too.
        xb::dbUseArea(true, x + "\\btemp", "RH", 1, true);
        xb::dbSetIndex(x + "\\bde");
        xb::dbSelectArea(0);
        xb::dbUseArea(true, x + "\\bills", "RL", 1, true);
        xb::dbSetIndex(x + "\\bbn");
        xb::dbSelectArea("RH");
        // Walks the headers by date from the first one found for r.from until a date passes r.to.
        // The trailing blanks are trimmed before comparing.
        for (xb::dbSeek(Value::str(r.from), 1); !xb::eof() && xb::rtrim(xb::fieldGet("BDE").s()) <= r.to;
             xb::dbSkip()) {
            const std::string key = xb::fieldGet("BBN").s(), party = xb::fieldGet("BSC").s();
            xb::dbSelectArea("RL");
            // The lines of a bill are read by key until BBN changes.
            for (xb::dbSeek(Value::str(key), 1); !xb::eof() && xb::fieldGet("BBN").s() == key; xb::dbSkip()) {
                // Three fields of each line are read and summed, so the cost of field access is
                // part of the read.
                sum += xb::fieldGet("BAT").n() + xb::fieldGet("BQY").n() + double(xb::fieldGet("BIC").s().size());
                ++lines;
            }
            xb::dbSelectArea("RH");
        }
        benchmark::DoNotOptimize(sum);
        xb::dbCloseArea();
        xb::dbSelectArea("RL");
        xb::dbCloseArea();
    }
    // The line count from the last iteration.
    state.counters["lines"] = double(lines);
}
BENCHMARK(OrderedRead)->Unit(benchmark::kMillisecond)->Iterations(1);

void CrossTab(benchmark::State& state) {
    std::string why;
    if (!prepare(why)) return state.SkipWithError(why.c_str());
    const kx::crosstab::Request r = request();
    size_t rows = 0, cols = 0;
    for (auto _ : state) {
        const kx::crosstab::Table t = kx::crosstab::build(r);
        rows = t.rows.size();
        cols = t.cols.size();
    }
    // Rows and columns of the last table built.
    state.counters["rows"] = double(rows);
    state.counters["columns"] = double(cols);
}
BENCHMARK(CrossTab)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
