// The counter's retail sheet and its cash bill.
#include "sales/counter.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

#include "billing/charges.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/tables.h"
#include "core/workareas.h"
#include "masters/areas_kit.h"
#include "print/billprint.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "sales/completion.h"
#include "sales/driver.h"
#include "sales/header.h"
#include "sales/lines.h"
#include "sales/payments.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace {

double round2(double n) { return std::round(n * 100) / 100; }

// Stands retail on the row of key (its key order); false when there is none.
bool onRetailRow(const std::string& key) {
    // Leaves retail as the selected area whether or not the key is found, which moveRow and the
    // record calls after a seek rely on.
    xb::dbSelectArea(std::string_view("retail"));
    xb::dbSetOrder(1);
    return xb::dbSeek(Value::str(key), 0);
}

// Moves the current retail row's running quantity by qty; IQU1 becomes opening.
void moveRow(double qty, double opening) {
    // Works on the current row of the selected area; AMT comes from the row's own IPS and the new
    // IQU, e.g. IQU 2 and IPS 15.50 with qty 3 give IQU 5 and AMT 77.50.
    const double iqu = fnum("IQU") + qty;
    xb::fieldPut("IQU", Value::num(iqu, 3));
    xb::fieldPut("AMT", Value::num(round2(fnum("IPS") * iqu), 2));
    xb::fieldPut("IQU1", Value::num(opening, 3));
    // IQU1 is the quantity of the latest addition: add passes qty, and takeBack passes 0.
    xb::dbCommit();
}

// The bill in hand while the counter's cash bill is made: its work tables (every row, deleted ones
// too, so that each keeps its record number) and its variables, put back as they were.
class BillInHandAside {
public:
    // The names gathered are a fixed list, the bill's work variables, and "M" plus each field name
    // of btemp and tbill when those tables are in use.
    BillInHandAside() {
        std::vector<std::string> names = {"SBBN",   "XCW",   "CCH",    "FBBN",    "ITEMR",    "R_FBBN", "R_ITEMR",
                                          "AD_BAG", "FONCE", "B_ENT",  "INV_AMT", "T_AMT",    "TREC",   "F_GSTSYS",
                                          "ZNW0",   "PPRIT", "MSALER", "MSTOCK",  "MEPMTFLAG"};
        for (std::string_view v : rs::kBillWorkVars) names.emplace_back(v);
        areas::Keep keep;
        for (const char* t : {"btemp", "tbill"})
            if (xb::dbSelectArea(std::string_view(t)) && xb::used())
                for (int i = 1; i <= xb::fieldCount(); ++i) names.push_back("M" + xb::fieldName(i));
        // Only variables that exist at this point are copied, and the destructor writes back
        // exactly these.
        for (const std::string& n : names)
            if (const Value* v = xb::findMemvar(n)) vars_.emplace(n, *v);
        // Deleted rows are visited too, so each saved row keeps its place and its deleted mark.
        DeletedVisible show;
        for (const char* t : kWork) {
            // A work table held by no area is skipped and left out of tables_, so the destructor
            // does not touch it.
            if (!xb::areaOf(t)) continue;
            xb::dbSelectArea(std::string_view(t));
            Table& table = tables_[t];
            const int order = xb::indexOrd();
            // Natural order, so that appending the rows back in this order gives each one its
            // former record number.
            xb::dbSetOrder(0);
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
                Row r;
                r.deleted = xb::deleted();
                for (int i = 1; i <= xb::fieldCount(); ++i) r.values.push_back(xb::fieldGet(i));
                table.push_back(std::move(r));
            }
            xb::dbSetOrder(order);
            // The index order is restored, then the table is emptied, so the cash bill starts from
            // empty work tables.
            xb::dbZap();
        }
    }
    // Each saved table is emptied of the cash bill's rows, then refilled field by field in
    // position order, with the deleted mark put back on each row that had it.
    ~BillInHandAside() {
        areas::Keep keep;
        for (const auto& [t, rows] : tables_) {
            xb::dbSelectArea(std::string_view(t));
            xb::dbZap();
            for (const Row& r : rows) {
                xb::dbAppend();
                for (size_t i = 0; i < r.values.size(); ++i) xb::fieldPut(int(i + 1), r.values[i]);
                if (r.deleted) xb::dbDelete();
            }
            xb::dbCommit();
            xb::dbUnlock();
        }
        // A variable that still exists gets its old value back; one that is gone is made public
        // again with that value.
        for (const auto& [n, v] : vars_)
            if (Value* slot = xb::findMemvar(n))
                *slot = v;
            else
                xb::setPublic(n, v);
    }
    // Copying is refused because two copies would both restore the same tables and variables.
    BillInHandAside(const BillInHandAside&) = delete;
    BillInHandAside& operator=(const BillInHandAside&) = delete;

