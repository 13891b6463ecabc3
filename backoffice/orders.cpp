// Enquiries, quotations and orders: the order tables, keys and numbers, saving, loading and
// removing entries, and the executed and taken flags.
#include "backoffice/orders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "billing/saving.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "core/tables.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/expr/expr.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "sales/billutils.h"
#include "sales/lines.h"

namespace kx {

namespace {

using xb::Value;

// Each row gives a kind's PCH1, table alias, key letter, ZPRG, list title, index-file suffix and
// menu text. orderKind returns pointers into this static array, so a returned kind stays valid for
// the whole run.
const OrderKind kKinds[] = {
    {1, "order1", 'c', "0", "Customer Enquiries  ", "1", "A=Customer Enquiries."},
    {2, "order3", 'e', "3", "Enquiry to Suppliers", "3", "B=Enquiry to Suppliers."},
    {3, "order2", 'd', "2", "Quotations", "2", "C=Quotations."},
    {4, "order", 'a', "1", "Sales orders", "", "D=Customer orders."},
    {5, "order4", 'b', "4", "Supply orders", "4", "E=Purchase orders."},
};

// Written into OEN of every row that is freed. Digits sort before the kind letters in index 2, so
// freed rows gather ahead of every live key, and scans compare against this value to skip them.
constexpr std::string_view kFreedKey = "00000000";

// n as width digits with leading zeros.
std::string zeroFilled(double n, int width) { return xb::padl(xb::alltrim(xb::strNum(n, width, 0)), width, '0'); }

// The key is the letter, "0" and six digits. Letter 'a' with serial 42 gives "a0000042", eight
// characters like kFreedKey. substr(2) of a key is the serial again, which nextEntryKey and
// saveOrderEntry read back with atol.
std::string serialKey(char letter, long serial) { return std::string(1, letter) + "0" + zeroFilled(double(serial), 6); }

// The live rows of an entry key in line order (index 2), as records.
std::vector<uint32_t> entryRows(const std::string& key) {
    // Records are collected first and visited afterwards. Callers such as freeEntry change OEN on
    // each row, which moves the row within index 2, so skipping along the index while writing
    // would lose its place.
    std::vector<uint32_t> out;
    // Leaves the table on index 2 and the record pointer past the entry; callers reposition with
    // dbGoTo.
    xb::dbSetOrder(2);
    // Deleted rows are passed over without ending the scan; only the first row with a different
    // OEN stops it.
    for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("OEN") == key; xb::dbSkip())
        if (!xb::deleted()) out.push_back(xb::recNo());
    return out;
}

void freeRow() {
    // OEN is overwritten before the delete, so the row no longer seeks under its old entry key.
    xb::fieldPut("OEN", Value::str(std::string(kFreedKey)));
    xb::dbDelete();
}

// Reads a field of the item's product row; writeRow copies five such fields onto every line at
// save time.
std::string itemField(const std::string& item, const char* field) { return seekText("product", item, field); }

void putText(const char* field, const std::string& v) { xb::fieldPut(field, Value::str(v)); }
void putNum(const char* field, double v) { xb::fieldPut(field, Value::num(v)); }

// Writes one row of an entry on the current record.
void writeRow(const OrderEntry& e, const std::string& key, double number, const OrderEntryLine& l) {
    putText("OEN", key);
    putText("OREC1", l.lineNo);
    putText("OOD", e.date);
    putText("VTYPE", e.series);
    putNum("VNO", number);
    putText("OBC", e.party);
    putText("AGENT", e.agent);
    putText("OSP", e.status);
    putText("OPC", l.item);
    putNum("OQY", l.qty);
    putNum("OEX", l.executed);
    putNum("OPE", l.rate);
    putText("OGS", l.account);
    putNum("DSE", l.discount);
    putText("DSE1", l.discountBase);
    putText("RTY", l.rateBase);
    putText("OED1", l.start);
    putText("OED2", l.last);
    putText("OREC2", l.link);
    putText("OSN", l.serial);
    putNum("OSN1", l.quotationSerial);
    // These item fields are snapshots taken at the time of the save; a later change to the product
    // row is not reflected until the entry is saved again.
    for (const char* f : {"OED", "OLDR1", "IGP3", "IGP5", "IVC"}) putText(f, itemField(l.item, f));
    // extra is padded to 28 and cut into four 7-character slices. "ABC" gives DIM1 "ABC    " and
    // blank DIM2 to DIM4; loadOrderEntry joins the four back.
    const std::string extra = xb::padr(l.extra, 28);
    const char* dims[] = {"DIM1", "DIM2", "DIM3", "DIM4"};
    for (size_t i = 0; i < 4; ++i) putText(dims[i], extra.substr(i * 7, 7));
    putNum("DAYS", l.days);
    putNum("PCS", l.pieces);
    putNum("LENG", l.length);
    putNum("OCOMM", l.commission);
    putText("OCOMM1", l.commissionBase);
    putText("OCOMM2", l.commissionOn);
    putText("CONS", l.consignee);
    putText("D7", l.destination);
    putText("MKTG", e.salesman);
    putText("SUPL", l.supplier);
    putText("OTYPE", e.contract);
    putText("ORATE", e.priceType);
    putText("OINSP", e.inspection);
    putText("OTHIRD", e.inspector);
    putText("OPEND", e.penalty);
    putText("OPTERM", e.payment);
    putNum("ODUE", e.dueDays);
    putNum("PLIM", e.penaltyCeiling);
    putNum("NOQTY", l.noQty);
    putNum("POQTY", l.poQty);
    putNum("SOQTY", l.soQty);
    putNum("COQTY", l.coQty);
    // A tolerance absorbs floating leftovers. With qty 10 and executed 9.9999999, the difference
    // is below 0.0000005, so the line counts as executed.
    const bool outstanding = l.qty - l.executed > 0.0000005;
    // Quotations (PCH1 3) are always written "0" whatever their quantities.
    putText("FLG", e.pch1 == 3 || !outstanding ? "0" : "1");
    P_UPDT();
}

// Frees the rows of key; the caller holds the table lock.
void freeEntry(const std::string& key) {
    // The caller must already be on the order table with its lock held; the commit follows once
    // all rows are freed.
    for (uint32_t r : entryRows(key)) {
        xb::dbGoTo(r);
        freeRow();
    }
    xb::dbCommit();
}

// The text codes an entry keeps: "01"-"15" and the status lines "25"-"28", with "13"-"24" in the
// variant.
std::vector<std::string> textCodes(int pch1) {
    // Without the variant, last is 15 and the codes are "01" to "15". With it, every code from
    // "01" to "28" is kept.
    std::vector<std::string> codes;
    const int last = specificationVariant(pch1) ? 28 : 15;
    for (int c = 1; c <= last; ++c)
        if (c <= 15 || c >= 25 || specificationVariant(pch1)) codes.push_back(zeroFilled(c, 2));
    return codes;
}

void writeTexts(const OrderEntry& e, const std::string& key) {
    // Every code is written, blank when the entry has no text for it, so a text cleared in the
    // entry replaces the stored one.
    for (const std::string& code : textCodes(e.pch1)) {
        const auto it = e.texts.find(code);
        writeLongText(key + code, it == e.texts.end() ? std::string() : it->second);
    }
    if (!specificationVariant(e.pch1)) return;
    for (size_t n = 0; n < e.lines.size() && n < size_t(kVariantLines); ++n)
        for (int i = 1; i <= 10; ++i)
            writeLongText(key + specificationCode(int(n) + 1, i), e.lines[n].specs[size_t(i - 1)]);
}

// Kinds whose lines keep raw-material rows in rawfile: quotations and customer orders.
bool keepsRawRows(int pch1) { return pch1 == 3 || pch1 == 4; }

// The raw-material rows of the line lineNo of entry key replaced by the line's (none: freed).
void writeLineRawRows(const std::string& key, const std::string& lineNo, const OrderEntryLine* l) {
    // The raw-material reference is the key padded to 8 plus the line number padded to 3, for
    // example "a0000042" + "001". A null line writes empty "A" and "B" lists.
    const std::string ref = xb::padr(key, 8) + xb::padr(lineNo, 3);
    writeRawRows("rawfile", ref, "A", l ? l->formula : std::vector<RawRow>{});
    writeRawRows("rawfile", ref, "B", l ? l->schedule : std::vector<RawRow>{});
}

// The line numbers of the live rows of key.
std::vector<std::string> lineNumbersOf(const std::string& key) {
    std::vector<std::string> out;
    for (uint32_t r : entryRows(key)) {
        xb::dbGoTo(r);
        out.push_back(ftext("OREC1"));
    }
    return out;
}

void removeTexts(int pch1, const std::string& key) {
    for (const std::string& code : textCodes(pch1)) writeLongText(key + code, {});
    if (!specificationVariant(pch1)) return;
    for (int n = 1; n <= kVariantLines; ++n)
        for (int i = 1; i <= 10; ++i) writeLongText(key + specificationCode(n, i), {});
}

}  // namespace

