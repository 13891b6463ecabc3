// Row 2 of the closing-stock menu: the review of stock4 in the browser with its edit form and
// quantity adjustment vouchers, removal of small balances, the price table, the closing-stock
// sheet and the selection of the table's rows.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>

#include "accounts/godown.h"
#include "accounts/stock.h"
#include "billing/voucher_hook.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/formulas_areas.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/tables.h"
#include "core/workareas.h"
#include "masters/firms.h"
#include "masters/recordsave.h"
#include "print/heading.h"
#include "print/output.h"
#include "print/section.h"
#include "reports/analysis_work.h"
#include "reports/closing.h"
#include "reports/finals_dialog.h"
#include "reports/stock_closing.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/sys/files.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "sales/billutils.h"
#include "select/selection.h"
#include "select/selmenu.h"
#include "ui/browse.h"
#include "ui/pickers.h"
#include "ui/picklist.h"
#include "ui/ui.h"
#include "ui/ui_runstate.h"
#include "ui/viewcode.h"

namespace kx::stock {

using xb::Value;

namespace {

// Uses the same 5-character key rule as elsewhere: trimmed, then padded to 5.
std::string code5StockClosingReview(const std::string& s) { return xb::padr(xb::alltrim(s), 5); }
// The first letter of MVL chooses the PRODUCT index: "K" uses kiic, any other letter uses xiic.
bool editionKReview() { return xb::left(xb::alltrim(rs::MVL.text()), 1) == "K"; }
// Gives the suffix of acknowledgement messages: GM when it is set, else the default text.
std::string ack() { return rs::GM.text().empty() ? std::string(":Press any key to acknowledge") : rs::GM.text(); }

// One field of a form: the label at (row, labelCol), the prompt on the message line, the value at
// fieldCol in the picture ("" the value's own). false on Esc; back is set on leave-backwards.
bool askAt(int row, int labelCol, const std::string& label, const std::string& prompt, int fieldCol,
           const std::string& picture, Value& v, bool* back = nullptr) {
    xb::dispOutAt(row, labelCol, label);
    WARN(23, prompt);
    GetsField g;
    g.row = row;
    g.col = fieldCol;
    if (!picture.empty()) g.mode = picture;
    GETS(v, g);
    if (back) *back = g.back;
    return !g.esc;
}

// Puts a field of the current record under its record lock.
void putLocked(const std::vector<std::pair<const char*, Value>>& fields) {
    // The record number is taken before RECLOCK and gone back to after it, so the fields land on
    // the row that was current on entry. The commit comes before UN_LOCK, so the change is written
    // while the lock is still held.
    const uint32_t rec = xb::recNo();
    RECLOCK();
    xb::dbGoTo(rec);
    for (const auto& [f, v] : fields) xb::fieldPut(f, v);
    xb::dbCommit();
    UN_LOCK();
}

// The rows of the current STOCK4 area the selection lets through, in the area's order.
std::vector<uint32_t> visibleRows() {
    // Walks the area in its current order and filter, then leaves the pointer where it was; Keep
    // puts back the caller's area. Returns nothing when STOCK4 cannot be selected.
    std::vector<uint32_t> out;
    areas::Keep keep;
    if (!keep.select("STOCK4")) return out;
    keep.keep(xb::currentArea());
    const uint32_t here = xb::recNo();
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted()) out.push_back(xb::recNo());
    xb::dbGoTo(here);
    return out;
}

// What the item master says of an item: the valuation's record, its code-prefix and unit.
struct ReviewFacts : closing::ItemRecord {
    // found stays false when the item is missing or deleted in the master; every other field then
    // keeps its default.
    bool found = false;
    std::string code1, unit, name1;
    double packs = 0;    // NT2: the units of a pack
    bool split = false;  // DUT "1": quantities shown in its split units
};

// The seek uses order 1 with the 5-character code. The PRODUCT area's order and record are put
// back afterwards, so callers working in PRODUCT are not moved. The ItemRecord part comes from
// closing::itemRecord() on the found row.
ReviewFacts itemOf(const std::string& item) {
    ReviewFacts f;
    areas::Keep keep;
    areas::OpenIfNeeded p("PRODUCT", editionKReview() ? "kiic" : "xiic");
    if (!keep.select("PRODUCT")) return f;
    keep.keep(xb::currentArea());
    const uint32_t here = xb::recNo();
    const int order = xb::indexOrd();
    xb::dbSetOrder(1);
    if (xb::dbSeek(Value::str(code5StockClosingReview(item)), 0) && !xb::deleted()) {
        static_cast<closing::ItemRecord&>(f) = closing::itemRecord();
        f.found = true;
        f.code1 = ftextTrim("PDCODE");
        f.unit = ftextTrim("UT1");
        f.name1 = ftextRtrim("IIN1");
        f.packs = fnum("NT2");
        f.split = ftextTrim("DUT") == "1";
    }
    xb::dbSetOrder(order);
    xb::dbGoTo(here);
    return f;
}

// Returns the head's MNE name from MASTER, with trailing blanks cut.
std::string headName(const std::string& head) {
    areas::OpenIfNeeded m("MASTER", "mce");
    return xb::rtrim(seekText("MASTER", code5StockClosingReview(head), "MNE"));
}

// The stock head's short name: BREIF, else the last 10 characters of its name.
std::string headShort(const std::string& head) {
    // Example: with no BREIF, "RAW MATERIAL STOCK" (18 characters) shortens to "RIAL STOCK".
    areas::OpenIfNeeded m("MASTER", "mce");
    const std::string b = xb::alltrim(seekText("MASTER", code5StockClosingReview(head), "BREIF"));
    if (!b.empty()) return b;
    const std::string n = headName(head);
    return n.size() > 10 ? n.substr(n.size() - 10) : n;
}

// The item text of a line: code-prefix + ":" + name (the code-prefix alone for MVLX "E").
std::string itemText(const std::string& item, const ReviewFacts& f) {
    // PDCODE is used when the item has one, else the trimmed item code; the name comes from the
    // ItemRecord part.
    const std::string prefix = f.code1.empty() ? xb::alltrim(item) : f.code1;
    if (xb::alltrim(rs::MVLX.text()) == "E") return prefix;
    return prefix + ":" + f.name;
}

// Saves and puts back the voucher run state a quantity adjustment voucher sets.
struct VoucherState {
    // Each variable is captured when the guard is built. One that did not exist is captured as ""
    // or 0 and is then created public by the destructor, so after a voucher all four exist.
    Value xcw = rs::XCW.exists() ? rs::XCW.get() : Value::str(""),
          xdt = rs::XDT.exists() ? rs::XDT.get() : Value::str(""),
          series = rs::MVTYPE.exists() ? rs::MVTYPE.get() : Value::str(""),
          number = rs::MVNO.exists() ? rs::MVNO.get() : Value::num(0);
    ~VoucherState() {
        rs::XCW.setPublic(xcw);
        rs::XDT.setPublic(xdt);
        rs::MVTYPE.setPublic(series);
        rs::MVNO.setPublic(number);
    }
};

// TRANS2, TPACKING and TBPAID2 are each emptied only when their area can be selected. This runs
// both before and after the voucher, so earlier lines never reach TGOD and this voucher's lines do
// not stay behind.
void emptyBuffer() {
    areas::Keep keep;
    for (const char* t : {"TRANS2", "TPACKING", "TBPAID2"})
        if (keep.select(t)) xb::dbZap();
}

}  // namespace

// A diff of 0 posts nothing and is not a refusal; the trimmed date must have 8 characters. One
// TRANS2 line is built: a positive diff uses the receipt activity with DDT "0", a negative one the
// issue activity with DDT "1", and the quantity is the absolute diff. Example: diff -4.5 gives an
// issue line of 4.5. VoucherState puts the run state back when the function returns.
std::string postAdjustment(const std::string& item, const std::string& head, const std::string& godown, double diff,
                           const Adjustment& a) {
    if (diff == 0) return {};
    const std::string date = xb::alltrim(a.date);
    if (date.size() != 8) return "Invalid voucher date";
    StockTables tables;
    VoucherState state;
    emptyBuffer();
    {
        areas::Keep keep;
        if (!keep.select("TRANS2")) return "Alias does not exist";
        xb::dbAppend();
        // GSC "L0000" and the description are the same for every adjustment voucher; the godown is
        // passed on as the caller read it.
        const std::vector<std::pair<const char*, Value>> f = {
            {"TTE", Value::str(diff > 0 ? a.receipt : a.issue)},
            {"DDT", Value::str(diff > 0 ? "0" : "1")},
            {"DIC", Value::str(code5StockClosingReview(item))},
            {"TCE", Value::str(code5StockClosingReview(head))},
            {"DET", Value::str(godown)},
            {"TDE", Value::str(date)},
            {"DQY", Value::num(std::fabs(diff), 3)},
            {"DES", Value::str("Qty Adj voucher")},
            {"GSC", Value::str("L0000")},
        };
        for (const auto& [name, v] : f) xb::fieldPut(name, v);
        xb::dbCommit();
    }
    // XCW, XDT, MVTYPE and MVNO are set just before TGOD, which posts the buffer filled above;
    // MVNO 0 is passed as the voucher number.
    rs::XCW.setPublic(Value::str("N"));
    rs::XDT.setPublic(Value::str(date));
    rs::MVTYPE.setPublic(Value::str(a.series));
    rs::MVNO.setPublic(Value::num(0));
    // TGOD's answer is the refusal, and it is "" when the voucher was posted.
    const std::string why = TGOD();
    emptyBuffer();
    return why;
}

