#include "returns/procs.h"

namespace kx {

std::span<const xb::ProcTable> returnsProcTables() {
    // One entry a file that defines procedures.
    static const xb::ProcTable tables[] = {
        kGstMenuProcs,        // gstmenu.cpp
        kGstr1Procs,          // gstr1.cpp
        kGstr2Procs,          // gstr2.cpp
        kGstr2aProcs,         // gstr2a.cpp
        kGstr3bProcs,         // gstr3b.cpp
        kGstr4Procs,          // gstr4.cpp
        kGstr9Procs,          // gstr9.cpp
        kTcs27eqProcs,        // tcs27eq.cpp
        kTdsinfProcs,         // tdsinf.cpp
        kEInvoiceFilesProcs,  // einvoice_files.cpp
        kEwayProcs,           // eway.cpp
    };
    return tables;
}

void registerReturnsProcs() {
    for (xb::ProcTable t : returnsProcTables()) xb::registerProcs(t);
}

}  // namespace kx
