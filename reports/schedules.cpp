// The schedules to the balance sheet.
#include "reports/schedules.h"

#include <algorithm>
#include <cmath>

#include "core/dates_text.h"
#include "core/fields.h"
#include "core/formulas_areas.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/format.h"
#include "print/heading.h"
#include "print/output.h"
#include "print/section.h"
#include "reports/balances.h"
#include "reports/balances_work.h"
#include "reports/closing.h"
#include "reports/engine.h"
#include "reports/finals_dialog.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/pickers.h"
#include "ui/picklist.h"
#include "ui/ui.h"
#include "ui/ui_runstate.h"

namespace kx::schedules {

using areas::Keep;
using areas::OpenIfNeeded;
using xb::Value;

namespace {

// Every schedule variable is written through finals::putVar.
void put(const std::string& name, Value v) { finals::putVar(name, std::move(v)); }

// The classes of the debtors/creditors groups, from the code book.
struct Book {
    // One letter per account class, taken from the second character of its code book key.
    std::string partyClasses;
};

Book book() {
    Book b;
    Keep keep;
    // Without SYSFIRM the classes stay empty, and the debtor and creditor schedules then find no
    // accounts.
    if (!keep.select("SYSFIRM")) return b;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(1);
    // Keys of order 1 beginning with "g" are scanned; each whose CH1 is "3" adds the class letter
    // following the "g".
    for (xb::dbSeek(Value::str("g"), 1); !xb::eof() && ftext("VN").substr(0, 1) == "g"; xb::dbSkip())
        if (ftextTrim("CH1") == "3" && ftext("VN").size() > 1) b.partyClasses += ftext("VN")[1];
    return b;
}

std::string areaName(const std::string& code) {
    Keep keep;
    // AREA is opened here if it is not open already.
    OpenIfNeeded a("AREA", "ace");
    if (!keep.select("AREA")) return {};
    keep.keep(xb::currentArea());
    xb::dbSetOrder(1);
    // An unknown code gives "", which askCode uses to refuse a group.
    return xb::dbSeek(Value::str(code), 0) ? ftextRtrim("ANE") : std::string();
}

}  // namespace

std::vector<Line> accountsOf(Kind kind, const std::string& code) {
    std::vector<Line> out;
    // The code book is read before MASTER is selected, because book() selects its own table.
    const std::string parties = book().partyClasses;
    Keep keep;
    OpenIfNeeded m("MASTER", "mce");
    if (!keep.select("MASTER")) return out;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(1);
    const std::string want = xb::alltrim(code);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string mce = ftextTrim("MCE");
        // Accounts with a blank code and deleted records are skipped.
        if (mce.empty() || xb::deleted()) continue;
        bool take = false;
        switch (kind) {
        case Kind::Debtors:
        case Kind::Creditors:
            // Debtors and creditors take the same accounts here; schedule() splits them by the
            // sign of the balance.
            take = parties.find(mce[0]) != std::string::npos;
            break;
        case Kind::Group:
            // A group matches by the first letter of the account code; an empty code matches
            // nothing.
            take = !want.empty() && mce[0] == want[0];
            break;
        case Kind::Special:
            take = ftextTrim("SCH1") == want;
            break;
        case Kind::Additional:
            take = ftextTrim("ADLG") == want;
            break;
        }
        if (!take) continue;
        // The code is padded to 5 characters for the balance lookup, and the balance starts as the
        // opening MOB.
        Line l{xb::padr(mce, 5), ftextRtrim("MNE"), ftextRtrim("CA2"), fnum("MOB")};
        out.push_back(std::move(l));
    }
    return out;
}

