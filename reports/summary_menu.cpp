// The fixed summaries menu (RPRG2O): a period's sales or purchases by goods head, by product,
// item group or product picked, within and outside the state, by gross and net weight, the tax
// statement by date or GST head, and the product summary of chosen sales bills (RPR2) into
// tchallan; D_OPN opens the firm tables they read.
#include <functional>
#include <map>

#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/printfiles.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "print/heading.h"
#include "print/output.h"
#include "reports/register.h"
#include "reports/register_vars.h"
#include "reports/summary.h"
#include "reports/summary_fixed.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/term/keys.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "select/selection.h"
#include "ui/picklist.h"
#include "ui/steps.h"
#include "ui/ui.h"

namespace kx {

namespace sheet {

namespace {

using reg::lookUp;

// A product line of the sheet: its quantity, amount and quantity in units, and for the state
// split the amounts within and outside.
struct Figures {
    double qty = 0, amount = 0, units = 0, within = 0, outside = 0, netBags = 0, grossBags = 0, netQty = 0,
           grossQty = 0;
};

// Builds the report title prefix from the side and the basis; subs 2, 7 and 8 fall to the default
// "(Product-wise)" text. For example, heading(true, 3) gives "Purchase    (Product-wise:GR-1):
// w.e.f.", and the caller appends the period.
std::string heading(bool purchase, int sub) {
    const std::string side = purchase ? "Purchase" : "Sales";
    switch (sub) {
    case 1:
        return side + (purchase ? ": w.e.f." : "   : w.e.f.");
    case 3:
        return side + "    (Product-wise:GR-1): w.e.f.";
    case 4:
        return side + " (Product-wise:GR-2): w.e.f.";
    case 5:
        return side + " (Product-Indl): w.e.f.";
    case 6:
        return side + " Stmt.:w.e.f.";
    default:
        return side + " (Product-wise): w.e.f.";
    }
}

}  // namespace

// Takes the period's bills and walks each bill's line rows. It groups the lines under a name
// chosen by sub and adds each line into its row and into a grand total, then flattens the rows
// into printable Lines. Rows come out in name order because they are keyed in a std::map.
std::vector<Line> products(bool purchase, int sub, const std::string& from, const std::string& to, bool selective) {
    const char* lines = purchase ? "pbills" : "bills";
    // Selective runs pass pick code 32 for purchases or 31 for sales, the same codes RPRG2O hands
    // to sheet::pick; otherwise an empty code is passed.
    const std::vector<Bill> bills = periodBills(purchase, from, to, selective ? (purchase ? "32" : "31") : "");
    std::map<std::string, Figures> rows;  // by the row's name
    Figures all;
    {
        areas::Keep keep;
        // If the lines table cannot be selected, rows stays empty, so the result holds only the
        // total lines, all zero.
        if (keep.select(lines)) {
            keep.keep(xb::currentArea());
            xb::dbSetOrder(1);
            for (const Bill& b : bills) {
                const std::string type = xb::alltrim(lookUp("customer", b.party, "CA7"));
                // A customer whose CA7 is blank or "0" counts as within the state; any other value
                // counts as outside.
                const bool within = type.empty() || type == "0";
                xb::dbSeek(xb::Value::str(b.bbn), 1);
                // The loop relies on order 1 keeping a bill's lines together under BBN, so it
                // stops at the first row of another bill.
                for (; !xb::eof() && ftext("BBN") == b.bbn; xb::dbSkip()) {
                    // Deleted rows still match the BBN key, so they are skipped here rather than
                    // by the seek.
                    if (xb::deleted()) continue;
                    const std::string item = xb::alltrim(ftext("BIC")), goods = xb::alltrim(ftext("BGC"));
                    // Basis 5 keeps only items whose "05"-prefixed code passes CHKVAL, which are
                    // the products picked with sheet::pick(5) in RPRG2O.
                    if (sub == 5 && !CHKVAL({"05" + item})) continue;
                    std::string name;
                    if (sub == 1) {
                        name = lookUp("master", goods, "MNE");
                    } else if (sub == 3 || sub == 4) {
                        // Group basis 3 reads IGP1 with sysfirm prefix "2"; basis 4 reads IGP2
                        // with prefix "7". The raw group code is used when no description is
                        // found.
                        const std::string group = lookUp("product", item, sub == 3 ? "IGP1" : "IGP2");
                        name = lookUp("sysfirm", (sub == 3 ? "2" : "7") + group, "VV");
                        if (name.empty()) name = group;
                    } else {
                        // Other bases name a row as product name plus goods head, e.g.
                        // "RICE(GRAINS)", so one product under two goods heads gives two rows.
                        name = lookUp("product", item, "IIN") + "(" + lookUp("master", goods, "MNE") + ")";
                    }
                    double pack = std::atof(lookUp("product", item, "NT2").c_str());
                    // A zero, negative or unparsable NT2 (atof gives 0) becomes 1, so units equal
                    // quantity. For example, qty 10 with NT2 "25" adds 250 units.
                    if (pack <= 0) pack = 1;
                    const double qty = fnum("BQY"), amount = fnum("BAT"), bags = fnum("BQY2");
                    // Purchases take the gross flag from the bill, while sales take it from each
                    // line's BGQ being "1".
                    const bool gross = purchase ? b.gross : xb::alltrim(ftext("BGQ")) == "1";
                    // Each line is added both to its row and to the grand total, so the totals
                    // equal the sum of the rows.
                    for (Figures* f : {&rows[name], &all}) {
                        f->qty += qty;
                        f->amount += amount;
                        f->units += qty * pack;
                        (within ? f->within : f->outside) += amount;
                        (gross ? f->grossBags : f->netBags) += bags;
                        (gross ? f->grossQty : f->netQty) += qty;
                    }
                }
            }
        }
    }
    std::vector<Line> out;
    for (const auto& [name, f] : rows) {
        // State basis: a name line, then the within and outside amounts in the amount column, with
        // the quantity column left at zero.
        if (sub == 6) {
            out.push_back({name});
            out.push_back({"  Within State", 0, f.within});
            out.push_back({"      Outside", 0, f.outside});
        } else if (sub == 8) {
            out.push_back({name});
            out.push_back({"  Net-Bags", f.netBags, f.netQty});
            out.push_back({"  Gross-Bags", f.grossBags, f.grossQty});
            out.push_back({"  Total Bags", f.netBags + f.grossBags, f.qty});
        } else {
            out.push_back({name, f.qty, f.amount, f.units});
        }
    }
    // The state and weight bases add their own total block before the common TOTALS line, which is
    // appended for every basis.
    if (sub == 6) {
        out.push_back({" Total Sale", 0, all.amount});
        out.push_back({"  Within State", 0, all.within});
        out.push_back({"      Outside", 0, all.outside});
    } else if (sub == 8) {
        out.push_back({"Total Bags", all.netBags + all.grossBags, 0});
        out.push_back({"  ---do---(Qty)", all.qty, 0});
    }
    out.push_back({"               TOTALS:-", all.qty, all.amount, all.units});
    return out;
}

// Sums the sales bills picked under code 31. It counts them and splits their totals into cash and
// credit, then adds each item's quantity and units across their lines. Items stay in first-seen
// order, and at maps each code to its index in c.items. If the bills table cannot be selected, the
// counts and money are returned without items.
ChosenBills chosenBills(const std::string& from, const std::string& to) {
    ChosenBills c;
    std::vector<std::string> keys;
    for (const Bill& b : periodBills(false, from, to, "31")) {
        keys.push_back(b.bbn);
        ++c.bills;
        (b.cash ? c.cash : c.credit) += b.total;
    }
    std::map<std::string, size_t> at;
    areas::Keep keep;
    if (!keep.select("bills")) return c;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(1);
    for (const std::string& bbn : keys) {
        xb::dbSeek(xb::Value::str(bbn), 1);
        for (; !xb::eof() && ftext("BBN") == bbn; xb::dbSkip()) {
            if (xb::deleted()) continue;
            const std::string item = xb::alltrim(ftext("BIC"));
            auto it = at.find(item);
            if (it == at.end()) {
                // The index is recorded before push_back, so it equals the position the new item
                // takes.
                it = at.emplace(item, c.items.size()).first;
                c.items.push_back({item, lookUp("product", item, "IIN")});
            }
            double pack = std::atof(lookUp("product", item, "NT2").c_str());
            if (pack <= 0) pack = 1;
            c.items[it->second].qty += fnum("BQY");
            c.items[it->second].units += fnum("BQY") * pack;
        }
    }
    return c;
}

}  // namespace sheet

namespace {

// tchallan of the work folder: the chosen bills' items by code.
bool writeChallanTable(const sheet::ChosenBills& c) {
    // Creates tchallan indexed on IIC with code, name, quantity and units. Opening or any append
    // failure returns false at once, and RPR2 then prints nothing.
    if (!openWorkTable("tchallan",
                       {{"IIC", 'C', 5, 0}, {"INAME", 'C', 40, 0}, {"QTY", 'N', 12, 3}, {"WTQU", 'N', 12, 3}},
                       "tchallan", "IIC"))
        return false;
    for (const sheet::ChosenItem& i : c.items) {
        if (!xb::dbAppend()) return false;
        xb::fieldPut("IIC", xb::Value::str(i.code));
        xb::fieldPut("INAME", xb::Value::str(i.name));
        xb::fieldPut("QTY", xb::Value::num(i.qty, 3));
        xb::fieldPut("WTQU", xb::Value::num(i.units, 3));
    }
    xb::dbCommit();
    return true;
}

// Public HDR variable that section sets to the layout block key just before PHEAD prints that
// block.
const xb::Var HDRSummaryMenu{"HDR"};

// Prints one layout block in font A at width 80. row is shared across calls, so header, item and
// total blocks follow each other on the same page flow.
void section(const char* key, double& row) {
    HDRSummaryMenu.setPublic(xb::Value::str(key));
    std::string font = "A";
    bool abort = false;
    PHEAD(false, font, 80, row, abort);
}

}  // namespace

// Prints the chosen-bills product summary from the MDATE1, MDATE2 and MOUTPUT values stored by
// RPRG2O. Only printer (0) and view (2) are handled. The tchallan table is written before any
// output opens.
void RPR2() {
    using reg::setVar;
    const std::string from = reg::memText("MDATE1"), to = reg::memText("MDATE2");
    const int output = std::atoi(reg::memText("MOUTPUT").c_str());
    if (output != 0 && output != 2) {
        BWARN(23, "Option not supported" + rs::GM.text());
        return;
    }
    const sheet::ChosenBills c = sheet::chosenBills(from, to);
    if (!writeChallanTable(c)) return;
    // For view, output goes to a print file with PCONTROL set to "0", and SCN1 is true while that
    // file is in use. SCN1 is reset at the end.
    const std::string file = output == 2 ? viewPrintFile() : std::string();
    if (output == 2) rs::PCONTROL.set(xb::Value::str("0"));
    rs::MFNAME.set(xb::Value::str(file));
    rs::SCN1.set(xb::Value::logic(!file.empty()));
    OPRINT("0");
    setVar("PS_FIRM", xb::alltrim(rs::CN.text()));
    setVar("PS_HEAD", "PRODUCT SUMMARY-> " + reg::slashed(from) + " to " + reg::slashed(to));
    double row = 0;
    // Order matters: u02 prints the firm and period heading, v02 prints once per item with the PS_
    // values set just before it, and w02 prints the bill count and cash/credit totals.
    section("u02", row);
    int serial = 0;
    for (const sheet::ChosenItem& i : c.items) {
        // Serials run "1.", "2." and so on in item order.
        setVar("PS_SNO", std::to_string(++serial) + ".");
        setVar("PS_LINE", i.name);
        setVar("PS_CRAT", xb::strNum(i.qty, 13, 3));
        setVar("PS_QU", xb::strNum(i.units, 12, 3));
        section("v02", row);
    }
    setVar("PS_BILLS", std::to_string(c.bills));
    setVar("PS_CASH", xb::strNum(c.cash, 13, 2));
    setVar("PS_CREDIT", xb::strNum(c.credit, 13, 2));
    setVar("PS_TOTAL", xb::strNum(c.cash + c.credit, 13, 2));
    section("w02", row);
    xb::eject();
    OPRINT("1");
    if (!file.empty()) DVIEW(file);
    rs::SCN1.set(xb::Value::logic(false));
}

// Opens the purchase table set and warns with the failing name when it cannot.
void D_OPN() {
    std::string why;
    if (!openPurchaseTables(&why)) WARN(23, "Unable to open " + why);
}

void RPRG2O() {
    using steps::Step;
    using sum::put;
    using sum::ymd;
    // Runs the menu as a sequence of steps that can go back or end, then stores the answers in
    // public variables and dispatches to RPR2, RPRG2OO or the product sheet.
    sheet::Session session;
    xb::Value &d1 = session.d1, &d2 = session.d2;
    int kind = 0, at = 0, output = 0, bills = 0, vouchers = 0, line = 0, sequence = 0;
    std::string file;
    const std::string pick = "To select= " + rs::E.text();
    std::vector<std::string> subs = {"A=GOODS HEAD WISE",   "B=DATE WISE",          "C=PRODUCT-GR-1 WISE",
                                     "D=PRODUCT-GR-2 WISE", "E=PRODUCT-INDIVIDUAL", "F=OUTSIDE-WITHIN STATE",
                                     "G=GST HEAD WISE"};
    // The weight option is offered only when XBWT is neither blank nor "0"; it becomes index 7,
    // that is basis 8.
    if (xb::alltrim(rs::XBWT.text()) != "0" && !xb::alltrim(rs::XBWT.text()).empty())
        subs.push_back("G=GROSS-WT/NET-WT");
    auto sub = [&] { return at + 1; };  // 1 goods head ... 8 gross and net weight
    // Sales or purchase on the date-wise (2) or GST head (7) basis is a statement, handled by
    // RPRG2OO rather than the product sheet.
    auto statement = [&] { return kind < 2 && (sub() == 2 || sub() == 7); };
    BOX(6, 30, 20, 76, "N", "Y");
    std::vector<std::function<Step()>> s;
    s.push_back([&]() -> Step {
        return steps::choose(7, 32, 46, "SELECT CHOICE", "Pickup the summary," + pick,
                             {"SALES    ", "PURCHASE ", "BILLS    "}, kind);
    });
    s.push_back([&]() -> Step {
        if (kind == 2) return Step::Skip;
        return steps::choose(8, 32, 46, "Basis", "Pickup the basis," + pick, subs, at);
    });
    s.push_back([&]() -> Step { return askPeriod(9, d1, d2, session.y1, session.y2) ? Step::Next : Step::Back; });
    s.push_back([&]() -> Step {
        // The loop asks again when FILE is chosen for the bills summary, since RPR2 does not
        // handle it.
        for (;;) {
            const Step r = steps::choose(11, 32, 46, "OutPut To", "Pickup output device," + pick,
                                         {"PRINTER", "FILE", "VIEW"}, output);
            // The product summary of chosen bills goes to the printer or the viewer only.
            if (r != Step::Next || kind != 2 || output != 1) return r;
            BWARN(23, "Option not supported" + rs::GM.text());
        }
    });
    s.push_back([&]() -> Step {
        VR00();
        put("YMDATE1", xb::Value::str(ymd(d1)));
        put("YMDATE2", xb::Value::str(ymd(d2)));
        // The bills summary always picks sales bills under code 31; cancelling the pick ends the
        // menu.
        if (kind == 2) return sheet::pick(31) ? Step::Next : Step::End;  // the bills to sum up
        const Step r =
            steps::choose(12, 32, 46, kind == 1 ? "Purchase:" : "Sales:", "Pickup the bills to process," + pick,
                          {"Process all", "Selective  "}, bills);
        if (r != Step::Next) return r;
        if (bills == 1 && !sheet::pick(kind == 1 ? 32 : 31)) return Step::End;
        if (sub() == 5 && !sheet::pick(5)) return Step::End;  // the products to list
        return Step::Next;
    });
    s.push_back([&]() -> Step { return statement() ? sheet::askVouchers(vouchers) : Step::Skip; });
    // The line question is asked only for GST-head statements; date-wise statements get a fixed 2
    // instead.
    s.push_back([&]() -> Step { return statement() && sub() != 2 ? sheet::askLine(line) : Step::Skip; });
    s.push_back([&]() -> Step {
        file.clear();
        if (kind == 2 || output == 0) return Step::Next;
        // In view mode only statements get a print file here; product sheets in view mode go to
        // SVIEW.
        if (output == 2) {
            if (statement()) {
                file = viewPrintFile();
                rs::PCONTROL.set(xb::Value::str("0"));
            }
            return Step::Next;
        }
        return sum::askDiskFile(file) ? Step::Next : Step::End;
    });
    if (!steps::run(s)) return;
    const std::string from = ymd(d1), to = ymd(d2);
    put("MDATE1", xb::Value::str(from));
    put("MDATE2", xb::Value::str(to));
    put("MOUTPUT", xb::Value::str(std::to_string(output)));
    put("MSEL_BILLS", xb::Value::str(std::to_string(bills)));
    put("MSEL_VOUCHERS", xb::Value::str(std::to_string(vouchers)));
    // ymd text is fixed-width year-month-day, so the string comparison orders it like dates; an
    // end date after the cutoff sets F_GSTSYS to "1".
    rs::F_GSTSYS.set(xb::Value::str(to > "20170630" ? "1" : "0"));
    if (kind == 2) {
        RPR2();
        // The message guard is kept only for printer output.
        session.guard.keepMessage = output == 0;
        return;
    }
    if (statement()) {
        // Date-wise: the statement of each date by goods head.
        RPRG2OO(kind, file, sequence, sub() == 2 ? 2 : line, sub() == 7);
        session.guard.keepMessage = output == 0;
        return;
    }
    WARN(23, "Loading files ! please wait");
    // If the sheet rows cannot be written, nothing is shown or printed.
    if (!sheet::write(sheet::products(kind == 1, sub(), from, to, bills == 1))) return;
    sheet::Layout l;
    l.head = "X03";
    l.line = "Y03";
    l.block = "Z03";
    l.title = sheet::heading(kind == 1, sub()) + " " + reg::slashed(from) + " to " + reg::slashed(to);
    const bool bags = sub() == 8, state = sub() == 6;
    // For example, basis 8 gives columns "Bags", "Quantity", "", basis 6 gives "", "Amount", "",
    // and the other bases give "Quantity", "Amount", "Qty in Units".
    l.titles = {bags    ? "Bags"
                : state ? ""
                        : "Quantity",
                bags ? "Quantity" : "Amount", bags || state ? "" : "Qty in Units"};
    // View mode shows the sheet through SVIEW and returns before printing, leaving the message
    // guard unchanged.
    if (output == 2) {
        SVIEW("a", l.title, "");
        return;
    }
    sheet::print(l, file);
    session.guard.keepMessage = output == 0;
}

}  // namespace kx
