// The whole system as the three programs and the tools see it.
#pragma once

#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

// Registers the runtime's functions and every procedure of the system under its name, so that
// menu rows, stored expressions, hot keys and print formats can call them. Safe to call again.
void registerSystemProcs();

// The procedure tables of every folder, in the order registerSystemProcs reads them (for checks).
std::vector<xb::ProcTable> systemProcTables();

}  // namespace kx
