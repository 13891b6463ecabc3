// The procedures of the masters (accounts, parties, items, the code book and its areas) under
// their names, for menu rows and stored text. Each file that defines procedures ends with its
// table (name, adapter, flags); registerMastersProcs registers them all.
#pragma once

#include "runtime/vars/procs.h"
#include "ui/viewcode.h"

namespace kx {

// Registers every procedure of masters/ under its name. Safe to call more than once.
void registerMastersProcs();

// The tables of the files, in the order registerMastersProcs reads them (for checks).
std::span<const xb::ProcTable> mastersProcTables();

// Each file's table.
extern const xb::ProcTable kCodeBookProcs;     // codebook.cpp
extern const xb::ProcTable kAreaProcs;         // areas.cpp
extern const xb::ProcTable kAccountProcs;      // accounts.cpp
extern const xb::ProcTable kPartyProcs;        // party_screen.cpp
extern const xb::ProcTable kItemProcs;         // items.cpp
extern const xb::ProcTable kFirmCopyProcs;     // firms.cpp
extern const xb::ProcTable kChargeHeadProcs;   // chargeheads.cpp
extern const xb::ProcTable kItemUtilProcs;     // items_utils_screen.cpp
extern const xb::ProcTable kWalkInProcs;       // walkin.cpp
extern const xb::ProcTable kPriceImportProcs;  // price_import.cpp

// The browser's view codes of the masters (viewcodes.cpp), registered by registerMastersProcs.
extern const ViewCodeTable kMastersViewCodes;

}  // namespace kx
