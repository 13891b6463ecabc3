// The print-format engine: a detail section of six variables printed 100,000 times to a print
// file (aim: under 1 s), and a print file of 1,000 pages rendered to PDF (aim: under 3 s).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/dates_text.h"
#include "print/pdf.h"
#include "print/section.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/runtime.h"
#include "runtime/sys/paths.h"
#include "runtime/value/settings.h"
#include "runtime/vars/memvar.h"
#include "system/system.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;

fs::path scratch(const char* name) {
    const fs::path dir = fs::temp_directory_path() / ("kx_print_bench_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// chforms and cvftemp with the fields the section printer reads, and a detail section D of
// format 002A: two lines over six variables, one of them joined and filled.
void makeFormat() {
    xb::dbCreate("C:\\chforms", {{"NN", 'C', 5, 0},
                                 {"SEQ", 'N', 4, 0},
                                 {"NR", 'N', 2, 0},
                                 {"NC", 'N', 9, 4},
                                 {"ND1", 'C', 70, 0},
                                 {"NSIZE", 'N', 3, 0},
                                 {"CHAR", 'C', 1, 0},
                                 {"NZERO1", 'C', 30, 0},
                                 {"FVX2", 'C', 10, 0}});
    xb::dbUseArea(true, "C:\\chforms", "chforms", 0);
    xb::dbCreateIndex("C:\\chforms", "NN+STR(1000+SEQ,4)");
    const struct {
        int seq, nr;
        const char* nd1;
        int nsize;
    } lines[] = {{5, 1, "D001+' '+D002+' '+D003", 0}, {10, 0, "D004", 2}, {15, 1, "D005+D006", 0}};
    for (const auto& l : lines) {
        xb::dbAppend();
        xb::fieldPut("NN", Value::str("002AD"));
        xb::fieldPut("SEQ", Value::num(l.seq));
        xb::fieldPut("NR", Value::num(l.nr));
        xb::fieldPut("ND1", Value::str(l.nd1));
        xb::fieldPut("NSIZE", Value::num(l.nsize));
        xb::fieldPut("CHAR", Value::str("-"));
    }
    xb::dbCreate("C:\\cvftemp", {{"FNO", 'C', 5, 0},
                                 {"FVN", 'C', 4, 0},
                                 {"FVT", 'C', 1, 0},
                                 {"FVS", 'N', 3, 0},
                                 {"FVD", 'N', 1, 0},
                                 {"FVX", 'C', 40, 0},
                                 {"FVX2", 'C', 10, 0},
                                 {"FVX3", 'C', 10, 0},
                                 {"FNO0", 'C', 1, 0}});
    xb::dbUseArea(true, "C:\\cvftemp", "cvftemp", 0);
    xb::dbCreateIndex("C:\\cvftemp", "FNO+FVN+FNO0");
    const struct {
        const char *fvn, *fvt;
        int fvs, fvd;
        const char* fvx;
    } vars[] = {{"D001", "C", 20, 0, "ITEM"},     {"D002", "N", 10, 3, "QTY"},        {"D003", "N", 10, 2, "RATE"},
                {"D004", "N", 12, 2, "QTY*RATE"}, {"D005", "C", -1, 0, "'HSN '+HSN"}, {"D006", "N", 6, 2, "TAX"}};
    for (const auto& v : vars) {
        xb::dbAppend();
        xb::fieldPut("FNO", Value::str("0021D"));
        xb::fieldPut("FVN", Value::str(v.fvn));
        xb::fieldPut("FVT", Value::str(v.fvt));
        xb::fieldPut("FVS", Value::num(v.fvs));
        xb::fieldPut("FVD", Value::num(v.fvd));
        xb::fieldPut("FVX", Value::str(v.fvx));
        xb::fieldPut("FNO0", Value::str("1"));
    }
    xb::dbCommit();
}

void BM_DetailSection100k(benchmark::State& state) {
    const fs::path dir = scratch("section");
    kx::registerSystemProcs();
    xb::setDriveMapping('C', dir);
    xb::settings().exclusive = true;
    makeFormat();
    kx::declarePrintRunState();
    kx::forgetSections();
    kx::prs::MFWD.set(Value::num(8));
    kx::prs::MFBR.set(Value::num(72));
    for (const char* n : {"ITEM", "HSN"}) xb::declarePublic(n, Value::str("X"));
    for (const char* n : {"QTY", "RATE", "TAX"}) xb::declarePublic(n, Value::num(0));
    for (auto _ : state) {
        xb::setPrinterTo("C:\\out.prn");
        xb::setConsole(false);
        xb::setPrint(true);
        double row = 0;
        for (int i = 0; i < 100000; ++i) {
            xb::assignMemvar("ITEM", Value::str("ITEM " + std::to_string(i % 97)));
            xb::assignMemvar("QTY", Value::num(i % 13 + 0.5, 3));
            xb::assignMemvar("RATE", Value::num(12.25, 2));
            xb::assignMemvar("TAX", Value::num(i % 3 ? 18 : 0, 2));
            xb::assignMemvar("HSN", Value::str("8471"));
            xb::setPrc(0, 0);
            kx::PHEAD0("002AD", row);
        }
        xb::closePrinterFiles();
    }
    xb::dbCloseAll();
    fs::remove_all(dir);
}
BENCHMARK(BM_DetailSection100k)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PdfOf1000Pages(benchmark::State& state) {
    const fs::path dir = scratch("pdf");
    std::string page =
        "\x1b"
        "CH";
    page += "\xda" + std::string(76, '\xc4') + "\xbf\r\n";
    for (int i = 0; i < 68; ++i) {
        std::string line = "\xb3 ITEM " + std::to_string(i) + " ";
        line.resize(60, ' ');
        line += "\x1bG  1234.50\x1bH    18.00 \xb3";
        page += line + "\r\n";
    }
    page += "\xc0" + std::string(76, '\xc4') + "\xd9\r\n\x0c";
    {
        std::ofstream out(dir / "big.prn", std::ios::binary);
        for (int p = 0; p < 1000; ++p) out << page;
    }
    for (auto _ : state) {
        const kx::PdfResult r = kx::renderPrintFileToPdf(dir / "big.prn", dir / "big.pdf");
        if (!r.ok || r.pages != 1000) state.SkipWithError(("rendering failed: " + r.error).c_str());
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_PdfOf1000Pages)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
