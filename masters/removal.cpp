#include "masters/removal.h"

#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_main.h"
#include "core/workareas.h"
#include "masters/codebook.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "ui/ui.h"

namespace kx {

namespace {

using xb::Value;
using L = CodeList;

// Per kind, the fields that hold its codes. Charge heads (kinds "3", "2", "w") are kept with
// their own screen and are not removed here.
const CodeHolder kHolders[] = {
    // code book
    {L::Book, 'g', "master", "MCE", 0, 1},   // account group: the first letter of the code
    {L::Book, 'x', "master", "DIST", 0, 1},  // state
    {L::Book, 'f', "master", "CA7", 0, 1},   // dealer type
    {L::Book, 'f', "customer", "CA7", 0, 1},
    {L::Book, '6', "master", "SALFORM", 0, 1},  // tax forms
    {L::Book, '6', "master", "PURFORM", 0, 1},
    {L::Book, 'v', "master", "MODV", 0, 1},  // modvat type
    {L::Book, '0', "product", "IVC", 0, 1},  // item groups 0, 1 and 2
    {L::Book, '2', "product", "IGP1", 0, 1},
    {L::Book, '7', "product", "IGP2", 0, 1},
    {L::Book, '9', "product", "PGC", 0, 1},   // currency
    {L::Book, '8', "btemp", "BTI", 0, 1},     // sale series
    {L::Book, 'j', "pbtemp", "VTYPE", 0, 1},  // purchase series
    {L::Book, 'j', "pbills", "VTYPE", 0, 1},
    {L::Book, 'k', "trans", "VTYPE", 0, 1},   // voucher series
    {L::Book, 'k', "sysfirm", "DI", 0, 1},    // the consignment voucher series of a sale series
    {L::Book, 'l', "godown", "VTYPE", 0, 1},  // stock-voucher series
    {L::Book, 'l', "cstock", "VTYPE", 0, 1},
    {L::Book, 'o', "order", "VTYPE", 0, 1},  // order series
    {L::Book, 'o', "order1", "VTYPE", 0, 1},
    {L::Book, 'o', "order2", "VTYPE", 0, 1},
    {L::Book, 'o', "order3", "VTYPE", 0, 1},
    {L::Book, 'o', "order4", "VTYPE", 0, 1},
    {L::Book, 'y', "machine", "VTYPE", 0, 1},  // logbook series
    // area
    {L::Area, '0', "master", "CA3", 0, 5},   // area
    {L::Area, 'Y', "master", "ADLG", 0, 5},  // additional group
    {L::Area, 'Y', "area", "UNDER", 0, 5},   //   and the groups below it
    {L::Area, 'P', "master", "SCH1", 0, 5},  // special group
    {L::Area, 'P', "area", "UNDER", 0, 5},
    {L::Area, '8', "master", "COLL", 0, 5},      // excise collectorate
    {L::Area, 'G', "product", "LOC", 0, 5},      // location
    {L::Area, '%', "product", "HSNCODE", 0, 5},  // HSN
    {L::Area, '^', "product", "UQC", 0, 5},      // UQC
    // area1
    {L::Area1, 'A', "master", "CITY", 0, 5},
    {L::Area1, 'B', "master", "TRANS", 0, 5},
    {L::Area1, 'O', "master", "BANK", 0, 5},
    {L::Area1, 'V', "master", "DISTRICT", 0, 5},
    {L::Area1, 'W', "master", "SPLG", 0, 5},
    {L::Area1, 'C', "product", "IGP3", 0, 5},  // stock group
    {L::Area1, 'L', "product", "IGP5", 0, 5},  // size group
    {L::Area1, 'U', "product", "VATG", 0, 5},  // VAT group
    {L::Area1, 'D', "godown", "GOD", 0, 5},    // godown
    {L::Area1, 'D', "stock1", "GOD", 0, 5},
};

const char* listTable(CodeList list, char kind) {
    if (list == L::Area) return "area";
    if (list == L::Area1) return "area1";
    return codeBookTableOf(std::string(1, kind)) == "sysmain" ? "sysmain" : "sysfirm";
}

// The key of the code's row in its table.
std::string rowKey(CodeList list, char kind, std::string_view code) {
    return list == L::Book ? std::string(1, kind) + std::string(xb::left(code, 1)) : xb::padr(code, 5);
}

// True when a live record of the selected table holds code in h's characters.
bool holds(const CodeHolder& h, std::string_view code) {
    if (xb::fieldPos(h.field) == 0) return false;
    xb::dbClearFilter();
    xb::dbSetOrder(0);
    const std::string want(code);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::deleted()) continue;
        const std::string v = ftext(h.field);
        if (v.size() >= size_t(h.offset + h.width) && v.compare(size_t(h.offset), size_t(h.width), want) == 0)
            return true;
    }
    return false;
}

}  // namespace

