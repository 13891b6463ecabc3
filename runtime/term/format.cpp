/*
 * Adapts the value layer's date, number and picture helpers for the terminal code: each function
 * forwards to a value-level helper, with ctod also sorting its result into empty and invalid, and
 * displayText choosing per type what ? and @ SAY print.
 */
#include "runtime/term/format.h"

#include <cctype>

#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/settings.h"
#include "runtime/value/transform.h"

namespace xb::termfmt {

std::string dateFormat() { return effectiveDateFormat(); }

int epochYear(int yy) { return yearFromEpoch(yy, settings().epoch); }

std::string dtoc(int32_t julian, std::string_view fmt) { return dtocFormat(julian, fmt); }

// Text with no digit at all, such as "  /  /  ", counts as blank and gives 0 before any parsing; a
// parse result of 0 or below becomes -1.
int32_t ctod(std::string_view text, std::string_view fmt) {
    bool blank = true;
    for (char c : text)
        if (std::isdigit(static_cast<unsigned char>(c))) blank = false;
    if (blank) return 0;
    int32_t j = ctodFormat(text, fmt, settings().epoch);
    return j > 0 ? j : -1;
}

std::string displayText(const Value& v, bool forQout) {
    switch (v.type()) {
    case Type::Nil:
        return "NIL";
    case Type::Char:
    case Type::Memo:
        return v.s();
    case Type::Num:
        return strValue(v);
    case Type::Date:
        return xb::dtoc(v.j());
    case Type::Logic:
        return forQout ? (v.l() ? ".T." : ".F.") : (v.l() ? "T" : "F");
    case Type::Array:
        return forQout ? "{ ... }" : "";
    case Type::Block:
        return forQout ? "{||...}" : "";
    }
    return {};
}

std::string transform(const Value& v, std::string_view picture) { return xb::transform(v, picture); }

}  // namespace xb::termfmt