const OrderKind* orderKind(int pch1) {
    for (const OrderKind& k : kKinds)
        if (k.pch1 == pch1) return &k;
    return nullptr;
}

bool specificationVariant(int pch1) {
    // MVLX1 is read on every call, so the text codes depend on the run state at the moment of the
    // call.
    return xb::alltrim(rs::MVLX1.text()) == "@" && (pch1 == 1 || pch1 == 3 || pch1 == 4);
}

std::string specificationCode(int line, int i) {
    const int code = i + 20 + 10 * line;
    if (code >= 100) return std::string(1, char('A' + (code - 100) / 10)) + char('0' + code % 10);
    return zeroFilled(code, 2);
}

OrderTables::OrderTables(const OrderKind& kind) {
    // The caller's area is reselected at the end (0 means none was selected), because each open
    // changes the current area.
    const int caller = xb::currentArea();
    const std::string dir = folders::xdi() + "\\";
    // An alias that is already open is left alone and not recorded. Only areas opened here go into
    // opened_ and are closed by the destructor. A failed open clears ok_ but the remaining tables
    // are still tried.
    auto open = [&](const std::string& alias, const std::vector<std::string>& indexes) {
        if (xb::areaOf(alias) != 0) return;
        std::vector<std::string> files;
        for (const std::string& ix : indexes) files.push_back(dir + ix);
        if (!openTable(0, dir + alias, alias, files, true)) {
            ok_ = false;
            return;
        }
        opened_.push_back(xb::currentArea());
    };
    // Edition K numbers entries in orders 6 (next number) and 7 (number check).
    const bool editionK = xb::alltrim(rs::MVL.text()) == "K";
    auto orderTable = [&](const OrderKind& k) {
        const std::string s = k.suffix;
        // Index order matters: 1 ood, 2 oen, 3 obc, 4 opc, 5 ovno. entryRows relies on order 2,
        // and entryNumberUsedOn on order 5.
        std::vector<std::string> indexes = {"ood" + s, "oen" + s, "obc" + s, "opc" + s, "ovno" + s};
        if (editionK) indexes.insert(indexes.end(), {"ovnx" + s, "ovnc" + s});
        open(k.table, indexes);
    };
    orderTable(kind);
    // Purchase orders and customer orders each open the other's table; saveOrderEntry marks SUPLO
    // on customer-order rows when a purchase order is saved.
    if (kind.pch1 == 5) orderTable(*orderKind(4));
    if (kind.pch1 == 4) orderTable(*orderKind(5));
    open("nara1", {"nara1", "nara2", "nara2a"});
    open("master", {"mce"});
    open("product", {editionK ? "kiic" : "xiic"});
    open("sysfirm", {"sysfirm"});
    open("area1", {"ace1"});
    open("stock1", {"cde3"});
    open("godown", {"gde", "gvr", "gpc"});
    // rawfile opens for the same two kinds that keepsRawRows names.
    if (kind.pch1 == 3 || kind.pch1 == 4) open("rawfile", {"oen5"});
    if (caller) xb::dbSelectArea(caller);
}

