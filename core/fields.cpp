// Fields of the current record by name.
#include "core/fields.h"

#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"

namespace kx {

std::string ftext(std::string_view field) {
    const xb::Value v = xb::fieldGet(field);
    return v.isStr() ? v.s() : std::string();
}

std::string ftextRtrim(std::string_view field) { return xb::rtrim(ftext(field)); }

std::string ftextTrim(std::string_view field) { return xb::alltrim(ftext(field)); }

double fnum(std::string_view field) { return xb::fieldGet(field).n(); }

std::string seekText(std::string_view alias, const std::string& key, std::string_view field) {
    if (key.empty()) return {};
    areas::Keep keep;
    if (!keep.select(alias)) return {};
    keep.keep(xb::currentArea());
    xb::dbSetOrder(1);
    if (!xb::dbSeek(xb::Value::str(key), 0)) return {};
    return ftextTrim(field);
}

}  // namespace kx
