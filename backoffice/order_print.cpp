// The document bodies of enquiries, quotations and orders (reports "051", "052", "058") and the
// line routine they share with the registers (REPO052A), with the item's long description
// (USPRG14A).
#include "backoffice/order_print.h"

#include "backoffice/orders.h"
#include "backoffice/procs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "billing/charges.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/split.h"
#include "core/workareas.h"
#include "print/bodies.h"
#include "print/format.h"
#include "print/section.h"
#include "print/words.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/value/value.h"
#include "runtime/vars/memvar.h"
#include "sales/billutils.h"
#include "sales/lines.h"

namespace kx {

using body::amount12;
using body::setVar;

namespace {

// Rounds half away from zero at two decimals. Every money figure in these lines goes through it.
double r2OrderPrint(double v) { return xb::roundHalfAway(v, 2); }

// Pads codes to five characters, the key width the seeks on master, customer, product and prodn
// use here.
std::string pad5(const std::string& code) { return xb::padr(code, 5); }

// A firm table's field by code (first order), opened for the look-up when no area holds it.
std::string lookUp(const char* alias, const char* index, const std::string& code, const char* field) {
    // A blank code returns "" without opening the table.
    if (xb::alltrim(code).empty()) return {};
    areas::OpenIfNeeded open(alias, index);
    return seekText(alias, pad5(code), field);
}

std::string masterName(const std::string& code) { return lookUp("master", "mce", code, "MNE"); }
std::string partyField(const std::string& code, const char* field) { return lookUp("customer", "ccc", code, field); }

// The kind of an entry by its key letter: "0" customer enquiry, "1" customer order, "2"
// quotation, "3" enquiry to suppliers, "4" purchase order.
std::string kindOfKey(std::string_view key) {
    // Any other letter, or an empty key, gives "", which printDocument treats as no kind.
    switch (key.empty() ? ' ' : key[0]) {
    case 'c':
        return "0";
    case 'a':
        return "1";
    case 'd':
        return "2";
    case 'e':
        return "3";
    case 'b':
        return "4";
    default:
        return {};
    }
}

// The quantity of a pack: the quantity divided by the factor, with 2 decimals when whole and
// without when not; blank for a factor of 0.
std::string packText(double qty, double factor) {
    // Whole packs get two decimals, otherwise the count is truncated. Qty 24 with factor 12 gives
    // "2.00"; qty 30 with factor 12 gives 2.5, printed "2". A factor of zero or below gives blank.
    if (factor <= 0) return {};
    const double p = qty / factor;
    if (p == std::floor(p)) return xb::alltrim(xb::strNum(p, 12, 2));
    return xb::alltrim(xb::strNum(std::trunc(p), 12, 0));
}

// An item's facts for the line variables.
struct ItemPrint {
    std::string printCode, name, unit, second, third;
    std::array<std::string, 5> desc;
    std::string group3, group5;
    double nt2 = 0, hpfr = 0, igp6 = 0;
    int dec = 0;
};
// Returns an empty ItemPrint when the code is blank, product cannot be selected, or the IIC seek
// fails. The line still prints, with blank item facts.
ItemPrint itemPrint(const std::string& code) {
    ItemPrint it;
    areas::OpenIfNeeded open("product", "xiic");
    areas::Keep keep;
    if (xb::alltrim(code).empty() || !keep.select("product")) return it;
    SETORDER("IIC");
    if (!xb::dbSeek(xb::Value::str(pad5(code)), 0)) return it;
    it.printCode = ftextTrim("PDCODE");
    it.name = ftextTrim("IIN");
    it.unit = ftextTrim("UT1");
    it.second = ftextTrim("UT2");
    it.third = ftextTrim("UT3");
    for (size_t i = 0; i < it.desc.size(); ++i) it.desc[i] = ftextTrim("D" + std::to_string(i + 1));
    it.group3 = ftextTrim("IGP3");
    it.group5 = ftextTrim("IGP5");
    it.nt2 = fnum("NT2");
    it.hpfr = fnum("HPFR");
    it.igp6 = fnum("IGP6");
    // The decimal count is clamped to 0..3, so a NODC of 5 prints quantities with 3 decimals.
    it.dec = std::clamp(int(fnum("NODC")), 0, 3);
    return it;
}

// These flags are read from the run-state variables on every call, not cached.
bool editionA() { return xb::alltrim(rs::MVL.text()) == "A"; }
bool atVariant() { return xb::alltrim(rs::MVLX1.text()) == "@"; }
bool hireFirm() { return xb::alltrim(rs::MFCODE.text()) == "h"; }

// The running totals REPO052A adds to, and the line number it writes.
OrderTotals gTotals;
int gLineNo = 0;

}  // namespace

HeadFacts headFacts(const std::string& code) {
    HeadFacts h;
    if (xb::alltrim(code).empty()) return h;
    areas::OpenIfNeeded open("master", "mce");
    areas::Keep keep;
    if (!keep.select("master")) return h;
    SETORDER("MCE");
    if (!xb::dbSeek(xb::Value::str(pad5(code)), 0)) return h;
    h.found = true;
    h.rate = fnum("MTR");
    h.text = ftextTrim("BREIF");
    if (h.text.empty()) {
        const double r = xb::roundHalfAway(h.rate, 2);
        h.text = xb::alltrim(xb::strNum(r, 8, r == std::floor(r) ? 0 : 2)) + " %";
    }
    return h;
}

// Under TAXSYSTEM "1" with a TAXHEADS list, the first two non-blank list entries become the heads;
// "CG01, SG01" gives those two. Otherwise the heads come from lineTaxHeads. The form type always
// comes from lineTaxHeads.
GoodsTaxes goodsTaxes(const std::string& goods) {
    GoodsTaxes g;
    if (xb::alltrim(goods).empty()) return g;
    std::string system, list;
    {
        areas::OpenIfNeeded open("master", "mce");
        system = seekText("master", pad5(goods), "TAXSYSTEM");
        list = seekText("master", pad5(goods), "TAXHEADS");
    }
    const LineTaxHeads old = lineTaxHeads(goods, false);
    g.formType = old.form;
    if (system == "1" && !list.empty()) {
        g.gst = true;
        std::vector<std::string> codes;
        for (const std::string& part : split(list, ','))
            if (!xb::alltrim(part).empty()) codes.push_back(xb::alltrim(part));
        if (!codes.empty()) g.first = headFacts(codes[0]);
        if (codes.size() > 1) g.second = headFacts(codes[1]);
        return g;
    }
    g.first = headFacts(old.head);
    g.second = headFacts(old.second);
    return g;
}

// Rounds and formats the quantity 12 wide: 3.456 with dec 2 gives "3.46" right-aligned.
std::string orderprint::qtyText(double q, int dec) { return xb::strNum(xb::roundHalfAway(q, dec), 12, dec); }

// The index is "oen" plus whatever follows the first five characters of the table name. "order"
// gives "oen", "order4" gives "oen4", and "order2" gives "oen2".
std::string orderprint::entryIndexOf(const std::string& table) {
    const std::string suffix = table.size() > 5 ? table.substr(5) : std::string();
    return "oen" + (suffix == "" ? std::string() : suffix == "4" ? "4" : suffix == "1" ? "1" : suffix);
}

// Each key letter names its own table. 'c' (customer enquiry) is order1 and 'a' (customer order)
// is order. An unknown letter gives "", and entryRows returns nothing for that.
std::string orderTableOfKey(std::string_view key) {
    switch (key.empty() ? ' ' : key[0]) {
    case 'a':
        return "order";
    case 'b':
        return "order4";
    case 'c':
        return "order1";
    case 'd':
        return "order2";
    case 'e':
        return "order3";
    default:
        return {};
    }
}

// Reads the current record of whatever area is selected. rec is kept so printAcross can return to
// the row. position is left for callers to set.
OrderRow readOrderRow() {
    OrderRow r;
    r.rec = xb::recNo();
    r.oen = ftextTrim("OEN");
    r.line = ftextTrim("OREC1");
    r.date = ftextTrim("OOD");
    r.series = ftextTrim("VTYPE");
    r.number = fnum("VNO");
    r.party = ftextTrim("OBC");
    r.agent = ftextTrim("AGENT");
    r.item = ftextTrim("OPC");
    r.qty = fnum("OQY");
    r.executed = fnum("OEX");
    r.rate = fnum("OPE");
    r.account = ftextTrim("OGS");
    r.disc = fnum("DSE");
    r.discBase = ftextTrim("DSE1");
    r.start = ftextTrim("OED1");
    r.last = ftextTrim("OED2");
    r.serial = ftextTrim("OSN");
    r.quoteSerial = fnum("OSN1");
    r.consignee = ftextTrim("CONS");
    r.destination = ftextTrim("D7");
    r.days = fnum("DAYS");
    r.salesman = ftextTrim("MKTG");
    r.supplier = ftextTrim("SUPL");
    r.rateBase = ftextTrim("RTY");
    r.flag = ftextTrim("FLG");
    r.contract = ftextTrim("OTYPE");
    r.priceType = ftextTrim("ORATE");
    r.inspection = ftextTrim("OINSP");
    r.penalty = ftextTrim("OPEND");
    r.payment = ftextTrim("OPTERM");
    r.opening = fnum("NOQTY");
    r.ordered = fnum("POQTY");
    r.salesOrdered = fnum("SOQTY");
    r.customerOrdered = fnum("COQTY");
    return r;
}

// Example: qty 10, rate 50, 3 hire days gives amount 1500. With no discount and old-style heads of
// 12 and 2, tax1 is 180, tax2 is 3.6 (2 % of 180), and after is 1683.6. With GST heads of 9 and 9,
// both taxes are 135.
OrderLineFigures orderLineFigures(const OrderRow& r, bool hireDays) {
    OrderLineFigures f;
    f.qty = r.qty;
    // Days multiply only for hire lines, and a days value of 0 or less counts as 1.
    const double days = hireDays && r.days > 0 ? r.days : 1;
    f.amount = r2OrderPrint(r.qty * r.rate * days);
    // A blank discount base is passed as '0', the base that fillOrderLine labels "%".
    const char base = r.discBase.empty() ? '0' : r.discBase[0];
    f.discounted = lineAmount(r.qty, r.rate, r.disc, base, 1, days);
    const GoodsTaxes g = goodsTaxes(r.account);
    f.head1 = g.first.text;
    f.head2 = g.second.text;
    f.rate1 = g.first.rate;
    f.rate2 = g.second.rate;
    f.tax1 = r2OrderPrint(f.discounted * f.rate1 * 0.01);
    // GST heads each fall on the discounted amount; an old-style second head is a tax on the tax.
    f.tax2 = r2OrderPrint((g.gst ? f.discounted : f.tax1) * f.rate2 * 0.01);
    f.after = r2OrderPrint(f.discounted + f.tax1 + f.tax2);
    return f;
}

namespace {

// A text code of an entry in nara1: two digits, the tens beyond 9 going on as letters (100 "A0").
std::string textCode(int n) {
    return std::string(1, n >= 100 ? char('A' + (n - 100) / 10) : char('0' + n / 10)) + char('0' + n % 10);
}

}  // namespace

// Fills the C variables of one line and adds it to totals. Hire days apply only for a hire firm
// whose entry key starts with 'a'.
void fillOrderLine(const OrderRow& r, int lineNo, OrderTotals& totals) {
    const ItemPrint it = itemPrint(r.item);
    const bool a = editionA();
    const bool hire = hireFirm() && !r.oen.empty() && r.oen[0] == 'a';
    const OrderLineFigures f = orderLineFigures(r, hire);
    setVar("C001", it.printCode.empty() ? r.item : it.printCode);
    setVar("C002", it.name);
    for (size_t i = 0; i < it.desc.size(); ++i)
        setVar("C00" + std::to_string(3 + i), i < 3 || a ? it.desc[i] : std::string());
    setVar("C022", it.unit);
    setVar("C023", it.second);
    setVar("C008", orderprint::qtyText(r.qty, it.dec));
    setVar("C009", xb::strNum(r.rate, 10, 2));
    std::string disc;
    // "5.00 %" for base blank or "0", "5.00/Q" for base "2", and the bare number for any other
    // base. A zero discount prints blank.
    if (r.disc != 0) {
        disc = xb::alltrim(xb::strNum(r.disc, 6, 2));
        if (r.discBase.empty() || r.discBase == "0")
            disc += " %";
        else if (r.discBase == "2")
            disc += "/Q";
    }
    setVar("C013", disc);
    setVar("C010", r.account);
    setVar("C011", f.head1);
    setVar("C012", f.head2);
    const GoodsTaxes g = goodsTaxes(r.account);
    setVar("C019", g.formType.empty() ? std::string() : body::codeBookName("6" + g.formType));
    setVar("C016", amount12(f.amount));
    setVar("C017", amount12(f.after));
    setVar("C020", amount12(f.tax1));
    setVar("C021", amount12(f.tax2));
    // Per-unit after-tax price, left blank for zero quantity so no division by zero happens.
    setVar("C018", r.qty == 0 ? std::string() : amount12(f.after / r.qty));
    if (a) {
        setVar("C024", packText(r.qty, it.nt2));
        setVar("C025", packText(r.qty, it.hpfr));
        setVar("C026", packText(r.qty, it.igp6));
        setVar("C027", it.nt2 > 0 ? xb::strNum(r.rate * it.nt2, 12, 2) : std::string());
        setVar("C028", it.igp6 > 0 ? xb::strNum(r.rate * it.igp6, 12, 2) : std::string());
        setVar("C029", orderprint::qtyText(r.opening, it.dec));
        setVar("C030", orderprint::qtyText(r.ordered, it.dec));
        setVar("C031", orderprint::qtyText(r.salesOrdered, it.dec));
        setVar("C032", orderprint::qtyText(r.customerOrdered, it.dec));
        // Balance quantity: sales plus customer ordered, less ordered and opening. 40 + 10 - 20 -
        // 5 gives 25.
        setVar("C033", orderprint::qtyText(r.salesOrdered + r.customerOrdered - r.ordered - r.opening, it.dec));
    }
    setVar("C034", r.consignee.empty() ? std::string() : masterName(r.consignee));
    setVar("C035", body::slashedDate(r.start));
    setVar("C036", body::slashedDate(r.last));
    setVar("C037", r.supplier.empty() ? std::string() : masterName(r.supplier));
    setVar("C038", it.group3.empty() ? std::string() : lookUp("area1", "ace1", it.group3, "ANE"));
    setVar("C039", it.group5.empty() ? std::string() : lookUp("area1", "ace1", it.group5, "ANE"));
    setVar("C040", r.serial);
    setVar("C041", r.quoteSerial == 0 ? std::string() : xb::alltrim(xb::strNum(r.quoteSerial, 4, 0)));
    // C046 to C055 hold ten specification texts. They are filled only under the '@' variant and
    // for a line with a set position, else blank.
    for (int i = 1; i <= 10; ++i)
        setVar("C0" + std::to_string(45 + i), atVariant() && r.position > 0
                                                  ? readLongText(xb::padr(r.oen, 8) + specificationCode(r.position, i))
                                                  : std::string());
    setVar("C070", std::to_string(lineNo));
    totals.qty += r.qty;
    totals.qtyDec = std::max(totals.qtyDec, it.dec);
    totals.amount += f.discounted;
    totals.tax1 += f.tax1;
    totals.tax2 += f.tax2;
    totals.after += f.after;
    // Each line rounds to whole units. After 1683.6 adds 1684 to roundedLines and 0.4 to
    // lineRoundOffs, which registers print in place of one overall rounding.
    const double rounded = xb::roundHalfAway(f.after, 0);
    totals.roundedLines += rounded;
    totals.lineRoundOffs += rounded - f.after;
}

// Sums every figure. qtyDec keeps the larger decimal count, so mixed items print the total with
// the finest precision.
OrderTotals& OrderTotals::operator+=(const OrderTotals& o) {
    qty += o.qty;
    amount += o.amount;
    after += o.after;
    tax1 += o.tax1;
    tax2 += o.tax2;
    roundedLines += o.roundedLines;
    lineRoundOffs += o.lineRoundOffs;
    qtyDec = std::max(qtyDec, o.qtyDec);
    return *this;
}

void fillOrderTotals(const OrderTotals& t, bool registerTotals) {
    setVar("B001", xb::alltrim(orderprint::qtyText(t.qty, t.qtyDec)));
    setVar("B002", amount12(t.amount));
    setVar("B003", amount12(t.after));
    setVar("B004", amount12(t.tax1));
    setVar("B005", amount12(t.tax2));
    const double rounded = registerTotals ? t.roundedLines : xb::roundHalfAway(r2OrderPrint(t.after), 0);
    const double off = registerTotals ? t.lineRoundOffs : rounded - r2OrderPrint(t.after);
    setVar("B006", amount12(rounded));
    setVar("B007", amount12(off));
    std::string words;
    WORD0(words, rounded);
    setVar("B008", words);
    std::string exact;
    WORD0(exact, r2OrderPrint(t.after));
    setVar("B009", exact);
}

namespace orderprint {

// Rows of one entry, matched on the trimmed OEN. Each row's position is its 1-based read order,
// taken before the sort. The stable sort then keeps that order within one quotation serial, so
// positions still name specification texts.
std::vector<OrderRow> entryRows(const std::string& table, const std::string& key) {
    std::vector<OrderRow> rows;
    if (table.empty() || key.empty()) return rows;
    areas::OpenIfNeeded open(table.c_str(), entryIndexOf(table).c_str());
    areas::Keep keep;
    if (!keep.select(table)) return rows;
    keep.keep(xb::currentArea());
    SETORDER("OEN");
    for (xb::dbSeek(xb::Value::str(key), 1); !xb::eof() && xb::alltrim(ftext("OEN")) == key; xb::dbSkip())
        if (!xb::deleted()) {
            rows.push_back(readOrderRow());
            rows.back().position = int(rows.size());
        }
    // Lines print in quotation-serial order; lines of one serial in their line order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const OrderRow& x, const OrderRow& y) { return x.quoteSerial < y.quoteSerial; });
    return rows;
}

// The whole table in OEN order, skipping deleted rows and blank or "00000000" keys. position
// restarts at 1 on each new key: keys A, A, B give 1, 2, 1.
std::vector<OrderRow> tableRows(const std::string& table) {
    std::vector<OrderRow> rows;
    areas::OpenIfNeeded open(table.c_str(), entryIndexOf(table).c_str());
    areas::Keep keep;
    if (!keep.select(table)) return rows;
    keep.keep(xb::currentArea());
    SETORDER("OEN");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string oen = ftextTrim("OEN");
        if (xb::deleted() || oen.empty() || oen == "00000000") continue;
        const int position = !rows.empty() && rows.back().oen == oen ? rows.back().position + 1 : 1;
        rows.push_back(readOrderRow());
        rows.back().position = position;
    }
    return rows;
}

// put writes the document name or the register name, and skips a null one. A party whose master
// name is "*" prints the entry's "01" reference text instead. The consignee defaults to the party
// itself.
void fillEntryHeader(const OrderRow& r, bool register_, bool variant) {
    // The names a document and a register give the same texts.
    auto put = [register_](const char* doc, const char* reg, const std::string& text) {
        const char* name = register_ ? reg : doc;
        if (name) setVar(name, text);
    };
    std::string partyName = masterName(r.party);
    const std::string reference = readLongText(xb::padr(r.oen, 8) + "01");
    if (partyName == "*") partyName = reference;
    put("H016", "C104", partyName);
    put("H017", "C105", r.party);
    const char* addr[] = {"CA1", "CA4", "CA5", "CA6"};
    const char* docAddr[] = {"H018", "H019", "H020", "H021"};
    const char* regAddr[] = {"C106", "C107", "C108", "C109"};
    for (int i = 0; i < 4; ++i) put(docAddr[i], regAddr[i], partyField(r.party, addr[i]));
    put("H022", "C110", partyField(r.party, "CPE"));
    put("H023", "C111", partyField(r.party, "CCT"));
    put("H024", "C112", partyField(r.party, "CDL"));
    const std::string cons = r.consignee.empty() ? r.party : r.consignee;
    put("H025", "C113", masterName(cons));
    const char* docCons[] = {"H026", "H027", "H028", "H029"};
    for (int i = 0; i < 4; ++i) put(docCons[i], nullptr, partyField(cons, addr[i]));
    put("H030", "C114", partyField(cons, "CDL"));
    put("H031", "C115", r.series + "-" + xb::alltrim(xb::strNum(r.number, 6, 0)));
    put("H032", "C116", body::slashedDate(r.date));
    put("H033", "C117", reference);
    // Text 13 is padded to 60 characters and cut into fields of 22, 8, 22 and 8 characters for
    // H034 to H037.
    const std::string ref13 = xb::padr(readLongText(xb::padr(r.oen, 8) + "13"), 60);
    put("H034", nullptr, xb::alltrim(ref13.substr(0, 22)));
    put("H035", nullptr, xb::alltrim(ref13.substr(22, 8)));
    put("H036", nullptr, xb::alltrim(ref13.substr(30, 22)));
    put("H037", nullptr, xb::alltrim(ref13.substr(52, 8)));
    put("H038", "C122", r.salesman.empty() ? std::string() : lookUp("area", "ace", r.salesman, "ANE"));
    put(nullptr, "C123", r.agent.empty() ? std::string() : masterName(r.agent));
    put(nullptr, "C124", r.destination.empty() ? std::string() : lookUp("area1", "ace1", r.destination, "ANE"));
    auto text = [&r](int code) { return readLongText(xb::padr(r.oen, 8) + textCode(code)); };
    // Texts 25 to 28 go to H039 to H042 on documents, or C118 to C121 on registers.
    for (int code = 25; code <= 28; ++code) {
        const std::string h = "H0" + std::to_string(39 + code - 25);
        const std::string c = "C" + std::to_string(118 + code - 25);
        put(h.c_str(), c.c_str(), text(code));
    }
    // The rest is for documents only. Texts 2 to 10 go to H006 to H014 and to B010 to B018, and
    // text 11 to H015. Texts 12 to 15 go to H043 to H046. Under the variant, texts 11 to 23 go to
    // B019 to B031.
    if (register_) return;
    for (int code = 2; code <= 10; ++code) {
        const std::string t = text(code);
        setVar("H0" + std::string(code + 4 < 10 ? "0" : "") + std::to_string(code + 4), t);
        setVar("B0" + std::to_string(code + 8), t);
    }
    setVar("H015", text(11));
    for (int code = 12; code <= 15; ++code) setVar("H0" + std::to_string(31 + code), text(code));
    if (variant)
        for (int code = 11; code <= 23; ++code) setVar("B0" + std::to_string(code + 8), text(code));
}

}  // namespace orderprint

