// The outstanding list's dialog (MRPRG9), its work table mast and its output: the firm's format
// 063 (REPO063), the built-in layout of the report headings or the paged viewer.
#include "reports/outstanding_print.h"

#include <cmath>

#include "core/fields.h"
#include "core/printfiles.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/workareas.h"
#include "print/diskf.h"
#include "print/format.h"
#include "print/heading.h"
#include "print/output.h"
#include "print/section.h"
#include "reports/balance_dialog.h"
#include "reports/balances_work.h"
#include "reports/engine.h"
#include "reports/register_vars.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/term/keys.h"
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
#include "ui/ui_runstate.h"

namespace kx::outstanding {

using reg::setVar;
using xb::Value;

namespace {

// Public memory variables that the heading bands, the viewer and the formats read.
const xb::Var HDR{"HDR"}, MDATE{"MDATE"}, MDATE1{"MDATE1"}, YR{"YR"}, PCH{"PCH"}, SUMB{"SUMB"};

std::string amount12(double v) { return xb::strNum(v, 12, 2); }
// Positive (credit) amounts read Cr, and negative or zero amounts read Dr. Example: -250 gives "
// 250.00 Dr".
std::string drcr(double v) { return amount12(std::fabs(v)) + (v > 0 ? " Cr" : " Dr"); }

// The slab heading of limit n (0-based): the limit + " days", or "Above " + the fifth limit + "dys".
std::string slabHeading(const Limits& l, size_t n, int width) {
    // The sixth slab has no limit of its own, so it is headed from the fifth. Example: with limits
    // 7,15,30,45,60 it reads "Above 60dys", and slab 0 reads "7 days", right-aligned to width.
    if (n == 5) return xb::padl("Above " + std::to_string(l[4]) + "dys", width);
    return xb::padl(std::to_string(l[n]) + " days", width);
}

// The party row (customer) of an account: address lines, contact and phones.
struct Party {
    std::string ca1, ca4, ca5, ca6, contact, phones, cucode, hold;
};
// An account with no CUSTOMER row gives an all-empty Party, which prints no address, contact,
// phones or hold mark.
Party partyOf(const std::string& code) {
    Party p;
    areas::OpenIfNeeded c("CUSTOMER", "ccc");
    areas::Keep keep;
    if (!keep.select("CUSTOMER")) return p;
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str(xb::padr(code, 5)), 0)) return p;
    p = {ftextRtrim("CA1"), ftextRtrim("CA4"), ftextRtrim("CA5"),    ftextRtrim("CA6"),
         ftextRtrim("CCT"), ftextRtrim("CPE"), ftextRtrim("CUCODE"), ftextRtrim("HOLD")};
    return p;
}

}  // namespace

// Rebuilds the work table mast from the rows. The layout comes from balances::masterLayout, and
// any open mast is closed first so it can be opened afresh. CA2, which receives each row's sort
// key, is passed to openWorkTable.
bool writeMast(const std::vector<Row>& rows) {
    std::vector<std::string> names;
    const std::vector<WorkField> layout = balances::masterLayout(names);
    // An empty layout returns false without creating any table.
    if (layout.empty()) return false;
    areas::Keep keep;
    if (xb::areaOf("mast") > 0) {
        xb::dbSelectArea("mast");
        xb::dbCloseArea();
    }
    if (!openWorkTable("mast", layout, "mast", "CA2")) return false;
    // The six slab amounts go into these master-layout fields in slab order. REPO063 reads them
    // back through the same list in the same order.
    const char* const slabFields[6] = {"PDEBIT", "PCREDIT", "POLDDPR", "CCREDIT", "CDEBIT", "COLDDPR"};
    for (const Row& r : rows) {
        xb::dbAppend();
        xb::fieldPut("MCE", Value::str(r.code));
        xb::fieldPut("MNE", Value::str(r.name));
        xb::fieldPut("CA2", Value::str(r.sortKey));
        xb::fieldPut("CA3", Value::str(r.group));
        xb::fieldPut("MCB", Value::num(r.balance, 2));
        for (size_t i = 0; i < 6; ++i) xb::fieldPut(slabFields[i], Value::num(r.slabs[i], 2));
    }
    xb::dbCommit();
    // mast is left on its first record for the viewer or the format.
    xb::dbGoTop();
    return true;
}

// --- the built-in layout ---------------------------------------------------------------------

