// The code book: one-character codes of many kinds kept in sysfirm (and a few kinds in sysmain),
// and the entry screens that create and change its rows.
#pragma once

#include <string>
#include <string_view>

namespace kx {

// GRO: entry of one code-book row of a kind. Mode "2" (or "D") edits the given code, otherwise
// the code is asked. Returns after one row is stored or after Esc on the code.
void GRO(std::string_view kind, std::string_view code, std::string_view mode);
// GRO_SUB: the generic entry screen of the simple kinds; table is the alias of the code-book
// table ("" for the table of the kind), proposed the code offered first.
void GRO_SUB(std::string_view kind, std::string_view code, std::string_view mode, std::string_view table,
             std::string_view proposed);

// The table holding a kind's rows: "sysmain" for "q", code 160 and code 161, else "sysfirm".
std::string codeBookTableOf(std::string_view kind);

}  // namespace kx
