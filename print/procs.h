// The procedures of the print-format engine and the output switch under their names, for menu
// rows, stored expressions and print formats. Each file that defines procedures ends with its
// table; registerPrintProcs registers them all.
#pragma once

#include "runtime/vars/procs.h"

namespace kx {

// Registers every procedure of print/ under its name. Safe to call more than once.
void registerPrintProcs();

// The tables of the files, in the order registerPrintProcs reads them (for checks).
std::span<const xb::ProcTable> printProcTables();

}  // namespace kx
