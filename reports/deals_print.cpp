// The statement of account deals' dialog (MRPRG21) and its output: the firm's format 064 (REPO064,
// and REPO064A for the group tree) or the built-in layout of the report headings.
#include "reports/deals_print.h"

#include <cmath>

#include "core/fields.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/diskf.h"
#include "print/format.h"
#include "print/heading.h"
#include "print/output.h"
#include "print/section.h"
#include "reports/balance_dialog.h"
#include "reports/balances_work.h"
#include "reports/engine.h"
#include "reports/outstanding_print.h"
#include "reports/register_vars.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "select/selection.h"
#include "ui/pickers.h"
#include "ui/picklist.h"
#include "ui/steps.h"
#include "ui/ui.h"

namespace kx::deals {

using reg::setVar;
using xb::Value;

namespace {

const xb::Var HDR{"HDR"};

std::string amount12(double v) { return xb::strNum(v, 12, 2); }

// The before and total figures of a row of sums.
struct Shown {
    double opening, closing, totalCr, totalDr;
};
// Opening is the before debits less the before credits, and closing is the total debits less the
// total credits, so a positive value is a debit. For example, before Cr 100, before Dr 300, period
// Cr 500 and period Dr 150 give opening 200 (Dr), totalCr 600, totalDr 450 and closing -150 (Cr).
Shown shownOf(const Sums& s) {
    const double totalCr = s[kBeforeCr] + s[kPeriodCr], totalDr = s[kBeforeDr] + s[kPeriodDr];
    return {s[kBeforeDr] - s[kBeforeCr], totalDr - totalCr, totalCr, totalDr};
}

// Options of the run REPO064 and REPO064A print with.
Options g_options;
// Whether REPO064A also prints, under each group row, the accounts whose group it is directly.
bool g_individual = false;

// Prints the format section named by the variable's text, starting at the printer's current row.
void band(const xb::Var& key) {
    double row = xb::prow();
    PHEAD0(key.text(), row);
}

// Reads the fourteen sum fields of the current record in Sums order, so it serves mast and tgroup
// alike, since both carry kSumFields.
Sums sumsOfRecord() {
    Sums s{};
    for (size_t i = 0; i < 14; ++i) s[i] = fnum(kSumFields[i]);
    return s;
}

// The figure variables of a row: C004-C011, C035 and the slabs C026-C031.
void figureVars(const Sums& s) {
    // An opening or closing of exactly zero is shown with the Cr side, because only a positive
    // value takes Dr.
    const Shown f = shownOf(s);
    setVar("C004", amount12(s[kBeforeCr]));
    setVar("C005", amount12(s[kBeforeDr]));
    setVar("C006", amount12(std::fabs(f.opening)) + (f.opening > 0 ? " Dr " : " Cr"));
    setVar("C007", amount12(s[kPeriodCr]));
    setVar("C008", amount12(s[kPeriodDr]));
    setVar("C009", amount12(f.totalCr));
    setVar("C010", amount12(f.totalDr));
    setVar("C011", amount12(std::fabs(f.closing)) + (f.closing > 0 ? " Dr" : " Cr"));
    setVar("C035", f.closing > 0 ? "Dr" : "Cr");
    // The six slabs go to C026 to C031, taken from kSlab1 onward.
    for (size_t i = 0; i < 6; ++i) setVar("C0" + std::to_string(26 + i), amount12(s[kSlab1 + i]));
}

// The flow variables C038-C049 of the sums.
void flowVars(const Sums& s) {
    // Each flow is given as paid, received and the net on one side: the Dr column holds paid less
    // received, the Cr column received less paid, and the other side is twelve blanks. For
    // example, paid 500 and received 200 put 300 in the Dr column and leave the Cr column blank;
    // equal flows blank both.
    auto pair = [](const char* paid, const char* recd, const char* dr, const char* cr, double p, double r) {
        setVar(paid, amount12(p));
        setVar(recd, amount12(r));
        setVar(dr, p > r ? amount12(p - r) : std::string(12, ' '));
        setVar(cr, r > p ? amount12(r - p) : std::string(12, ' '));
    };
    pair("C038", "C039", "C040", "C041", s[kCashPaid], s[kCashRecd]);
    pair("C042", "C043", "C044", "C045", s[kBankPaid], s[kBankRecd]);
    // The third group of four adds cash and bank together.
    pair("C046", "C047", "C048", "C049", s[kCashPaid] + s[kBankPaid], s[kCashRecd] + s[kBankRecd]);
}

// The address variables of an account's party row.
void addressVars(const std::string& code) {
    // CUSTOMER is opened under the alias ccc when it is not open, and Keep gives the caller back
    // its selected area after the lookup.
    areas::OpenIfNeeded c("CUSTOMER", "ccc");
    std::string ca1, ca4, ca5, ca6, phones, ca2, cdl, cucode;
    {
        areas::Keep keep;
        if (keep.select("CUSTOMER")) {
            xb::dbSetOrder(1);
            // The code is padded to five characters for the seek; on a miss every address variable
            // stays empty.
            if (xb::dbSeek(Value::str(xb::padr(code, 5)), 0)) {
                ca1 = ftextRtrim("CA1");
                ca4 = ftextRtrim("CA4");
                ca5 = ftextRtrim("CA5");
                ca6 = ftextRtrim("CA6");
                phones = ftextRtrim("CPE");
                // CA2 is kept untrimmed because C020 and C022 are cut from fixed positions in it.
                ca2 = ftext("CA2");
                cdl = ftextRtrim("CDL");
                cucode = ftextRtrim("CUCODE");
            }
        }
    }
    // C003 comes from MASTER's CA2, not from the customer row.
    setVar("C003", seekText("MASTER", xb::padr(code, 5), "CA2"));
    setVar("C012", cucode);
    setVar("C015", ca1);
    setVar("C016", ca4);
    setVar("C017", ca5);
    setVar("C018", ca6);
    setVar("C019", phones);
    setVar("C020", xb::substr(ca2, 7, 14, true));
    setVar("C021", cdl);
    setVar("C022", xb::substr(ca2, 21, 14, true));
    setVar("C023", reg::slashed(seekText("MASTER", xb::padr(code, 5), "LEDT")));
    const std::string area = seekText("MASTER", xb::padr(code, 5), "CA3");
    // The area name is looked up only when the master row has an area.
    setVar("C024", area.empty() ? std::string() : outstanding::groupName(outstanding::Base::Area, area));
    setVar("C033", cucode);
    // MCE1 of the master row is shown as a whole number with no padding.
    setVar("C034", xb::alltrim(xb::strNum(seekNumber("MASTER", xb::padr(code, 5), "MCE1"), 5, 0)));
}

// Heading variables from the run state and g_options. H015 and H400 are left blank here, and
// REPO064 fills H015 afterwards.
void headVars(const std::string& firstName) {
    const Options& o = g_options;
    setVar("H001", xb::rtrim(rs::CN.text()));
    setVar("H002", xb::rtrim(rs::CN1.text()));
    setVar("H003", std::to_string(int(prs::PG.number())));
    setVar("H004", reg::slashed(o.from));
    setVar("H005", reg::slashed(o.to));
    setVar("H006", firstName);
    const char* const slabHeads[5] = {"H007", "H008", "H009", "H010", "H011"};
    // Only the first five limits get a heading; H012 marks the last slab as above the fifth limit.
    for (size_t i = 0; i < 5; ++i) setVar(slabHeads[i], xb::padl(std::to_string(o.limits[i]) + " days", 12));
    setVar("H012", "Above " + std::to_string(o.limits[4]) + "dys");
    setVar("H013", o.summary ? outstanding::kBaseLabels[int(o.base)] : "");
    setVar("H014", xb::dtoc(xb::today()));
    setVar("H015", "");
    setVar("H400", "");
}

// The totals B001-B008, B010, B014, B015, B026-B031 and, for the tree, B038-B049.
struct Totals {
    // s holds the running sums and count the rows added. dr and cr add each row's closing on its
    // own side, so they are not netted: closings of +300 and -100 give dr 300 and cr 100, while
    // the net closing of s is 200.
    Sums s{};
    int count = 0;
    double dr = 0, cr = 0;
    void add(const Sums& x) {
        for (size_t i = 0; i < 14; ++i) s[i] += x[i];
        ++count;
        const double c = shownOf(x).closing;
        (c > 0 ? dr : cr) += std::fabs(c);
    }
    void put(bool flows) const {
        const Shown f = shownOf(s);
        setVar("B001", amount12(s[kBeforeCr]));
        setVar("B002", amount12(s[kBeforeDr]));
        setVar("B003", amount12(s[kPeriodCr]));
        setVar("B004", amount12(s[kPeriodDr]));
        setVar("B005", amount12(f.totalCr));
        setVar("B006", amount12(f.totalDr));
        // The opening of the totals goes to the column of its side, and the other column is zero.
        setVar("B007", amount12(f.opening > 0 ? f.opening : 0));
        setVar("B008", amount12(f.opening < 0 ? -f.opening : 0));
        setVar("B010", std::to_string(count));
        setVar("B014", amount12(dr));
        setVar("B015", amount12(cr));
        for (size_t i = 0; i < 6; ++i) setVar("B0" + std::to_string(26 + i), amount12(s[kSlab1 + i]));
        if (!flows) return;
        // Entries come in fours: paid, received, then the Dr net and the Cr net, which the loop
        // fills in. At i % 4 == 2 the net is paid less received, at i % 4 == 3 it is received less
        // paid, each floored at zero. Unlike flowVars, a net that does not apply prints 0.00
        // rather than blanks.
        const double v[12] = {s[kCashPaid],
                              s[kCashRecd],
                              0,
                              0,
                              s[kBankPaid],
                              s[kBankRecd],
                              0,
                              0,
                              s[kCashPaid] + s[kBankPaid],
                              s[kCashRecd] + s[kBankRecd],
                              0,
                              0};
        for (size_t i = 0; i < 12; ++i) {
            double x = v[i];
            if (i % 4 == 2) x = std::max(0.0, v[i - 2] - v[i - 1]);
            if (i % 4 == 3) x = std::max(0.0, v[i - 2] - v[i - 3]);
            setVar("B0" + std::to_string(38 + i), amount12(x));
        }
    }
};

}  // namespace

// REPO064 and REPO064A are reached through A_PRINT3 with no arguments, so the options are copied
// here beforehand.
void setPrinted(const Options& o, bool individual) {
    g_options = o;
    g_individual = individual;
}

// An empty layout from masterLayout means no mast can be built, and the function returns false.
bool writeMast(const std::vector<Row>& rows) {
    std::vector<std::string> names;
    const std::vector<WorkField> layout = balances::masterLayout(names);
    if (layout.empty()) return false;
    areas::Keep keep;
    // Any open mast is closed first, so the table is made afresh for this run.
    if (xb::areaOf("mast") > 0 && xb::dbSelectArea("mast")) xb::dbCloseArea();
    if (!openWorkTable("mast", layout, "mast", "CA2")) return false;
    for (const Row& r : rows) {
        xb::dbAppend();
        xb::fieldPut("MCE", Value::str(r.code));
        xb::fieldPut("MNE", Value::str(r.name));
        xb::fieldPut("CA2", Value::str(r.sortKey));
        xb::fieldPut("ADLG", Value::str(r.group));
        for (size_t i = 0; i < 14; ++i) xb::fieldPut(kSumFields[i], Value::num(r.sums[i], 2));
    }
    xb::dbCommit();
    // The table is left at its first record for the body that reads it.
    xb::dbGoTop();
    return true;
}

void REPO064() {
    // With a group tree the printout runs from tgroup instead of mast.
    if (g_options.groupTree) {
        REPO064A();
        return;
    }
    areas::Keep keep;
    if (!xb::dbSelectArea("mast")) return;
    xb::dbGoTop();
    // The heading uses the first mast row; an empty mast leaves the name and area blank.
    headVars(xb::eof() ? std::string() : ftextRtrim("MNE"));
    setVar("H015", xb::eof() ? std::string() : seekText("MASTER", ftext("MCE"), "CA3"));
    band(prs::HDR1);
    Totals t;
    std::string area;
    int serial = 0;
    for (; !xb::eof(); xb::dbSkip()) {
        // mast is selected again after PGBRK so that the field reads and dbSkip act on it.
        PGBRK();
        xb::dbSelectArea("mast");
        const std::string code = ftextRtrim("MCE");
        const Sums s = sumsOfRecord();
        setVar("C001", std::to_string(++serial));
        setVar("C002", ftextRtrim("MNE"));
        // In summary the rows are groups, not accounts, so the address variables are blanked.
        if (g_options.summary) {
            for (const char* v : {"C003", "C012", "C015", "C016", "C017", "C018", "C019", "C020", "C021", "C022",
                                  "C023", "C024", "C033", "C034"})
                setVar(v, "");
        } else {
            addressVars(code);
        }
        // C025 is "Y" when a row's key differs from the previous row's, and never on the first
        // row. Accounts-wise the key is the master area; in summary it is the row code itself.
        const std::string here = g_options.summary ? code : seekText("MASTER", xb::padr(code, 5), "CA3");
        setVar("C025", serial > 1 && here != area ? "Y" : "N");
        area = here;
        figureVars(s);
        t.add(s);
        band(prs::HDR3);
        xb::dbSelectArea("mast");
    }
    // Format 064 without the tree prints no flow totals.
    t.put(false);
    band(prs::HDR2);
}

void REPO064A() {
    areas::Keep keep;
    if (!xb::dbSelectArea("tgroup")) return;
    // Order 0 reads tgroup in the order its records were added, which is the order in which GRPLVL
    // walked the tree.
    xb::dbSetOrder(0);
    xb::dbGoTop();
    headVars(xb::eof() ? std::string() : outstanding::groupName(g_options.base, ftextRtrim("ADLG")));
    band(prs::HDR1);
    Totals t;
    for (; !xb::eof(); xb::dbSkip()) {
        PGBRK();
        xb::dbSelectArea("tgroup");
        // The record is saved because listing the accounts moves between areas.
        const uint32_t rec = xb::recNo();
        // MCE1 holds the level offset by 1000, so 1002 is level 2; a negative level is given no
        // indent.
        const int level = int(fnum("MCE1")) - 1000;
        const std::string group = ftextRtrim("ADLG");
        const Sums s = sumsOfRecord();
        setVar("C036", "G");
        setVar("C037", std::to_string(level));
        setVar("C001", "");
        setVar("C002",
               std::string(size_t(2 * std::max(0, level)), ' ') + outstanding::groupName(g_options.base, group));
        figureVars(s);
        flowVars(s);
        // Only top groups go into the totals, because VALGRP has already added every descendant's
        // sums into its ancestors, and adding them again would count them twice.
        if (level == 0) t.add(s);
        band(prs::HDR3);
        // For every group row the whole of mast is scanned for accounts whose ADLG matches. These
        // accounts print indented one step deeper and are not added to the totals.
        if (g_individual && xb::dbSelectArea("mast")) {
            // The accounts whose group it is directly.
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
                if (ftextRtrim("ADLG") != group) continue;
                const uint32_t at = xb::recNo();
                setVar("C036", "L");
                setVar("C002", std::string(size_t(2 * std::max(0, level) + 2), ' ') + ftextRtrim("MNE"));
                addressVars(ftextRtrim("MCE"));
                const Sums a = sumsOfRecord();
                figureVars(a);
                flowVars(a);
                band(prs::HDR3);
                xb::dbSelectArea("mast");
                // The account's own record is restored before dbSkip, since the address lookup and
                // the band may move away from it.
                xb::dbGoTo(at);
            }
        }
        xb::dbSelectArea("tgroup");
        // The group's record is restored so that dbSkip moves to the next tgroup row.
        xb::dbGoTo(rec);
    }
    t.put(true);
    band(prs::HDR2);
}

