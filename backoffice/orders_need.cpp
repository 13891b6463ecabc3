// The orderable quantity of purchase orders: what the customer orders need beyond stock and the
// purchase orders already placed, by dates or by stock group.
#include <algorithm>
#include <cmath>
#include <map>

#include "backoffice/orders.h"
#include "core/fields.h"
#include "core/runstate.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"

namespace kx {

namespace {

using xb::Value;

// Quantities at or below this count as nothing, so a need left at float residue after the
// subtractions gives no line.
constexpr double kTiny = 0.0000005;

// Quantities of one item gathered from the customer orders, in the order items were met.
struct Gathered {
    // items keeps the order in which items were first met, and the output follows it; the map only
    // serves lookup by item.
    std::vector<std::string> items;
    std::map<std::string, OrderEntryLine> lines;
    // Returns the item's line, creating it on first sight. Rate and account (kind 5) are looked up
    // once per item, for the given party. The reference stays valid, since std::map insertions do
    // not move existing elements.
    OrderEntryLine& of(const std::string& item, std::string_view party) {
        auto it = lines.find(item);
        if (it != lines.end()) return it->second;
        items.push_back(item);
        OrderEntryLine& l = lines[item];
        l.item = item;
        l.rate = orderLineRate(item, party);
        l.account = orderLineAccount(5, item, party);
        return l;
    }
};

// The purchase orders of item (order4 by item) dated on or after from ("" every date): a
// publisher counts every positive ordered quantity, others what is outstanding.
double placedOrders(const std::string& item, std::string_view from, bool outstandingOnly) {
    areas::Keep keep;
    if (!keep.select("order4")) return 0;
    keep.keepAlias("order4");
    // Order 4 is keyed by item, so the seek lands on the item's first row and the loop ends when
    // OPC changes.
    xb::dbSetOrder(4);
    const bool publisher = xb::alltrim(rs::MFCODE.text()) == "8";
    double sum = 0;
    for (xb::dbSeek(Value::str(item), 0); !xb::eof() && ftext("OPC") == item; xb::dbSkip()) {
        // Deleted rows and rows whose OEN is all zeros count as no order.
        if (xb::deleted() || ftext("OEN") == "00000000") continue;
        // Dates are compared as text. An empty from lets every row through.
        if (!from.empty() && ftext("OOD") < from) continue;
        // For example, OQY 10 and OEX 4 count 6 for most firms, but 10 when MFCODE is "8".
        const double q = outstandingOnly && !publisher ? fnum("OQY") - fnum("OEX") : fnum("OQY");
        // A zero or negative quantity, such as an over-received order, adds nothing, so it cannot
        // cancel what another order still has outstanding.
        if (q > kTiny) sum += q;
    }
    return sum;
}

// The opening quantities of item in the godown rows (activity GOC "N").
double openingGodownQty(const std::string& item) {
    areas::Keep keep;
    if (!keep.select("godown")) return 0;
    keep.keepAlias("godown");
    // Order 3 is keyed by item (GPC), so the loop reads only this item's rows.
    xb::dbSetOrder(3);
    double sum = 0;
    for (xb::dbSeek(Value::str(item), 0); !xb::eof() && ftext("GPC") == item; xb::dbSkip())
        if (!xb::deleted() && ftext("GOC") == "N") sum += fnum("GQY");
    return sum;
}

// Numbers the lines: line numbers, serials "n*" and running numbers.
void numberLines(std::vector<OrderEntryLine>& lines) {
    for (size_t n = 0; n < lines.size(); ++n) {
        // Numbering starts at 1: n = 0 gives line "001", serial "1*" and quotation serial 1.
        lines[n].lineNo = xb::padl(std::to_string(n + 1), 3, '0');
        lines[n].serial = std::to_string(n + 1) + "*";
        lines[n].quotationSerial = double(n + 1);
    }
}

}  // namespace

// Stock of an item up to date: CRAT less DRAT over the stock1 rows of kinds "0" and "1" whose DTE
// is not after date. The seek key is the kind plus the code padded to 5, matching CTE + CDE under
// order 1. The sum can be negative.
double ISTOCK00(std::string_view item, std::string_view date) {
    areas::Keep keep;
    if (!keep.select("stock1")) return 0;
    keep.keepAlias("stock1");
    xb::dbSetOrder(1);
    const std::string code = xb::padr(item, 5);
    double sum = 0;
    for (const char* kind : {"0", "1"}) {
        const std::string key = kind + code;
        for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("CTE") + ftext("CDE") == key; xb::dbSkip())
            if (!xb::deleted() && ftext("DTE") <= date) sum += fnum("CRAT") - fnum("DRAT");
    }
    return sum;
}

