/*
 * Builds the sales or purchase figures of a date range. gatherFigures walks the bill headers from
 * ask.from to ask.to, reads each bill's lines and sums them into FigureRow entries keyed by
 * series, item, item plus goods head or salesman. It then names and orders the rows, writes them
 * to the work table tcash1 and returns them. figureText lays the rows out as fixed-width lines: a
 * title, a column heading, one line per row and a totals line. printFigures sends those lines
 * through heading rows with page breaks, and DPROFIT asks the operator for the dates and the
 * report letter, runs the steps in that order, shows the text and can print it or write it to a
 * disk file.
 */
#include "sales/figures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "core/dates_text.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/printfiles.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/diskf.h"
#include "print/heading.h"
#include "print/output.h"
#include "print/section.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/sys/files.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "sales/billutils.h"
#include "ui/picklist.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace {

// The tcash1 layout has one field for each FigureRow value plus KEY and TEXT: money is 15.2,
// quantities 15.3 and counts whole numbers.
const std::vector<WorkField> kTcash1 = {
    {"KEY", 'C', 20, 0},     {"TEXT", 'C', 100, 0}, {"CREDIT", 'N', 15, 2}, {"CASH", 'N', 15, 2},
    {"PENDING", 'N', 15, 2}, {"TOTAL", 'N', 15, 2}, {"BILLS", 'N', 8, 0},   {"LINES", 'N', 8, 0},
    {"GUESTS", 'N', 10, 0},  {"QTY", 'N', 15, 3},   {"BULK", 'N', 15, 3},   {"AMT", 'N', 15, 2},
    {"AMTTAX", 'N', 15, 2},  {"BAGS", 'N', 10, 0},
};

// The edition is the first character of MVL, compared exactly, so a lowercase letter matches
// neither edition.
bool editionA() { return xb::left(rs::MVL.text(), 1) == "A"; }
bool editionK() { return xb::left(rs::MVL.text(), 1) == "K"; }

// The bulk factor of an item (IGP6, edition K IQU; 0 counts 1) and its dual-unit switch.
std::pair<double, bool> bulkOf(const std::string& item) {
    areas::Keep keep;
    // With no PRODUCT table or an unknown item, the factor is 1, so the item's bulk equals its
    // quantity.
    if (!keep.select("PRODUCT")) return {1, false};
    SETORDER("IIC");
    if (!xb::dbSeek(Value::str(item), 0)) return {1, false};
    // Edition K reads the factor from IQU and the others from IGP6; callers use only the factor,
    // not the dual-unit switch.
    const double f = fnum(editionK() ? "IQU" : "IGP6");
    // A zero factor counts as 1: quantity 4 with factor 0 gives bulk 4, and with factor 2.5 gives
    // bulk 10.
    return {f == 0 ? 1 : f, ftext("DUT") == "1"};
}

void storeRows(const std::vector<FigureRow>& rows) {
    // When tcash1 cannot be opened nothing is stored, but gatherFigures still returns its rows to
    // the caller.
    if (!openWorkTable("tcash1", kTcash1, "tcash1", "KEY")) return;
    for (const FigureRow& r : rows) {
        xb::dbAppend();
        xb::fieldPut("KEY", Value::str(r.key));
        xb::fieldPut("TEXT", Value::str(r.name));
        const std::pair<const char*, double> nums[] = {
            {"CREDIT", r.credit}, {"CASH", r.cash},   {"PENDING", r.pending},  {"TOTAL", r.total},
            {"BILLS", r.bills},   {"LINES", r.lines}, {"GUESTS", r.guests},    {"QTY", r.qty},
            {"BULK", r.bulk},     {"AMT", r.amount},  {"AMTTAX", r.amountTax}, {"BAGS", r.bags}};
        // All twelve numeric fields are written with three decimals; the field definitions above
        // decide how many are kept.
        for (const auto& [f, v] : nums) xb::fieldPut(f, Value::num(v, 3));
    }
    // One commit follows all the appends.
    xb::dbCommit();
}

std::string num(double v, int width, int dec) { return MAKESTR(v, width, dec); }

// Turns a "yyyymmdd" string into the date text used in the progress message and the title line.
std::string dmyFigures(const std::string& d) { return DTC0(Value::str(d), 2).s(); }

}  // namespace

std::string figureLetters(bool purchase) {
    // In edition A, format F (items with tax) is offered only for sales; purchases get I, S and W.
    if (editionA()) return purchase ? "ISW" : "ISWF";
    if (editionK()) return "ISG";
    // An empty set makes DPROFIT return before asking anything.
    return {};
}

