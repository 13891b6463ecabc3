// The activity list of the stock vouchers: gathered from the stock checklist's rows into tprod,
// tprod1 and tprod2, printed through the format of kind "017" by its body, or as a plain list.
#include "accounts/issue_sheet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "accounts/books_util.h"
#include "accounts/fifo.h"
#include "accounts/stock.h"
#include "accounts/stock_print.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/picklist.h"
#include "ui/ui.h"

namespace kx {

namespace {

using books::key5;
using books::ReportHeadings;
using books::runNamed;
using books::selectOrder;
using xb::Value;

// These bounds match sheetColumns, which keeps an activity in 1 to 24 and a shift in 1 to 4, so
// the Sums arrays are never indexed out of range.
constexpr int kActivities = 24, kShifts = 4;

// The fields of tprod and tprod1 (tprod2 takes the first four it needs).
std::vector<xb::FieldDef> sheetFields() {
    // The first six fields must stay in this order, because tprod2 takes fields[0], [1] and [5]
    // (IIC, IIC1 and UT1). In all there are 22 base fields, 48 QTP/QBP, 24 BGRP, 8 shift sums, 3
    // totals, 24 activity shares and 4 shift shares: 133 fields.
    std::vector<xb::FieldDef> f = {
        {"IIC", 'C', 5, 0},      {"IIC1", 'C', 10, 0}, {"KEYM", 'C', 20, 0}, {"BULK", 'N', 10, 4},
        {"IQU", 'N', 10, 4},     {"UT1", 'C', 5, 0},   {"IPE2", 'N', 12, 4}, {"PDCODE1", 'C', 20, 0},
        {"PDCODE2", 'C', 20, 0}, {"IIN", 'C', 50, 0},  {"IIN1", 'C', 50, 0}, {"NODC", 'N', 1, 0},
        {"GSC", 'C', 5, 0},      {"GSH", 'C', 5, 0},   {"GOD", 'C', 5, 0},   {"GRP1", 'C', 10, 0},
        {"GRP2", 'C', 10, 0},    {"GRP3", 'C', 10, 0}, {"GRP4", 'C', 10, 0}, {"GRP5", 'C', 10, 0},
        {"ENTNO", 'C', 8, 0},    {"ENTDT", 'C', 8, 0}};
    for (const char* p : {"QTP", "QBP"})
        for (int i = 1; i <= kActivities; ++i) f.push_back({p + std::to_string(i), 'N', 12, 3});
    for (int i = 1; i <= kActivities; ++i) f.push_back({"BGRP" + std::to_string(i), 'C', 10, 0});
    for (const char* p : {"QTS", "QBS"})
        for (int i = 1; i <= kShifts; ++i) f.push_back({p + std::to_string(i), 'N', 12, 3});
    f.push_back({"QTD", 'N', 12, 3});
    f.push_back({"QBD", 'N', 12, 3});
    f.push_back({"AMT", 'N', 13, 2});
    for (int i = 1; i <= kActivities; ++i) f.push_back({"QTP" + std::to_string(i) + "P", 'N', 6, 2});
    for (int i = 1; i <= kShifts; ++i) f.push_back({"QTS" + std::to_string(i) + "P", 'N', 6, 2});
    return f;
}

// Makes the work table afresh and leaves it open (selected) under its name; false when it cannot.
bool makeWork(const std::string& name, const std::vector<xb::FieldDef>& fields) {
    const std::string alias = xb::upper(name);
    // A table already open under the alias is closed first, because its file is created again.
    if (const int open = xb::areaOf(alias)) {
        xb::dbSelectArea(open);
        xb::dbCloseArea();
    }
    const std::string file = folders::ydi() + "\\" + name;
    if (!xb::dbCreate(file, fields)) return false;
    // Area 0 is selected before the open, which in xBase means an unused area, so no other open
    // table is replaced.
    xb::dbSelectArea(0);
    return xb::dbUseArea(true, file, alias, 0);
}

// The area that was selected before is restored, unless it was the one just closed.
void closeWork(const char* alias) {
    if (const int a = xb::areaOf(alias)) {
        const int here = xb::currentArea();
        xb::dbSelectArea(a);
        xb::dbCloseArea();
        if (here != a) xb::dbSelectArea(here);
    }
}

// These are the sums of one row, or of the grand total: quantity and bulk per activity and per
// shift, the whole quantity and bulk, and the value.
struct Sums {
    std::array<double, kActivities> qtp{}, qbp{};
    std::array<double, kShifts> qts{}, qbs{};
    std::array<std::string, kActivities> readings;
    double qtd = 0, qbd = 0, amt = 0;
    // Activity and shift are 1-based here and shifted to array indexes.
    void add(const SheetColumns& c, double qty, double bulk, double value) {
        qtp[size_t(c.activity - 1)] += qty;
        qbp[size_t(c.activity - 1)] += bulk;
        qts[size_t(c.shift - 1)] += qty;
        qbs[size_t(c.shift - 1)] += bulk;
        qtd += qty;
        qbd += bulk;
        amt += value;
    }
    // With a total given, each activity and shift quantity is also written as a percentage of the
    // total's same column; for example, 5 of 20 gives 25.00. A zero total gives 0. tprod1 is
    // written with nullptr, so it gets no shares.
    void write(const Sums* total) const {
        auto share = [](double part, double whole) { return whole == 0 ? 0.0 : part / whole * 100; };
        for (size_t i = 0; i < kActivities; ++i) {
            const std::string n = std::to_string(i + 1);
            xb::fieldPut("QTP" + n, Value::num(qtp[i], 3));
            xb::fieldPut("QBP" + n, Value::num(qbp[i], 3));
            xb::fieldPut("BGRP" + n, Value::str(readings[i]));
            if (total) xb::fieldPut("QTP" + n + "P", Value::num(share(qtp[i], total->qtp[i]), 2));
        }
        for (size_t i = 0; i < kShifts; ++i) {
            const std::string n = std::to_string(i + 1);
            xb::fieldPut("QTS" + n, Value::num(qts[i], 3));
            xb::fieldPut("QBS" + n, Value::num(qbs[i], 3));
            if (total) xb::fieldPut("QTS" + n + "P", Value::num(share(qts[i], total->qts[i]), 2));
        }
        xb::fieldPut("QTD", Value::num(qtd, 3));
        xb::fieldPut("QBD", Value::num(qbd, 3));
        xb::fieldPut("AMT", Value::num(amt, 2));
    }
};

// One row of tprod while it is gathered.
struct SheetRow {
    // entNo and entDate are those of the first checklist row that made this row.
    std::string rowHead, columnHead, entNo, entDate;
    Sums sums;
};

struct Item {
    std::string name, unit, code, group0, group1, group2, group3, group5, groupK1, groupK2;
    double cost = 0, bulk = 0;  // IPE2, IQU
    int decimals = 0;
};

// Edition K is chosen when the trimmed MVL starts with K in either case; every other value takes
// the edition A paths.
bool editionKIssueSheet() { return xb::upper(xb::left(xb::alltrim(rs::MVL.text()), 1)) == "K"; }

// Items are read once per code and cached. A code that is not found is cached as an empty item, so
// it is not sought again. The returned reference stays valid because map nodes do not move.
const Item& itemOf(std::map<std::string, Item>& memo, const std::string& code) {
    auto it = memo.find(code);
    if (it != memo.end()) return it->second;
    Item item;
    areas::Keep keep;
    areas::OpenIfNeeded p("PRODUCT", "xiic");
    if (keep.select("PRODUCT")) {
        xb::dbSetOrder(1);
        if (xb::dbSeek(Value::str(key5(code)), 0))
            item = {ftextTrim("IIN"),  ftextTrim("UT1"),  ftextTrim("PDCODE"), ftextTrim("IVC"), ftextTrim("IGP1"),
                    ftextTrim("IGP2"), ftextTrim("IGP3"), ftextTrim("IGP5"),   ftextTrim("IIG"), ftextTrim("IIG1"),
                    fnum("IPE2"),      fnum("IQU"),       int(fnum("NODC"))};
    }
    return memo.emplace(code, item).first->second;
}

// The name of a head's code: the item's, the account's, the godown's or the cost centre's.
std::string headName(SheetHead head, const std::string& code, std::map<std::string, Item>& items) {
    areas::Keep keep;
    switch (head) {
    case SheetHead::Item:
        return itemOf(items, code).name;
    case SheetHead::StockAccount:
    case SheetHead::Party:
        return selectOrder(keep, "MASTER", "MCE") && xb::dbSeek(Value::str(key5(code)), 0) ? ftextTrim("MNE") : code;
    case SheetHead::Godown:
        return selectOrder(keep, "AREA1", "ACE") && xb::dbSeek(Value::str(key5(code)), 0) ? ftextTrim("ANE") : code;
    case SheetHead::Group:
    case SheetHead::CostCentre:
        break;
    }
    return code;
}

// The group of an item a group head reads (the choice, 0 the first): edition A IVC, IGP3 or IGP5,
// edition K IIG or IIG1.
const std::string& groupOf(const Item& item, int choice) {
    if (editionKIssueSheet()) return choice == 1 ? item.groupK2 : item.groupK1;
    return choice == 1 ? item.group3 : choice == 2 ? item.group5 : item.group0;
}

// The code of a head for the current row of the checklist's work table.
std::string headCode(SheetHead head, int group, std::map<std::string, Item>& items) {
    switch (head) {
    case SheetHead::Item:
        return ftextTrim("GPC");
    case SheetHead::Group:
        // The group passes through sheetGroupCode, so a one-character group reads as that
        // character plus "0000".
        return sheetGroupCode(groupOf(itemOf(items, ftextTrim("GPC")), group));
    case SheetHead::StockAccount:
        return ftextTrim("GSH");
    case SheetHead::Godown:
        return ftextTrim("GOD");
    case SheetHead::Party:
        return ftextTrim("GSC");
    case SheetHead::CostCentre:
        return xb::alltrim(ftext("COSTC").substr(std::min<size_t>(10, ftext("COSTC").size())));
    }
    return {};
}

// The period part of a column key and the date the body prints for it.
std::pair<std::string, std::string> periodOf(SheetSummary summary, const std::string& date, const std::string& entry) {
    switch (summary) {
    case SheetSummary::Entry:
        return {date + entry, date};
    case SheetSummary::Date:
        return {date, date};
    case SheetSummary::Month:
        return {date.substr(0, 6) + "00", date.substr(0, 6) + "01"};
    case SheetSummary::Consolidated:
        break;
    }
    return {"00000000", ""};
}

// The part of the sort key of an item by one key.
std::string sortPart(SheetSortKey key, const Item& item) {
    const bool k = editionKIssueSheet();
    switch (key) {
    case SheetSortKey::Alphabetic:
        return xb::padr(item.name, 50);
    case SheetSortKey::NumericCode: {
        char n[32];
        // The code is read as an absolute number and zero-padded to 20 digits, so "7" sorts before
        // "12". A code that is not numeric reads as 0.
        std::snprintf(n, sizeof n, "%020.0f", std::fabs(std::atof(item.code.c_str())));
        return n;
    }
    case SheetSortKey::UserCode:
        return xb::padr(item.code, 20);
    case SheetSortKey::Group0:
        return xb::padr(item.group0, 1);
    case SheetSortKey::Group1:
        return k ? xb::padr(item.groupK1, 5) : xb::padr(item.group1, 1);
    case SheetSortKey::Group2:
        return k ? xb::padr(item.groupK2, 5) : xb::padr(item.group2, 1);
    case SheetSortKey::Group3:
    case SheetSortKey::StockGroup:
        return xb::padr(item.group3, 5);
    case SheetSortKey::OtherGroup:
        return xb::padr(item.group5, 5);
    }
    return {};
}

// The rate of the current checklist row by the costing chosen: a purchase without stock keeps its
// line's rate; first in, first out values an issue from the item's receipts (the line's rate when
// the list holds none), the item master gives IPE2, the last purchase its rate up to the last date.
double rateOf(const IssueSheet& s, std::map<std::string, Item>& items, std::map<std::string, double>& lastRates,
              double qty) {
    const double own = fnum("GPE");
    if (ftext("GOC") == "p") return own;
    const std::string item = ftextTrim("GPC");
    switch (s.costing) {
    case 1:
        return itemOf(items, item).cost;
    case 2: {
        auto it = lastRates.find(item);
        if (it == lastRates.end()) it = lastRates.emplace(item, lastPurchaseRate(item, s.to)).first;
        return it->second;
    }
    default:
        break;
    }
    if (ftext("GAF") != "1") return own;
    const double fifo = fifoUnitCost(item, ftextTrim("GSH"), ftextTrim("GVR"), ftext("ENT"), qty);
    return fifo != 0 ? fifo : own;
}

}  // namespace

SheetColumns sheetColumns(const std::string& timeCode) {
    SheetColumns c;
    if (xb::alltrim(timeCode).empty()) return c;
    areas::Keep keep;
    if (!selectOrder(keep, "AREA1", "ACE") || !xb::dbSeek(Value::str(key5(timeCode)), 0)) return c;
    const int activity = int(fnum("IAMT"));
    if (activity >= 1 && activity <= kActivities) c.activity = activity;
    const std::string shift = xb::left(xb::alltrim(ftext("ANE2")), 1);
    // The first character of ANE2 must be a digit from 1 up to '0'+kShifts, that is '4'; for
    // example, "3" gives shift 3.
    if (shift.size() == 1 && shift[0] >= '1' && shift[0] <= '0' + kShifts) c.shift = shift[0] - '0';
    return c;
}

// The checklist starts early enough for the to-date sums. Rows dated before s.from only feed
// toDate and never reach tprod.
int buildIssueSheet(const IssueSheet& s) {
    const Value& first = rs::DATE1.value();
    // The year starts at DATE1 when that holds a date; otherwise it starts at the first date of
    // the period.
    const std::string yearStart = first.isDate() ? xb::dateToDtos(first.j()) : s.from;
    const std::string monthStart = s.to.substr(0, 6) + "01";
    StockChecklist c;
    // With month-to-date, the checklist starts at the earlier of the month's first day and the
    // first date of the period.
    c.from = s.yearToDate ? yearStart : s.monthToDate ? std::min(monthStart, s.from) : s.from;
    c.to = s.to;
    // Either head being a cost centre makes the checklist order by cost centre.
    const bool byCentre = s.rowHead == SheetHead::CostCentre || s.columnHead == SheetHead::CostCentre;
    c.order = byCentre ? ChecklistOrder::CostCentre : ChecklistOrder::Entry;
    c.purchases = s.purchases;
    if (buildStockChecklist(c) < 0) return -1;
    // The checklist's table TGODOWN is read here and closed after the loop.
    xb::dbSelectArea(std::string_view("TGODOWN"));

    std::map<std::string, Item> items;
    std::map<std::string, double> lastRates;  // by item
    const std::set<std::string> vouchers(s.vouchers.begin(), s.vouchers.end());
    std::map<std::tuple<std::string, std::string, std::string>, SheetRow> rows;
    std::map<std::string, double> toDate;  // row head (5) + column head (5) + "M" or "Y"
    Sums total;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) {
        if (xb::deleted()) continue;
        const std::string date = ftext("GDE"), entry = ftext("GVR");
        const bool purchase = ftext("GOC") == "p";
        // Purchase lines always pass the voucher filter; other rows need a picked GVR unless
        // nothing was picked.
        if (!purchase && !vouchers.empty() && !vouchers.count(ftextTrim("GVR"))) continue;
        const std::string rowHead = headCode(s.rowHead, s.rowGroup, items),
                          columnHead = headCode(s.columnHead, s.columnGroup, items);
        const double qty = fnum("GQY");
        // In edition K, bulk is the quantity times the item's IQU; for example, 4 at 2.5 gives 10.
        // The other edition reads BQY1.
        const double bulk = editionKIssueSheet() ? qty * itemOf(items, ftextTrim("GPC")).bulk : fnum("BQY1");
        const std::string key = xb::padr(rowHead, 5) + xb::padr(columnHead, 5);
        // The to-date sums are taken before the cut at s.from. The key is the row head and the
        // column head, each padded to 5, plus "M" or "Y".
        if (date >= monthStart) toDate[key + "M"] += qty;
        toDate[key + "Y"] += qty;
        if (date < s.from) continue;
        const double rate = s.values ? rateOf(s, items, lastRates, qty) : 0;
        // The value is rounded to two decimals; for example, 3.333 × 3 = 9.999 gives 10.00.
        const double value = s.values ? std::round(rate * qty * 100) / 100 : 0;
        const SheetColumns cols = sheetColumns(ftext("TIME"));
        const auto [period, shown] = periodOf(s.summary, date, entry);
        // Rows are keyed by row head, column head and period. A new row takes the head codes and
        // the entry and date of the first checklist row that reaches it.
        SheetRow& r = rows[{rowHead, columnHead, period}];
        if (r.rowHead.empty()) r = {rowHead, columnHead, entry, shown, {}};
        r.sums.add(cols, qty, bulk, value);
        // Opening and closing readings are kept as "open-close" text in the row's activity column;
        // a later row with readings overwrites it.
        const double readings[] = {fnum("OR"), fnum("CR")};
        if (readings[0] != 0 || readings[1] != 0)
            r.sums.readings[size_t(cols.activity - 1)] =
                xb::alltrim(xb::strNum(readings[0], 12, 3)) + "-" + xb::alltrim(xb::strNum(readings[1], 12, 3));
        // The grand total sums every row from s.from on, across all keys, for the shares in tprod.
        total.add(cols, qty, bulk, value);
    }
    closeWork("TGODOWN");

