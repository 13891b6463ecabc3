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

std::string ftextAt(int pos) {
    const xb::Value v = xb::fieldGet(pos);
    return v.isStr() ? v.s() : std::string();
}

double fnumAt(int pos) { return xb::fieldGet(pos).n(); }

namespace {

// Stands on the row whose first-order key is key in the table of alias (kept by keep).
bool seekRow(areas::Keep& keep, std::string_view alias, const std::string& key) {
    if (key.empty() || !keep.select(alias)) return false;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(1);
    return xb::dbSeek(xb::Value::str(key), 0);
}

}  // namespace

std::string seekText(std::string_view alias, const std::string& key, std::string_view field) {
    areas::Keep keep;
    return seekRow(keep, alias, key) ? ftextTrim(field) : std::string();
}

double seekNumber(std::string_view alias, const std::string& key, std::string_view field) {
    areas::Keep keep;
    return seekRow(keep, alias, key) ? fnum(field) : 0;
}

}  // namespace kx
