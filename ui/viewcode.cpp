// The registry of the record browser's view codes, the layouts read from it (HVIEW, HVIEW1,
// HVIEW1A) and the rows of the codes kept in the screen kit: the generic look-ups and the lists of
// the entry programs. Columns are joined with DVIEW2 so that the browser can draw the separators.
#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "core/dates_text.h"
#include "core/runstate.h"
#include "runtime/dbf/dbf.h"
#include "runtime/expr/expr.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/browse.h"
#include "ui/ui_internal.h"
#include "ui/ui_runstate.h"
#include "ui/viewcode.h"

namespace kx {

using xb::Value;

namespace {

// Holds the names of fields that a layout asked for but the listed table lacks. At most 64 are
// kept until takeMissingViewFields empties the list.
std::vector<std::string>& missingFields() {
    static std::vector<std::string> names;
    return names;
}
// Whether the listed table has the field; a name it lacks is noted for the checks of the layouts.
bool hasField(std::string_view name) {
    // fieldPos is 1-based, so 0 means the current table has no such field.
    if (xb::fieldPos(name) > 0) return true;
    std::vector<std::string>& m = missingFields();
    if (m.size() < 64) m.emplace_back(name);
    return false;
}

}  // namespace

// Hands over the collected names and leaves the list empty, so each check sees only the misses
// since the previous one.
std::vector<std::string> takeMissingViewFields() { return std::exchange(missingFields(), {}); }

std::string viewField(std::string_view name) {
    if (!hasField(name)) return {};
    Value v = xb::fieldGet(name);
    // Text fields keep their padding here, and viewFieldTrim gives the trimmed form. Values of
    // other types go through padText.
    return v.isStr() ? v.s() : xb::padText(v);
}
std::string viewFieldTrim(std::string_view name) { return xb::rtrim(viewField(name)); }
double viewFieldNum(std::string_view name) {
    if (!hasField(name)) return 0;
    Value v = xb::fieldGet(name);
    // A missing field, or one that is not numeric, reads as 0.
    return v.isNum() ? v.n() : 0;
}

namespace {

// The value of field of the record that key finds (order 1) in the table open under alias; "" when
// the table is not open or holds no such key. The caller's area, order and record are kept.
std::string lookUp(std::string_view alias, const std::string& key, std::string_view field) {
    const int area = xb::areaOf(alias);
    // A table not open under alias, or a blank key, returns before any area, order or record
    // moves.
    if (area == 0 || xb::alltrim(key).empty()) return {};
    const int caller = xb::currentArea();
    xb::dbSelectArea(area);
    const uint32_t rec = xb::recNo();
    const int order = xb::indexOrd();
    // The seek always runs on order 1. Afterwards the caller's order is put back, then its record,
    // then its area, so the caller resumes where it stood.
    xb::dbSetOrder(1);
    std::string out;
    // The value is taken only when the seek finds the key and the table has the field.
    if (xb::dbSeek(Value::str(key), 0) && xb::fieldPos(field) > 0) out = xb::rtrim(xb::padText(xb::fieldGet(field)));
    xb::dbSetOrder(order);
    xb::dbGoTo(rec);
    xb::dbSelectArea(caller);
    return out;
}

// A date field as the display date: a stored "yyyymmdd" or a date value; blank stays blank.
std::string shownDate(std::string_view name) {
    if (!hasField(name)) return {};
    const Value v = xb::fieldGet(name);
    // j holds a date number where 0 means no date; a text field is read as yyyymmdd.
    int32_t j = 0;
    if (v.isDate())
        j = v.j();
    else if (v.isStr())
        j = xb::dateFromDtos(xb::alltrim(v.s()));
    return j == 0 ? std::string() : xb::dtoc(j);
}

}  // namespace

std::string accountName(const std::string& code) {
    // The master key is the code padded to 5 characters. With no match, the trimmed code itself is
    // shown.
    const std::string name = lookUp("master", xb::padr(code, 5), "MNE");
    return name.empty() ? xb::rtrim(code) : name;
}
std::string itemName(const std::string& code) {
    // The product key is the code as it stands; with no match, the trimmed code is shown.
    const std::string name = lookUp("product", code, "IIN");
    return name.empty() ? xb::rtrim(code) : name;
}

std::string viewValue(const ViewColumn& c) {
    switch (c.show) {
    case ViewShow::Text:
        return viewFieldTrim(c.field);
    case ViewShow::Amount:
        return hasField(c.field) ? MAKESTR(viewFieldNum(c.field), c.width, c.dec) : std::string();
    case ViewShow::DrCr: {
        if (!hasField(c.field)) return {};
        const double n = viewFieldNum(c.field);
        // Three characters of the width go to the suffix, and a negative balance counts as debit.
        // Width 15, value -250.5 and 2 decimals give MAKESTR(250.5, 12, 2) followed by " Dr".
        return MAKESTR(std::abs(n), std::max(1, c.width - 3), c.dec) + (n < 0 ? " Dr" : " Cr");
    }
    case ViewShow::Date:
        return shownDate(c.field);
    case ViewShow::Account:
        return accountName(viewField(c.field));
    case ViewShow::Item:
        return itemName(viewField(c.field));
    case ViewShow::Phone:
        return lookUp("customer", viewField(c.field), "CPE");
    case ViewShow::YesNo:
        // YesNo leaves the switch and is handled below it.
        break;
    }
    bool yes = false;
    if (hasField(c.field)) {
        const Value f = xb::fieldGet(c.field);
        // A logical field gives its own value. Any other field reads as yes when it trims to "Y"
        // or is exactly "1".
        yes = f.isLogic() ? f.l() : (xb::alltrim(viewField(c.field)) == "Y" || viewField(c.field) == "1");
    }
    // "No " is padded to the width of "Yes" so the column keeps its size.
    return yes ? "Yes" : "No ";
}

ViewLine columnsLine(const ViewCode& v) {
    std::vector<std::pair<int, std::string>> cols;
    for (const ViewColumn& c : v.columns) {
        // The column list ends at the first column without a field.
        if (!c.field) break;
        cols.emplace_back(c.at, viewValue(c));
    }
    ViewLine l;
    // DVIEW2 places each text at its column and records in l.seps where the separators fall.
    l.text = DVIEW2(cols, &l.seps);
    if (v.message) l.msg = viewFieldTrim(v.message);
    return l;
}

namespace {

// The value of a listed field name on the current record, as text.
std::string listedValue(const std::string& name) {
    Value v;
    try {
        // The name is evaluated as an expression on the current record. Any failure gives an empty
        // value instead of stopping the list.
        v = xb::evalText(name);
    } catch (...) {
        return {};
    }
    if (v.isNum()) return xb::alltrim(MAKESTR(v));
    return xb::alltrim(xb::padText(v));
}

}  // namespace

std::string listedFields() {
    std::string out;
    if (!rs::GFLDLIST.exists()) return out;
    const Value& list = rs::GFLDLIST.get();
    if (!list.isArray()) return out;
    for (const Value& n : list.a().items)
        if (n.isStr() && !xb::alltrim(n.s()).empty()) out += "(" + listedValue(xb::alltrim(n.s())) + ")";
    return out;
}

// V_1 is used only when it exists and holds text; otherwise the default separator is returned.
std::string messageSeparator() { return rs::V_1.exists() && rs::V_1.get().isStr() ? rs::V_1.text() : "\xB3"; }

std::string dealerKind(char kind) {
    static const char* kKinds[] = {"Registerd-HomeState",
                                   "Registerd-OutState",
                                   "Unregistered-HomeState",
                                   "Composition-HomeState",
                                   "UID Dealer-HomeState",
                                   "UnRegisterd-OutState",
                                   "OverSeas",
                                   "Sez-Dlr-HomeState",
                                   "ISD-Dlr-HomeState",
                                   "E-Comm-operator-HomeState",
                                   "Composition-OutState",
                                   "E-Comm-Outstate",
                                   "Sez-Dlr-OutState",
                                   "Isd-Dlr-OutState",
                                   "UID Dealer-OutState",
                                   "TIN-Dealers"};
    int i = -1;
    // Digits map to 0..9 and A..F to 10..15, the sixteen entries of kKinds, so 'C' gives the entry
    // at index 12. Any other character, lowercase included, gives an empty string.
    if (kind >= '0' && kind <= '9')
        i = kind - '0';
    else if (kind >= 'A' && kind <= 'F')
        i = 10 + (kind - 'A');
    return i < 0 ? std::string() : kKinds[i];
}

// --- the registry -----------------------------------------------------------------------------

namespace {

std::array<const ViewCode*, 256>& registry() {
    // Has one slot per code byte, null until a row is registered. Codes are read as unsigned, so
    // bytes above 127 land in slots 128..255.
    static std::array<const ViewCode*, 256> rows{};
    return rows;
}

}  // namespace

namespace {

// The screen kit's own row of a code, or null.
const ViewCode* kitRow(char code) {
    // The first kit row whose codes hold the character wins.
    for (const ViewCode& v : kUiViewCodes)
        if (v.codes.find(code) != std::string_view::npos) return &v;
    return nullptr;
}

}  // namespace

void registerViewCodes(ViewCodeTable table) {
    // A folder's row keeps the key texts, totals and flags the screen kit gives its code where
    // it gives none of its own: the registry then holds a merged copy.
    static std::deque<ViewCode> merged;
    // A deque keeps the addresses of earlier merged copies valid as more are pushed, which the
    // registry relies on. Rows that need no merge are stored by address, so the table must outlive
    // every look-up.
    for (const ViewCode& v : table)
        for (char c : v.codes) {
            const ViewCode* kit = kitRow(c);
            // A code the kit lacks, or the kit's own row registered again, needs no copy.
            if (!kit || kit == &v) {
                registry()[uint8_t(c)] = &v;
                continue;
            }
            ViewCode m = v;
            if (!m.keys) m.keys = kit->keys;
            if (!m.totals) m.totals = kit->totals;
            if (!m.opening) m.opening = kit->opening;
            if (!m.lineOneTail) m.lineOneTail = kit->lineOneTail;
            if (!m.leftEdge) m.leftEdge = kit->leftEdge;
            // Each hook the folder gives takes precedence over the kit's, while flags are combined
            // from both rows.
            m.flags |= kit->flags;
            merged.push_back(m);
            // A later registration of the same code replaces the earlier pointer.
            registry()[uint8_t(c)] = &merged.back();
        }
}

const ViewCode* findViewCode(std::string_view code) {
    // Only the first character of code selects the row.
    if (code.empty()) return nullptr;
    // The screen kit's own codes are always known, even before the folders register theirs; a
    // row a folder registered first stays.
    static const bool own = [] {
        // This runs once, on the first call, and fills only empty slots.
        for (const ViewCode& v : kUiViewCodes)
            for (char c : v.codes)
                if (!registry()[uint8_t(c)]) registry()[uint8_t(c)] = &v;
        return true;
    }();
    (void)own;
    return registry()[uint8_t(code[0])];
}

std::string viewHeads(const ViewCode& v) {
    // A layout's own head function takes precedence over its head list.
    if (v.headLine) return v.headLine();
    std::string out;
    for (const ViewHead& h : v.heads) {
        if (!h.text) break;
        const std::string_view text = h.text;
        // Each head is pasted at its column, and the line grows with spaces as needed. A single
        // head {44, "Code"} gives 44 spaces and then "Code", 48 characters in all.
        if (out.size() < size_t(h.at) + text.size()) out.resize(size_t(h.at) + text.size(), ' ');
        out.replace(size_t(h.at), text.size(), text);
    }
    return out;
}

std::string HVIEW(std::string_view code) {
    const ViewCode* v = findViewCode(code);
    return v ? viewHeads(*v) : std::string();
}

bool HVIEW1A(std::string_view code, ViewLine& line) {
    const ViewCode* v = findViewCode(code);
    // Returns false when the code is unknown or has neither a line function nor a first column.
    if (!v) return false;
    if (v->line) {
        line = v->line();
        return true;
    }
    if (!v->columns[0].field) return false;
    line = columnsLine(*v);
    return true;
}

ViewLine HVIEW1(std::string_view code) {
    ViewLine l;
    if (HVIEW1A(code, l)) return l;
    // A code without its own layout: the first fields of the record, side by side.
    std::vector<std::pair<int, std::string>> cols;
    int at = 0;
    // Takes at most four fields. Each next field starts after the previous text plus two, but at
    // least 8 and at most 30 columns on, so texts of 3 and 40 characters put the next columns at 8
    // and then 38. No new field starts once the position reaches 78.
    for (int i = 1; i <= xb::fieldCount() && cols.size() < 4 && at < 78; ++i) {
        std::string t = xb::alltrim(xb::padText(xb::fieldGet(i)));
        cols.emplace_back(at, t);
        at += std::max(8, std::min(30, int(t.size()) + 2));
    }
    l.text = DVIEW2(cols, &l.seps);
    return l;
}

// --- the codes kept in the screen kit ---------------------------------------------------------

namespace {

ViewLine codeLine() {
    ViewLine l;
    // The name goes at column 0 and the code at 44, under the "Code" head of the same row.
    l.text = DVIEW2({{0, viewFieldTrim("MNE")}, {44, viewFieldTrim("MCE")}}, &l.seps);
    return l;
}
ViewLine otherAccountLine() {
    ViewLine l;
    l.text = DVIEW2({{0, viewFieldTrim("ANE")}, {44, viewFieldTrim("ACE")}}, &l.seps);
    return l;
}

// The entry programs' lists.
std::vector<std::string> entryListKeys() {
    const std::string oprg = rs::O_PRG.text(), mvl0 = rs::MVL0.text(), mfcode = rs::MFCODE.text();
    const bool sales = oprg == "1";
    // There are three lists: a fixed one when MVL0 is "A", one built for O_PRG "1" or "2", and a
    // short one for every other program.
    if (mvl0 == "A")
        return {"<F2>=Define cash received", "<F3>=To print", "<F4>=View items", "<F10>=Retail",
                "<Dels>=To cancel",          "<Tab>=Search",  "<F5>=Ledger"};
    if (oprg == "1" || oprg == "2") {
        std::vector<std::string> t;
        // The delivered key appears only with MFCODE "b". E-WayBill appears only for O_PRG "1",
        // and Retail only for "1" with MVL "A".
        if (mfcode == "b") t.push_back("<F2>=Delivered");
        t.push_back("<F3>=To print");
        if (sales) t.push_back("<#>=E-WayBill");
        t.push_back("<F4>=View items");
        if (sales && rs::MVL.text() == "A") t.push_back("<F10>=Retail");
        for (const char* s : {"<Dels>=To cancel", "<Tab>=Search", "<F5>=Ledger"}) t.push_back(s);
        return t;
    }
    return {"[<F4>=View items", "<Dels>=To cancel", "<Tab>=Search", "<F5>=Ledger"};
}
std::vector<std::string> entryItemKeys() {
    if (rs::MVL0.text() == "A")
        return {"To print:-<F1>=Estimate/Bill", "<F6>=KOT", "PGUP=Pre. page  ", " PGDN=Next page ", "  ESC=Exit"};
    const bool sales = rs::O_PRG.text() == "1";
    const std::string mfcode = rs::MFCODE.text();
    // O_PRG "1" copies from Loading with MFCODE "b" and from Purchases otherwise. Other programs
    // copy from Bilty with "b" and from Sales otherwise.
    const std::string from = sales ? (mfcode == "b" ? "Loading" : "Purchases") : (mfcode == "b" ? "Bilty" : "Sales");
    return {"<#>=Copy from " + from, "PGUP=Pre. page  ", " PGDN=Next page ", "  ESC=Exit"};
}
std::vector<std::string> despatchKeys() {
    return {"<F3>=Print despatches", "<F5>=Selective processing of bills", "<Dels>=To cancel"};
}
std::vector<std::string> selectiveListKeys() {
    return {"TAB=Search", "F7=Selective",     "F3=Print",      "<Dels>=To cancel",
            "  ESC=Exit", "  PGUP=Pre. page", "  PGDN=Next Pg"};
}
std::vector<std::string> taxPaymentKeys() {
    return {"<Dels>=To Remove", "<F1>GST-Payment-Entry", " <PGUP>=Pre. page", " <PGDN>=Next page", " <ESC>=Exit"};
}

double memNum(const char* name) {
    Value* v = xb::findMemvar(name);
    // A missing or non-numeric variable counts as 0.
    return v && v->isNum() ? v->n() : 0.0;
}
void ledgerTotals(int row, int left) {
    // CTOT and DTOT each take 12 columns with 2 decimals, starting 32 and 45 columns right of the
    // list's left edge.
    xb::dispOutAt(row, left + 32, MAKESTR(memNum("CTOT"), 12, 2));
    xb::dispOutAt(row, left + 45, MAKESTR(memNum("DTOT"), 12, 2));
}
void pagedLedgerTotals(int row, int left) {
    // The same totals stand further right here, at offsets 51 and 65.
    xb::dispOutAt(row, left + 51, MAKESTR(memNum("CTOT"), 12, 2));
    xb::dispOutAt(row, left + 65, MAKESTR(memNum("DTOT"), 12, 2));
}
void billTotals(int row, int left) {
    const double a = memNum("TYBAMT"), t = memNum("TYBTOT");
    xb::dispOutAt(row, left + 20, MAKESTR(a, 11, 2));
    // The middle column is the difference, so TYBAMT 1000 and TYBTOT 250 show 750.00.
    xb::dispOutAt(row, left + 32, MAKESTR(a - t, 11, 2));
    xb::dispOutAt(row, left + 44, MAKESTR(t, 11, 2));
    xb::dispOutAt(row, left + 56, MAKESTR(memNum("TYITOT"), 11, 2));
}
// The bill list carries the running total of the entry in hand.
void billListOpening() {
    const std::string mvl = rs::MVL.text();
    // A blank MVL is tested as '?', which is not among N, O, W, A and E. PTOT is copied into MTOT
    // only when MVL starts with one of those five letters.
    if (std::string("NOWAE").find(mvl.empty() ? '?' : mvl[0]) != std::string::npos && rs::PTOT.exists())
        rs::MTOT.setPublic(rs::PTOT.get());
    // MTOT is settled first so that XTOT takes its new value.
    if (rs::MTOT.exists()) rs::XTOT.setPublic(rs::MTOT.get());
}
}  // namespace

bool batchPickWide() {
    const std::string oprg = rs::O_PRG.text();
    // True only for O_PRG "2" or "5" together with F_TYPE "1".
    return (oprg == "2" || oprg == "5") && rs::F_TYPE.text() == "1";
}

namespace {

// Each row serves every character of its codes string. A character listed in two rows is served by
// the earlier one, because kitRow takes the first match.
const ViewCode kUiCodes[] = {
    // Generic look-ups.
    {.codes = "l", .line = codeLine, .heads = {{{44, "Code"}}}, .source = "master"},
    {.codes = "\x40", .line = otherAccountLine, .heads = {{{44, "Code"}}}, .source = "xmaster"},
    {.codes = "tFJA\xDC\xC8", .flags = kViewFirstData},
    // The entry programs' lists.
    {.codes = "V", .keys = entryListKeys},
    {.codes = "5", .keys = entryItemKeys},
    {.codes = "(", .keys = despatchKeys},
    {.codes = "kq", .keys = selectiveListKeys},
    {.codes = "Q", .keys = taxPaymentKeys},
    {.codes = "H", .opening = billListOpening},
    {.codes = "6", .flags = kViewNoKeyHelp, .totals = ledgerTotals},
    {.codes = "\xCE", .flags = kViewNoKeyHelp | kViewTotalsEachPage, .totals = pagedLedgerTotals},
    {.codes = "\xAD", .flags = kViewNoKeyHelp, .totals = billTotals},
    {.codes = "\xAC", .flags = kViewPageTurn},
    {.codes = "\xB6", .leftEdge = batchPickWide},
};

}  // namespace

// kitRow and findViewCode search this table, and registerViewCodes merges a folder's row with the
// row found here.
const ViewCodeTable kUiViewCodes = kUiCodes;

}  // namespace kx
