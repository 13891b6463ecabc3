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

#include "register_bills.h"

namespace {

using xb::Value;

// Makes the month's bills on the first call; each later call returns that first outcome without
// making them again.
bool prepare(std::string& why) { return kxbench::registerBills(why); }
kx::reg::GatherOptions month() { return kxbench::registerMonth(); }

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
        // Each registered argument, 0 and 1, runs the gather with that sequence value.
        g.sequence = int(state.range(0));
        // The work table is opened at each pass before gathering into it, and closed once after
        // the loop.
        kx::reg::openWorkTable();
        copied = kx::reg::gather(g);
    }
    kx::reg::closeWorkTable();
    // The count the last gather returned.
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
    // The gather runs before the timed loop, so the print reads a filled work table and only the
    // printing is timed.
    kx::reg::gather(g);
    for (const char* n : {"MSEQ1", "MSEQ2"}) xb::declarePublic(n, Value::str("0"));
    xb::declarePublic("MSEQ", Value::num(0));
    // The month's bounds from the gather options become publics, alongside the sequence publics
    // declared above.
    xb::declarePublic("MDATE1", Value::str(g.from));
    xb::declarePublic("MDATE2", Value::str(g.to));
    const std::string file = xb::alltrim(kx::folders::ydi()) + "\\benchreg.txt";
    for (auto _ : state) {
        // The run state is set again at each pass, before printing through format "0111" into the
        // print file.
        kx::rs::PCONTROL.set(Value::str("1"));
        kx::rs::SCN1.set(Value::logic(true));
        kx::rs::MFNAME.set(Value::str(file));
        kx::A_PRINT3("0111");
    }
    std::error_code ec;
    // The error_code form of file_size does not throw when the file cannot be read.
    state.counters["bytes"] = double(std::filesystem::file_size(xb::hostPath(file), ec));
    kx::reg::closeWorkTable();
}
BENCHMARK(RegisterPrint)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