namespace {

// Prints the rows directly through PHEAD bands. run sets the heading variables and prints a page
// head, then prints a line band per row, with optional group headings and footers and a grand
// total. row_ tracks the printer row, and a new page starts once it passes last_.
class BuiltIn {
public:
    // Group headings are never used in a summary.
    BuiltIn(const Options& o, bool groupHeading) : o_(o), grouped_(groupHeading && !o.summary) {}

    void run(const std::vector<Row>& rows) {
        // Slab columns print only for an age-wise list of receivables or payables. The band keys
        // differ between the two layouts.
        const bool slabs = o_.ageWise && o_.list != List::Both;
        head_ = slabs ? "p28" : "P28";
        line_ = slabs ? "p29" : "P29";
        // The last printed row is 50 for printer type "1" or print control "3", and 60 otherwise.
        last_ = xb::alltrim(rs::PRNTYPE.text()) == "1" || xb::alltrim(rs::PCONTROL.text()) == "3" ? 50 : 60;
        setVar("OS_TITLE", std::string(o_.summary ? "Outstandings (Summary) " : "Outstandings (Accounts wise)") +
                               " as on " + reg::slashed(o_.creditDate));
        if (o_.list == List::Both) {
            setVar("NOLD", " Balance-Dr");
            setVar("NOLD1", " Balance-Cr");
        } else if (slabs) {
            setVar("NOLD", "    Balance");
            std::string h;
            for (size_t i = 0; i < 6; ++i)
                h += i == 5 ? xb::padl(" Above " + std::to_string(o_.limits[4]), 11) : slabHeading(o_.limits, i, 11);
            setVar("NOLD1", h);
        } else {
            setVar("NOLD", "    Balance");
            setVar("NOLD1", "");
        }
        pageHead();
        std::string group;
        Totals groupTotal, all;
        bool first = true;
        int serial = 0;
        for (const Row& r : rows) {
            // A heading starts on the first row and at each change of group code. The sort text
            // begins with the group, so each group's rows arrive together.
            if (grouped_ && (first || r.group != group)) {
                // The previous group's footer closes it before the new heading is printed.
                if (!first) groupFoot(group, groupName_, groupTotal);
                group = r.group;
                groupName_ = r.groupName;
                groupTotal = {};
                breakIfFull();
                text(0, groupName_);
                ++row_;
                // Underlines the group name with dashes of the same length.
                text(0, std::string(groupName_.size(), '-'));
                ++row_;
            }
            first = false;
            breakIfFull();
            ++serial;
            lineOf(r, serial);
            // heading returns false once PHEAD sets abort_, and the run then ends without footers
            // or totals.
            if (!heading(line_)) return;
            groupTotal.add(r);
            all.add(r);
        }
        // The last group gets its footer here, because no later change of group triggers it.
        if (grouped_ && !first) groupFoot(group, groupName_, groupTotal);
        breakIfFull();
        text(0, std::string(80, '-'));
        ++row_;
        text(0, "Total entries:" + std::to_string(all.count));
        ++row_;
        // With slabs, the grand total goes through the line band so that its slab columns line up
        // with the rows above.
        if (slabs) {
            setVar("OS_SNO", "");
            setVar("MNAME", "Total Amount:");
            setVar("MADD", "");
            setVar("OS_AMT", amount12(std::fabs(all.balance)));
            setVar("MOLD", slabText(all.slabs));
            heading(line_);
        } else {
            // For Both, the debit total prints first and then the credit total. Otherwise the
            // absolute net is printed, which is the plain sum because every row has the same sign.
            std::string t = "Total Amount:" + amount12(o_.list == List::Both ? all.debit : std::fabs(all.balance));
            if (o_.list == List::Both) t += "  " + amount12(all.credit);
            text(0, t);
            ++row_;
        }
    }

private:
    // Accumulates unrounded sums for a group or the whole list. For the Both list, debit and
    // credit are split by each row's sign.
    struct Totals {
        int count = 0;
        double balance = 0, debit = 0, credit = 0;
        Slabs slabs{};
        void add(const Row& r) {
            ++count;
            balance += r.balance;
            (r.balance < 0 ? debit : credit) += std::fabs(r.balance);
            for (size_t i = 0; i < 6; ++i) slabs[i] += r.slabs[i];
        }
    };
    static std::string big(double v, int width) {
        // Beyond 99999999.99 in magnitude the decimals are dropped, so the figure still fits the
        // width.
        return std::fabs(v) > 99999999.99 ? xb::strNum(v, width, 0) : xb::strNum(v, width, 2);
    }
    static std::string slabText(const Slabs& s) {
        std::string t;
        for (double v : s) t += big(v, 11);
        return t;
    }
    bool heading(const std::string& key) {
        // HDR names the band to print, and PHEAD is passed row_ and abort_ along with font "A" and
        // width 80.
        HDR.setPublic(Value::str(key));
        std::string font = "A";
        PHEAD(false, font, 80, row_, abort_);
        return !abort_;
    }
    void text(int col, const std::string& s) {
        xb::printerPos(int(row_), col);
        xb::printerOut(s);
    }
    void pageHead() {
        setVar("OS_PAGE", "Page : " + std::to_string(page_));
        heading(head_);
    }
    void breakIfFull() {
        // Print control "2" turns page breaks off. Otherwise, past last_, pageEnd closes the page
        // and the next page's head is printed.
        if (row_ <= last_ || xb::alltrim(rs::PCONTROL.text()) == "2") return;
        balance_dialog::pageEnd(row_);
        ++page_;
        pageHead();
    }
    void lineOf(const Row& r, int serial) {
        const Party p = partyOf(r.code);
        const bool gEdition = xb::substr(xb::alltrim(rs::MVL.text()), 2, 1, true) == "G";
        // The serial number is replaced by the account code when the checked character of MVL is
        // "G".
        setVar("OS_SNO", gEdition ? r.code : xb::padl(std::to_string(serial), 5));
        // Held parties are marked "H-", and a party code is placed before the name with a colon.
        std::string name = (p.hold == "Y" ? "H-" : "") + (p.cucode.empty() ? std::string() : p.cucode + ":") + r.name;
        const std::string city = xb::alltrim(seekText("MASTER", r.code, "CA2"));
        // Account rows add the MASTER city field CA2. Summary rows are groups and have none.
        if (!o_.summary) name += ":" + city;
        setVar("MNAME", xb::left(name, 50));
        std::string add;
        if (!p.phones.empty()) add += "Phone Nos.:" + p.phones;
        if (!p.contact.empty()) add += "  Contact:" + p.contact;
        setVar("MADD", add);
        const bool slabs = o_.ageWise && o_.list != List::Both;
        if (o_.list == List::Both) {
            // For Both, negatives fill the debit column and positives the credit column. Twelve
            // blanks keep the other column aligned.
            setVar("OS_AMT", r.balance < 0 ? amount12(-r.balance) : std::string(12, ' '));
            setVar("MOLD", r.balance > 0 ? amount12(r.balance) : std::string(12, ' '));
        } else {
            setVar("OS_AMT", amount12(std::fabs(r.balance)));
            setVar("MOLD", slabs ? slabText(r.slabs) : std::string());
        }
    }
    void groupFoot(const std::string&, const std::string& name, const Totals& t) {
        breakIfFull();
        std::string line = "Total (" + name + ")";
        // "Total (name)" is padded to 63 characters and followed by the group's absolute net. The
        // slab line follows when slabs apply, then a blank row.
        line = xb::padr(line, 63) + big(std::fabs(t.balance), 12);
        text(0, line);
        ++row_;
        if (o_.ageWise && o_.list != List::Both) {
            text(0, slabText(t.slabs));
            ++row_;
        }
        ++row_;
    }

