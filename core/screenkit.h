// How the layers below the screen kit reach it: the message line, the warning box, a frame and
// one typed field. The kit
// (ui/) stands above core/ and installs itself when it registers its procedures; a run without
// it (a tool, a test of the lower layers) has no screen to speak on.
#pragma once

#include <string>
#include <string_view>

#include "runtime/value/value.h"

namespace kx {

class ScreenKit {
public:
    virtual ~ScreenKit() = default;
    // Clears the row and writes the text (the kit's WARN).
    virtual void message(int row, std::string_view text) = 0;
    // A warning box around the row that waits for one key and returns its character (BWARN).
    virtual std::string box(int row, std::string_view text) = 0;
    // A frame over the rows and columns (BOX with its defaults); a plain box unless the kit has
    // its own.
    virtual void frame(int top, int left, int bottom, int right);
    // One field typed at the row and column (GETS without checks or look-up); back and esc are
    // the entry protocol's flags. Without a kit's own field nothing is typed: it leaves as Esc.
    virtual void get(int row, int col, xb::Value& value, bool& back, bool& esc);
};

// Installs the kit (nullptr uninstalls); the kit must outlive its use.
void setScreenKit(ScreenKit* kit);
ScreenKit* screenKit();

}  // namespace kx
