// Speed of the statement import: 100,000 statement lines read and split once, against the same
// lines loaded as an import's main rows with the demo mapping's cells evaluated on each (the
// voucher import's work before posting). The second should stay within ten times the first.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "backoffice/imports.h"
#include "core/csv.h"
#include "runtime/runtime.h"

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

}  // namespace
