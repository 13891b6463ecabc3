// The item price list (AIPRG4, report "018"): the items or special groups picked, ordered by the
// chosen keys, godown-wise with the stock of each godown, printed through a user format with the
// prices raised by the list's percentage, their taxes, the stock and the quantity to reorder.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

#include "accounts/godown.h"
#include "accounts/stock_print.h"
#include "backoffice/order_print.h"
#include "backoffice/pricelists.h"
#include "backoffice/procs.h"
#include "core/fields.h"
#include "core/fileutil.h"
#include "core/folders.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/printfiles.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "masters/areas_kit.h"
#include "masters/items_utils.h"
#include "print/bodies.h"
#include "print/section.h"
#include "reports/engine.h"
#include "reports/stock_moves.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "select/selection.h"
#include "ui/multipick.h"
#include "ui/ui.h"

namespace kx {

namespace {

using body::setVar;
using xb::Value;

// Builds and prints the item price list. AIPRG4 gathers a PriceListChoice: the picked items or
// special groups, the sort keys and the conversion percent, plus a stock date and godowns for
// godown-wise lists. priceListRows expands it into sorted PriceListRow values, one per item or per
// item and godown, and these are written to the work table iprod. AIPRG4 then stores a
// PriceListHeading in the shared heading() and runs the chosen format of report "018" through
// A_PRINT2. REPO018 walks iprod, fills the C variables of each row with fillPriceItem and prints
// details and optional purchase sub-details; for columns, printAcross is given REPO018A by name.
constexpr size_t kGodownKey = 7;  // "Godown wise  ", the last of the keys

// Trims and pads a code to 5 characters so item, group and godown codes with different spacing
// match.
std::string pad5PricelistsItems(const std::string& code) { return xb::padr(xb::alltrim(code), 5); }

// A field of the item (product open under its alias, by code).
std::string itemText(const std::string& item, const char* field) {
    return seekText("product", pad5PricelistsItems(item), field);
}
double itemNumber(const std::string& item, const char* field) {
    return seekNumber("product", pad5PricelistsItems(item), field);
}

// The part of the sort key of an item (and its godown) by one key.
std::string sortPart(int key, const std::string& item, const std::string& godown) {
    // Widths are fixed so that parts joined together still compare as one string. Edition K reads
    // its own group fields, with IIG 5 wide where IVC is 1 wide.
    const bool k = stock::editionK();
    switch (key) {
    case 0:
        return xb::padr(itemText(item, "IIN"), 15);
    case 1: {
        char n[32];
        // Numeric user code: the code is read as a number and offset by 1e9 into ten digits, so
        // string order matches numeric order. "7" gives 1000000007 and "42" gives 1000000042, so 7
        // sorts first; a non-numeric code reads as 0.
        std::snprintf(n, sizeof n, "%10.0f", 1e9 + std::atof(itemText(item, "PDCODE").c_str()));
        return n;
    }
    case 2:
        return xb::padr(itemText(item, "PDCODE"), 20);
    case 3:
        return xb::padr(itemText(item, k ? "IIG" : "IVC"), k ? 5 : 1);
    case 4:
        return xb::padr(itemText(item, k ? "IIG1" : "IGP3"), 5);
    case 5:
        return xb::padr(itemText(item, k ? "IIV" : "IGP5"), 5);
    case 6:
        // Key 6 is the item code. Key 7, and any other value, is the row's godown, which is empty
        // in lists that are not godown-wise.
        return pad5PricelistsItems(item);
    default:
        return pad5PricelistsItems(godown);
    }
}

// The stock of the item by godown up to the date, the godowns' stock heads added together;
// godowns whose stock is 0 are left out.
std::map<std::string, double> stockByGodown(const std::string& item, const std::string& date) {
    std::map<std::string, double> out;
    for (const GodownStock& g : godownStock(pad5PricelistsItems(item), date))
        out[pad5PricelistsItems(g.godown)] += g.qty;
    // Zero here means smaller than 0.0005 in size, that is zero at three decimals; a negative
    // stock is kept and gets a row.
    for (auto it = out.begin(); it != out.end();) it = std::fabs(it->second) < 0.0005 ? out.erase(it) : std::next(it);
    return out;
}

PriceListHeading& heading() {
    // A single heading serves the whole file: AIPRG4 stores it through setPriceListHeading before
    // the format runs, and REPO018 and fillPriceItem read it.
    static PriceListHeading h;
    return h;
}

}  // namespace

bool PriceListChoice::godownWise() const {
    // A list is godown-wise when key 7 is among the chosen sort keys.
    return std::find(sortKeys.begin(), sortKeys.end(), int(kGodownKey)) != sortKeys.end();
}

// Entry i names key i of sortPart; edition K relabels keys 3 to 5 for its own group fields.
std::vector<std::string> priceListSortNames() {
    if (stock::editionK())
        return {"Alphabetic",       "Numeric user code", "User code        ", "Group-1-wise    ",
                "Group-2-wise    ", "Group-3-wise    ",  "Code wise    ",     "Godown wise  "};
    return {"Alphabetic",       "Numeric user code", "User code        ", "Group-0-wise    ",
            "Stock-group-wise", "Other-group-wise",  "Code wise    ",     "Godown wise  "};
}

// Items come either from the picked groups, as each group's parts paired with the group code, or
// from the picked items with no group. An item found in two groups yields a row under each.
// Unknown or filtered-out items are skipped. A list that is not godown-wise gives one row per
// item, with no godown and stock 0. A godown-wise list gives a row per godown holding stock among
// the chosen godowns (all when none were chosen), and no row when none of them does.
std::vector<PriceListRow> priceListRows(const PriceListChoice& c) {
    areas::OpenIfNeeded product("product", stock::editionK() ? "kiic" : "xiic");
    // The items with the group that brought them.
    std::vector<std::pair<std::string, std::string>> items;
    if (!c.groups.empty()) {
        for (const std::string& g : c.groups)
            for (const ItemPart& p : itemParts("d", pad5PricelistsItems(g)))
                if (!xb::alltrim(p.part).empty()) items.emplace_back(xb::alltrim(p.part), pad5PricelistsItems(g));
    } else {
        for (const std::string& i : c.items) items.emplace_back(xb::alltrim(i), std::string());
    }
    // Items outside the selection of the item list (F7 of the picker) are left out.
    std::set<std::string> passing;
    const bool filtered =
        codesPassing("product", stock::editionK() ? "kiic" : "xiic", "IIC", buildItemFilter().header, passing);
    std::vector<PriceListRow> rows;
    for (const auto& [item, group] : items) {
        if (itemText(item, "IIC").empty() || (filtered && !passing.count(pad5PricelistsItems(item)))) continue;
        std::vector<std::pair<std::string, double>> places = {{std::string(), 0.0}};
        if (c.godownWise()) {
            places.clear();
            for (const auto& [godown, qty] : stockByGodown(item, c.stockDate))
                if (c.godowns.empty() || std::find_if(c.godowns.begin(), c.godowns.end(), [&](const std::string& g) {
                                             return pad5PricelistsItems(g) == godown;
                                         }) != c.godowns.end())
                    places.emplace_back(godown, qty);
        }
        for (const auto& [godown, qty] : places) {
            PriceListRow r{item, godown, group, {}, qty};
            // In group lists the key starts with the group and the item's 50-character name, so
            // rows cluster by group before the chosen keys order them.
            if (!group.empty()) r.key = group + xb::padr(itemText(item, "IIN"), 50);
            for (const int k : c.sortKeys) r.key += sortPart(k, item, godown);
            rows.push_back(r);
        }
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const PriceListRow& a, const PriceListRow& b) { return a.key < b.key; });
    return rows;
}

