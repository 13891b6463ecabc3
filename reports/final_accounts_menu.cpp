// The trading account, profit and loss account and balance sheet as menu entries: their dialogs,
// the work table vcash1 and the output to the viewer, the printer or a disk file.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "core/dates_text.h"
#include "core/fields.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/diskf.h"
#include "print/format.h"
#include "print/heading.h"
#include "print/output.h"
#include "print/section.h"
#include "reports/balances.h"
#include "reports/balances_work.h"
#include "reports/closing.h"
#include "reports/engine.h"
#include "reports/final_accounts.h"
#include "reports/finals.h"
#include "reports/finals_dialog.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/sys/paths.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "select/selection.h"
#include "ui/picklist.h"
#include "ui/ui.h"
#include "ui/ui_runstate.h"

namespace kx::finals {

using xb::Value;

namespace {

void put(const std::string& name, Value v) { putVar(name, std::move(v)); }

// vcash1 made afresh in the work folder with room for the member lines.
bool openVcash1() {
    // An already open vcash1 is closed first, so the file removed below is not held by a work area
    // and the table is always opened from an empty file.
    if (const int a = xb::areaOf("vcash1"); a != 0) {
        xb::dbSelectArea(a);
        xb::dbCloseArea();
    }
    // The error code keeps the removal from throwing; a vcash1.dbf that does not exist yet is not
    // treated as a failure.
    std::error_code ec;
    std::string ydi = xb::rtrim(rs::YDI.text());
    // A backslash is added only when the folder lacks one, so the file name joins directly; an
    // empty YDI leaves a bare file name.
    if (!ydi.empty() && ydi.back() != '\\') ydi += '\\';
    std::filesystem::remove(xb::hostPath(ydi + "vcash1.dbf"), ec);
    // FLINK1 and FLINK2 are never written by fillVcash1; FLINK1 is still the key of the table's
    // index.
    const std::vector<WorkField> fields = {{"PART1", 'C', 60, 0}, {"AMT1", 'N', 13, 2}, {"FLINK1", 'C', 20, 0},
                                           {"PART2", 'C', 60, 0}, {"AMT2", 'N', 13, 2}, {"FLINK2", 'C', 20, 0}};
    return openWorkTable("vcash1", fields, "vcash1", "FLINK1");
}

bool csvOutput() { return xb::alltrim(rs::PCONTROL.text()) == "2"; }

// The width of the viewer's particulars columns.
constexpr size_t kViewerParticulars = 24;

// The two columns into vcash1, row by row; the viewer's narrow columns (width) take the member
// lines' amounts whole (0: the printed particulars).
void fillVcash1(const TwoColumns& t, size_t width) {
    if (!openVcash1()) return;
    // One row per line of the longer side: with 5 lines on the left and 8 on the right, 8 rows are
    // appended and rows 5 to 7 carry only PART2 and AMT2.
    const size_t n = std::max(t.left.size(), t.right.size());
    for (size_t i = 0; i < n; ++i) {
        xb::dbAppend();
        // A blank entry leaves its half of the row empty. A member line stores no AMT, because its
        // amount is already part of its particulars.
        if (i < t.left.size() && !t.left[i].blank) {
            const Entry& e = t.left[i];
            xb::fieldPut("PART1", Value::str(width ? e.particularsIn(width) : e.particulars()));
            if (!t.left[i].member) xb::fieldPut("AMT1", Value::num(t.left[i].amount, 2));
        }
        if (i < t.right.size() && !t.right[i].blank) {
            const Entry& e = t.right[i];
            xb::fieldPut("PART2", Value::str(width ? e.particularsIn(width) : e.particulars()));
            if (!t.right[i].member) xb::fieldPut("AMT2", Value::num(t.right[i].amount, 2));
        }
    }
    // The rows are committed and the pointer is put back on top, so the viewer or the print loop
    // starts at the first line.
    xb::dbCommit();
    xb::dbGoTop();
}

// Prints vcash1 under the page head (P33, P34 or P35), a P3A row a line and P3B at the end.
void printTwoColumns(const std::string& head, double leftTotal, double rightTotal) {
    const bool csv = csvOutput();
    std::string font = "A";
    double row = 0;
    bool abort = false;
    // Sets HDR to the section key and prints that section at the running row. It returns false
    // once PHEAD reports the print stopped, and every caller then returns at once.
    auto heading = [&](const std::string& key, int width) {
        xb::Var("HDR").setPublic(Value::str(key));
        PHEAD(false, font, width, row, abort);
        return !abort;
    };
    // MCOMMA is a comma only for CSV output, so the sections can put it between fields; on paper
    // it is empty.
    put("MCOMMA", Value::str(csv ? "," : ""));
    put("FA_LTOT", Value::num(leftTotal, 2));
    put("FA_RTOT", Value::num(rightTotal, 2));
    if (!heading(head, 88)) return;
    // Keep gives back the caller's work area on every return below.
    areas::Keep keep;
    if (!xb::dbSelectArea("vcash1")) return;
    int lines = 0;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string l = ftextRtrim("PART1"), r = ftextRtrim("PART2");
        // Rows with both sides empty, such as rows of two blank entries, print nothing and do not
        // count toward the page.
        if (xb::alltrim(l).empty() && xb::alltrim(r).empty()) continue;
        // In CSV output an empty left side is sent as a single comma instead of an empty string.
        put("MPART1", Value::str(csv && l.empty() ? std::string(",") : l));
        put("MPART2", Value::str(ftextRtrim("PART2")));
        put("MAMT1", Value::num(fnum("AMT1"), 2));
        put("MAMT2", Value::num(fnum("AMT2"), 2));
        if (!heading("P3A", 88)) return;
        // The 60 counts P3A rows, not printer rows. On paper the page then gets a rule and
        // "Contd.", is ejected, the page number goes up, and the page head is printed again; CSV
        // output never breaks.
        if (!csv && ++lines > 60) {
            xb::printerPos(int(row), 0);
            xb::printerOut(std::string(136, '-'));
            xb::printerPos(int(row) + 1, 70);
            xb::printerOut("Contd.");
            xb::eject();
            prs::PG.set(Value::num(prs::PG.number() + 1));
            row = 0;
            lines = 0;
            if (!heading(head, 88)) return;
        }
    }
    // The foot section P3B prints the totals put in FA_LTOT and FA_RTOT before the head.
    heading("P3B", 88);
}

// Output of the built columns: the viewer, or the printer or a disk file.
void output(const TwoColumns& t, Output out, const std::string& file, const std::string& head,
            const std::string& viewTitle) {
    // The viewer gets 24-wide particulars, so a member line's amount ends at the column edge;
    // printer and disk output keep the full particulars.
    fillVcash1(t, out == Output::View ? kViewerParticulars : 0);
    if (out == Output::View) {
        areas::Keep keep;
        xb::dbSelectArea("vcash1");
        // The foot row the print has ("P3B"): the totals of both columns.
        if (xb::dbAppend()) {
            xb::fieldPut("PART1", Value::str("Total:"));
            xb::fieldPut("AMT1", Value::num(t.leftTotal, 2));
            xb::fieldPut("PART2", Value::str("Total:"));
            xb::fieldPut("AMT2", Value::num(t.rightTotal, 2));
            xb::dbCommit();
        }
        xb::dbGoTop();
        SVIEW("9", viewTitle, "");
        return;
    }
    // OPRINT("0") and OPRINT("1") enclose the print. When SCN1 is true, the written file is shown
    // with DVIEW, and SCN1 is then cleared for the next report.
    if (out == Output::Printer) WARN(23, "Printing in progress press <P> to stop print");
    OPRINT("0");
    printTwoColumns(head, t.leftTotal, t.rightTotal);
    OPRINT("1");
    if (rs::SCN1.isTrue()) DVIEW(file);
    rs::SCN1.set(Value::logic(false));
}

// Prints the stock-head-wise account: an amounts row a stock head, its quantities row below when
// asked, the totals of the amounts.
void printStockHeads(const std::vector<StockHeadRow>& rows, bool quantities) {
    std::string font = "A";
    double row = 0;
    bool abort = false;
    auto heading = [&](const char* key) {
        xb::Var("HDR").setPublic(Value::str(key));
        PHEAD(false, font, 104, row, abort);
        return !abort;
    };
    // Each call prints one P3A row: MHEAD is the padded label plus "Amt" or "Qty", and MQTY tells
    // the section which kind of row it is.
    auto line = [&](const std::string& head, bool qty, double qu, double drat, double crat, double qu1, double qu3) {
        put("MHEAD", Value::str(head + (qty ? "Qty" : "Amt")));
        put("MQTY", Value::logic(qty));
        put("MQU", Value::num(qu, 2));
        put("MDRAT", Value::num(drat, 2));
        put("MCRAT", Value::num(crat, 2));
        put("MQU1", Value::num(qu1, 2));
        put("MQU3", Value::num(qu3, 2));
        return heading("p3A");
    };
    if (!heading("p33")) return;
    // The totals cover the amounts rows only: opening stock, purchases, sales, closing stock and
    // gross profit. The quantities are never added up.
    double t[5] = {0, 0, 0, 0, 0};
    for (const StockHeadRow& r : rows) {
        if (!line(xb::padr(r.name, 30) + ":", false, r.openValue, r.purchases, r.sales, r.closeValue, r.gross)) return;
        t[0] += r.openValue;
        t[1] += r.purchases;
        t[2] += r.sales;
        t[3] += r.closeValue;
        t[4] += r.gross;
        if (quantities) {
            // The quantities row gives the quantities in the same columns as the amounts and 0 in
            // place of the gross.
            if (!line(xb::padr("----------do---------", 30) + ":", true, r.openQty, r.inQty, r.outQty, r.closeQty, 0))
                return;
            // Leaves one empty line after the quantities row, which separates the stock heads.
            row += 1;
        }
    }
    put("MTQU", Value::num(t[0], 2));
    put("MTDRAT", Value::num(t[1], 2));
    put("MTCRAT", Value::num(t[2], 2));
    put("MTQU1", Value::num(t[3], 2));
    put("MTQU3", Value::num(t[4], 2));
    heading("p3B");
}

// Sets the run state the formats and heads read: GNP, MDATE, MDATE0, YMDATE, XMDATE.
void setReportDates(double gross, const std::string& date) {
    // MDATE and YMDATE hold the date as a date value, XMDATE and FA_TO as slashed text, and MDATE0
    // holds the start of the financial year.
    put("GNP", Value::num(gross, 2));
    put("MDATE", Value::date(xb::dateFromDtos(date)));
    put("MDATE0", Value::date(xb::dateFromDtos(closing::yearStart())));
    put("YMDATE", Value::date(xb::dateFromDtos(date)));
    put("XMDATE", Value::str(balances::slashed(date)));
    put("FA_TO", Value::str(balances::slashed(date)));
}

// Prints a final-account format (021 to 023) from the balances of the date.
void printFormat(const std::string& key, const std::string& file) {
    (void)file;
    // The balances of the date are prepared first, then A_PRINT3 prints the chosen format.
    balances::KSPRG00();
    A_PRINT3(key);
}

}  // namespace

