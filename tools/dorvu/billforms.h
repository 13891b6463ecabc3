// The bill print formats the setup tool writes into a firm: the bill print variables (cvforms),
// the system formats the Default output choice prints through, and the demo firm's own format.
#pragma once

#include <filesystem>

namespace dorvu {

// Adds to the firm folder's cvforms, crforms and chforms what they lack: every bill print
// variable of reports "001" and "009", and the inactive system formats "0018" and "0017"; with
// demo also the active format "001A" "GST TAX INVOICE". Rows already there are left as they are.
// Returns the number of rows added. The caller re-indexes the folder.
int installBillFormats(const std::filesystem::path& firmDir, bool demo = false);

}  // namespace dorvu
