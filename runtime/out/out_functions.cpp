// The printer and console output functions under their xBase names.
#include <vector>

#include "runtime/out/printer.h"
#include "runtime/runtime.h"
#include "runtime/value/settings.h"
#include "runtime/vars/procs.h"

namespace xb {

namespace {

std::vector<Value> argValues(Args& a) {
    std::vector<Value> v;
    for (size_t i = 0; i < a.count(); ++i) v.push_back(a[i]);
    return v;
}

Value fnQOut(Args& a) {
    qout(argValues(a));
    return {};
}
Value fnQQOut(Args& a) {
    qqout(argValues(a));
    return {};
}
Value fnPRow(Args&) { return Value::num(prow()); }
Value fnPCol(Args&) { return Value::num(pcol()); }
Value fnSetPrc(Args& a) {
    setPrc(a[0].isNum() ? int(a[0].n()) : prow(), a[1].isNum() ? int(a[1].n()) : pcol());
    return {};
}
// Stored text ejects a page only on a printer the program turned on: it never opens the default
// printer file by itself.
Value fnEject(Args&) {
    if (calledFromStoredText() && !settings().printer && settings().device != "PRINTER") return {};
    eject();
    return {};
}

}  // namespace

void registerOutFunctions() {
    installPrinterDevice();
    registerProc("QOUT", fnQOut);
    registerProc("QQOUT", fnQQOut);
    registerProc("PROW", fnPRow);
    registerProc("PCOL", fnPCol);
    registerProc("SETPRC", fnSetPrc);
    registerProc("__EJECT", fnEject);
}

}  // namespace xb
