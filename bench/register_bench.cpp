// The sales register over 100,000 two-line bills of one month on the demo firm: the bills
// gathered into wbtemp with its index (target under 2 s), and the register printed through the
// demo format "0111" with its GST block into a print file (target under 10 s).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/folders.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "print/section.h"
#include "reports/engine.h"
#include "reports/register.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "tools/dorvu/registerdata.h"

#include "demo_firm.h"

namespace {

using xb::Value;
constexpr int kBills = 100000;

// Fills the firm's bill tables with the month's bills (written without their indexes, which are
// then rebuilt) and installs the register format; once.
bool prepare(std::string& why) {
    static int state = 0;
    if (state) return state == 1;
    state = 2;
    if (!kxbench::demoFirm(why)) return false;
    const std::string x = xb::alltrim(kx::rs::XDI.text());
    dorvu::installRegisterFormats(xb::hostPath(x, true), true);
    struct Table {
        const char* name;
        std::vector<const char*> indexes;
    };
    for (const char* f : {"crforms", "chforms", "cvforms"}) {
        xb::dbSelectArea(0);
        if (!xb::dbUseArea(true, x + "\\" + f, std::string("B") + f, 0)) {
            why = std::string("cannot open ") + f;
            return false;
        }
        xb::dbSetIndex(x + "\\" + f);
        xb::dbReindex();
        xb::dbCloseArea();
    }
    for (const Table& t : {Table{"btemp", {"bde", "bbn1", "bsc"}}, Table{"bills", {"bbn", "bic"}}}) {
        if (const int a = xb::areaOf(t.name)) {
            xb::dbSelectArea(a);
            xb::dbCloseArea();
        }
        xb::dbSelectArea(0);
        if (!xb::dbUseArea(true, x + "\\" + t.name, t.name, 0)) {
            why = std::string("cannot open ") + t.name;
            return false;
        }
        const bool header = std::string(t.name) == "btemp";
        const std::string year = xb::dateToDtos(kx::rs::DATE1.value().j()).substr(0, 4);
        for (int n = 1; n <= kBills; ++n) {
            char key[16], bde[16];
            std::snprintf(key, sizeof key, "%07d", n);
            std::snprintf(bde, sizeof bde, "%s05%02d", year.c_str(), 1 + (n - 1) * 28 / kBills);
            const bool inter = n % 3 == 0;
            if (header) {
                xb::dbAppend();
                xb::fieldPut("BBN", Value::str(key));
                xb::fieldPut("BTI", Value::str("A"));
                xb::fieldPut("BNK", Value::num(n));
                xb::fieldPut("BDE", Value::str(bde));
                xb::fieldPut("BSC", Value::str(inter ? "S0002" : "S0001"));
                xb::fieldPut("BCE", Value::str("0"));
                xb::fieldPut("SUPLTYPE", Value::str(inter ? "1" : "0"));
                xb::fieldPut("BTOT", Value::num(4425, 2));
                continue;
            }
            for (int l = 0; l < 2; ++l) {
                xb::dbAppend();
                xb::fieldPut("BBN", Value::str(key));
                xb::fieldPut("ENT", Value::str(l ? "002" : "001"));
                xb::fieldPut("BIC", Value::str(l ? "00004" : "00003"));
                xb::fieldPut("BGC", Value::str(inter ? "G0001" : "G0002"));
                xb::fieldPut("BQY", Value::num(2 - l, 3));
                xb::fieldPut("BAT", Value::num(l ? 1250 : 2500, 2));
                const double tax = l ? 225 : 450;
                xb::fieldPut(inter ? "IGST" : "CGST", Value::num(inter ? tax : tax / 2, 2));
                if (!inter) xb::fieldPut("SGST", Value::num(tax / 2, 2));
            }
        }
        for (const char* i : t.indexes) xb::dbSetIndex(x + "\\" + i);
        xb::dbReindex();
        xb::dbCloseArea();
    }
    kx::declarePrintRunState();
    kx::rs::F_ASKPRN.set(Value::str("0"));
    kx::rs::PRNTYPE.set(Value::str("0"));
    kx::rs::O_PRG.set(Value::str(" "));
    state = 1;
    return true;
}

kx::reg::GatherOptions month() {
    kx::reg::GatherOptions g;
    const std::string year = xb::dateToDtos(kx::rs::DATE1.value().j()).substr(0, 4);
    g.from = year + "0501";
    g.to = year + "0531";
    return g;
}

void RegisterGather(benchmark::State& state) {
    std::string why;
    if (!prepare(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    kx::reg::RegisterTables tables(false);
    int copied = 0;
    for (auto _ : state) {
        kx::reg::GatherOptions g = month();
        g.sequence = int(state.range(0));
        kx::reg::openWorkTable();
        copied = kx::reg::gather(g);
    }
    kx::reg::closeWorkTable();
    state.counters["bills"] = copied;
}
BENCHMARK(RegisterGather)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void RegisterPrint(benchmark::State& state) {
    std::string why;
    if (!prepare(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    kx::reg::RegisterTables tables(false);
    kx::reg::openWorkTable();
    const kx::reg::GatherOptions g = month();
    kx::reg::gather(g);
    for (const char* n : {"MSEQ1", "MSEQ2"}) xb::declarePublic(n, Value::str("0"));
    xb::declarePublic("MSEQ", Value::num(0));
    xb::declarePublic("MDATE1", Value::str(g.from));
    xb::declarePublic("MDATE2", Value::str(g.to));
    const std::string file = xb::alltrim(kx::folders::ydi()) + "\\benchreg.txt";
    for (auto _ : state) {
        kx::rs::PCONTROL.set(Value::str("1"));
        kx::rs::SCN1.set(Value::logic(true));
        kx::rs::MFNAME.set(Value::str(file));
        kx::A_PRINT3("0111");
    }
    std::error_code ec;
    state.counters["bytes"] = double(std::filesystem::file_size(xb::hostPath(file), ec));
    kx::reg::closeWorkTable();
}
BENCHMARK(RegisterPrint)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