bool writePriceListRows(const std::vector<PriceListRow>& rows) {
    // Rows are appended in their sorted order, so the table's natural order is the list order;
    // KEYM keeps only the first 120 characters of each key.
    if (!makeListTable(
            "iprod",
            {{"IIC", 'C', 5, 0}, {"GOD", 'C', 5, 0}, {"GRP", 'C', 5, 0}, {"SQY", 'N', 14, 3}, {"KEYM", 'C', 120, 0}}))
        return false;
    areas::Keep keep;
    if (!keep.select("IPROD")) return false;
    for (const PriceListRow& r : rows) {
        if (!xb::dbAppend()) return false;
        xb::fieldPut("IIC", Value::str(r.item));
        xb::fieldPut("GOD", Value::str(r.godown));
        xb::fieldPut("GRP", Value::str(r.group));
        xb::fieldPut("SQY", Value::num(r.stock, 3));
        xb::fieldPut("KEYM", Value::str(xb::left(r.key, 120)));
    }
    xb::dbCommit();
    xb::dbGoTop();
    return true;
}

void setPriceListHeading(const PriceListHeading& h) { heading() = h; }

// Returns one entry per supplier from the item's lines in pbills, read on the BIC+BDE order
// starting at the item's first line. Each supplier keeps the place of its first line and the
// values of its last, so lines for A, B, A give [A with its second line, B]. Deleted lines, lines
// with BBN "0000000", lines with no positive quantity and lines whose cost rounds to 0 or below
// are skipped.
std::vector<SupplierCost> purchaseHistory(const std::string& item) {
    std::vector<SupplierCost> out;
    areas::OpenIfNeeded open("pbills", "pbic1");
    areas::Keep keep;
    if (!keep.select("pbills")) return out;
    keep.keep(xb::currentArea());
    SETORDER("BIC+BDE");
    const std::string code = pad5PricelistsItems(item);
    for (xb::dbSeek(Value::str(code), 0); !xb::eof() && ftext("BIC") == code; xb::dbSkip()) {
        // A return (a negative quantity) is no purchase, though its amount over its quantity is positive.
        const double qty = fnum("BQY");
        if (xb::deleted() || ftext("BBN") == "0000000" || qty <= 0) continue;
        // Cost is the amount over the quantity, to 2 decimals: 105 over 4 gives 26.25.
        const double cost = xb::roundHalfAway(fnum("BAT") / qty, 2);
        if (cost <= 0) continue;
        const SupplierCost e{ftextTrim("BDE"), ftextTrim("BSC"), cost};
        const auto it =
            std::find_if(out.begin(), out.end(), [&](const SupplierCost& h) { return h.supplier == e.supplier; });
        if (it == out.end())
            out.push_back(e);
        else
            *it = e;
    }
    return out;
}

