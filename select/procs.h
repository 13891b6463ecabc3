// The procedures of select/ (selection memory, filters, GST sections, ledgers and summaries) under their names, for
// menu rows, stored expressions and print formats. Each file that defines procedures ends with its table;
// registerSelectProcs registers them all.
#pragma once

#include "runtime/vars/procs.h"

namespace kx {

// Registers every procedure of select/ under its name. Safe to call more than once.
void registerSelectProcs();

// The tables of the files, in the order registerSelectProcs reads them (for checks).
std::span<const xb::ProcTable> selectProcTables();

extern const xb::ProcTable kSelectionProcs;   // selection.cpp
extern const xb::ProcTable kGstSectionProcs;  // gstsection.cpp
extern const xb::ProcTable kLedgerProcs;      // ledger.cpp
extern const xb::ProcTable kLedgerViewProcs;  // ledgerview.cpp
extern const xb::ProcTable kSelMenuProcs;     // selmenu.cpp
extern const xb::ProcTable kPledgerProcs;     // pledger.cpp

}  // namespace kx
