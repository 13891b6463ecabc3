// The whole system as the three programs and the tools see it.
#pragma once

namespace kx {

// Registers the runtime's functions and every procedure of the system under its name, so that
// menu rows, stored expressions, hot keys and print formats can call them. Safe to call again.
void registerSystemProcs();

}  // namespace kx