    const Options& o_;
    bool grouped_;
    std::string head_, line_, groupName_;
    double row_ = 0;
    int last_ = 60, page_ = 1;
    bool abort_ = false;
};

}  // namespace

void printBuiltIn(const std::vector<Row>& rows, const Options& o, bool groupHeading) {
    BuiltIn(o, groupHeading).run(rows);
}

// --- format 063 -----------------------------------------------------------------------------

namespace {

// What REPO063 prints besides mast: the options of the run.
Options g_options;

void band(const xb::Var& key) {
    // Prints the band named by the variable's text at the printer's current row.
    double row = xb::prow();
    PHEAD0(key.text(), row);
}

}  // namespace

// REPO063 takes no arguments, so the options must be copied here before the format runs it.
void setPrinted(const Options& o) { g_options = o; }

// Format 063 reads mast from its top. It fills the H variables for the header band HDR1, then C
// variables per record for the detail band HDR3, then B totals for the footer band HDR2.
void REPO063() {
    const Options& o = g_options;
    areas::Keep keep;
    if (!xb::dbSelectArea("mast")) return;
    xb::dbGoTop();
    setVar("H001", xb::rtrim(rs::CN.text()));
    setVar("H002", xb::rtrim(rs::CN1.text()));
    setVar("H004", std::to_string(int(prs::PG.number())));
    // H005 is the first row's name, or empty when mast has no rows.
    setVar("H005", xb::eof() ? std::string() : ftextRtrim("MNE"));
    setVar("H006", reg::slashed(o.debitDate));
    setVar("H007", reg::slashed(o.creditDate));
    setVar("H008", slabHeading(o.limits, 0, 12));
    setVar("H009", slabHeading(o.limits, 1, 12));
    setVar("H010", slabHeading(o.limits, 2, 12));
    setVar("H011", slabHeading(o.limits, 3, 12));
    setVar("H012", slabHeading(o.limits, 4, 12));
    setVar("H013", "Above " + std::to_string(o.limits[4]) + "dys");
    setVar("H014", o.summary ? kBaseLabels[int(o.base)] : "");
    setVar("H015", xb::dtoc(xb::today()));
    setVar("H400", "");
    band(prs::HDR1);
    int count = 0;
    double net = 0, debit = 0, credit = 0;
    Slabs totals{};
    std::string before;
    const char* const slabFields[6] = {"PDEBIT", "PCREDIT", "POLDDPR", "CCREDIT", "CDEBIT", "COLDDPR"};
    for (; !xb::eof(); xb::dbSkip()) {
        PGBRK();
        // mast is selected again after PGBRK and after each detail band, so the field reads and
        // dbSkip act on mast.
        xb::dbSelectArea("mast");
        const std::string code = ftextRtrim("MCE"), group = ftextRtrim("CA3");
        const double bal = fnum("MCB");
        // Summary rows are groups, so they have no party, city, area or route.
        const Party p = o.summary ? Party{} : partyOf(code);
        const std::string city = o.summary ? std::string() : xb::alltrim(seekText("MASTER", code, "CA2"));
        setVar("C001", std::to_string(++count));
        setVar("C002", ftextRtrim("MNE"));
        setVar("C003", city);
        setVar("C004", p.ca1);
        setVar("C005", p.ca4);
        setVar("C006", p.ca5);
        setVar("C007", p.ca6);
        setVar("C008", p.contact);
        setVar("C009", p.phones);
        setVar("C010", drcr(bal));
        for (size_t i = 0; i < 6; ++i) {
            const double s = fnum(slabFields[i]);
            // The slab values fill C011 to C016, and their unrounded sums become B011 to B016.
            setVar("C0" + std::to_string(11 + i), amount12(s));
            totals[i] += s;
        }
        setVar("C017", bal < 0 ? amount12(-bal) : std::string(12, ' '));
        setVar("C018", bal > 0 ? amount12(bal) : std::string(12, ' '));
        setVar("C019", p.hold);
        // Marks "Y" on the first record of a new group after the first record. Example: groups A,
        // A, B give N, N, Y.
        setVar("C020", count > 1 && group != before ? "Y" : "N");
        setVar("C021", ftextRtrim("MNE"));
        const std::string area = o.summary ? std::string() : seekText("MASTER", code, "CA3");
        setVar("C022", area.empty() ? std::string() : groupName(Base::Area, area));
        setVar("C023", p.cucode);
        // The route MCE1 is shown as a whole number.
        setVar("C024", o.summary ? std::string() : xb::alltrim(xb::strNum(seekNumber("MASTER", code, "MCE1"), 5, 0)));
        before = group;
        net += bal;
        (bal < 0 ? debit : credit) += std::fabs(bal);
        band(prs::HDR3);
        xb::dbSelectArea("mast");
    }
    setVar("B001", std::to_string(count));
    setVar("B010", drcr(net));
    for (size_t i = 0; i < 6; ++i) setVar("B0" + std::to_string(11 + i), amount12(totals[i]));
    setVar("B017", amount12(debit));
    setVar("B018", amount12(credit));
    band(prs::HDR2);
}

