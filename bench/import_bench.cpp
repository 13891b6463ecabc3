// Speed of the statement import: 100,000 statement lines read and split once, against the same
// lines loaded as an import's main rows with the demo mapping's cells evaluated on each (the
// voucher import's work before posting). The second should stay within ten times the first.
//
// And the voucher import whole (Back office, Vouchers > C "B.Import Ledger."): statement rows of
// the demo's format "B" imported against A0001 on the demo firm, each row a voucher through the
// import log, beside its saving floor: the same vouchers saved one by one through the voucher save
// routine (the entry's buffer trans2 and postNewVoucher), disk syncs on. Its time is the import's;
// floor_s is the floor's and ratio the import's over it, which should stay within 2.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "accounts/vouchers.h"
#include "backoffice/imports.h"
#include "backoffice/vou_imp.h"
#include "bench/demo_firm.h"
#include "billing/spotpay.h"
#include "core/csv.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "masters/owntables.h"
#include "runtime/dbf/dbf.h"
#include "runtime/runtime.h"
#include "runtime/value/dates.h"
#include "select/ledger.h"

namespace {

constexpr size_t kLines = 100000;

const std::string& importBenchFile() {
    static const std::string file = [] {
        const std::filesystem::path p =
            std::filesystem::temp_directory_path() / ("kx_import_bench_" + std::to_string(::getpid()) + ".csv");
        std::ofstream out(p, std::ios::binary);
        out << "Date,Narration,Cheque,Withdrawal,Deposit,Account\r\n";
        for (size_t i = 0; i < kLines; ++i) {
            const int day = int(i % 28) + 1;
            out << (day < 10 ? "0" : "") << day << "/01/2027,\"NEFT SHREE GANESH, INV " << i << "\","
                << (i % 3 == 0 ? std::to_string(100000 + i) : std::string()) << ","
                << (i % 2 ? std::to_string(i % 9000) + ".70" : std::string()) << ","
                << (i % 2 ? std::string() : std::to_string(i % 7000) + ".00") << ",S000" << (i % 9 + 1) << "\r\n";
        }
        return p.string();
    }();
    return file;
}

std::string importBenchText() {
    std::ifstream in(importBenchFile(), std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void BM_ReadAndSplitOnce(benchmark::State& state) {
    importBenchFile();
    for (auto _ : state) {
        std::vector<std::string> lines;
        size_t tooLong = 0;
        kx::importLines(importBenchText(), lines, tooLong);
        std::vector<std::string> cells;
        size_t n = 0;
        for (const std::string& l : lines) {
            kx::splitCsvLine(l, cells);
            n += cells.size();
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ReadAndSplitOnce)->Unit(benchmark::kMillisecond);

void BM_LoadAndEvaluateTheDemoCells(benchmark::State& state) {
    xb::initRuntime();
    importBenchFile();
    kx::ImportFormat f;
    f.letter = "B";
    f.posting = true;
    f.recType = ",!2";
    f.firstRow = 2;
    kx::ImportMapping m;
    const std::pair<size_t, const char*> cells[] = {{0, "1~~~~D2"}, {2, "3"}, {3, "2"}, {6, "4"}, {7, "5"}, {8, "6"}};
    std::vector<std::pair<kx::CellExpr, bool>> compiled;
    for (const auto& [i, text] : cells) {
        m.cells[i] = text;
        kx::CellExpr e;
        std::string error;
        e.compile(text, error);
        compiled.emplace_back(e, i == 6 || i == 7);
    }
    for (auto _ : state) {
        kx::ImportRows rows;
        kx::loadImport(f, m, importBenchFile(), rows);
        double total = 0;
        xb::Value v;
        std::string error;
        for (size_t r = 0; r < rows.tables[0].size(); ++r)
            for (const auto& [e, numeric] : compiled) {
                e.value(rows, r, numeric, v, error);
                if (numeric) total += v.n();
            }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_LoadAndEvaluateTheDemoCells)->Unit(benchmark::kMillisecond);

// Statement row i of the firm's year: a day of its last quarter, a deposit or a withdrawal,
// against a customer, a supplier or an expense.
struct StatementRow {
    std::string date, text;  // yyyymmdd
    double amount = 0;       // deposits positive
    const char* counter = "";
};

StatementRow statementRow(size_t i) {
    static const char* const kCounters[] = {"S0001", "C0001", "E0004"};
    const std::string year = xb::dateToDtos(kx::rs::DATE2.value().j()).substr(0, 4);
    char day[16];
    std::snprintf(day, sizeof day, "%s%02d%02d", year.c_str(), int(i / 28 % 3) + 1, int(i % 28) + 1);
    StatementRow r;
    r.date = day;
    r.text = "ROW " + std::to_string(i);
    r.amount = i % 2 ? -(100.5 + double(i % 900)) : 200.0 + double(i % 700);
    r.counter = kCounters[i % 3];
    return r;
}

// The statement of rows rows in the demo format's columns, a file of its own for each run (its
// rows new to the import log).
std::string statementFile(size_t rows, int run) {
    const std::filesystem::path p =
        std::filesystem::temp_directory_path() /
        ("kx_import_vouchers_" + std::to_string(::getpid()) + "_" + std::to_string(run) + ".csv");
    std::ofstream out(p, std::ios::binary);
    out << "Date,Narration,Cheque,Withdrawal,Deposit,Account\r\n";
    char amount[32];
    for (size_t i = 0; i < rows; ++i) {
        const StatementRow r = statementRow(i);
        std::snprintf(amount, sizeof amount, "%.2f", r.amount < 0 ? -r.amount : r.amount);
        out << r.date.substr(6, 2) << "/" << r.date.substr(4, 2) << "/" << r.date.substr(0, 4) << "," << r.text << ",,"
            << (r.amount < 0 ? amount : "") << "," << (r.amount < 0 ? "" : amount) << "," << r.counter << "\r\n";
    }
    return p.string();
}

// The floor: the vouchers of the rows saved one by one as the voucher entry saves them.
void saveVouchers(size_t rows) {
    kx::OwnTables own;
    kx::openAccountTables(own);
    const kx::ledger::BooksOpen books(true);
    for (size_t i = 0; i < rows; ++i) {
        const StatementRow r = statementRow(i);
        kx::emptyBuffer("trans2");
        xb::dbSelectArea(std::string_view("trans2"));
        for (const auto& [ent, account, amount] :
             {std::tuple{"001", "A0001", r.amount}, std::tuple{"002", r.counter, -r.amount}}) {
            xb::dbAppend();
            for (const auto& [f, v] : {std::pair{"ENT", xb::Value::str(ent)},
                                       {"TCE", xb::Value::str(account)},
                                       {"TAT", xb::Value::num(amount, 2)},
                                       {"TTE", xb::Value::str("0")},
                                       {"TTE1", xb::Value::str("0")},
                                       {"TDE", xb::Value::str(r.date)},
                                       {"DES", xb::Value::str(r.text)},
                                       {"VTYPE", xb::Value::str("A")}})
                xb::fieldPut(f, v);
            xb::dbCommit();
        }
        if (kx::postNewVoucher(r.date, "A").empty())
            throw std::runtime_error("voucher " + std::to_string(i) + " not saved");
    }
    kx::emptyBuffer("trans2");
}

void BM_ImportAgainstSaving(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const auto since = [](Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); };
    std::string why;
    if (!kxbench::demoFirm(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    kx::ImportFormat format;
    kx::ImportMapping mapping;
    if (!kx::readImportFormat("B", format) || !kx::readMapping(kx::mappingKey(format, "16"), mapping)) {
        state.SkipWithError("the demo's import format B is missing");
        return;
    }
    const size_t rows = size_t(state.range(0));
    double floor = 0, import = 0;
    int run = 0;
    for (auto _ : state) {
        const std::string file = statementFile(rows, run++);
        auto t = Clock::now();
        saveVouchers(rows);
        floor = since(t);
        t = Clock::now();
        const kx::VoucherImport r = kx::importVouchers(format, mapping, file, "A0001", "A");
        import = since(t);
        std::filesystem::remove(file);
        if (r.imported != rows) {
            state.SkipWithError(("imported " + std::to_string(r.imported) + " of " + std::to_string(rows) + ": " +
                                 (r.refusal.empty() && !r.refused.empty() ? r.refused.front().second : r.refusal))
                                    .c_str());
            return;
        }
        state.SetIterationTime(import);
    }
    state.counters["floor_s"] = floor;
    state.counters["ratio"] = floor > 0 ? import / floor : 0;
}
// The rows of the import (KX_IMPORT_BENCH_ROWS for another count, e.g. a year's 20,000).
int64_t importRows() {
    const char* n = std::getenv("KX_IMPORT_BENCH_ROWS");
    return n && std::atol(n) > 0 ? int64_t(std::atol(n)) : 2000;
}
BENCHMARK(BM_ImportAgainstSaving)->Arg(importRows())->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
