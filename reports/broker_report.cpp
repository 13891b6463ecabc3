// The broker reports: the dialog, the gathering into vcash and the built-in layouts; the numbered
// formats print through the bodies of broker.cpp.
#include "reports/broker_report.h"

#include <functional>
#include <map>
#include <vector>

#include "core/dates_text.h"
#include "core/fields.h"
#include "core/formulas_areas.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "print/format.h"
#include "print/heading.h"
#include "print/output.h"
#include "reports/analysis_work.h"
#include "reports/balance_dialog.h"
#include "reports/engine.h"
#include "reports/register_vars.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/term/screen.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/steps.h"
#include "ui/ui.h"

namespace kx::broker {

using areas::Keep;
using areas::OpenIfNeeded;
using reg::lookUp;
using reg::setVar;
using reg::slashed;
using steps::Step;
using xb::Value;

namespace {

bool editionKBrokerReport() { return xb::upper(xb::left(xb::alltrim(rs::MVL.text()), 1)) == "K"; }
const char* itemIndexBrokerReport() { return editionKBrokerReport() ? "kiic" : "xiic"; }
// Kinds 0 and 1 are about one broker and kinds 2 and 3 about one item. billRows picks kinds 1 and
// 3, which give one row per bill; the others give one row per item or per broker.
bool byBroker(Kind k) { return k == Kind::DalalItems || k == Kind::DalalBills; }
bool billRows(Kind k) { return k == Kind::DalalBills || k == Kind::ItemBills; }

std::string name(const char* alias, const std::string& code, const char* field) {
    return xb::alltrim(lookUp(alias, code, field));
}

// A totals row: five letters of the name and the code.
std::string totalsKey(const std::string& nameText, const std::string& code) {
    // Five name letters come first, so the map and then vcash run in name order. For example,
    // "Rameshwar" and "H01" give "RamesH01  ".
    return xb::padr(xb::left(nameText, 5), 5) + xb::padr(code, 5);
}

// part is the text shown, or the totals key. vtr is "s" or "x" plus the bill key, and iic is the
// bill's broker. amount and qty are summed over BAT and BQY, and bags over BED. billBags is the
// bill's BAG, and firstLine is the record of the first line counted.
struct Row {
    std::string part, vtr, iic;
    double amount = 0, qty = 0, bags = 0, billBags = 0;
    uint32_t firstLine = 0;
};

struct Bill {
    std::string key, broker, text;
    double bags = 0;
};

// The text of the bill header the selected area stands on.
std::string billText(bool purchase, const std::string& key) {
    // Sales show the bill number and BDE date; purchases show the purchase bill number and the
    // BNK1 date. Both end with the party's MNE and CA2.
    const std::string party = ftextTrim("BSC");
    const std::string who = name("MASTER", party, "MNE") + "," + name("MASTER", party, "CA2");
    if (!purchase) return "Bill:" + GETBNO(key) + ":" + slashed(ftextTrim("BDE")) + "::" + who;
    return analysis::billNumber(true, key) + "::" + slashed(ftextTrim("BNK1")) + "::" + who;
}

// The bills of the period whose broker the request takes, in date order.
std::vector<Bill> billsOf(const Request& r) {
    std::vector<Bill> bills;
    // Broker kinds keep only the bills whose broker is the requested code. Item kinds keep every
    // bill that has a broker, and gather later drops the lines of other items.
    analysis::eachBill(r.purchase ? "PBTEMP" : "BTEMP", r.from, r.to, [&](const std::string& key) {
        WARN(23, "Processing :" + slashed(ftextRtrim("BDE")));
        const std::string broker = billBroker(r.purchase);
        if (byBroker(r.kind) ? broker != r.code : broker.empty()) return;
        bills.push_back({key, broker, billText(r.purchase, key), fnum("BAG")});
    });
    return bills;
}

}  // namespace

std::string billBroker(bool purchase) {
    // The broker is read from BSC1 in edition K. Otherwise a purchase uses the first five
    // characters of Q16 and a sale uses D14.
    if (editionKBrokerReport()) return ftextTrim("BSC1");
    return purchase ? xb::alltrim(xb::left(ftext("Q16"), 5)) : ftextTrim("D14");
}

// Returns the number of rows written to vcash, or -1 when vcash cannot be opened. Lines sharing a
// key merge into one row: per bill for bill kinds, per item or broker across bills for the totals
// kinds.
long gather(const Request& r) {
    OpenIfNeeded m("MASTER", "mce"), p("PRODUCT", itemIndexBrokerReport());
    OpenIfNeeded h(r.purchase ? "PBTEMP" : "BTEMP", r.purchase ? "pbde" : "bde"),
        l(r.purchase ? "PBILLS" : "BILLS", r.purchase ? "pbbn" : "bbn");
    WARN(23, "Filtering parties for this Dalal");
    const std::vector<Bill> bills = billsOf(r);
    const bool k = editionKBrokerReport();
    std::map<std::string, Row> rows;
    const analysis::BillLines billLines(r.purchase ? "PBILLS" : "BILLS");
    for (const Bill& b : bills)
        billLines.each(b.key, [&] {
            const std::string item = ftextTrim("BIC");
            if (!byBroker(r.kind) && item != r.code) return;
            std::string key;
            if (billRows(r.kind))
                key = (r.purchase ? "x" : "s") + b.key;
            else if (r.kind == Kind::DalalItems)
                key = totalsKey(name("PRODUCT", item, "IIN"), item);
            else
                key = totalsKey(name("MASTER", b.broker, "MNE"), b.broker);
            Row& row = rows[key];
            // The descriptive fields are set only when the first line creates the row. firstLine
            // is therefore the first counted line, which REPO066 reads back through QU2.
            if (row.part.empty()) {
                row.part = billRows(r.kind) ? b.text : key;
                row.vtr = billRows(r.kind) ? key : std::string();
                row.iic = b.broker;
                row.firstLine = xb::recNo();
                row.billBags = k ? b.bags : 0;
            }
            row.amount += fnum("BAT");
            row.qty += fnum("BQY");
            // BED is text, so it is converted to a number before the bags are added, and only in
            // edition K.
            if (k) row.bags += xb::valText(ftext("BED")).n();
        });
    Keep keep;
    // The argument matches the key built for the kind: VTR for bill rows, and the ten-character
    // totals key at the start of PART otherwise.
    if (!analysis::openVcash(billRows(r.kind) ? "VTR" : "LEFT(PART,10)")) return -1;
    for (const auto& [key, row] : rows) {
        // Rows are written in map key order with the amount rounded to two decimals. The columns
        // are the ones broker.cpp reads: QU2 is the first-line record, QU1 the bags and QU the
        // bill's bags.
        analysis::vcashRow({{"PART", Value::str(row.part)},
                            {"VTR", Value::str(row.vtr)},
                            {"IIC", Value::str(row.iic)},
                            {"CRAT", Value::num(areas::round(row.amount, 2), 2)},
                            {"DRAT", Value::num(row.qty, 3)},
                            {"QU1", Value::num(row.bags, 3)},
                            {"QU", Value::num(row.billBags, 3)},
                            {"QU2", Value::num(double(row.firstLine), 0)}});
    }
    xb::dbCommit();
    return long(rows.size());
}

void setRunState(const Request& r) {
    // The print bodies of broker.cpp read these publics. MOPT is the kind number as text, and only
    // one of QBSC or QBIC carries the code while the other is emptied.
    xb::Var("MOPT").setPublic(Value::str(std::to_string(int(r.kind))));
    xb::Var("QBSC").setPublic(Value::str(byBroker(r.kind) ? r.code : std::string()));
    xb::Var("QBIC").setPublic(Value::str(byBroker(r.kind) ? std::string() : r.code));
    xb::Var("MDATE1").setPublic(Value::str(r.from));
    xb::Var("MDATE2").setPublic(Value::str(r.to));
}

namespace {

// The name of the broker or item the report is of, and the scale of its quantities.
std::string subjectName(const Request& r) {
    return byBroker(r.kind) ? name("MASTER", r.code, "MNE") : name("PRODUCT", r.code, "IIN");
}
double packFactor(const std::string& item) {
    if (!editionKBrokerReport()) return 1;
    const double f = seekNumber("PRODUCT", item, "IQU");
    return f == 0 ? 1 : f;
}

// The rows of vcash in table order, each given as its text, quantity, scaled quantity and amount.
struct Line {
    std::string text;
    double qty = 0, scaled = 0, amount = 0;
};
std::vector<Line> lines(const Request& r) {
    OpenIfNeeded m("MASTER", "mce"), p("PRODUCT", itemIndexBrokerReport());
    std::vector<Line> out;
    Keep keep;
    if (!keep.select("vcash")) return out;
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        Line l;
        const std::string part = ftext("PART");
        const std::string code = xb::rtrim(xb::substr(part, 6, 5));
        l.qty = fnum("DRAT");
        l.amount = fnum("CRAT");
        if (billRows(r.kind)) {
            l.text = xb::rtrim(part);
            // Item-bill rows are scaled by the unit of the report's item.
            l.scaled = l.qty * packFactor(r.kind == Kind::ItemBills ? r.code : std::string());
        } else if (r.kind == Kind::DalalItems) {
            l.text = name("PRODUCT", code, "IIN");
            l.scaled = l.qty * packFactor(code);
        } else {
            l.text = name("MASTER", code, "MNE") + ":" + name("MASTER", code, "CA2");
            // Item-to-broker rows are scaled by the unit of the report's item, since every row is
            // of that item.
            l.scaled = l.qty * packFactor(r.code);
        }
        out.push_back(l);
    }
    return out;
}

}  // namespace

