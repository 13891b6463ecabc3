#include "sales/procs.h"

namespace kx {

std::span<const xb::ProcTable> salesProcTables() {
    // One entry a file that defines procedures.
    return {};
}

void registerSalesProcs() {
    for (xb::ProcTable t : salesProcTables()) xb::registerProcs(t);
}

}  // namespace kx
