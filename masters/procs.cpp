/*
 * Gathers every masters file's procedure table into one fixed list and registers them, together
 * with the masters view codes and code-book kinds.
 */
#include "masters/procs.h"

#include "masters/codebook.h"
#include "masters/rates.h"

namespace kx {

std::span<const xb::ProcTable> mastersProcTables() {
    // A static array, so the span returned refers to storage that outlives every call.
    static const xb::ProcTable tables[] = {kCodeBookProcs, kAreaProcs,       kAccountProcs,    kPartyProcs,
                                           kItemProcs,     kChargeHeadProcs, kFirmCopyProcs,   kRateProcs,
                                           kItemUtilProcs, kWalkInProcs,     kPriceImportProcs};
    return tables;
}

void registerMastersProcs() {
    for (xb::ProcTable t : mastersProcTables()) xb::registerProcs(t);
    registerViewCodes(kMastersViewCodes);
    registerCodeBookKinds(kCodeBookKinds);
}

}  // namespace kx