void printBuiltIn(const Request& r, const std::string& file) {
    const std::vector<Line> ls = lines(r);
    const bool bills = billRows(r.kind);
    // Layout letters: type 0 and 1 upper case, 2 and 3 lower case.
    const std::string base = bills ? "H2" : "H1";
    const bool lower = !byBroker(r.kind);
    auto key = [&](char c) { return base + std::string(1, lower ? char(c - 'A' + 'a') : c); };
    const std::string title = bills ? (byBroker(r.kind) ? "DALAL:" : "ITEM:") + subjectName(r) + " w.e.f. " +
                                          slashed(r.from) + " to " + slashed(r.to)
                                    : (byBroker(r.kind) ? "Dalal:" : "Item:") + subjectName(r) + " w.e.f. " +
                                          slashed(r.from) + " to " + slashed(r.to);
    setVar("HD1", title);
    // The row callback sets P1 to P4 for each line and adds to the sums. The last callback puts
    // those sums into P2 to P4 for the total line.
    double qty = 0, scaled = 0, amount = 0;
    analysis::printPages(
        file, {key('A'), key('B'), key('C')}, ls.size(),
        [&](size_t i) {
            const Line& l = ls[i];
            setVar("P1", l.text);
            setVar("P2", MAKESTR(l.qty, 12, 3));
            setVar("P3", MAKESTR(l.scaled, 12, 3));
            setVar("P4", MAKESTR(l.amount, 13, 2));
            qty += l.qty;
            scaled += l.scaled;
            amount += l.amount;
        },
        [&] {
            setVar("P2", MAKESTR(qty, 12, 3));
            setVar("P3", MAKESTR(scaled, 12, 3));
            setVar("P4", MAKESTR(amount, 13, 2));
        });
}

