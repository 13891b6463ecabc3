// Item utilities: merges, field copies, price changes, the rows attached to items and the
// commission rules.
#include "masters/items_utils.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <span>
#include <string_view>

#include "core/copies.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/files.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "ui/browse.h"

namespace kx {

namespace {

using xb::Value;

// Trims the code and pads it with spaces to five characters, the width every item and group key is
// compared at: " 12" becomes "12   ".
std::string pad5(const std::string& code) { return xb::padr(xb::alltrim(code), 5); }

// The index files of the tables a merge rewrites.
struct TableIndexes {
    // The alias of the table as opened from the firm folder; it is also the name indexesOf looks
    // up.
    const char* table;
    // Base names of the index files, without ".ntx"; an empty list makes WholeTable add no index
    // to that table.
    std::initializer_list<const char*> indexes;
};
// The index files each table is opened with, so that every index follows the codes a merge
// rewrites.
const TableIndexes kMergeTables[] = {
    {"product", {"xiic", "xiin", "xiin1", "pdcode", "xigp3", "xigp5"}},
    {"bills", {"bbn", "bic", "chln", "bbsc", "cref", "borec1"}},
    {"pbills", {"pbbn", "pbic", "pbic1", "pchln", "pchld", "pcref", "pborec1"}},
    {"packing", {"pack1", "pack2", "pack3"}},
    {"godown", {"gde", "gvr", "gpc", "gvno"}},
    {"bprod", {"bprod"}},
    {"order", {"ood", "oen", "obc", "opc", "ovno"}},
    {"order1", {"ood1", "oen1", "obc1", "opc1", "ovno1"}},
    {"order2", {"ood2", "oen2", "obc2", "opc2", "ovno2"}},
    {"order3", {"ood3", "oen3", "obc3", "opc3", "ovno3"}},
    {"order4", {"ood4", "oen4", "obc4", "opc4", "ovno4"}},
    {"order4a", {}},
    {"stock3", {}},
    {"drate", {"drate"}},
    {"cstock", {"cstock"}},
    {"scheme", {"sch1", "sch2", "sch3", "sch4"}},
    {"scheme0", {"ent"}},
    {"fixcomm", {"itmfix"}},
    {"fixchrg", {"enttype"}},
    {"retail", {"retail"}},
    {"ilink", {"ilink"}},
    {"rawfile", {}},
    {"prodn", {"prodn"}},
    {"stock1", {"cde3", "cde3a"}},
    {"stock2", {"cde4"}},
    {"area1", {"ace1", "ane1", "under1"}},
};
// A name missing from kMergeTables falls back to the first entry, so that table is opened with the
// product index names.
const TableIndexes& indexesOf(std::string_view table) {
    for (const TableIndexes& t : kMergeTables)
        if (table == t.table) return t;
    return kMergeTables[0];
}

// A field that names a code: characters offset .. offset + 4 of field, on the rows where when
// holds (every row when null). With name5, the five characters before the code are the item's
// name and are rewritten with it.
struct Holder {
    const char* table;
    const char* field;
    // Zero-based start of the five code characters within the field; 5 for keys laid out as five
    // name characters followed by the code.
    size_t offset = 0;
    // A filter on the current row; the row is rewritten only when it returns true.
    bool (*when)() = nullptr;
    // Takes effect only together with offset 5: the name part is then rewritten with the new
    // item's first five name characters.
    bool name5 = false;
};

// bprod rows of kinds "a", "m" and "n" name the item in IIC; kind "d" rows name a special group
// there instead.
bool bprodItemRow() {
    const std::string k = ftext("ACT0");
    return k == "a" || k == "m" || k == "n";
}
// The second code, IIC1, names an item only in raw-material ("a") and group-member ("d") rows.
bool bprodMemberRow() {
    const std::string k = ftext("ACT0");
    return k == "a" || k == "d";
}
// scheme.SIGC holds an item code when SIGF is "0", a stock group code when "1", another group's
// code when "4"; each holder list rewrites SIGC only under its own flag.
bool schemeOnItem() { return ftext("SIGF") == "0"; }
bool schemeOnStockGroup() { return ftext("SIGF") == "1"; }
bool schemeOnOtherGroup() { return ftext("SIGF") == "4"; }
// A fixcomm or fixchrg row with ITMFIX "1" applies to every item and holds no item code, so it is
// left alone.
bool oneItemRule() { return ftext("ITMFIX") != "1"; }

// Every field that names an item code and is rewritten by an item merge; stock1, stock2 and prodn
// are handled separately because their rows are added up or freed rather than renamed.
const Holder kItemHolders[] = {
    {"bills", "BIC"},
    {"pbills", "BIC"},
    {"packing", "IIC"},
    {"godown", "GPC"},
    {"bprod", "IIC", 0, bprodItemRow},
    {"bprod", "IIC1", 0, bprodMemberRow},
    {"order", "OPC"},
    {"order1", "OPC"},
    {"order2", "OPC"},
    {"order3", "OPC"},
    {"order4", "OPC"},
    {"order4a", "OPC"},
    {"stock3", "CDE"},
    {"drate", "BIC", 5, nullptr, true},
    {"cstock", "IIC"},
    {"scheme", "SIGC", 0, schemeOnItem},
    {"scheme", "FIGC"},
    {"scheme0", "SITC"},
    {"fixcomm", "ITMCODE", 5, oneItemRule, true},
    {"fixchrg", "ITMCODE", 5, oneItemRule, true},
    {"retail", "IIC"},
    {"ilink", "CIC"},
    {"rawfile", "IIC"},
};
// The fields that name a stock group (IGP3) or another group (IGP5), including the item rows in
// product themselves.
const Holder kStockGroupHolders[] = {
    {"product", "IGP3"}, {"order", "IGP3"},  {"order1", "IGP3"},  {"order2", "IGP3"},
    {"order3", "IGP3"},  {"order4", "IGP3"}, {"order4a", "IGP3"}, {"scheme", "SIGC", 0, schemeOnStockGroup},
};
const Holder kOtherGroupHolders[] = {
    {"product", "IGP5"}, {"order", "IGP5"},  {"order1", "IGP5"},  {"order2", "IGP5"},
    {"order3", "IGP5"},  {"order4", "IGP5"}, {"order4a", "IGP5"}, {"scheme", "SIGC", 0, schemeOnOtherGroup},
};

// The records of the selected table matching, deleted ones included (a revived row must name the
// new code too).
std::vector<uint32_t> recordsWhere(const std::function<bool()>& match) {
    // Deleted rows are scanned too, so a row recalled later also names the new code.
    DeletedVisible show;
    std::vector<uint32_t> recs;
    const int order = xb::indexOrd();
    // Order 0 walks the table in record order, so the scan does not depend on which index is
    // current; the caller's order is put back afterwards.
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (match()) recs.push_back(xb::recNo());
    xb::dbSetOrder(order);
    return recs;
}

// Runs fn on each record under the table lock of the selected table, committed as it goes.
void underTableLock(const std::vector<uint32_t>& recs, const std::function<void()>& fn) {
    if (recs.empty()) return;
    DeletedVisible show;
    FILELOCK();
    // The lock is released when the pass ends, however it ends.
    struct Release {
        ~Release() { UN_LOCK(); }
    } release;
    for (uint32_t r : recs) {
        xb::dbGoTo(r);
        // A record number beyond the end of the table leaves the table at eof; such a number is
        // skipped.
        if (xb::eof()) continue;
        fn();
        // Each record is committed before the next one, so work already done is kept if the pass
        // stops early.
        xb::dbCommit();
    }
}

void rewriteHolder(const Holder& h, const std::string& oldCode, const std::string& newCode, const std::string& name5) {
    WholeTable t(h.table, indexesOf(h.table).indexes);
    areas::Keep keep;
    // A firm without this table, or a table without this field, has nothing to rewrite.
    if (!t.select()) return;
    keep.keep(xb::currentArea());
    if (xb::fieldPos(h.field) == 0) return;
    // Reads the five code characters; with offset 5 in a field "SugarA12  " they are "A12  ".
    const auto codeOf = [&] { return xb::substr(ftext(h.field), int(h.offset) + 1, 5, true); };
    const std::vector<uint32_t> recs =
        recordsWhere([&] { return xb::padr(codeOf(), 5) == oldCode && (!h.when || h.when()); });
    underTableLock(recs, [&] {
        // The field is padded first so the replace below always finds offset + 5 characters, even
        // when the stored text is shorter.
        std::string v = xb::padr(ftext(h.field), h.offset + 5);
        v.replace(h.offset, 5, newCode);
        if (h.name5 && h.offset == 5) v.replace(0, 5, name5);
        xb::fieldPut(h.field, Value::str(v));
    });
}

// The numeric fields of a totals row, added when two rows meet.
std::vector<std::string> amountFields() {
    std::vector<std::string> out;
    // Every numeric field of the structure counts as an amount and is added when two rows merge.
    for (const xb::FieldDef& f : xb::dbStruct())
        if (f.type == 'N') out.push_back(f.name);
    return out;
}

// The day (stock1) or month (stock2) totals of the old item: a row whose key has a row of the
// new item gets added into it and is freed (zeroed and deleted); the others take the new code.
void mergeTotals(const char* table, const std::string& oldCode, const std::string& newCode) {
    WholeTable t(table, indexesOf(table).indexes);
    areas::Keep keep;
    if (!t.select()) return;
    keep.keep(xb::currentArea());
    const bool godownRows = std::string_view(table) == "stock1";
    // The key a row would have under code; godown-kind rows (CTE "7") of stock1 also carry GOD, so
    // totals of different godowns stay apart.
    const auto keyWith = [&](const std::string& code) {
        const std::string cte = ftext("CTE");
        if (godownRows && cte == "7") return cte + code + ftext("GOD") + ftext("CDE1") + ftext("DTE");
        return cte + code + ftext("CDE1") + ftext("DTE");
    };
    const std::vector<std::string> fields = amountFields();
    DeletedVisible show;
    FILELOCK();
    struct Release {
        ~Release() { UN_LOCK(); }
    } release;
    // The live rows of the new item by key.
    std::map<std::string, uint32_t> newRows;
    const std::vector<uint32_t> olds = recordsWhere([&] {
        if (!xb::deleted() && ftext("CDE") == newCode) newRows.emplace(keyWith(newCode), xb::recNo());
        return !xb::deleted() && ftext("CDE") == oldCode;
    });
    for (uint32_t r : olds) {
        xb::dbGoTo(r);
        // The old row's key is built with the new code, so it matches the new item's row for the
        // same kind, account and date.
        const std::string key = keyWith(newCode);
        auto into = newRows.find(key);
        // No new-item row for this key: the old row just takes the new code and, from then on,
        // absorbs any later old row with the same key.
        if (into == newRows.end()) {
            xb::fieldPut("CDE", Value::str(newCode));
            xb::dbCommit();
            newRows.emplace(key, r);
            continue;
        }
        // The amounts are read before the row is zeroed; the freed row is zeroed before it is
        // deleted, so it adds nothing even if it is recalled.
        std::vector<double> amounts;
        for (const std::string& f : fields) amounts.push_back(fnum(f));
        for (const std::string& f : fields) xb::fieldPut(f, Value::num(0));
        xb::dbDelete();
        xb::dbCommit();
        xb::dbGoTo(into->second);
        // Example: old row QTY 4 and new row QTY 10 leave the new row at 14 and the old row
        // deleted at 0.
        for (size_t i = 0; i < fields.size(); ++i) xb::fieldPut(fields[i], Value::num(fnum(fields[i]) + amounts[i]));
        xb::dbCommit();
    }
}

// The long description rows of the old item are freed ("00000", deleted).
void freeDescription(const std::string& oldCode) {
    WholeTable t("prodn", indexesOf("prodn").indexes);
    areas::Keep keep;
    if (!t.select()) return;
    keep.keep(xb::currentArea());
    const std::vector<uint32_t> recs = recordsWhere([&] { return !xb::deleted() && ftext("IIC") == oldCode; });
    // Rows are set to "00000" as well as deleted, so a recalled row belongs to no item.
    underTableLock(recs, [] {
        xb::fieldPut("IIC", Value::str("00000"));
        xb::dbDelete();
    });
}

// Deletes the live rows of table whose key field is code, under the table lock.
void deleteRow(const char* table, const char* field, const std::string& code) {
    WholeTable t(table, indexesOf(table).indexes);
    areas::Keep keep;
    if (!t.select()) return;
    keep.keep(xb::currentArea());
    const std::vector<uint32_t> recs = recordsWhere([&] { return !xb::deleted() && ftext(field) == code; });
    underTableLock(recs, [] { xb::dbDelete(); });
}

// The row of code in table (first order), trimmed name field; found tells whether it exists.
bool rowExists(const char* table, const char* keyField, const std::string& code, std::string* name = nullptr,
               const char* nameField = nullptr) {
    WholeTable t(table, indexesOf(table).indexes);
    areas::Keep keep;
    if (!t.select()) return false;
    keep.keep(xb::currentArea());
    bool found = false;
    // Takes the first live row in record order; name is set only when a row is found and nameField
    // is given.
    for (uint32_t r : recordsWhere([&] { return !xb::deleted() && ftext(keyField) == code; })) {
        xb::dbGoTo(r);
        found = true;
        if (name && nameField) *name = ftext(nameField);
        break;
    }
    return found;
}

bool otherCopyInFirm() {
    // Another running copy counts only while it is live and has the same firm open (XVN, compared
    // trimmed).
    const std::string xvn = xb::alltrim(rs::XVN.text());
    for (const CopyEntry& c : otherCopies())
        if (c.live && xb::alltrim(c.firm) == xvn) return true;
    return false;
}

}  // namespace

// When no area holds the table, it is opened only if the .dbf exists in the firm folder; when the
// open fails, the caller's area is selected again and area_ stays 0, so select() returns false.
WholeTable::WholeTable(const char* name, std::initializer_list<const char*> indexes) : caller_(xb::currentArea()) {
    const std::string base = folders::xdi() + "\\";
    const int area = xb::areaOf(name);
    if (area == 0) {
        if (!xb::fileExists(base + name + ".dbf")) return;
        xb::dbSelectArea(0);
        if (!xb::dbUseArea(true, base + name, name, 1) || !xb::used()) {
            xb::dbSelectArea(caller_);
            return;
        }
        opened_ = xb::currentArea();
    } else {
        xb::dbSelectArea(area);
    }
    std::vector<std::string> have;
    // Index bags already attached are compared by lower-cased file name, so an index is never
    // attached twice; index files that are missing from the folder are skipped.
    for (int i = 1; i <= xb::ordCount(); ++i) have.push_back(xb::lower(xb::ordBagName(i)));
    for (const char* ix : indexes) {
        const std::string file = std::string(ix) + ".ntx";
        if (std::find(have.begin(), have.end(), file) != have.end()) continue;
        if (xb::fileExists(base + file)) xb::dbSetIndex(base + ix);
    }
    // Order 1 is set only on a table this object opened; a table that was already open keeps its
    // current order.
    if (opened_) xb::dbSetOrder(1);
    area_ = xb::currentArea();
    xb::dbSelectArea(caller_);
}

WholeTable::~WholeTable() {
    // Only a table this object opened is closed; a table that was already open stays open with the
    // added index files.
    if (opened_) {
        xb::dbSelectArea(opened_);
        xb::dbCloseArea();
    }
    xb::dbSelectArea(caller_);
}

bool WholeTable::select() const {
    if (area_ == 0) return false;
    xb::dbSelectArea(area_);
    return true;
}

// --- price change ------------------------------------------------------------------------------

double changedPrice(double base, double percent, double roundingPaise) {
    // Example: base 123.45 at 10% gives 135.795; rounding 0 or 100 gives 136; rounding 25 gives
    // 13579.5 / 25 = 543.18, so 543 units, so 135.75.
    const double target = base * (1 + percent / 100);
    if (roundingPaise <= 0 || std::fabs(roundingPaise - 100) < 1e-9) return xb::roundHalfAway(target, 0);
    // The amount in paise is rounded to 6 places first, so a product such as 135.795 × 100 that
    // comes out a hair below the exact value still counts as its intended value.
    const double units = xb::roundHalfAway(xb::roundHalfAway(target * 100, 6) / roundingPaise, 0);
    return xb::roundHalfAway(units * roundingPaise / 100, 2);
}

std::vector<PriceField> basePriceFields() {
    if (rs::MVL.text() == "K") return {{"IPE1", "SellingPrice"}, {"IPE2", "CostPrice"}, {"MRP", "M.R.P."}};
    return {{"IPE1", "Price List-1"},
            {"IPE1A", "Price List-2"},
            {"IPE3", "List Price "},
            {"IPE2", "Cost Price  "},
            {"MRP", "M.R.P."}};
}

std::vector<PriceField> targetPriceFields() {
    std::vector<PriceField> f = basePriceFields();
    // The last entry, M.R.P., is removed in every edition except "K", so only edition "K" can
    // write M.R.P.
    if (rs::MVL.text() != "K") f.pop_back();
    return f;
}

int changeItemPrices(const std::vector<std::string>& items, const std::string& baseField,
                     const std::string& targetField, double percent, double roundingPaise) {
    WholeTable product("product", indexesOf("product").indexes);
    areas::Keep keep;
    if (!product.select()) return 0;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(1);
    int n = 0;
    for (const std::string& item : items) {
        // An item not found in product is skipped and not counted.
        if (!xb::dbSeek(Value::str(pad5(item)), 0)) continue;
        // Each item is locked, written, committed and unlocked on its own; no table lock is held
        // across the list.
        RECLOCK();
        xb::fieldPut(targetField, Value::num(changedPrice(fnum(baseField), percent, roundingPaise)));
        xb::dbCommit();
        xb::dbUnlock();
        ++n;
    }
    return n;
}

// --- change multiple fields ----------------------------------------------------------------------

std::vector<CopyableField> copyableItemFields() {
    std::vector<CopyableField> out;
    areas::OpenIfNeeded p("product", "xiic");
    areas::Keep keep;
    if (!keep.select("product")) return out;
    // Candidates are the item screen's rows; rows that have no name or whose name is not a field
    // of product are dropped.
    for (const ScreenField& r : screenFields("  i0")) {
        if (r.name.empty() || xb::fieldPos(r.name) == 0) continue;
        // Only a field name: an expression or another table's field is not written.
        if (!std::all_of(r.name.begin(), r.name.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }))
            continue;
        out.push_back({r.caption, xb::upper(r.name)});
    }
    return out;
}