// Customer-order rows are taken from picked by record number and summed per item. From each total,
// stock (never below 0) and the outstanding purchase orders since avoidBefore are subtracted. What
// is left is rounded by the product's ODQTY. taken gets the record numbers that were counted.
std::vector<OrderEntryLine> orderableByDates(const std::vector<uint32_t>& picked, std::string_view avoidBefore,
                                             std::string_view stockDate, std::string_view party,
                                             std::vector<uint32_t>& taken) {
    // taken is cleared first, so if the order table cannot be selected it comes back empty along
    // with the result.
    taken.clear();
    Gathered g;
    {
        areas::Keep keep;
        if (!keep.select("order")) return {};
        keep.keepAlias("order");
        for (uint32_t r : picked) {
            xb::dbGoTo(r);
            if (xb::eof() || xb::deleted() || ftext("OEN") == "00000000") continue;
            if (ftext("OOD") < avoidBefore) continue;
            const std::string item = ftext("OPC");
            const double qty = fnum("OQY");
            g.of(item, party).qty += qty;
            // Puts the order table back on r in case the rate and account lookups in g.of moved
            // it.
            xb::dbGoTo(r);
            taken.push_back(r);
        }
    }
    std::vector<OrderEntryLine> out;
    for (const std::string& item : g.items) {
        // Works on a copy, so the gathered totals are left as they were.
        OrderEntryLine l = g.lines[item];
        // For example, 20 ordered with stock 5 leaves 15. Outstanding purchase orders of 12 then
        // leave 3, which is rounded by ODQTY.
        const double stock = std::max(0.0, ISTOCK00(item, stockDate));
        double need = l.qty - stock;
        // When stock already covers the orders, no purchase orders are read for the item.
        if (need <= kTiny) continue;
        need -= placedOrders(item, avoidBefore, true);
        if (need <= kTiny) continue;
        l.qty = roundToMinimumOrder(need, seekNumber("product", item, "ODQTY"));
        out.push_back(l);
    }
    // Lines are numbered after the items with no need are dropped, so the numbers run 001, 002 and
    // so on without gaps.
    numberLines(out);
    return out;
}

// Every live customer order of stock group group (IGP3, padded to 5) is counted per item. Rows
// marked SUPLO "Y" add to soQty and the rest to coQty. Need is the total less every placed
// purchase order and the opening godown stock. Lines are ordered by product IIN.
std::vector<OrderEntryLine> orderableByGroup(std::string_view group, std::string_view party,
                                             std::vector<uint32_t>& taken) {
    taken.clear();
    Gathered g;
    {
        areas::Keep keep;
        if (!keep.select("order")) return {};
        keep.keepAlias("order");
        xb::dbSetOrder(2);
        const std::string want = xb::padr(group, 5);
        std::vector<uint32_t> rows;
        // Record numbers are collected before reading any row, so the lookups in g.of cannot
        // disturb the scan.
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && ftext("OEN") != "00000000" && ftext("IGP3") == want) rows.push_back(xb::recNo());
        for (uint32_t r : rows) {
            xb::dbGoTo(r);
            const std::string item = ftext("OPC");
            const double qty = fnum("OQY");
            const bool marked = ftext("SUPLO") == "Y";
            OrderEntryLine& l = g.of(item, party);
            xb::dbGoTo(r);
            l.qty += qty;
            (marked ? l.soQty : l.coQty) += qty;
            taken.push_back(r);
        }
    }
    std::vector<OrderEntryLine> out;
    for (const std::string& item : g.items) {
        OrderEntryLine l = g.lines[item];
        l.noQty = openingGodownQty(item);
        // Counts every positive ordered quantity of any date, not just what is outstanding.
        l.poQty = placedOrders(item, {}, false);
        // For example, 30 ordered, 10 on purchase orders and 5 opening stock leave 15 to order.
        const double need = std::max(0.0, l.qty - l.poQty - l.noQty);
        if (need <= kTiny) continue;
        l.qty = roundToMinimumOrder(need, seekNumber("product", item, "ODQTY"));
        out.push_back(l);
    }
    // Stable sort: items with the same IIN keep the order in which they were first met.
    std::stable_sort(out.begin(), out.end(), [](const OrderEntryLine& a, const OrderEntryLine& b) {
        return seekText("product", a.item, "IIN") < seekText("product", b.item, "IIN");
    });
    numberLines(out);
    return out;
}