// Quantity is checked before rate, so both being negative gives "Invalid stock"; zero is allowed
// for either.
std::string stockRowRefusal(double qty, double rate) {
    if (qty < 0) return "Invalid stock";
    if (rate < 0) return "Invalid price:";
    return {};
}

// The checks run in order: the item must be in the master, the head must start with "0", and the
// head must be present and undeleted in MASTER by order 1. An empty head is refused as not a stock
// account.
std::string newRowRefusal(const std::string& item, const std::string& head) {
    const ReviewFacts f = itemOf(item);
    if (!f.found) return "Not a valid Item code:";
    const std::string h = xb::alltrim(head);
    if (h.empty() || h[0] != '0') return "Only Stock a/c code permissible";
    areas::OpenIfNeeded m("MASTER", "mce");
    areas::Keep keep;
    if (!keep.select("MASTER")) return "Not a valid a/c  code:";
    keep.keep(xb::currentArea());
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str(code5StockClosingReview(h)), 0) || xb::deleted()) return "Not a valid a/c  code:";
    return {};
}

// All checks come before any change. For an existing row the item, head and godown are read from
// the row itself, not from the arguments; a new row gets a blank 5-character godown. The voucher's
// diff is the new quantity less the old: old 12 and new 10 give an issue of 2. A new row has old
// 0, so its whole quantity is a receipt.
std::string saveStockRow(uint32_t rec, const std::string& item, const std::string& head, double qty, double rate,
                         const Adjustment* voucher) {
    if (const std::string why = stockRowRefusal(qty, rate); !why.empty()) return why;
    if (rec == 0)
        if (const std::string why = newRowRefusal(item, head); !why.empty()) return why;
    areas::Keep keep;
    if (!keep.select("STOCK4")) return "Execute LAST LANDING COST option first";
    keep.keep(xb::currentArea());
    double old = 0;
    std::string godown = std::string(5, ' '), it = code5StockClosingReview(item), hd = code5StockClosingReview(head);
    if (rec != 0) {
        xb::dbGoTo(rec);
        if (xb::eof() || xb::deleted()) return "Record not found";
        old = fnum("CRAT");
        godown = ftext("GOD");
        it = code5StockClosingReview(ftext("CDE"));
        hd = code5StockClosingReview(ftext("CDE1"));
    }
    // The voucher first: a refused voucher leaves the table as it was.
    if (voucher)
        if (const std::string why = postAdjustment(it, hd, godown, qty - old, *voucher); !why.empty()) return why;
    // postAdjustment works in other areas, so STOCK4 is selected again before writing; Keep still
    // puts back the caller's area at the end.
    keep.select("STOCK4");
    if (rec == 0) {
        // The table's date and method from its first row.
        std::string date = closing::stock4Date(), method;
        {
            // The method comes from the table's first undeleted row in natural order, and the
            // area's order and record are put back, so a new row shares the method of the others.
            const uint32_t here = xb::recNo();
            const int order = xb::indexOrd();
            xb::dbSetOrder(0);
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                if (!xb::deleted()) {
                    method = ftext("METH");
                    break;
                }
            xb::dbSetOrder(order);
            xb::dbGoTo(here);
        }
        // A table without a date (stock4Date() empty) dates the new row today.
        if (date.empty()) date = xb::dateToDtos(xb::today());
        const ReviewFacts f = itemOf(it);
        ADDREC();
        // CFLAG takes the item's pbase, or "0" when it is empty. INAME keeps only the first 10
        // characters of the name, and the review's index sorts on it. Quantity is stored with 3
        // decimals and rate with 4.
        std::vector<std::pair<const char*, Value>> put = {
            {"CFLAG", Value::str(f.pbase.empty() ? "0" : f.pbase)},
            {"CDE", Value::str(it)},
            {"CDE1", Value::str(hd)},
            {"DTE", Value::str(date)},
            {"INAME", Value::str(xb::left(f.name, 10))},
            {"NODC", Value::num(f.nodc)},
            {"METH", Value::str(method)},
            {"CRAT", Value::num(qty, 3)},
            {"DRAT", Value::num(rate, 4)},
        };
        const char* const gr[5] = {"GR1", "GR2", "GR3", "GR4", "GR5"};
        // The item's five groups go to GR1 to GR5.
        for (int g = 0; g < 5; ++g) put.emplace_back(gr[g], Value::str(f.groups[g]));
        for (const auto& [name, v] : put) xb::fieldPut(name, v);
        xb::dbCommit();
        UN_LOCK();
    } else {
        // An existing row changes only its quantity and rate.
        putLocked({{"CRAT", Value::num(qty, 3)}, {"DRAT", Value::num(rate, 4)}});
    }
    // The item's cost of the last valuation.
    areas::OpenIfNeeded p("PRODUCT", editionKReview() ? "kiic" : "xiic");
    if (keep.select("PRODUCT")) {
        xb::dbSetOrder(1);
        // PCOST0 is updated even when no voucher was asked for. A missing item leaves the master
        // untouched, while the row is still saved.
        if (xb::dbSeek(Value::str(it), 0)) putLocked({{"PCOST0", Value::num(rate, 4)}});
    }
    return {};
}

// The row must exist and be undeleted. With a voucher, minus its quantity is posted first from the
// row's own item, head and godown, and a refusal leaves the row in place. STOCK4 and the record
// are selected again after posting, because posting works in other areas.
std::string deleteStockRow(uint32_t rec, const Adjustment* voucher) {
    areas::Keep keep;
    if (!keep.select("STOCK4")) return "Execute LAST LANDING COST option first";
    keep.keep(xb::currentArea());
    xb::dbGoTo(rec);
    if (xb::eof() || xb::deleted()) return "Record not found";
    if (voucher) {
        const std::string why = postAdjustment(ftext("CDE"), ftext("CDE1"), ftext("GOD"), -fnum("CRAT"), *voucher);
        if (!why.empty()) return why;
        keep.select("STOCK4");
        xb::dbGoTo(rec);
    }
    RECLOCK();
    xb::dbGoTo(rec);
    // CDE is overwritten with "00000" before the delete, so the deleted row no longer carries its
    // item code.
    xb::fieldPut("CDE", Value::str("00000"));
    xb::dbDelete();
    xb::dbCommit();
    UN_LOCK();
    return {};
}

// -1 is the only value allowed below zero; 0 passes this check but then removes nothing.
std::string smallBalanceRefusal(double level) { return level < 0 && level != -1 ? "Invalid qty level" : ""; }

// Works on the rows shown only. With a positive level, rows whose quantity is at most the level
// are removed: level 5 removes rows of 3 and 5 and keeps one of 6. With -1, rows of 0 or below go:
// -2 and 0 are removed and 4 stays. Only deletions that succeed are counted, and a refused voucher
// keeps its row.
int removeSmallBalances(double level, const Adjustment* voucher) {
    if (!smallBalanceRefusal(level).empty() || level == 0) return 0;
    int removed = 0;
    // The record numbers are taken before any deletion, so deleting rows does not upset the walk.
    for (uint32_t rec : visibleRows()) {
        areas::Keep keep;
        keep.select("STOCK4");
        xb::dbGoTo(rec);
        const double q = fnum("CRAT");
        if (level > 0 ? q > level : q > 0) continue;
        const std::string what = xb::alltrim(itemOf(ftext("CDE")).name) + " " + xb::alltrim(ftext("CDE1"));
        WARN(23, (voucher ? "Transfering the stock of " : "Removing the stock of ") + what);
        if (deleteStockRow(rec, voucher).empty()) ++removed;
    }
    return removed;
}

// Checks only the rows shown; the first negative quantity found gives the refusal.
std::string negativeRowsRefusal() {
    for (uint32_t rec : visibleRows()) {
        areas::Keep keep;
        keep.select("STOCK4");
        xb::dbGoTo(rec);
        if (fnum("CRAT") < 0) return "Remove negative quantity first before storing in stock table";
    }
    return {};
}

