#include "reports/procs.h"

namespace kx {

std::span<const xb::ProcTable> reportsProcTables() {
    // One entry a file that defines procedures.
    return {};
}

void registerReportsProcs() {
    for (xb::ProcTable t : reportsProcTables()) xb::registerProcs(t);
}

}  // namespace kx
