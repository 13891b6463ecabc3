// The multiple picker over the pick-list window.
#include "ui/multipick.h"

#include <algorithm>
#include <cstdint>

#include "core/runstate.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "ui/picklist.h"
#include "ui/ui.h"
#include "ui/ui_runstate.h"

namespace kx {

using xb::Value;

namespace {

// Returns the trimmed field of the current record, or an empty string when the current table has
// no such field.
std::string text(const char* field) {
    return xb::fieldPos(field) ? xb::alltrim(xb::fieldGet(field).s()) : std::string();
}

// The entry of the current record.
PickMember member() {
    // The first triple whose code field exists in the current table supplies the code, name and
    // second name. A table with none of these fields gives an empty entry.
    static const char* const kFields[][3] = {{"MCE", "MNE", "CA2"}, {"IIC", "IIN", "IIN1"}, {"ACE", "ANE", "ANE1"}};
    for (const auto& f : kFields)
        if (xb::fieldPos(f[0])) return {text(f[0]), text(f[1]), text(f[2])};
    return {};
}

}  // namespace

bool wind3Add(std::vector<PickMember>& list, const PickMember& m) {
    // A duplicate code counts as success without being added, so the caller's loop goes on.
    if (std::any_of(list.begin(), list.end(), [&](const PickMember& x) { return x.code == m.code; })) return true;
    // Returning false here ends WIND3's adding loop, and the entries added so far are kept.
    if (list.size() >= kWind3Max) {
        BWARN(23, "Plz do not select more than 4096 items at a time" + rs::GM.text());
        return false;
    }
    list.push_back(m);
    return true;
}

bool WIND3(std::vector<PickMember>& list, const std::string& code, const std::string& ystart, bool noAll) {
    areas::Keep keep;
    const std::string screen = xb::saveScreen();
    if (xb::areaOf("vcash2") == 0 && !openVcash2()) return false;
    xb::dbSelectArea("vcash2");
    // vcash2 is emptied so that its rows hold only the marks made in this call.
    xb::dbZap();
    rs::WIND_YSTART.setPublic(Value::str(ystart));
    rs::WIND_AREA.setPublic(Value::num(0));
    if (!SAREA(code)) return false;
    keep.keep(xb::currentArea());
    const int area = xb::currentArea();
    WindCall w;
    w.fl = code;
    w.ystart = ystart;
    w.hard = !ystart.empty();
    WIND(w);
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
    // Esc ends without touching list, unless the window ended with All.
    if (w.k == xb::K_ESC && !w.alll) return false;
    if (w.alll && noAll) {
        BWARN(23, "All option not suppoarted" + rs::GM.text());
        return false;
    }
    std::vector<uint32_t> recs;
    if (w.alll) {
        xb::dbSelectArea(area);
        // All walks the picked table in its current order and takes each undeleted record whose
        // code starts with ystart. An empty ystart takes every record.
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && xb::left(member().code, ystart.size()) == ystart) recs.push_back(xb::recNo());
    } else if (xb::dbSelectArea("vcash2")) {
        // Otherwise the NU fields of vcash2 hold the marked record numbers; zeros are passed over.
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (xb::fieldGet("NU").n() != 0) recs.push_back(uint32_t(xb::fieldGet("NU").n()));
    }
    xb::dbSelectArea(area);
    for (const uint32_t r : recs) {
        xb::dbGoTo(r);
        // Records that are past the end or were deleted since marking are skipped.
        if (xb::eof() || xb::deleted()) continue;
        if (!wind3Add(list, member())) break;
    }
    return true;
}

}  // namespace kx
