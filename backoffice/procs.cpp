#include "backoffice/procs.h"

namespace kx {

std::span<const xb::ProcTable> backofficeProcTables() {
    // One entry a file that defines procedures.
    static const xb::ProcTable* const tables = nullptr;
    return {tables, size_t(0)};
}

void registerBackofficeProcs() {
    for (xb::ProcTable t : backofficeProcTables()) xb::registerProcs(t);
}

}  // namespace kx