std::vector<Line> schedule(Kind kind, const std::string& code, const std::string& date) {
    std::vector<Line> out;
    for (Line& l : accountsOf(kind, code)) {
        if (xb::alltrim(l.code) == "ACASH") continue;
        const balances::Posted p = balances::postedThrough('0', l.code, date);
        // Credit counts as positive: an opening of -500 with 200 debited and 100 credited gives
        // -600, a Dr balance.
        l.balance = areas::round(l.balance + p.credit - p.debit, 2);
        if (areas::countsAsZero(l.balance)) continue;
        // Debtors keep only debit (negative) balances and creditors only credit (positive) ones;
        // zero balances are already dropped above.
        if (kind == Kind::Debtors && l.balance > 0) continue;
        if (kind == Kind::Creditors && l.balance < 0) continue;
        out.push_back(std::move(l));
    }
    // A stable sort, so accounts with equal names keep their MASTER order.
    std::stable_sort(out.begin(), out.end(), [](const Line& a, const Line& b) { return a.name < b.name; });
    return out;
}

std::string scheduleName(Kind kind, const std::string& code) {
    switch (kind) {
    case Kind::Debtors:
        return "SUNDRY DEBTORS";
    case Kind::Creditors:
        return "SUNDRY CREDITORS";
    case Kind::Group:
        return code.empty() ? std::string() : balances::groupOf(code[0]).name;
    default:
        // Special and additional groups take their names from AREA.
        return areaName(code);
    }
}

std::string otherScheduleRefusal(char cls) {
    // A type-'3' class is a party group, which only the debtor and creditor choices print.
    if (balances::groupOf(cls).type == '3') return "It is a  schedule under DEBTORS/CREDITORS";
    return {};
}

