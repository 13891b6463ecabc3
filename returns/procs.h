// The procedures of returns/ (GST returns of the reports program) under their names, for menu rows, stored expressions
// and print formats. Each file that defines procedures ends with its table; registerReturnsProcs registers them all.
#pragma once

#include "runtime/vars/procs.h"

namespace kx {

// Registers every procedure of returns/ under its name. Safe to call more than once.
void registerReturnsProcs();

// The tables of the files, in the order registerReturnsProcs reads them (for checks).
std::span<const xb::ProcTable> returnsProcTables();

extern const xb::ProcTable kGstMenuProcs;        // gstmenu.cpp
extern const xb::ProcTable kGstr1Procs;          // gstr1.cpp
extern const xb::ProcTable kGstr2Procs;          // gstr2.cpp
extern const xb::ProcTable kGstr2aProcs;         // gstr2a.cpp
extern const xb::ProcTable kGstr3bProcs;         // gstr3b.cpp
extern const xb::ProcTable kGstr4Procs;          // gstr4.cpp
extern const xb::ProcTable kGstr9Procs;          // gstr9.cpp
extern const xb::ProcTable kTcs27eqProcs;        // tcs27eq.cpp
extern const xb::ProcTable kTdsinfProcs;         // tdsinf.cpp
extern const xb::ProcTable kEInvoiceFilesProcs;  // einvoice_files.cpp
extern const xb::ProcTable kEwayProcs;           // eway.cpp

}  // namespace kx