OrderTables::~OrderTables() {
    const int caller = xb::currentArea();
    // Closes only what this object opened, then returns to the caller's area unless that area was
    // one just closed.
    for (int a : opened_) {
        xb::dbSelectArea(a);
        xb::dbCloseArea();
    }
    if (caller && std::find(opened_.begin(), opened_.end(), caller) == opened_.end()) xb::dbSelectArea(caller);
}

std::string nextEntryKey(const OrderKind& kind) {
    areas::Keep keep;
    if (!keep.select(kind.table)) return {};
    xb::dbSetOrder(2);
    long last = 0;
    // The last key of the kind's letter (freed rows, "00000000", sort before every letter).
    xb::dbSeek(Value::str(std::string(1, char(kind.letter + 1))), 1);
    for (xb::dbSkip(-1); !xb::bof(); xb::dbSkip(-1)) {
        const std::string k = ftext("OEN");
        if (k.empty() || k[0] != kind.letter) break;
        if (xb::deleted()) continue;
        last = std::atol(k.substr(2).c_str());
        break;
    }
    // 999999 is the largest six-digit serial, so no further key can be formed.
    if (last >= 999999) return {};
    return serialKey(kind.letter, last + 1);
}

std::string penaltyFormulaRefusal(std::string_view formula) {
    const std::string text = xb::alltrim(formula);
    std::string error;
    // A blank formula is refused without compiling. The compiler's error text is not passed on.
    if (text.empty() || !xb::tryCompile(text, &error).valid()) return "Invalid penalty formula";
    return {};
}

