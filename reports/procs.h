// The procedures of reports/ (reports of the reports program: the print engine, registers and final accounts) under
// their names, for menu rows, stored expressions and print formats. Each file that defines procedures ends with its
// table; registerReportsProcs registers them all.
#pragma once

#include "runtime/vars/procs.h"

namespace kx {

// Registers every procedure of reports/ under its name. Safe to call more than once.
void registerReportsProcs();

// The tables of the files, in the order registerReportsProcs reads them (for checks).
std::span<const xb::ProcTable> reportsProcTables();

}  // namespace kx