namespace {

// tmast in the work folder: the schedule's accounts with the balance in MCB.
bool writeTmast(const std::vector<Line>& lines) {
    std::vector<std::string> names;
    const std::vector<WorkField> layout = balances::masterLayout(names);
    // Fails when the master layout is empty or tmast cannot be opened; the table is indexed by
    // UPPER(MNE).
    if (layout.empty() || !openWorkTable("tmast", layout, "tmast", "UPPER(MNE)")) return false;
    for (const Line& l : lines) {
        xb::dbAppend();
        xb::fieldPut("MCE", Value::str(l.code));
        xb::fieldPut("MNE", Value::str(l.name));
        xb::fieldPut("CA2", Value::str(l.city));
        xb::fieldPut("MCB", Value::num(l.balance, 2));
    }
    xb::dbCommit();
    // Leaves tmast at its first row for the viewer or format that reads it next.
    xb::dbGoTop();
    return true;
}

// Whether the city is printed: not for stock, capital, goods, tax and expense accounts.
bool showsCity(const std::string& code) {
    // An account with an empty code still shows its city.
    return code.empty() || std::string("02GTE").find(code[0]) == std::string::npos;
}

void printBuiltIn(const std::vector<Line>& lines, const std::string& name, const std::string& printDate) {
    // Only the CSV mode ("2") skips page breaks; laser pages break after row 50, others after row
    // 60.
    const bool csv = xb::alltrim(rs::PCONTROL.text()) == "2";
    const bool laser = xb::alltrim(rs::PRNTYPE.text()) == "1" || xb::alltrim(rs::PCONTROL.text()) == "3";
    const int breakAt = laser ? 50 : 60;
    put("SC_NAME", Value::str(name));
    put("SC_DATE", Value::str(printDate));
    std::string font = "A";
    double row = 0;
    bool abort = false;
    // Sets HDR to the section key, prints it through PHEAD, which moves row on, and returns false
    // when the print is stopped.
    auto heading = [&](const char* key) {
        xb::Var("HDR").setPublic(Value::str(key));
        PHEAD(false, font, 80, row, abort);
        return !abort;
    };
    if (!heading("P42")) return;
    double debit = 0, credit = 0;
    int sn = 0;
    for (const Line& l : lines) {
        put("SN", Value::num(++sn));
        put("MNAME", Value::str(l.name));
        put("MADD", Value::str(showsCity(l.code) ? l.city : std::string()));
        // Negative balances print as Dr and others as Cr; the totals below are kept as positive
        // sums of each side.
        put("MMCB", Value::str(MAKESTR(std::abs(l.balance), 12, 2) + (l.balance < 0 ? " Dr" : " Cr")));
        if (l.balance < 0)
            debit += -l.balance;
        else
            credit += l.balance;
        if (!heading("D42")) return;
        // The check runs after a row is printed, so a page may run one row past breakAt before the
        // rule, "contd.", eject, page count and fresh heading.
        if (!csv && row > breakAt) {
            xb::printerPos(int(row), 0);
            xb::printerOut(std::string(80, '-'));
            xb::printerPos(int(row) + 1, 70);
            xb::printerOut("contd.");
            xb::eject();
            prs::PG.set(Value::num(prs::PG.number() + 1));
            row = 0;
            if (!heading("P42")) return;
        }
    }
    xb::printerPos(int(row), 0);
    xb::printerOut(std::string(80, '-'));
    xb::printerPos(int(row) + 1, 0);
    xb::printerOut("Total Debit Amount:");
    // A side totalling 0 keeps its label but prints no amount.
    if (debit > 0) {
        xb::printerPos(int(row) + 1, 25);
        xb::printerOut(MAKESTR(areas::round(debit, 2), 12, 2));
    }
    xb::printerPos(int(row) + 1, 40);
    xb::printerOut("Total Credit Amount:");
    if (credit > 0) {
        xb::printerPos(int(row) + 1, 66);
        xb::printerOut(MAKESTR(areas::round(credit, 2), 12, 2));
    }
    xb::printerPos(int(row) + 2, 0);
    xb::printerOut(std::string(80, '-'));
}

// The schedule's group, special or additional group; false on Esc.
bool askCode(Kind kind, std::string& code) {
    // Loops so that a refused code asks again instead of leaving.
    for (;;) {
        if (kind == Kind::Group) {
            xb::dispOutAt(12, 22, "Schedule:");
            WARN(23, "Press <F1> for Schedule list for selection");
            std::string c = code;
            bool esc = false, back = false;
            F10(12, 32, "<Select Schedule>", "<New Schedule>", "g", c, esc, back);
            // Esc, going back or a blank code all end the choice.
            if (esc || back || xb::alltrim(c).empty()) return false;
            const std::string why = otherScheduleRefusal(c[0]);
            if (!why.empty()) {
                BWARN(23, why + ":Press any key to acknowledge");
                continue;
            }
            // Only the group letter is kept as the code.
            code = c.substr(0, 1);
            return true;
        }
        xb::dispOutAt(12, 22, kind == Kind::Special ? "Special Group:" : "Additional Group:");
        WARN(23, "Enter special group name or search letters");
        Value v = Value::str(xb::padr(code, 5));
        GetsField f;
        f.row = 12;
        f.col = 41;
        GETS(v, f);
        if (f.esc) return false;
        code = xb::alltrim(v.s());
        // Only a group of its kind ("P" special, "Y" additional) under its whole code: a blank or
        // a code of another kind (an HSN code, a unit) is no group.
        const char letter = kind == Kind::Special ? 'P' : 'Y';
        if (code.size() != 5 || code[0] != letter || areaName(code).empty()) {
            BWARN(23, " Such group does not exists:Press any key to acknowledge");
            continue;
        }
        xb::dispOutAt(13, 22, areaName(code));
        return true;
    }
}

// Both year bounds come from the closing routines as "yyyymmdd" texts turned into dates.
int32_t yearDate(bool end) { return xb::dateFromDtos(end ? closing::yearEnd() : closing::yearStart()); }

// One schedule from its menu row; back to the menu afterwards.
void runOne(Kind kind) {
    std::string code;
    // Debtors and creditors need no code.
    if ((kind == Kind::Group || kind == Kind::Special || kind == Kind::Additional) && !askCode(kind, code)) return;
    // Defaults to today, but never past the year end.
    Value date = Value::date(std::min(xb::today(), yearDate(true)));
    for (;;) {
        xb::dispOutAt(14, 22, "Enter Date");
        GetsField f;
        f.row = 14;
        f.col = 41;
        GETS(date, f);
        if (f.esc) return;
        // Dates outside the financial year are refused and asked again.
        if (date.j() < yearDate(false) || date.j() > yearDate(true)) {
            BWARN(23, " Beyond the financial year:Press any key to acknowledge");
            continue;
        }
        break;
    }
    finals::Output out = finals::Output::View;
    if (!finals::askOutput(out)) return;
    // Only printer and disk output ask for a printing date; viewing keeps today.
    Value printing = Value::date(xb::today());
    if (out != finals::Output::View) {
        xb::dispOutAt(16, 22, "Printing Date:");
        WARN(23, "Enter last date of transaction ");
        GetsField f;
        f.row = 16;
        f.col = 41;
        GETS(printing, f);
        if (f.esc) return;
    }
    const std::string ymd = xb::dateToDtos(date.j()), name = scheduleName(kind, code);
    std::string key, file;
    if (out != finals::Output::View) {
        key = "024";
        // RFORMAT may change the key; an empty key cancels the schedule.
        RFORMAT(key, true);
        if (key.empty()) return;
        if (out == finals::Output::Disk && !finals::askDiskFile(file, "SCHEDULE")) return;
    }
    put("ZMNE", Value::str(name));
    put("MDATE", Value::date(date.j()));
    put("MDATE0", Value::date(yearDate(false)));
    // A user format gets every account of the schedule with its opening balance, unfiltered by
    // sign or zero. The rows are written to tmast before KSPRG00 and the format with this key run.
    if (!key.empty() && key != "DEFAULT" && key != "DEF") {
        std::vector<Line> all = accountsOf(kind, code);
        std::stable_sort(all.begin(), all.end(), [](const Line& a, const Line& b) { return a.name < b.name; });
        if (!writeTmast(all)) return;
        balances::KSPRG00();
        A_PRINT3(key);
        return;
    }
    WARN(23, "Processing ");
    // Only the built-in view and print work balances as on the entered date.
    const std::vector<Line> lines = schedule(kind, code, ymd);
    if (out == finals::Output::View) {
        if (!writeTmast(lines)) return;
        SVIEW("A", "Schedule :" + name, "");
        return;
    }
    if (out == finals::Output::Printer) WARN(23, "Printing in progress press <P> to stop print");
    // OPRINT("0") and OPRINT("1") bracket the printed output.
    OPRINT("0");
    printBuiltIn(lines, name + " As on " + balances::slashed(ymd), xb::dtoc(printing.j()));
    OPRINT("1");
    // When SCN1 is set the output file is shown with DVIEW; the flag is cleared either way.
    if (rs::SCN1.isTrue()) DVIEW(file);
    rs::SCN1.set(Value::logic(false));
}

void band(const xb::Var& key) {
    // Prints the band of the key's text from the printer's current row.
    double row = xb::prow();
    PHEAD0(key.text(), row);
}

// Every amount column of the format is 13 wide with 2 decimals.
std::string amount13(double v) { return MAKESTR(v, 13, 2); }

}  // namespace

