/*
 * Keeps the system's folders in one table, lowest first, each paired with its registration
 * function and its table lister, so registration and the check listing walk the same order.
 * Registration starts the runtime and then lets each folder register its procedures. The listing
 * gathers every folder's tables into one vector.
 */
#include "system/system.h"

#include "accounts/procs.h"
#include "backoffice/procs.h"
#include "billing/procs.h"
#include "core/procs.h"
#include "masters/procs.h"
#include "print/procs.h"
#include "reports/procs.h"
#include "returns/procs.h"
#include "runtime/runtime.h"
#include "sales/procs.h"
#include "select/procs.h"
#include "startup/procs.h"
#include "ui/procs.h"

namespace kx {

namespace {

// The folders of the system, lowest first: each registers its procedures and lists its tables.
struct Folder {
    void (*registerProcs)();
    std::span<const xb::ProcTable> (*tables)();
};
constexpr Folder kFolders[] = {
    {registerCoreProcs, coreProcTables},
    {registerUiProcs, uiProcTables},
    {registerMastersProcs, mastersProcTables},
    {registerBillingProcs, billingProcTables},
    {registerAccountsProcs, accountsProcTables},
    {registerPrintProcs, printProcTables},
    {registerSelectProcs, selectProcTables},
    {registerSalesProcs, salesProcTables},
    {registerReturnsProcs, returnsProcTables},
    {registerReportsProcs, reportsProcTables},
    {registerBackofficeProcs, backofficeProcTables},
    {registerStartupProcs, startupProcTables},
};

}  // namespace

void registerSystemProcs() {
    // The static flag makes every later call return at once, so no folder registers its procedures
    // twice.
    static bool done = false;
    if (done) return;
    done = true;
    xb::initRuntime();
    for (const Folder& f : kFolders) f.registerProcs();
}

std::vector<xb::ProcTable> systemProcTables() {
    std::vector<xb::ProcTable> all;
    for (const Folder& f : kFolders)
        for (xb::ProcTable t : f.tables()) all.push_back(t);
    return all;
}

}  // namespace kx
