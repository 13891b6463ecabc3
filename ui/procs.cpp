#include "ui/procs.h"

#include "core/corelib.h"
#include "ui/ui.h"
#include "ui/viewcode.h"

namespace kx {

std::span<const xb::ProcTable> uiProcTables() {
    static const xb::ProcTable tables[] = {kUiKitProcs, kBrowseProcs, kPickListProcs, kPickerProcs};
    return tables;
}

void registerUiProcs() {
    for (xb::ProcTable t : uiProcTables()) xb::registerProcs(t);
    registerViewCodes(kUiViewCodes);
    // The core library's messages appear in a warning box that waits for a key.
    setLibMessage([](const std::string& text, int row) { BWARN(row, text); });
}

}  // namespace kx
