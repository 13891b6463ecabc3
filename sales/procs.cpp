#include "sales/procs.h"

#include "sales/gridview.h"
#include "sales/header.h"
#include "sales/lines.h"
#include "sales/units.h"

namespace kx {

std::span<const xb::ProcTable> salesProcTables() {
    // One entry a file that defines procedures.
    static const xb::ProcTable tables[] = {
        kHeaderProcs,
        kLinesProcs,
        kUnitsProcs,
    };
    return tables;
}

void registerSalesProcs() {
    for (xb::ProcTable t : salesProcTables()) xb::registerProcs(t);
    registerGridView();
}

}  // namespace kx