std::vector<FigureRow> gatherFigures(const FigureAsk& ask) {
    // The guest count (D9) is read only for sales, and only where MVL0 is "A".
    const bool a = editionA(), k = editionK(), variantA = rs::MVL0.text() == "A";
    const char* head = ask.purchase ? "PBTEMP" : "BTEMP";
    const char* lines = ask.purchase ? "PBILLS" : "BILLS";
    // Lines left out in edition A: the purchase lines of a sale, the sale lines of a purchase.
    const std::string skipType = a ? (ask.purchase ? "0" : "1") : std::string("\x01");
    // std::map keeps the rows in key order; the series-wise report is never re-sorted, so it lists
    // series in this order.
    std::map<std::string, FigureRow> byKey;
    // Holds the sum of BTOT over every bill taken, whatever the letter; format F compares the line
    // totals against it.
    double billTotals = 0;
    areas::Keep keep;
    keep.keepAlias(lines);
    // Without the header table nothing is gathered and tcash1 is left as it was.
    if (!keep.select(head)) return {};
    SETORDER("BDE");
    std::string shownDate;
    // The soft seek lands on the first bill dated on or after the start. The first eight
    // characters of BDE are compared as "yyyymmdd" text, which sorts in date order, so the loop
    // stops at the first bill past the end date.
    for (xb::dbSeek(Value::str(ask.from), 1); !xb::eof() && ftext("BDE").substr(0, 8) <= ask.to; xb::dbSkip()) {
        if (xb::deleted()) continue;
        const std::string bbn = ftext("BBN"), date = ftext("BDE").substr(0, 8);
        // A bill is skipped when it is dated before the start, or when its key is blank or made
        // only of '0' characters.
        if (date < ask.from || xb::alltrim(bbn).empty() || bbn.find_first_not_of('0') == std::string::npos) continue;
        // The progress message changes only when the date changes, so it shows once per day.
        if (date != shownDate) WARN(23, "Processing date:" + dmyFigures(date));
        shownDate = date;
        const double total = fnum("BTOT"), guests = (!ask.purchase && variantA) ? fnum("D9") : 0;
        // A bill flagged both pending and cash is counted as pending, because pending is tested
        // first below.
        const bool pending = ftext("BCE1") == "1", cash = ftext("BCE") == "1";
        const std::string series = ftext("BTI");
        billTotals += total;
        // The bill's lines.
        std::vector<std::pair<std::string, FigureRow>> lineRows;
        {
            areas::Keep inner;
            if (inner.select(lines)) {
                SETORDER("BBN");
                // The bill's lines are found by an exact seek on BBN and read while the key stays
                // the same.
                for (xb::dbSeek(Value::str(bbn), 0); !xb::eof() && ftext("BBN") == bbn; xb::dbSkip()) {
                    if (xb::deleted() || ftext("PTYPE") == skipType) continue;
                    FigureRow l;
                    const std::string item = ftext("BIC");
                    if (ask.letter == 'W') {
                        // The salesman key is "a", then the first character of BGQ (a space when
                        // blank), then "000"; for example BGQ "R7" gives "aR000".
                        l.key = "a" + xb::left(xb::padr(ftext("BGQ"), 1), 1) + "000";
                    } else if (ask.letter == 'G') {
                        // The key is the item code followed by the goods head; when naming, its
                        // first five characters are read as the item and the rest as the head.
                        l.key = item + ftext("BGC");
                    } else {
                        l.key = item;
                    }
                    l.qty = fnum("BQY");
                    l.bulk = l.qty * bulkOf(item).first;
                    l.amount = fnum("BAT");
                    // Sales add both tax fields and purchases add none: BAT 100 with BAX 9 and
                    // BAX1 9 gives 118.
                    l.amountTax = l.amount + (ask.purchase ? 0 : fnum("BAX") + fnum("BAX1"));
                    // The bag count is parsed from the BED text, and text that is not a number
                    // gives 0.
                    if (k) l.bags = std::atof(xb::alltrim(ftext("BED")).c_str());
                    l.lines = 1;
                    lineRows.emplace_back(item, l);
                }
            }
        }
        // Series-wise, each bill adds its whole total to exactly one of pending, cash or credit.
        // It counts once as a bill and adds the number of its kept lines; continue then skips the
        // per-line merge below.
        if (ask.letter == 'S') {
            FigureRow& r = byKey[series + "0000"];
            r.key = series + "0000";
            if (pending)
                r.pending += total;
            else if (cash)
                r.cash += total;
            else
                r.credit += total;
            r.total += total;
            r.bills += 1;
            r.lines += double(lineRows.size());
            r.guests += guests;
            continue;
        }
        // A bill adds 1 bill and its guests to each key once only. For example, a bill with three
        // lines of item X and one of item Y gives X 3 lines and 1 bill, and Y 1 line and 1 bill.
        std::set<std::string> counted;
        for (auto& [item, l] : lineRows) {
            FigureRow& r = byKey[l.key];
            r.key = l.key;
            r.qty += l.qty;
            r.bulk += l.bulk;
            r.amount += l.amount;
            r.amountTax += l.amountTax;
            r.bags += l.bags;
            r.lines += 1;
            if (counted.insert(l.key).second) {
                r.bills += 1;
                r.guests += guests;
            }
        }
    }
    // Clears the progress message once all bills are read.
    WARN(23, "");
    std::vector<FigureRow> rows;
    for (auto& [key, r] : byKey) {
        if (ask.letter == 'S') {
            // A series is named from SYSFIRM code "8" plus the series letter; with no name there,
            // it becomes "Series X".
            r.name = codeName("SYSFIRM", "VN", "8" + xb::left(key, 1), "VV");
            if (r.name.empty()) r.name = "Series " + xb::left(key, 1);
        } else if (ask.letter == 'W') {
            // The first two key characters ("a" plus the salesman letter) are looked up in
            // SYSFIRM; with no name there, the salesman letter itself is shown.
            r.name = codeName("SYSFIRM", "VN", key.substr(0, 2), "VV");
            if (r.name.empty()) r.name = xb::alltrim(key.substr(1, 1));
        } else {
            r.name = codeName("PRODUCT", "IIC", key.substr(0, 5), "IIN");
            if (ask.letter == 'G')
                r.name = xb::left(r.name, 30) + " " + codeName("MASTER", "MCE", key.substr(5), "MNE");
        }
        rows.push_back(r);
    }
    // All letters except S are ordered by name; the stable sort keeps key order among equal names.
    if (ask.letter != 'S')
        std::stable_sort(rows.begin(), rows.end(),
                         [](const FigureRow& x, const FigureRow& y) { return x.name < y.name; });
    // Format F adds the difference between the bill totals and the summed line amounts with tax,
    // rounded to cents. Bills of 1000.00 against lines of 985.50 give a row of 14.50. It is
    // appended after the sort, so it always comes last, and it is left out when the difference is
    // zero.
    if (ask.letter == 'F') {
        double withTax = 0;
        for (const FigureRow& r : rows) withTax += r.amountTax;
        const double other = std::round((billTotals - withTax) * 100) / 100;
        if (other != 0) {
            FigureRow o;
            o.key = "zzzzz";
            o.name = "Other amount";
            o.amountTax = other;
            rows.push_back(o);
        }
    }
    // The rows are stored as returned, including the "Other amount" row.
    storeRows(rows);
    return rows;
}

