// The print-format engine: a detail section of six variables printed 100,000 times to a print
// file (aim: under 1 s), a print file of 1,000 pages rendered to PDF (aim: under 3 s), and the
// voucher checklist over 100,000 postings to a print file (aim: within twice the section printer's
// time of the same run).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "backoffice/checklist.h"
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

// Removes any folder left under the same process id and name before creating it afresh, so each
// benchmark starts on an empty folder that is then mapped as drive C:.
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
    // Three rows of section 002AD, appended in SEQ order 5, 10, 15; ND1 holds the expression
    // printed on that line, built from the variables defined in cvftemp below.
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
    // Each variable's key is FNO+FVN+FNO0, e.g. "0021D" + "D001" + "1" for the first row appended
    // below.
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
    // Must come before makeFormat, whose "C:\\" paths are resolved through this mapping into the
    // scratch folder.
    xb::setDriveMapping('C', dir);
    xb::settings().exclusive = true;
    makeFormat();
    kx::declarePrintRunState();
    kx::forgetSections();
    kx::prs::MFWD.set(Value::num(8));
    kx::prs::MFBR.set(Value::num(72));
    // Declared once, before the loop, so the cvftemp expressions find their variables; the loop
    // only assigns them new values.
    for (const char* n : {"ITEM", "HSN"}) xb::declarePublic(n, Value::str("X"));
    for (const char* n : {"QTY", "RATE", "TAX"}) xb::declarePublic(n, Value::num(0));
    for (auto _ : state) {
        // Output goes to the print file alone with the console off, so the figure is the section
        // printer and file writing, not the screen.
        xb::setPrinterTo("C:\\out.prn");
        xb::setConsole(false);
        xb::setPrint(true);
        double row = 0;
        // Values vary per row: ITEM cycles through 97 names, QTY runs 0.5 to 12.5 (i % 13 + 0.5),
        // and TAX is 0 whenever i is a multiple of 3, else 18.
        for (int i = 0; i < 100000; ++i) {
            xb::assignMemvar("ITEM", Value::str("ITEM " + std::to_string(i % 97)));
            xb::assignMemvar("QTY", Value::num(i % 13 + 0.5, 3));
            xb::assignMemvar("RATE", Value::num(12.25, 2));
            xb::assignMemvar("TAX", Value::num(i % 3 ? 18 : 0, 2));
            xb::assignMemvar("HSN", Value::str("8471"));
            // The print position goes back to 0,0 before every section, so each of the 100,000
            // rows starts from the same place.
            xb::setPrc(0, 0);
            kx::PHEAD0("002AD", row);
        }
        // Closed inside the timed loop, so flushing and closing the print file count in the
        // figure.
        xb::closePrinterFiles();
    }
    xb::dbCloseAll();
    fs::remove_all(dir);
}
BENCHMARK(BM_DetailSection100k)->Iterations(1)->Unit(benchmark::kMillisecond);

// A table of the fields given, opened shared under its name, with an index on key when given.
void table(const char* name, const std::vector<xb::FieldDef>& fields, const char* key = nullptr) {
    const std::string file = std::string("C:\\") + name;
    xb::dbCreate(file, fields);
    xb::dbUseArea(true, file, name, 0);
    if (key) xb::dbCreateIndex(file, key);
}

