/*
 * Finds a user's name in sysmain's area 36, opening sysmain only when that area is not in use and
 * closing it after; the row sought is "u" plus the first character of the trimmed code.
 */
#include "core/users.h"

#include "core/conv.h"
#include "core/firm_internal.h"
#include "core/formulas_areas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"

namespace kx {

namespace {
constexpr int kSysmainAreaUsers = 36;
}  // namespace

std::string userName(std::string_view userCode) {
    const std::string code = xb::alltrim(userCode);
    areas::Keep keep;
    xb::dbSelectArea(kSysmainAreaUsers);
    const bool opened = !xb::used();
    if (opened && !openSysmain(kSysmainAreaUsers)) return {};
    std::string name;
    if (xb::dbSeek(xb::Value::str("u" + code.substr(0, code.empty() ? 0 : 1)), 0))
        name = xb::rtrim(unscramble(xb::left(ftext("VV"), 10), kConvKeyName));
    if (opened) xb::dbCloseArea();
    return name;
}

}  // namespace kx
