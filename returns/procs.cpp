#include "returns/procs.h"

namespace kx {

std::span<const xb::ProcTable> returnsProcTables() {
    // One entry a file that defines procedures.
    return {};
}

void registerReturnsProcs() {
    for (xb::ProcTable t : returnsProcTables()) xb::registerProcs(t);
}

}  // namespace kx