int copyItemFields(const std::string& baseItem, const std::vector<std::string>& items,
                   const std::vector<std::string>& fields) {
    if (fields.empty()) return 0;
    WholeTable product("product", indexesOf("product").indexes);
    areas::Keep keep;
    if (!product.select()) return 0;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str(pad5(baseItem)), 0)) return 0;
    std::vector<Value> values;
    // The base values are all read before any other item is sought, because each seek moves the
    // record pointer away from the base.
    for (const std::string& f : fields) values.push_back(xb::fieldGet(f));
    int n = 0;
    for (const std::string& item : items) {
        // The base item itself, given again in items, is skipped, as is any code not found in
        // product.
        if (pad5(item) == pad5(baseItem) || !xb::dbSeek(Value::str(pad5(item)), 0)) continue;
        RECLOCK();
        for (size_t i = 0; i < fields.size(); ++i) xb::fieldPut(fields[i], values[i]);
        xb::dbCommit();
        xb::dbUnlock();
        ++n;
    }
    return n;
}

// --- merges --------------------------------------------------------------------------------------

std::string mergeRefusal(MergeKind kind, const std::string& oldCode, const std::string& newCode) {
    const std::string o = pad5(oldCode), n = pad5(newCode);
    const bool item = kind == MergeKind::Item;
    const char* table = item ? "product" : "area1";
    const char* field = item ? "IIC" : "ACE";
    // Group codes must begin with "C" for a stock group and with "L" for another group; both are
    // kept in area1 under ACE.
    const char group = kind == MergeKind::StockGroup ? 'C' : 'L';
    const std::string missing = item ? "Not a valid Item code:" : "Such stock group does not exists";
    // Both codes are checked in turn: a blank code, a group code with the wrong first letter, or a
    // code with no live row stops the check; item refusals end with the code.
    for (const std::string& c : {o, n}) {
        if (xb::alltrim(c).empty() || (!item && c[0] != group) || !rowExists(table, field, c))
            return missing + (item ? xb::alltrim(c) : std::string());
    }
    // Codes are compared after padding, so "A1" and "A1   " count as the same code.
    if (o == n) return item ? "Old and new item are the same" : "Old and new group are the same";
    if (otherCopyInFirm()) return "Other nodes are working in this firm";
    return {};
}

