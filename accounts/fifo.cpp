// First-in first-out costing and the stock values of a stock account.
#include "accounts/fifo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "accounts/godown.h"
#include "core/fields.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "ui/ui.h"

namespace kx {

namespace {

using xb::Value;

// The lists kept for the run, keyed by listKey. FIFOCALC fills this map and dropFifo erases from
// it by the first 5 characters of the key.
std::map<std::string, FifoList>& kept() {
    static std::map<std::string, FifoList> lists;
    return lists;
}

// Item and head are each padded to 5, so item "AB" with head "G1" gives the key "AB   G1   ".
std::string listKey(std::string_view item, std::string_view head) { return xb::padr(item, 5) + xb::padr(head, 5); }

// A negative dec is treated as 0. For example, fixed(2.5, 2) gives "2.50" and numberText(12.0)
// gives "12".
std::string fixed(double v, int dec) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", std::max(0, dec), v);
    return buf;
}

std::string numberText(double n) { return fixed(n, 0); }

// The item's cost price and quantity decimals.
struct ItemCost {
    double ipe2 = 0;
    int decimals = 3;
};

// Looks the item up in PRODUCT by order 1, opening the table when needed. When the table or the
// item is missing, the cost stays 0 and the decimals stay 3.
ItemCost itemCost(const std::string& item) {
    ItemCost c;
    areas::Keep keep;
    areas::OpenIfNeeded p("PRODUCT", "xiic");
    if (!keep.select("PRODUCT")) return c;
    xb::dbSetOrder(1);
    if (xb::dbSeek(Value::str(item), 0)) {
        c.ipe2 = fnum("IPE2");
        c.decimals = int(fnum("NODC"));
    }
    return c;
}

// Whether a goods head of a line feeds the stock head.
bool feeds(const std::string& goods, const std::string& head, std::map<std::string, std::string>& memo) {
    // Caches stockHeadOf for each goods head, so the master table is read once per goods code in a
    // build.
    auto it = memo.find(goods);
    if (it == memo.end()) it = memo.emplace(goods, stockHeadOf(goods)).first;
    return it->second == head;
}

// Treats as not live any key that is empty, starts with '*', or starts with seven zeros. Freed
// rows carry zeroed keys ("0000000" in bpaid, "00000000" in godown).
bool dead(const std::string& key) { return key.empty() || key[0] == '*' || key.compare(0, 7, "0000000") == 0; }

// The stock-voucher rows of the item in the head.
void gatherVouchers(const std::string& item, const std::string& head, const std::string& upTo, double ipe2,
                    FifoList& list) {
    areas::Keep keep;
    areas::OpenIfNeeded g("GODOWN", "gpc");
    if (!keep.select("GODOWN")) return;
    // A filter set by another view is lifted so that every row counts, and it is put back once the
    // walk ends.
    const std::string saved = xb::dbFilter();
    if (!saved.empty()) xb::dbClearFilter();
    SETORDER("GPC");
    for (xb::dbSeek(Value::str(item), 0); !xb::eof() && ftext("GPC") == item; xb::dbSkip(1)) {
        if (xb::deleted() || ftext("GSH") != head || dead(ftext("GVR"))) continue;
        const std::string m = ftextTrim("GAF");
        // Only movement "0" (receipt) and "1" (issue) take part; rows with any other movement are
        // skipped.
        if (m != "0" && m != "1") continue;
        // Dates are "yyyymmdd" strings, so comparing the text compares the dates.
        if (!upTo.empty() && ftext("GDE") > upTo) continue;
        FifoEntry e = voucherCostEntry(ipe2, true);
        (e.receipt ? list.receipts : list.issues).push_back(std::move(e));
    }
    if (!saved.empty()) xb::dbSetFilter(saved);
}

// The purchase lines (pbills) of the item whose goods head feeds the head and that carry stock.
void gatherPurchases(const std::string& item, const std::string& head, const std::string& upTo,
                     std::map<std::string, std::string>& memo, FifoList& list) {
    areas::Keep keep;
    areas::OpenIfNeeded pb("PBILLS", "pbbn", "pbic");
    areas::OpenIfNeeded ph("PBTEMP", "pbbn1");
    if (!keep.select("PBILLS")) return;
    keep.keepAlias("PBTEMP");
    const std::string saved = xb::dbFilter();
    if (!saved.empty()) xb::dbClearFilter();
    SETORDER("BIC");
    // When F_STKDT is "1", lines are dated by their challan date where one is present.
    const bool byChallan = xb::alltrim(rs::F_STKDT.text()) == "1";
    std::vector<FifoEntry> found;
    for (xb::dbSeek(Value::str(item), 0); !xb::eof() && ftext("BIC") == item; xb::dbSkip(1)) {
        // Lines whose STOCK is "1" carry no stock and are left out, as are freed bills.
        if (xb::deleted() || dead(ftext("BBN")) || ftextTrim("STOCK") == "1") continue;
        if (!feeds(ftext("BGC"), head, memo)) continue;
        FifoEntry e = purchaseCostEntry(byChallan);
        if (!upTo.empty() && e.date > upTo) continue;
        found.push_back(std::move(e));
    }
    if (!saved.empty()) xb::dbSetFilter(saved);
    // Supplier invoice text and date are filled in after the walk, with one pbtemp lookup per line
    // kept.
    for (FifoEntry& e : found) {
        const PurchaseInvoice inv = purchaseInvoice(e.doc);
        e.docText = inv.text;
        e.docDate = inv.date;
        (e.receipt ? list.receipts : list.issues).push_back(std::move(e));
    }
}

// The sale lines (bills) of the item: a return is a receipt, a sale an issue.
void gatherSales(const std::string& item, const std::string& head, const std::string& upTo,
                 std::map<std::string, std::string>& memo, FifoList& list) {
    areas::Keep keep;
    areas::OpenIfNeeded b("BILLS", "bbn", "bic");
    if (!keep.select("BILLS")) return;
    const std::string saved = xb::dbFilter();
    if (!saved.empty()) xb::dbClearFilter();
    // The item's lines by the item order when the table has it, else every line.
    SETORDER("BIC");
    // The BIC order may not exist. In that case the walk runs in natural order from the top, and
    // the item test on the next lines filters the rows instead.
    const bool byItem = xb::upper(xb::alltrim(xb::indexKey(0))) == "BIC";
    if (byItem)
        xb::dbSeek(Value::str(item), 0);
    else {
        xb::dbSetOrder(0);
        xb::dbGoTop();
    }
    const bool byChallan = xb::alltrim(rs::F_STKDT.text()) == "1";
    // With the item order the walk stops at the first row of another item; otherwise it reads to
    // end of file.
    for (; !xb::eof() && (!byItem || ftext("BIC") == item); xb::dbSkip(1)) {
        if (xb::deleted() || ftext("BIC") != item || dead(ftext("BBN")) || ftextTrim("STOCK") == "1") continue;
        if (!feeds(ftext("BGC"), head, memo)) continue;
        FifoEntry e = saleCostEntry(byChallan);
        if (!upTo.empty() && e.date > upTo) continue;
        (e.receipt ? list.receipts : list.issues).push_back(std::move(e));
    }
    if (!saved.empty()) xb::dbSetFilter(saved);
}

// Dates compare first, then kind letters: 's' < 'x' < 'y'. On the same date, stock vouchers come
// before sales and sales before purchases.
bool earlier(const FifoEntry& a, const FifoEntry& b) {
    if (a.date != b.date) return a.date < b.date;
    return a.kind < b.kind;
}

// Puts entries in date order (ties by kind letter, then as given): their places are sorted and each
// entry moved once (an entry is large to move about), nothing moved when they are in order already.
void dateOrder(std::vector<FifoEntry>& entries) {
    // A list that is already in order is left untouched.
    if (std::is_sorted(entries.begin(), entries.end(), earlier)) return;
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorting the indices with stable_sort keeps entries that tie in the order they were gathered.
    std::stable_sort(order.begin(), order.end(),
                     [&entries](size_t a, size_t b) { return earlier(entries[a], entries[b]); });
    std::vector<FifoEntry> sorted;
    sorted.reserve(entries.size());
    for (size_t i : order) sorted.push_back(std::move(entries[i]));
    entries = std::move(sorted);
}

}  // namespace