private:
    static constexpr const char* kWork[] = {"tbill", "nara3", "tpacking", "tbpaid2", "stemp"};
    struct Row {
        bool deleted = false;
        std::vector<Value> values;
    };
    using Table = std::vector<Row>;
    // Keyed by table alias; each alias's rows are kept in record order.
    std::map<std::string, Table> tables_;
    std::map<std::string, Value> vars_;
};

// Today, kept within the financial year (yyyymmdd).
std::string counterDate() {
    // Today as yyyymmdd, clamped between DATE1 and DATE2; each bound is read as a date when it is
    // a non-zero date, else as trimmed text, and an empty bound is ignored. Plain string
    // comparison works because every value is in yyyymmdd form.
    std::string d = xb::dateToDtos(xb::today());
    const Value& from = rs::DATE1.value();
    const Value& to = rs::DATE2.value();
    const std::string first = from.isDate() && from.j() != 0 ? xb::dateToDtos(from.j()) : xb::alltrim(from.s());
    const std::string last = to.isDate() && to.j() != 0 ? xb::dateToDtos(to.j()) : xb::alltrim(to.s());
    if (!first.empty() && d < first) d = first;
    if (!last.empty() && d > last) d = last;
    return d;
}

}  // namespace

std::string retailKey(std::string_view item, double rate) {
    char ied[32];
    // Rate in hundredths plus 10000000, printed 8 wide with no decimals: item "AB" at rate 12.5
    // gives "AB   10001250".
    std::snprintf(ied, sizeof ied, "%8.0f", 10000000 + std::round(rate * 100));
    return xb::padr(std::string(item), 5) + xb::right(ied, 8);
}

bool openRetailTable() {
    // An area already holding retail counts as open, and nothing is reopened.
    if (xb::areaOf("retail") != 0) return true;
    areas::Keep keep;
    const std::string folder = folders::xdi() + "\\";
    return openTable(0, folder + "retail", "retail", {folder + "retail"});
}

std::string counterCashParty() {
    areas::Keep keep;
    // No master table gives an empty party, which billRetailOpening refuses.
    if (!keep.select("master")) return {};
    SETORDER("MNE");
    // The loop checks the first character itself, so the scan stops at the first name not
    // beginning with "*".
    xb::dbSeek(Value::str("*"), 1);
    for (; !xb::eof() && xb::left(ftext("MNE"), 1) == "*"; xb::dbSkip())
        if (!xb::deleted()) return ftextTrim("MCE");
    return {};
}

void RetailOpening::add(const std::string& item, const std::string& name, double qty, double rate) {
    // A zero quantity or rate changes neither the table nor the opening.
    if (qty == 0 || rate == 0) return;
    const std::string key = retailKey(item, rate);
    bool appended = false;
    {
        areas::Keep keep;
        keep.keepAlias("retail");
        xb::dbSelectArea(std::string_view("retail"));
        // Under the table's lock no other node appends the same row meanwhile.
        FILELOCK();
        // A missing row gets its item, the rate part of the key, the name and the rate, and is
        // marked as made by this opening.
        if (!onRetailRow(key)) {
            ADDREC();
            xb::fieldPut("IIC", Value::str(xb::left(key, 5)));
            xb::fieldPut("IED", Value::str(key.substr(5)));
            xb::fieldPut("IIN", Value::str(name));
            xb::fieldPut("IPS", Value::num(rate, 3));
            appended = true;
        }
        // IQU1 is set to qty, so it shows this latest addition only.
        moveRow(qty, qty);
        UN_LOCK();
    }
    // Each line amount is rounded before it is added, e.g. qty 2 at 10.25 adds 20.50.
    total_ = round2(total_ + round2(qty * rate));
    // A second add of the same item and rate grows the first entry, and that entry keeps its
    // appended mark from the first add.
    for (RetailEntry& e : rows_)
        if (retailKey(e.item, e.rate) == key) {
            e.qty += qty;
            return;
        }
    rows_.push_back({item, name, rate, qty, appended});
}