bool mergeCodes(MergeKind kind, const std::string& oldCode, const std::string& newCode, std::string* why) {
    const std::string refusal = mergeRefusal(kind, oldCode, newCode);
    if (!refusal.empty()) {
        if (why) *why = refusal;
        return false;
    }
    const std::string o = pad5(oldCode), n = pad5(newCode);
    // Marked before the first write, so a merge that stops partway still leaves the firm marked
    // for its rebuild.
    markRebuildNeeded();
    if (kind == MergeKind::Item) {
        std::string name;
        // The new item's name supplies the five name characters that drate, fixcomm and fixchrg
        // keys carry in front of the code.
        rowExists("product", "IIC", n, &name, "IIN");
        const std::string name5 = xb::padr(xb::left(name, 5), 5);
        for (const Holder& h : kItemHolders) rewriteHolder(h, o, n, name5);
        mergeTotals("stock1", o, n);
        mergeTotals("stock2", o, n);
        freeDescription(o);
        // The old product row is deleted last, after every table that names it points at the new
        // code.
        deleteRow("product", "IIC", o);
    } else {
        const auto& holders = kind == MergeKind::StockGroup ? std::span<const Holder>(kStockGroupHolders)
                                                            : std::span<const Holder>(kOtherGroupHolders);
        for (const Holder& h : holders) rewriteHolder(h, o, n, {});
        deleteRow("area1", "ACE", o);
    }
    return true;
}