// Back restores the saved screen on every return from this entry. Its fields come from the trading
// dialog.
void MRPRG14() {
    const std::string screen = xb::saveScreen(0, 0, 24, 79);
    struct Back {
        std::string s;
        ~Back() { xb::restScreen(0, 0, 24, 79, s); }
    } back{screen};
    TradingDialog d;
    if (!askTrading(d)) return;
    TradingChoice& c = d.choice;
    std::string key, file;
    // A format is asked for only when the Format kind goes to the printer or a disk; Esc in
    // RFORMAT leaves the key empty.
    if (d.output != Output::View && d.kind == TradingKind::Format) {
        key = "021";
        RFORMAT(key, false);
        if (key.empty()) return;
    }
    // The pick list and the disk file come before the valuation, so that Esc at either leaves
    // every table as it was.
    const std::vector<ListAccount> list = tradingList(c.opening == StockOption::Without, d.kind == TradingKind::WithPL);
    if (!pickAccounts(list, c)) return;
    applyAccountSelection(list, c);
    if (d.output == Output::Disk && !askDiskFile(file, "TRADING")) return;
    put("DRATE", Value::num(c.pct, 2));
    // When the valuation is refused at a negative stock, the refusal text is shown if there is
    // one, VR00 runs, and no account is built.
    if (!valueStock(c, closing::askNegativeStock)) {
        if (!closing::stock4Refusal().empty()) BWARN(23, closing::stock4Refusal() + rs::GM.text());
        VR00();
        return;
    }
    // The dates are set with a gross of 0 first. The Format kind sets them again once buildTrading
    // has worked out the gross.
    setReportDates(0, c.end);
    put("FA_FROM", Value::str(balances::slashed(c.start)));
    if (d.kind == TradingKind::StockHeadWise) {
        WARN(23, "Processing ");
        const std::vector<StockHeadRow> rows = buildStockHeadWise(c, d.bulkUnit);
        if (d.output == Output::Printer) WARN(23, "Printing in progress press <P> to stop print");
        OPRINT("0");
        printStockHeads(rows, d.quantities);
        OPRINT("1");
        if (rs::SCN1.isTrue()) DVIEW(file);
        rs::SCN1.set(Value::logic(false));
        return;
    }
    if (d.kind == TradingKind::Format) {
        WARN(23, "Processing ");
        double gross = 0;
        // buildTrading stores the gross in the firm's row; the local copy only feeds GNP for the
        // format print.
        buildTrading(c, &gross);
        setReportDates(gross, c.end);
        printFormat(key, file);
        return;
    }
    // withPL is set only on this path, just before the two-column build.
    c.withPL = d.kind == TradingKind::WithPL;
    WARN(23, "Processing ");
    const TwoColumns t = buildTrading(c);
    output(t, d.output, file, "P33", "Trading A/c :" + balances::slashed(c.start) + " to " + balances::slashed(c.end));
}

