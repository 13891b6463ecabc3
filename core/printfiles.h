// The work files of printing in the node's work folder.
#pragma once

#include <string>

#include "core/folders.h"

namespace kx {

// The print file of a report or bill shown on the screen (the output VIEW): pfile.prn of the
// node's work folder.
inline std::string viewPrintFile() { return folders::ydi() + "\\pfile.prn"; }

}  // namespace kx