namespace {

std::string numPricelistsItems(double v, int width, int dec) { return xb::strNum(v, width, dec); }

// The quantity of the item in the table's rows, read on the item's index (opened when missing);
// takes decides which rows count.
double quantityIn(const char* alias, const char* index, const char* itemField, const char* qtyField,
                  const std::string& item, const std::function<bool()>& takes = {}) {
    // Orders the table by itemField and sums qtyField over the non-deleted rows from the seek on
    // the padded item for as long as itemField matches. Without takes every such row counts.
    // Returns 0 when the alias cannot be selected.
    areas::OpenIfNeeded open(alias, index);
    areas::Keep keep;
    if (!keep.select(alias)) return 0;
    SETORDER(itemField);
    double sum = 0;
    for (xb::dbSeek(Value::str(pad5PricelistsItems(item)), 0);
         !xb::eof() && ftext(itemField) == pad5PricelistsItems(item); xb::dbSkip())
        if (!xb::deleted() && (!takes || takes())) sum += fnum(qtyField);
    return sum;
}

// The variables of a supplier's last purchase, of the line (C038-C045) or of a sub-detail line
// (D001-D007).
void setSupplierCost(const SupplierCost& e, bool line) {
    // line chooses the set of names: C038 to C045, skipping C043, for the item's own line, or D001
    // to D007 for a history sub-detail. The values keep the same order in both. In line mode C042
    // receives the supplier's cost.
    const std::string party = pad5PricelistsItems(e.supplier);
    auto m = [&](const char* f) { return xb::alltrim(seekText("master", party, f)); };
    const char* const names[2][7] = {{"D001", "D002", "D003", "D004", "D005", "D006", "D007"},
                                     {"C038", "C039", "C040", "C041", "C042", "C044", "C045"}};
    const std::string values[] = {body::slashedDate(e.date),         m("CUCODE"), m("MNE"), m("CA2"),
                                  numPricelistsItems(e.cost, 10, 2), m("CPE"),    m("CCT")};
    for (size_t i = 0; i < 7; ++i) setVar(names[line ? 1 : 0][i], values[i]);
}

// The row of iprod the table stands on.
PriceListRow currentRow(uint32_t* rec = nullptr) {
    // Returns an empty row when iprod cannot be selected or stands at end of file. rec, when
    // given, receives the record number. The stock is the one stored in iprod, not worked out
    // afresh.
    areas::Keep keep;
    PriceListRow r;
    if (!keep.select("IPROD") || xb::eof()) return r;
    if (rec) *rec = xb::recNo();
    r.item = ftextTrim("IIC");
    r.godown = ftextTrim("GOD");
    r.group = ftextTrim("GRP");
    r.stock = fnum("SQY");
    return r;
}

// The variables of the row of iprod the table stands on; the value of its reorder need. With the
// purchase history the line takes the last supplier's purchase and its cost values the reorder.
double fillPriceItem(int serial, bool orderQuantities, const std::vector<SupplierCost>* history = nullptr) {
    const PriceListHeading& h = heading();
    const PriceListRow row = currentRow();
    const std::string& item = row.item;
    const bool k = stock::editionK();
    auto t = [&](const char* f) { return itemText(item, f); };
    auto n = [&](const char* f) { return itemNumber(item, f); };
    // Quantity decimals come from NODC, held to the range 0 to 3.
    const int decimals = std::clamp(int(n("NODC")), 0, 3);
    setVar("C001", std::to_string(serial));
    setVar("C002", t("IIN"));
    setVar("C003", t("UT1"));
    setVar("C005", t("PDCODE"));
    setVar("C006", numPricelistsItems(n("IPE1"), 10, 2));
    // Edition K leaves C007, C012, C013 and C015 empty and takes the second unit from SUNIT1 and
    // SUNIT.
    setVar("C007", k ? std::string() : numPricelistsItems(n("IPE1A"), 10, 2));
    setVar("C008", numPricelistsItems(n("IPE2"), 10, 2));
    setVar("C009", t("D1"));
    setVar("C010", t("D2"));
    setVar("C011", t("D3"));
    setVar("C012", k ? std::string() : t("D4"));
    setVar("C013", k ? std::string() : t("D5"));
    setVar("C014", t(k ? "SUNIT1" : "UT2"));
    setVar("C021", numPricelistsItems(n(k ? "SUNIT" : "NT2"), 10, 4));
    setVar("C015", k ? std::string() : numPricelistsItems(n("IPE3"), 10, 2));
    // priceListFigures works out C016 to C019 and C023 to C025 from the four prices, the heading's
    // percent and the two tax rates of the item's SGSTSALE head. In edition K, IPE1A and IPE3
    // count as 0.
    PriceListItem prices;
    prices.ipe1 = n("IPE1");
    prices.ipe1a = k ? 0 : n("IPE1A");
    prices.ipe3 = k ? 0 : n("IPE3");
    prices.ipe2 = n("IPE2");
    prices.percent = h.percent;
    const GoodsTaxes taxes = goodsTaxes(t("SGSTSALE"));
    prices.rate1 = taxes.first.rate;
    prices.rate2 = taxes.second.rate;
    prices.gstHeads = taxes.gst;
    const PriceListFigures f = priceListFigures(prices);
    setVar("C016", numPricelistsItems(f.c016, 10, 2));
    setVar("C017", numPricelistsItems(f.c017, 10, 2));
    setVar("C018", numPricelistsItems(f.c018, 10, 2));
    setVar("C019", numPricelistsItems(f.c019, 10, 2));
    setVar("C020", numPricelistsItems(h.percent, 8, 4));
    setVar("C022", numPricelistsItems(n("IPE2"), 10, 2));
    setVar("C023", numPricelistsItems(f.c023, 10, 2));
    setVar("C024", numPricelistsItems(f.c024, 10, 2));
    setVar("C025", numPricelistsItems(f.c025, 10, 2));
    // Godown-wise lists show the godown stock stored in the row; other lists ask itemStock for the
    // item's total.
    const double stock = h.godownWise ? row.stock : itemStock(pad5PricelistsItems(item));
    setVar("C026", numPricelistsItems(stock, 12, decimals));
    setVar("C027", row.godown.empty() ? std::string() : seekText("area1", pad5PricelistsItems(row.godown), "ANE"));
    setVar("C028", row.group.empty() ? std::string() : seekText("area1", pad5PricelistsItems(row.group), "ANE"));
    // Done only when asked, since each sum walks a table. C032 is ordered less opening less
    // order4, so 50, 10 and 5 give 35. Opening counts only godown rows whose GOC is "N".
    if (orderQuantities) {
        const double opening =
            quantityIn("godown", "gpc", "GPC", "GQY", item, [] { return xb::alltrim(ftext("GOC")) == "N"; });
        const double ordered = quantityIn("order", "opc", "OPC", "OQY", item);
        const double ordered4 = quantityIn("order4", "opc4", "OPC", "OQY", item);
        setVar("C029", numPricelistsItems(opening, 10, 0));
        setVar("C030", numPricelistsItems(ordered, 10, 0));
        setVar("C031", numPricelistsItems(ordered4, 10, 0));
        setVar("C032", numPricelistsItems(ordered - opening - ordered4, 10, 0));
    }
    // The cost the reorder is valued at: the last supplier's cost when the history is shown.
    double cost = n("IPE2");
    // C042 starts as IPE2. With a purchase history, setSupplierCost writes the supplier's cost
    // over it. history->back() is the supplier whose first line came last in purchaseHistory's
    // order.
    setVar("C042", numPricelistsItems(cost, 10, 2));
    if (history && !history->empty()) {
        setSupplierCost(history->back(), true);
        cost = history->back().cost;
    }
    double value = 0;
    // Only outside edition K are the reorder fields filled and a value worked out; edition K
    // returns 0. The need times the cost is rounded to cents, so a need of 12 at 4.50 gives 54.00.
    // C043 and C047 stay empty unless the need is positive.
    if (!k) {
        setVar("C033", numPricelistsItems(n("GDISC"), 6, 2));
        setVar("C034", numPricelistsItems(n("REO"), 12, decimals));
        setVar("C035", numPricelistsItems(n("MAXL"), 12, decimals));
        setVar("C036", body::slashedDate(t("LEDT")));
        setVar("C037", body::slashedDate(t("LTDT")));
        setVar("C046", t("ECC"));
        setVar("C048", seekText("area1", pad5PricelistsItems(t("IGP3")), "ANE"));
        setVar("C049", seekText("area1", pad5PricelistsItems(t("IGP5")), "ANE"));
        // Code-book names are looked up with a one-character prefix before the code; an empty code
        // gives an empty name.
        setVar("C050", t("IVC").empty() ? std::string() : body::codeBookName("0" + t("IVC")));
        setVar("C051", t("IGP1").empty() ? std::string() : body::codeBookName("1" + t("IGP1")));
        setVar("C052", t("IGP2").empty() ? std::string() : body::codeBookName("7" + t("IGP2")));
        const double need = reorderNeed(n("REO"), stock, n("ODQTY"));
        setVar("C043", need > 0 ? numPricelistsItems(need, 12, decimals) : std::string());
        value = xb::roundHalfAway(need * cost, 2);
        setVar("C047", need > 0 ? numPricelistsItems(value, 11, 2) : std::string());
    } else {
        setVar("C048", seekText("area1", pad5PricelistsItems(t("IIV")), "ANE"));
        setVar("C051", t("IIG").empty() ? std::string() : body::codeBookName("1" + t("IIG")));
        setVar("C052", t("IIG1").empty() ? std::string() : body::codeBookName("7" + t("IIG1")));
    }
    const std::string hsn = t("HSNCODE");
    // C053 is filled only for HSN codes starting with %, whose name is read from area.
    setVar("C053", !hsn.empty() && hsn[0] == '%' ? seekText("area", pad5PricelistsItems(hsn), "ANE") : std::string());
    setVar("C054", CSV_ID(pad5PricelistsItems(item)));
    return value;
}

// What REPO018A needs of the body's run: whether order quantities are worked out.
bool& acrossOrderQuantities() {
    // REPO018 sets this flag before printAcross so that REPO018A, which takes no arguments, knows
    // whether to work out order quantities.
    static bool on = false;
    return on;
}

// Returns the public variable's number, or fallback when no such variable exists. REPO018 reads
// SPAGE and MFCOL this way, each defaulting to 1.
double publicNumber(const char* name, double fallback) {
    const xb::Var v{name};
    return v.exists() ? v.number() : fallback;
}

}  // namespace