// --- rows attached to an item --------------------------------------------------------------------

namespace {

ItemPart partHere() {
    // Codes are read right-trimmed here and padded back to five characters by putPart.
    ItemPart p;
    p.kind = ftext("ACT0");
    p.item = ftextRtrim("IIC");
    p.part = ftextRtrim("IIC1");
    p.serial = ftextRtrim("IIC2");
    p.act = ftextRtrim("ACT");
    p.formula = ftextRtrim("RAW_EXPR");
    p.qty = fnum("QTY");
    p.rec = xb::recNo();
    return p;
}

void putPart(const ItemPart& p) {
    xb::fieldPut("ACT0", Value::str(p.kind));
    xb::fieldPut("IIC", Value::str(pad5(p.item)));
    xb::fieldPut("IIC1", Value::str(pad5(p.part)));
    xb::fieldPut("IIC2", Value::str(xb::padr(p.serial, 5)));
    xb::fieldPut("ACT", Value::str(p.act));
    xb::fieldPut("RAW_EXPR", Value::str(p.formula));
    xb::fieldPut("QTY", Value::num(p.qty));
}

}  // namespace

std::vector<ItemPart> itemParts(const std::string& kind, const std::string& item) {
    std::vector<ItemPart> out;
    areas::OpenIfNeeded open("bprod", "bprod");
    areas::Keep keep;
    if (!keep.select("bprod")) return out;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(1);
    // bprod order 1 is expected to be keyed on ACT0 + IIC; the walk stops at the first row with
    // another key.
    const std::string key = kind + pad5(item);
    for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("ACT0") + ftext("IIC") == key; xb::dbSkip())
        out.push_back(partHere());
    return out;
}