// Nothing is done without a table date, and "" is returned then. The rows shown are read out of
// STOCK4 before CSTOCK is touched, and every write to CSTOCK happens under one file lock.
std::string storePriceTable(bool all) {
    if (const std::string why = negativeRowsRefusal(); !why.empty()) return why;
    const std::string date = closing::stock4Date();
    if (date.empty()) return {};
    struct Row {
        std::string item, head, name;
        double qty, rate;
    };
    std::vector<Row> rows;
    for (uint32_t rec : visibleRows()) {
        areas::Keep keep;
        keep.select("STOCK4");
        xb::dbGoTo(rec);
        rows.push_back({code5StockClosingReview(ftext("CDE")), code5StockClosingReview(ftext("CDE1")),
                        ftextRtrim("INAME"), fnum("CRAT"), fnum("DRAT")});
    }
    const std::map<std::string, double> bulk = closing::bulkFactors();
    std::set<std::string> heads;
    std::map<std::string, closing::HeadTotal> totals;
    {
        areas::Keep keep;
        areas::OpenIfNeeded c("CSTOCK", "cstock");
        if (!keep.select("CSTOCK")) return {};
        keep.keep(xb::currentArea());
        xb::dbSetOrder(1);
        FILELOCK();
        // With all set, every CSTOCK row of the date is zeroed first, whatever its CTE. Rows not
        // shown now then no longer count in the date's figures.
        if (all) {
            xb::dbSetOrder(0);
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                if (!xb::deleted() && ftextTrim("DTE") == date)
                    for (const char* f : {"QTY", "RATE", "AMT", "BQTY"}) xb::fieldPut(f, Value::num(0));
            xb::dbSetOrder(1);
        }
        for (const Row& r : rows) {
            WARN(23, "Price table for :" + r.name);
            // The key is CTE "0", item, head and date in order 1. A missing combination is
            // appended with those four fields; an existing one is overwritten.
            if (!xb::dbSeek(Value::str("0" + r.item + r.head + date), 0)) {
                xb::dbAppend();
                xb::fieldPut("CTE", Value::str("0"));
                xb::fieldPut("IIC", Value::str(r.item));
                xb::fieldPut("ISH", Value::str(r.head));
                xb::fieldPut("DTE", Value::str(date));
            }
            auto f = bulk.find(r.item);
            xb::fieldPut("RATE", Value::num(r.rate, 4));
            xb::fieldPut("QTY", Value::num(r.qty, 3));
            // BQTY is the quantity times the item's bulk factor (1 when it has none), and AMT is
            // the rounded value. Example: 10 at 2.5 with factor 4 give BQTY 40 and AMT 25.00.
            xb::fieldPut("BQTY", Value::num(r.qty * (f == bulk.end() ? 1 : f->second), 3));
            xb::fieldPut("AMT", Value::num(areas::round(r.rate * r.qty, 2), 2));
            heads.insert(r.head);
        }
        xb::dbCommit();
        // Each touched head becomes the sum of its item rows of the date.
        for (const std::string& h : heads) totals[h];
        // The sums take every item row of the date, including ones not shown now, but only for
        // heads touched above; untouched heads are left out of the store.
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            if (xb::deleted() || ftextTrim("CTE") != "0" || ftextTrim("DTE") != date) continue;
            auto t = totals.find(code5StockClosingReview(ftext("ISH")));
            if (t == totals.end()) continue;
            t->second.qty += fnum("QTY");
            t->second.bulk += fnum("BQTY");
            t->second.value += fnum("AMT");
        }
        UN_LOCK();
    }
    // Rate is per bulk unit, and 0 for a head with no bulk, as in the transfer's totals.
    for (auto& [h, t] : totals) {
        t.value = areas::round(t.value, 2);
        t.rate = t.bulk > 0 ? areas::round(t.value / t.bulk, 2) : 0;
    }
    // all stores with HeadStore::Replace; otherwise Merge is used.
    closing::storeHeadTotals(totals, date, all ? closing::HeadStore::Replace : closing::HeadStore::Merge);
    return {};
}

// --- the closing-stock sheet ----------------------------------------------------------------------

namespace {

// One line of the sheet.
struct SheetLine {
    // Item and head are 5-character keys, godown is GOD as stored, godownName is IGOD and name is
    // INAME.
    std::string item, head, godown, godownName, name;
    double qty = 0, rate = 0;
};

// Reads the rows shown. For quantities only, rows of the same item and godown are merged whatever
// their heads: the quantities are summed and the first row's rate is kept. The merged head becomes
// "AAAAA", so every line falls in one group. Example: item 00012 in one godown under two heads
// with 4 and 6 gives one line of 10.
std::vector<SheetLine> sheetLines(bool quantitiesOnly, bool godownWise) {
    std::vector<SheetLine> lines;
    for (uint32_t rec : visibleRows()) {
        areas::Keep keep;
        keep.select("STOCK4");
        xb::dbGoTo(rec);
        SheetLine l{code5StockClosingReview(ftext("CDE")),
                    code5StockClosingReview(ftext("CDE1")),
                    ftext("GOD"),
                    ftextRtrim("IGOD"),
                    ftextRtrim("INAME"),
                    fnum("CRAT"),
                    fnum("DRAT")};
        if (quantitiesOnly) {
            // One line a godown and item, whatever its stock heads.
            auto same = std::find_if(lines.begin(), lines.end(),
                                     [&](const SheetLine& o) { return o.item == l.item && o.godown == l.godown; });
            if (same != lines.end()) {
                same->qty += l.qty;
                continue;
            }
            l.head = "AAAAA";
        }
        lines.push_back(std::move(l));
    }
    // A stable sort on joined keys. Godown-wise it orders by godown name, godown, item name and
    // item; otherwise by head, item name, item, godown name and godown. Equal keys keep table
    // order.
    std::stable_sort(lines.begin(), lines.end(), [godownWise](const SheetLine& a, const SheetLine& b) {
        const std::string ka =
            godownWise ? a.godownName + a.godown + a.name + a.item : a.head + a.name + a.item + a.godownName + a.godown;
        const std::string kb =
            godownWise ? b.godownName + b.godown + b.name + b.item : b.head + b.name + b.item + b.godownName + b.godown;
        return ka < kb;
    });
    return lines;
}

// Sets a public memvar that the print layouts read.
void setVar(const char* name, const std::string& v) { xb::Var(name).setPublic(Value::str(v)); }

}  // namespace

// PGBREAK 66 on a laser gives 56; a PGBREAK of 20 or less, or a missing one, gives 60 (50 on a
// laser).
int builtInBreakRow() {
    const bool laser = xb::alltrim(rs::PRNTYPE.text()) == "1" || xb::alltrim(rs::PCONTROL.text()) == "3";
    const int pageLines = int(std::lround(rs::PGBREAK.exists() ? rs::PGBREAK.number() : 0));
    return (pageLines > 20 ? pageLines : 60) - (laser ? 10 : 0);
}

// Each row goes through the report layout. The header key (E4Q or E04) or the line key (G4Q or
// G04) is set into HDR before PHEAD, which advances row. Lines are grouped by godown or by head,
// and each new group prints its title. In the full sheet, the group's total goes out as TP5 under
// I04 before the next group starts.
void printSheet(bool quantitiesOnly, bool godownWise, const std::string& date) {
    const std::vector<SheetLine> lines = sheetLines(quantitiesOnly, godownWise);
    const int breakAt = builtInBreakRow();
    setVar("HD1", " CLOSING STOCK SHEET  As on :" + xb::dtoc(xb::dateFromDtos(date)));
    const char* head = quantitiesOnly ? "E4Q" : "E04";
    const char* line = quantitiesOnly ? "G4Q" : "G04";
    std::string font = "A";
    double row = 0;
    bool abort = false;
    auto section = [&](const char* key) {
        xb::Var("HDR").setPublic(Value::str(key));
        PHEAD(false, font, 80, row, abort);
    };
    auto text = [&](const std::string& t) {
        xb::printerPos(int(row), 0);
        xb::printerOut(t);
        row += 1;
    };
    // Page numbering starts at 1 before the first header.
    prs::PG.setPublic(Value::num(1));
    section(head);
    std::string group, groupTitle;
    int serial = 0;
    double groupTotal = 0, total = 0;
    // Only the full sheet prints group subtotals, and nothing is closed before the first group.
    auto closeGroup = [&] {
        if (group.empty() || quantitiesOnly) return;
        setVar("TP5", MAKESTR(areas::round(groupTotal, 2), 12, 2));
        section("I04");
    };
    for (const SheetLine& l : lines) {
        const std::string g = godownWise ? l.godown : l.head;
        // groupTitle.empty() forces a title on the first line even when its key matches the empty
        // starting group.
        if (g != group || groupTitle.empty()) {
            closeGroup();
            group = g;
            serial = 0;
            groupTotal = 0;
            groupTitle =
                "C l o s i ng  s t o c k: (" + (godownWise ? xb::alltrim(l.godownName) : headName(l.head)) + ")";
            text(groupTitle);
        }
        const ReviewFacts f = itemOf(l.item);
        const double amount = areas::round(l.qty * l.rate, 2);
        const std::string variant = xb::alltrim(rs::MVLX.text());
        std::string t = variant == "E" ? f.name1 : itemText(l.item, f);
        // Pack counts show only for variant "N" with a nonzero NT2, as quantity over units per
        // pack: 48 over 12 gives 4.
        const std::string packs = variant == "N" && f.packs != 0 ? MAKESTR(l.qty / f.packs, 4, 0) : std::string();
        // Quantity-only lines are filled with dots to 58 characters. Full lines add the head name
        // in brackets, cut to 45, or to 40 followed by "=" and the pack count.
        if (quantitiesOnly)
            t = xb::left(t + std::string(60, '.'), 58);
        else
            t = packs.empty() ? xb::left(t + "(" + headName(l.head) + ")", 45)
                              : xb::left(t + "(" + headName(l.head) + ")", 40) + "=" + packs;
        setVar("P1", MAKESTR(++serial, 3, 0));
        setVar("P2", t);
        setVar("P3", MAKESTR(l.qty, 10, 2));
        setVar("P4", MAKESTR(l.rate, 10, 2));
        setVar("P5", MAKESTR(amount, 11, 2));
        setVar("PP3", packs);
        setVar("PP4", f.unit);
        section(line);
        groupTotal += amount;
        total += amount;
        // Past the break row the page closes with a dashed line and "Contd.", and the page number
        // goes up. The next page repeats the header and the current group's title.
        if (row > breakAt) {
            text(std::string(80, '-'));
            xb::printerPos(int(row), 75);
            xb::printerOut("Contd.");
            xb::eject();
            prs::PG.set(Value::num(prs::PG.number() + 1));
            row = 0;
            section(head);
            text(groupTitle);
        }
    }
    closeGroup();
    // The quantity sheet ends with a dashed line; the full sheet ends with the grand total as TP5
    // under I04.
    if (quantitiesOnly) {
        text(std::string(80, '-'));
    } else {
        setVar("TP5", MAKESTR(areas::round(total, 2), 12, 2));
        section("I04");
    }
}

