#include "backoffice/procs.h"

#include "backoffice/designer.h"
#include "backoffice/taxforms.h"

namespace kx {

std::span<const xb::ProcTable> backofficeProcTables() {
    // One entry a file that defines procedures.
    static const xb::ProcTable tables[] = {kDesignerProcs, kTaxFormProcs};
    return tables;
}

void registerBackofficeProcs() {
    for (xb::ProcTable t : backofficeProcTables()) xb::registerProcs(t);
}

}  // namespace kx
