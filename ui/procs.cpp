#include "ui/procs.h"

#include "core/corelib.h"
#include "core/screenkit.h"
#include "ui/ui.h"
#include "ui/viewcode.h"

namespace kx {

namespace {

// The message line and the warning box as the layers below the kit reach them.
class Kit : public ScreenKit {
public:
    void message(int row, std::string_view text) override { WARN(row, text); }
    std::string box(int row, std::string_view text) override { return BWARN(row, text); }
};

}  // namespace

std::span<const xb::ProcTable> uiProcTables() {
    static const xb::ProcTable tables[] = {kUiKitProcs, kBrowseProcs, kPickListProcs, kPickerProcs};
    return tables;
}

void registerUiProcs() {
    for (xb::ProcTable t : uiProcTables()) xb::registerProcs(t);
    registerViewCodes(kUiViewCodes);
    // The core library's messages appear in a warning box that waits for a key.
    setLibMessage([](const std::string& text, int row) { BWARN(row, text); });
    static Kit kit;
    setScreenKit(&kit);
}

}  // namespace kx