std::string entryNumberRefusal(double number) { return number <= 0 ? "Invalid voucher no.:" : std::string(); }

std::string entryNumberUsedOn(const OrderKind& kind, std::string_view series, double number, std::string_view date,
                              std::string_view except) {
    areas::Keep keep;
    if (!keep.select(kind.table)) return {};
    // MFILE names the order table before CHKNUM, as saveOrderEntry also does.
    rs::MFILE.set(Value::str(kind.table));
    uint32_t rec = 0;
    if (!CHKNUM(series, xb::padr(date, 8), "o", number, &rec) || rec == 0) return {};
    xb::dbGoTo(rec);
    // The match found is the entry's own row. Other rows with the same series and number are
    // walked on index 5 in case another entry also holds it.
    if (!except.empty() && ftext("OEN") == except) {
        // The entry's own rows: another entry of the number shows up among the next rows of the key.
        const std::string seek = xb::padr(series, 1) + xb::strNum(number + 10000000.0, 8, 0);
        xb::dbSetOrder(5);
        for (xb::dbSeek(Value::str(seek), 0); !xb::eof() && ftext("VTYPE") + ftext("VNO") != ""; xb::dbSkip()) {
            // The walk ends at the first row of another series or number; any row there with a
            // different key is another entry holding the number.
            if (ftext("VTYPE") != xb::padr(series, 1) || fnum("VNO") != number) break;
            if (ftext("OEN") != except) return ftext("OOD");
        }
        return {};
    }
    return ftext("OOD");
}

