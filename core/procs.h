// The procedures of the core folder under their names, for menu rows, stored text, key bindings
// and print formats. Each file that defines procedures ends with its table (name, adapter,
// flags); registerCoreProcs registers them all.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

// Registers every procedure of core/ under its name. Safe to call more than once.
void registerCoreProcs();
// Whether stored text may write the table at host: a table of the node's own work folder (YDI),
// never one of a firm's folder, the data root or the program folder (sharedTablesBesideWork: the
// tables that share the work folder on a single machine, where it is the data root), nor any
// when the work folder is the firm's folder. registerCoreProcs installs it (runtime/sys/paths.h).
bool storedTextMayWriteTable(const std::filesystem::path& host);
const std::vector<std::string>& sharedTablesBesideWork();

// The tables of the files, in the order registerCoreProcs reads them (for checks).
std::span<const xb::ProcTable> coreProcTables();

// Each file's table.
extern const xb::ProcTable kCoreLibProcs;   // corelib.cpp: dates, texts, numbers, locking, numbering
extern const xb::ProcTable kConvProcs;      // conv.cpp
extern const xb::ProcTable kFirmProcs;      // firm_procs.cpp: firm settings, errors, in-use, exit
extern const xb::ProcTable kTaxProcs;       // taxheads_procs.cpp: tax, formulas, balances
extern const xb::ProcTable kBackupProcs;    // backup.cpp
extern const xb::ProcTable kFileUtilProcs;  // fileutil.cpp: whole files, serialised tables

}  // namespace kx
