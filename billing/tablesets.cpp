// The table sets of sales and purchase entry.
#include "billing/tablesets.h"

#include <algorithm>
#include <vector>

#include "billing/charges.h"
#include "billing/procs.h"
#include "core/firm.h"
#include "core/folders.h"
#include "core/tables.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/sys/files.h"
#include "runtime/value/strings.h"
#include "runtime/vars/procs.h"

namespace kx {

using xb::Value;

namespace {

// A firm table of a set: its fixed area (0: a free one) and its index files, the first
// controlling.
struct SetTable {
    int area;
    const char* table;
    std::vector<const char*> indexes;
    bool programFolder = false;
};

const std::vector<SetTable>& saleTables() {
    static const std::vector<SetTable> t = {
        {21, "trans", {"tce", "tvr", "tde1", "tde0", "tte1", "tvno", "rno"}},
        {22, "nara", {"nara"}},
        {23, "pbills", {"pbbn", "pbic", "pbic1"}},
        {25, "bprod", {}},
        {32, "pbtemp", {"pbsc", "pbde", "pbbn1"}},
        {19, "order", {"obc", "oen", "opc"}},
        {20, "drate", {}},
        {0, "forms", {"fbn", "fan", "fen"}},
        {18, "area", {"ace", "ane", "ane1a", "under"}},
        {31, "area1", {"ace1", "ane1", "under1"}},
        {0, "sysfirm", {"sysfirm"}},
        {0, "master", {"mce", "mne", "mce1", "mce2", "ca3", "cucode"}},
        {0, "customer", {"ccc"}},
        {14, "cash1", {"cde1"}},
        {15, "cash2", {"cde2"}},
        {16, "stock1", {"cde3", "cde3a"}},
        {17, "stock2", {"cde4"}},
        {0, "nara1", {"nara1", "nara2", "nara2a"}},
        {12, "bills", {"bbn", "bic", "chln", "bbsc", "cref", "borec1"}},
        {13, "btemp", {"bde", "bbn1", "bsc", "bte1", "bnk", "bti", "f_bti"}},
        {0, "sys3", {"nn1"}, true},
        {0, "product", {"xiic", "xiin", "xiin1", "pdcode", "xigp3"}},
        {26, "crforms", {"crforms"}},
        {27, "cvforms", {"cvforms"}},
        {28, "chforms", {"chforms"}},
        {29, "scheme", {"sch1"}},
        {30, "scheme0", {"ent"}},
        {34, "packing", {"pack1", "pack2", "pack3"}},
        {35, "jobcust", {"cust1", "cust2", "vehno"}},
        {0, "bpaid", {"bpaid1", "bpaid2"}},
    };
    return t;
}

const std::vector<SetTable>& purchaseTables() {
    static const std::vector<SetTable> t = {
        {32, "pbtemp", {"pbsc", "pbde", "pbbn1", "pbte1", "pbnk", "pvno", "pbce1"}},
        {23, "pbills", {"pbbn", "pbic", "pbic1", "pchln", "pchld", "pcref", "pborec1"}},
        {0, "order4", {"obc4", "oen4", "opc4"}},
        {13, "btemp", {"bbn1", "bsc", "bpbsc"}},
    };
    return t;
}

// The areas of the work tables of the bill ("h" nara3, "j" tbill).
constexpr int kBottomArea = 8, kLineArea = 10;

void fail(std::string* why, const std::string& file) {
    if (why && why->empty()) *why = file;
}

// Opens the table in its area unless an area holds its alias already (a fixed area holding
// another table is left alone: the table goes to a free one). With reopen the set's orders
// replace those of an open table.
bool openSetTable(const SetTable& t, bool reopen, std::string* why) {
    const std::string folder = t.programFolder ? folders::zdi() : folders::xdi();
    const int open = xb::areaOf(t.table);
    if (open != 0 && !reopen) return true;
    int area = open != 0 ? open : t.area;
    if (open == 0 && area != 0 && !xb::aliasName(area).empty()) area = 0;
    std::vector<std::string> files;
    for (const char* ix : t.indexes) files.push_back(folder + "\\" + ix);
    const int keep = xb::currentArea();
    const bool ok = openTable(area, folder + "\\" + t.table, t.table, files, true);
    xb::dbSelectArea(keep);
    if (!ok) fail(why, folder + "\\" + t.table);
    return ok;
}

// Makes the work table name of the work folder empty with the structure of the open table
// from, opens it exclusively under its name (in area, 0: a free one) and indexes it on key.
bool makeWorkTable(int area, const char* name, const char* from, const char* key, std::string* why) {
    const int keep = xb::currentArea();
    const std::string file = folders::ydi() + "\\" + name;
    std::vector<xb::FieldDef> fields;
    if (xb::areaOf(from) == 0 || !xb::dbSelectArea(from)) {
        fail(why, folders::xdi() + "\\" + from);
        xb::dbSelectArea(keep);
        return false;
    }
    fields = xb::dbStruct();
    // The lot work table also names the work line of each lot row, the lot row it was loaded
    // from and whether that lot was issued.
    if (std::string_view(name) == "tpacking")
        fields.insert(fields.end(), {{"RECT", 'N', 8, 0}, {"P_REC1", 'N', 8, 0}, {"HDF4", 'C', 1, 0}});
    // The cost-centre work table names the work line each share belongs to.
    if (std::string_view(name) == "tbpaid2") fields.push_back({"BTOT1", 'N', 8, 0});
    if (const int open = xb::areaOf(name)) {
        xb::dbSelectArea(open);
        xb::dbCloseArea();
    }
    bool ok = xb::dbCreate(file, fields);
    if (ok) {
        if (area != 0 && !xb::aliasName(area).empty()) area = 0;
        xb::dbSelectArea(area);
        ok = xb::dbUseArea(false, file, name, 0) && xb::used();
    }
    if (ok && key) ok = xb::dbCreateIndex(file, key);
    if (ok) xb::dbSetWorkTable();
    if (!ok) fail(why, file);
    xb::dbSelectArea(keep);
    return ok;
}

// The fields of the bill's line table: every field of bills, then those of pbills that bills
// lacks, so that a purchase line keeps all its fields through the work table.
std::vector<xb::FieldDef> lineFields() {
    const int keep = xb::currentArea();
    std::vector<xb::FieldDef> fields;
    if (xb::dbSelectArea("bills")) fields = xb::dbStruct();
    if (xb::areaOf("pbills") != 0 && xb::dbSelectArea("pbills"))
        for (const xb::FieldDef& f : xb::dbStruct())
            if (std::none_of(fields.begin(), fields.end(), [&](const xb::FieldDef& g) { return g.name == f.name; }))
                fields.push_back(f);
    xb::dbSelectArea(keep);
    return fields;
}

// The bill's line table of the work folder, emptied (made anew when missing or short of a line
// field).
bool emptyLineTable(std::string* why) {
    const int keep = xb::currentArea();
    const std::string file = folders::ydi() + "\\tbill";
    if (const int open = xb::areaOf("tbill")) {
        xb::dbSelectArea(open);
        xb::dbCloseArea();
    }
    const std::vector<xb::FieldDef> fields = lineFields();
    int area = kLineArea;
    if (!xb::aliasName(area).empty()) area = 0;
    bool ok = true;
    if (xb::fileExists(file + ".dbf")) {
        xb::dbSelectArea(area);
        ok = xb::dbUseArea(false, file, "tbill", 0) && xb::used();
        const bool whole = ok && std::all_of(fields.begin(), fields.end(),
                                             [](const xb::FieldDef& f) { return xb::fieldPos(f.name) > 0; });
        if (ok && !whole) xb::dbCloseArea();
        ok = whole;
    } else {
        ok = false;
    }
    if (!ok) {
        ok = xb::dbCreate(file, fields);
        xb::dbSelectArea(area);
        ok = ok && xb::dbUseArea(false, file, "tbill", 0) && xb::used();
    }
    ok = ok && xb::dbZap() && xb::dbCreateIndex(folders::ydi() + "\\tbill", "BIC+BED");
    if (ok) xb::dbSetWorkTable();
    if (!ok) fail(why, file);
    xb::dbSelectArea(keep);
    return ok;
}

Value emptyOf(const xb::FieldDef& f) {
    switch (f.type) {
    case 'N':
        return Value::num(0, f.dec);
    case 'D':
        return Value::date(0);
    case 'L':
        return Value::logic(false);
    default:
        return Value::str(std::string(size_t(f.len), ' '));
    }
}

bool openWorkTables(std::string* why) {
    // A work table another copy holds (a copy working in the same folder) cannot be made: the
    // entry refuses with the table's name instead of ending the program.
    xb::ErrorBlockScope quiet([](xb::Error&) { return xb::ErrorAnswer::byDefault(); });
    bool ok = true;
    ok &= makeWorkTable(kBottomArea, "nara3", "nara1", kBottomRowOrder, why);
    ok &= makeWorkTable(0, "stemp", "scheme", nullptr, why);
    ok &= makeWorkTable(0, "tpacking", "packing", nullptr, why);
    ok &= makeWorkTable(0, "tbpaid2", "bpaid", "LEFT(BBN,4)", why);
    ok &= emptyLineTable(why);
    return ok;
}

}  // namespace

void declareBillVariables(bool purchase) {
    const int keep = xb::currentArea();
    if (xb::dbSelectArea(purchase ? "pbtemp" : "btemp") && xb::used())
        for (const xb::FieldDef& f : xb::dbStruct()) setPublic("M" + f.name, emptyOf(f));
    xb::dbSelectArea(keep);
    for (const char* n : {"SBBN", "XCW"}) setPublic(n, Value::str(""));
    setPublic("CCH", Value::str(purchase ? "x" : "s"));
    for (const char* n : {"FBBN", "ITEMR", "R_FBBN", "R_ITEMR", "AD_BAG"}) setPublic(n, Value::array());
    setPublic("FONCE", Value::num(0));
    setPublic("B_ENT", Value::num(0));
    setPublic("INV_AMT", Value::num(0, 2));
}

bool openSaleTables(std::string* why) {
    bool ok = true;
    for (const SetTable& t : saleTables()) ok &= openSetTable(t, false, why);
    ok &= openWorkTables(why);
    goodsHeads();
    declareBillVariables(false);
    return ok;
}

bool openPurchaseTables(std::string* why) {
    bool ok = true;
    for (const SetTable& t : saleTables()) ok &= openSetTable(t, false, why);
    for (const SetTable& t : purchaseTables()) ok &= openSetTable(t, true, why);
    ok &= openWorkTables(why);
    goodsHeads();
    declareBillVariables(true);
    return ok;
}

namespace {

Value asalopenProc(xb::Args&) { return Value::logic(openSaleTables()); }
Value puropen1Proc(xb::Args&) { return Value::logic(openPurchaseTables()); }

const xb::ProcDef kProcs[] = {{"ASALOPEN", asalopenProc, xb::PROC_NOT_FROM_TEXT},
                              {"PUROPEN1", puropen1Proc, xb::PROC_NOT_FROM_TEXT}};

}  // namespace

const xb::ProcTable kTableSetProcs = kProcs;

}  // namespace kx