// --- the dialog ------------------------------------------------------------------------------

bool outstandingDialog(Choice& c) {
    namespace bd = balance_dialog;
    using steps::Step;
    // The year's first and last dates as "yyyymmdd".
    const std::string y1 = bd::ymdOf(rs::DATE1.value()), y2 = bd::ymdOf(rs::DATE2.value());
    const std::string today = xb::dateToDtos(xb::today());
    // The default date is today, capped at the year's end but not before its start. Example: year
    // 20230401–20240331 with today 20240515 gives 20240331, and today 20230101 gives 20230401.
    const std::string dflt = std::min(today, y2) < y1 ? y1 : std::min(today, y2);
    // Option 0 cancels the dialog, and 2 chooses the summary.
    const int option = bd::askOption(c.options.summary);
    if (option == 0) return false;
    Options& o = c.options;
    o.summary = option == 2;
    // Stored answers are kept under separate keys for the accounts-wise and summary lists.
    const std::string key = std::string("101I") + (o.summary ? "2" : "1");
    bd::Stored a;
    a.read(key, y1, y2, dflt, dflt, "063");
    // A stored list choice outside 0–2 falls back to Receivable.
    if (a.list > 2) a.list = 0;
    BOX(3, 8, 22, 74);
    const std::string sel = ",To select= " + rs::E.text();
    constexpr int L = 10, A = 34;
    auto isBuiltIn = [&] { return a.format == "DEF" || a.format == "DEFAULT"; };
    // The steps are handed to steps::run in order, and each returns Next, Back or Skip.
    std::vector<std::function<Step()>> s;
    s.push_back([&]() -> Step {
        for (;;) {
            xb::dispOutAt(4, L, "Date Db:");
            xb::dispOutAt(5, L, "Date Cr:");
            WARN(23, "Enter the last date of bills and debit vouchers");
            if (steps::dateField(4, A, a.first)) return Step::Back;
            // A debit date outside the year is asked again.
            if (!bd::inYear(a.first, y1, y2)) continue;
            WARN(23, "Enter the last date of credit vouchers and receipts");
            // A credit date that is cancelled or outside the year restarts the step from the debit
            // date.
            if (steps::dateField(5, A, a.second) || !bd::inYear(a.second, y1, y2)) continue;
            return Step::Next;
        }
    });
    s.push_back([&]() -> Step {
        const Step st = steps::choose(6, L, A, "Printer/View/Diskfile?", "Pickup output" + sel,
                                      {"PRINTER", "VIEW   ", "DISK   "}, a.output);
        // VIEW (1) needs no format. Printer and disk choose one through RFORMAT, where an empty
        // pick goes back and DEFAULT is stored as DEF.
        if (st != Step::Next || a.output == 1) return st;
        std::string chosen = "063";
        RFORMAT(chosen, true);
        if (chosen.empty()) return Step::Back;
        a.format = chosen == "DEFAULT" ? std::string("DEF") : chosen;
        return Step::Next;
    });
    s.push_back([&]() -> Step {
        for (;;) {
            xb::dispOutAt(7, L, "Outsdg.Level:");
            WARN(23, "Enter the minimum outstanding to list");
            GetsField f;
            f.row = 7;
            f.col = A;
            f.mode = "'999999'";
            GETS(a.minimum, f);
            if (f.esc || f.back) return Step::Back;
            // A negative minimum is refused. A non-numeric answer passes and later counts as zero.
            if (a.minimum.isNum() && a.minimum.n() < 0) {
                BWARN(23, " Invalid Amount " + rs::GM.text());
                continue;
            }
            return Step::Next;
        }
    });
    s.push_back([&]() -> Step {
        if (o.summary) return Step::Skip;
        return bd::askSequence(8, L, a.priorities, kKeyLabels[8]);
    });
    s.push_back([&]() -> Step {
        if (!o.summary) return Step::Skip;
        return steps::choose(9, L, A, "Summary base:", "Pickup the base of the summary" + sel,
                             {"Area", "District", "Addl.Group", "Spl.Group", "Schedule"}, a.base);
    });
    s.push_back([&]() -> Step {
        // The group-heading question is asked only for accounts-wise, built-in, printer or disk
        // output whose first key is a group.
        if (o.summary || a.output == 1 || !isBuiltIn() || !groupKeyFirst(a.priorities)) return Step::Skip;
        return steps::choose(10, L, A, "Group heading:", "Each group under its heading" + sel, {"Yes", "No "},
                             a.groupHead);
    });
    s.push_back([&] {
        return steps::choose(11, L, A, "List option:", "Pickup the balances to list" + sel,
                             {"Receivable", "Payable   ", "Both      "}, a.list);
    });
    s.push_back([&]() -> Step {
        // Both and the viewer take no slabs, so the slab step is skipped.
        if (a.list == 2 || a.output == 1) return Step::Skip;
        return bd::askSlabs(12, L, A, a.ageWise, a.limits);
    });
    if (!steps::run(s)) return false;
    o.debitDate = bd::ymdOf(a.first);
    o.creditDate = bd::ymdOf(a.second);
    o.list = List(a.list);
    o.minimum = a.minimum.isNum() ? a.minimum.n() : 0;
    // Age-wise applies only when the slab step's first choice (0) is chosen, and never for Both or
    // the viewer, matching the skipped step.
    o.ageWise = a.list != 2 && a.output != 1 && a.ageWise == 0;
    o.limits = a.limits;
    o.priorities = a.priorities;
    o.base = Base(a.base);
    c.output = a.output;
    c.format = a.output == 1 ? std::string() : a.format;
    // Group headings need the first choice (0) of that step and the same conditions that let the
    // step be asked.
    c.groupHeading = !o.summary && isBuiltIn() && a.groupHead == 0 && groupKeyFirst(a.priorities);
    // The answers are written later by MRPRG9, only once the run is certain to go ahead.
    c.stored = a;
    c.storedKey = key;
    return true;
}