OrderSaved saveOrderEntry(OrderEntry& e, bool existing) {
    OrderSaved out;
    const OrderKind* kind = orderKind(e.pch1);
    if (!kind) {
        out.why = "Unknown kind of entry";
        return out;
    }
    if (e.lines.empty()) {
        out.why = "No item line entered";
        return out;
    }
    // These refusals come before any lock or write, so nothing is changed when one applies.
    if (specificationVariant(e.pch1) && e.lines.size() > size_t(kVariantLines)) {
        out.why = "Beyond the item limit i.e. 7";
        return out;
    }
    areas::Keep keep;
    if (!keep.select(kind->table)) {
        out.why = "Order table not open";
        return out;
    }
    keep.keepAlias(kind->table);
    rs::MFILE.set(Value::str(kind->table));
    // Lines numbered in their order in the entry.
    for (size_t n = 0; n < e.lines.size(); ++n)
        if (xb::alltrim(e.lines[n].lineNo).empty()) e.lines[n].lineNo = zeroFilled(double(n + 1), 3);
    std::vector<std::string> oldLines;
    {
        // Keys, numbers and rows are taken and written while the lock is held. Texts and
        // raw-material rows are written after the lock is released.
        TableLock lock(kind->table);
        xb::dbSelectArea(std::string_view(kind->table));
        std::string key = e.key;
        double number = e.number;
        // An enquiry to suppliers (PCH1 2) saves one entry for the first party plus one for each
        // further supplier.
        const int entries = e.pch1 == 2 ? int(1 + e.moreSuppliers.size()) : 1;
        if (existing) {
            // The old line numbers are read before freeing, so raw-material rows of lines dropped
            // from the entry can be emptied afterwards.
            oldLines = lineNumbersOf(key);
            freeEntry(key);
        } else {
            key = nextEntryKey(*kind);
            if (key.empty()) {
                out.why = "Entry keys are used up";
                return out;
            }
            // A number drawn when the entry was opened may have been taken by another node since.
            const bool taken = CHKNUM(e.series, e.date, "o", number);
            if (!e.numberTyped && (number <= 0 || taken)) number = ADDNUM(e.series, e.date, "o");
            out.numberMoved = number != e.number;
        }
        xb::dbSelectArea(std::string_view(kind->table));
        // The loop overwrites party and agent for further suppliers; both are restored once the
        // rows are written.
        const std::string firstParty = e.party, firstAgent = e.agent;
        for (int n = 0; n < entries; ++n) {
            if (n > 0) {
                // Each further supplier takes the following serial and number: "e0000010" and 7
                // become "e0000011" and 8.
                key = serialKey(kind->letter, std::atol(key.substr(2).c_str()) + 1);
                ++number;
                e.party = e.moreSuppliers[size_t(n - 1)];
                e.agent = seekText("master", e.party, "TCE");
            }
            xb::dbSetOrder(2);
            for (const OrderEntryLine& l : e.lines) {
                GHOST2();
                writeRow(e, key, number, l);
            }
            xb::dbCommit();
            out.keys.push_back(key);
            out.numbers.push_back(number);
        }
        e.party = firstParty;
        e.agent = firstAgent;
        // The customer-order lines a purchase order took, for the items it still holds.
        if (e.pch1 == 5 && !e.takenOrderRows.empty() && keep.select("order")) {
            std::set<std::string> items;
            // Items are padded to 5 to compare with OPC.
            for (const OrderEntryLine& l : e.lines) items.insert(xb::padr(l.item, 5));
            for (uint32_t r : e.takenOrderRows) {
                xb::dbGoTo(r);
                // Rows that are gone, freed, or whose item no longer appears on the purchase order
                // are not marked.
                if (xb::eof() || xb::deleted() || ftext("OEN") == kFreedKey || !items.count(ftext("OPC"))) continue;
                // Each marked row is locked, written and committed on its own.
                RECLOCK();
                putText("SUPLO", "Y");
                xb::dbCommit();
                UN_LOCK();
            }
            xb::dbSelectArea(std::string_view(kind->table));
        }
    }
    // Every saved key gets the same texts, so each supplier's enquiry carries identical letter
    // texts.
    for (const std::string& k : out.keys) writeTexts(e, k);
    if (keepsRawRows(e.pch1)) {
        // Raw-material rows are kept under the first key only. If old lines were 001, 002 and 003
        // and the entry now has 001 and 002, the rows of 003 are emptied.
        const std::string& key = out.keys.front();
        std::set<std::string> kept;
        for (const OrderEntryLine& l : e.lines) {
            writeLineRawRows(key, l.lineNo, &l);
            kept.insert(xb::padr(l.lineNo, 3));
        }
        for (const std::string& old : oldLines)
            if (!kept.count(xb::padr(old, 3))) writeLineRawRows(key, old, nullptr);
    }
    e.key = out.keys.front();
    e.number = out.numbers.front();
    return out;
}

