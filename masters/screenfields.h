// The firm's settings of an entry screen: the caption and the key behaviour of each field, read
// from the screen's field rows and the firm's digit and caption rows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kx {

class ScreenFields {
public:
    // key: the screen's settings key ("jjd0A" party screen, "jji0A" item screen).
    explicit ScreenFields(std::string_view key);
    // The caption of field nr padded to width and followed by ":"; fallback when the screen has
    // no caption for it.
    std::string label(int nr, std::string_view fallback, int width = 18) const;
    // The field's setting digit (0 when none).
    int digit(int nr) const;
    // Arms the field's key behaviour for the next read: a digit 1 or 2 takes the field as it
    // stands (a 9, which would end the whole screen, is not armed on a master screen).
    void arm(int nr) const;

private:
    std::vector<int> digits_;
    std::vector<std::string> captions_;
};

}  // namespace kx
