// Putting back work areas, orders, records and filters; run-state and field readers.
#include "core/formulas_areas.h"

#include "core/runstate_firm.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"

namespace kx::areas {

Keep::Keep() : caller_(xb::currentArea()) {}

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

int Keep::keepAlias(std::string_view alias) { return keep(xb::areaOf(alias)); }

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

std::string ftext(std::string_view field) {
    if (xb::fieldPos(field) == 0) return {};
    xb::Value v = xb::fieldGet(field);
    return v.isStr() ? v.s() : std::string();
}

std::string ftrim(std::string_view field) { return xb::alltrim(ftext(field)); }

double fnum(std::string_view field) {
    if (xb::fieldPos(field) == 0) return 0.0;
    return xb::fieldGet(field).n();
}

std::string argText(const xb::Value& v) { return v.isStr() ? v.s() : std::string(); }
double argNum(const xb::Value& v) { return v.isNum() ? v.n() : 0.0; }

bool gstSystem() { return xb::alltrim(rs::F_GSTSYS.text()) == "1"; }

double round(double x, int dec) { return xb::roundHalfAway(x, dec); }

}  // namespace kx::areas