bool loadOrderEntry(const OrderKind& kind, const std::string& key, OrderEntry& e) {
    areas::Keep keep;
    if (!keep.select(kind.table)) return false;
    keep.keepAlias(kind.table);
    const std::vector<uint32_t> rows = entryRows(key);
    if (rows.empty()) return false;
    // The entry is reset before filling, so nothing of a previous entry survives.
    e = OrderEntry();
    e.pch1 = kind.pch1;
    e.key = key;
    for (uint32_t r : rows) {
        xb::dbGoTo(r);
        if (r == rows.front()) {
            e.date = ftextTrim("OOD");
            e.series = ftext("VTYPE");
            e.number = fnum("VNO");
            // A loaded entry counts as typed, so saving it never redraws its number.
            e.numberTyped = true;
            e.party = ftext("OBC");
            e.agent = ftext("AGENT");
            e.status = ftext("OSP");
            e.salesman = ftext("MKTG");
            e.contract = ftext("OTYPE");
            e.priceType = ftext("ORATE");
            e.inspection = ftext("OINSP");
            e.inspector = ftext("OTHIRD");
            e.penalty = ftext("OPEND");
            e.payment = ftext("OPTERM");
            e.dueDays = fnum("ODUE");
            e.penaltyCeiling = fnum("PLIM");
        }
        OrderEntryLine l;
        l.item = ftext("OPC");
        l.qty = fnum("OQY");
        l.executed = fnum("OEX");
        l.rate = fnum("OPE");
        l.account = ftext("OGS");
        l.discount = fnum("DSE");
        l.discountBase = ftext("DSE1");
        l.rateBase = ftext("RTY");
        l.start = ftextTrim("OED1");
        l.last = ftextTrim("OED2");
        l.link = ftext("OREC2");
        l.serial = ftext("OSN");
        l.quotationSerial = fnum("OSN1");
        l.extra = ftext("DIM1") + ftext("DIM2") + ftext("DIM3") + ftext("DIM4");
        l.days = fnum("DAYS");
        l.pieces = fnum("PCS");
        l.length = fnum("LENG");
        l.commission = fnum("OCOMM");
        l.commissionBase = ftextTrim("OCOMM1");
        l.commissionOn = ftextTrim("OCOMM2");
        l.consignee = ftext("CONS");
        l.destination = ftext("D7");
        l.supplier = ftext("SUPL");
        l.noQty = fnum("NOQTY");
        l.poQty = fnum("POQTY");
        l.soQty = fnum("SOQTY");
        l.coQty = fnum("COQTY");
        l.lineNo = ftext("OREC1");
        e.lines.push_back(l);
    }
    if (keepsRawRows(kind.pch1))
        for (OrderEntryLine& l : e.lines) {
            const std::string ref = xb::padr(key, 8) + xb::padr(l.lineNo, 3);
            l.formula = rawRows("rawfile", ref, "A");
            l.schedule = rawRows("rawfile", ref, "B");
        }
    for (const std::string& code : textCodes(kind.pch1)) {
        const std::string t = readLongText(key + code);
        // Blank texts stay absent from the map; writeTexts writes them back blank.
        if (!t.empty()) e.texts[code] = t;
    }
    if (specificationVariant(kind.pch1))
        for (size_t n = 0; n < e.lines.size() && n < size_t(kVariantLines); ++n)
            for (int i = 1; i <= 10; ++i)
                e.lines[n].specs[size_t(i - 1)] = readLongText(key + specificationCode(int(n) + 1, i));
    return true;
}

