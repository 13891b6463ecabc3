// Bill printing on the demo firm, opened as kxeval --firm opens it on a LAN node: 1,000 saved
// sales bills of 10 lines printed through the demo's GST tax invoice "001A" into one print file
// (aim: under 2 s), the format chosen and its variables cached once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/demo_firm.h"
#include "billing/charges.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "masters/chargeheads.h"
#include "print/billprint.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/value/dates.h"
#include "runtime/value/settings.h"
#include "runtime/vars/memvar.h"

namespace {

using xb::Value;

// Saves one bill of ten lines; its key.
std::string saveBill(int n) {
    // The bill is built under the key "0000000", and the saved key is read back from SBBN only
    // after ETBILL reports success.
    kx::rs::SBBN.set(Value::str("0000000"));
    kx::rs::FONCE.set(Value::num(0));
    kx::rs::CCH.set(Value::str("s"));
    for (const auto& [name, value] :
         {std::pair{"XCW", "N"}, {"MBTI", "A"}, {"MBSC", "S0001"}, {"MBCE", "0"}, {"MBTE", "2"}, {"MEPMTFLAG", " "}})
        xb::assignMemvar(name, Value::str(value));
    xb::assignMemvar("MBDE", Value::str(xb::dateToDtos(xb::today())));
    xb::assignMemvar("MBNK", Value::num(0));
    // Both work tables are emptied so that each saved bill holds only its own ten lines, and not
    // rows left by the previous bill.
    for (const char* t : {"tbill", "nara3"}) {
        xb::dbSelectArea(std::string_view(t));
        xb::dbZap();
    }
    xb::dbSelectArea("tbill");
    // The ten lines alternate items 00002 and 00004 with quantities 1 to 10, and their price comes
    // from n. For example, bill 73 prices every line at 100 + 73 % 50 = 123.
    for (int l = 0; l < 10; ++l) {
        char ent[8];
        std::snprintf(ent, sizeof ent, "%03d", l + 1);
        xb::dbAppend();
        xb::fieldPut("BBN", Value::str("0000000"));
        xb::fieldPut("ENT", Value::str(ent));
        xb::fieldPut("BIC", Value::str(l % 2 ? "00004" : "00002"));
        xb::fieldPut("BQY", Value::num(1 + l, 3));
        xb::fieldPut("BPE", Value::num(100 + n % 50, 2));
        xb::fieldPut("BGC", Value::str("G0002"));
    }
    // The lines are committed before OTHR1B and recalculateBill work on the bill, and before
    // ETBILL saves it.
    xb::dbCommit();
    kx::OTHR1B("0000000", "3");
    kx::recalculateBill("s", "0000000");
    // An empty key stands for a bill that ETBILL did not save.
    return kx::ETBILL() ? kx::rs::SBBN.text() : std::string();
}

void BM_PrintThousandBills(benchmark::State& state) {
    std::string why;
    if (!kxbench::demoFirm(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    kx::rs::F_GSTSYS.set(Value::str("1"));
    if (!kx::openSaleTables(&why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    // All 1,000 bills are saved before the timed loop, so the timing covers printing only.
    std::vector<std::string> keys;
    for (int i = 0; i < 1000; ++i) keys.push_back(saveBill(i));
    kx::declareBillPrintRunState();
    kx::rs::PRNTYPE.set(Value::str("0"));
    kx::rs::O_PRG.set(Value::str("1"));
    kx::bps::YONC.set(Value::str("N"));  // the output is opened here, once
    kx::bps::QPORT0.set(Value::str("001A"));
    // Each pass sends output to the print file C:\bills.prn and away from the console, prints
    // every saved key, and then restores screen output.
    for (auto _ : state) {
        xb::setConsole(false);
        xb::setPrinterTo("C:\\bills.prn");
        xb::setPrint(true);
        xb::setDevice("PRINTER");
        for (const std::string& k : keys) {
            kx::rs::SBBN.set(Value::str(k));
            // SkipWithError only marks the run, so the loop still goes on to print the remaining
            // bills.
            if (!kx::USPRG(false)) state.SkipWithError("a bill did not print");
        }
        xb::setPrinterTo("");
        xb::setPrint(false);
        xb::setDevice("SCREEN");
        xb::setConsole(true);
    }
    // kIsRate divides the count by the elapsed time. For example, 1,000 bills printed in 0.8 s
    // reports 1,250 bills/s.
    state.counters["bills/s"] = benchmark::Counter(1000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PrintThousandBills)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