namespace {

// kind follows the order of the ReportType choices, which is also the order of Kind. process 0
// means sales and 1 purchase. output indexes the list of outputs offered.
struct Dialog {
    Value from, to;
    int kind = 0, process = 0, output = 0;
    std::string code;
};

// kL is the column of the labels and kA the column of the answers.
constexpr int kL = 12, kA = 24;

// The broker or the item of the report at row 15.
Step askCode(Dialog& d) {
    const bool broker = d.kind < 2;
    xb::dispOutAt(15, kL, broker ? "Dalal     :" : "Item      :");
    const auto kind = broker ? analysis::CodeKind::Account : analysis::CodeKind::Item;
    // The check lets only codes beginning with H be taken as brokers. Items are asked with no
    // extra check.
    auto dalal = [](const std::string& c) {
        return c.empty() || c[0] != 'H' ? std::string("Only Dalal codes are permissible") : std::string();
    };
    if (!analysis::askCode(kind, 15, kA,
                           broker ? "Enter DALAL code  or  search letters" : "Enter product code  or search letters",
                           broker ? "Not a valid Dalal code:" : "Not a valid Item code:", d.code,
                           broker ? std::function<std::string(const std::string&)>(dalal) : nullptr))
        return Step::Back;
    const std::string shown = broker
                                  ? d.code + ":" + name("MASTER", d.code, "MNE") + ":" + name("MASTER", d.code, "CA2")
                                  : d.code + ":" + name("PRODUCT", d.code, "IIN");
    // The text is cut or padded to 30 characters, so a shorter name wipes out a longer one shown
    // before.
    xb::dispOutAt(15, kA, xb::padr(xb::left(shown, 30), 30));
    return Step::Next;
}

bool ask(Dialog& d) {
    d.from = rs::DATE1.value();
    d.to = rs::DATE2.value();
    BOX(11, 10, 18, 75);
    WARN(23, "Loading files, Please wait!");
    const std::string select = "To select= " + rs::E.text();
    std::vector<std::function<Step()>> s;
    s.push_back([&] {
        return analysis::askPeriod(12, kL, kA,
                                   {"Start Date:", "Last Date :", "Enter start date of required report",
                                    "Enter Last date of required report", "Last date exceeds the start date"},
                                   true, d.from, d.to);
    });
    s.push_back([&] {
        return steps::choose(14, kL, kA, "ReportType:", "Pickup option of report," + select + " ",
                             {"Dalal-Item(s)", "Dalal-Bill(s)", "Item-Dalal(s)", "Item-Bill(s)"}, d.kind);
    });
    s.push_back([&] { return askCode(d); });
    s.push_back([&] {
        return steps::choose(16, kL, kA, "Process in:", "Process data for report," + select + " ",
                             {"Sales", "Purchase"}, d.process);
    });
    s.push_back([&] {
        std::vector<std::string> outputs = {"Printer", "Disk   "};
        // View is offered only for the totals kinds 0 and 2. When the kind changes and the earlier
        // choice falls past the list, the choice goes back to Printer.
        if (d.kind == 0 || d.kind == 2) outputs.push_back("View   ");
        if (d.output >= int(outputs.size())) d.output = 0;
        return steps::choose(17, kL, kA, "Output?:", "Pickup output medium," + select + " ", outputs, d.output);
    });
    return steps::run(s);
}

void view(const Request& r) {
    std::vector<analysis::ViewRow> rows;
    double qty = 0, scaled = 0, amount = 0;
    for (const Line& l : lines(r)) {
        rows.push_back({l.text, l.qty, l.scaled, l.amount});
        qty += l.qty;
        scaled += l.scaled;
        amount += l.amount;
    }
    // Only kinds 0 and 2 reach view, so the head says Dalal for kind 0 and Item for kind 2.
    rows.push_back({"Total", qty, scaled, amount});
    const std::string head = (r.kind == Kind::DalalItems ? "Dalal:" : "Item:") + subjectName(r) + " w.e.f." +
                             slashed(r.from) + " to  " + slashed(r.to);
    analysis::view(rows, "3", head, 3, 3, 2);
}

}  // namespace