// Returns the refusal message, or an empty string when the values pass.
std::string bulkValuesRefusal(const BulkValues& v) {
    // A quantity of zero or less is refused only under rule '1'; under the other rules the
    // quantity comes from the product levels.
    if (v.qty <= 0 && v.rule == '1') return "Invalid quantity:";
    // Values from -1 up to 0 pass; any negative discount later means the product's GDISC.
    if (v.discount < -1) return "Invalid discount:";
    if (!v.start.empty() && !v.last.empty() && v.start > v.last) return "Start date can not exceeds the ending date";
    return {};
}

// One line is built per item code. When pch1 is 5 and rule is not '1', the quantity is the reorder
// level (rule '0') or the maximum level, less stock. Items already at that level are skipped. For
// pch1 5 the quantity is then rounded by ODQTY.
std::vector<OrderEntryLine> bulkLines(int pch1, std::string_view party, const std::vector<std::string>& items,
                                      const BulkValues& v, int first) {
    std::vector<OrderEntryLine> out;
    for (const std::string& code : items) {
        const std::string item = xb::padr(code, 5);
        OrderEntryLine l;
        l.item = item;
        l.qty = v.qty;
        if (pch1 == 5 && v.rule != '1') {
            const double level = seekNumber("product", item, v.rule == '0' ? "REO" : "MAXL");
            const double stock = ISTOCK00(item, v.stockDate);
            if (level <= stock + kTiny) continue;
            // For example, MAXL 50 with stock 32 gives 18.
            l.qty = level - stock;
        }
        if (pch1 == 5) l.qty = roundToMinimumOrder(l.qty, seekNumber("product", item, "ODQTY"));
        l.rate = orderLineRate(item, party);
        l.discount = v.discount < 0 ? seekNumber("product", item, "GDISC") : v.discount;
        l.discountBase = l.discount == 0 ? "0" : v.discountBase;
        // The discount is folded into the rate. A rate of 200 with 10% becomes 180.00, and the
        // discount becomes 0.
        if (v.applyInRate && l.discountBase == "0" && l.discount != 0) {
            l.rate = std::round((l.rate - l.rate * l.discount * 0.01) * 100) / 100;
            l.discount = 0;
        }
        // Lines of pch1 1 and 2 get no account. v.account, when given, overrides the looked-up
        // one.
        if (pch1 != 1 && pch1 != 2) l.account = v.account.empty() ? orderLineAccount(pch1, item, party) : v.account;
        l.start = v.start;
        l.last = v.last;
        // Skipped items take no number. For example, first 4 with two lines already built gives 7,
        // that is "007".
        const int n = first + int(out.size()) + 1;
        l.lineNo = xb::padl(std::to_string(n), 3, '0');
        l.serial = v.serial.empty() ? std::to_string(n) + "*" : v.serial;
        l.quotationSerial = pch1 == 3 ? v.quotationSerial : double(n);
        out.push_back(l);
    }
    return out;
}

}  // namespace kx
