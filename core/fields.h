// Fields of the current record by name. A field the table does not have, or one of another type,
// reads as "" (text) or 0 (number).
#pragma once

#include <string>
#include <string_view>

namespace kx {

// The text as stored, trailing blanks kept (not trimmed).
std::string ftext(std::string_view field);
// The text without its trailing blanks.
std::string ftextRtrim(std::string_view field);
// The text without blanks at either end.
std::string ftextTrim(std::string_view field);
// The number.
double fnum(std::string_view field);

}  // namespace kx