// --- the built-in layout ---------------------------------------------------------------------

void printBuiltIn(const std::vector<Row>& rows, const Options& o, bool groupHeading) {
    // row is the printer line being written, abort is set by PHEAD when printing is stopped, and
    // page is the page number shown in DPAGE.
    double row = 0;
    bool abort = false;
    int page = 1;
    auto heading = [&](const char* key) {
        HDR.setPublic(Value::str(key));
        std::string font = "A";
        PHEAD(false, font, 80, row, abort);
        return !abort;
    };
    // Printer type 1 or print control 3 breaks the page after row 50; otherwise after row 60.
    const int last = xb::alltrim(rs::PRNTYPE.text()) == "1" || xb::alltrim(rs::PCONTROL.text()) == "3" ? 50 : 60;
    setVar("HD1", (o.summary ? std::string(outstanding::kBaseLabels[int(o.base)]) + " summary w.e.f. :"
                             : std::string("Account's deals w.e.f. :")) +
                      reg::slashed(o.from) + " to " + reg::slashed(o.to));
    std::string hage, uline;
    // Five slabs are headed with their limit in days and the last with "Abv." and the fifth limit,
    // each eight wide. The heading and its underline are shown only for an age-wise run.
    for (size_t i = 0; i < 6; ++i) {
        hage += i == 5 ? xb::padl("Abv. " + std::to_string(o.limits[4]), 8)
                       : xb::padl(std::to_string(o.limits[i]) + " days", 8);
        uline += "  ------";
    }
    setVar("HAGE", o.ageWise ? hage : "");
    setVar("ULINE1", o.ageWise ? uline : "");
    auto head = [&] {
        setVar("DPAGE", "Page : " + std::to_string(page));
        return heading("H12");
    };
    // A stopped heading ends the listing before any row.
    if (!head()) return;
    Totals t, inGroup;
    int serial = 0;
    std::string group, groupName;
    bool first = true;
    // Writes one line at the current row and moves down a row.
    auto text = [&](const std::string& line) {
        xb::printerPos(int(row), 0);
        xb::printerOut(line);
        ++row;
    };
    // The group's footer shows the net closing of its rows on its side, followed by a blank line.
    auto groupFoot = [&] {
        const Shown g = shownOf(inGroup.s);
        text(xb::padr("Total (" + groupName + ")", 55) + xb::strNum(std::fabs(g.closing), 11, 2) +
             (g.closing > 0 ? " Dr" : " Cr"));
        ++row;
    };
    for (const Row& r : rows) {
        // A heading is started on the first row and on each change of group, which assumes the
        // rows come ordered with the group as their first key.
        if (groupHeading && (first || r.group != group)) {
            if (!first) groupFoot();
            group = r.group;
            groupName = r.groupName;
            inGroup = Totals{};
            text(groupName);
            text(std::string(groupName.size(), '-'));
        }
        first = false;
        // Print control "2" never breaks the page.
        if (row > last && xb::alltrim(rs::PCONTROL.text()) != "2") {
            balance_dialog::pageEnd(row);
            ++page;
            if (!head()) return;
        }
        const Shown f = shownOf(r.sums);
        // "serial:name" is cut to 29 characters; for example, serial 12 gives "12:" followed by
        // the name.
        setVar("P1", xb::padr(std::to_string(++serial) + ":" + r.name, 29).substr(0, 29));
        // The city is left blank for summary rows and padded with dots to twenty characters.
        const std::string city = o.summary ? std::string() : seekText("MASTER", xb::padr(r.code, 5), "CA2");
        setVar("PP1", xb::padr(city, 20, '.'));
        const double v[6] = {r.sums[kBeforeCr], r.sums[kBeforeDr], r.sums[kPeriodCr],
                             r.sums[kPeriodDr], f.totalCr,         f.totalDr};
        for (int i = 0; i < 6; ++i) setVar("P" + std::to_string(i + 2), xb::strNum(v[i], 11, 2));
        setVar("P1A", xb::strNum(std::fabs(f.opening), 11, 2) + (f.opening > 0 ? " Dr" : " Cr"));
        setVar("P7A", xb::strNum(std::fabs(f.closing), 11, 2) + (f.closing > 0 ? " Dr" : " Cr"));
        std::string age;
        // A slab under half a unit prints as blanks; any other prints with no decimals, eight
        // wide.
        for (size_t i = 0; i < 6; ++i)
            age += std::fabs(r.sums[kSlab1 + i]) < 0.5 ? std::string(8, ' ') : xb::strNum(r.sums[kSlab1 + i], 8, 0);
        setVar("AAGE", o.ageWise ? age : "");
        // A row counts in the totals only after its D12 band has printed.
        if (!heading("D12")) return;
        t.add(r.sums);
        inGroup.add(r.sums);
    }
    // Closes the last group, since no later change of group does it.
    if (groupHeading && !first) groupFoot();
    const Shown f = shownOf(t.s);
    const double v[6] = {t.s[kBeforeCr], t.s[kBeforeDr], t.s[kPeriodCr], t.s[kPeriodDr], f.totalCr, f.totalDr};
    for (int i = 0; i < 6; ++i) setVar("T" + std::to_string(i + 2), xb::strNum(v[i], 11, 2));
    setVar("T7A", xb::strNum(std::fabs(f.closing), 11, 2) + (f.closing > 0 ? " Dr" : " Cr"));
    heading("F12");
}