namespace {

// The profit and loss account or the balance sheet: the opening question, the stored results of
// the trading account, the output and the format (code), then the built columns.
struct Statement {
    // One Statement per menu entry: the texts of the two questions, the default format code, the
    // disk-file stem, the print head, the viewer title prefix, and the builder fed with the stored
    // results.
    const char* question;
    const char* notRun;  // said when the question is not answered Y
    const char* format;
    const char* file;
    const char* head;
    const char* title;
    TwoColumns (*build)(const Stored&);
};

void runStatement(const Statement& st) {
    const std::string screen = xb::saveScreen(0, 0, 24, 79);
    struct Back {
        std::string s;
        ~Back() { xb::restScreen(0, 0, 24, 79, s); }
    } back{screen};
    // Any answer other than Y (in either case) stops here with the notRun text.
    if (xb::upper(BWARN(23, st.question)) != "Y") {
        BWARN(23, std::string(st.notRun) + ":Press any key to acknowledge");
        return;
    }
    const Stored s = storedResults();
    // A blank stored date means the trading account's results were never stored, so there is
    // nothing to carry forward.
    if (s.date.empty()) {
        BWARN(23, "Trading a/c has not been executed for ALL accounts:Press any key to acknowledge");
        return;
    }
    Output out = Output::View;
    if (!askOutput(out)) return;
    setReportDates(s.gross, s.date);
    std::string key, file;
    if (out != Output::View) {
        key = st.format;
        RFORMAT(key, true);
        if (key.empty()) return;
        if (out == Output::Disk && !askDiskFile(file, st.file)) return;
        // DEFAULT or DEF falls through to the built columns. Any other key prints that format from
        // the balances and ends the entry.
        if (key != "DEFAULT" && key != "DEF") {
            printFormat(key, file);
            return;
        }
    }
    WARN(23, "Thinking ! Please wait");
    output(st.build(s), out, file, st.head, st.title + balances::slashed(s.date));
}

}  // namespace