// YX "Q" (any case) gives the quantity sheet, MSEQ "1" gives godown order, and an XDATE date
// overrides the table's date. "P" prints straight out with SCN1 false, and "D" asks for a disk
// file name, offered as CLSTOCK. Any other key prints nothing.
void MRP11() {
    const Value* yx = xb::findMemvar("YX");
    const Value* seq = xb::findMemvar("MSEQ");
    const Value* date = xb::findMemvar("XDATE");
    const bool qty = yx && yx->isStr() && xb::upper(xb::alltrim(yx->s())) == "Q";
    const bool godownWise = seq && seq->isStr() && xb::alltrim(seq->s()) == "1";
    std::string ymd = closing::stock4Date();
    if (date && date->isDate()) ymd = xb::dateToDtos(date->j());
    const std::string k = xb::upper(BWARN(23, "Press <P> to print directly,<D>=diskfile "));
    std::string file;
    if (k == "D") {
        if (!finals::askDiskFile(file, "CLSTOCK")) return;
        WARN(23, "Making disk file");
    } else if (k == "P") {
        rs::SCN1.set(Value::logic(false));
        WARN(23, "Printing in progress press <P> to stop print");
    } else {
        return;
    }
    OPRINT("0");
    printSheet(qty, godownWise, ymd);
    xb::eject();
    OPRINT("1");
    // After output the file is shown with DVIEW when SCN1 is true, and SCN1 is reset to false in
    // either case.
    if (rs::SCN1.isTrue()) DVIEW(file);
    rs::SCN1.set(Value::logic(false));
}

// --- NRANGE and the selection menu ------------------------------------------------------------------

std::string rangeRefusal(double first, double last) {
    // Equal figures are allowed; only a last figure below the first is refused.
    return last < first ? "Last figure exceeds than start figure" : "";
}

bool NRANGE(double& first, double& last) {
    // Figures are shown with 2 decimals. first and last change only when a valid pair is accepted,
    // and the screen is restored in every case.
    const std::string screen = xb::saveScreen();
    BOX(14, 29, 17, 70);
    Value a = Value::num(first, 2), b = Value::num(last, 2);
    bool done = false;
    // Esc on the first figure leaves; on the last it goes back to the first; a last figure below
    // the first is refused and asked again.
    while (!done &&
           askAt(15, 31, "Start Figure:", "Enter start no. for the range of figures", 45, "'999999999.99'", a)) {
        bool back = false;
        while (
            askAt(16, 31, "Last Figure:", "Enter last no. for the range of figures", 45, "'999999999.99'", b, &back) &&
            !back) {
            if (const std::string why = rangeRefusal(a.n(), b.n()); !why.empty()) {
                BWARN(23, why + ack());
                continue;
            }
            first = a.n();
            last = b.n();
            done = true;
            break;
        }
    }
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
    return done;
}

namespace {

// The codes picked on a pick list (code, WIND_YSTART), each as codeOf() gives it for its record;
// the codes chosen before (before) start marked. Nothing on Esc, on the all-row (refused: the menu
// closes) or when nothing was picked.
std::optional<std::vector<std::string>> pickList(const char* code, const char* ystart, std::string (*codeOf)(),
                                                 const std::vector<std::string>& before, bool& closeMenu) {
    // WIND_YSTART is set only for the pick list and cleared after it. The records marked at the
    // start are found by scanning SAREA(code)'s area for codes in before. The result drops eof and
    // deleted records and repeated codes, and keeps the pick order.
    areas::Keep keep;
    rs::WIND_YSTART.setPublic(Value::str(ystart));
    std::vector<uint32_t> marked;
    if (!before.empty() && SAREA(code)) {
        keep.keep(xb::currentArea());
        const uint32_t here = xb::recNo();
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && std::find(before.begin(), before.end(), codeOf()) != before.end())
                marked.push_back(xb::recNo());
        xb::dbGoTo(here);
    }
    bool all = false;
    std::vector<uint32_t> recs;
    const bool picked = finals::pickRecords(code, all, recs, marked);
    rs::WIND_YSTART.setPublic(Value::str(""));
    if (!picked) return std::nullopt;
    if (all) {
        BWARN(23, "All option not supported" + ack());
        closeMenu = true;
        return std::nullopt;
    }
    if (!SAREA(code)) return std::nullopt;
    keep.keep(xb::currentArea());
    std::vector<std::string> out;
    for (uint32_t r : recs) {
        xb::dbGoTo(r);
        if (xb::eof() || xb::deleted()) continue;
        const std::string c = codeOf();
        if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    }
    return out;
}

// The codes an option holds: a text of codes joined by ",", or an array of codes.
std::vector<std::string> codesOf(const char* var) {
    // A text is trimmed once, then split on ",": "A,B" gives A and B, a middle empty piece is kept
    // and a trailing comma adds nothing. Non-text array elements are skipped, and a missing memvar
    // gives no codes.
    std::vector<std::string> out;
    const Value* v = xb::findMemvar(var);
    if (!v) return out;
    if (v->isArray()) {
        for (const Value& e : v->a().items)
            if (e.isStr()) out.push_back(e.s());
    } else if (v->isStr()) {
        std::string t = xb::alltrim(v->s());
        for (size_t at = 0; !t.empty();) {
            at = t.find(',');
            out.push_back(t.substr(0, at));
            t = at == std::string::npos ? std::string() : t.substr(at + 1);
        }
    }
    return out;
}

std::string areaCode() { return ftextRtrim("ACE"); }
std::string godownCode() {
    // Drops the first character of ACE and pads to 5: ACE "D0012" gives "0012 ".
    const std::string ace = ftextTrim("ACE");
    return xb::padr(ace.substr(std::min<size_t>(1, ace.size())), 5);
}
std::string bookCode() { return xb::substr(ftextRtrim("VN"), 2, 1, true); }
std::string itemCode() { return code5StockClosingReview(ftext("IIC")); }
std::string accountCode() { return code5StockClosingReview(ftext("MCE")); }

// "A" and "B" give "A,B".
std::string joined(const std::vector<std::string>& codes) {
    std::string s;
    for (const std::string& c : codes) s += (s.empty() ? "" : ",") + c;
    return s;
}
Value arrayOf(const std::vector<std::string>& codes) {
    Value a = Value::array();
    for (const std::string& c : codes) a.a().items.push_back(Value::str(c));
    return a;
}

}  // namespace

// The menu rows depend on MVL's first letter: "K" and "A" each add four group and item rows, and
// any other letter gets only the common rows. Each row's run clears its memvar before the pick
// list, so leaving the list empties the choice; the earlier codes only premark the list. The menu
// returns to the last choice and ends on 0 or when a pick list asks it to close.
void MRP5S() {
    const std::string screen = xb::saveScreen();
    struct Row {
        std::string text;
        std::function<void(bool&)> run;
    };
    auto listInto = [](const char* var, const char* code, const char* ystart, std::string (*codeOf)()) {
        return [=](bool& close) {
            const std::vector<std::string> before = codesOf(var);
            xb::assignMemvar(var, Value::str(""));
            if (auto codes = pickList(code, ystart, codeOf, before, close))
                xb::assignMemvar(var, Value::str(joined(*codes)));
        };
    };
    auto arrayInto = [](const char* var, const char* code, const char* ystart, std::string (*codeOf)()) {
        return [=](bool& close) {
            const std::vector<std::string> before = codesOf(var);
            xb::assignMemvar(var, Value::array());
            if (auto codes = pickList(code, ystart, codeOf, before, close)) xb::assignMemvar(var, arrayOf(*codes));
        };
    };
    auto range = [](const char* a, const char* b) {
        return [=](bool&) {
            const Value* va = xb::findMemvar(a);
            const Value* vb = xb::findMemvar(b);
            double first = va && va->isNum() ? va->n() : 0, last = vb && vb->isNum() ? vb->n() : 0;
            if (NRANGE(first, last)) {
                xb::assignMemvar(a, Value::num(first, 2));
                xb::assignMemvar(b, Value::num(last, 2));
            }
        };
    };
    std::vector<Row> rows;
    const std::string v = xb::left(xb::alltrim(rs::MVL.text()), 1);
    if (v == "K") {
        rows.push_back({"Group-1-wise", listInto("COMP_I", "0", "7", bookCode)});
        rows.push_back({"Group-2-wise", listInto("COMP_G", "0", "1", bookCode)});
        rows.push_back({"Items listed", listInto("ITEM_S", "5", "", itemCode)});
        rows.push_back({"Group-3-wise", listInto("COMP_S", "9", "L", areaCode)});
    } else if (v == "A") {
        rows.push_back({"Stock group-wise", listInto("COMP_S", "9", "C", areaCode)});
        rows.push_back({"Other group-wise", listInto("COMP_G", "9", "L", areaCode)});
        rows.push_back({"Group-0-wise", listInto("COMP_I", "0", "0", bookCode)});
        rows.push_back({"Items listed", listInto("ITEM_S", "5", "", itemCode)});
    }
    // Spl.Group clears both SPL_G and SPL_I first. On a pick it also fills SPL_I with the chosen
    // groups' items through specialGroupItems.
    rows.push_back({"Spl.Group   ", [](bool& close) {
                        const std::vector<std::string> before = codesOf("SPL_G");
                        xb::assignMemvar("SPL_G", Value::array());
                        xb::assignMemvar("SPL_I", Value::array());
                        if (auto codes = pickList("9", "W", areaCode, before, close)) {
                            xb::assignMemvar("SPL_G", arrayOf(*codes));
                            xb::assignMemvar("SPL_I", arrayOf(specialGroupItems(*codes)));
                        }
                    }});
    rows.push_back({"Stock head  ", arrayInto("STK_G", "6", "", accountCode)});
    rows.push_back({"Qty range", range("BA_1", "BA_2")});
    rows.push_back({"Cost range", range("BV_1", "BV_2")});
    rows.push_back({"Godown-wise", arrayInto("SPL_B", "9", "D", godownCode)});
    std::vector<std::string> texts;
    for (const Row& r : rows) texts.push_back(r.text);
    int choice = 1;
    for (;;) {
        // The box grows with the number of rows, but its bottom stops at row 22.
        BOX(12, 31, std::min(22, 13 + int(rows.size())), 52);
        const int got = chooseOption(13, 33, "Select option", texts, choice);
        if (got == 0) break;
        choice = got;
        bool close = false;
        rows[size_t(got - 1)].run(close);
        if (close) break;
    }
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
}