// --- the dialog ------------------------------------------------------------------------------

using steps::Step;

bool wantsFlows(const std::string& key) {
    // Only a four-character key of report 064 can name flows, so "DEF" is false.
    if (key.size() != 4 || key.substr(0, 3) != "064") return false;
    areas::OpenIfNeeded cr("CRFORMS", "crforms"), ch("CHFORMS", "chforms");
    // The first character of FHD3 names the line section of the format, for example key "0641"
    // with FHD3 "D…" searches section "0641D".
    const std::string line = seekText("CRFORMS", key, "FHD3");
    if (line.empty()) return false;
    areas::Keep keep;
    if (!keep.select("CHFORMS")) return false;
    xb::dbSetOrder(1);
    const std::string section = key + line.substr(0, 1);
    for (xb::dbSeek(Value::str(section), 1); !xb::eof() && xb::rtrim(ftext("NN")) == section; xb::dbSkip()) {
        // Matching is done in upper case, so a line naming c038 counts too.
        const std::string t = xb::upper(ftext("ND1"));
        for (const char* v : {"C038", "C042", "C046"})
            if (t.find(v) != std::string::npos) return true;
    }
    return false;
}

bool dealsDialog(Choice& c) {
    namespace bd = balance_dialog;
    // y1 and y2 bound the financial year; both dates must fall within them.
    const std::string y1 = bd::ymdOf(rs::DATE1.value()), y2 = bd::ymdOf(rs::DATE2.value());
    const std::string today = xb::dateToDtos(xb::today());
    // Option 0 means the dialog was left; option 2 is the summary.
    const int option = bd::askOption(c.options.summary);
    if (option == 0) return false;
    Options& o = c.options;
    o.summary = option == 2;
    // Accounts-wise and summary answers are stored under separate keys.
    const std::string key = std::string("201I") + (o.summary ? "2" : "1");
    bd::Stored a;
    // The proposed last date is today capped at the year's end, and the year's start when that
    // falls before it.
    a.read(key, y1, y2, y1, std::min(today, y2) < y1 ? y1 : std::min(today, y2), "064");
    // Any stored output beyond disk goes back to the printer.
    if (a.output > 1) a.output = 0;
    BOX(3, 8, 22, 74);
    const std::string sel = ",To select= " + rs::E.text();
    constexpr int L = 10, A = 34;
    auto builtIn = [&] { return a.format == "DEF" || a.format == "DEFAULT"; };
    // A group tree is possible only for a summary based on the additional group (2) or the special
    // group (3).
    auto treeBase = [&] { return o.summary && (a.base == 2 || a.base == 3); };
    std::vector<std::function<Step()>> s;
    s.push_back([&]() -> Step {
        for (;;) {
            xb::dispOutAt(4, L, "Start Date");
            xb::dispOutAt(5, L, "Last Date");
            WARN(23, "Enter start date of statement");
            // Leaving the start date goes back out of the dialog; a date outside the year asks
            // again.
            if (steps::dateField(4, A, a.first)) return Step::Back;
            if (!bd::inYear(a.first, y1, y2)) continue;
            WARN(23, "Enter last date of statement");
            if (steps::dateField(5, A, a.second) || !bd::inYear(a.second, y1, y2)) continue;
            if (bd::ymdOf(a.first) > bd::ymdOf(a.second)) {
                BWARN(23, "Starting date exceeds ending date" + rs::GM.text());
                continue;
            }
            return Step::Next;
        }
    });
    s.push_back([&]() -> Step {
        const Step st =
            steps::choose(6, L, A, "Printer/View/Diskfile?", "Pickup output" + sel, {"PRINTER", "DISK   "}, a.output);
        if (st != Step::Next) return st;
        std::string chosen = "064";
        RFORMAT(chosen, true);
        // Picking no format goes back to the output step, and "DEFAULT" is kept as "DEF".
        if (chosen.empty()) return Step::Back;
        a.format = chosen == "DEFAULT" ? std::string("DEF") : chosen;
        return Step::Next;
    });
    s.push_back([&]() -> Step {
        if (o.summary)
            return steps::choose(7, L, A, "Summary base:", "Pickup the base of the summary" + sel,
                                 {"Area", "District", "Addl.Group", "Spl.Group", "Schedule"}, a.base);
        return bd::askSequence(7, L, a.priorities, "Area+Route");
    });
    s.push_back([&]() -> Step {
        // A group heading is offered only for an accounts-wise, built-in run whose first sort key
        // is a group.
        if (o.summary || !builtIn() || !outstanding::groupKeyFirst(a.priorities)) return Step::Skip;
        return steps::choose(8, L, A, "Group heading:", "Each group under its heading" + sel, {"Yes", "No "},
                             a.groupHead);
    });
    s.push_back([&]() -> Step {
        if (builtIn() || !treeBase()) return Step::Skip;
        return steps::choose(9, L, A, "Ledger heads:", "The accounts under each group" + sel, {"Summary", "Individual"},
                             a.ledger);
    });
    s.push_back([&] {
        return steps::choose(10, L, A, "Scope:", "Pickup the accounts to list" + sel,
                             {"Transactions or both bals", "Non zero Dr bals        ", "Non zero Cr bals        ",
                              "Non zero both bals    ", "All accounts"},
                             a.list);
    });
    s.push_back([&]() -> Step {
        // Slabs are asked only for the scopes Transactions and NonZeroDr.
        if (a.list > 1) return Step::Skip;
        return bd::askSlabs(11, L, A, a.ageWise, a.limits);
    });
    if (!steps::run(s)) return false;
    o.yearStart = y1;
    o.from = bd::ymdOf(a.first);
    o.to = bd::ymdOf(a.second);
    o.priorities = a.priorities;
    o.base = outstanding::Base(a.base);
    o.scope = Scope(a.list);
    // A stored ageWise of 0 means yes.
    o.ageWise = a.list <= 1 && a.ageWise == 0;
    o.limits = a.limits;
    o.groupTree = !builtIn() && treeBase();
    c.output = a.output;
    c.format = a.format;
    c.individual = o.groupTree && a.ledger == 1;
    // These are the same conditions that offered the step, so an answer stored from another run
    // has no effect.
    c.groupHeading = !o.summary && builtIn() && a.groupHead == 0 && outstanding::groupKeyFirst(a.priorities);
    c.stored = a;
    c.storedKey = key;
    return true;
}