bool storeItemPart(const ItemPart& p) {
    const bool ratio = p.kind != "d";
    // Rows of kind "d" are stored whatever their quantity; for the other kinds any quantity within
    // 5e-7 of zero cancels the row.
    if (ratio && std::fabs(p.qty) < 5e-7) {
        if (p.rec) removeItemPart(p.rec);
        return false;
    }
    areas::OpenIfNeeded open("bprod", "bprod");
    areas::Keep keep;
    if (!keep.select("bprod")) return false;
    keep.keep(xb::currentArea());
    // An existing row is rewritten under its record lock; a new row is appended under the table
    // lock. UN_LOCK releases either lock.
    if (p.rec) {
        xb::dbGoTo(p.rec);
        RECLOCK();
    } else {
        xb::dbSetOrder(1);
        FILELOCK();
        ADDREC();
    }
    putPart(p);
    xb::dbCommit();
    UN_LOCK();
    return true;
}

namespace {

// Deletes record rec of table (opened with index when not open) under its record lock.
void deleteRowOf(const char* table, const char* index, uint32_t rec) {
    areas::OpenIfNeeded open(table, index);
    areas::Keep keep;
    if (!keep.select(table)) return;
    keep.keep(xb::currentArea());
    xb::dbGoTo(rec);
    // A record number past the end leaves nothing to delete.
    if (xb::eof()) return;
    RECLOCK();
    xb::dbDelete();
    xb::dbCommit();
    xb::dbUnlock();
}

}  // namespace