    const std::vector<xb::FieldDef> fields = sheetFields();
    // tprod1 holds one row with the grand totals.
    if (!makeWork("tprod1", fields)) return -1;
    xb::dbAppend();
    total.write(nullptr);
    // tprod2 keeps only the kinds the format asked for: "M" when month-to-date, "Y" when
    // year-to-date.
    if (!makeWork("tprod2", {fields[0], fields[1], fields[5], {"QTD", 'N', 12, 3}})) return -1;
    for (const auto& [key, qty] : toDate) {
        if ((key.back() == 'M' && !s.monthToDate) || (key.back() == 'Y' && !s.yearToDate)) continue;
        xb::dbAppend();
        xb::fieldPut("IIC", Value::str(key.substr(0, 5)));
        xb::fieldPut("IIC1", Value::str(key.substr(5)));
        xb::fieldPut("QTD", Value::num(qty, 3));
    }
    // The rows of an item row head by the sort keys, then as gathered.
    std::vector<std::pair<std::string, const std::tuple<std::string, std::string, std::string>*>> order;
    for (const auto& entry : rows) {
        std::string sortKey;
        if (s.rowHead == SheetHead::Item)
            for (const SheetSortKey k : s.sortKeys) sortKey += sortPart(k, itemOf(items, entry.second.rowHead));
        // The pointers refer to the keys of rows, which is not changed after this, so they stay
        // valid.
        order.emplace_back(sortKey, &entry.first);
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return a.first < b.first || (a.first == b.first && *a.second < *b.second);
    });
    // tprod is made last so that it is the area left selected, at its top, when the function
    // returns.
    if (!makeWork("tprod", fields)) return -1;
    int written = 0;
    const bool k = editionKIssueSheet();
    for (const auto& [sortKey, key] : order) {
        const SheetRow& r = rows.at(*key);
        xb::dbAppend();
        xb::fieldPut("IIC", Value::str(r.rowHead));
        // IIC1 carries the column head padded to 5, then the period key.
        xb::fieldPut("IIC1", Value::str(xb::padr(r.columnHead, 5) + std::get<2>(*key)));
        // Without sort keys, KEYM holds the period. Otherwise it holds only the first 20
        // characters of the sort key, so an alphabetic key is cut to the first 20 characters of
        // the name.
        xb::fieldPut("KEYM", Value::str(s.sortKeys.empty() ? std::get<2>(*key) : xb::left(sortKey, 20)));
        xb::fieldPut("IIN", Value::str(headName(s.rowHead, r.rowHead, items)));
        xb::fieldPut("IIN1", Value::str(headName(s.columnHead, r.columnHead, items)));
        xb::fieldPut("ENTNO", Value::str(r.entNo));
        xb::fieldPut("ENTDT", Value::str(r.entDate));
        // Unit, cost, bulk, code, decimals and groups are filled only for an item row head.
        if (s.rowHead == SheetHead::Item) {
            const Item& item = itemOf(items, r.rowHead);
            xb::fieldPut("UT1", Value::str(item.unit));
            xb::fieldPut("IPE2", Value::num(item.cost, 4));
            xb::fieldPut("IQU", Value::num(item.bulk, 4));
            xb::fieldPut("PDCODE1", Value::str(item.code));
            xb::fieldPut("NODC", Value::num(item.decimals));
            xb::fieldPut("GRP1", Value::str(k ? item.groupK1 : item.group1));
            xb::fieldPut("GRP2", Value::str(k ? item.groupK2 : item.group2));
            xb::fieldPut("GRP3", Value::str(item.group3));
            // GRP4 and GRP5 are written only in edition A; edition K leaves them empty.
            if (!k) {
                xb::fieldPut("GRP4", Value::str(item.group0));
                xb::fieldPut("GRP5", Value::str(item.group5));
            }
        }
        // The row's shares are taken against the grand total gathered above.
        r.sums.write(&total);
        ++written;
    }
    xb::dbGoTop();
    return written;
}