void RetailOpening::takeBack(bool dropNewRows) {
    areas::Keep keep;
    keep.keepAlias("retail");
    for (const RetailEntry& e : rows_) {
        // Only a row made by this opening can be removed, and only under Ignore.
        const bool drop = dropNewRows && e.appended;
        xb::dbSelectArea(std::string_view("retail"));
        // A row that may go is changed under the table's lock: no other node adds to it meanwhile.
        if (drop) FILELOCK();
        if (onRetailRow(retailKey(e.item, e.rate))) {
            // A row that stays is changed under its record lock alone.
            if (!drop) RECLOCK();
            moveRow(-e.qty, 0);
            // A row is dropped only when its quantity is zero to three decimals; a row that
            // another node has added to keeps its quantity and stays.
            if (drop && std::abs(fnum("IQU")) < 0.0005) {
                xb::dbDelete();
                xb::dbCommit();
            }
        }
        // Releases whichever lock was taken, and is called even when the row was not found.
        UN_LOCK();
    }
    rows_.clear();
    total_ = 0;
}

bool billRetailOpening(RetailOpening& opening, const std::string& series, std::string& why, std::string* key) {
    why.clear();
    // The comma expression sets why and returns false.
    if (opening.empty()) return why = "No item entered", false;
    const std::string party = counterCashParty();
    if (party.empty()) return why = "Cash party (name beginning with *) not defined", false;
    std::string saved;
    {
        // The aside's scope ends before takeBack, so every early return inside it also puts the
        // bill in hand back.
        BillInHandAside aside;
        declareBillVariables(false);
        const std::string date = counterDate();
        // F_GSTSYS depends on whether the counter date falls after the fixed cutoff in the code.
        rs::F_GSTSYS.set(Value::str(date > "20170630" ? "1" : "0"));
        for (const auto& [name, value] : std::vector<std::pair<const char*, std::string>>{{"XCW", "N"},
                                                                                          {"MBDE", date},
                                                                                          {"MBTI", series},
                                                                                          {"MBSC", party},
                                                                                          {"MBCE", "1"},
                                                                                          {"MBTE", "0"},
                                                                                          {"MDOCTYPE", "0"},
                                                                                          {"MSTOCK", "0"},
                                                                                          {"MSECTION7", "0"}})
            xb::setPublic(name, Value::str(value));
        rs::MSALER.setPublic(Value::str(seriesType(series)));
        rs::MBNK.set(Value::num(0));
        rs::FONCE.set(Value::num(0));
        // Each entry becomes one line at the entry's rate, with zero discount.
        for (const RetailEntry& e : opening.rows()) {
            const bool added = addPickedLine(e.item, e.qty, "CREF", "", [&](const ItemFacts&) {
                line::MBPE.setPublic(Value::num(e.rate, 2));
                line::MBSD.setPublic(Value::num(0, 2));
                line::MBSD1.setPublic(Value::str("0"));
                line::MBIL.setPublic(Value::str("0"));
                line::MBGQ.setPublic(Value::str("0"));
            });
            // An item the masters lack, or one whose lots are given line by line (told as it is met).
            if (!added)
                return why = itemFacts(e.item).found ? "Lots to be given in the line of item :" + e.name
                                                     : "Not a valid item code:" + e.item,
                       false;
        }
        // The new bill's key is SBBN padded to 7 characters.
        const std::string k = xb::padr(rs::SBBN.text(), 7);
        OTHR1B(k, "3");
        recalculateBill("s", k);
        ECALC1();
        // The refusal is taken only from the second recalculation, which runs after ECALC1.
        why = recalculateBill("s", k).refusal;
        if (why.empty()) why = billFigureRefusal(false);
        if (why.empty()) why = billRefusal();
        // The first refusal found stops the save; a failed ETBILL with no refusal is reported as
        // "Bill not saved".
        if (!why.empty() || !ETBILL()) {
            if (why.empty()) why = "Bill not saved";
            return false;
        }
        // The key is read before the aside restores SBBN to the bill in hand's value.
        saved = xb::padr(rs::SBBN.text(), 7);
    }
    // Billed: the opening's quantities leave the sheet.
    opening.takeBack();
    if (key) *key = saved;
    return true;
}