// Fills the variables for the iprod record printAcross has moved to. The record number serves as
// the serial; a freshly made iprod is appended in list order, so record numbers run 1, 2, 3 down
// the list.
void REPO018A() {
    uint32_t rec = 0;
    currentRow(&rec);
    fillPriceItem(int(rec), acrossOrderQuantities());
}

// Sets the heading variables and collects the non-deleted record numbers of iprod. It then prints
// either in columns through printAcross or one row at a time with page breaks and optional
// purchase sub-details. Finally it puts the summed reorder value in B047 for the footer.
void REPO018() {
    areas::OpenIfNeeded product("product", stock::editionK() ? "kiic" : "xiic"), area("area", "ace"),
        area1("area1", "ace1"), master("master", "mce");
    body::Frame frame;
    const PriceListHeading& h = heading();
    const StartPage start(int(publicNumber("SPAGE", 1)));
    setVar("H001", xb::alltrim(rs::CN.text()));
    setVar("H002", xb::alltrim(rs::CN1.text()));
    setVar("H004", body::printDate());
    setVar("H005", body::slashedDate(body::memText("DATE1")));
    setVar("H006", body::slashedDate(body::memText("DATE2")));
    setVar("H007", h.godownNames);
    setVar("H011", h.groupNames);
    setVar("H013", body::slashedDate(h.listDate));
    // Order quantities are worked out only when the format's detail uses C029 to C032. Purchase
    // history needs one of C038 to C042 in the detail and a single column.
    const bool orderQuantities =
        frame.names().has(frame.names().detail, "C029") || frame.names().has(frame.names().detail, "C030") ||
        frame.names().has(frame.names().detail, "C031") || frame.names().has(frame.names().detail, "C032");
    acrossOrderQuantities() = orderQuantities;
    const int across = int(publicNumber("MFCOL", 1));
    bool purchases = false;
    for (const char* v : {"C038", "C039", "C040", "C041", "C042"})
        purchases = purchases || frame.names().has(frame.names().detail, v);
    purchases = purchases && across <= 1;
    // Record numbers are gathered first so each row can be revisited with dbGoTo, as printAcross
    // and the summing pass do.
    std::vector<uint32_t> records;
    {
        areas::Keep keep;
        if (keep.select("IPROD"))
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                if (!xb::deleted()) records.push_back(xb::recNo());
    }
    auto at = [](uint32_t rec) {
        areas::Keep keep;
        if (areas::select("IPROD")) xb::dbGoTo(rec);
    };
    std::string first;
    if (!records.empty()) {
        at(records.front());
        first = currentRow().item;
    }
    // H012 is the first row's item code in edition K and otherwise the area1 name of its IGP3
    // group; it is empty when iprod has no rows.
    setVar("H012", first.empty()       ? std::string()
                   : stock::editionK() ? first
                                       : seekText("area1", pad5PricelistsItems(itemText(first, "IGP3")), "ANE"));
    start.at(int(prs::PG.number()));
    frame.header();
    double total = 0;
    if (across > 1) {
        // Records of a page run down the first column, then the next; the room left is a column.
        printAcross(
            frame, start, records.size(), across, [] { return std::max(1, int(prs::MFBR.number()) - xb::prow() + 1); },
            [&](size_t record, int, int, int) { at(records[record]); }, "REPO018A", "IPROD");
        // A second pass sums the reorder values for B047, filling the variables again without
        // order quantities.
        for (const uint32_t rec : records) {
            at(rec);
            total += fillPriceItem(int(rec), false);
        }
    } else {
        int serial = 0;
        for (const uint32_t rec : records) {
            const double page = prs::PG.number();
            frame.breakIfFull(false);
            // When the break has started a new page, PG has changed, so the start page moves to it
            // and the header is printed.
            if (prs::PG.number() != page) {
                start.at(int(prs::PG.number()));
                frame.header();
            }
            at(rec);
            // history must outlive fillPriceItem and the sub-details; fillPriceItem gets its
            // address only when purchases are shown.
            const std::vector<SupplierCost> history =
                purchases ? purchaseHistory(currentRow().item) : std::vector<SupplierCost>{};
            total += fillPriceItem(++serial, orderQuantities, purchases ? &history : nullptr);
            frame.detail();
            // Each supplier becomes a D-variable sub-detail, with a page-break check before each
            // one.
            for (const SupplierCost& e : history) {
                frame.breakIfFull();
                setSupplierCost(e, false);
                frame.subDetail();
            }
        }
    }
    setVar("B047", numPricelistsItems(total, 12, 2));
    frame.footer();
}

