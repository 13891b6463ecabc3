// The repair of a firm after a stopped copy: its indexes rebuilt and the bills that a stopped
// save left half written removed through the reversal routines (the operator enters them again).
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/dorvu/tree.h"

namespace dorvu {

// The firm's opening refused the repair (nothing of the firm was changed but its indexes).
struct FirmNotOpened : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Repairs firm letter of the data tree t (no copy may run on it), whatever its clean-shutdown
// flag says: rebuilds the firm folder's indexes, opens the firm as a script run does, removes
// every half-saved sales and purchase bill and recomputes the day and month totals and running
// balances of the accounts and items the removal moved from the saved bills and vouchers; the
// flag then says clean (crash while the repair runs). Returns the keys removed; each is logged.
// Raises FirmNotOpened, the flag saying crash, when the firm's opening refuses.
std::vector<std::string> repairFirm(const Dictionary& d, const Tree& t, char letter, const Log& log);

}  // namespace dorvu