// --- the cost master of another firm (F4) ------------------------------------------------------------

namespace {

// The target firm's item master and item links, open shared with their own indexes while the
// guard lives.
class TargetTables {
public:
    // Opens the target's product table shared as TPRODUCT, with six indexes from that folder. When
    // ilink is absent it is created with ISC, SIC and CIC and an ISC+SIC index, then opened as
    // TILINK. The destructor closes only the areas it opened and goes back to the caller's area.
    explicit TargetTables(const std::string& folder) : caller_(xb::currentArea()) {
        const bool k = editionKReview();
        std::vector<std::string> ix;
        for (const char* i : {k ? "kiic" : "xiic", "xiin", "xiin1", "pdcode", "xigp3", "xigp5"})
            ix.push_back(folder + "\\" + i);
        if (!openTable(0, folder + "\\product", "TPRODUCT", ix, true)) return;
        product_ = xb::currentArea();
        const std::string link = folder + "\\ilink";
        if (!xb::fileExists(link + ".dbf")) {
            xb::dbCreate(link, {{"ISC", 'C', 5, 0}, {"SIC", 'C', 20, 0}, {"CIC", 'C', 5, 0}});
            xb::dbSelectArea(0);
            if (xb::dbUseArea(false, link, "TLINKMAKE", 0)) {
                xb::dbCreateIndex(link, "ISC+SIC");
                xb::dbCloseArea();
            }
        }
        if (openTable(0, link, "TILINK", {link}, true)) links_ = xb::currentArea();
        xb::dbSelectArea(caller_);
    }
    ~TargetTables() {
        for (int a : {product_, links_})
            if (a != 0) {
                xb::dbSelectArea(a);
                xb::dbCloseArea();
            }
        xb::dbSelectArea(caller_);
    }
    // True only when both tables opened.
    bool ok() const { return product_ != 0 && links_ != 0; }
    TargetTables(const TargetTables&) = delete;
    TargetTables& operator=(const TargetTables&) = delete;

private:
    int caller_, product_ = 0, links_ = 0;
};

// The target's next free item code: its highest numeric code + 1 not in use (5 digits).
std::string nextFreeCode() {
    // Runs on the current area (TPRODUCT). Only codes of 1 to 5 digits count as numeric: with
    // "00007", "00012" and "A01" the highest is 12, so "00013" is tried first. Leaves order 1 set,
    // and returns "" when every code up to 99999 is taken.
    std::set<std::string> used;
    long highest = 0;
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::deleted()) continue;
        const std::string c = ftextTrim("IIC");
        used.insert(code5StockClosingReview(c));
        if (!c.empty() && c.size() <= 5 &&
            std::all_of(c.begin(), c.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
            highest = std::max(highest, std::atol(c.c_str()));
    }
    xb::dbSetOrder(1);
    for (long n = highest + 1; n <= 99999; ++n) {
        const std::string c = xb::padl(std::to_string(n), 5, '0');
        if (!used.count(c)) return c;
    }
    return {};
}

}  // namespace

// The open firm's letter ("cA" or "A" in XVN).
char ownLetter() {
    // "cA" upper-cased gives 'A' from its second character, a one-character "A" gives 'A', and an
    // empty XVN gives 0.
    const std::string own = xb::upper(xb::alltrim(rs::XVN.text()));
    return own.size() >= 2 ? own[1] : own.empty() ? char(0) : own[0];
}

// An empty TFIRMS allows every firm. The target must have a folder and must differ from the open
// firm both by letter and by folder.
std::string costMasterRefusal(char target) {
    const char letter = char(std::toupper(static_cast<unsigned char>(target)));
    const std::string firms = xb::upper(xb::alltrim(rs::TFIRMS.text()));
    if (!firms.empty() && firms.find(letter) == std::string::npos) return "Un-authorised Accessing";
    const std::string folder = firmFolder(letter);
    if (folder.empty()) return "Not a valid business unit code:";
    if (letter == ownLetter() || xb::upper(folder) == xb::upper(xb::rtrim(rs::XDI.text())))
        return "Target business unit must be another firm";
    return {};
}

// For each row shown, the open firm's PRODUCT record of the item is copied field by field; items
// missing here are skipped. The link key is ISC ("c", target letter, "c", own letter, "1", e.g.
// "cBcA1" from A to B) plus the item padded to 20, and a link gives the target code CIC. A target
// without that code gets the whole record with IIC and IPE2 replaced. A linked code, or one whose
// name matches ignoring case and outer blanks, only has IPE2 changed.
int copyCosts(char target,
              const std::function<bool(const std::string&, const std::string&, const std::string&)>& asNew) {
    if (!costMasterRefusal(target).empty()) return 0;
    const char letter = char(std::toupper(static_cast<unsigned char>(target)));
    TargetTables tables(firmFolder(letter));
    if (!tables.ok()) return 0;
    const std::string isc = std::string{'c', letter, 'c', ownLetter(), '1'};
    int changed = 0;
    for (uint32_t rec : visibleRows()) {
        areas::Keep keep;
        keep.select("STOCK4");
        xb::dbGoTo(rec);
        const std::string item = code5StockClosingReview(ftext("CDE"));
        const double rate = fnum("DRAT");
        // The item as this firm keeps it, every field by name.
        FieldValues values;
        std::string name;
        {
            areas::OpenIfNeeded p("PRODUCT", editionKReview() ? "kiic" : "xiic");
            if (!keep.select("PRODUCT")) continue;
            const uint32_t here = xb::recNo();
            const int order = xb::indexOrd();
            xb::dbSetOrder(1);
            if (xb::dbSeek(Value::str(item), 0))
                for (int i = 1; i <= xb::fieldCount(); ++i) values.emplace_back(xb::fieldName(i), xb::fieldGet(i));
            name = ftextRtrim("IIN");
            xb::dbSetOrder(order);
            xb::dbGoTo(here);
        }
        if (values.empty()) continue;
        WARN(23, "Cost price change:" + name);
        keep.select("TILINK");
        xb::dbSetOrder(1);
        std::string code = item;
        const bool linked = xb::dbSeek(Value::str(isc + xb::padr(item, 20)), 0);
        if (linked) code = code5StockClosingReview(ftext("CIC"));
        // put adds a record only when fitRefusal accepts the values.
        auto put = [&](const std::string& c) {
            FieldValues v = values;
            for (auto& [f, val] : v) {
                if (xb::upper(f) == "IIC") val = Value::str(c);
                if (xb::upper(f) == "IPE2") val = Value::num(rate, 4);
            }
            if (!fitRefusal(v).empty()) return false;
            ADDREC();
            putFields(v);
            xb::dbCommit();
            return true;
        };
        keep.select("TPRODUCT");
        xb::dbSetOrder(1);
        FILELOCK();
        if (!xb::dbSeek(Value::str(code), 0)) {
            if (put(code)) ++changed;
            UN_LOCK();
            continue;
        }
        const std::string theirs = ftextRtrim("IIN");
        if (!linked && xb::upper(xb::alltrim(theirs)) != xb::upper(xb::alltrim(name))) {
            // The file lock is released before asNew, so the question is not asked under it. After
            // "no" the lock is taken again and the code sought again; a code that has gone
            // meanwhile is skipped.
            UN_LOCK();
            if (asNew(code, name, theirs)) {
                FILELOCK();
                // A new code needs both a free number and an accepted record. The link row is
                // added only when none exists yet, so the next run finds the item through CIC.
                const std::string fresh = nextFreeCode();
                const bool added = !fresh.empty() && put(fresh);
                UN_LOCK();
                if (!added) continue;
                ++changed;
                keep.select("TILINK");
                FILELOCK();
                if (!xb::dbSeek(Value::str(isc + xb::padr(item, 20)), 0)) {
                    ADDREC();
                    xb::fieldPut("ISC", Value::str(isc));
                    xb::fieldPut("SIC", Value::str(item));
                    xb::fieldPut("CIC", Value::str(fresh));
                    xb::dbCommit();
                }
                UN_LOCK();
                continue;
            }
            keep.select("TPRODUCT");
            FILELOCK();
            if (!xb::dbSeek(Value::str(code), 0)) {
                UN_LOCK();
                continue;
            }
        }
        xb::fieldPut("IPE2", Value::num(rate, 4));
        xb::dbCommit();
        UN_LOCK();
        ++changed;
    }
    return changed;
}

}  // namespace kx::stock