std::vector<std::string> figureText(const FigureAsk& ask, const std::vector<FigureRow>& rows) {
    const bool k = editionK(), variantA = rs::MVL0.text() == "A";
    const std::string word = ask.purchase ? "Total purch" : "Total sales";
    std::vector<std::string> out;
    out.push_back((ask.purchase ? "Purchase figures " : "Sales figures ") + std::string("w.e.f. ") +
                  dmyFigures(ask.from) + " to " + dmyFigures(ask.to));
    if (ask.letter == 'S') {
        out.push_back("Series                 Credit        Cash     Pending  " + word + "  Bills  Lines" +
                      (variantA ? "  Pax-T" : ""));
        FigureRow t;
        for (const FigureRow& r : rows) {
            std::string l = xb::padr(xb::left(r.name, 15), 15) + num(r.credit, 13, 2) + num(r.cash, 12, 2) +
                            num(r.pending, 12, 2) + num(r.total, 13, 2) + num(r.bills, 7, 0) + num(r.lines, 7, 0);
            if (variantA) l += num(r.guests, 7, 0);
            out.push_back(l);
            // Totals are summed from the rows as printed, for the footer line.
            t.credit += r.credit, t.cash += r.cash, t.pending += r.pending, t.total += r.total;
            t.bills += r.bills, t.lines += r.lines, t.guests += r.guests;
        }
        std::string l = xb::padr("Total", 15) + num(t.credit, 13, 2) + num(t.cash, 12, 2) + num(t.pending, 12, 2) +
                        num(t.total, 13, 2) + num(t.bills, 7, 0) + num(t.lines, 7, 0);
        if (variantA) l += num(t.guests, 7, 0);
        out.push_back(l);
        return out;
    }
    const std::string nameHead = ask.letter == 'W' ? (variantA ? "Waiter name" : "Sales man") : "Item Name";
    const bool withTax = ask.letter == 'F';
    out.push_back("Sr. " + xb::padr(nameHead, 30) + (k ? "  Bags" : "") + "  Quantity" + "  " + word +
                  (ask.letter == 'G' ? "  Avg-Rate" : "  Avg.Rate") + (variantA ? "  Pax-T" : ""));
    FigureRow t;
    int sr = 0;
    for (const FigureRow& r : rows) {
        // Format F shows the amount with tax; the other letters show the amount without it.
        const double amount = withTax ? r.amountTax : r.amount;
        const double rateBase = ask.letter == 'G' ? r.amount : r.amountTax;
        std::string l = num(++sr, 3, 0) + " " + xb::padr(xb::left(r.name, 30), 30);
        if (k) l += num(r.bags, 6, 0);
        l += num(r.qty, 10, 3) + num(amount, 13, 2) + num(r.qty != 0 ? rateBase / r.qty : 0, 10, 2);
        if (variantA) l += num(r.guests, 7, 0);
        out.push_back(l);
        // The totals line puts the sum of bulk, not of quantity, under the quantity column.
        t.bags += r.bags, t.bulk += r.bulk, t.guests += r.guests;
        t.amount += amount;
    }
    // The totals line ends after the amount column, with no rate or guest total.
    std::string l = "    " + xb::padr("Total", 30);
    if (k) l += num(t.bags, 6, 0);
    l += num(t.bulk, 10, 3) + num(t.amount, 13, 2);
    out.push_back(l);
    return out;
}