void MRPRG17() {
    // The whole screen is saved here and restored on leaving; each schedule's own screen is
    // restored after it runs.
    const std::string screen = xb::saveScreen(0, 0, 24, 79);
    int choice = 1;
    for (;;) {
        BOX(9, 20, 15, 45);
        const int got = chooseOption(
            10, 22, "SELECT CHOICE",
            {"Sundry debtors", "Sundry Creditors", "Other schedules", "Special groups", "Additional groups"}, choice);
        // 0 leaves the menu; otherwise the chosen row becomes the default next time.
        if (got == 0) break;
        choice = got;
        const std::string inner = xb::saveScreen(0, 0, 24, 79);
        BOX(11, 20, 18, 70);
        // The menu position is cast straight to Kind, so the menu order must follow Kind's
        // numbering.
        runOne(Kind(got));
        xb::restScreen(0, 0, 24, 79, inner);
    }
    xb::restScreen(0, 0, 24, 79, screen);
}

void REPO024() {
    put("H001", Value::str(xb::rtrim(rs::CN.text())));
    put("H002", Value::str(xb::rtrim(rs::CN1.text())));
    put("H003", Value::str(xb::Var("XMDATE").exists() ? xb::Var("XMDATE").text() : std::string()));
    put("H004", Value::str(xb::dtoc(xb::today())));
    put("H005", Value::str(MAKESTR(prs::PG.number(), 3)));
    put("H032", Value::str(xb::Var("ZMNE").exists() ? xb::Var("ZMNE").text() : std::string()));
    band(prs::HDR1);
    double b1 = 0, b2 = 0, b3 = 0, b4 = 0;
    Keep keep;
    // When the "mast" area cannot be selected, only the heading and zero totals are printed.
    if (xb::dbSelectArea("mast")) {
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            // Breaks only when MFBR is positive and the printer has passed that row: footer band,
            // eject, next page number in H005, then the heading again.
            if (prs::MFBR.number() > 0 && xb::prow() > prs::MFBR.number()) {
                band(prs::HDR5);
                xb::eject();
                prs::PG.set(Value::num(prs::PG.number() + 1));
                put("H005", Value::str(MAKESTR(prs::PG.number(), 3)));
                band(prs::HDR1);
            }
            const std::string code = ftextTrim("MCE");
            const double mob = fnum("MOB"), mcb = fnum("MCB"), cold = fnum("COLDDPR"), curr = fnum("CURRDPR");
            const double pdebit = fnum("PDEBIT"), pcredit = fnum("PCREDIT"), polddpr = fnum("POLDDPR");
            const double cdebit = fnum("CDEBIT"), ccredit = fnum("CCREDIT");
            put("C001", Value::str(ftextRtrim("MNE")));
            put("C002", Value::str(ftextRtrim("CA2")));
            // The same amount is published under several column names, so a format may use any of
            // them.
            for (const char* v : {"C003", "C004", "C017"}) put(v, Value::str(amount13(pdebit)));
            for (const char* v : {"C005", "C028"}) put(v, Value::str(amount13(pcredit)));
            put("C006", Value::str(amount13(pdebit - mob)));
            put("C007", Value::str(amount13(mob)));
            put("C008", Value::str(amount13(mcb)));
            for (const char* v : {"C009", "C030"}) put(v, Value::str(amount13(cdebit)));
            for (const char* v : {"C010", "C029"}) put(v, Value::str(amount13(ccredit)));
            put("C011", Value::str(amount13(cold)));
            put("C012", Value::str(amount13(curr)));
            put("C013", Value::str(code));
            put("C014", Value::str(code.substr(0, 1)));
            // C015 and C016 compare absolute sizes, so they ignore whether each amount is Dr or
            // Cr.
            put("C015", Value::str(amount13(std::abs(mob) - std::abs(pdebit))));
            put("C016", Value::str(amount13(std::abs(cold) - std::abs(mob))));
            put("C018", Value::str(amount13(polddpr)));
            put("C026", Value::str(amount13(pdebit + pcredit - ccredit)));
            put("C027", Value::str(amount13(polddpr + cdebit - cold)));
            // The rate is looked up in MASTER under the code padded to 5 characters.
            put("C031", Value::str(amount13(seekNumber("MASTER", xb::padr(code, 5), "MTR"))));
            // The footer totals cover only current and old depreciation, closing MCB and opening
            // MOB.
            b1 += curr;
            b2 += cold;
            b3 += mcb;
            b4 += mob;
            band(prs::HDR3);
        }
    }
    put("B001", Value::str(amount13(b1)));
    put("B002", Value::str(amount13(b2)));
    put("B003", Value::str(amount13(b3)));
    put("B004", Value::str(amount13(b4)));
    band(prs::HDR2);
}

namespace {

// Both routines are registered as not callable from text.
const xb::ProcDef kScheduleProcDefs[] = {
    {"MRPRG17", xb::adapt<MRPRG17>, xb::PROC_NOT_FROM_TEXT},
    {"REPO024", xb::adapt<REPO024>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

}  // namespace kx::schedules

namespace kx {
const xb::ProcTable kScheduleProcs = schedules::kScheduleProcDefs;
}  // namespace kx