// --- the review screen ---------------------------------------------------------------------------

namespace kx::stock {

namespace {

// True when I_GOD is "Y".
bool godownsKept() { return xb::alltrim(rs::I_GOD.text()) == "Y"; }

// The browser's line of a stock4 row.
ViewLine reviewLine() {
    // Builds the line in columns: item and head text from 0, quantity at 40, rate at 51 and amount
    // at 64. With a godown the text gets 19 characters, the head 10 and the godown name 8; without
    // one, 28 and 10. Quantity uses split units when DUT is "1", else the item's decimals.
    ViewLine l;
    const std::string item = viewField("CDE"), head = viewField("CDE1");
    const ReviewFacts f = itemOf(item);
    const double qty = viewFieldNum("CRAT"), rate = viewFieldNum("DRAT");
    const std::string variant = xb::alltrim(rs::MVLX.text());
    std::string text = variant == "E" ? (f.code1.empty() ? xb::alltrim(item) : f.code1) : itemText(item, f);
    // Items kept in packs show their number of packs.
    if (variant == "N" && f.packs != 0) text = xb::left(text, 22) + "=" + MAKESTR(qty / f.packs, 4, 0);
    const std::string god = xb::alltrim(viewField("IGOD"));
    std::string left;
    if (!xb::alltrim(viewField("GOD")).empty())
        left = xb::padr(xb::left(text, 19), 19) + " " + xb::padr(xb::left(headShort(head), 10), 10) + " " +
               xb::left(god, 8);
    else
        left = xb::padr(xb::left(text, 28), 28) + " " + xb::left(headShort(head), 10);
    l.text = DVIEW2({{0, left},
                     {40, f.split ? UNIT1X(item, qty, "3", 10) : MAKESTR(qty, 10, f.nodc)},
                     {51, MAKESTR(rate, 12, 3)},
                     {64, MAKESTR(areas::round(qty * rate, 2), 13, 2)}},
                    &l.seps);
    return l;
}

std::vector<std::string> reviewKeys() {
    return {"<F4>=Change cost master", "<F7>=Selective",      "<Tab>=To Search", "<F3>=To Print",
            "<F5>=Remove stk",         "<F8>=To price table", "<Dels>=Delete"};
}
std::vector<std::string> reviewKeysAverage() {
    // The average-method list is the shared keys plus F10.
    std::vector<std::string> k = reviewKeys();
    k.push_back("<F10>=Item-Summary");
    return k;
}

// Three column heads are given; the remaining entries of the array are value-initialized.
constexpr std::array<ViewHead, 8> kReviewHeads = {{{42, "  Qty "}, {53, " Rate"}, {66, "Amount"}}};

// The browser's code "k" lists stock4 while the review is open; the row it had comes back after.
class ReviewCode {
public:
    // The ViewCode objects are static, so the registered pointers outlive this guard. The earlier
    // code "k" is put back only if one was registered before.
    explicit ReviewCode(bool average) : before_(findViewCode("k")) {
        static const ViewCode plain{
            .codes = "k", .line = reviewLine, .heads = kReviewHeads, .source = "stock4", .keys = reviewKeys};
        static const ViewCode withAverage{
            .codes = "k", .line = reviewLine, .heads = kReviewHeads, .source = "stock4", .keys = reviewKeysAverage};
        registerViewCodes(ViewCodeTable(average ? &withAverage : &plain, 1));
    }
    ~ReviewCode() {
        if (before_) registerViewCodes(ViewCodeTable(before_, 1));
    }
    ReviewCode(const ReviewCode&) = delete;
    ReviewCode& operator=(const ReviewCode&) = delete;

private:
    const ViewCode* before_;
};

// The voucher questions, asked once and kept while the screen is open.
struct VoucherAsk {
    // a holds the answers. asked makes receipt, issue and series be asked only once while the
    // screen is open, while the date is asked each time.
    Adjustment a;
    bool asked = false;
};

// An activity of code-book kind "5" other than "a" and "N"; false on Esc.
bool askActivity(int row, const char* label, std::string& code) {
    // Picks through F10 from code book "5". Blank, "a" and "N" are refused and asked again, and
    // only the first character is kept. Esc or leaving backwards returns false with code
    // unchanged.
    for (;;) {
        xb::dispOutAt(row, 12, label);
        bool esc = false, back = false;
        std::string c = code;
        F10(row, 27, "<Select Activity code or create new head>", "<NEW ACTIVITY>", "5", c, esc, back);
        if (esc || back) return false;
        c = xb::alltrim(c);
        if (c.empty() || c == "a" || c == "N") {
            BWARN(23, "Invalid activity code" + ack());
            continue;
        }
        code = c.substr(0, 1);
        return true;
    }
}

// "Receipt code :", "Issue code :", "Voucher srs:" (once) and "Stk vou.date :"; false on Esc.
bool askVoucher(VoucherAsk& v, int top, const std::string& tableDate) {
    // The series must not be blank and keeps its first character. The date offered is the last
    // voucher's date, else the table's, and a non-date answer falls back to the table's date.
    if (!v.asked) {
        if (!askActivity(top, "Receipt code :", v.a.receipt)) return false;
        if (!askActivity(top + 1, "Issue   code :", v.a.issue)) return false;
        for (;;) {
            xb::dispOutAt(top + 2, 12, "Voucher srs  :");
            WARN(23, "Press <F1> for stock voucher series");
            bool esc = false, back = false;
            std::string s = v.a.series;
            F10(top + 2, 27, "<Select Stock Voucher series>", "<New Srs>", "l", s, esc, back);
            if (esc || back) return false;
            if (xb::alltrim(s).empty()) continue;
            v.a.series = xb::alltrim(s).substr(0, 1);
            break;
        }
        v.asked = true;
    }
    xb::dispOutAt(top + 3, 12, "Stk vou.date :");
    WARN(23, "Confirm stock voucher date of issues or receipts entries");
    Value d = Value::date(xb::dateFromDtos(v.a.date.empty() ? tableDate : v.a.date));
    GetsField f;
    f.row = top + 3;
    f.col = 27;
    GETS(d, f);
    if (f.esc) return false;
    v.a.date = d.isDate() ? xb::dateToDtos(d.j()) : tableDate;
    return true;
}

// A Y/N question at a row; "" on Esc.
std::string askYesNo(int row, int col, const char* label, const char* prompt, const char* first) {
    // The picture "'!'" takes one character, upper-cased; the field starts one column after the
    // label.
    Value v = Value::str(first);
    if (!askAt(row, col, label, prompt, col + int(std::string(label).size()) + 1, "'!'", v)) return {};
    return xb::upper(xb::alltrim(v.isStr() ? v.s() : std::string()));
}

// "Product    :": an item of the master; false on Esc.
bool askProduct(int row, int col, std::string& item) {
    // The code is asked through analysis::askCode and stored padded to 5.
    xb::dispOutAt(row, col, "Product    :");
    std::string code = xb::alltrim(item);
    if (!analysis::askCode(analysis::CodeKind::Item, row, col + 13, "Enter product code  or search letters",
                           "Not a valid Item code:", code))
        return false;
    item = code5StockClosingReview(code);
    return true;
}

// A number of the edit form (width wide with dec decimals), asked again while negative; false on
// Esc.
bool askNumber(int row, const char* label, const char* prompt, int width, int dec, Value& v, const char* refusal) {
    // Zero is accepted. A negative figure shows the refusal, and the field is asked again with the
    // typed value.
    std::string pic, quoted;
    PICT_DEC(dec, width, pic, quoted);
    for (;;) {
        if (!askAt(row, 12, label, prompt, 25, quoted, v)) return false;
        if (v.n() >= 0) return true;
        BWARN(23, refusal + ack());
    }
}

// The edit form of a row (rec 0: a new entry); changes the table (and posts a voucher) on "Y".
void editRow(uint32_t rec, bool voucherAllowed, VoucherAsk& vouchers, const std::string& tableDate) {
    // An existing row shows its item and head fixed. A new entry asks for both, repeating the head
    // until newRowRefusal accepts it. The new entry's rate defaults by the table's method, read
    // from the top row in the current order: "6" ipe1a, "7" ipe1, "8" ipe3 and any other ipe2.
    const std::string screen = xb::saveScreen();
    BOX(10, 10, 22, 70);
    std::string item, head;
    double old = 0, rate = 0;
    std::string method;
    if (rec != 0) {
        areas::Keep keep;
        keep.select("STOCK4");
        xb::dbGoTo(rec);
        item = code5StockClosingReview(ftext("CDE"));
        head = code5StockClosingReview(ftext("CDE1"));
        old = fnum("CRAT");
        rate = fnum("DRAT");
        xb::dispOutAt(11, 12, "Product    :" + xb::alltrim(item) + " " + xb::left(itemOf(item).name, 30));
        xb::dispOutAt(12, 12, "Stock Head :" + xb::alltrim(head) + " " + xb::left(headName(head), 30));
    } else {
        if (!askProduct(11, 12, item)) return xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
        for (;;) {
            xb::dispOutAt(12, 12, "Stock Head :");
            WARN(23, "Enter Stock a/c code or search letters");
            areas::OpenIfNeeded m("MASTER", "mce");
            areas::Keep keep;
            keep.select("MASTER");
            Value h = Value::str(xb::padr(head, 5));
            GetsField g;
            g.row = 12;
            g.col = 25;
            g.lookup = "Y";
            g.kind = "2";
            GETS(h, g);
            if (g.esc || g.back) return xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
            head = code5StockClosingReview(h.isStr() ? h.s() : std::string());
            if (const std::string why = newRowRefusal(item, head); !why.empty()) {
                BWARN(23, why + ack());
                continue;
            }
            break;
        }
        {
            areas::Keep keep;
            keep.select("STOCK4");
            const uint32_t here = xb::recNo();
            xb::dbGoTop();
            method = xb::eof() ? std::string() : ftextTrim("METH");
            xb::dbGoTo(here);
        }
        const ReviewFacts f = itemOf(item);
        rate = method == "6" ? f.ipe1a : method == "7" ? f.ipe1 : method == "8" ? f.ipe3 : f.ipe2;
    }
    const ReviewFacts f = itemOf(item);
    // Quantity keeps the item's quantity decimals and price its rate decimals.
    Value qty = Value::num(old, f.nodc), price = Value::num(rate, f.rtdc);
    if (!askNumber(13, "Closing Qty:", "Confirm/Enter stock qty ", 10, f.nodc, qty, "Invalid stock") ||
        !askNumber(14, "Cost price :", "Enter Last Cost price of the product ", 12, f.rtdc, price, "Invalid price:"))
        return xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
    const Adjustment* voucher = nullptr;
    // The voucher question is asked only when the quantity changed and vouchers are allowed; a new
    // row always has old 0.
    if (qty.n() != old && voucherAllowed) {
        const std::string yn = askYesNo(
            15, 12, "Stock voucher:", "Make stock voucher of issues or receipts entries to balance stock ", "N");
        if (yn.empty()) return xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
        if (yn == "Y") {
            if (!askVoucher(vouchers, 16, tableDate)) return xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
            voucher = &vouchers.a;
        }
    }
    // Confirm defaults to "Y", and any other answer leaves the table unchanged. A refusal from
    // saveStockRow is shown.
    if (askYesNo(20, 12, "Confirm    :", "Confirm informations", "Y") == "Y")
        if (const std::string why = saveStockRow(rec, item, head, qty.n(), price.n(), voucher); !why.empty())
            BWARN(23, why + ack());
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
}

// F10: the average rate's breakdown of a method-"4" row.
void costDetails(uint32_t rec) {
    areas::Keep keep;
    keep.select("STOCK4");
    xb::dbGoTo(rec);
    // Only method "4" rows (average purchase rate) carry the breakdown fields.
    if (ftextTrim("METH") != "4") {
        BWARN(23, "Details only available for average purchase rate of item" + ack());
        return;
    }
    const std::string screen = xb::saveScreen();
    BOX(8, 8, 20, 72);
    xb::dispOutAt(9, 10, "Particulars" + std::string(22, ' ') + "       Amount" + "     Quantity");
    struct Line {
        const char* text;
        const char* amount;
        const char* qty;
    } const lines[] = {
        {"Openings of item", "ACRAT1", "ADRAT1"},          {"Purchase of item", "CRAT1", "DRAT1"},
        {"Other exp/activity", "ACRAT2", "ADRAT2"},        {"Opng. of other stock head", "AOPN", nullptr},
        {"Purchase of other stock head", "ARAW", nullptr}, {"Less closing of other stock head", "ACLO", nullptr},
        {"Amt of By-prod/consumption", "CBAT1", nullptr}};
    // The amounts of all seven lines are added, but only the first three carry a quantity field.
    // The totals print beside the row's DRAT.
    double amount = 0, quantity = 0;
    int row = 10;
    for (const Line& l : lines) {
        const double a = fnum(l.amount), q = l.qty ? fnum(l.qty) : 0;
        amount += a;
        quantity += q;
        xb::dispOutAt(row++, 10,
                      xb::padr(l.text, 33) + MAKESTR(a, 13, 2) + (l.qty ? MAKESTR(q, 13, 3) : std::string()));
    }
    xb::dispOutAt(row + 1, 10,
                  xb::padr("Rate of item", 20) + MAKESTR(fnum("DRAT"), 13, 2) + MAKESTR(amount, 13, 2) +
                      MAKESTR(quantity, 13, 3));
    BWARN(23, "Press any key to acknowledge");
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
}

// F5: AUTOSTK on the rows shown.
void smallBalances(bool voucherAllowed, VoucherAsk& vouchers, const std::string& tableDate) {
    const std::string screen = xb::saveScreen();
    BOX(14, 10, 22, 70);
    Value level = Value::num(0, 2);
    // The level is asked again while smallBalanceRefusal refuses it; Esc leaves without any
    // change.
    for (;;) {
        if (!askAt(15, 12, "Qty level    :", "Enter qty level to remove,<-1> for negative", 27, "'9999.99'", level))
            return xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
        if (const std::string why = smallBalanceRefusal(level.n()); !why.empty()) {
            BWARN(23, why + ack());
            continue;
        }
        break;
    }
    const Adjustment* voucher = nullptr;
    if (voucherAllowed) {
        const std::string yn = askYesNo(
            16, 12, "Stock voucher:", "Make stock voucher of issues or receipts entries to balance stock ", "N");
        if (yn.empty()) return xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
        if (yn == "Y") {
            if (!askVoucher(vouchers, 17, tableDate)) return xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
            voucher = &vouchers.a;
        }
    }
    if (askYesNo(21, 12, "Confirm      :", "Confirm informations", "Y") == "Y") removeSmallBalances(level.n(), voucher);
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
}

// F8: the notice and the price table.
void priceTable() {
    // Negative rows are refused before the notice is shown, so the notice appears only when
    // storing can go ahead.
    if (const std::string why = negativeRowsRefusal(); !why.empty()) {
        BWARN(23, why + ack());
        return;
    }
    const std::string k = askStoreNotice(true);
    // "Y" stores with all set, "X" without.
    if (k == "Y" || k == "X")
        if (const std::string why = storePriceTable(k == "Y"); !why.empty()) BWARN(23, why + ack());
}

// Tab: the first row of an item.
void searchItem() {
    // Asks for a product, then scans STOCK4 in its current order and leaves the pointer on the
    // item's first row, which the caller takes as the new position. When none is found, the
    // pointer goes back and a message is shown.
    const std::string screen = xb::saveScreen();
    BOX(18, 10, 20, 70);
    std::string item;
    const bool asked = askProduct(19, 12, item);
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
    if (!asked) return;
    areas::Keep keep;
    keep.select("STOCK4");
    const uint32_t here = xb::recNo();
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (code5StockClosingReview(ftext("CDE")) == item) return;
    xb::dbGoTo(here);
    BWARN(23, "Item not found in stock file " + ack());
}

// F1 at "Target :": the firms the user may reach (TFIRMS, every firm when empty) other than the
// open one, in the firm list; the letter of the firm chosen, 0 when the list was left.
char pickTargetFirm() {
    // Opens sysmain only when it is not open and closes only what it opened, then goes back to the
    // caller's area. The filter keeps rows whose VN starts with "c", leaves out the open firm, and
    // keeps only letters in TFIRMS when TFIRMS is set. The list is rows + 6 high, capped at 22. A
    // letter is returned only when a 2-character VN was chosen and the list was not left.
    const int caller = xb::currentArea();
    int opened = 0;
    if (xb::areaOf("sysmain") == 0) {
        if (!openSysmain(0)) return 0;
        opened = xb::currentArea();
    }
    char letter = 0;
    {
        areas::Keep keep;
        keep.select("sysmain");
        xb::dbSetOrder(1);
        const char own = ownLetter();
        xb::dbSetFilter(std::string("LEFT(VN,1)==\"c\" .AND. UPPER(SUBSTR(VN,2,1)) # \"") + (own ? own : ' ') +
                        "\" .AND. (EMPTY(M->TFIRMS) .OR. UPPER(SUBSTR(VN,2,1)) $ UPPER(M->TFIRMS))");
        int count = 0;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) ++count;
        xb::dbGoTop();
        ViewCall v;
        v.fl = "9";
        v.mes1 = "<Select target Firm>";
        v.mes2 = "<Exit>";
        v.v1 = Value::str("");
        v.co = "vn";
        v.mbr = std::min(count + 6, 22);
        if (count > 0) VIEW(v);
        const std::string vn = ftextRtrim("VN");
        if (count > 0 && xb::alltrim(v.prg).empty() && !xb::eof() && vn.size() == 2) letter = vn[1];
        xb::dbClearFilter();
    }
    if (opened != 0) {
        xb::dbSelectArea(opened);
        xb::dbCloseArea();
    }
    xb::dbSelectArea(caller);
    return letter;
}

// F4: the cost prices of the rows shown into another firm's item master.
void costMaster() {
    // Nothing happens without "Y". The target letter is asked until costMasterRefusal accepts it,
    // and F1 offers the firm list and puts the chosen letter into the field. Esc leaves without
    // writing.
    if (xb::upper(BWARN(23, "Wish you change the cost prices by the rates of this sheet,<Y>=To confirm")) != "Y")
        return;
    const std::string screen = xb::saveScreen();
    BOX(18, 10, 20, 70);
    Value target = Value::str(" ");
    for (;;) {
        bool listed = false;
        if (!askWithKey(xb::K_F1, listed, [&] {
                return askAt(19, 12, "Target :", "Enter code of target business unit ,<F1> for firms list", 21, "'!'",
                             target);
            }))
            return xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
        if (listed) {
            const char picked = pickTargetFirm();
            if (picked != 0) target = Value::str(std::string(1, picked));
            continue;
        }
        const std::string t = xb::alltrim(target.isStr() ? target.s() : std::string());
        if (t.empty()) continue;
        if (const std::string why = costMasterRefusal(t[0]); !why.empty()) {
            BWARN(23, why + ack());
            continue;
        }
        break;
    }
    const char letter = xb::alltrim(target.s())[0];
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
    // The asNew question shows the code with both names and treats only "Y" as a new item.
    copyCosts(letter, [](const std::string& code, const std::string& ownName, const std::string& theirs) {
        const std::string s = xb::saveScreen();
        BOX(9, 8, 16, 72);
        xb::dispOutAt(10, 10, "Caution !");
        xb::dispOutAt(11, 10, xb::left("Item code:" + xb::alltrim(code) + ":" + ownName, 60));
        xb::dispOutAt(12, 10, "Differs in Target");
        xb::dispOutAt(13, 10, xb::left("Itemcode:" + xb::alltrim(code) + ":" + theirs, 60));
        const std::string k = xb::upper(BWARN(23, "Press <Y> to treat as new item in target,Any key to ignore"));
        xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, s);
        return k == "Y";
    });
}

