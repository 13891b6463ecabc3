// The procedures of sales/ (sales entry: the day's list, bill headers, lines and completion) under their names, for
// menu rows, stored expressions and print formats. Each file that defines procedures ends with its table;
// registerSalesProcs registers them all.
#pragma once

#include "runtime/vars/procs.h"

namespace kx {

// Registers every procedure of sales/ under its name. Safe to call more than once.
void registerSalesProcs();

// The tables of the files, in the order registerSalesProcs reads them (for checks).
std::span<const xb::ProcTable> salesProcTables();

}  // namespace kx
