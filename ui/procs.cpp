#include "ui/procs.h"

#include "core/corelib.h"
#include "core/screenkit.h"
#include "ui/ui.h"
#include "ui/viewcode.h"

namespace kx {

namespace {

// The message line, the warning box, a frame and a typed field as the layers below the kit
// reach them.
class Kit : public ScreenKit {
public:
    void message(int row, std::string_view text) override { WARN(row, text); }
    std::string box(int row, std::string_view text) override { return BWARN(row, text); }
    void frame(int top, int left, int bottom, int right) override { BOX(top, left, bottom, right); }
    void get(int row, int col, xb::Value& value, bool& back, bool& esc) override {
        GetsField f;
        f.row = row;
        f.col = col;
        for (int i = 0; i < 5; ++i) f.cond[i] = f.msg[i] = "";
        f.lookup = "";
        GETS(value, f);
        back = f.back;
        esc = f.esc;
    }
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