// Values every issue from the receipts in date order, the oldest still available first. A receipt
// dated after the issue is reached only when every earlier one is used up (the stock ran short).
void matchFifo(FifoList& list, int decimals, bool texts) {
    dateOrder(list.receipts);
    dateOrder(list.issues);
    // Example: receipts 10 @ 5 and 10 @ 6, then an issue of 15. The issue takes 10 at 5 (50) and 5
    // at 6 (30), so its value is 80. The first receipt is used up and first moves to 1, leaving 5
    // in the second receipt.
    size_t first = 0;  // receipts before it are used up
    for (FifoEntry& issue : list.issues) {
        double need = issue.qty;
        issue.value = 0;
        issue.text.clear();
        // Quantities below 0.0000005 count as zero, so rounding leftovers neither keep a receipt
        // alive nor leave a need open. When the receipts run out, the issue is valued only for the
        // part that was matched.
        for (size_t r = first; r < list.receipts.size() && need > 0.0000005; ++r) {
            FifoEntry& rc = list.receipts[r];
            if (rc.qty <= 0.0000005) {
                // A used-up receipt at the front moves first forward, so later issues skip it.
                if (r == first) ++first;
                continue;
            }
            const double take = std::min(need, rc.qty);
            issue.value += rc.rate * take;
            if (texts) {
                // The text reads "(" tag document ":" quantity "*" rate ")", for example
                // "(Inv:S-12:10.000*5.00)". Sale returns ('x') carry no tag.
                const char* tag = rc.kind == 'y' ? "Inv:" : rc.kind == 's' ? "Stk:" : "";
                issue.text +=
                    std::string("(") + tag + rc.docText + ":" + fixed(take, decimals) + "*" + fixed(rc.rate, 2) + ")";
            }
            rc.qty -= take;
            need -= take;
            if (rc.qty <= 0.0000005 && r == first) ++first;
        }
        // The issue value is rounded to 2 decimals only after all its takes are summed.
        issue.value = std::round(issue.value * 100) / 100;
    }
}

