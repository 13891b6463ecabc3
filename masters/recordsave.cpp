// Whole-or-nothing writes of master records and the test for records changed meanwhile.
#include "masters/recordsave.h"

#include <cmath>

#include "runtime/dbf/dbf.h"
#include "runtime/value/numbers.h"

namespace kx {

namespace {

// Memo fields take strings like character fields. Any other field type refuses every value.
bool suits(const xb::FieldDef& f, const xb::Value& v) {
    switch (f.type) {
    case 'C':
    case 'M':
        return v.isStr();
    case 'D':
        return v.isDate();
    case 'L':
        return v.isLogic();
    case 'N':
        return v.isNum();
    default:
        return false;
    }
}

}  // namespace

// Values of different types never match. Two nils match.
bool sameValue(const xb::Value& a, const xb::Value& b) {
    if (a.isStr() && b.isStr()) return a.s() == b.s();
    if (a.isNum() && b.isNum()) return a.n() == b.n();
    if (a.isDate() && b.isDate()) return a.j() == b.j();
    if (a.isLogic() && b.isLogic()) return a.l() == b.l();
    return a.isNil() && b.isNil();
}

// Names the table lacks are left out, so changedSince and putFields pass over them too.
FieldValues readFields(const std::vector<std::string>& names) {
    FieldValues out;
    for (const std::string& n : names)
        if (xb::fieldPos(n) > 0) out.emplace_back(n, xb::fieldGet(n));
    return out;
}

std::string fitRefusal(const FieldValues& values) {
    for (const auto& [name, v] : values) {
        const int pos = xb::fieldPos(name);
        if (pos == 0) continue;
        const xb::FieldDef f = xb::fieldInfo(pos);
        if (!suits(f, v)) return "Wrong kind of value for " + f.name + ": nothing saved";
        // strNum puts '*' into a number too wide for the field's width and decimals, and that is
        // read as an overflow.
        if (f.type == 'N' && xb::strNum(v.n(), f.len, f.dec).find('*') != std::string::npos)
            return "Figure too large for " + f.name + ": nothing saved";
    }
    return {};
}

std::string fitRefusal(std::string_view alias, const FieldValues& values) {
    const int here = xb::currentArea();
    const int area = xb::areaOf(alias);
    // An alias that no area holds gives no refusal.
    if (area == 0) return {};
    xb::dbSelectArea(area);
    std::string why = fitRefusal(values);
    xb::dbSelectArea(here);
    return why;
}

bool changedSince(const FieldValues& seen) {
    // A record past the end, or one that has been deleted, counts as changed.
    if (xb::eof() || xb::deleted()) return true;
    for (const auto& [name, v] : seen)
        if (xb::fieldPos(name) > 0 && !sameValue(xb::fieldGet(name), v)) return true;
    return false;
}

void putFields(const FieldValues& values) {
    for (const auto& [name, v] : values)
        if (xb::fieldPos(name) > 0) xb::fieldPut(name, v);
}

}  // namespace kx
