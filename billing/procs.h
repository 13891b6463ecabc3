// The procedures of bill calculation and saving under their names. Each file that defines
// procedures ends with its table (name, adapter, flags); registerBillingProcs registers them all.
#pragma once

#include "runtime/vars/procs.h"

namespace kx {

// Registers every procedure of billing/ under its name. Safe to call more than once.
void registerBillingProcs();

// The tables of the files, in the order registerBillingProcs reads them (for checks).
std::span<const xb::ProcTable> billingProcTables();

// Each file's table.
extern const xb::ProcTable kPostingProcs;       // posting.cpp
extern const xb::ProcTable kChargesProcs;       // charges.cpp
extern const xb::ProcTable kTableSetProcs;      // tablesets.cpp
extern const xb::ProcTable kBottomScreenProcs;  // bottomscreen.cpp
extern const xb::ProcTable kSavingProcs;        // saving.cpp
extern const xb::ProcTable kSpotPayProcs;       // spotpay.cpp
extern const xb::ProcTable kReloadProcs;        // reload.cpp
extern const xb::ProcTable kSearchProcs;        // search.cpp

}  // namespace kx
