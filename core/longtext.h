// The long texts of a bill or entry in nara1 (the additional details, an order's status lines).
#pragma once

#include <string>

namespace kx {

// NARA1 with mode "1": replaces the long text of key (BBN 8 + BDC 2) in nara1 by text, one row per
// 18 characters (BGC 6 + BOA 12, SUBT "1", "2", ...); an empty (trimmed) text leaves no row.
void writeLongText(const std::string& key, const std::string& text);
// NARA1 with mode "0": the text of key joined from its rows in SUBT order (trailing blanks cut).
std::string readLongText(const std::string& key);

}  // namespace kx