void runOutstanding(const Choice& c, const std::string& file) {
    const std::vector<Row> rows = build(c.options);
    MDATE.setPublic(Value::str(c.options.debitDate));
    MDATE1.setPublic(Value::str(c.options.creditDate));
    // AC1 to AC6 hold the six slab limits as text.
    for (size_t i = 0; i < 6; ++i) setVar("AC" + std::to_string(i + 1), std::to_string(c.options.limits[i]));
    YR.setPublic(Value::str(c.options.summary ? kBaseLabels[int(c.options.base)] : ""));
    // PCH is 2 for a summary and 1 for accounts-wise.
    PCH.setPublic(Value::num(c.options.summary ? 2 : 1));
    SUMB.setPublic(Value::num(int(c.options.base)));
    // The viewer shows mast. For Both, credit balances are summed apart from the total; otherwise
    // the total is the sum of absolute balances.
    if (c.output == 1) {
        if (!writeMast(rows)) return;
        double total = 0, credit = 0;
        for (const Row& r : rows) {
            if (c.options.list == List::Both && r.balance > 0)
                credit += r.balance;
            else
                total += std::fabs(r.balance);
        }
        // PCH1 is the list choice plus one: 1 receivable, 2 payable, 3 both.
        rs::PCH1.setPublic(Value::num(int(c.options.list) + 1));
        rs::TCB.setPublic(Value::num(total, 2));
        rs::TCB1.setPublic(Value::num(credit, 2));
        xb::dbSelectArea("mast");
        xb::dbGoTop();
        if (c.options.summary)
            SVIEW("0", "Outstandings (Summary) ", kBaseLabels[int(c.options.base)]);
        else
            SVIEW("6", "Outstandings (Accounts wise)", "");
        return;
    }
    rs::MFNAME.set(Value::str(file));
    // SCN1 is true for disk output and is set back to false at the end.
    rs::SCN1.set(Value::logic(c.output == 2));
    // The built-in layout prints between OPRINT("0") and OPRINT("1"). Disk output is then shown by
    // DVIEW.
    if (c.format == "DEF") {
        OPRINT("0");
        printBuiltIn(rows, c.options, c.groupHeading);
        OPRINT("1");
        if (c.output == 2) DVIEW(file);
    } else {
        if (!writeMast(rows)) return;
        // REPO063 reads these options, so they are set before the format is printed.
        setPrinted(c.options);
        A_PRINT3(c.format);
    }
    rs::SCN1.set(Value::logic(false));
}