void removeOrderRows(const OrderKind& kind, const std::vector<uint32_t>& recs, bool whole) {
    areas::Keep keep;
    if (!keep.select(kind.table)) return;
    keep.keepAlias(kind.table);
    std::set<std::string> keys;
    std::vector<std::pair<std::string, std::string>> freed;  // entry key and line number
    {
        TableLock lock(kind.table);
        xb::dbSelectArea(std::string_view(kind.table));
        // First pass: the keys of the live rows listed. A record listed twice, or already freed,
        // is skipped.
        for (uint32_t r : recs) {
            xb::dbGoTo(r);
            if (xb::eof() || xb::deleted() || ftext("OEN") == kFreedKey) continue;
            keys.insert(ftext("OEN"));
        }
        // For a whole removal, every line of those entries is recorded before any row is freed, so
        // their raw-material rows can be emptied later.
        if (whole)
            for (const std::string& k : keys)
                for (const std::string& line : lineNumbersOf(k)) freed.emplace_back(k, line);
        for (uint32_t r : recs) {
            xb::dbGoTo(r);
            if (xb::eof() || xb::deleted() || ftext("OEN") == kFreedKey) continue;
            // For a single-row removal, key and line are read before freeRow overwrites OEN.
            if (!whole) freed.emplace_back(ftext("OEN"), ftext("OREC1"));
            freeRow();
        }
        if (whole)
            for (const std::string& k : keys) freeEntry(k);
        xb::dbCommit();
        // An entry left with no line loses its texts too.
        for (auto it = keys.begin(); it != keys.end();) it = entryRows(*it).empty() ? std::next(it) : keys.erase(it);
    }
    for (const std::string& k : keys) removeTexts(kind.pch1, k);
    if (keepsRawRows(kind.pch1))
        for (const auto& [k, line] : freed) writeLineRawRows(k, line, nullptr);
}

void setExecuted(const OrderKind& kind, const std::string& key, bool executed) {
    areas::Keep keep;
    if (!keep.select(kind.table)) return;
    keep.keepAlias(kind.table);
    // Rows are locked one at a time, with no table lock, and each is committed before the next.
    for (uint32_t r : entryRows(key)) {
        xb::dbGoTo(r);
        RECLOCK();
        putText("FLG", executed ? "0" : "1");
        P_UPDT();
        xb::dbCommit();
        UN_LOCK();
    }
}

void clearTakenMarks(const OrderKind& kind, const std::vector<uint32_t>& recs) {
    areas::Keep keep;
    if (!keep.select(kind.table)) return;
    keep.keepAlias(kind.table);
    for (uint32_t r : recs) {
        xb::dbGoTo(r);
        // Freed rows are not skipped here; only end of file and deleted rows are.
        if (xb::eof() || xb::deleted()) continue;
        RECLOCK();
        putText("SUPLO", "");
        xb::dbCommit();
        UN_LOCK();
    }
}

void copyLetterTexts(OrderEntry& e) {
    const OrderKind* kind = orderKind(e.pch1);
    if (!kind) return;
    std::string source;
    {
        areas::Keep keep;
        if (!keep.select(kind->table)) return;
        keep.keepAlias(kind->table);
        // The party's latest entry (by date), else the last entry of the table.
        std::string latest, latestDate, last;
        xb::dbSetOrder(2);
        // Scans the whole table in key order. last ends as the highest key of the letter, and
        // latest as the party's row with the greatest "yyyymmdd" date, compared as text. The >=
        // lets a later key win among equal dates.
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            const std::string k = ftext("OEN");
            if (xb::deleted() || k == kFreedKey || k.empty() || k[0] != kind->letter) continue;
            last = k;
            if (ftext("OBC") == xb::padr(e.party, 5) && ftext("OOD") >= latestDate) {
                latest = k;
                latestDate = ftext("OOD");
            }
        }
        source = latest.empty() ? last : latest;
    }
    if (source.empty()) return;
    // Copying starts at "02", so text "01" is never copied. Codes the source has blank leave the
    // entry's own text in place.
    for (int c = 2; c <= (specificationVariant(e.pch1) ? 24 : 15); ++c) {
        const std::string code = zeroFilled(c, 2);
        const std::string t = readLongText(source + code);
        if (!t.empty()) e.texts[code] = t;
    }
}