// The first group key in the list decides, and name and code keys are skipped; for example,
// Alphabetic then Group2 gives "GRP2".
std::string sheetSortField(const std::vector<SheetSortKey>& keys) {
    for (const SheetSortKey k : keys) switch (k) {
        case SheetSortKey::Group0:
            return "GRP4";
        case SheetSortKey::Group1:
            return "GRP1";
        case SheetSortKey::Group2:
            return "GRP2";
        case SheetSortKey::Group3:
        case SheetSortKey::StockGroup:
            return "GRP3";
        case SheetSortKey::OtherGroup:
            return "GRP5";
        case SheetSortKey::Alphabetic:
        case SheetSortKey::NumericCode:
        case SheetSortKey::UserCode:
            break;
        }
    return {};
}

std::string sheetGroupCode(const std::string& group) {
    const std::string g = xb::alltrim(group);
    // A group of two or more characters is returned trimmed but otherwise unchanged.
    return g.size() <= 1 ? xb::padr(g, 1) + "0000" : g;
}

namespace {

// The plain list of the period's rows (date, item, stock head, quantity, bulk quantity,
// description) under the report headings X09, Y09 and Z09.
void printPlainList(const IssueSheet& s, const std::string& file) {
    // The plain list builds its own checklist over the period alone, in the default order, with no
    // to-date extension and no costing.
    StockChecklist c;
    c.from = s.from;
    c.to = s.to;
    c.purchases = s.purchases;
    if (buildStockChecklist(c) < 0) {
        BWARN(23, "Work table tgodown cannot be made");
        return;
    }
    xb::dbSelectArea(std::string_view("TGODOWN"));
    struct Line {
        std::string date, item, head, text;
        double qty, bulk;
    };
    std::vector<Line> lines;
    const std::set<std::string> vouchers(s.vouchers.begin(), s.vouchers.end());
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
        if (!xb::deleted() && (vouchers.empty() || ftext("GOC") == "p" || vouchers.count(ftextTrim("GVR"))))
            lines.push_back({xb::dtoc(xb::dateFromDtos(ftext("GDE"))), ftextTrim("GPC"), ftextTrim("GSH"),
                             xb::rtrim(xb::left(ftext("GNN"), 30)), fnum("GQY"), fnum("BQY1")});
    closeWork("TGODOWN");
    // SCN1 is true only while output goes to a named file; it is set false again after the closing
    // OPRINT.
    rs::MFNAME.set(Value::str(file));
    rs::SCN1.set(Value::logic(!file.empty()));
    xb::Var("IS_PERIOD")
        .setPublic(
            Value::str("From " + xb::dtoc(xb::dateFromDtos(s.from)) + " to " + xb::dtoc(xb::dateFromDtos(s.to))));
    // OPRINT is run with "0" before the headings and with "1" after them; a false first run ends
    // the list.
    if (!runNamed("OPRINT", {Value::str("0")})) return;
    ReportHeadings heading;
    // X09 is printed once, Y09 once per line with its IS_ variables set, and Z09 at the end, with
    // IS_QTY and IS_BULK reused for the totals.
    heading("X09");
    double qty = 0, bulk = 0;
    for (const Line& l : lines) {
        xb::Var("IS_DATE").setPublic(Value::str(l.date));
        xb::Var("IS_ITEM").setPublic(Value::str(l.item));
        xb::Var("IS_HEAD").setPublic(Value::str(l.head));
        xb::Var("IS_QTY").setPublic(Value::str(xb::strNum(l.qty, 12, 3)));
        xb::Var("IS_BULK").setPublic(Value::str(xb::strNum(l.bulk, 12, 3)));
        xb::Var("IS_TEXT").setPublic(Value::str(l.text));
        heading("Y09");
        qty += l.qty;
        bulk += l.bulk;
    }
    xb::Var("IS_QTY").setPublic(Value::str(xb::strNum(qty, 12, 3)));
    xb::Var("IS_BULK").setPublic(Value::str(xb::strNum(bulk, 12, 3)));
    heading("Z09");
    runNamed("OPRINT", {Value::str("1")});
    rs::SCN1.set(Value::logic(false));
}

// The order matches SheetHead, so the 1-based choice minus one is the head. Cost centres come last
// so they can be left off.
const std::vector<std::string> kHeads = {"Item", "Groups", "Stock a/c", "Godowns", "Party A/c", "Cost centres"};

// The stock vouchers picked in the list "NN" under the selection's filters: their keys, none when
// every one was taken; false after Esc.
bool pickStockVouchers(std::vector<std::string>& keys) {
    keys.clear();
    areas::OpenIfNeeded g("GODOWN", "gde", "gvr");
    std::vector<uint32_t> recs;
    int count = 0;
    {
        areas::Keep keep;
        WIND4(34, count, "", &recs);
    }
    if (xb::lastKey() == xb::K_ESC) return false;
    if (count < 0 || recs.empty()) return true;
    areas::Keep keep;
    if (!keep.select("GODOWN")) return true;
    std::set<std::string> seen;
    for (const uint32_t r : recs) {
        xb::dbGoTo(r);
        if (xb::eof()) continue;
        const std::string voucher = ftextTrim("GVR");
        if (seen.insert(voucher).second) keys.push_back(voucher);
    }
    return true;
}

// The item sort keys, picked in turn on row 14 until Esc; false never (Esc ends the choice).
bool askSortKeys(std::vector<SheetSortKey>& keys) {
    // names and meant are parallel lists, so the 1-based choice minus one picks the key. A key
    // chosen again is ignored, and the line above the picker shows the chosen keys joined by "+".
    const bool k = editionKIssueSheet();
    const std::vector<std::string> names =
        k ? std::vector<std::string>{"Alphabetic", "Numeric user code", "User code", "Group-1", "Group-2", "Group-3"}
          : std::vector<std::string>{"Alphabetic", "Numeric user code", "User code",   "Group-0",
                                     "Group-1",    "Group-2",           "Stock group", "Other group"};
    const std::vector<SheetSortKey> meant =
        k ? std::vector<SheetSortKey>{SheetSortKey::Alphabetic, SheetSortKey::NumericCode, SheetSortKey::UserCode,
                                      SheetSortKey::Group1,     SheetSortKey::Group2,      SheetSortKey::Group3}
          : std::vector<SheetSortKey>{SheetSortKey::Alphabetic, SheetSortKey::NumericCode, SheetSortKey::UserCode,
                                      SheetSortKey::Group0,     SheetSortKey::Group1,      SheetSortKey::Group2,
                                      SheetSortKey::StockGroup, SheetSortKey::OtherGroup};
    for (;;) {
        std::string picked;
        for (const SheetSortKey key : keys) {
            const size_t at = size_t(std::find(meant.begin(), meant.end(), key) - meant.begin());
            picked += (picked.empty() ? "" : "+") + names[at];
        }
        xb::dispOutAt(14, 35, xb::padr(picked, 44));
        const int chosen = chooseOption(15, 35, "Pick the item sort keys in order,<Esc>=End", names, 1);
        if (chosen == 0) break;
        const SheetSortKey key = meant[size_t(chosen - 1)];
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    }
    return true;
}

}  // namespace

