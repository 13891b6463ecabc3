#include "core/procs.h"

namespace kx {

void registerCoreProcs() {
    for (xb::ProcTable t : {kCoreLibProcs, kConvProcs, kFirmProcs, kMainProcs, kMenuProcs, kHandOverProcs,
                            kLoginProcs, kTaxProcs, kBackupProcs})
        xb::registerProcs(t);
}

}  // namespace kx