// The dialog comes first. For Printer or Disk it picks format 066 for bill kinds and 067
// otherwise; an empty key after RFORMAT ends the run, and Disk also asks for a file. gather fills
// vcash, then View shows it, or the report prints.
void MRPRG18() {
    Dialog d;
    if (!ask(d)) return;
    Request r;
    r.kind = Kind(d.kind);
    r.code = d.code;
    r.purchase = d.process == 1;
    r.from = balance_dialog::ymdOf(d.from);
    r.to = balance_dialog::ymdOf(d.to);
    std::string key;
    std::string file;
    if (d.output != 2) {
        key = billRows(r.kind) ? "066" : "067";
        RFORMAT(key, true);
        if (key.empty()) return;
        if (d.output == 1 && !analysis::askFile(file, "DALAL")) return;
    }
    if (gather(r) < 0) return;
    if (d.output == 2) return view(r);
    WARN(23, file.empty() ? "Printing in progress press <P> to stop print" : "Processing ");
    // DEFAULT and DEF print the built-in layout; for Disk the file is then shown.
    if (key == "DEFAULT" || key == "DEF") {
        printBuiltIn(r, file);
        if (!file.empty()) DVIEW(file);
        return;
    }
    rs::MFNAME.set(Value::str(file));
    // SCN1 is true only while a format prints to a file. It is cleared again after A_PRINT3
    // returns.
    rs::SCN1.set(Value::logic(!file.empty()));
    setRunState(r);
    A_PRINT3(key);
    rs::SCN1.set(Value::logic(false));
}

namespace {
const xb::ProcDef kBrokerReportProcDefs[] = {
    {"MRPRG18", xb::adapt<MRPRG18>, xb::PROC_NOT_FROM_TEXT},
};
}  // namespace

// Exports the menu entry MRPRG18 with the PROC_NOT_FROM_TEXT flag.
const xb::ProcTable kBrokerReportProcs = kBrokerReportProcDefs;

}  // namespace kx::broker
