// Whole files and tables as text at the sizes the modules meet: the lines of a 20 MB text file,
// and a table of 100,000 rows serialised and rebuilt. Targets: the lines under 0.2 s, each way of
// the table under 1 s.
//
// The files live in a temporary folder mapped as drive C: (in memory where /dev/shm exists).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/fileutil.h"
#include "runtime/dbf/dbf.h"
#include "runtime/runtime.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRows = 100000;

// The folder lives until the program ends (the exit handler removes it).
const fs::path& folder() {
    static const fs::path* dir = [] {
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        auto* d = new fs::path(base / ("kx_fileutil_bench_" + std::to_string(::getpid())));
        fs::create_directories(*d);
        xb::initRuntime();
        xb::setDriveMapping('C', *d);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(folder(), ec);
        });
        return d;
    }();
    return *dir;
}

void linesOfATwentyMegabyteFile(benchmark::State& state) {
    const fs::path file = folder() / "big.txt";
    {
        std::ofstream out(file, std::ios::binary);
        const std::string line = std::string(98, 'x') + "\r\n";
        for (int i = 0; i < 20 * 1024 * 1024 / 100; ++i) out << line;
    }
    size_t lines = 0;
    for (auto _ : state) {
        lines = kx::AREADFILE("C:\\BIG.TXT").size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(linesOfATwentyMegabyteFile)->Unit(benchmark::kMillisecond);

void makeRows() {
    static bool made = false;
    if (made) return;
    made = true;
    folder();
    xb::dbCreate("C:\\ROWS", {{"CODE", 'C', 10, 0}, {"QTY", 'N', 12, 3}, {"ON", 'D', 8, 0}, {"OK", 'L', 1, 0}});
    xb::dbUseArea(true, "C:\\ROWS", "ROWS", 0);
    const int32_t day = xb::ctod("01/04/24");
    for (int i = 0; i < kRows; ++i) {
        xb::dbAppend();
        xb::fieldPut(1, xb::Value::str("C" + std::to_string(i)));
        xb::fieldPut(2, xb::Value::num(i * 1.25));
        xb::fieldPut(3, xb::Value::date(day + i % 365));
        xb::fieldPut(4, xb::Value::logic(i % 2 == 0));
    }
    xb::dbCommit();
    xb::dbCloseArea();
}

void tableToText(benchmark::State& state) {
    makeRows();
    for (auto _ : state) benchmark::DoNotOptimize(kx::DBFTOSTR("C:\\ROWS"));
}
BENCHMARK(tableToText)->Unit(benchmark::kMillisecond);

void textToTable(benchmark::State& state) {
    makeRows();
    const std::string text = kx::DBFTOSTR("C:\\ROWS");
    for (auto _ : state) {
        std::string e1, e2;
        benchmark::DoNotOptimize(kx::STRTODBF("C:\\COPY", text, &e1, &e2));
    }
}
BENCHMARK(textToTable)->Unit(benchmark::kMillisecond);

}  // namespace
