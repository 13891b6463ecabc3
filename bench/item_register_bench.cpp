// The item-wise sales register against the date-wise one, in one run, over the same 100,000
// two-line bills of one month on the demo firm: each gathered and printed into a print file, the
// date-wise through the demo format "0111" with its GST block, the item-wise through "0551" with
// sub-totals and both item-group lists in its summary band. Target: the item-wise under 2 times
// the date-wise (counter "ratio").
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "core/folders.h"
#include "reports/engine.h"
#include "reports/register_items.h"
#include "runtime/out/printer.h"
#include "runtime/vars/memvar.h"

#include "register_bills.h"

namespace {

using xb::Value;

// The item-group lists of "0551": one row a group at each sub-total and at the end.
bool addSideLists(std::string& why) {
    const std::string x = xb::alltrim(kx::rs::XDI.text());
    xb::dbSelectArea(0);
    if (!xb::dbUseArea(true, x + "\\chforms", "Bchforms", 0)) {
        why = "cannot open chforms";
        return false;
    }
    xb::dbSetIndex(x + "\\chforms");
    xb::dbAppend();
    xb::fieldPut("NN", Value::str("0551F"));
    xb::fieldPut("SEQ", Value::num(900));
    xb::fieldPut("NR", Value::num(1));
    xb::fieldPut("ND1", Value::str("PADR(F042,12)+PADL(F043,10)+PADL(F047,12)+PADR(F049,12)+PADL(F050,10)"));
    xb::fieldPut("KFILE", Value::str("0"));
    xb::dbCommit();
    xb::dbUnlock();
    xb::dbReindex();
    xb::dbCloseArea();
    return true;
}

void setPublic(const char* name, const Value& v) {
    if (Value* slot = xb::findMemvar(name))
        *slot = v;
    else
        xb::declarePublic(name, v);
}

// Gathers the month in the sequence and prints it through the key into a print file; the seconds.
double run(int sequence, const char* key, const std::string& file) {
    const auto start = std::chrono::steady_clock::now();
    kx::reg::openWorkTable();
    kx::reg::GatherOptions g = kxbench::registerMonth();
    g.sequence = sequence;
    kx::reg::gather(g);
    setPublic("MSEQ", Value::num(sequence));
    setPublic("MSEQ1", Value::str(sequence == 2 ? "1" : "0"));
    setPublic("MSEQ2", Value::str("0"));
    setPublic("MDATE1", Value::str(g.from));
    setPublic("MDATE2", Value::str(g.to));
    kx::rs::PCONTROL.set(Value::str("1"));
    kx::rs::SCN1.set(Value::logic(true));
    kx::rs::MFNAME.set(Value::str(file));
    kx::A_PRINT3(key);
    kx::reg::closeWorkTable();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ItemWiseAgainstDateWise(benchmark::State& state) {
    std::string why;
    if (!kxbench::registerBills(why) || !addSideLists(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    kx::reg::RegisterTables tables(false);
    const std::string folder = xb::alltrim(kx::folders::ydi());
    double dateWise = 0, itemWise = 0;
    for (auto _ : state) {
        dateWise = run(0, "0111", folder + "\\benchdate.txt");
        itemWise = run(2, "0551", folder + "\\benchitem.txt");
    }
    std::error_code ec;
    state.counters["date_s"] = dateWise;
    state.counters["item_s"] = itemWise;
    state.counters["ratio"] = dateWise > 0 ? itemWise / dateWise : 0;
    state.counters["item_bytes"] = double(std::filesystem::file_size(xb::hostPath(folder + "\\benchitem.txt"), ec));
}
BENCHMARK(ItemWiseAgainstDateWise)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