std::span<const CodeHolder> codeHolders() { return kHolders; }

std::string tableHoldingCode(CodeList list, char kind, std::string_view code) {
    const std::string c = list == L::Book ? xb::left(code, 1) : xb::padr(code, 5);
    for (const CodeHolder& h : kHolders) {
        if (h.list != list || h.kind != kind) continue;
        // The consignment series is held only by sale series rows (kind "8").
        areas::OpenIfNeeded open(h.table, nullptr);
        areas::Keep keep;
        if (!keep.select(h.table)) continue;
        if (std::string_view(h.table) == "sysfirm" && std::string_view(h.field) == "DI") {
            xb::dbClearFilter();
            xb::dbSetOrder(0);
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                if (!xb::deleted() && ftext("VN")[0] == '8' && xb::left(ftext("DI"), 1) == c) return h.table;
            continue;
        }
        if (holds(h, c)) return h.table;
    }
    return {};
}

std::string codeRemovalRefusal(CodeList list, char kind, std::string_view code) {
    if (list == L::Book && (kind == '3' || kind == '2' || kind == 'w'))
        return "Charge heads are removed from their own screen";
    const std::string table = tableHoldingCode(list, kind, code);
    if (!table.empty()) return "Code " + std::string(code) + " is in use in " + table + ": can't be deleted";
    return {};
}

bool removeCodeRow(CodeList list, char kind, std::string_view code, bool& answered) {
    answered = false;
    if (xb::upper(BWARN(23, "Are you sure for deletion <Y>")) != "Y") return false;
    answered = true;
    if (!hasRight(rs::Z_DEL)) {
        BWARN(23, kUnauthorised);
        return false;
    }
    const std::string msg = codeRemovalRefusal(list, kind, code);
    if (!msg.empty()) {
        BWARN(23, msg);
        return false;
    }
    areas::Keep keep;
    if (!keep.select(listTable(list, kind))) return false;
    xb::dbClearFilter();
    xb::dbSetOrder(1);
    const std::string key = rowKey(list, kind, code);
    if (!xb::dbSeek(Value::str(key), 0)) {
        BWARN(23, "No such code: " + std::string(code));
        return false;
    }
    RECLOCK();
    xb::dbDelete();
    xb::dbCommit();
    UN_LOCK();
    BWARN(23, "Code " + std::string(code) + " successfully deleted");
    return true;
}

bool hasRight(const xb::Var& right) { return !right.exists() || xb::upper(xb::alltrim(right.text())) == "Y"; }

namespace {
// A limit of the user's dates as "yyyymmdd" ("" for none): a date, or the stored text of one.
std::string dateLimit(const xb::Var& v) {
    if (!v.exists()) return {};
    const Value& d = v.get();
    if (d.isDate()) return d.j() == 0 ? std::string() : xb::dateToDtos(d.j());
    return d.isStr() ? xb::alltrim(d.s()) : std::string();
}
}  // namespace

bool withinUserDates(int32_t day) {
    const std::string d = xb::dateToDtos(day), from = dateLimit(rs::Z_DATE1), to = dateLimit(rs::Z_DATE2);
    return (from.empty() || d >= from) && (to.empty() || d <= to);
}

bool entryAccessAllowed(const xb::Var& right, bool vouchersToo) {
    const std::string mode = rs::O_PRG.exists() ? xb::alltrim(rs::O_PRG.text()) : std::string();
    const bool billing = mode == "1" || mode == "2" || mode == "5" || mode == "6" || mode == "7";
    if (!billing && !(vouchersToo && mode == "3")) return true;
    return hasRight(right) && withinUserDates(xb::today());
}

}  // namespace kx
