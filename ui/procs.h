// The procedures of the screen kit under their names, for menu rows, stored text, key bindings and
// the report modules. Each file that defines procedures ends with its table (name, adapter,
// flags); registerUiProcs registers them all.
#pragma once

#include "runtime/vars/procs.h"

namespace kx {

// Registers every procedure of ui/ under its name and installs the kit for the layers below
// (core/screenkit.h; the core library's messages go to its warning box). Safe to call more than
// once.
void registerUiProcs();

// The tables of the files, in the order registerUiProcs reads them (for checks).
std::span<const xb::ProcTable> uiProcTables();

// Each file's table.
extern const xb::ProcTable kUiKitProcs;     // register.cpp: messages, boxes, menus, keys, GETS
extern const xb::ProcTable kBrowseProcs;    // browse.cpp
extern const xb::ProcTable kPickListProcs;  // picklist_register.cpp
extern const xb::ProcTable kPickerProcs;    // pickers_register.cpp

}  // namespace kx