// The review screen's table: stock4 in the sequence asked, through an index of the node's folder.
class ReviewTable {
public:
    // Uses the STOCK4 area when it is already open, else opens stock4 of XDI itself. The stk4rev
    // index is built in YDI, or in XDI when YDI is empty, ordered by godown then item name, or by
    // item name then godown. The destructor clears the filter and index and closes only an area it
    // opened.
    explicit ReviewTable(bool godownWise) {
        if (xb::areaOf("STOCK4") > 0) {
            xb::dbSelectArea(std::string_view("STOCK4"));
        } else {
            xb::dbSelectArea(0);
            if (!xb::dbUseArea(true, xb::rtrim(rs::XDI.text()) + "\\stock4", "STOCK4", 1)) return;
            opened_ = xb::currentArea();
        }
        std::string y = xb::rtrim(rs::YDI.text());
        if (y.empty()) y = xb::rtrim(rs::XDI.text());
        const std::string ix = y + "\\stk4rev";
        xb::dbCreateIndex(ix, godownWise ? "IGOD+GOD+INAME+CDE+CDE1" : "INAME+CDE+CDE1+IGOD+GOD");
        index_ = true;
        area_ = xb::currentArea();
    }
    ~ReviewTable() {
        if (area_ == 0) return;
        xb::dbSelectArea(area_);
        xb::dbClearFilter();
        if (index_) xb::dbClearIndex();
        if (opened_) xb::dbCloseArea();
    }
    bool ok() const { return area_ != 0; }
    ReviewTable(const ReviewTable&) = delete;
    ReviewTable& operator=(const ReviewTable&) = delete;

private:
    int area_ = 0, opened_ = 0;
    bool index_ = false;
};

}  // namespace

