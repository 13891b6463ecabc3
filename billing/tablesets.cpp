// The table sets of sales and purchase entry.
#include "billing/tablesets.h"

#include <algorithm>
#include <vector>

#include "billing/charges.h"
#include "billing/procs.h"
#include "billing/roundoff.h"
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

// A firm table of a set: its fixed area (0: a free one) and the index files the set puts first,
// the first controlling. Every other index file the index list gives the table follows them
// (setIndexFiles).
struct SetTable {
    int area;
    const char* table;
    std::vector<const char*> indexes;
    bool programFolder = false;
};

// An index file of the index list: its order number and the edition it belongs to (0: both).
struct ListedIndex {
    const char* file;
    int order;
    char edition = 0;
};
struct ListedTable {
    const char* table;
    std::vector<ListedIndex> indexes;
};

// The index list of the tables of the sets, as the setup tool builds them: a table opened for
// writing keeps every one of them up to date.
const std::vector<ListedTable>& indexList() {
    static const std::vector<ListedTable> t = {
        {"trans", {{"tde1", 1}, {"tvr", 2}, {"tce", 3}, {"tde0", 4}, {"tte1", 5}, {"tvno", 6}, {"rno", 7}}},
        {"nara", {{"nara", 1}}},
        {"pbills", {{"pbbn", 1}, {"pbic", 2}, {"pbic1", 3}, {"pchln", 4}, {"pchld", 5}, {"pcref", 6}, {"pborec1", 7}}},
        {"pbmfr", {{"pbmfr", 1}}},
        {"bprod", {{"bprod", 1}}},
        {"pbtemp", {{"pbsc", 1}, {"pbde", 2}, {"pbbn1", 3}, {"pbte1", 4}, {"pbnk", 5}, {"pvno", 6}, {"pbce1", 7}}},
        {"order", {{"ood", 1}, {"oen", 2}, {"obc", 3}, {"opc", 4}, {"ovno", 5}, {"ovnx", 6, 'K'}, {"ovnc", 7, 'K'}}},
        {"drate", {{"drate", 1}}},
        {"forms", {{"fbn", 1}, {"fan", 2}, {"fen", 3}}},
        {"area", {{"ace", 1}, {"ane", 2}, {"ane1a", 3}, {"under", 4}}},
        {"area1", {{"ace1", 1}, {"ane1", 2}, {"under1", 3}}},
        {"sysfirm", {{"sysfirm", 1}}},
        {"master", {{"mce", 1}, {"mne", 2}, {"mce1", 3}, {"mce2", 4}, {"ca3", 5}, {"cucode", 6}}},
        {"customer", {{"ccc", 1}}},
        {"cash1", {{"cde1", 1}}},
        {"cash2", {{"cde2", 1}}},
        {"stock1", {{"cde3", 1}, {"cde3a", 2}}},
        {"stock2", {{"cde4", 1}}},
        {"nara1", {{"nara1", 1}, {"nara2", 2}, {"nara2a", 3}}},
        {"bills", {{"bbn", 1}, {"bic", 2}, {"chln", 3}, {"bbsc", 4}, {"cref", 5}, {"borec1", 6}}},
        {"btemp",
         {{"bde", 1},
          {"bbn1", 2},
          {"bsc", 3},
          {"bte1", 4},
          {"bnk", 5},
          {"bti", 6},
          {"f_bti", 7},
          {"bscde", 1},
          {"bpbsc", 1}}},
        {"sys3", {{"nn1", 1}}},
        {"product",
         {{"xiic", 1, 'A'}, {"kiic", 1, 'K'}, {"xiin", 2}, {"xiin1", 3}, {"pdcode", 4}, {"xigp3", 5}, {"xigp5", 6}}},
        {"crforms", {{"crforms", 1}}},
        {"cvforms", {{"cvforms", 1}}},
        {"chforms", {{"chforms", 1}}},
        {"scheme", {{"sch1", 1}, {"sch2", 2}, {"sch3", 3}, {"sch4", 4}}},
        {"scheme0", {{"ent", 1}}},
        {"packing", {{"pack1", 1}, {"pack2", 2}, {"pack3", 3}}},
        {"jobcust", {{"cust1", 1}, {"cust2", 2}, {"vehno", 3}}},
        {"bpaid", {{"bpaid1", 1}, {"bpaid2", 2}}},
        {"order4",
         {{"ood4", 1}, {"oen4", 2}, {"obc4", 3}, {"opc4", 4}, {"ovno4", 5}, {"ovnx4", 6, 'K'}, {"ovnc4", 7, 'K'}}},
    };
    return t;
}