void ISHEET() {
    const std::string key = chooseFormat("017");
    if (key.empty()) return;
    // Only a format whose key starts with "017" fills tprod; any other format prints the plain
    // list.
    const bool ownFormat = xb::left(key, 3) == "017";
    IssueSheet s;
    s.values = formatUses(key, {"C121", "C122"});
    s.monthToDate = formatUses(key, {"C135"});
    s.yearToDate = formatUses(key, {"C136"});
    s.purchases = formatUses(key, {"C137"});
    const char* const labels[] = {"Start Date:", "Last Date :", "Column Hdg1:", "Column Hdg2:", "Summary Type:",
                                  "Sub total:1", "Sub total:2", "Costing:",     "Output    :",  "Sort keys :"};
    // The box is drawn again after the voucher picker, which uses the screen in between.
    const auto box = [&] {
        xb::clearArea(3, 0, 22, 79);
        BOX(4, 20, 18, 79);
        for (int i = 0; i < 10; ++i) xb::dispOutAt(5 + i, 22, labels[i]);
    };
    box();
    if (!askReportPeriod(35, s.from, s.to)) return;
    // The stock vouchers of the list's filters; the dialog goes on in its box.
    if (!pickStockVouchers(s.vouchers)) return;
    box();
    xb::dispOutAt(5, 35, xb::dtoc(xb::dateFromDtos(s.from)));
    xb::dispOutAt(6, 35, xb::dtoc(xb::dateFromDtos(s.to)));
    std::vector<std::string> heads(kHeads.begin(), kHeads.end() - 1);
    // Cost centres are offered only when I_COSTC is "1" and the format is of kind "017".
    if (xb::alltrim(rs::I_COSTC.text()) == "1" && ownFormat) heads.push_back(kHeads.back());
    const std::vector<std::string> groups = editionKIssueSheet()
                                                ? std::vector<std::string>{"Group-1", "Group-2"}
                                                : std::vector<std::string>{"Group-0", "Stk-Group", "Oth-Group"};
    // A head, and with "Groups" the group it reads; 0 after Esc.
    const auto askHead = [&](int row, const char* prompt, int first, int& group) {
        const int head = chooseOption(row, 35, prompt, heads, first);
        if (head != 2) return head;
        const int g = chooseOption(row, 47, "Select the group", groups, 1);
        group = g - 1;
        return g == 0 ? 0 : head;
    };
    const int head1 = askHead(7, "Select first column head", 1, s.rowGroup);
    if (head1 == 0) return;
    // The second head is offered with Godowns (4) preselected.
    const int head2 = askHead(8, "Select second column head", 4, s.columnGroup);
    if (head2 == 0) return;
    s.rowHead = SheetHead(head1 - 1);
    s.columnHead = SheetHead(head2 - 1);
    const int summary =
        chooseOption(9, 35, "Select summary type", {"Entry-wise", "Date-wise", "Month-wise", "Consolidated"}, 4);
    if (summary == 0) return;
    s.summary = SheetSummary(summary - 1);
    if (s.rowHead == SheetHead::Item && !askSortKeys(s.sortKeys)) return;
    const int sub1 = chooseOption(10, 35, "Sub total on first column head", {"No ", "Yes"}, 1);
    if (sub1 == 0) return;
    const int sub2 = chooseOption(11, 35, "Sub total on second column head", {"No ", "Yes"}, 1);
    if (sub2 == 0) return;
    // Costing is asked only when the format uses values; otherwise it stays 0.
    if (s.values) {
        const int cost =
            chooseOption(12, 35, "Select costing of the items", {"Fifo", "Item-Master", "Last purhase"}, 1);
        if (cost == 0) return;
        s.costing = cost - 1;
    }
    std::string file;
    if (!chooseOutput(13, file)) return;
    WARN(23, "Processing ");
    if (!ownFormat) {
        printPlainList(s, file);
        return;
    }
    if (buildIssueSheet(s) < 0) {
        BWARN(23, "Work table tprod cannot be made");
        return;
    }
    xb::Var("MDATE1").setPublic(Value::str(s.from));
    xb::Var("MDATE2").setPublic(Value::str(s.to));
    // The format body reads these publics: the summary and first head as their 0-based indexes in
    // text, the sort group field, and "1" for each sub total answered Yes.
    xb::Var("MSUMTYPE").setPublic(Value::str(std::to_string(summary - 1)));
    xb::Var("MHEAD1").setPublic(Value::str(std::to_string(head1 - 1)));
    xb::Var("MSORTKEY").setPublic(Value::str(sheetSortField(s.sortKeys)));
    xb::Var("MSUBT").setPublic(Value::str(sub1 == 2 ? "1" : "0"));
    xb::Var("MSUBT1").setPublic(Value::str(sub2 == 2 ? "1" : "0"));
    printFormat(key, file);
    // The three work tables are closed only after the format has printed from them.
    for (const char* t : {"TPROD", "TPROD1", "TPROD2"}) closeWork(t);
}

namespace {

const xb::ProcDef kActivityListProcDefs[] = {
    {"ISHEET", xb::adapt<ISHEET>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kActivityListProcs = kActivityListProcDefs;

}  // namespace kx