namespace {

// The sheet box runs from row 3 to row 21, with listed rows 5 to 16, the total on row 17 and entry
// on rows 18 to 20.
constexpr int kTop = 3, kBottom = 21, kFirstRowCounter = kTop + 2, kLastRow = kBottom - 5, kEntryRow = kBottom - 3;

// The rows of this opening, the latest at the foot, and its total.
void showOpening(const RetailOpening& o) {
    const auto& rows = o.rows();
    const size_t room = size_t(kLastRow - kFirstRowCounter + 1);
    // Only the latest 12 rows fit; with 15 rows, from is 3, so rows 3 to 14 are shown.
    const size_t from = rows.size() > room ? rows.size() - room : 0;
    // All listed rows are blanked first so that no earlier text remains.
    for (int r = kFirstRowCounter; r <= kLastRow; ++r) xb::dispOutAt(r, 2, std::string(76, ' '));
    int r = kFirstRowCounter;
    for (size_t i = from; i < rows.size(); ++i, ++r) {
        const RetailEntry& e = rows[i];
        xb::dispOutAt(r, 2,
                      xb::padr(e.item, 6) + xb::padr(xb::left(e.name, 30), 31) + MAKESTR(e.qty, 12, 3) + " " +
                          MAKESTR(e.rate, 10, 2) + " " + MAKESTR(round2(e.qty * e.rate), 13, 2));
    }
    xb::dispOutAt(kLastRow + 1, 2, xb::padr("Total", 61) + MAKESTR(o.total(), 13, 2));
}

// One row of entry; false when the item was left (Esc): the sheet is being left.
bool enterRow(RetailOpening& o) {
    for (int r = kEntryRow; r <= kEntryRow + 2; ++r) xb::dispOutAt(r, 2, std::string(76, ' '));
    std::string code;
    for (;;) {
        const kit::Step s =
            kit::askCode(kEntryRow, "Item", "Enter Item code or search letters", "product", "I", code, 5);
        // Esc at the item code leaves the sheet; any other step that is not Next asks for the code
        // again.
        if (s == kit::kBack) return false;
        if (s != kit::kNext) continue;
        const ItemFacts it = itemFacts(xb::upper(code));
        if (!it.found) {
            kit::refuse("Not a valid item code:" + code);
            continue;
        }
        xb::dispOutAt(kEntryRow, kit::kField + 7, xb::padr(xb::left(it.name, 30), 30));
        // The rate starts at the item's first price.
        double qty = 0, rate = it.prices[0];
        bool back = false;
        // Esc at the quantity or the rate drops this row only, and the sheet stays open.
        if (!kit::askNumber(kEntryRow + 1, "Quantity", "Enter quantity in " + xb::alltrim(it.unit), qty, "99999999.999",
                            back))
            return true;
        for (;;) {
            if (!kit::askNumber(kEntryRow + 2, "Rate", "Enter Rate in Rs. per unit qty", rate, "9999999.99", back))
                return true;
            // A rate of 0 passes here, but add then ignores the row, as it does a zero quantity.
            if (rate >= 0) break;
            BWARN(23, " Invalid Rate");
        }
        o.add(it.code, it.name, qty, rate);
        return true;
    }
}

// Prints the opening as a cash bill: the series, the bill, the cash received and its output choice.
// False when it was not billed (the opening stays).
bool printOpening(RetailOpening& o) {
    const std::string date = counterDate();
    // The suggested series is the first character of the trimmed Z_BIL, or "A" when Z_BIL is
    // empty.
    std::string series = xb::left(xb::alltrim(rs::Z_BIL.text()) + "A", 1);
    for (;;) {
        bool back = false;
        if (!kit::askText(kEntryRow, "Series", "Press <F1> for Bill/challan book code list", series, 1, back))
            return false;
        series = xb::upper(xb::alltrim(series));
        // Each series given is checked for the counter date and then for the series itself, until
        // one passes or Esc is pressed.
        std::string why = newBillRefusal(date);
        if (why.empty()) why = seriesRefusal(series, "0");
        if (why.empty()) break;
        BWARN(23, why);
    }
    // The total is read before billing because takeBack sets it to zero.
    const double total = o.total();
    std::string why, key;
    WARN(23, "Please wait !");
    if (!billRetailOpening(o, series, why, &key)) {
        BWARN(23, why);
        return false;
    }
    areas::Keep keep;
    xb::dbSelectArea(std::string_view("btemp"));
    SETORDER("BBN");
    // A saved bill not found in btemp is still reported as billed, but no cash is taken and
    // nothing is printed.
    if (!xb::dbSeek(Value::str(key), 0)) return true;
    // The cash asked for is the bill's BTOT, or the opening's total when BTOT is 0.
    takeCash("Cash received:", fnum("BTOT") != 0 ? fnum("BTOT") : total);
    BILLPRNT();
    return true;
}

}  // namespace

