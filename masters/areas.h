// Coded lists of the firm: tables area and area1, rows of a kind letter and four digits, and their
// entry screen AREA.
#pragma once

#include <string>
#include <string_view>

#include "runtime/vars/memvar.h"

namespace kx {

// AREA: a new row of kind in table ("area" or "area1"), or with mode "2" or "D" the row of code
// (the browse's MVAR). title is the list title shown in the prompts.
void AREA(std::string_view mode, std::string_view kind, std::string_view table, std::string_view title,
          std::string_view code);

// LOW_SEQ: true when parent is one of the descendants of group (same kind, same table), found
// through UNDER round by round. The table must be selected; its order and record are restored.
bool LOW_SEQ(std::string_view group, std::string_view parent);

// The next code of a kind in the selected table: kind + last number + 1 in four digits.
std::string nextAreaCode(char kind);

namespace rs {

// Set by the list that calls AREA: the list title and the kind letter of its rows.
inline const xb::Var MES3{"MES3"}, V2{"V2"};
inline constexpr std::string_view kAreaWorkVars[] = {"MES3", "V2"};

}  // namespace rs

}  // namespace kx
