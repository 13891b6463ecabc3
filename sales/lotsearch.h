// The lot look-up of the lot screen: every row of a lot (receipt and issues) with its owner,
// date, party, quantity and godown.
#pragma once

#include <string>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

// The lines shown for lot (its packing rows in table order); empty when the lot has none.
std::vector<std::string> lotLines(const std::string& lot);

// LSEARCH: asks "Search Lot No.:" and shows the lot, or " not found".
void LSEARCH();

extern const xb::ProcTable kLotSearchProcs;  // lotsearch.cpp

}  // namespace kx
