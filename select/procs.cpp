#include "select/procs.h"

namespace kx {

std::span<const xb::ProcTable> selectProcTables() {
    // One entry a file that defines procedures.
    static const xb::ProcTable tables[] = {
        kSelectionProcs,   // selection.cpp
        kGstSectionProcs,  // gstsection.cpp
        kLedgerProcs,      // ledger.cpp
        kLedgerViewProcs,  // ledgerview.cpp
        kSelMenuProcs,     // selmenu.cpp
        kPledgerProcs,     // pledger.cpp
    };
    return tables;
}

void registerSelectProcs() {
    for (xb::ProcTable t : selectProcTables()) xb::registerProcs(t);
}

}  // namespace kx