FifoEntry voucherCostEntry(double ipe2, bool texts, WalkFields* walk) {
    WalkFields byName;
    WalkFields& f = walk ? *walk : byName;
    FifoEntry e;
    e.kind = 's';
    // Movement "0" is a receipt; anything else is read as an issue (gatherVouchers passes only "0"
    // and "1").
    e.receipt = f.trim("GAF") == "0";
    e.date = f.text("GDE");
    // Characters 2–8 of the voucher key, which drops the leading letter: "s0000123" becomes
    // "0000123". FIFOCOST strips the same letter before matching.
    e.doc = f.text("GVR").substr(1, 7);
    e.line = f.text("ENT");
    e.qty1 = e.qty = f.num("GQY");
    if (texts) e.docText = f.trim("VTYPE") + "-" + numberText(f.num("VNO"));
    e.docDate = e.date;
    if (e.receipt) {
        const double rate = f.num("GPE");
        // A row with no rate GPE is valued at the item's cost price.
        e.rate = rate != 0 ? rate : ipe2;
        e.value = e.rate * e.qty;
    }
    return e;
}

namespace {

// The date of a bill line: the challan date by byChallan when it has one, else the bill date.
std::string billLineDate(bool byChallan, WalkFields& f) {
    if (byChallan) {
        std::string challan = f.text("CHLD");
        if (!xb::alltrim(challan).empty()) return challan;
    }
    return f.text("BDE");
}

}  // namespace

FifoEntry purchaseCostEntry(bool byChallan, WalkFields* walk) {
    WalkFields byName;
    WalkFields& f = walk ? *walk : byName;
    FifoEntry e;
    e.kind = 'y';
    const double q = f.num("BQY");
    // A negative quantity is a purchase return and so an issue. The quantity is stored as its
    // absolute value.
    e.receipt = q >= 0;
    e.date = billLineDate(byChallan, f);
    e.doc = f.text("BBN");
    e.line = f.text("ENT");
    e.qty1 = e.qty = std::fabs(q);
    e.value = f.num("BAT");
    // The receipt rate includes NRATE. For example, BAT 1000, NRATE 50 and quantity 10 give a rate
    // of 105.
    if (e.receipt) e.rate = q != 0 ? (e.value + f.num("NRATE")) / q : 0;
    return e;
}