// The checklist's tables: 100,000 postings of 100 days in 50,000 two-line vouchers of 50 accounts,
// the accounts, an empty narration store and code book, and a format 0131 whose detail section
// prints two lines over five variables with a day sub-total.
void makeChecklist() {
    // Reuses makeFormat for chforms and cvftemp; it leaves cvftemp selected, which is why chforms
    // is selected again before its rows are appended.
    makeFormat();
    const struct {
        const char* section;
        int seq, nr;
        const char* nd1;
    } lines[] = {{"0131H", 5, 1, "'VOUCHER CHECKLIST  PAGE '+H003"},
                 {"0131D", 5, 1, "C002+' '+C003+' '+C023+' '+C007+C008+C031"},
                 {"0131D", 10, 1, "C004"},
                 {"0131S", 5, 1, "D001+' '+D002+' '+D003"},
                 {"0131B", 5, 1, "B001+' '+B002+' '+B003"}};
    xb::dbSelectArea("chforms");
    for (const auto& l : lines) {
        xb::dbAppend();
        xb::fieldPut("NN", Value::str(l.section));
        xb::fieldPut("SEQ", Value::num(l.seq));
        xb::fieldPut("NR", Value::num(l.nr));
        xb::fieldPut("ND1", Value::str(l.nd1));
    }
    xb::dbCommit();
    // Fifty accounts, S1000 to S1049, the same codes the second voucher lines post to.
    table("master", {{"MCE", 'C', 5, 0}, {"MNE", 'C', 40, 0}, {"CA2", 'C', 35, 0}, {"CUCODE", 'C', 10, 0}}, "MCE");
    for (int a = 0; a < 50; ++a) {
        xb::dbAppend();
        xb::fieldPut("MCE", Value::str("S" + std::to_string(1000 + a)));
        xb::fieldPut("MNE", Value::str("PARTY " + std::to_string(a)));
        xb::fieldPut("CA2", Value::str("CITY"));
    }
    // nara and sysfirm are created with their indexes but no rows.
    table("nara", {{"TVR", 'C', 8, 0}, {"ENT", 'C', 3, 0}, {"SEQ", 'C', 1, 0}, {"N1", 'C', 50, 0}}, "TVR+ENT+SEQ");
    table("sysfirm", {{"VN", 'C', 2, 0}, {"VV", 'C', 40, 0}}, "VN");
    table("ftemp", {{"TVR", 'C', 8, 0},
                    {"ENT", 'C', 3, 0},
                    {"TDE", 'C', 8, 0},
                    {"TCE", 'C', 5, 0},
                    {"TAT", 'N', 13, 2},
                    {"TTE", 'C', 1, 0},
                    {"TTE1", 'C', 1, 0},
                    {"VTYPE", 'C', 1, 0},
                    {"VNO", 'N', 7, 0},
                    {"RNO", 'N', 6, 0},
                    {"TVR2", 'C', 8, 0},
                    {"DUEDT", 'C', 11, 0},
                    {"IRATE", 'N', 6, 2}});
    // Voucher v has number "T" + (1000000 + v), e.g. v = 0 gives T1000000, which fits the
    // 8-character TVR; its day text changes every 2,000 vouchers: v = 0 gives "20260610", v = 4000
    // gives "20260612".
    for (int v = 0; v < 50000; ++v) {
        const std::string tvr = "T" + std::to_string(1000000 + v), day = "202606" + std::to_string(10 + v / 2000);
        for (int line = 0; line < 2; ++line) {
            xb::dbAppend();
            xb::fieldPut("TVR", Value::str(tvr));
            xb::fieldPut("ENT", Value::str(line ? "002" : "001"));
            xb::fieldPut("TDE", Value::str(day));
            xb::fieldPut("TCE", Value::str(line ? "S" + std::to_string(1000 + v % 50) : std::string("ACASH")));
            xb::fieldPut("TAT", Value::num(line ? 125.5 : -125.5, 2));
            xb::fieldPut("TTE", Value::str("0"));
            xb::fieldPut("TTE1", Value::str("1"));
            xb::fieldPut("VTYPE", Value::str("C"));
            xb::fieldPut("VNO", Value::num(v + 1));
        }
    }
    xb::dbCommit();
}

void BM_Checklist100k(benchmark::State& state) {
    const fs::path dir = scratch("checklist");
    kx::registerSystemProcs();
    xb::setDriveMapping('C', dir);
    xb::settings().exclusive = true;
    makeChecklist();
    kx::declarePrintRunState();
    kx::forgetSections();
    kx::prs::MFWD.set(Value::num(8));
    kx::prs::MFBR.set(Value::num(60));
    // Each HDR variable names the format section REPO013 prints for that part of the report; they
    // are set once, outside the timed loop.
    const std::pair<const xb::Var*, const char*> sections[] = {{&kx::prs::HDR1, "0131H"},
                                                               {&kx::prs::HDR2, "0131B"},
                                                               {&kx::prs::HDR3, "0131D"},
                                                               {&kx::prs::HDR4, "0131S"},
                                                               {&kx::prs::HDR5, "0131P"}};
    for (const auto& [v, key] : sections) v->set(Value::str(key));
    xb::declarePublic("SDATE", Value::str("20260601"));
    xb::declarePublic("EDATE", Value::str("20260630"));
    for (auto _ : state) {
        xb::setPrinterTo("C:\\checklist.prn");
        xb::setConsole(false);
        xb::setPrint(true);
        // PG goes back to 1 before each run so the page count restarts with every print file.
        kx::prs::PG.set(Value::num(1));
        kx::REPO013();
        xb::closePrinterFiles();
    }
    xb::dbCloseAll();
    fs::remove_all(dir);
}
BENCHMARK(BM_Checklist100k)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PdfOf1000Pages(benchmark::State& state) {
    const fs::path dir = scratch("pdf");
    // The literal is split so that C is not read as part of the hex escape: "\x1bCH" would take C
    // as a third hex digit.
    std::string page =
        "\x1b"
        "CH";
    page += "\xda" + std::string(76, '\xc4') + "\xbf\r\n";
    // Each page is a top line, 68 item lines and a bottom line, ending in "\x0c"; the check below
    // expects 1000 pages back, one per copy written.
    for (int i = 0; i < 68; ++i) {
        std::string line = "\xb3 ITEM " + std::to_string(i) + " ";
        // Pads every line to 60 bytes before the figures: "\xb3 ITEM 0 " is 9 bytes and gains 51
        // spaces, so the columns after it line up on every line.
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
        // Fails the run when rendering reports an error or a page count other than the 1000 pages
        // written.
        if (!r.ok || r.pages != 1000) state.SkipWithError(("rendering failed: " + r.error).c_str());
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_PdfOf1000Pages)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
