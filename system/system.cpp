#include "system/system.h"

#include "core/procs.h"
#include "masters/procs.h"
#include "runtime/runtime.h"
#include "ui/procs.h"

namespace kx {

void registerSystemProcs() {
    static bool done = false;
    if (done) return;
    done = true;
    xb::initRuntime();
    registerCoreProcs();
    registerUiProcs();
    registerMastersProcs();
}

std::vector<xb::ProcTable> systemProcTables() {
    std::vector<xb::ProcTable> all;
    for (auto folder : {coreProcTables, uiProcTables, mastersProcTables})
        for (xb::ProcTable t : folder()) all.push_back(t);
    return all;
}

}  // namespace kx
