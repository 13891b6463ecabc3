#include "select/procs.h"

namespace kx {

std::span<const xb::ProcTable> selectProcTables() {
    // One entry a file that defines procedures.
    return {};
}

void registerSelectProcs() {
    for (xb::ProcTable t : selectProcTables()) xb::registerProcs(t);
}

}  // namespace kx