void removeItemPart(uint32_t rec) { deleteRowOf("bprod", "bprod", rec); }

std::string expenseHeadRefusal(const std::string& code) {
    const std::string c = xb::alltrim(code);
    const std::string refusal = "Such account not exists";
    if (c.empty()) return refusal;
    areas::OpenIfNeeded master("master", "mce");
    // The account must exist in master before its first letter is looked at.
    if (seekText("master", pad5(c), "MCE").empty()) return refusal;
    const std::string heads = xb::alltrim(rs::MTRADE.text()) + xb::alltrim(rs::MPAL.text());
    // A code is accepted when it begins with "0" or its first letter appears in MTRADE or MPAL
    // (both trimmed and joined).
    return c[0] == '0' || heads.find(c[0]) != std::string::npos ? std::string() : refusal;
}

// --- commission rules ----------------------------------------------------------------------------

namespace {

std::string nameOf(const char* alias, const char* index, const std::string& key, const char* field) {
    areas::OpenIfNeeded open(alias, index);
    return seekText(alias, key, field);
}

}  // namespace

std::string commissionItemKey(const CommissionRule& r) {
    // Ten asterisks stand for every item, in the same width as five name characters plus a
    // five-character code.
    if (r.allItems) return "**********";
    const std::string name = nameOf("product", "xiic", pad5(r.item), "IIN");
    // Example: an item "A12" named "Sugar cubes" gives "SugarA12  ".
    return xb::padr(xb::left(name, 5), 5) + pad5(r.item);
}

