// The summary's fixed layouts: the GST tax statement of a period's sales or purchases and their
// vouchers, by goods head or by GST head, into tsumm0 and printed through the report headings
// X2S, Y2S and Z2S (RPRG2OO, GETVOUSUMM), and the default format's menu (MRPRG2O).
#include "reports/summary_fixed.h"

#include <functional>
#include <map>

#include "core/fields.h"
#include "core/folders.h"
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
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "select/selection.h"
#include "ui/picklist.h"
#include "ui/steps.h"
#include "ui/ui.h"

namespace kx {

namespace {

// HDR is one public memvar that every Printer sets to the section key just before PHEAD runs. The
// last section printed leaves it set.
const xb::Var HDR{"HDR"};

// The page frame of a fixed layout: the page head's section, the page break after row 60 with
// "Contd." and the head again.
class Printer {
public:
    explicit Printer(const char* head) : head_(head) {}
    // Every section goes through PHEAD with font "A", width 80 and this printer's row_ and abort
    // flag. pageBreak later tests the same row_ against its limit.
    void heading(const char* key) {
        HDR.setPublic(xb::Value::str(key));
        std::string font = "A";
        bool abort = false;
        PHEAD(false, font, 80, row_, abort);
    }
    void head() { heading(head_); }
    void pageBreak() {
        // The test runs before each detail row, and nothing happens up to row 60. Past it,
        // "Contd." is printed at the current row in column 74, the page is ejected, the count
        // restarts at 0 and the page head section is repeated.
        if (row_ <= 60) return;
        xb::printerPos(int(row_), 0);
        xb::printerOut(std::string(74, ' ') + "Contd.");
        xb::eject();
        row_ = 0;
        head();
    }

private:
    const char* head_;
    // Each Printer starts its row count at 0, so each print run starts its own page count.
    double row_ = 0;
};

}  // namespace

namespace tax {

namespace {

using reg::lookUp;
using reg::setVar;

// The text is 13 wide with 2 decimals and is not trimmed, so the TS_ values line up in the
// statement's columns. sheet::amount trims instead.
std::string amt(double v) { return xb::strNum(v, 13, 2); }

// Sums every numeric field, including the once fields. r keeps its codes, names, type and kind, so
// a row keeps its identity while values are added to it.
void add(Row& r, const Row& v) {
    r.amount += v.amount;
    r.taxb += v.taxb;
    r.base += v.base;
    r.igst += v.igst;
    r.cgst += v.cgst;
    r.sgst += v.sgst;
    r.cess += v.cess;
    r.qtyCess += v.qtyCess;
    r.qtyBase += v.qtyBase;
    r.onceAmount += v.onceAmount;
    r.onceTaxb += v.onceTaxb;
    r.onceBase += v.onceBase;
}

// The row's values as a total of lines counts them: its amounts once a line.
Row countedOnce(const Row& r) {
    // Only amount, other tax and base are swapped for their once values; taxes and quantities stay
    // as they are. For example, a line of 1000 under two GST heads shows 1000 in both rows, but
    // only the first row has onceAmount 1000, so totals built from countedOnce rows add 1000, not
    // 2000.
    Row t = r;
    t.amount = r.onceAmount;
    t.taxb = r.onceTaxb;
    t.base = r.onceBase;
    return t;
}

// The tax field of a row that a GST kind fills: "0" IGST, "1" SGST, "2" CGST, "3" cess by
// quantity, "5" cess; none for other kinds.
double* component(Row& r, char kind) {
    // Returns a pointer into r, so callers use it both to read and to write the same field.
    // Callers must check for nullptr, which comes back for kinds other than 0, 1, 2, 3 and 5.
    switch (kind) {
    case '0':
        return &r.igst;
    case '1':
        return &r.sgst;
    case '2':
        return &r.cgst;
    case '3':
        return &r.qtyCess;
    case '5':
        return &r.cess;
    default:
        return nullptr;
    }
}

// Builds the statement rows in rows_, keyed by line key, head code and type. Because std::map
// keeps its keys sorted, run returns the rows already in printing order. names_ caches each head's
// master name, so lookUp runs once per distinct head.
class Gatherer {
public:
    explicit Gatherer(const Options& o) : o_(o) {}
    std::vector<Row> run();

private:
    LineKey line(const std::string& ymd) const;
    Row& row(const std::string& head, const std::string& ymd, char type);
    void bills(bool purchase);
    const Options& o_;
    std::map<std::string, Row> rows_;
    std::map<std::string, std::string> names_;
};

}  // namespace

// Every key is ten characters and starts with the date digits, so keys sort in date order and fit
// SCODE (C 10). A month key takes the first six characters of ymd and its name from sum::dateLine.
// Any line value other than 1 or 2 gives the consolidated key with an empty name.
LineKey lineOf(int line, const std::string& ymd) {
    if (line == 1) {
        const sum::LineKey k = sum::dateLine('1', ymd);
        return {xb::left(ymd, 6) + "0000", k.name};
    }
    if (line == 2) return {ymd + "00", reg::slashed(ymd)};
    return {"0000000000", ""};
}

namespace {

LineKey Gatherer::line(const std::string& ymd) const { return lineOf(o_.line, ymd); }

// hcode is the first five characters of the head's name padded to 5, followed by the head code
// padded to 5, ten characters in all. Rows therefore sort by name prefix before code. The map key
// puts the line or the head first according to lineFirst and ends with the type, so one head, line
// and type always return the same row.
Row& Gatherer::row(const std::string& head, const std::string& ymd, char type) {
    auto named = names_.find(head);
    // A head missing from master is still cached, with whatever lookUp returned, so it is not
    // looked up again.
    if (named == names_.end()) named = names_.emplace(head, lookUp("master", head, "MNE")).first;
    const std::string hcode = xb::padr(xb::left(named->second, 5), 5) + xb::padr(head, 5);
    const LineKey l = line(ymd);
    const std::string key = o_.lineFirst ? l.key + hcode + type : hcode + l.key + type;
    auto it = rows_.find(key);
    if (it != rows_.end()) return it->second;
    Row r;
    r.hcode = hcode;
    r.scode = l.key;
    r.hname = named->second;
    r.sname = l.name;
    r.type = type;
    // The kind comes from this row's own head code. By GST head it therefore names the tax the row
    // carries; it is stored as CALCGST1.
    r.kind = gstPartOf(head);
    return rows_.emplace(key, r).first->second;
}

// Works in two passes. The first walks the bill heads in date order under a filter and collects
// the bill numbers. The filter is cleared before the second pass, which reads each bill's lines
// from the line table and adds them to rows. When the head table cannot be selected, nothing is
// gathered.
void Gatherer::bills(bool purchase) {
    const char* head = purchase ? "pbtemp" : "btemp";
    const char* lines = purchase ? "pbills" : "bills";
    areas::Keep keep;
    keep.keepAlias(lines);
    if (!keep.select(head)) return;
    xb::dbSetFilter("BBN # '*' .and. ACTS # '1'");
    xb::ordSetFocus(purchase ? "pbde" : "bde");
    // A soft seek lands on the first bill on or after from. The loop ends at the first BDE past
    // to, which relies on the bde or pbde order being by date.
    xb::dbSeek(xb::Value::str(o_.from), 1);
    std::vector<std::string> found;
    for (; !xb::eof() && ftext("BDE") <= o_.to; xb::dbSkip()) {
        const std::string bbn = ftext("BBN");
        // The pick-list code is "31" for sales and "32" for purchases, followed by the bill
        // number; with selective off every bill passes.
        if (o_.selective && !CHKVAL({std::string(purchase ? "32" : "31") + bbn})) continue;
        found.push_back(bbn);
    }
    xb::dbClearFilter();
    for (const std::string& bbn : found) {
        xb::dbSelectArea(std::string_view(lines));
        xb::dbSetOrder(1);
        xb::dbSeek(xb::Value::str(bbn), 1);
        // Order 1 is sought by bill number. The loop stops at the first line of another bill and
        // skips deleted lines.
        for (; !xb::eof() && ftext("BBN") == bbn; xb::dbSkip()) {
            if (xb::deleted()) continue;
            const std::string goods = xb::alltrim(ftext("BGC")), date = ftext("BDE");
            Row v;
            v.amount = fnum("BAT");
            v.taxb = fnum("TAXB");
            // A zero GSTBASE falls back to amount plus other tax. For example, BAT 1000, TAXB 50
            // and GSTBASE 0 give a base of 1050.
            v.base = fnum("GSTBASE") != 0 ? fnum("GSTBASE") : v.amount + v.taxb;
            v.qtyBase = fnum("QTYBASE");
            // The once fields equal the full values here, so by goods head each line counts once
            // in every total.
            v.onceAmount = v.amount;
            v.onceTaxb = v.taxb;
            v.onceBase = v.base;
            const std::vector<TaxHead> heads = taxHeads(goods);
            // Sales lines carry their tax in named fields. Purchase lines carry only BAX and BAX1,
            // which map by position to the goods head's first two tax heads.
            if (!purchase) {
                v.igst = fnum("IGST");
                v.cgst = fnum("CGST");
                v.sgst = fnum("SGST");
                v.cess = fnum("CESS");
                v.qtyCess = fnum("QTYCESS");
            } else {
                // A purchase line keeps the tax of its first two heads.
                GstAmounts g;
                const double taxes[] = {fnum("BAX"), fnum("BAX1")};
                // Each tax is added under the GST kind of its head. With one head, BAX1 is unused;
                // heads beyond the second get no tax.
                for (size_t i = 0; i < heads.size() && i < 2; ++i) g.add(gstPartOf(heads[i].code), taxes[i]);
                v.igst = g.igst;
                v.cgst = g.cgst;
                v.sgst = g.sgst;
                v.cess = g.cess;
                v.qtyCess = g.qtyCess;
            }
            const char type = purchase ? 'P' : 'S';
            // By goods head, the whole line goes into the single row of its goods head.
            if (!o_.gstHeads) {
                add(row(goods, date, type), v);
                continue;
            }
            // By GST head, each tax head of the goods gets the line's full amount, other tax and
            // base, but only its own tax field. The once fields go to the first head only. If the
            // goods head has no tax heads, the line is left out.
            bool first = true;
            for (const TaxHead& h : heads) {
                Row& r = row(h.code, date, type);
                Row part;
                part.amount = v.amount;
                part.taxb = v.taxb;
                part.base = v.base;
                if (first) {
                    part.onceAmount = v.amount;
                    part.onceTaxb = v.taxb;
                    part.onceBase = v.base;
                    first = false;
                }
                const char kind = gstPartOf(h.code);
                // Both calls use the same kind, so the source field exists whenever the target
                // does.
                if (double* to = component(part, kind)) *to = *component(v, kind);
                // For cess by quantity, the row's base is the quantity base instead of the value
                // base.
                if (kind == '3') part.base = v.qtyBase;
                add(r, part);
            }
        }
    }
}

// Bills are read first, then vouchers unless vouchers is 2 (none). Every voucher line goes into a
// row of type 'V'. On a goods head it adds to the amount and base, once fields included. On a tax
// head it adds only to that head's tax.
std::vector<Row> Gatherer::run() {
    bills(o_.purchase);
    if (o_.vouchers != 2) {
        for (const VoucherLine& l : GETVOUSUMM(o_.purchase ? "2" : "1", o_.from, o_.to, o_.vouchers)) {
            // Guards account[0] below.
            if (l.account.empty()) continue;
            if (l.account[0] == 'G') {
                Row& r = row(l.account, l.date, 'V');
                r.amount += l.amount;
                r.base += l.amount;
                r.onceAmount += l.amount;
                r.onceBase += l.amount;
            } else {
                Row& r = row(l.account, l.date, 'V');
                Row part;
                double* to = component(part, gstPartOf(l.account));
                (to ? *to : part.cess) = l.amount;
                add(r, part);
            }
        }
    }
    std::vector<Row> out;
    // Iterating the map gives key order: rows grouped by line then head, or head then line, and
    // within one head and line 'P', 'S' and 'V' in that order.
    for (auto& [k, r] : rows_) out.push_back(r);
    return out;
}

// tsumm0 of the work folder: the statement's rows.
void writeRows(const std::vector<Row>& rows, bool lineFirst) {
    // HCODE and SCODE are ten characters, matching the keys built by row and lineOf. Longer head
    // or line names are cut to 40 and 20.
    const std::vector<WorkField> fields = {{"HCODE", 'C', 10, 0}, {"SCODE", 'C', 10, 0},   {"HNAME", 'C', 40, 0},
                                           {"SNAME", 'C', 20, 0}, {"PTYPE", 'C', 1, 0},    {"CALCGST1", 'C', 1, 0},
                                           {"BAT", 'N', 15, 2},   {"TAXB", 'N', 15, 2},    {"GSTBASE", 'N', 15, 2},
                                           {"CGST", 'N', 15, 2},  {"SGST", 'N', 15, 2},    {"IGST", 'N', 15, 2},
                                           {"CESS", 'N', 15, 2},  {"QTYCESS", 'N', 15, 2}, {"QTYBASE", 'N', 15, 3}};
    // The index matches the gatherer's key order. If the table cannot be opened, nothing is
    // written, but gather still returns the rows for printing.
    if (!openWorkTable("tsumm0", fields, "tsumm0", lineFirst ? "SCODE+HCODE+PTYPE" : "HCODE+SCODE+PTYPE")) return;
    for (const Row& r : rows) {
        // The first failed append stops writing. Rows already appended are still committed and the
        // table is closed.
        if (!xb::dbAppend()) break;
        const std::pair<const char*, std::string> texts[] = {{"HCODE", r.hcode},
                                                             {"SCODE", r.scode},
                                                             {"HNAME", r.hname},
                                                             {"SNAME", r.sname},
                                                             {"PTYPE", std::string(1, r.type)}};
        for (const auto& [f, v] : texts) xb::fieldPut(f, xb::Value::str(v));
        // The head's GST kind as the stored layout keeps it: a number.
        xb::fieldPut("CALCGST1", xb::Value::num(r.kind >= '0' && r.kind <= '9' ? r.kind - '0' : 0, 0));
        const std::pair<const char*, double> nums[] = {{"BAT", r.amount}, {"TAXB", r.taxb},      {"GSTBASE", r.base},
                                                       {"CGST", r.cgst},  {"SGST", r.sgst},      {"IGST", r.igst},
                                                       {"CESS", r.cess},  {"QTYCESS", r.qtyCess}};
        for (const auto& [f, v] : nums) xb::fieldPut(f, xb::Value::num(v, 2));
        xb::fieldPut("QTYBASE", xb::Value::num(r.qtyBase, 3));
    }
    xb::dbCommit();
    xb::dbCloseArea();
}

// Fills the TS_ memvars that the Y2S and Z2S sections print. The cess column shows cess and cess
// by quantity together, and TS_GST is Row::gst.
void taxValues(const Row& r, const std::string& serial, const std::string& name, const std::string& type) {
    setVar("TS_SNO", serial);
    setVar("TS_NAME", name);
    setVar("TS_TYPE", type);
    setVar("TS_AMT", amt(r.amount));
    setVar("TS_OTX", amt(r.taxb));
    setVar("TS_BASE", amt(r.base));
    setVar("TS_IGST", amt(r.igst));
    setVar("TS_CGST", amt(r.cgst));
    setVar("TS_SGST", amt(r.sgst));
    setVar("TS_CESS", amt(r.cess + r.qtyCess));
    setVar("TS_GST", amt(r.gst()));
}

}  // namespace

// Adds all five GST fields, cess by quantity included. Other tax (taxb) is not part of it.
double Row::gst() const { return igst + cgst + sgst + cess + qtyCess; }

// The rows come back in map key order and are written to tsumm0 before anything prints.
std::vector<Row> gather(const Options& o) {
    Gatherer g(o);
    std::vector<Row> rows = g.run();
    writeRows(rows, o.lineFirst);
    return rows;
}

// MFNAME and SCN1 are set before OPRINT "0" starts the output. OPRINT "1" ends it, and SCN1 is set
// false again at the end. An empty file means the printer, and only a file is shown afterwards
// with DVIEW.
void print(const Options& o, const std::vector<Row>& rows, const std::string& file) {
    rs::MFNAME.set(xb::Value::str(file));
    rs::SCN1.set(xb::Value::logic(!file.empty()));
    OPRINT("0");
    Printer p("X2S");
    const std::string title = std::string(o.purchase ? "Purchase" : "Sales") + " Tax Statement" + " (" +
                              (o.gstHeads ? "GST head" : "Goods head") + "):w.e.f. " + reg::slashed(o.from) + " to " +
                              reg::slashed(o.to);
    setVar("TS_FIRM", xb::alltrim(rs::CN.text()));
    setVar("TS_HEAD", title);
    p.head();
    Row total, group;
    std::string current;
    int serial = 0;
    auto groupTotal = [&]() {
        if (o.line == 0 || current.empty()) return;
        taxValues(group, "", "Total", "");
        p.heading("Z2S");
        group = Row{};
    };
    for (const Row& r : rows) {
        // The group is the line when lines lead and the head otherwise. A change of group prints
        // the previous group's total before the new group's first row.
        const std::string g = o.lineFirst ? r.scode : r.hcode;
        if (g != current) {
            groupTotal();
            current = g;
        }
        const char* type = r.type == 'S' ? "Sales" : r.type == 'V' ? "Vouch" : "Purch";
        // With lines, the name becomes the head name cut to 20, a space, and the line's name.
        std::string name = o.lineFirst || o.line == 0 ? r.hname : r.hname;
        if (o.line != 0) name = xb::left(name, 20) + " " + r.sname;
        // The page break is checked only before detail rows, so group totals and the final total
        // print without this check.
        p.pageBreak();
        taxValues(r, std::to_string(++serial) + ".", name, type);
        p.heading("Y2S");
        // The report's and a line's totals count each bill line once; a head's total is its rows'.
        add(total, countedOnce(r));
        add(group, o.lineFirst ? countedOnce(r) : r);
    }
    // Closes the last group. The grand total follows, then the page is ejected.
    groupTotal();
    taxValues(total, "", "Total", "");
    p.heading("Z2S");
    xb::eject();
    OPRINT("1");
    if (!file.empty()) DVIEW(file);
    rs::SCN1.set(xb::Value::logic(false));
}

}  // namespace tax

namespace sheet {

namespace {

using reg::lookUp;
using reg::slashed;

// Trimmed, because sheet texts join the amount directly after "==".
std::string amount(double v) { return xb::alltrim(xb::strNum(v, 13, 2)); }

// The day total of the account of the kind on the date (credit less debit).
double dayTotal(char kind, const std::string& account, const std::string& ymd) {
    areas::Keep keep;
    if (!keep.select("cash1")) return 0;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(1);
    // The key is the kind letter, the account padded to 5 and the date, matched against the start
    // of CTE+CDE+DTE. The seek is exact, so a day with no records returns 0. Every record with
    // that key prefix adds credit less debit; deleted records are skipped.
    const std::string key = std::string(1, kind) + xb::padr(account, 5) + ymd;
    if (!xb::dbSeek(xb::Value::str(key), 0)) return 0;
    double total = 0;
    for (; !xb::eof() && xb::left(ftext("CTE") + ftext("CDE") + ftext("DTE"), key.size()) == key; xb::dbSkip())
        if (!xb::deleted()) total += fnum("CRAT") - fnum("DRAT");
    return total;
}

// The accounts of the group ("G" goods heads, "T" tax heads) with their names.
std::vector<std::pair<std::string, std::string>> accounts(char group) {
    std::vector<std::pair<std::string, std::string>> out;
    areas::Keep keep;
    if (!keep.select("master")) return out;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(1);
    // A soft seek lands on the first code of the group letter. The loop stops at the first MCE of
    // another letter, and names are trimmed.
    xb::dbSeek(xb::Value::str(std::string(1, group)), 1);
    for (; !xb::eof() && xb::left(ftext("MCE"), 1) == std::string(1, group); xb::dbSkip())
        if (!xb::deleted()) out.emplace_back(xb::alltrim(ftext("MCE")), xb::alltrim(ftext("MNE")));
    return out;
}

std::string period(const std::string& from, const std::string& to) { return slashed(from) + " to " + slashed(to); }

}  // namespace

// Scans the head table by date like Gatherer::bills but tests each record instead of using a
// filter. Records are skipped when deleted, when the number is empty or starts with '*', or when
// ACTS is "1". An empty picked takes every bill. Bills come out in the bde or pbde order.
std::vector<Bill> periodBills(bool purchase, const std::string& from, const std::string& to,
                              const std::string& picked) {
    std::vector<Bill> out;
    areas::Keep keep;
    if (!keep.select(purchase ? "pbtemp" : "btemp")) return out;
    keep.keep(xb::currentArea());
    xb::ordSetFocus(purchase ? "pbde" : "bde");
    xb::dbSeek(xb::Value::str(from), 1);
    for (; !xb::eof() && ftext("BDE") <= to; xb::dbSkip()) {
        const std::string bbn = ftext("BBN");
        if (xb::deleted() || bbn.empty() || bbn[0] == '*' || ftext("ACTS") == "1") continue;
        if (!picked.empty() && !CHKVAL({picked + bbn})) continue;
        out.push_back(
            {bbn, ftext("BDE"), xb::alltrim(ftext("BSC")), fnum("BTOT"), ftext("BCE") == "1", ftext("GROS") == "1"});
    }
    return out;
}

// Sums the period's sales bills by date into credit and cash. It then walks each day from the
// start to the end, including days without bills. Unless consolidated, the day's non-zero
// goods-head totals (kinds '4' and '1') and tax-head totals (kind '0') come first, then the date
// line with credit in crat and cash in drat. The final line totals the date lines.
std::vector<Line> datewise(const std::string& from, const std::string& to, bool consolidated, bool selective) {
    std::vector<Line> out;
    const auto goods = accounts('G'), taxes = accounts('T');
    const areas::OpenIfNeeded totals("cash1", "cde1");
    std::map<std::string, std::pair<double, double>> sales;  // date: credit, cash
    for (const Bill& b : periodBills(false, from, to, selective ? "31" : ""))
        (b.cash ? sales[b.date].second : sales[b.date].first) += b.total;
    double credit = 0, cash = 0;
    // dateFromDtos gives day numbers, so ++d moves one calendar day, across month ends too.
    for (int32_t d = xb::dateFromDtos(from), e = xb::dateFromDtos(to); d <= e; ++d) {
        const std::string ymd = xb::dateToDtos(d);
        std::vector<Line> block;
        if (!consolidated) {
            for (const auto& [code, name] : goods)
                if (const double a = dayTotal('4', code, ymd) + dayTotal('1', code, ymd); a != 0)
                    block.push_back({"  SALES: " + name + "==" + amount(a)});
            for (const auto& [code, name] : taxes)
                if (const double a = dayTotal('0', code, ymd); a != 0)
                    block.push_back({"  TAX  : " + name + "==" + amount(a)});
        }
        const auto bills = sales.find(ymd);
        // A day is shown when it has day totals or bills. With day totals but no bills, its date
        // line shows zeros.
        if (block.empty() && bills == sales.end()) continue;
        out.insert(out.end(), block.begin(), block.end());
        const double cr = bills == sales.end() ? 0 : bills->second.first;
        const double ca = bills == sales.end() ? 0 : bills->second.second;
        out.push_back({"Date: " + slashed(ymd), cr, ca});
        credit += cr;
        cash += ca;
    }
    out.push_back({"TOTALS:-" + period(from, to), credit, cash});
    return out;
}

// Reads every line of the chosen sales bills. The salesman is the first character of the trimmed
// BGQ. The class is the first character of the product's IVC followed by the first of its IGP1,
// padded to one character each and cached per item. Amounts are summed by salesman and class, by
// class across all salesmen, and overall.
std::vector<Line> salesmen(const std::string& from, const std::string& to, bool selective) {
    std::map<std::string, std::map<std::string, double>> bySalesman;
    std::map<std::string, double> byClass;
    std::map<std::string, std::string> classOf;
    double all = 0;
    const std::vector<Bill> bills = periodBills(false, from, to, selective ? "31" : "");
    {
        areas::Keep keep;
        if (keep.select("bills")) {
            keep.keep(xb::currentArea());
            xb::dbSetOrder(1);
            for (const Bill& b : bills) {
                xb::dbSeek(xb::Value::str(b.bbn), 1);
                for (; !xb::eof() && ftext("BBN") == b.bbn; xb::dbSkip()) {
                    if (xb::deleted()) continue;
                    const std::string salesman = xb::left(xb::alltrim(ftext("BGQ")), 1);
                    const std::string item = xb::alltrim(ftext("BIC"));
                    auto known = classOf.find(item);
                    if (known == classOf.end())
                        known = classOf
                                    .emplace(item, xb::padr(lookUp("product", item, "IVC"), 1) +
                                                       xb::padr(lookUp("product", item, "IGP1"), 1))
                                    .first;
                    const double a = fnum("BAT");
                    bySalesman[salesman][known->second] += a;
                    byClass[known->second] += a;
                    all += a;
                }
            }
        }
    }
    std::vector<Line> out;
    for (const auto& [salesman, classes] : bySalesman) {
        // The name comes from sysfirm under "a" plus the salesman character and is cut or padded
        // to 15, the width of the "------do-------" marker that replaces it on later class lines.
        const std::string name = xb::padr(xb::left(lookUp("sysfirm", "a" + salesman, "VV"), 15), 15);
        double total = 0;
        bool first = true;
        for (const auto& [cls, a] : classes) {
            const double whole = byClass[cls];
            // The share is of the class's total across all salesmen. For example, 250 of a class
            // total of 1000 gives 25.00; a zero class total gives 0.
            const double share = whole != 0 ? a * 100 / whole : 0;
            out.push_back({(first ? name : std::string("------do-------")) + " : " + cls + " : " +
                           xb::strNum(a, 10, 2) + " :SR:" + xb::strNum(share, 6, 2) + " %"});
            first = false;
            total += a;
        }
        // The salesman's total goes in crat and its share of all sales in drat. For example, 400
        // of 1600 gives 25.
        out.push_back({"TOTAL SALE OF:" + xb::alltrim(name), total, all != 0 ? total * 100 / all : 0});
    }
    // The final line's ratio is 100 whenever there were any sales, else 0.
    out.push_back({"TOTALS:-" + period(from, to), all, all != 0 ? 100.0 : 0.0});
    return out;
}

// VTR is an eight-digit zero-padded serial, so the VTR index keeps the lines in the given order.
// Returns false when the table cannot be opened or an append fails. On success vcash stays open at
// its top for print or SVIEW, and closeTables closes it.
bool write(const std::vector<Line>& lines) {
    const std::vector<WorkField> fields = {{"PART", 'C', 60, 0}, {"CRAT", 'N', 13, 2}, {"DRAT", 'N', 13, 2},
                                           {"QU", 'N', 12, 3},   {"VTR", 'C', 8, 0},   {"FLINK", 'C', 20, 0}};
    if (!openWorkTable("vcash", fields, "vcash", "VTR")) return false;
    int serial = 0;
    for (const Line& l : lines) {
        if (!xb::dbAppend()) return false;
        xb::fieldPut("PART", xb::Value::str(l.part));
        xb::fieldPut("CRAT", xb::Value::num(l.crat, 2));
        xb::fieldPut("DRAT", xb::Value::num(l.drat, 2));
        xb::fieldPut("QU", xb::Value::num(l.qu, 3));
        xb::fieldPut("VTR", xb::Value::str(xb::padl(std::to_string(++serial), 8, '0')));
    }
    xb::dbCommit();
    xb::dbGoTop();
    return true;
}

void closeTables() {
    // areaOf returns 0 for a table that is not open, which is then skipped. The caller's area is
    // selected again only if it was not among those closed.
    const int caller = xb::currentArea();
    bool callerClosed = false;
    for (const char* name : {"vcash", "tsumm0", "tchallan"})
        if (const int a = xb::areaOf(name)) {
            xb::dbSelectArea(a);
            xb::dbCloseArea();
            callerClosed = callerClosed || a == caller;
        }
    if (caller && !callerClosed) xb::dbSelectArea(caller);
}

}  // namespace sheet

namespace sheet {

void print(const Layout& l, const std::string& file) {
    using reg::setVar;
    // Nothing prints when vcash is not open.
    const int area = xb::areaOf("vcash");
    if (!area) return;
    rs::MFNAME.set(xb::Value::str(file));
    rs::SCN1.set(xb::Value::logic(!file.empty()));
    OPRINT("0");
    setVar("PS_FIRM", xb::alltrim(rs::CN.text()));
    setVar("PS_HEAD", l.title);
    setVar("PS_T1", l.titles[0]);
    setVar("PS_T2", l.titles[1]);
    setVar("PS_T3", l.titles[2]);
    Printer p(l.head);
    p.head();
    std::string previous;
    int serial = 0;
    // Walks vcash by record number up to lastRec. vcash is selected again on every pass, before
    // lastRec and the field reads, so these read vcash even if a section print selected another
    // area.
    for (uint32_t rec = 1;; ++rec) {
        xb::dbSelectArea(area);
        if (rec > xb::lastRec()) break;
        xb::dbGoTo(rec);
        if (xb::deleted()) continue;
        const std::string part = xb::rtrim(ftext("PART"));
        const double crat = fnum("CRAT"), drat = fnum("DRAT"), qu = fnum("QU");
        // A change of the first character of the line closes a block.
        if (!previous.empty() && xb::left(part, 1) != xb::left(previous, 1)) p.heading(l.block);
        // An empty text is remembered as " ", so the next line still has a first character to
        // compare.
        previous = part.empty() ? std::string(" ") : part;
        p.pageBreak();
        setVar("PS_LINE", (l.serials ? std::to_string(++serial) + "." : std::string()) + part);
        // Lines with no figures, such as headings, print blank columns instead of zeros. The
        // quantity shows only when it is non-zero.
        const bool figures = crat != 0 || drat != 0 || qu != 0;
        setVar("PS_CRAT", figures ? xb::strNum(crat, 13, 2) : std::string());
        setVar("PS_DRAT", figures ? xb::strNum(drat, 13, 2) : std::string());
        setVar("PS_QU", figures && qu != 0 ? xb::strNum(qu, 12, 3) : std::string());
        p.heading(l.line);
    }
    // Closes the last run of lines.
    p.heading(l.block);
    xb::eject();
    OPRINT("1");
    if (!file.empty()) DVIEW(file);
    rs::SCN1.set(xb::Value::logic(false));
}

}  // namespace sheet

void PRPRG2(int output, int choice, bool consolidated) {
    (void)consolidated;  // the sheet already holds only the lines asked for
    const std::string from = reg::memText("MDATE1"), to = reg::memText("MDATE2");
    static const char* const kTitles[] = {"Sales Summary: w.e.f.", "Purchase Summary: w.e.f.",
                                          "Datewise Summary: w.e.f.", "Salesman Summary: w.e.f."};
    // A choice outside 0 to 3 is treated as sales. Only sales and purchases number their lines,
    // and the third column title is always empty.
    const int c = choice >= 0 && choice <= 3 ? choice : 0;
    sheet::Layout l;
    l.title = std::string(kTitles[c]) + " " + reg::slashed(from) + " to  " + reg::slashed(to);
    l.titles = {c == 2   ? "Credit Sale"
                : c == 3 ? "Total Sales"
                         : " Net Figures",
                c == 2   ? "Cash Sale"
                : c == 3 ? "% Ratio"
                         : " Cumula. Fig",
                ""};
    l.serials = c < 2;
    // Output 1 prints to the disk file in MFNAME; any other output goes to the printer.
    sheet::print(l, output == 1 ? xb::alltrim(rs::MFNAME.text()) : std::string());
}

// Walks trans in TDE order from a soft seek on from until TDE passes to. Kept records have a TVR
// starting with 'T', an account on a goods or tax head, and TTE "1" or "2". With processing 1,
// only vouchers picked under "33". A line of the other kind is negated: asking for "1", a TTE "2"
// line with TAT 500 gives -500.
std::vector<tax::VoucherLine> GETVOUSUMM(const std::string& kind, const std::string& from, const std::string& to,
                                         int processing) {
    std::vector<tax::VoucherLine> out;
    areas::Keep keep;
    if (!keep.select("trans")) return out;
    keep.keep(xb::currentArea());
    xb::ordSetFocus("tde1");
    xb::dbSeek(xb::Value::str(from), 1);
    for (; !xb::eof() && ftext("TDE") <= to; xb::dbSkip()) {
        const std::string tvr = ftext("TVR"), account = xb::alltrim(ftext("TCE")), tte = ftext("TTE");
        if (xb::deleted() || xb::left(tvr, 1) != "T" || account.empty()) continue;
        if (account[0] != 'G' && account[0] != 'T') continue;
        if (tte != "1" && tte != "2") continue;
        if (processing == 1 && !CHKVAL({"33" + tvr})) continue;
        // Purchase-kind vouchers count against the kind asked.
        const double amount = tte == kind ? fnum("TAT") : -fnum("TAT");
        out.push_back({account, ftext("TDE"), amount});
    }
    return out;
}

void RPRG2OO(int choice, const std::string& file, int sequence, int line, bool gstHeads) {
    tax::Options o;
    // Choice 1 means purchases; any other choice means sales. Sequence 1 puts the line first.
    o.purchase = choice == 1;
    o.lineFirst = sequence == 1;
    o.line = line;
    o.gstHeads = gstHeads;
    o.from = reg::memText("MDATE1");
    o.to = reg::memText("MDATE2");
    o.selective = reg::memText("MSEL_BILLS") == "1";
    const std::string v = reg::memText("MSEL_VOUCHERS");
    // The first digit of MSEL_VOUCHERS becomes the voucher setting, and an empty value means all.
    o.vouchers = v.empty() ? 0 : v[0] - '0';
    const std::vector<tax::Row> rows = tax::gather(o);
    tax::print(o, rows, file);
}

namespace sheet {

// The guard runs closeTables. The proposed end date is the earlier of today and the year's end,
// compared as "yyyymmdd" text, which sorts like dates.
Session::Session()
    : guard(closeTables),
      sales(false),
      purchases(true),
      others(std::vector<std::string>{"trans", "cash1"}),
      y1(sum::ymd(rs::DATE1.value())),
      y2(sum::ymd(rs::DATE2.value())),
      d1(xb::Value::date(xb::dateFromDtos(y1))),
      d2(xb::Value::date(xb::dateFromDtos(std::min(xb::dateToDtos(xb::today()), y2)))) {}

// Choosing Selective opens pick list 33, and Esc there ends the whole dialog instead of stepping
// back.
steps::Step askVouchers(int& vouchers) {
    const steps::Step r =
        steps::choose(13, 32, 46, "Voucher:", "Pickup the vouchers to process,To select= " + rs::E.text(),
                      {"Process all", "Selective  ", "No Process "}, vouchers);
    if (r != steps::Step::Next || vouchers != 1) return r;
    return pick(33) ? steps::Step::Next : steps::Step::End;
}

steps::Step askLine(int& line) {
    return steps::choose(14, 32, 46, "Summary line?", "Pickup the lines,To select= " + rs::E.text(),
                         {"Consolidated", "Month-wise  ", "Date-wise   "}, line);
}

// Success is judged only by the last key: anything but Esc counts as picked.
bool pick(int code) {
    int count = 0;
    WIND4(code, count, "");
    return xb::lastKey() != xb::K_ESC;
}

}  // namespace sheet

// Asks until the period is accepted. Esc on the start date returns false, and Esc on the end date
// returns to the start date. A fault from sum::periodFault, or a period that runs from before the
// VAT/GST boundary the code tests to after it, is shown with BWARN, and both dates are asked
// again.
bool askPeriod(int row, xb::Value& d1, xb::Value& d2, const std::string& y1, const std::string& y2) {
    using sum::ymd;
    xb::dispOutAt(row, 32, "From");
    xb::dispOutAt(row + 1, 32, "To");
    for (;;) {
        WARN(23, "Enter starting date for summary");
        if (steps::dateField(row, 46, d1)) return false;
        WARN(23, "Enter ending date for summary");
        if (steps::dateField(row + 1, 46, d2)) continue;
        const std::string a = ymd(d1), b = ymd(d2);
        std::string fault = sum::periodFault(a, b, y1, y2);
        if (fault == "Last date exeeds the start date") fault = "Starting date exceeds ending date:";
        if (fault.empty() && a < "20170701" && b > "20170630")
            fault = "Summary must be prepared for VAT and GST separately";
        if (fault.empty()) return true;
        BWARN(23, fault + rs::GM.text());
    }
}

// Runs the dialog's steps in order. For DATEWISE SALES and SALESMAN-WISE (sheetOnly) it skips
// basis, vouchers, summary line and sequence. After the steps succeed it stores the period and
// selections in memvars and sets F_GSTSYS from the end date. It then prints the tax statement
// through RPRG2OO, or builds vcash and views it or prints it through PRPRG2.
void MRPRG2O() {
    using steps::Step;
    using sum::put;
    using sum::ymd;
    sheet::Session session;
    xb::Value &d1 = session.d1, &d2 = session.d2;
    int choice = 0, basis = 0, output = 0, bills = 0, vouchers = 0, line = 0, sequence = 0;
    bool consolidated = false;
    std::string file;
    const std::string pick = "To select= " + rs::E.text();
    BOX(6, 30, 20, 76, "N", "Y");
    // The date-wise and salesman-wise sheets of the sales.
    auto sheetOnly = [&] { return choice > 1; };
    std::vector<std::function<Step()>> s;
    s.push_back([&]() -> Step {
        return steps::choose(7, 32, 46, "SELECT CHOICE", "Pickup the summary," + pick,
                             {"SALES", "PURCHASE", "DATEWISE SALES", "SALESMAN-WISE"}, choice);
    });
    s.push_back([&]() -> Step {
        if (sheetOnly()) return Step::Skip;
        return steps::choose(8, 32, 46, "Basis", "Pickup the basis," + pick, {"A=GOODS HEAD WISE", "B=GST HEAD WISE"},
                             basis);
    });
    s.push_back([&]() -> Step { return askPeriod(9, d1, d2, session.y1, session.y2) ? Step::Next : Step::Back; });
    s.push_back([&]() -> Step {
        return steps::choose(11, 32, 46, "OutPut To", "Pickup output device," + pick, {"PRINTER", "FILE", "VIEW"},
                             output);
    });
    s.push_back([&]() -> Step {
        const Step r =
            steps::choose(12, 32, 46, choice == 1 ? "Purchase:" : "Sales:", "Pickup the bills to process," + pick,
                          {"Process all", "Selective  "}, bills);
        // Selective bills need VR00 and the YMDATE1/YMDATE2 memvars set before the pick list
        // opens. Pick list 32 is for purchases and 31 for sales; Esc there ends the dialog.
        if (r != Step::Next || bills != 1) return r;
        VR00();
        put("YMDATE1", xb::Value::str(ymd(d1)));
        put("YMDATE2", xb::Value::str(ymd(d2)));
        return sheet::pick(choice == 1 ? 32 : 31) ? Step::Next : Step::End;
    });
    s.push_back([&]() -> Step { return sheetOnly() ? Step::Skip : sheet::askVouchers(vouchers); });
    s.push_back([&]() -> Step { return sheetOnly() ? Step::Skip : sheet::askLine(line); });
    s.push_back([&]() -> Step {
        // The order question is asked only when there are lines: month-wise or date-wise.
        if (sheetOnly() || line == 0) return Step::Skip;
        return steps::choose(15, 32, 46, "Sequence?", "Pickup the order," + pick, {"Head first", "Line first"},
                             sequence);
    });
    s.push_back([&]() -> Step {
        if (choice != 2) return Step::Skip;
        const std::string k = BWARN(23, "Press <Y> for date consolidation,Any key to headswise");
        if (xb::lastKey() == xb::K_ESC) return Step::Back;
        consolidated = xb::upper(k) == "Y";
        return Step::Next;
    });
    s.push_back([&]() -> Step {
        file.clear();
        // VIEW of the tax statement prints to a view file that print shows with DVIEW afterwards.
        // VIEW of a sheet needs no file, because SVIEW shows vcash itself.
        if (output == 2) {
            if (sheetOnly()) return Step::Next;  // the sheet in the viewer
            file = viewPrintFile();
            rs::PCONTROL.set(xb::Value::str("0"));
            return Step::Next;
        }
        if (output != 1) return Step::Next;
        // FILE asks for the disk file, and leaving that prompt ends the dialog.
        return sum::askDiskFile(file) ? Step::Next : Step::End;
    });
    if (!steps::run(s)) return;
    put("MDATE1", xb::Value::str(ymd(d1)));
    put("MDATE2", xb::Value::str(ymd(d2)));
    put("MSEL_BILLS", xb::Value::str(std::to_string(bills)));
    put("MSEL_VOUCHERS", xb::Value::str(std::to_string(vouchers)));
    rs::F_GSTSYS.set(xb::Value::str(ymd(d2) > "20170630" ? "1" : "0"));
    if (!sheetOnly()) {
        RPRG2OO(choice, file, sequence, line, basis == 1);
        return;
    }
    WARN(23, "Loading files ! please wait");
    // Bills chosen as Selective restrict both sheets to the sales bills picked under "31".
    const std::vector<sheet::Line> lines = choice == 2 ? sheet::datewise(ymd(d1), ymd(d2), consolidated, bills == 1)
                                                       : sheet::salesmen(ymd(d1), ymd(d2), bills == 1);
    if (!sheet::write(lines)) return;
    if (output == 2) {
        SVIEW("d",
              std::string(choice == 2 ? "Datewise Summary: w.e.f. " : "Salesman Summary: w.e.f. ") +
                  reg::slashed(ymd(d1)) + " to  " + reg::slashed(ymd(d2)),
              "");
        return;
    }
    rs::MFNAME.set(xb::Value::str(file));
    // PRPRG2 reads the disk file name from MFNAME, so MFNAME is set first.
    PRPRG2(output, choice, consolidated);
    session.guard.keepMessage = output == 0;
}

}  // namespace kx