// --- the screen ----------------------------------------------------------------------------------

namespace {

// The special groups picked (area1 kind "W"): their codes and names.
bool pickSpecialGroups(std::vector<std::string>& codes, std::string& names) {
    // Returns false when nothing is picked. Otherwise it appends the trimmed codes and joins the
    // trimmed names with commas, for example "North,South".
    areas::OpenIfNeeded a("area1", "ace1");
    std::vector<PickMember> picked;
    if (!WIND3(picked, "9", "W") || picked.empty()) return false;
    for (const PickMember& m : picked) {
        codes.push_back(xb::alltrim(m.code));
        names += (names.empty() ? "" : ",") + xb::alltrim(m.name);
    }
    return true;
}

// The godowns chosen: all (empty) or those picked; their names for the heading.
bool pickGodowns(std::vector<std::string>& codes, std::string& names) {
    // A choice of 1 (All) leaves codes empty, which priceListRows takes as every godown. A choice
    // of 2 picks godowns; 0 or an empty pick returns false.
    const int all = chooseOption(14, 46, "Select godowns", {"All GODOWNS", "Selective  "}, 1);
    if (all == 0) return false;
    names = "All GODOWNS";
    if (all == 1) return true;
    areas::OpenIfNeeded a("area1", "ace1");
    std::vector<PickMember> picked;
    if (!WIND3(picked, "9", "D") || picked.empty()) return false;
    names.clear();
    for (const PickMember& m : picked) {
        codes.push_back(xb::alltrim(m.code));
        names += (names.empty() ? "" : ",") + xb::alltrim(m.name);
    }
    return true;
}

}  // namespace