FifoEntry saleCostEntry(bool byChallan, WalkFields* walk) {
    WalkFields byName;
    WalkFields& f = walk ? *walk : byName;
    FifoEntry e;
    e.kind = 'x';
    const double q = f.num("BQY");
    // A sale line with a negative quantity is a return and becomes a receipt valued at its own
    // amount per unit. Example: BAT -300 on quantity -3 gives value 300 and rate 100.
    e.receipt = q < 0;
    e.date = billLineDate(byChallan, f);
    e.doc = f.text("BBN");
    e.line = f.text("ENT");
    e.qty1 = e.qty = std::fabs(q);
    e.value = std::fabs(f.num("BAT"));
    if (e.receipt) {
        e.rate = e.qty != 0 ? e.value / e.qty : 0;
        e.docText = "sales";
        e.docDate = e.date;
    }
    return e;
}

PurchaseInvoice purchaseInvoice(std::string_view billArg) {
    // The default result is the trimmed key with no date, used when pbtemp is missing or does not
    // hold the bill.
    const std::string bill = xb::padr(billArg, 7);
    PurchaseInvoice inv{xb::rtrim(bill), ""};
    areas::Keep keep;
    areas::OpenIfNeeded ph("PBTEMP", "pbbn1");
    if (!keep.select("PBTEMP")) return inv;
    SETORDER("BBN");
    if (!xb::dbSeek(Value::str(bill), 0)) return inv;
    std::string series = ftextTrim("BNK2");
    // A series of "%%" counts as none, so the text becomes "-" followed by the number.
    if (series == "%%") series.clear();
    return {series + "-" + numberText(fnum("BNK")), ftext("BDE")};
}

FifoList buildFifo(std::string_view itemArg, std::string_view headArg, std::string_view upTo) {
    // Item and head are padded to 5 so they match stored fields; an empty upTo after trimming
    // means every date.
    const std::string item = xb::padr(itemArg, 5), head = xb::padr(headArg, 5), until = xb::alltrim(upTo);
    const ItemCost cost = itemCost(item);
    FifoList list;
    std::map<std::string, std::string> memo;
    gatherVouchers(item, head, until, cost.ipe2, list);
    gatherPurchases(item, head, until, memo, list);
    gatherSales(item, head, until, memo, list);
    matchFifo(list, cost.decimals);
    return list;
}

const FifoList& FIFOCALC(std::string_view item, std::string_view head) {
    const std::string key = listKey(item, head);
    auto it = kept().find(key);
    // The list is built only on the first call for an item and head; later calls return the kept
    // list until dropFifo removes it.
    if (it == kept().end()) it = kept().emplace(key, buildFifo(item, head)).first;
    return it->second;
}

void FIFOCOST(std::string_view item, std::string_view head, std::string_view kind, std::string_view doc,
              std::string_view line, double& value, std::string& text, double& qty, std::string_view date,
              double wanted) {
    if (!xb::alltrim(doc).empty()) {
        // The message appears only when the list must be built, which may take a while.
        if (kept().find(listKey(item, head)) == kept().end())
            WARN(23, "Calculating FIFO cost of item:" + xb::alltrim(item));
        const FifoList& list = FIFOCALC(item, head);
        // An empty kind is read as a stock voucher.
        const char k = kind.empty() ? 's' : kind[0];
        const std::string d = xb::alltrim(doc), l = xb::alltrim(line);
        for (const FifoEntry& e : list.issues) {
            // For a stock voucher, an 8-character document loses its leading letter so it matches
            // the 7-character doc of the entry.
            const std::string ed = k == 's' && d.size() == 8 ? d.substr(1) : d;
            if (e.kind == k && xb::alltrim(e.doc) == xb::alltrim(ed) && xb::alltrim(e.line) == l) {
                value = e.value;
                text = e.text;
                qty = e.qty1;
                return;
            }
        }
        // When no issue matches, value, text and qty stay as the caller passed them.
        return;
    }
    // This list is built fresh up to date and is not kept. Its receipts have already been reduced
    // by the issues up to that date, so only stock still on hand is costed.
    const FifoList list = buildFifo(item, head, date);
    double need = wanted, sum = 0;
    std::string last;
    for (const FifoEntry& r : list.receipts) {
        if (need <= 0.0000005) break;
        if (r.qty <= 0.0000005) continue;
        const double take = std::min(need, r.qty);
        sum += r.rate * take;
        need -= take;
        last = r.docText;
    }
    // Example: wanted 12 against remaining receipts 5 @ 10 and 10 @ 12 gives 50 + 84 = 134 and qty
    // 12. Wanted 20 against those same receipts leaves need at 5, so value and qty become 0 and
    // text is left as passed.
    if (need > 0.0000005 || wanted <= 0) {
        value = 0;
        qty = 0;
        return;
    }
    value = std::round(sum * 100) / 100;
    qty = wanted;
    text = last;
}

