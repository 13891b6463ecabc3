// Splitting text at a separator.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kx {

// Splits text at a one-character separator (every part kept, empty ones too).
std::vector<std::string> split(std::string_view text, char sep);

}  // namespace kx
