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

double fnumAt(int pos) { return xb::fieldNumber(pos); }

std::string WalkFields::text(std::string_view name) {
    const int p = pos(name);
    // A character field straight from the record's bytes; any other the long way.
    const std::string_view v = xb::fieldView(p);
    return v.empty() ? ftextAt(p) : std::string(v);
}

std::string WalkFields::trim(std::string_view name) {
    const int p = pos(name);
    const std::string_view v = xb::fieldView(p);
    return v.empty() ? xb::alltrim(ftextAt(p)) : xb::alltrim(v);
}

std::string WalkFields::rtrim(std::string_view name) {
    const int p = pos(name);
    const std::string_view v = xb::fieldView(p);
    return v.empty() ? xb::rtrim(ftextAt(p)) : xb::rtrim(v);
}

std::string_view WalkFields::view(std::string_view name) { return xb::fieldView(pos(name)); }

std::string_view WalkFields::trimView(std::string_view name) {
    std::string_view v = view(name);
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    return v;
}

int WalkFields::pos(std::string_view name) {
    uint64_t key = 0;
    if (name.size() > sizeof key) return xb::fieldPos(name);  // not kept: its first 8 are not the name
    // Built byte by byte: a copy of a varying length into the key stalls its read after.
    for (size_t i = 0; i < name.size(); ++i) key |= uint64_t(uint8_t(name[i])) << (8 * i);
    // Fields are mostly read in the same order row after row, some now and then left out: the
    // search goes on from the field after the last one read, round to the start.
    const size_t n = known_.size();
    for (size_t i = next_; i < n; ++i)
        if (known_[i].first == key) {
            next_ = i + 1;
            return known_[i].second;
        }
    for (size_t i = 0; i < next_ && i < n; ++i)
        if (known_[i].first == key) {
            next_ = i + 1;
            return known_[i].second;
        }
    const int p = xb::fieldPos(name);
    known_.emplace_back(key, p);
    next_ = known_.size();
    return p;
}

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
