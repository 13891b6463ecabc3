#include "masters/owntables.h"

#include "runtime/sys/files.h"

#include "core/folders.h"
#include "core/runstate.h"
#include "core/tables.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"

namespace kx {

OwnTables::OwnTables() : caller_(xb::currentArea()) {}

OwnTables::~OwnTables() {
    for (auto it = opened_.rbegin(); it != opened_.rend(); ++it) {
        xb::dbSelectArea(*it);
        xb::dbCloseArea();
    }
    xb::dbSelectArea(caller_);
}

bool OwnTables::need(int area, const std::string& table, std::initializer_list<const char*> indexes) {
    if (xb::areaOf(table) != 0) return true;
    const std::string folder = folders::xdi();
    std::vector<std::string> files;
    for (const char* ix : indexes) files.push_back(folder + "\\" + ix);
    const int keep = xb::currentArea();
    // A fixed area that holds another table is left alone: the table goes to a free area.
    if (area != 0 && !xb::aliasName(area).empty()) area = 0;
    bool ok = openTable(area, folder + "\\" + table, table, files, true);
    if (ok) opened_.push_back(xb::currentArea());
    xb::dbSelectArea(keep);
    return ok;
}

namespace {
// The code list area1, where the firm has it.
void needCodeList(OwnTables& t) {
    if (xb::fileExists(folders::xdi() + "\\area1.dbf")) t.need(0, "area1", {"ace1", "ane1", "under1"});
}
}  // namespace

void openAccountTables(OwnTables& t) {
    t.need(1, "master", {"mce", "mne", "mce1", "mce2", "ca3", "cucode"});
    t.need(2, "customer", {"ccc"});
    t.need(0, "cash2", {"cde2"});
    // The coded lists of the area, the additional, special and excise groups and the subjects,
    // where the firm has them.
    if (xb::fileExists(folders::xdi() + "\\area.dbf")) t.need(18, "area", {"ace", "ane", "ane1a", "under"});
    // The list of the party's codes (bank, transport, city, district), where the firm has it.
    needCodeList(t);
}

void openItemTables(OwnTables& t) {
    const bool editionK = xb::upper(xb::alltrim(rs::MVL.text())) == "K";
    t.need(1, "master", {"mce", "mne", "mce1", "mce2", "ca3", "cucode"});
    t.need(3, "product", {editionK ? "kiic" : "xiic", "xiin", "xiin1", "pdcode", "xigp3", "xigp5"});
    t.need(18, "area", {"ace", "ane", "ane1a", "under"});
    t.need(0, "prodn", {"prodn"});
    t.need(0, "stock2", {"cde4"});
    // The lists of the item's groups (stock, size, VAT), where the firm has them.
    needCodeList(t);
}

}  // namespace kx
