#include "core/procs.h"

namespace kx {

std::span<const xb::ProcTable> coreProcTables() {
    static const xb::ProcTable tables[] = {kCoreLibProcs, kConvProcs,   kFirmProcs,
                                           kTaxProcs,     kBackupProcs, kFileUtilProcs};
    return tables;
}

void registerCoreProcs() {
    for (xb::ProcTable t : coreProcTables()) xb::registerProcs(t);
}

}  // namespace kx