double fifoUnitCost(std::string_view item, std::string_view stockHead, std::string_view rowKey, std::string_view line,
                    double qty) {
    // Through the registered name, as a print format would reach it.
    if (qty == 0 || !xb::findProc("FIFOCOST")) return 0;
    const std::string key = xb::alltrim(rowKey);
    // The kind comes from the key's first letter: "P" gives a purchase ('y') and "x" a sale, with
    // the letter stripped. Any other key passes whole as a stock voucher's.
    const std::string kind = key.rfind('P', 0) == 0 ? "y" : key.rfind('x', 0) == 0 ? "x" : "s";
    Value value = Value::num(0), text = Value::str(""), found = Value::num(0);
    xb::ArgList args;
    args.add(Value::str(std::string(item)));
    args.add(Value::str(std::string(stockHead)));
    args.add(Value::str(kind));
    args.add(Value::str(kind == "s" ? key : key.substr(std::min<size_t>(1, key.size()))));
    args.add(Value::str(std::string(line)));
    args.addRef(value);
    args.addRef(text);
    args.addRef(found);
    xb::Args a = args.args();
    xb::callProc("FIFOCOST", a);
    // Divides by the quantity FIFOCOST found when it is not zero, otherwise by the caller's
    // quantity. Example: value 80 over 15 gives 5.33.
    const double q = found.isNum() && found.n() != 0 ? found.n() : qty;
    return value.isNum() ? xb::roundHalfAway(value.n() / q, 2) : 0;
}

double lastPurchaseRate(std::string_view item, std::string_view upTo) {
    areas::OpenIfNeeded p("PBILLS", "pbbn");
    areas::Keep keep;
    if (!keep.select("PBILLS")) return 0;
    // Keeping the current area lets PBILLS's order and position be put back when keep ends.
    keep.keep(xb::currentArea());
    xb::dbSetOrder(0);
    const std::string code = xb::alltrim(item), until = xb::alltrim(upTo);
    std::string best;
    double rate = 0;
    // Scans the whole table in natural order. A later or equal date replaces the rate found so
    // far, so among lines of the same date the last one in the file wins.
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::deleted() || ftextTrim("BIC") != code) continue;
        const std::string d = ftextTrim("BDE");
        const double q = fnum("BQY"), a = fnum("BAT");
        if ((!until.empty() && d > until) || q <= 0 || a <= 0 || d < best) continue;
        best = d;
        rate = xb::roundHalfAway(a / q, 2);
    }
    return rate;
}

void dropFifo(std::string_view item) {
    if (xb::alltrim(item).empty()) {
        kept().clear();
        return;
    }
    const std::string i = xb::padr(item, 5);
    // Erases every kept list whose first 5 characters are the padded item, whatever its head.
    for (auto it = kept().begin(); it != kept().end();)
        it = it->first.compare(0, 5, i) == 0 ? kept().erase(it) : std::next(it);
}

std::string stockValueDateRefusal(std::string_view dateArg) {
    const Value d1 = rs::DATE1.value(), d2 = rs::DATE2.value();
    // The earliest allowed date is the day before DATE1, for the opening value, and the latest is
    // DATE2. A run-state date that is not a date sets no limit on that side.
    const std::string first = d1.isDate() ? xb::dateToDtos(d1.j() - 1) : std::string();
    const std::string last = d2.isDate() ? xb::dateToDtos(d2.j()) : std::string();
    const std::string date = xb::alltrim(dateArg);
    if (date.size() != 8 || (!first.empty() && date < first) || (!last.empty() && date > last)) return "Invalid date ";
    return {};
}

