// Splitting text at a separator.
#include "core/split.h"

namespace kx {

// Each separator ends one part, so n separators give n+1 parts: "a,,b" gives "a", "", "b", and
// empty text gives one empty part.
std::vector<std::string> split(std::string_view text, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(sep, start);
        out.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return out;
}

}  // namespace kx