const std::vector<ListedIndex>& listedIndexes(std::string_view table) {
    static const std::vector<ListedIndex> none;
    for (const ListedTable& t : indexList())
        if (table == t.table) return t.indexes;
    return none;
}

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
        {0, kMakerTable, {"pbmfr"}},
    };
    return t;
}

// The areas of the work tables of the bill ("h" nara3, "j" tbill).
constexpr int kBottomArea = 8, kLineArea = 10;

void fail(std::string* why, const std::string& file) {
    if (why && why->empty()) *why = file;
}

// The index files of a set's table for the running edition (K or A): the set's own first (an
// index of the other edition gives way to this edition's index of the same order), then every
// other file the index list gives the table that the folder holds (a missing one is built whole
// when it is made, so it misses no row).
std::vector<std::string> setIndexFiles(const SetTable& t, const std::string& folder, char edition) {
    const std::vector<ListedIndex>& listed = listedIndexes(t.table);
    auto ofEdition = [&](const ListedIndex& ix) { return ix.edition == 0 || ix.edition == edition; };
    std::vector<std::string> names;
    for (const char* name : t.indexes) {
        std::string use = name;
        for (const ListedIndex& ix : listed)
            if (use == ix.file && !ofEdition(ix))
                for (const ListedIndex& twin : listed)
                    if (twin.order == ix.order && twin.edition == edition) use = twin.file;
        names.push_back(use);
    }
    for (const ListedIndex& ix : listed)
        if (ofEdition(ix) && std::find(names.begin(), names.end(), ix.file) == names.end() &&
            xb::fileExists(folder + "\\" + ix.file + ".ntx"))
            names.push_back(ix.file);
    std::vector<std::string> files;
    for (const std::string& n : names) files.push_back(folder + "\\" + n);
    return files;
}

// Attaches to the selected table the files it lacks, its controlling order kept.
void attachMissingIndexes(const std::vector<std::string>& files) {
    std::vector<std::string> open;
    for (int i = 1; i <= xb::ordCount(); ++i) open.push_back(xb::lower(xb::ordBagName(i)));
    const int order = xb::indexOrd();
    for (const std::string& f : files) {
        const std::string name = xb::lower(f.substr(f.rfind('\\') + 1)) + ".ntx";
        if (std::find(open.begin(), open.end(), name) == open.end()) xb::dbSetIndex(f);
    }
    xb::dbSetOrder(order);
}

// Opens the table in its area unless an area holds its alias already (a fixed area holding
// another table is left alone: the table goes to a free one). With reopen the set's orders
// replace those of an open table. Either way the table ends with every index file of the index
// list attached, so that no write through any set leaves an index behind.
bool openSetTable(const SetTable& t, bool reopen, std::string* why) {
    const std::string folder = t.programFolder ? folders::zdi() : folders::xdi();
    const std::vector<std::string> files = setIndexFiles(t, folder, editionKEngine() ? 'K' : 'A');
    const int keep = xb::currentArea();
    const int open = xb::areaOf(t.table);
    if (open != 0 && !reopen) {
        xb::dbSelectArea(open);
        attachMissingIndexes(files);
        xb::dbSelectArea(keep);
        return true;
    }
    int area = open != 0 ? open : t.area;
    if (open == 0 && area != 0 && !xb::aliasName(area).empty()) area = 0;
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

// The fields of the bill's line table: every field of bills, then those of pbills and of the
// purchase lines' manufacturer's details that bills lacks, so that a purchase line keeps all its
// fields through the work table.
std::vector<xb::FieldDef> lineFields() {
    const int keep = xb::currentArea();
    std::vector<xb::FieldDef> fields;
    if (xb::dbSelectArea("bills")) fields = xb::dbStruct();
    for (const char* more : {"pbills", kMakerTable})
        if (xb::areaOf(more) != 0 && xb::dbSelectArea(more))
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

bool holdsMakerDetails() {
    for (const char* f : kMakerFields) {
        const int pos = xb::fieldPos(f);
        if (pos == 0) continue;
        const Value v = xb::fieldGet(pos);
        if (v.isStr() ? !xb::alltrim(v.s()).empty() : v.isNum() && v.n() != 0) return true;
    }
    return false;
}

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

const xb::ProcDef kTableSetProcDefs[] = {{"ASALOPEN", asalopenProc, xb::PROC_NOT_FROM_TEXT},
                                         {"PUROPEN1", puropen1Proc, xb::PROC_NOT_FROM_TEXT}};

}  // namespace

const xb::ProcTable kTableSetProcs = kTableSetProcDefs;

}  // namespace kx
