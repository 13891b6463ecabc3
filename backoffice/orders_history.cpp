// OVIEW: the despatch history of a customer-order line (the sale bill lines that executed it) or
// the receipt history of a purchase-order line (the purchase bill lines), from this year's bills
// and, for a line dated before the year's start, from the previous year's bills read-only from
// its folder. Shown on screen, or printed into the format of the calling print run.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "backoffice/order_print.h"
#include "backoffice/orders.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/bodies.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/browse.h"
#include "ui/ui.h"
#include "ui/viewcode.h"

namespace kx {

namespace {

using xb::Value;

// The lines of the bill-line table in the selected area that executed lineKey, with their bill
// keys; keyed: the area's order is on OREC1, so the rows are sought.
void linesOf(const std::string& lineKey, bool keyed, std::vector<OrderHistoryRow>& out) {
    if (keyed)
        xb::dbSeek(Value::str(lineKey), 0);
    else
        xb::dbGoTop();
    for (; !xb::eof(); xb::dbSkip()) {
        if (ftext("OREC1") != lineKey) {
            if (keyed) break;
            continue;
        }
        if (xb::deleted()) continue;
        OrderHistoryRow r;
        r.bill = ftextTrim("BBN");
        r.item = ftextTrim("BIC");
        r.qty = fnum("BQY");
        r.rate = fnum("BPE");
        r.discount = fnum("BSD");
        r.discountBase = ftextTrim("BSD1");
        r.amount = fnum("BAT");
        r.date = ftextTrim("BDE");
        out.push_back(r);
    }
}

// The printed numbers of the bills of rows from the header table in the selected area: a sale
// its series + "-" + number (BTI, BNK), a purchase its series + "-" + number (VTYPE, VNO).
void numbersOf(bool purchase, std::vector<OrderHistoryRow>& rows, size_t from) {
    std::set<std::string> wanted;
    for (size_t i = from; i < rows.size(); ++i) wanted.insert(rows[i].bill);
    if (wanted.empty()) return;
    std::map<std::string, std::string> numbers;
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof() && numbers.size() < wanted.size(); xb::dbSkip()) {
        const std::string bbn = ftextTrim("BBN");
        if (xb::deleted() || !wanted.count(bbn)) continue;
        const std::string series = ftextTrim(purchase ? "VTYPE" : "BTI");
        const double number = fnum(purchase ? "VNO" : "BNK");
        numbers[bbn] = series + "-" + xb::alltrim(xb::strNum(number, 10, 0));
    }
    for (size_t i = from; i < rows.size(); ++i)
        if (const auto it = numbers.find(rows[i].bill); it != numbers.end()) rows[i].number = it->second;
}

std::string discountText(const OrderHistoryRow& r) {
    if (r.discount == 0) return {};
    const std::string base = r.discountBase.empty() || r.discountBase == "0" ? "%"
                             : r.discountBase == "1"                         ? "Nt"
                                                                             : "/QT";
    return xb::alltrim(xb::strNum(r.discount, 9, 2)) + base;
}

std::string dateText(const std::string& ymd) { return ymd.size() == 8 ? body::slashedDate(ymd) : ymd; }

}  // namespace

OrderHistory orderLineHistory(bool purchase, const std::string& lineKey, const std::string& orderDate) {
    OrderHistory h;
    const char* lines = purchase ? "pbills" : "bills";
    const char* headers = purchase ? "pbtemp" : "btemp";
    // The previous year's bills first, for a line ordered before this year began.
    const Value& start = rs::DATE1.value();
    const std::string yearStart = start.isDate() && start.j() ? xb::dateToDtos(start.j()) : std::string();
    if (!yearStart.empty() && !orderDate.empty() && orderDate < yearStart) {
        h.previousAsked = true;
        const std::string folder = rs::O_DI.exists() ? xb::alltrim(rs::O_DI.text()) : std::string();
        // The folder comes from the firm table: one that climbs out of the data tree is not read.
        if (!folder.empty() && folder.find("..") == std::string::npos) {
            areas::Keep keep;
            if (xb::dbUseArea(true, folder + "\\" + xb::upper(lines), "OVIEWPY", 1, true)) {
                h.previousLinked = true;
                linesOf(lineKey, false, h.rows);
                xb::dbCloseArea();
                if (xb::dbUseArea(true, folder + "\\" + xb::upper(headers), "OVIEWPH", 1, true)) {
                    numbersOf(purchase, h.rows, 0);
                    xb::dbCloseArea();
                }
            }
        }
    }
    const size_t current = h.rows.size();
    {
        areas::OpenIfNeeded open(lines, purchase ? "pborec1" : "borec1");
        areas::Keep keep;
        if (keep.select(lines)) {
            keep.keep(xb::currentArea());
            const int order = xb::indexOrd();
            const uint32_t rec = xb::recNo();
            SETORDER("OREC1");
            linesOf(lineKey, xb::upper(xb::indexKey(xb::indexOrd())).rfind("OREC1", 0) == 0, h.rows);
            xb::dbSetOrder(order);
            xb::dbGoTo(rec);
        }
    }
    if (h.rows.size() > current) {
        areas::OpenIfNeeded open(headers, purchase ? "pbbn1" : "bbn1");
        areas::Keep keep;
        if (keep.select(headers)) {
            keep.keep(xb::currentArea());
            const int order = xb::indexOrd();
            const uint32_t rec = xb::recNo();
            numbersOf(purchase, h.rows, current);
            xb::dbSetOrder(order);
            xb::dbGoTo(rec);
        }
    }
    for (OrderHistoryRow& r : h.rows)
        if (r.number.empty()) r.number = r.bill;
    return h;
}

