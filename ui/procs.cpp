#include "ui/procs.h"

#include "core/corelib.h"
#include "ui/ui.h"

namespace kx {

void registerUiProcs() {
    for (xb::ProcTable t : {kUiKitProcs, kBrowseProcs, kPickListProcs, kPickerProcs}) xb::registerProcs(t);
    // The core library's messages appear in a warning box that waits for a key.
    setLibMessage([](const std::string& text, int row) { BWARN(row, text); });
}

}  // namespace kx
