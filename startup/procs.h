// The procedures of the start-up folder under their names, for menu rows, stored text and key
// bindings. Each file that defines procedures ends with its table (name, adapter, flags);
// registerStartupProcs registers them all, with the start-up's view codes.
#pragma once

#include "runtime/vars/procs.h"
#include "ui/viewcode.h"

namespace kx {

// Registers every procedure and view code of startup/. Safe to call more than once.
void registerStartupProcs();

// The tables of the files, in the order registerStartupProcs reads them (for checks).
std::span<const xb::ProcTable> startupProcTables();

// Each file's table.
extern const xb::ProcTable kMainProcs;      // main.cpp: start-up and folder helpers
extern const xb::ProcTable kFirmOpenProcs;  // firm_open.cpp: MOPRG1, DCHECK
extern const xb::ProcTable kMenuProcs;      // menu.cpp
extern const xb::ProcTable kHandOverProcs;  // handover.cpp
extern const xb::ProcTable kLoginProcs;     // login.cpp

// The browser's view codes of the start-up (viewcodes.cpp): the firm list.
extern const ViewCodeTable kStartupViewCodes;

}  // namespace kx
