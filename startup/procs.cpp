/*
 * Collects the start-up folder's five procedure tables in one fixed order and registers each, then
 * the start-up's view codes.
 */
#include "startup/procs.h"

namespace kx {

std::span<const xb::ProcTable> startupProcTables() {
    static const xb::ProcTable tables[] = {kMainProcs, kFirmOpenProcs, kMenuProcs, kHandOverProcs, kLoginProcs};
    return tables;
}

void registerStartupProcs() {
    for (xb::ProcTable t : startupProcTables()) xb::registerProcs(t);
    registerViewCodes(kStartupViewCodes);
}

}  // namespace kx
