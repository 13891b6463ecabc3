// Putting back the work areas, orders, records and filters a routine moves.
#include "core/workareas.h"

#include "core/folders.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"

namespace kx::areas {

Keep::Keep() : caller_(xb::currentArea()) {}

// Restores in reverse order of keeping, skipping areas closed since; the filter goes back before
// order and record, and an area that stood at end of file is sent past its last record again. The
// caller's area is selected last.
Keep::~Keep() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        xb::dbSelectArea(it->area);
        if (!xb::used()) continue;
        if (xb::dbFilter() != it->filter) xb::dbSetFilter(it->filter);
        if (xb::indexOrd() != it->order) xb::dbSetOrder(it->order);
        if (it->eof)
            xb::dbGoTo(xb::lastRec() + 1);
        else
            xb::dbGoTo(it->rec);
    }
    xb::dbSelectArea(caller_);
}

// Area 0 or below is ignored and a repeated area keeps its first saved state; an area with nothing
// open is not saved but is still returned.
int Keep::keep(int area) {
    if (area <= 0) return 0;
    for (const auto& s : saved_)
        if (s.area == area) return area;
    int cur = xb::currentArea();
    xb::dbSelectArea(area);
    if (xb::used()) saved_.push_back({area, xb::indexOrd(), xb::recNo(), xb::eof(), xb::dbFilter()});
    xb::dbSelectArea(cur);
    return area;
}

// Opens alias from the xdi folder only when it is not already open; area_ stays 0 when it was open
// or failed to open, so the destructor closes only what this opened.
OpenIfNeeded::OpenIfNeeded(const char* alias, const char* index, const char* index2) {
    if (xb::areaOf(alias) > 0) return;
    const int caller = xb::currentArea();
    const std::string xdi = folders::xdi();
    const std::string base = xdi.empty() ? std::string() : xdi + "\\";
    if (xb::dbUseArea(true, base + xb::lower(alias), alias, 1)) {
        if (index) xb::dbSetIndex(base + index);
        if (index2) xb::dbSetIndex(base + index2);
        area_ = xb::currentArea();
    }
    xb::dbSelectArea(caller);
}

OpenIfNeeded::~OpenIfNeeded() {
    if (area_ == 0) return;
    const int caller = xb::currentArea();
    xb::dbSelectArea(area_);
    xb::dbCloseArea();
    xb::dbSelectArea(caller);
}

int Keep::keepAlias(std::string_view alias) { return keep(xb::areaOf(alias)); }

// False when the alias is not open, without changing the selected area.
bool Keep::select(std::string_view alias) {
    const int a = keepAlias(alias);
    if (a == 0) return false;
    xb::dbSelectArea(a);
    return xb::used();
}

bool select(std::string_view alias) {
    int a = xb::areaOf(alias);
    if (a <= 0) return false;
    xb::dbSelectArea(a);
    return xb::used();
}

}  // namespace kx::areas