namespace {

// The history of the order line lineKey: the order table's row gives its date (and whether it is a
// purchase order).
OrderHistory historyOf(const std::string& lineKey, bool& purchase) {
    const std::string table = orderTableOfKey(lineKey);
    purchase = table == "order4";
    std::string orderDate;
    if (!table.empty()) {
        areas::OpenIfNeeded open(table.c_str(), orderprint::entryIndexOf(table).c_str());
        areas::Keep keep;
        if (keep.select(table)) {
            keep.keep(xb::currentArea());
            const uint32_t rec = xb::recNo();
            const int order = xb::indexOrd();
            SETORDER("OEN");
            if (xb::dbSeek(Value::str(lineKey), 0)) orderDate = ftextTrim("OOD");
            xb::dbSetOrder(order);
            xb::dbGoTo(rec);
        }
    }
    return orderLineHistory(purchase, lineKey, orderDate);
}

// The values of the variables the run's format names (HDR1..HDR6), put back when it goes: a frame
// made for a print inside the run blanks the names the report does not list.
class RunValues {
public:
    RunValues() {
        const auto key = [](const char* hdr) {
            const Value* v = xb::findMemvar(hdr);
            return v && v->isStr() ? v->s() : std::string();
        };
        const std::string h = key("HDR1");
        if (h.size() < 4) return;
        const FormatNames names = scanFormatNames(h.substr(0, 4), h, key("HDR3"), key("HDR4"), key("HDR2"));
        for (const std::string& name : variableNamesIn(names.all, "HCDBEF"))
            if (const Value* v = xb::findMemvar(name)) kept_.emplace_back(name, *v);
    }
    ~RunValues() {
        for (const auto& [name, v] : kept_)
            if (name.size() != 4 || name[0] != 'D' || name > "D009") xb::assignMemvar(name, v);
    }
    RunValues(const RunValues&) = delete;
    RunValues& operator=(const RunValues&) = delete;

private:
    std::vector<std::pair<std::string, Value>> kept_;
};

}  // namespace

void printLineHistory(const std::string& lineKey, body::Frame& frame) {
    bool purchase = false;
    const OrderHistory h = historyOf(lineKey, purchase);
    // Into the calling run's format: a sub-detail line a bill line, under the page break.
    for (size_t i = 0; i < h.rows.size(); ++i) {
        const OrderHistoryRow& r = h.rows[i];
        frame.breakIfFull();
        body::setVar("D001", r.number);
        body::setVar("D002", itemName(r.item));
        body::setVar("D003", xb::strNum(r.qty, 12, 3));
        body::setVar("D004", xb::strNum(r.rate, 12, 2));
        body::setVar("D005", discountText(r));
        body::setVar("D006", body::amount12(r.amount));
        body::setVar("D007", i == 0 ? "Y" : "N");
        body::setVar("D008", i + 1 == h.rows.size() ? "Y" : "N");
        body::setVar("D009", dateText(r.date));
        frame.subDetail();
    }
}

void OVIEW(const std::string& lineKey, bool print) {
    if (print) {
        // Called by name inside a print run that keeps its frame to itself.
        const RunValues kept;
        body::Frame frame;
        printLineHistory(lineKey, frame);
        return;
    }
    bool purchase = false;
    const OrderHistory h = historyOf(lineKey, purchase);
    if (h.previousAsked && !h.previousLinked) BWARN(23, "Previous year files not linked");
    if (h.rows.empty()) {
        BWARN(23, "No entry found:");
        return;
    }
    std::vector<std::string> rows;
    for (const OrderHistoryRow& r : h.rows)
        rows.push_back(DVIEW2({{0, r.number},
                               {11, itemName(r.item)},
                               {32, xb::strNum(r.qty, 11, 3)},
                               {44, xb::strNum(r.rate, 10, 2)},
                               {55, discountText(r)},
                               {63, body::amount12(r.amount)},
                               {76, dateText(r.date).substr(0, 5)}}));
    const std::string saved = xb::saveScreen(4, 0, 22, 79);
    BOX(4, 0, 22, 79);
    xb::dispOutAt(4, 2, std::string("Item ") + (purchase ? "receipt" : "despatch") + " history ");
    const size_t from = rows.size() > 16 ? rows.size() - 16 : 0;
    for (size_t i = from; i < rows.size(); ++i) xb::dispOutAt(5 + int(i - from), 1, xb::left(rows[i], 78));
    WARN(23, "Press any key to continue");
    xb::inkeyWait();
    xb::restScreen(4, 0, 22, 79, saved);
}

namespace {

xb::Value ovievProc(xb::Args& a) {
    OVIEW(a.text(0), a.count() > 1 && a.logic(1));
    return xb::Value();
}

const xb::ProcDef kOrderViewProcDefs[] = {
    {"OVIEW", ovievProc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kOrderViewProcs = kOrderViewProcDefs;

}  // namespace kx