void MRPRG15() {
    // The profit and loss account is built from the stored gross; its builder writes the net
    // result that the balance sheet later reads.
    runStatement({"Have you executed the Trading a/c option for ALL ? Press <Y> if 'Yes'",
                  "Execute the Trading a/c option first", "022", "PANDL", "P34",
                  "P.& L. A/c  As on:", [](const Stored& s) { return buildProfitAndLoss(s.date, s.gross); }});
}

// The balance sheet is built from the net result stored by the profit and loss account.
void MRPRG16() {
    runStatement({"Have you executed Trading A/c/P. & L. option first, Press <Y>:Press any key to acknowledge",
                  "Execute the Trading a/c and P. & L. options first", "023", "BALSHEET", "P35",
                  "Balance Sheet as on:", [](const Stored& s) { return buildBalanceSheet(s.date, s.net); }});
}

// An all-blank section key does nothing.
void resetRunningTotals(const std::string& sectionKey) {
    if (xb::alltrim(sectionKey).empty()) return;
    std::vector<std::string> names;
    {
        areas::Keep keep;
        if (!keep.select("chforms")) return;
        xb::dbSetOrder(1);
        // The section's lines sit together under order 1. The walk starts at the seek and stops at
        // the first row whose NN differs, or at end of file.
        xb::dbSeek(Value::str(sectionKey), 0);
        for (; !xb::eof() && xb::fieldGet("NN").s() == sectionKey; xb::dbSkip()) {
            if (const std::string total = runningTotalOf(xb::fieldGet("UVAR").s()); !total.empty())
                names.push_back(total);
        }
    }
    for (const std::string& n : names) xb::Var(n).setPublic(Value::num(0));
}

