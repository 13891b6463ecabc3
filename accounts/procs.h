// The procedures of vouchers, bill-wise settlement and stock under their names. Each file that
// defines procedures ends with its table (name, adapter, flags); registerAccountsProcs registers
// them all.
#pragma once

#include "runtime/vars/procs.h"

namespace kx {

// Registers every procedure of accounts/ under its name. Safe to call more than once.
void registerAccountsProcs();

// The tables of the files, in the order registerAccountsProcs reads them (for checks).
std::span<const xb::ProcTable> accountsProcTables();

// Each file's table.
extern const xb::ProcTable kVoucherProcs;       // vouchers.cpp
extern const xb::ProcTable kRebuildProcs;       // rebuild.cpp
extern const xb::ProcTable kVoucherEntryProcs;  // ventry.cpp

}  // namespace kx
