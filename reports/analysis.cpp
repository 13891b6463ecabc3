// The Format-1 statements of the sales and purchase analysis and the analysis menu.
#include "reports/analysis.h"

#include <functional>
#include <map>

#include "core/dates_text.h"
#include "core/fields.h"
#include "core/formulas_areas.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "print/heading.h"
#include "print/output.h"
#include "reports/analysis_crosstab.h"
#include "reports/analysis_stock.h"
#include "reports/analysis_work.h"
#include "reports/balance_dialog.h"
#include "reports/register_vars.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "sales/schemes.h"
#include "ui/steps.h"
#include "ui/ui.h"

namespace kx::analysis {

using areas::Keep;
using areas::OpenIfNeeded;
using reg::setVar;
using reg::slashed;
using steps::Step;
using xb::Value;

namespace {

// Only the first letter of MVL counts, with blanks and case ignored. "K" makes the PRODUCT table
// open with the kiic index instead of xiic.
bool editionK() { return xb::upper(xb::left(xb::alltrim(rs::MVL.text()), 1)) == "K"; }

// A bill header is read once so that its lines can be walked after the header loop. key finds the
// lines, number is the bill number as printed, and cash holds whether BCE is "1".
struct Bill {
    std::string key, date, party, area, number;
    bool cash = false;
};

// The bills of the period whose party the statement takes, in date order.
std::vector<Bill> billsOf(const Request& r) {
    std::vector<Bill> bills;
    const bool byDealer = r.statement == Statement::DealerProduct || r.statement == Statement::DealerProducts;
    // The callback reads BDE, BSC and BCE without selecting a table, so it depends on the header
    // of the given key being the current record.
    eachBill(r.purchase ? "PBTEMP" : "BTEMP", r.from, r.to, [&](const std::string& key) {
        const std::string date = ftextRtrim("BDE");
        // Progress is shown for every bill, including the bills the filters below then drop.
        WARN(23, "Processing Date:" + slashed(date));
        Bill b{key, date, ftextTrim("BSC"), {}, billNumber(r.purchase, key), ftext("BCE") == "1"};
        // The party code is padded to five characters, the width used for every master look-up
        // here. A party missing from MASTER gets an empty area.
        b.area = xb::alltrim(seekText("MASTER", xb::padr(b.party, 5), "CA3"));
        // The dealer statements keep only the chosen dealer's bills, and Area/Product(s) keeps
        // only the chosen area's bills. Every other statement keeps all the bills of the period.
        if (byDealer && b.party != r.dealer) return;
        if (r.statement == Statement::AreaProducts && b.area != r.area) return;
        bills.push_back(b);
    });
    return bills;
}

// These three statements are each about one product (or one group). Their lines are filtered by
// r.item instead of making a row per product.
bool byItem(Statement s) {
    return s == Statement::DealerProduct || s == Statement::ProductDealers || s == Statement::ProductAreas;
}

bool grouped(const Request& r) { return r.products == Products::Group; }

// The name of a product group: a stock group's from its list, else (edition K's groups) the code.
std::string groupName(const std::string& code) {
    // nameOf gives "" for a code it cannot name. Edition K's group codes then show trimmed as they
    // are.
    const std::string name = nameOf(CodeKind::Group, code);
    return name.empty() ? xb::alltrim(code) : name;
}

// The group of an item by the request's field, read once an item.
class Groups {
public:
    // Only the field name is kept from the request. The cache starts empty.
    explicit Groups(const Request& r) : field_(r.groupField) {}
    const std::string& of(const std::string& item) {
        auto it = groups_.find(item);
        if (it != groups_.end()) return it->second;
        // A missing item is cached as five blanks, so it is sought only once. The value is padded
        // to five characters so that the group can serve as a fixed-width key prefix.
        return groups_.emplace(item, xb::padr(seekText("PRODUCT", xb::padr(item, 5), field_), 5)).first->second;
    }

private:
    std::string field_;
    std::map<std::string, std::string> groups_;
};

// The key and the text of the row a line of the bill adds to.
std::pair<std::string, std::string> rowOf(const Request& r, const Bill& b, const std::string& item, Groups& groups) {
    // The first six characters of the "yyyymmdd" date give the month, for example "20260415" gives
    // "202604".
    const std::string month = b.date.substr(0, 6);
    switch (r.statement) {
    case Statement::DealerProduct:
        if (r.monthWise) return {month, monthText(month)};
        // The date comes before the bill key, so the bills sort by date and two bills of one date
        // stay apart.
        return {b.date + b.key, "Bill no." + b.number + " Dated:" + slashed(b.date)};
    case Statement::DealerProducts:
    case Statement::AreaProducts:
        // By group: the products of each group together.
        return {(grouped(r) ? groups.of(item) : std::string()) + item, nameOf(CodeKind::Item, item)};
    case Statement::ProductDealers:
        if (r.monthWise)
            return {xb::padr(b.party, 5) + month, nameOf(CodeKind::Account, b.party) + " " + monthText(month)};
        return {b.party, nameOf(CodeKind::Account, b.party)};
    case Statement::ProductAreas:
        // Product/Area(s) falls out of the switch to the area row below.
        break;
    }
    return {b.area, nameOf(CodeKind::Area, b.area)};
}

}  // namespace

std::string monthText(const std::string& yyyymm) {
    // For example "202604" gives month 4 and year "26", so the text is monthName(4) followed by
    // "'26". Text shorter than six characters gives month 0.
    const int month = yyyymm.size() >= 6 ? std::stoi(yyyymm.substr(4, 2)) : 0;
    return xb::monthName(month) + "'" + (yyyymm.size() >= 4 ? yyyymm.substr(2, 2) : std::string());
}

std::vector<Row> gather(const Request& r) {
    // These tables are the ones read by nameOf, seekText and the bill loops below. The product
    // index follows the edition.
    OpenIfNeeded m("MASTER", "mce"), p("PRODUCT", editionK() ? "kiic" : "xiic"), a("AREA", "ace");
    OpenIfNeeded h(r.purchase ? "PBTEMP" : "BTEMP", r.purchase ? "pbde" : "bde"),
        l(r.purchase ? "PBILLS" : "BILLS", r.purchase ? "pbbn" : "bbn");
    const std::vector<Bill> bills = billsOf(r);
    // The std::map keeps the rows in key order. That gives the order promised for the output and
    // the adjacency withTotals needs.
    std::map<std::string, Row> rows;
    // Lines with the same key add into one row. The text is set again on each line, but one key
    // always comes with the same text. Only cash bills add to cash.
    auto add = [&](const std::string& key, const std::string& text, double qty, double value, bool cash) {
        Row& row = rows[key];
        row.key = key;
        row.text = text;
        row.qty += qty;
        row.value += value;
        if (cash) row.cash += value;
    };
    // Scheme rows are used only by the statements that are not about one product.
    if (r.products == Products::Scheme && !byItem(r.statement) && r.purchase) {
        // A row a scheme: the scheme lines each purchase bill earns (purchases keep none).
        for (const Bill& b : bills)
            for (const SchemeCredit& c : purchaseCredits(b.key)) add(c.name, c.name, c.qty, c.amount, b.cash);
    } else if (r.products == Products::Scheme && !byItem(r.statement)) {
        // A row a scheme: the scheme lines of the bills.
        OpenIfNeeded c("CBILLS", "cbbn");
        const BillLines schemeLines("CBILLS", "BBN");
        for (const Bill& b : bills)
            schemeLines.each(b.key, [&] {
                const std::string name = ftextTrim("SCHN");
                add(name, name, fnum("SCHQ"), fnum("SCHA"), b.cash);
            });
    } else {
        Groups groups(r);
        const BillLines billLines(r.purchase ? "PBILLS" : "BILLS");
        for (const Bill& b : bills)
            billLines.each(b.key, [&] {
                const std::string item = ftextTrim("BIC");
                // The statements of one product take its lines, or the lines of the group's items.
                if (byItem(r.statement) && (grouped(r) ? xb::alltrim(groups.of(item)) : item) != r.item) return;
                const auto [key, text] = rowOf(r, b, item, groups);
                add(key, text, fnum("BQY"), fnum("BAT"), b.cash);
            });
    }
    std::vector<Row> out;
    Keep keep;
    // When vcash cannot be opened the result is empty, and statement then reports that no entry
    // was found.
    if (!openVcash("PART1")) return out;
    for (auto& [key, row] : rows) {
        // The rows are rounded before they are written, so vcash and the returned rows carry the
        // same two-decimal values.
        row.value = areas::round(row.value, 2);
        row.cash = areas::round(row.cash, 2);
        vcashRow({{"PART", Value::str(row.text)},
                  {"PART1", Value::str(key)},
                  {"CRAT", Value::num(row.qty, 3)},
                  {"DRAT", Value::num(row.value, 2)},
                  {"QU3", Value::num(row.cash, 2)},
                  {"QU", Value::num(row.qty, 3)}});
        out.push_back(row);
    }
    // The vcash rows are committed once after all of them are written.
    xb::dbCommit();
    return out;
}

std::vector<Row> withTotals(const Request& r, const std::vector<Row>& rows) {
    // Only these two cases get subtotal rows. Every other request returns its rows unchanged.
    const bool dealers = r.monthWise && r.statement == Statement::ProductDealers;
    const bool groups = grouped(r) && !byItem(r.statement);
    if (!dealers && !groups) return rows;
    std::vector<Row> out;
    Row total;
    for (size_t i = 0; i < rows.size(); ++i) {
        out.push_back(rows[i]);
        // The first five characters of a key are the dealer code (month-wise) or the group, as
        // rowOf builds them.
        const std::string head = rows[i].key.substr(0, 5);
        total.qty += rows[i].qty;
        total.value += rows[i].value;
        total.cash += rows[i].cash;
        // A total is added after each row whose successor has a different head, and after the last
        // row. For keys "A1   202604", "A1   202605" and "B2   202604", totals follow the second
        // row and the third row.
        if (i + 1 < rows.size() && rows[i + 1].key.substr(0, 5) == head) continue;
        total.key = head;
        total.text = (dealers ? nameOf(CodeKind::Account, head) : groupName(head)) + "  (Total)";
        total.total = true;
        out.push_back(total);
        // The running total is reset so that each head's total covers only its own rows.
        total = Row{};
    }
    return out;
}

namespace {

// The leading blanks indent the grand total in the first column.
const char* kGrandTotal = "     Grand Total";

// The name of the product the statement is of: the item's, or the group's.
std::string productName(const Request& r) { return grouped(r) ? groupName(r.item) : nameOf(CodeKind::Item, r.item); }

// The heading lines and the first column's title of the statement.
void headings(const Request& r) {
    // The period text goes into hd2 for some statements and is appended to the product heading for
    // the others.
    const std::string period = " w.e.f." + slashed(r.from) + " to " + slashed(r.to);
    std::string hd1, hd2, first;
    const std::string product = "Product:" + productName(r) + period;
    switch (r.statement) {
    case Statement::DealerProduct:
        hd1 = "Dealer:" + nameOf(CodeKind::Account, r.dealer);
        hd2 = product;
        first = r.monthWise ? "Month Name" : "Bill Particulars";
        break;
    case Statement::DealerProducts:
        hd1 = "Dealer:" + nameOf(CodeKind::Account, r.dealer);
        hd2 = period;
        first = "Product name";
        break;
    case Statement::AreaProducts:
        hd1 = "Area:" + nameOf(CodeKind::Area, r.area);
        hd2 = period;
        first = "Product name";
        break;
    // Product/Dealer(s) and Product/Area(s) leave hd2 empty, since their single heading line
    // already carries the period.
    case Statement::ProductDealers:
        hd1 = product;
        first = r.monthWise ? "Month Name" : "Dealer's name";
        break;
    case Statement::ProductAreas:
        hd1 = product;
        first = "Area name";
        break;
    }
    // The layouts read these memory variables: HD1 and HD2 for the headings, C1 for the first
    // column's title, CT and CC for the total columns.
    setVar("HD1", hd1);
    setVar("HD2", hd2);
    setVar("C1", first);
    setVar("CT", r.purchase ? "Total Pur." : "Total Sale");
    setVar("CC", r.purchase ? "Cash Pur." : "Cash Sale");
}

// These set the detail variables P1 to P4 of the layouts. The quantity is 9 wide with 1 decimal,
// the value 11 wide with 2, and the cash 12 wide with 2.
void values(const std::string& text, double qty, double value, double cash) {
    setVar("P1", text);
    setVar("P2", MAKESTR(qty, 9, 1));
    setVar("P3", MAKESTR(value, 11, 2));
    setVar("P4", MAKESTR(cash, 12, 2));
}

}  // namespace

void print(const Request& r, const std::vector<Row>& rows, const std::string& file) {
    // "1m" selects the month-wise layouts h1m, d1m and f1m; "11" selects h11, d11 and f11.
    const std::string suffix = r.monthWise ? "1m" : "11";
    headings(r);
    double qty = 0, value = 0, cash = 0;
    const std::vector<Row> lines = withTotals(r, rows);
    // The row callback fills P1 to P4 for each printed line. The footer callback fills them with
    // the grand total.
    printPages(
        file, {"h" + suffix, "d" + suffix, "f" + suffix, "contd."}, lines.size(),
        [&](size_t i) {
            const Row& row = lines[i];
            values(row.text, row.qty, row.value, row.cash);
            // Total rows are printed but not added, so each line counts only once in the grand
            // total.
            if (row.total) return;
            qty += row.qty;
            value += row.value;
            cash += row.cash;
        },
        [&] { values(kGrandTotal, qty, value, cash); });
}

namespace {

// output holds 0 for printer, 1 for disk and 2 for view. The dates stay as values for the date
// fields until ask converts them.
struct Dialog {
    Value from, to;
    int output = 0;
};

// kL is the column of the labels and kA the column of the answers.
constexpr int kL = 22, kA = 40;

// Only Dealer/Product and Product/Dealer(s) ask this question. Any key other than M or Esc gives
// the bill-wise details.
Step askMonthWise(Request& r) {
    if (r.statement != Statement::DealerProduct && r.statement != Statement::ProductDealers) return Step::Skip;
    const std::string key = BWARN(23, "Press <M> for Monthwise summary, Any key for billwise details");
    if (key == std::string(1, char(xb::K_ESC))) return Step::Back;
    r.monthWise = xb::upper(key) == "M";
    return Step::Next;
}

Step askOutput(const Request& r, Dialog& d) {
    for (;;) {
        const Step s = steps::choose(11, kL, kA, "Output?:", "Pickup output,To select= " + rs::E.text(),
                                     {"PRINTER", "DISK   ", "VIEW"}, d.output);
        if (s != Step::Next) return s;
        // A month-wise statement can only be printed, so disk and view are refused and the choice
        // is asked again.
        if (r.monthWise && d.output != 0) {
            BWARN(23, "Only print option availlable:" + rs::GM.text());
            continue;
        }
        return Step::Next;
    }
}

// Edition K (and T) takes each statement's products one by one or by one of two product groups;
// edition A's Dealer/Product(s) and Area/Product(s) by group or scheme too in client type "u".
Step askProducts(Request& r, int& choice) {
    const std::string edition = xb::upper(xb::left(xb::alltrim(rs::MVL.text()), 1));
    const bool k = edition == "K" || edition == "T";
    const bool a = edition == "A" && rs::MVLX1.text() == "u" &&
                   (r.statement == Statement::DealerProducts || r.statement == Statement::AreaProducts);
    if (!k && !a) return Step::Skip;
    const Step s = steps::choose(15, kL, kA, "Products:", "To select= " + rs::E.text(),
                                 k ? std::vector<std::string>{"Individual     ", "Product-group-2", "Product-group-1"}
                                   : std::vector<std::string>{"Individual", "Group-wise", "Scheme-wise"},
                                 choice);
    // Choice 0 is Individual. Choice 2 means Scheme only in edition A; every other choice is
    // Group.
    r.products = choice == 0 ? Products::Individual : a && choice == 2 ? Products::Scheme : Products::Group;
    // Edition K's choice 1 reads IIG and its choice 2 reads IIG1. Edition A always reads IGP3. The
    // field is set even for Individual, where it goes unused.
    r.groupField = k ? (choice == 1 ? "IIG" : "IIG1") : "IGP3";
    return s;
}

// The code of the first live item whose field holds the text (blanks and case aside), "" when
// none does.
std::string itemWith(const std::string& field, const std::string& text) {
    Keep keep;
    if (!keep.select("PRODUCT")) return {};
    // Order 0 walks the records in their stored order, so "first" means the first record that
    // matches. Deleted records are passed over.
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && xb::upper(ftextTrim(field)) == text) return ftextTrim("IIC");
    return {};
}

// A text asked at row 14 (its prompt on row 23, v holding it) until some item has it in field;
// upper case, blanks aside. The text taken, "" after Esc.
std::string askItemText(const std::string& prompt, const std::string& refusal, const std::string& field, Value& v) {
    OpenIfNeeded p("PRODUCT", editionK() ? "kiic" : "xiic");
    for (;;) {
        WARN(23, prompt);
        GetsField f;
        f.row = 14;
        f.col = kA;
        GETS(v, f);
        // Esc and a step back both give "", which the callers treat as going back.
        if (f.esc || f.back) return {};
        const std::string text = xb::upper(xb::alltrim(v.isStr() ? v.s() : std::string()));
        // A blank text is refused, as is a text that no live item carries in the field.
        if (!text.empty() && !itemWith(field, text).empty()) return text;
        BWARN(23, refusal + rs::GM.text());
    }
}

// Client type "E" names the product by its part number.
Step askPart(Request& r) {
    xb::dispOutAt(14, kL, "Part:");
    // The field starts with the current item's part number, or with blanks when the item has none.
    Value v = Value::str(xb::padr(seekText("PRODUCT", xb::padr(r.item, 5), "PDCODE"), 20));
    const std::string part = askItemText("Enter part no. up to 20 letters", " Part no. not found", "PDCODE", v);
    if (part.empty()) return Step::Back;
    // The part number is mapped back to the code of the first item that carries it.
    r.item = itemWith("PDCODE", part);
    xb::dispOutAt(14, kA, xb::padr(xb::left(part + ":" + nameOf(CodeKind::Item, r.item), 30), 30));
    return Step::Next;
}

// The product group of the statements of one product: edition A's stock groups from their list;
// edition K's groups as its items carry them.
Step askGroup(Request& r) {
    xb::dispOutAt(14, kL, "Group:");
    const std::string prompt = "Enter product group code or search letters", refusal = "Not a valid group code:";
    // IGP3 is edition A's field, whose groups have their own code list. Edition K's group must be
    // found on some item's IIG or IIG1.
    if (r.groupField == "IGP3") {
        if (!askCode(CodeKind::Group, 14, kA, prompt, refusal, r.item)) return Step::Back;
    } else {
        Value v = Value::str(xb::padr(r.item, 5));
        const std::string code = askItemText(prompt, refusal, r.groupField, v);
        if (code.empty()) return Step::Back;
        r.item = code;
    }
    xb::dispOutAt(14, kA, xb::padr(xb::left(r.item + ":" + groupName(r.item), 30), 30));
    return Step::Next;
}

Step askCodes(Request& r) {
    const Statement s = r.statement;
    if (s == Statement::DealerProduct || s == Statement::DealerProducts) {
        xb::dispOutAt(13, kL, "Dealer:");
        if (!askCode(CodeKind::Account, 13, kA, "Enter Customer/Supplier code or search letters",
                     "Not a valid customer code:", r.dealer))
            return Step::Back;
        xb::dispOutAt(13, kA, xb::padr(xb::left(r.dealer + ":" + nameOf(CodeKind::Account, r.dealer), 30), 30));
    }
    // Grouping comes before the part number, so client type "E" still asks for a group when the
    // products are group-wise.
    if (byItem(s) && grouped(r)) {
        if (askGroup(r) == Step::Back) return Step::Back;
    } else if (byItem(s) && rs::MVLX.text() == "E") {
        if (askPart(r) == Step::Back) return Step::Back;
    } else if (byItem(s)) {
        xb::dispOutAt(14, kL, "Product:");
        if (!askCode(CodeKind::Item, 14, kA, "Enter product code  or search letters", "Not a valid Item code:", r.item))
            return Step::Back;
        xb::dispOutAt(14, kA, xb::padr(xb::left(r.item + ":" + nameOf(CodeKind::Item, r.item), 30), 30));
    }
    if (s == Statement::AreaProducts) {
        xb::dispOutAt(13, kL, "AREA:");
        if (!askCode(CodeKind::Area, 13, kA, "Enter Area code or search letters", " Such Area does not exists", r.area))
            return Step::Back;
        xb::dispOutAt(13, kA, xb::padr(xb::left(r.area + ":" + nameOf(CodeKind::Area, r.area), 30), 30));
    }
    return Step::Next;
}

bool ask(Request& r, Dialog& d) {
    // The period starts as DATE1 to DATE2.
    d.from = rs::DATE1.value();
    d.to = rs::DATE2.value();
    BOX(8, 20, 16, 75);
    std::vector<std::function<Step()>> s;
    // The product choice is captured by reference, so returning to that step shows the earlier
    // answer.
    int products = 0;
    s.push_back([&] { return askMonthWise(r); });
    s.push_back([&] { return askProducts(r, products); });
    s.push_back([&] {
        return askPeriod(9, kL, kA,
                         {"Start Date", "Last Date", "Enter starting date of REPORT", "Enter ending date of REPORT",
                          "Starting date exceeds ending date:"},
                         true, d.from, d.to);
    });
    s.push_back([&] { return askOutput(r, d); });
    s.push_back([&] {
        const std::string key = BWARN(23, "Press <Y> to analyse purchases,any key to sales");
        if (key == std::string(1, char(xb::K_ESC))) return Step::Back;
        r.purchase = xb::upper(key) == "Y";
        xb::dispOutAt(12, kL, r.purchase ? "Purchases" : "Sales    ");
        return Step::Next;
    });
    s.push_back([&] { return askCodes(r); });
    // When the step run gives false, the dialog was left and nothing is gathered.
    if (!steps::run(s)) return false;
    // The dates are converted to "yyyymmdd" only after every step is done.
    r.from = balance_dialog::ymdOf(d.from);
    r.to = balance_dialog::ymdOf(d.to);
    return true;
}

void view(const Request& r, const std::vector<Row>& rows) {
    std::vector<ViewRow> lines;
    double qty = 0, value = 0, cash = 0;
    // The grand total is built as in print: the subtotal rows are shown but are not added.
    for (const Row& row : withTotals(r, rows)) {
        lines.push_back({row.text, row.qty, row.value, row.cash});
        if (row.total) continue;
        qty += row.qty;
        value += row.value;
        cash += row.cash;
    }
    lines.push_back({kGrandTotal, qty, value, cash});
    headings(r);
    analysis::view(lines, "a", xb::Var("HD1").text() + " " + xb::alltrim(xb::Var("HD2").text()), 1, 2, 2);
}

// One Format-1 statement, from its dialog to its output.
void statement(Statement st) {
    Request r;
    r.statement = st;
    Dialog d;
    if (!ask(r, d)) return;
    std::string file;
    // Only disk output asks for a file. An empty file name means the printer.
    if (d.output == 1 && !askFile(file, "ANALYSIS")) return;
    const std::vector<Row> rows = gather(r);
    if (rows.empty()) {
        BWARN(23, "No entry found" + rs::GM.text());
        return;
    }
    // View output skips printing entirely.
    if (d.output == 2) return view(r, rows);
    WARN(23, file.empty() ? "Printing in progress press <P> to stop print" : "Processing ");
    print(r, rows, file);
    // A disk file is shown after it is written.
    if (!file.empty()) DVIEW(file);
}

// The sixth row of the Format-1 menu for the client type, "" when there is none.
std::string sixthRow() {
    // The check for "V" comes first, so client type V always gets the godown/area row even when
    // MFCODE is "2".
    if (rs::MVLX.text() == "V") return "Godown/Area stmt.";
    const std::string mvlx = rs::MVLX.text();
    if (mvlx == "k" || mvlx == "I" || rs::MFCODE.text() == "2") return "Stock/Sales stmt.";
    return {};
}

void format1() {
    std::vector<std::string> rows = {"Dealer/Product", "Dealer/Product(s)", "Area/Product(s)", "Product/Dealer(s)",
                                     "Product/Area(s)"};
    if (const std::string sixth = sixthRow(); !sixth.empty()) rows.push_back(sixth);
    Value menu = Value::array();
    for (size_t i = 0; i < rows.size(); ++i)
        menu.a().items.push_back(Value::str(std::to_string(6 + i) + "|31|" + xb::padr(rows[i], 18) + "|"));
    BOX(5, 30, 7 + int(rows.size()), 50);
    xb::dispOutAt(5, 32, "Select Choice");
    const int choice = MENUCH(menu, 1, false);
    if (choice == 0) return;
    // Row six is the stock statement. Choices 1 to 5 map directly to Statement, whose values start
    // at 1.
    if (choice == 6) return stockStatement(rows[5] == "Godown/Area stmt.");
    statement(Statement(choice));
}

}  // namespace

void MRPRG19() {
    // The screen is saved before the menu and restored after either format, however that format
    // ends.
    const std::string screen = xb::saveScreen();
    Value menu = Value::array();
    menu.a().items.push_back(Value::str("3|31|Format-1|"));
    menu.a().items.push_back(Value::str("4|31|Format-2|"));
    BOX(2, 30, 5, 45);
    const int choice = MENUCH(menu, 1, false);
    if (choice == 1) format1();
    if (choice == 2) {
        crosstab::MRPRG25();
    }
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
}

namespace {
// MRPRG19 is the only procedure in this table.
const xb::ProcDef kAnalysisProcDefs[] = {
    {"MRPRG19", xb::adapt<MRPRG19>, xb::PROC_NOT_FROM_TEXT},
};
}  // namespace

const xb::ProcTable kAnalysisProcs = kAnalysisProcDefs;

}  // namespace kx::analysis
