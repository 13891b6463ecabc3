/*
 * Gathers each billing file's procedure table into one static array in a fixed order, and
 * registers the procedures of every table by walking that array.
 */
#include "billing/procs.h"

namespace kx {

std::span<const xb::ProcTable> billingProcTables() {
    static const xb::ProcTable tables[] = {kPostingProcs, kChargesProcs, kTableSetProcs, kBottomScreenProcs,
                                           kSavingProcs,  kSpotPayProcs, kReloadProcs,
                                           kSearchProcs};
    return tables;
}

void registerBillingProcs() {
    for (xb::ProcTable t : billingProcTables()) xb::registerProcs(t);
}

}  // namespace kx