std::string orderLineAccount(int pch1, std::string_view item, std::string_view party) {
    // Quotations and customer orders take the sale accounts; every other kind takes the purchase
    // accounts.
    const bool sale = pch1 == 3 || pch1 == 4;
    const bool inter = interStateClass(seekText("master", xb::padr(party, 5), "PVAT"));
    const char* field = sale ? (inter ? "IGSTSALE" : "SGSTSALE") : (inter ? "IGSTPURCH" : "SGSTPURCH");
    return seekText("product", xb::padr(item, 5), field);
}

std::string orderPriceField(std::string_view party) {
    const std::string type = xb::alltrim(seekText("master", xb::padr(party, 5), "PRIT"));
    return type.empty() || type == "0" ? "IPE1" : type == "1" ? "IPE1A" : type == "2" ? "IPE3" : "IPE2";
}

double orderLineRate(std::string_view item, std::string_view party) {
    return seekNumber("product", xb::padr(item, 5), orderPriceField(party));
}

bool unitVariant() { return xb::alltrim(rs::MVLX.text()) == "L"; }

std::string orderQuantityPrompt(std::string_view item) {
    const std::string i = xb::padr(item, 5);
    if (unitVariant()) return "Enter quantity of item In " + orderUnit(i).name;
    return "Enter quantity of item in " + xb::alltrim(seekText("product", i, "UT1"));
}

double masterRateOf(std::string_view item, double rate) {
    // With a rate of 250 and a factor of 12, the result is 20.8333, rounded to 20.83. Outside the
    // variant, the divisor is 1.
    const double divisor = unitVariant() ? orderUnit(xb::padr(item, 5)).factor : 1;
    return xb::roundHalfAway(rate / divisor, 2);
}

const char* lineAccountGroup(std::string_view item) {
    const std::string ivc = xb::alltrim(seekText("product", xb::padr(item, 5), "IVC"));
    return unitVariant() && (ivc == "3" || ivc == "4") ? "L" : "G";
}

double roundToMinimumOrder(double need, double minimum) {
    if (minimum <= 0) return need;
    // A need of 7 with a minimum of 10 gives 10. A need of 23 gives ceil(2.3) × 10 = 30. A need of
    // 20 stays 20, because the small tolerance keeps a quotient of 2.0000000001 from rounding up
    // to 3.
    if (need <= minimum) return minimum;
    return std::ceil(need / minimum - 0.0000005) * minimum;
}

std::string publisherParty() {
    areas::Keep keep;
    if (!keep.select("order")) return {};
    keep.keep(xb::currentArea());
    // Index order and record are saved and restored, since the scan moves the customer-order
    // table.
    const int order = xb::indexOrd();
    const uint32_t rec = xb::recNo();
    SETORDER("OEN");
    std::string party;
    // Only the first live, unfreed, untaken row is used; the break ends the scan even when its
    // item's group is blank and the party stays "".
    for (xb::dbGoTop(); !xb::eof() && party.empty(); xb::dbSkip()) {
        if (xb::deleted() || ftext("OEN") == kFreedKey || ftextTrim("SUPLO") == "Y") continue;
        const std::string group = xb::padr(itemField(ftext("OPC"), "IGP3"), 5);
        if (!xb::alltrim(group).empty()) party = xb::left(xb::alltrim(seekText("area1", group, "ANE")), 5);
        break;
    }
    xb::dbSetOrder(order);
    xb::dbGoTo(rec);
    return party;
}

}  // namespace kx