void MRPRG9() {
    balance_dialog::Guard guard;
    Choice c;
    if (!outstandingDialog(c)) return;
    std::string file;
    std::set<std::string> chosen;
    // beforeRun fills the output file and the picked codes. When it returns false, nothing runs
    // and no answers are stored.
    if (!balance_dialog::beforeRun(c.output == 2, "OUTSTAND", c.options.summary, c.options.base, file, chosen)) return;
    // Kept once nothing more can leave the run without output.
    c.stored.write(c.storedKey);
    // The pointer refers to this local set, which lives until runOutstanding returns.
    if (!chosen.empty()) c.options.chosen = &chosen;
    WARN(23, "Processing ");
    if (c.output == 0) WARN(23, "Printing in progress press <P> to stop print");
    runOutstanding(c, file);
}

namespace {

// Registers MRPRG9 and REPO063 under their names, with the PROC_NOT_FROM_TEXT flag.
const xb::ProcDef kOutstandingProcDefs[] = {
    {"MRPRG9", xb::adapt<MRPRG9>, xb::PROC_NOT_FROM_TEXT},
    {"REPO063", xb::adapt<REPO063>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

}  // namespace kx::outstanding

namespace kx {
const xb::ProcTable kOutstandingProcs = outstanding::kOutstandingProcDefs;
}  // namespace kx