std::string commissionSalesmanKey(const CommissionRule& r) {
    if (r.allSalesmen) return "**********";
    // Only the first character of the trimmed salesman code is kept; the salesman's name is read
    // from sysfirm under key "a" + code.
    const std::string code = xb::left(xb::alltrim(r.salesman), 1);
    // Example: code "K" with name "North" gives "North   aK", which puts the code at position 10
    // where commissionRules reads it back.
    return xb::padr(xb::left(seekText("sysfirm", "a" + code, "VV"), 8), 8) + "a" + code;
}

std::vector<CommissionRule> commissionRules() {
    std::vector<CommissionRule> out;
    areas::OpenIfNeeded open("fixcomm", "itmfix");
    areas::Keep keep;
    if (!keep.select("fixcomm")) return out;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(1);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        CommissionRule r;
        r.allItems = ftext("ITMFIX") == "1";
        r.allSalesmen = ftext("WTRFIX") == "1";
        // The item code is read from positions 6 to 10 of ITMCODE, after the five name characters
        // that commissionItemKey puts in front of it.
        r.item = r.allItems ? "" : xb::alltrim(xb::substr(ftext("ITMCODE"), 6, 5, true));
        r.salesman = r.allSalesmen ? "" : xb::alltrim(xb::substr(ftext("WTRCODE"), 10, 1, true));
        r.rate = fnum("RATE");
        r.method = ftext("METHOD");
        r.rec = xb::recNo();
        out.push_back(r);
    }
    return out;
}

void storeCommissionRule(const CommissionRule& r) {
    // The keys are built before fixcomm is selected, because building them opens and seeks product
    // and sysfirm.
    const std::string itemKey = commissionItemKey(r), salesmanKey = commissionSalesmanKey(r);
    areas::OpenIfNeeded open("fixcomm", "itmfix");
    areas::Keep keep;
    if (!keep.select("fixcomm")) return;
    keep.keep(xb::currentArea());
    FILELOCK();
    // An existing rule is overwritten in place, still under the table lock; a new rule is
    // appended.
    if (r.rec)
        xb::dbGoTo(r.rec);
    else
        ADDREC();
    xb::fieldPut("ITMFIX", Value::str(r.allItems ? "1" : "0"));
    xb::fieldPut("ITMCODE", Value::str(itemKey));
    xb::fieldPut("WTRFIX", Value::str(r.allSalesmen ? "1" : "0"));
    xb::fieldPut("WTRCODE", Value::str(salesmanKey));
    xb::fieldPut("RATE", Value::num(r.rate));
    // Any method other than "1" is stored as "0", per quantity.
    xb::fieldPut("METHOD", Value::str(r.method == "1" ? "1" : "0"));
    xb::dbCommit();
    UN_LOCK();
}

void removeCommissionRule(uint32_t rec) { deleteRowOf("fixcomm", "itmfix", rec); }

}  // namespace kx