namespace {

// The rows of a document and its kind.
struct Document {
    std::string key, table, kind;
    std::vector<OrderRow> rows;
};
// The key's first letter picks both the table and the kind. An unknown letter leaves the table
// empty, so there are no rows and no header fill.
Document currentDocument() {
    static const xb::Var STVR{"STVR"};
    Document d;
    // The entry key: its first eight characters (a line number after it is not needed).
    d.key = xb::left(xb::alltrim(STVR.text()), 8);
    d.table = orderTableOfKey(d.key);
    d.kind = kindOfKey(d.key);
    d.rows = orderprint::entryRows(d.table, d.key);
    return d;
}

// The long description of an item through the detail section: C412 each prodn row, C411 "Y".
void printLongDescription(body::Frame& frame, const std::string& item) {
    std::vector<std::string> lines;
    {
        areas::OpenIfNeeded open("prodn", "prodn");
        areas::Keep keep;
        if (!keep.select("prodn")) return;
        keep.keep(xb::currentArea());
        xb::dbSetOrder(1);
        const std::string key = pad5(item);
        for (xb::dbSeek(xb::Value::str(key), 1); !xb::eof() && ftext("IIC") == key; xb::dbSkip())
            if (!xb::deleted()) lines.push_back(ftextRtrim("D1"));
    }
    setVar("C411", "Y");
    for (const std::string& l : lines) {
        frame.breakIfFull();
        setVar("C412", l);
        frame.detail();
    }
    setVar("C411", "N");
    setVar("C412", "");
}

// The raw-material rows of an entry line (rawfile under entry key + line) through the sub
// detail: D001 item, D002 running number, D003 name, D004 composition, D005 price, D006
// variation, D007 "Y" on the last, D008 date.
void printRawMaterials(body::Frame& frame, const OrderRow& r) {
    struct Raw {
        std::string item, name, comp, date;
        double price = 0, variation = 0;
    };
    std::vector<Raw> raws;
    {
        areas::OpenIfNeeded open("rawfile", "oen5");
        areas::Keep keep;
        if (!keep.select("rawfile")) return;
        keep.keep(xb::currentArea());
        xb::dbSetOrder(1);
        const std::string key = xb::padr(r.oen, 8) + xb::padr(r.line, 3);
        // The composition rows ("A"); the despatch schedule ("B") is no raw material.
        for (xb::dbSeek(xb::Value::str(key), 1); !xb::eof() && ftext("OEN") == key; xb::dbSkip())
            if (!xb::deleted() && ftextTrim("ACT") != "B")
                raws.push_back({ftextTrim("IIC"), ftextTrim("IIN"), xb::alltrim(xb::strNum(fnum("RAWC"), 6, 2)),
                                ftextTrim("PPD"), fnum("PPR"), fnum("NVAR")});
    }
    for (size_t i = 0; i < raws.size(); ++i) {
        frame.breakIfFull();
        setVar("D001", raws[i].item);
        setVar("D002", std::to_string(i + 1));
        setVar("D003", raws[i].name);
        setVar("D004", raws[i].comp);
        setVar("D005", xb::strNum(raws[i].price, 10, 2));
        setVar("D006", xb::strNum(raws[i].variation, 10, 4));
        setVar("D007", i + 1 == raws.size() ? "Y" : "N");
        setVar("D008", body::slashedDate(raws[i].date));
        frame.subDetail();
    }
}

// Forms across: the entry's rows copied in print order into the work table ordtemp, printed
// across records at a time side by side with REPO052A filling each; false when the work table
// cannot be made.
bool printAcross(body::Frame& frame, const Document& doc, int across) {
    std::vector<xb::FieldDef> fields;
    std::vector<std::vector<xb::Value>> records;
    {
        areas::Keep keep;
        if (!keep.select(doc.table)) return false;
        keep.keep(xb::currentArea());
        fields = xb::dbStruct();
        for (const OrderRow& r : doc.rows) {
            xb::dbGoTo(r.rec);
            std::vector<xb::Value> values;
            for (size_t i = 0; i < fields.size(); ++i) values.push_back(xb::fieldGet(fields[i].name));
            records.push_back(std::move(values));
        }
    }
    const std::string file = folders::ydi() + "\\ordtemp";
    const int here = xb::currentArea();
    if (const int open = xb::areaOf("ORDTEMP")) {
        xb::dbSelectArea(open);
        xb::dbCloseArea();
    }
    if (!xb::dbCreate(file, fields) || !xb::dbUseArea(true, file, "ordtemp", 0)) {
        xb::dbSelectArea(here);
        return false;
    }
    for (const std::vector<xb::Value>& values : records) {
        xb::dbAppend();
        for (size_t i = 0; i < fields.size(); ++i) xb::fieldPut(fields[i].name, values[i]);
    }
    xb::dbCommit();
    const int work = xb::currentArea();
    xb::dbSelectArea(here);
    const xb::Var PGSKIP{"PGSKIP"};
    PGSKIP.setPublic(xb::Value::num(1));
    xb::dbSelectArea(work);
    xb::dbGoTop();
    const std::string detailKey = prs::HDR3.text();
    while (!xb::eof()) {
        xb::dbSelectArea(here);
        frame.breakIfFull();
        double row = xb::prow();
        // PHEAD00 prints one band with REPO052A filling each record's variables. The skip of
        // `across` moves to the next band's first record.
        PHEAD00(detailKey, row, "REPO052A", "ordtemp");
        xb::dbSelectArea(work);
        xb::dbSkip(across);
    }
    xb::dbCloseArea();
    xb::dbSelectArea(here);
    return true;
}

// One document: the header, each line (with its long description and raw materials), the
// totals and the closing section.
void printDocument() {
    body::Frame frame;
    const Document doc = currentDocument();
    setVar("H001", xb::alltrim(rs::CN.text()));
    setVar("H002", xb::alltrim(rs::CN1.text()));
    setVar("H004", body::printDate());
    const FormatNames& names = frame.names();
    // B032 in the footer asks for blank padding down to MFBR. B033 asks for a page break when the
    // footer would not fit. C411 or C412 in the detail turns on long descriptions.
    const bool blankFill = FormatNames::has(names.footer, "B032");
    const bool footerCheck = FormatNames::has(names.footer, "B033");
    const bool longDesc = FormatNames::has(names.detail, "C411") || FormatNames::has(names.detail, "C412");
    // The variant's extra footer texts apply only to customer enquiries, quotations and customer
    // orders.
    const bool variant = atVariant() && (doc.kind == "0" || doc.kind == "2" || doc.kind == "1");
    if (!doc.rows.empty()) orderprint::fillEntryHeader(doc.rows.front(), false, variant);
    gTotals = {};
    gLineNo = 0;
    frame.header();
    const xb::Var MFCOL{"MFCOL"};
    if (MFCOL.exists() && MFCOL.number() > 1 && printAcross(frame, doc, int(MFCOL.number()))) {
        fillOrderTotals(gTotals, false);
        frame.footer();
        return;
    }
    int lineNo = 0;
    for (const OrderRow& r : doc.rows) {
        frame.breakIfFull();
        fillOrderLine(r, ++lineNo, gTotals);
        frame.detail();
        if (longDesc) printLongDescription(frame, r.item);
        if (doc.kind == "1" || doc.kind == "2") printRawMaterials(frame, r);
    }
    fillOrderTotals(gTotals, false);
    // The closing section's lines (each stored line holds its text and its condition).
    const int footerLines = int(std::count(names.footer.begin(), names.footer.end(), '\n') / 2);
    const int br = int(prs::MFBR.number());
    // Applies only for an MFBR of 1 to 71. At row 60 with 5 footer lines and MFBR 62, 65 exceeds
    // 62, so a new page with its header comes first.
    if (footerCheck && br > 0 && br < 72 && xb::prow() + footerLines > br) {
        frame.pageBreakSection();
        frame.newPage();
        frame.header();
    }
    // Pads blank lines so the footer ends at MFBR: from row 50, with 5 lines and MFBR 62, it
    // advances to row 57.
    if (blankFill && br > 0 && br < 72)
        while (xb::prow() + footerLines < br) xb::printerPos(xb::prow() + 1, 0);
    frame.footer();
}

}  // namespace

// The three reports share one body. The kind and table come from the entry key, not the report.
void REPO051() { printDocument(); }
void REPO052() { printDocument(); }
void REPO058() { printDocument(); }

// Fills the current record as the next line, continuing gLineNo and adding to gTotals.
void REPO052A() { fillOrderLine(readOrderRow(), ++gLineNo, gTotals); }

// Prints the long description of the current record's OPC item through a fresh frame.
void USPRG14A() {
    body::Frame frame;
    printLongDescription(frame, ftextTrim("OPC"));
}

namespace {

const xb::ProcDef kOrderPrintProcDefs[] = {
    {"REPO051", xb::adapt<REPO051>, xb::PROC_NOT_FROM_TEXT},
    {"REPO052", xb::adapt<REPO052>, xb::PROC_NOT_FROM_TEXT},
    {"REPO058", xb::adapt<REPO058>, xb::PROC_NOT_FROM_TEXT},
    {"REPO052A", xb::adapt<REPO052A>, xb::PROC_NOT_FROM_TEXT},
    {"USPRG14A", xb::adapt<USPRG14A>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kOrderPrintProcs = kOrderPrintProcDefs;

}  // namespace kx
