// Rows 2 to 4 of the closing-stock menu: the transfer of stock4 into the stock heads' totals of
// cstock, and the year's opening stock from the godown opening entries.
#include "reports/stock_closing.h"

#include <filesystem>

#include "core/dates_text.h"
#include "core/fields.h"
#include "core/formulas_areas.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "reports/stock_moves.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/paths.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "ui/picklist.h"
#include "ui/ui.h"
#include "ui/ui_runstate.h"

namespace kx::stock {

namespace {

using closing::HeadTotal;
using xb::Value;

// Trims, then pads to 5, so " 012" and "012  " give the same key "012  ".
std::string code5(const std::string& s) { return xb::padr(xb::alltrim(s), 5); }

// Each stock head's category: 0 trading and manufacturing, 1 commission, 2 transfer.
std::map<std::string, int> headCategories() {
    // Reads MASTER in natural order, where only undeleted codes starting with "0" are stock heads.
    // GP1 "1" gives 1, "2" gives 2, and any other value, blank included, gives 0. code[0] is
    // always in range because code5 pads to 5.
    std::map<std::string, int> out;
    areas::Keep keep;
    areas::OpenIfNeeded m("MASTER", "mce");
    if (!keep.select("MASTER")) return out;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string code = code5(ftext("MCE"));
        if (xb::deleted() || code[0] != '0') continue;
        const std::string gp = ftextTrim("GP1");
        out[code] = gp == "1" ? 1 : gp == "2" ? 2 : 0;
    }
    return out;
}

// Value is rounded to 2 places, and rate is value per bulk unit rounded to decimals. A head with
// no bulk gets rate 0 instead of a division by zero. Example: value 1000.456 and bulk 40 give
// value 1000.46 and rate 25.01.
void finish(std::map<std::string, HeadTotal>& totals, int decimals) {
    for (auto& [head, t] : totals) {
        t.value = areas::round(t.value, 2);
        t.rate = t.bulk > 0 ? areas::round(t.value / t.bulk, decimals) : 0;
    }
}

// The totals in the viewer under the heading.
void showTotals(const std::map<std::string, HeadTotal>& totals, const std::string& date) {
    // The totals go through a temporary vcash table so the standard viewer can show them. The area
    // is closed after viewing, and Keep puts back the caller's area. The grand total is left in
    // TCB.
    areas::Keep keep;
    if (!openWorkTable("vcash", {{"CODE", 'C', 5, 0}, {"NAME", 'C', 30, 0}, {"QTY", 'N', 12, 3}, {"AMT", 'N', 13, 2}},
                       "vcash", "CODE"))
        return;
    double sum = 0;
    for (const auto& [head, t] : totals) {
        xb::dbAppend();
        xb::fieldPut("CODE", Value::str(head));
        xb::fieldPut("NAME", Value::str(xb::left(seekText("MASTER", head, "MNE"), 30)));
        xb::fieldPut("QTY", Value::num(t.qty, 3));
        xb::fieldPut("AMT", Value::num(t.value, 2));
        sum += t.value;
    }
    xb::dbCommit();
    rs::TCB.setPublic(Value::num(sum, 2));
    xb::dbGoTop();
    SVIEW("h", "Total Stock as on : " + xb::dtoc(xb::dateFromDtos(date)), "");
    xb::dbCloseArea();
}

// Row 3: the closing stock of stock4 into cstock; true when the operator cancelled the menu.
bool transfer() {
    // The prompt's separator comes from V_1, with a fixed fallback when V_1 is empty.
    const std::string sep = rs::V_1.text().empty() ? std::string("\xB3") : rs::V_1.text();
    const std::string k = xb::upper(
        BWARN(23, "Press <T>=to transfer heads " + sep + "<C>=for commission heads" + sep + "Any key to all heads"));
    WARN(23, "Processing,Please wait !");
    bool cancelled = false;
    // No key gives ' ', which matches neither 'T' nor 'C', so every head is included.
    const std::map<std::string, HeadTotal> totals = stock4Totals(k.empty() ? ' ' : k[0], cancelled);
    if (cancelled) return true;
    const std::string date = closing::stock4Date();
    showTotals(totals, date);
    const std::string store = askStoreNotice(false);
    // Only "Y" or "X" stores: "Y" uses HeadStore::Zeroed and "X" uses Merge; "" stores nothing.
    if (!store.empty())
        closing::storeHeadTotals(totals, date, store == "Y" ? closing::HeadStore::Zeroed : closing::HeadStore::Merge);
    return false;
}

// Row 4: the year's opening stock into cstock for the day before the year starts.
void opening() {
    const std::map<std::string, HeadTotal> totals = openingTotals();
    // The opening stock is dated one day before closing::yearStart(), as a closing of the day
    // before.
    const std::string day = xb::dateToDtos(xb::dateFromDtos(closing::yearStart()) - 1);
    showTotals(totals, day);
    const std::string k = xb::upper(BWARN(23, "Press <Y> to update opening stock of stock table "));
    // The store choices match the transfer's: "Y" uses Zeroed, "X" uses Merge and any other key
    // stores nothing.
    if (k == "Y" || k == "X")
        closing::storeHeadTotals(totals, day, k == "Y" ? closing::HeadStore::Zeroed : closing::HeadStore::Merge);
}

}  // namespace

