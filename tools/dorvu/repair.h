// The repair of a firm after a stopped copy: its indexes rebuilt and the bills that a stopped
// save left half written removed through the reversal routines (the operator enters them again).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/dorvu/tree.h"

namespace dorvu {

// Repairs firm letter of the data tree t (no copy may run on it): rebuilds the firm folder's
// indexes, opens the firm as a script run does and removes every half-saved sales and purchase
// bill. Returns the keys removed; each is logged.
std::vector<std::string> repairFirm(const Dictionary& d, const Tree& t, char letter, const Log& log);

}  // namespace dorvu