void R_SHEET() {
    if (!openRetailTable()) return void(BWARN(23, "Unable to open retail"));
    const std::string screen = xb::saveScreen();
    BOX(kTop, 1, kBottom, 78);
    xb::dispOutAt(kTop, 30, " Retail sheet ");
    xb::dispOutAt(kTop + 1, 2, "Code  Item                                   Quantity       Rate        Amount");
    RetailOpening o;
    for (;;) {
        showOpening(o);
        // Rows are entered until Esc at the item code.
        if (enterRow(o)) continue;
        const int c = chooseOption(kEntryRow, 60, "Pickup option for retail sheet,To select= &e ",
                                   {"Save ", "Print", "Ignore"}, 1);
        // Save leaves the opening's quantities on the sheet.
        if (c == 1) break;
        if (c == 2) {
            // An empty opening, or one billed, closes the sheet; a failed bill returns to entry
            // with the opening kept.
            if (o.empty() || printOpening(o)) break;
            continue;
        }
        // Any other answer is taken as Ignore: the opening's quantities are removed, and so are
        // the rows it made that are now empty.
        o.takeBack(true);
        break;
    }
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
}

bool I_WIND0() {
    if (!openRetailTable()) return false;
    std::vector<RetailEntry> rows;
    {
        areas::Keep keep;
        keep.keepAlias("retail");
        xb::dbSelectArea(std::string_view("retail"));
        xb::dbSetOrder(1);
        // Rows are read in key order (item, then rate); deleted rows and rows with zero quantity
        // are skipped.
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && fnum("IQU") != 0)
                rows.push_back({ftextTrim("IIC"), ftextTrim("IIN"), fnum("IPS"), fnum("IQU")});
    }
    // Every row is tried even after one fails, and a single added line makes the result true.
    bool added = false;
    for (const RetailEntry& e : rows)
        added |= addPickedLine(e.item, e.qty, "CREF", "", [&](const ItemFacts&) {
            line::MBPE.setPublic(Value::num(e.rate, 2));
            line::MBSD.setPublic(Value::num(0, 2));
            line::MBSD1.setPublic(Value::str("0"));
        });
    if (!added) BWARN(23, "No item in retail sheet");
    return added;
}

namespace {

const xb::ProcDef kCounterProcDefs[] = {
    {"R_SHEET", xb::adapt<R_SHEET>, xb::PROC_NOT_FROM_TEXT},
    {"I_WIND0", [](xb::Args&) { return Value::logic(I_WIND0()); }, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kCounterProcs = kCounterProcDefs;

}  // namespace kx
