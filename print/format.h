// The format choice every printing procedure runs first, and the per-node cache cvftemp of the
// variables a chosen format needs.
#pragma once

#include <string>

#include "runtime/vars/procs.h"

namespace kx {

// Chooses the format of the report code (the key's first three characters). On return key holds
// the chosen format key, "DEFAULT"/"DEF" (built-in layout) or "" (refused or Esc).
void RFORMAT(std::string& key, bool offerDefault = false, const std::string& letter = " ");
// RFORMAT without the default entry; ready tells whether a format was chosen (crforms then
// stands on its row).
void BRFORMAT(std::string& key, const std::string& letter, bool& ready);
// A count asked in a box (copies): prompt, picture ("'99'"), the count offered; at least 1. esc
// tells whether Esc ended the box.
int askCount(const std::string& prompt, const std::string& picture, int count, bool& esc);
// Builds the cache cvftemp for the format key or keeps it when it was built for that key; sets
// LMARGIN and LDSTRIKE.
void CHKVAR(const std::string& formatKey);

extern const xb::ProcTable kFormatProcs;  // format.cpp

}  // namespace kx