void runDeals(Choice& c, const std::string& file) {
    // Flows are asked for only when the run is accounts-wise or prints a group tree; other
    // summaries never carry them.
    c.options.flows = !c.options.summary || c.options.groupTree ? wantsFlows(c.format) : false;
    const std::vector<Row> rows = build(c.options);
    // MFNAME and SCN1 tell the engine the disk file; SCN1 is cleared again after either output.
    rs::MFNAME.set(Value::str(file));
    rs::SCN1.set(Value::logic(c.output == 1));
    if (c.format == "DEF") {
        OPRINT("0");
        printBuiltIn(rows, c.options, c.groupHeading);
        OPRINT("1");
        if (c.output == 1) DVIEW(file);
    } else {
        // If mast cannot be written, nothing is printed.
        if (!writeMast(rows)) return;
        setPrinted(c.options, c.individual);
        A_PRINT3(c.format);
    }
    rs::SCN1.set(Value::logic(false));
}

void MRPRG21() {
    balance_dialog::Guard guard;
    Choice c;
    if (!dealsDialog(c)) return;
    std::string file;
    // chosen lives until runDeals returns, so the pointer put into the options stays valid for the
    // whole build.
    std::set<std::string> chosen;
    if (!balance_dialog::beforeRun(c.output == 1, "DEALS", c.options.summary, c.options.base, file, chosen)) return;
    // Kept once nothing more can leave the run without output.
    c.stored.write(c.storedKey);
    // An empty pick leaves the pointer null, and the tree then takes all top groups.
    if (!chosen.empty()) c.options.chosen = &chosen;
    WARN(23, c.output == 0 ? "Printing in progress press <P> to stop print" : "Processing ");
    runDeals(c, file);
}