void REPO021() {
    // H021 to H025 hold the firm's two name lines, the report date, today's date and the
    // three-wide page number.
    put("H021", Value::str(xb::rtrim(rs::CN.text())));
    put("H022", Value::str(xb::rtrim(rs::CN1.text())));
    put("H023", Value::str(xb::Var("XMDATE").exists() ? xb::Var("XMDATE").text() : std::string()));
    put("H024", Value::str(balances::slashed(xb::dateToDtos(xb::today()))));
    put("H025", Value::str(MAKESTR(prs::PG.number(), 3)));
    const xb::Value* code = xb::findMemvar("PCH0");
    // PCH0 counts as format 0 when it is missing or not numeric, so the GNP fields are then left
    // as they were.
    const int format = code && code->isNum() ? int(code->n()) : 0;
    if (format == 22 || format == 23) {
        const xb::Value* g = xb::findMemvar("GNP");
        const double gnp = g && g->isNum() ? g->n() : 0;
        // A profit goes to H017 and a loss, as a positive figure, to H018; the other side is 13
        // blanks. GNP -1500 gives 13 blanks in H017 and 1500.00 right-aligned in 13 in H018, and 0
        // blanks both.
        put("H017", Value::str(gnp > 0 ? MAKESTR(gnp, 13, 2) : std::string(13, ' ')));
        put("H018", Value::str(gnp < 0 ? MAKESTR(-gnp, 13, 2) : std::string(13, ' ')));
    }
    // The running totals of the head section are zeroed before PHEAD0 prints it at the printer's
    // current row.
    resetRunningTotals(prs::HDR1.text());
    double row = xb::prow();
    PHEAD0(prs::HDR1.text(), row);
}

namespace {

const xb::ProcDef kFinalAccountProcDefs[] = {
    {"REPO021", xb::adapt<REPO021>, xb::PROC_NOT_FROM_TEXT},
    {"MRPRG14", xb::adapt<MRPRG14>, xb::PROC_NOT_FROM_TEXT},
    {"MRPRG15", xb::adapt<MRPRG15>, xb::PROC_NOT_FROM_TEXT},
    {"MRPRG16", xb::adapt<MRPRG16>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

}  // namespace kx::finals

namespace kx {
const xb::ProcTable kFinalAccountProcs = finals::kFinalAccountProcDefs;
}  // namespace kx