// The screen is saved and put back around the notice, so the caller's view is untouched. Returns
// exactly "Y" or "X", or "".
std::string askStoreNotice(bool items) {
    const std::string screen = xb::saveScreen(0, 0, 24, 79);
    const std::string what = items ? "items/stock-heads" : "stock-heads";
    BOX(8, 3, 17, 77);
    const std::string lines[] = {"Attention please !",
                                 std::string("You may store ") + (items ? "item-wise/" : "") +
                                     "stock-head-wise closing balances with cost prices",
                                 "in a date wise stock-table.",
                                 "This stock-table may be used in making trading a/c without",
                                 "recalculating closing stocks.",
                                 "<Y>= to update stock table for all " + what + " completely",
                                 "<X>= to update stock table leaving " + what + " not covered in this sheet"};
    for (int i = 0; i < 7; ++i) xb::dispOutAt(9 + i, 4, lines[i]);
    const std::string k = xb::upper(BWARN(23, "Y/X or any other key"));
    xb::restScreen(0, 0, 24, 79, screen);
    return k == "Y" || k == "X" ? k : std::string();
}

bool hasStock4() {
    // The file is checked on disk first, so a firm without a processed valuation is never opened.
    // After that, any undeleted row counts.
    if (!std::filesystem::exists(xb::hostPath(xb::rtrim(rs::XDI.text()) + "\\stock4.dbf"))) return false;
    areas::Keep keep;
    areas::OpenIfNeeded s("STOCK4", nullptr);
    if (!keep.select("STOCK4")) return false;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted()) return true;
    return false;
}

// The rows are copied out in an inner block so STOCK4 is let go before askNegativeStock shows
// anything. CRAT is read as the quantity and DRAT as the rate, and a head missing from MASTER
// counts as category 0. A row whose quantity times rate is negative is asked about: going on skips
// only that row, while cancelling empties the totals and sets cancelled.
std::map<std::string, HeadTotal> stock4Totals(char which, bool& cancelled) {
    cancelled = false;
    std::map<std::string, HeadTotal> totals;
    const std::map<std::string, int> categories = headCategories();
    const std::map<std::string, double> bulk = closing::bulkFactors();
    struct Row {
        std::string item, head;
        double qty, rate;
    };
    std::vector<Row> rows;
    {
        areas::Keep keep;
        areas::OpenIfNeeded s("STOCK4", nullptr);
        if (!keep.select("STOCK4")) return totals;
        keep.keep(xb::currentArea());
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted()) rows.push_back({ftext("CDE"), ftext("CDE1"), fnum("CRAT"), fnum("DRAT")});
    }
    for (const Row& r : rows) {
        auto c = categories.find(r.head);
        const int category = c == categories.end() ? 0 : c->second;
        if ((which == 'T' && category != 0) || (which == 'C' && category != 1)) continue;
        if (r.qty * r.rate < 0) {
            if (!closing::askNegativeStock(xb::alltrim(r.item), xb::alltrim(r.head))) {
                cancelled = true;
                return {};
            }
            continue;
        }
        HeadTotal& t = totals[r.head];
        auto f = bulk.find(r.item);
        t.qty += r.qty;
        t.value += areas::round(r.qty * r.rate, 2);
        // Bulk uses the item's factor, or 1 when it has none. Example: quantity 10 at rate 2.5
        // with factor 5 adds qty 10, value 25.00 and bulk 50, which finish turns into rate 0.5.
        t.bulk += r.qty * (f == bulk.end() ? 1 : f->second);
    }
    finish(totals, 2);
    return totals;
}

// Only godown moves ('V') flagged as openings count, gathered up to the year's first date. Items
// are weighted to bulk as in stock4Totals.
std::map<std::string, HeadTotal> openingTotals() {
    std::map<std::string, HeadTotal> totals;
    const std::string start = closing::yearStart();
    MoveQuery q;
    q.last = start;
    const std::map<std::string, double> bulk = closing::bulkFactors();
    for (const auto& [item, moves] : gatherMoves(q)) {
        auto f = bulk.find(item);
        for (const Move& m : moves) {
            if (m.kind != 'V' || !m.opening) continue;
            HeadTotal& t = totals[m.head];
            t.qty += m.qty;
            t.value += areas::round(m.qty * m.rate, 2);
            t.bulk += m.qty * (f == bulk.end() ? 1 : f->second);
        }
    }
    finish(totals, 2);
    return totals;
}

// Every row needs a processed stock4 first. Row 2 opens the review, 3 the transfer and 4 the
// opening stock; any other row only reports its caption. Only rows 2 and 3 can report a cancel.
bool closingMenuRow(int row, const std::string& text) {
    if (!hasStock4()) {
        BWARN(23, "Execute LAST LANDING COST option first:Press any key to acknowledge");
        return false;
    }
    switch (row) {
    case 2:
        return reviewStock4();
    case 3:
        return transfer();
    case 4:
        opening();
        return false;
    default:
        BWARN(23, "Incomplete Module :" + text);
        return false;
    }
}

}  // namespace kx::stock