void printFigures(const FigureAsk& ask, const std::vector<std::string>& text) {
    // These public variables are read by the heading rows: HDR picks the row and the others carry
    // the text it prints.
    static const xb::Var HDR{"HDR"}, F_HEAD{"F_HEAD"}, F_COLS{"F_COLS"}, F_LINE{"F_LINE"};
    // At least a title, a column line and the totals line are needed; anything shorter prints
    // nothing.
    if (text.size() < 3) return;
    const bool series = ask.letter == 'S';
    // Series figures use the uppercase heading codes and the other letters the lowercase ones.
    const std::string head = series ? "S01" : "s01", row = series ? "D01" : "d01", foot = series ? "F01" : "f01";
    F_HEAD.setPublic(Value::str(text[0]));
    F_COLS.setPublic(Value::str(text[1]));
    // The page ends after row 60, or after row 50 when PRNTYPE is "1" or PCONTROL is "3".
    const int pageEnd =
        60 - (xb::alltrim(rs::PRNTYPE.text()) == "1" || xb::alltrim(rs::PCONTROL.text()) == "3" ? 10 : 0);
    // at starts at the printer's current row; PHEAD advances it through its reference argument.
    double at = xb::prow();
    const auto print = [&](const std::string& key) {
        HDR.setPublic(Value::str(key));
        std::string font = "A";
        bool abort = false;
        PHEAD(false, font, 80, at, abort);
    };
    // The page counter restarts at 1 for each printout.
    prs::PG.set(Value::num(1));
    print(head);
    // Body lines run from the third line to the next-to-last one, since the last line is the
    // footer printed below.
    for (size_t i = 2; i + 1 < text.size(); ++i) {
        // On overflow it prints "Contd." at column 70, ejects, counts the page and starts the new
        // page with the heading again.
        if (at > pageEnd) {
            xb::printerPos(int(at), 70);
            xb::printerOut("Contd.");
            xb::eject();
            prs::PG.set(Value::num(prs::PG.number() + 1));
            at = 0;
            print(head);
        }
        F_LINE.setPublic(Value::str(text[i]));
        print(row);
    }
    F_LINE.setPublic(Value::str(text.back()));
    print(foot);
    // The page is ejected at the end only when the output is not plain text.
    if (!plainTextOutput()) xb::eject();
}

