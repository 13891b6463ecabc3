// The firm's captions and key behaviour of the fields of an entry screen.
#include "masters/screenfields.h"

#include "core/runstate.h"
#include "runtime/value/strings.h"
#include "ui/browse.h"

namespace kx {

ScreenFields::ScreenFields(std::string_view key) { JUMPER1(key, digits_, captions_); }

std::string ScreenFields::label(int nr, std::string_view fallback, int width) const {
    std::string text;
    if (nr >= 1 && size_t(nr) <= captions_.size()) text = xb::rtrim(captions_[size_t(nr - 1)]);
    if (text.empty()) text = xb::rtrim(fallback);
    return xb::padr(text, size_t(width)) + ":";
}

int ScreenFields::digit(int nr) const { return nr >= 1 && size_t(nr) <= digits_.size() ? digits_[size_t(nr - 1)] : 0; }

void ScreenFields::arm(int nr) const {
    const int d = digit(nr);
    if (d == 1 || d == 2) rs::MKEYB.setPublic(xb::Value::num(d));
}

}  // namespace kx