std::string saveStockValue(std::string_view accountArg, const StockValue& v) {
    const std::string account = xb::padr(accountArg, 5);
    const std::string date = xb::alltrim(v.date);
    if (std::string why = stockValueDateRefusal(date); !why.empty()) return why;
    areas::Keep keep;
    areas::OpenIfNeeded c("CSTOCK", "cstock");
    if (!keep.select("CSTOCK")) return "Invalid date ";
    // The key is "1" + "00000" + the 5-character account + the "yyyymmdd" date + the first letter
    // of the series, or a space when the series is empty.
    const std::string key = "1" + std::string("00000") + account + date + xb::left(v.series + " ", 1);
    xb::dbSetOrder(1);
    // The seek is repeated under the file lock, so a row added by another user between the first
    // seek and the lock is found instead of added a second time.
    if (!xb::dbSeek(Value::str(key), 0)) {
        FILELOCK();
        if (!xb::dbSeek(Value::str(key), 0)) {
            ADDREC();
            xb::fieldPut("CTE", Value::str("1"));
            xb::fieldPut("IIC", Value::str("00000"));
            xb::fieldPut("ISH", Value::str(account));
            xb::fieldPut("DTE", Value::str(date));
            xb::fieldPut("VTYPE", Value::str(xb::left(v.series + " ", 1)));
            xb::dbCommit();
        }
        UN_LOCK();
    }
    // Whether the row was found or just added, it is the current record; it is locked and returned
    // to before writing.
    const uint32_t r = xb::recNo();
    RECLOCK();
    xb::dbGoTo(r);
    double amount = v.amount;
    // With no amount given, it is derived from qty × rate rounded to 2 decimals. For example, 10 ×
    // 2.555 gives 25.55.
    if (amount == 0 && v.qty != 0 && v.rate != 0) amount = std::round(v.qty * v.rate * 100) / 100;
    xb::fieldPut("QTY", Value::num(v.qty));
    xb::fieldPut("RATE", Value::num(v.rate));
    xb::fieldPut("AMT", Value::num(amount));
    xb::fieldPut("BQTY", Value::num(v.bulkQty));
    xb::dbCommit();
    UN_LOCK();
    return {};
}

namespace {

// FIFOCOST(item, head, kind, doc, line, @value, @text, @qty [, date [, wanted]])
Value fifocostProc(xb::Args& a) {
    // Arguments 5 to 7 are references: a value of the wrong type starts as 0 or "". Argument 8 may
    // be a date or text.
    double value = a[5].isNum() ? a[5].n() : 0, qty = a[7].isNum() ? a[7].n() : 0;
    std::string text = a[6].isStr() ? a[6].s() : std::string();
    const Value& d = a[8];
    const std::string date = d.isDate() ? xb::dateToDtos(d.j()) : a.text(8);
    FIFOCOST(a.text(0), a.text(1), a.text(2), a.text(3), a.text(4), value, text, qty, date, a.num(9));
    a[5] = Value::num(value);
    a[6] = Value::str(text);
    a[7] = Value::num(qty);
    return Value();
}

Value fifocalcProc(xb::Args& a) {
    FIFOCALC(a.text(0), a.text(1));
    return Value();
}

Value fifodropProc(xb::Args& a) {
    dropFifo(a.text(0));
    return Value();
}

Value stocktblProc(xb::Args& a) {
    bool done = false;
    STOCKTBL(a.text(0), done);
    // done is written back only when the caller passed a second argument.
    if (a.count() > 1) a[1] = Value::logic(done);
    return Value();
}

const xb::ProcDef kFifoProcDefs[] = {
    {"FIFOCOST", fifocostProc, xb::PROC_NONE},
    {"FIFOCALC", fifocalcProc, xb::PROC_NONE},
    {"FIFODROP", fifodropProc, xb::PROC_NOT_FROM_TEXT},
    {"STOCKTBL", stocktblProc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kFifoProcs = kFifoProcDefs;

}  // namespace kx