// The claim comes first, and Release then frees it on every later return. The loop rebuilds the
// browser on each pass, because edits, deletions and the selection can change the rows. Returns
// true only after Esc on the browser or after a print.
bool reviewStock4() {
    if (const std::string why = closing::claimStock4(); !why.empty()) {
        BWARN(23, why + ack());
        return false;
    }
    struct Release {
        ~Release() { closing::releaseStock4(); }
    } release;
    const std::string screen = xb::saveScreen();
    bool godownWise = false;
    // The sequence is asked only where godowns are kept; Esc there ends the review.
    if (godownsKept()) {
        xb::dispOutAt(12, 22, "Sequence:");
        const int got =
            finals::pickOption(12, 32, " Pickup option  to define the sequence of item table,To select= <Enter>",
                               {"Item-wise", "Godown-wise"}, 1);
        if (got == 0) return false;
        godownWise = got == 2;
    }
    ReviewTable table(godownWise);
    if (!table.ok()) return false;
    VoucherAsk vouchers;
    uint32_t at = 0;
    bool leave = false;
    for (;;) {
        // The table's date, method and godown from its first row.
        std::string date, godown, godownName;
        bool average = false;
        {
            // The filter is cleared and natural order used, so the first undeleted row is found
            // whatever the selection.
            xb::dbSelectArea(std::string_view("STOCK4"));
            xb::dbClearFilter();
            const int order = xb::indexOrd();
            xb::dbSetOrder(0);
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                if (!xb::deleted()) {
                    date = ftextTrim("DTE");
                    godown = ftextTrim("GOD");
                    godownName = ftextTrim("IGOD");
                    break;
                }
            xb::dbSetOrder(order);
        }
        const bool godownTable = !godown.empty();
        // Vouchers are allowed when godowns are not kept, or when the table's first row has a
        // godown (GOD set).
        const bool voucherAllowed = !godownsKept() || godownTable;
        // YN3 is set public to "1" or "0" before MRP5SS runs.
        xb::Var("YN3").setPublic(Value::str(godownTable ? "1" : "0"));
        MRP5SS();
        xb::dbSelectArea(std::string_view("STOCK4"));
        size_t count = 0;
        double total = 0;
        // The count and the stock total cover the rows that MRP5SS lets through; any method-"4"
        // row turns on F10.
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            ++count;
            total += fnum("CRAT") * fnum("DRAT");
            if (ftextTrim("METH") == "4") average = true;
        }
        const std::string title = std::string(average ? "F10=Details of cost " : "") +
                                  (godownName.empty() ? std::string() : godownName + " ") +
                                  "Dt:" + xb::dtoc(xb::dateFromDtos(date)) + " items:" + std::to_string(count) +
                                  " Stock:" + MAKESTR(areas::round(total, 2), 11, 2);
        ReviewCode code(average);
        std::vector<int> keys = {xb::K_TAB, xb::K_F3, xb::K_F4, xb::K_F5, xb::K_F7, xb::K_F8, xb::K_DEL};
        if (average) keys.push_back(xb::K_F10);
        ADDKEYS(keys);
        // The browser reopens on the last row used, and gch 2 is passed only then. A row deleted
        // meanwhile sends it to the top.
        if (at != 0) {
            xb::dbGoTo(at);
            if (xb::eof() || xb::deleted()) xb::dbGoTop();
        } else {
            xb::dbGoTop();
        }
        ViewCall c;
        c.fl = "k";
        c.mes1 = title;
        c.mes2 = "<New Entry>";
        c.gch = at != 0 ? 2 : 1;
        VIEW(c);
        // The key is read from PROCKEY right after VIEW, before the extra keys are cleared.
        const int key = int(rs::PROCKEY.number());
        ADDKEYS(std::vector<int>{});
        xb::dbSelectArea(std::string_view("STOCK4"));
        const uint32_t rec = xb::eof() ? 0 : xb::recNo();
        if (rec != 0) at = rec;
        // prg "E" ends the review, "N" opens a new entry, and anything other than "O" edits the
        // current row; "O" passes the key to the switch.
        if (c.prg == "E") {
            leave = true;
            break;
        }
        if (c.prg == "N") {
            editRow(0, voucherAllowed, vouchers, date);
            continue;
        }
        if (c.prg != "O") {
            if (rec != 0) editRow(rec, voucherAllowed, vouchers, date);
            continue;
        }
        switch (key) {
        case xb::K_TAB:
            searchItem();
            if (!xb::eof()) at = xb::recNo();
            break;
        case xb::K_F7:
            MRP5S();
            break;
        case xb::K_F3: {
            const std::string k = xb::upper(BWARN(23, "<P>=Print" + rs::V_1.text() + "<Q>=Print Qty only"));
            if (k == "P" || k == "Q") {
                xb::Var("YX").setPublic(Value::str(k));
                xb::Var("MSEQ").setPublic(Value::str(godownWise ? "1" : "0"));
                xb::Var("XDATE").setPublic(Value::date(xb::dateFromDtos(date)));
                MRP11();
                // After printing, the review ends and reports true. A key other than P or Q edits
                // the row instead.
                leave = true;
            } else if (rec != 0) {
                editRow(rec, voucherAllowed, vouchers, date);
            }
            break;
        }
        case xb::K_F5:
            smallBalances(voucherAllowed, vouchers, date);
            break;
        case xb::K_F8:
            priceTable();
            break;
        case xb::K_F4:
            costMaster();
            break;
        // D confirms the deletion. A voucher is offered only where vouchers are allowed, and
        // leaving its questions cancels the deletion. at is reset, so the browser reopens at the
        // top.
        case xb::K_DEL: {
            if (rec == 0) break;
            if (xb::upper(BWARN(23, "Press <D> to confirm deletion")) != "D") break;
            const Adjustment* voucher = nullptr;
            if (voucherAllowed && xb::upper(BWARN(23, "Press <Y> to create issue voucher")) == "Y") {
                const std::string s = xb::saveScreen();
                BOX(14, 10, 20, 70);
                const bool asked = askVoucher(vouchers, 15, date);
                xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, s);
                if (!asked) break;
                voucher = &vouchers.a;
            }
            if (const std::string why = deleteStockRow(rec, voucher); !why.empty()) BWARN(23, why + ack());
            at = 0;
            break;
        }
        case xb::K_F10:
            if (rec != 0) costDetails(rec);
            break;
        default:
            break;
        }
        if (leave) break;
    }
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
    return leave;
}

}  // namespace kx::stock
