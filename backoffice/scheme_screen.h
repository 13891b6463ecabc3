// The scheme structure screens of the back-office program: the scopes of a side (all dealers, a
// dealer, an area) in a list with add, cancel, repeat onto other dealers and print, and the rows of
// one scope in a second list, edited in memory and saved as a whole with F3.
#pragma once

#include "runtime/vars/procs.h"

namespace kx {

// AIPRG5: Products > "D.Scheme Structure".
void AIPRG5();

// PIPRG5: the structure list through a user format of report "030" (printer or disk), the rows
// of XPARTY ("ALL", or side + scope).
void PIPRG5();

extern const xb::ProcTable kSchemeScreenProcs;

}  // namespace kx