void DPROFIT() {
    // Purchase figures are taken when the current alias is PBTEMP, and sales figures otherwise.
    const std::string letters = figureLetters(xb::upper(xb::aliasName()) == "PBTEMP");
    if (letters.empty()) return;
    FigureAsk ask;
    ask.purchase = xb::upper(xb::aliasName()) == "PBTEMP";
    // The whole screen is saved and restored on every way out.
    const std::string screen = xb::saveScreen();
    const auto restore = [&] { xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen); };
    // The dates: the report dates, else today.
    const auto reportDate = [](const char* name) {
        const xb::Var v{name};
        const std::string d = v.exists() ? xb::alltrim(v.text()) : std::string();
        return d.size() == 8 ? d : xb::dateToDtos(xb::today());
    };
    ask.from = reportDate("YMDATE1");
    ask.to = reportDate("YMDATE2");
    // Asks the start date and then the end date on rows 20 and 21, storing each back as
    // "yyyymmdd".
    for (auto [label, slot] : {std::pair<const char*, std::string*>{"Start  Date: ", &ask.from},
                               std::pair<const char*, std::string*>{"Ending Date: ", &ask.to}}) {
        const int row = slot == &ask.from ? 20 : 21;
        xb::dispOutAt(row, 40, label);
        Value v = Value::date(xb::dateFromDtos(*slot));
        GetsField f;
        f.row = row;
        f.col = 53;
        f.mode = "d";
        GETS(v, f);
        // Esc, going back or an empty date leaves the report.
        if (f.esc || f.back || !v.isDate() || v.j() == 0) return restore();
        *slot = xb::dateToDtos(v.j());
    }
    // An end date before the start leaves silently.
    if (ask.to < ask.from) return restore();
    // The report letter.
    const bool variantA = rs::MVL0.text() == "A";
    // The salesman report W is offered only where salesmen are kept, in variant A, or where MVLX
    // is "k".
    const bool salesmen = rs::I_SALM.text() == "Y" || variantA || rs::MVLX.text() == "k";
    std::string offered;
    for (char c : letters) {
        if (c == 'W' && !salesmen) continue;
        offered += c;
    }
    std::string help;
    for (char c : offered) {
        if (!help.empty()) help += ",";
        help += c == 'I'   ? "<I>=Items(Format-1)"
                : c == 'S' ? "<S>=Series-wise"
                : c == 'W' ? "<W>=Waiter/Salesman"
                : c == 'F' ? "<F>=Items(Format-2)"
                           : "<G>=Item with good's head";
    }
    Value letter = Value::str(variantA && offered.find('I') != std::string::npos ? "I" : "S");
    // Asks until a single offered letter is typed; Esc or going back leaves.
    for (;;) {
        WARN(23, help);
        xb::dispOutAt(22, 40, "Report : ");
        GetsField f;
        f.row = 22;
        f.col = 53;
        f.mode = "X";
        GETS(letter, f);
        if (f.esc || f.back) return restore();
        const std::string l = xb::upper(xb::alltrim(letter.s()));
        if (l.size() == 1 && offered.find(l[0]) != std::string::npos) {
            ask.letter = l[0];
            break;
        }
    }
    const std::vector<FigureRow> rows = gatherFigures(ask);
    const std::vector<std::string> text = figureText(ask, rows);
    std::string body;
    // Lines are joined with CR LF for the view file.
    for (const std::string& l : text) body += l + "\r\n";
    const std::string file = viewPrintFile();
    xb::memoWrit(file, body, false);
    DVIEW(file);
    // Y prints the summary, D writes it to a disk file, and any other key only restores the
    // screen.
    const std::string answer = xb::upper(BWARN(23, "Press <Y> to print summary,<D> to diskfile,Any key to procced"));
    if (answer == "Y" || answer == "D") {
        std::string disk = file;
        if (answer == "D") {
            bool taken = false;
            std::string control, pdf;
            DISKF(disk, taken, control, pdf, "FIGURES");
            // Leaves when no disk file was chosen or its name is empty.
            if (!taken || disk.empty()) return restore();
            rs::MFNAME.set(Value::str(disk));
        } else {
            WARN(23, "Printing in progress press <P> to stop print");
        }
        // SCN1 is true only while a disk file is written, and is reset after.
        rs::SCN1.set(Value::logic(answer == "D"));
        // OPRINT "0" and "1" surround the printing of the summary.
        OPRINT("0");
        printFigures(ask, text);
        OPRINT("1");
        xb::setPrinterTo("");
        // The written disk file is shown afterwards.
        if (answer == "D") DVIEW(disk);
        rs::SCN1.set(Value::logic(false));
    }
    restore();
}

namespace {

const xb::ProcDef kFigureProcDefs[] = {
    {"DPROFIT", xb::adapt<DPROFIT>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kFigureProcs = kFigureProcDefs;

}  // namespace kx