// Shows the keys chosen so far, joined with "+", and adds each new choice once, ignoring repeats,
// until chooseOption returns 0. Picking Area and then Name shows "Area+Name of a/c". Returns true
// when at least one key is held, counting any keys passed in.
bool askListKeys(const std::vector<std::string>& names, std::vector<int>& keys) {
    for (;;) {
        std::string picked;
        for (const int k : keys) picked += (picked.empty() ? "" : "+") + xb::alltrim(names[size_t(k)]);
        xb::dispOutAt(5, 30, xb::padr(picked, 49));
        const int chosen = chooseOption(6, 30, "Pick the sort keys in order,<Esc>=End", names, 1);
        if (chosen == 0) break;
        if (std::find(keys.begin(), keys.end(), chosen - 1) == keys.end()) keys.push_back(chosen - 1);
    }
    return !keys.empty();
}

// Asks in turn how items are chosen, then the items or special groups, the sort keys, the output,
// the conversion factor and, for godown-wise lists, the stock date and godowns. Any refusal skips
// straight to restoring the screen. The list date is today unless a stock date is given.
void AIPRG4() {
    const std::string screen = xb::saveScreen();
    areas::OpenIfNeeded product("product", stock::editionK() ? "kiic" : "xiic"), area1("area1", "ace1");
    xb::clearArea(3, 0, 22, 79);
    BOX(3, 2, 20, 77);
    PriceListChoice c;
    PriceListHeading h;
    const int by =
        chooseOption(4, 4, "Select items for the price list", {"Items selection    ", "Spl group selection"}, 1);
    bool ok = by != 0;
    if (ok && by == 1) {
        std::vector<PickMember> picked;
        WARN(23, "Searching items of specified group");
        ok = WIND3(picked, "5", "") && !picked.empty();
        for (const PickMember& m : picked) c.items.push_back(xb::alltrim(m.code));
    } else if (ok) {
        // Choice 2 marks the heading as a special-group list.
        h.groups = true;
        ok = pickSpecialGroups(c.groups, h.groupNames);
    }
    std::string file;
    ok = ok && askListKeys(priceListSortNames(), c.sortKeys) && chooseOutput(10, file);
    if (ok) {
        bool back = false;
        ok = kit::askNumber(12, "Conversion factor :", "Enter conversion factor to convert prices", c.percent,
                            "'999.9999'", back);
    }
    h.listDate = xb::dateToDtos(xb::today());
    if (ok && c.godownWise()) {
        bool back = false;
        c.stockDate = h.listDate;
        ok = kit::askDate(13, "Stock date :", "Enter stock date to get godown-wise stock", c.stockDate, back) &&
             pickGodowns(c.godowns, h.godownNames);
        if (!c.stockDate.empty()) h.listDate = c.stockDate;
    }
    if (ok) {
        // An empty format key prints nothing; an empty list or a work table that cannot be made
        // gives a warning instead.
        const std::string key = chooseFormat("018");
        WARN(23, "Preparing the price list");
        const std::vector<PriceListRow> rows = priceListRows(c);
        if (key.empty()) {
            // nothing chosen
        } else if (rows.empty()) {
            BWARN(23, "No item to list");
        } else if (!writePriceListRows(rows)) {
            BWARN(23, "Unable to make the work file iprod");
        } else {
            // The heading is stored only now, just before A_PRINT2, so the format run reads this
            // list's percent and godown mode. SCN1 is set when a file was chosen for output and is
            // cleared afterwards.
            h.percent = c.percent;
            h.godownWise = c.godownWise();
            setPriceListHeading(h);
            rs::MFNAME.set(Value::str(file));
            rs::SCN1.set(Value::logic(!file.empty()));
            A_PRINT2(key);
            rs::SCN1.set(Value::logic(false));
            closeListTable("iprod");
        }
    }
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
}

namespace {

// Registers AIPRG4, REPO018 and REPO018A under their names with PROC_NOT_FROM_TEXT; REPO018A is
// the name REPO018 hands to printAcross.
const xb::ProcDef kPriceListItemProcDefs[] = {
    {"AIPRG4", xb::adapt<AIPRG4>, xb::PROC_NOT_FROM_TEXT},
    {"REPO018", xb::adapt<REPO018>, xb::PROC_NOT_FROM_TEXT},
    {"REPO018A", xb::adapt<REPO018A>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kPriceListItemProcs = kPriceListItemProcDefs;

}  // namespace kx