namespace {

// The group and level come by reference and are written back after GRPLVL.
xb::Value pGRPLVL(xb::Args& a) {
    std::string group = a.text(0);
    double level = a.num(1);
    GRPLVL(group, level);
    a[0] = Value::str(group);
    a[1] = Value::num(level);
    return Value();
}

// Argument 0 is the account, argument 1 the group (written back), and arguments 2 to 15 the
// fourteen sums in Sums order.
xb::Value pVALGRP(xb::Args& a) {
    std::string group = a.text(1);
    Sums s{};
    for (size_t i = 0; i < 14; ++i) s[i] = a.num(int(i) + 2);
    VALGRP(a.text(0), group, s);
    a[1] = Value::str(group);
    return Value();
}

// The five procedures the stored code can call; none of them can be called from text.
const xb::ProcDef kDealsProcDefs[] = {
    {"MRPRG21", xb::adapt<MRPRG21>, xb::PROC_NOT_FROM_TEXT},
    {"REPO064", xb::adapt<REPO064>, xb::PROC_NOT_FROM_TEXT},
    {"REPO064A", xb::adapt<REPO064A>, xb::PROC_NOT_FROM_TEXT},
    {"GRPLVL", pGRPLVL, xb::PROC_NOT_FROM_TEXT},
    {"VALGRP", pVALGRP, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

}  // namespace kx::deals

namespace kx {
const xb::ProcTable kDealsProcs = deals::kDealsProcDefs;
}  // namespace kx
