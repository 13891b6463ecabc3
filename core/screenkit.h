// How the layers below the screen kit reach it: the message line and the warning box. The kit
// (ui/) stands above core/ and installs itself when it registers its procedures; a run without
// it (a tool, a test of the lower layers) has no screen to speak on.
#pragma once

#include <string>
#include <string_view>

namespace kx {

class ScreenKit {
public:
    virtual ~ScreenKit() = default;
    // Clears the row and writes the text (the kit's WARN).
    virtual void message(int row, std::string_view text) = 0;
    // A warning box around the row that waits for one key and returns its character (BWARN).
    virtual std::string box(int row, std::string_view text) = 0;
};

// Installs the kit (nullptr uninstalls); the kit must outlive its use.
void setScreenKit(ScreenKit* kit);
ScreenKit* screenKit();

}  // namespace kx
