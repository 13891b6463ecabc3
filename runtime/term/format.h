// Value texts for the screen and the printer: the display text of a value (as ? and @ SAY show
// it without a picture), pictures for @ SAY, and dates in the SET DATE format.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/value/value.h"

namespace xb::termfmt {

// The text ? / @ SAY show for a value: numbers as STR(), dates as DTOC(), logicals "T"/"F" for
// @ SAY and ".T."/".F." for ?, NIL "NIL".
std::string displayText(const Value& v, bool forQout);
// TRANSFORM(value, picture).
std::string transform(const Value& v, std::string_view picture);
// The date format in force ("dd/mm/yy", or with "yyyy" under SET CENTURY).
std::string dateFormat();
// DTOC / CTOD on the format in force. Blank text gives the empty date; text that is not a date
// gives -1.
std::string dtoc(int32_t julian, std::string_view fmt);
int32_t ctod(std::string_view text, std::string_view fmt);
// A two-digit year on SET EPOCH.
int epochYear(int yy);

}  // namespace xb::termfmt
