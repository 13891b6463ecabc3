// The voucher checklist body.
#include "backoffice/checklist.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "backoffice/procs.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/narration.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "print/report_driver.h"
#include "print/section.h"
#include "print/words.h"
#include "reports/register_vars.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"

namespace kx {

namespace {

using xb::Value;

// The cash account code: its balance opens the carried cash, and its own postings never move that
// balance.
constexpr const char* kCash = "ACASH";

// Two decimals, 13 wide unless a width is given.
std::string amount(double n, int width = 13) { return xb::strNum(n, width, 2); }
// An amount, blank when zero.
std::string amountOrBlank(double n, int width) { return n == 0 ? xb::space(width) : amount(n, width); }

// A date of the run state as "yyyymmdd": a date, or the text as stored.
std::string stateDate(const char* name) {
    // A missing variable, a zero date, or a value that is neither a date nor text gives an empty
    // string; text is returned trimmed.
    const Value* v = xb::findMemvar(name);
    if (!v) return {};
    if (v->isDate()) return v->j() ? xb::dateToDtos(v->j()) : std::string();
    return v->isStr() ? xb::alltrim(v->s()) : std::string();
}

// The date goes through DTC0 with the given action; any result that is not text prints as blank.
std::string shown(const std::string& ymd, int action) {
    const Value v = DTC0(Value::str(ymd), action);
    return v.isStr() ? v.s() : std::string();
}

// Prints the section's text at the printer's current row.
void band(const xb::Var& section) {
    double row = xb::prow();
    PHEAD0(section.text(), row);
}

// Debits, credits and the number of postings of one stretch of the list.
struct Totals {
    double debit = 0, credit = 0;
    int count = 0;
    // A negative amount is a debit and adds its magnitude; zero or more is a credit, and either
    // way the posting is counted. For example, add(-50) then add(30) gives debit 50, credit 30,
    // count 2.
    void add(double amt) {
        if (amt < 0)
            debit -= amt;
        else
            credit += amt;
        ++count;
    }
};

class Checklist {
public:
    // The switches come from the names the format's sections use, so they are fixed for the whole
    // run.
    Checklist() {
        carry_ = sectionNames(prs::HDR1.text(), "H008") || sectionNames(prs::HDR4.text(), "D005") ||
                 sectionNames(prs::HDR3.text(), "C032") || sectionNames(prs::HDR3.text(), "C033");
        byVoucher_ = sectionNames(prs::HDR3.text(), "C029");
        byType_ = sectionNames(prs::HDR3.text(), "C030");
        byDay_ = sectionNames(prs::HDR3.text(), "C031");
        // With updates on, each posting calls GET_UPDT before it prints.
        updates_ = xb::alltrim(rs::F_UPDT.text()) == "1";
    }
    void run();

private:
    void header();
    void pageHead();
    void pageBreak();
    void posting();
    void subTotal(const Totals& t, double credit);
    void dayEnd(bool more);
    void footer();
    void differences();

    bool carry_, byVoucher_, byType_, byDay_, updates_;
    std::string start_, end_, due_;
    double opening_ = 0, cash_ = 0;
    // voucher_, type_ and day_ restart at their breaks and page_ at each page break; all_ only
    // grows and feeds the footer.
    Totals voucher_, type_, day_, page_, all_;
    double dayCredits_ = 0;  // the day's credits, run on from the opening cash balance over the days
    // Each posting adds its voucher's difference, so a voucher with n postings adds it n times.
    double differenceSum_ = 0;
    std::map<std::string, double> difference_;  // date + voucher key: the negated sum of its postings
};

void Checklist::header() {
    reg::setVar("H001", xb::rtrim(rs::CN.text()));
    reg::setVar("H002", xb::rtrim(rs::CN1.text()));
    reg::setVar("H004", xb::dtoc(xb::today()));
    // The due date prints blank when DDATE is not set.
    reg::setVar("H005", due_.empty() ? std::string() : shown(due_, 3));
    reg::setVar("H006", shown(start_, 2));
    reg::setVar("H007", shown(end_, 2));
    reg::setVar("H008", amount(opening_));
}

void Checklist::pageHead() {
    // H003 is the page number from PG, trimmed.
    reg::setVar("H003", xb::alltrim(xb::strNum(prs::PG.number(), 4, 0)));
    band(prs::HDR1);
}

// Past the page-break row: the page's totals and the day's so far in the page-break section, a
// new page and its head; the page totals start again.
void Checklist::pageBreak() {
    // A break row of zero or less turns page breaking off. This is checked before each posting
    // prints, so the posting that crosses the row opens the new page.
    if (prs::MFBR.number() <= 0 || xb::prow() <= prs::MFBR.number()) return;
    reg::setVar("E034", amount(page_.debit));
    reg::setVar("E035", amount(page_.credit));
    reg::setVar("D001", amount(day_.debit));
    // D002 takes the run-on credits, not day_.credit, so it includes the opening balance and
    // earlier days.
    reg::setVar("D002", amount(dayCredits_));
    band(prs::HDR5);
    xb::eject();
    prs::PG.set(Value::num(prs::PG.number() + 1));
    pageHead();
    page_ = Totals{};
}

// The credit is passed separately because a day shows dayCredits_, while a voucher or type shows
// its own credit; D005 shows the cash balance as it stands.
void Checklist::subTotal(const Totals& t, double credit) {
    reg::setVar("D001", amount(t.debit));
    reg::setVar("D002", amount(credit));
    reg::setVar("D003", xb::alltrim(xb::strNum(t.count, 6, 0)));
    reg::setVar("D005", amount(cash_));
    band(prs::HDR4);
}

// A day's sub-total; the next day starts on a page of its own, numbered 1.
void Checklist::dayEnd(bool more) {
    if (byDay_) subTotal(day_, dayCredits_);
    day_ = Totals{};
    if (!more) return;
    // Only a later day ejects; after the last day the page stays open for the footer.
    xb::eject();
    prs::PG.set(Value::num(1));
    page_ = Totals{};
    pageHead();
}

// The kind words of a posting: C022 the voucher's, C021 the entry's.
void kindWords(const std::string& tte, const std::string& tte1, double amt) {
    // tte "0" is a miscellaneous voucher whose kind comes from tte1: "2" is bank, "1" is cash,
    // anything else is journal. Otherwise tte "1" is sales and any other tte is purchase.
    const bool misc = tte == "0";
    reg::setVar("C022", misc         ? (tte1 == "2"   ? "Bank Voucher"
                                        : tte1 == "1" ? "Cash Voucher"
                                                      : "Journal Voucher")
                        : tte == "1" ? "Sales Voucher"
                                     : "Purchase Voucher");
    std::string shortWord;
    // For cash and bank vouchers a negative amount is a payment: tte "0", tte1 "1", amount -200
    // gives "Cpmt".
    if (!misc)
        shortWord = tte == "1" ? "Sales" : "Purc";
    else if (tte1 == "1")
        shortWord = amt < 0 ? "Cpmt" : "Crec";
    else if (tte1 == "2")
        shortWord = amt < 0 ? "Bpmt" : "Brec";
    else
        shortWord = "Jrnl";
    reg::setVar("C021", shortWord);
}

// The series text of a voucher type: its code-book row "k" + type, else the type itself.
std::string seriesText(const std::string& type) {
    // SYSFIRM is opened if needed and searched in order 1 for "k" + type.
    std::string text;
    {
        areas::Keep keep;
        areas::OpenIfNeeded book("SYSFIRM", "sysfirm");
        if (keep.select("SYSFIRM")) {
            xb::dbSetOrder(1);
            if (xb::dbSeek(Value::str("k" + type), 0)) text = ftextTrim("VV");
        }
    }
    // A found text that is empty or longer than two characters falls back to the type itself: a
    // 3-character VV gives the type.
    return text.empty() || text.size() > 2 ? type : text;
}

void Checklist::posting() {
    // These fields are read before seriesText and the master lookup select other areas.
    const std::string tvr = ftext("TVR"), ent = ftext("ENT"), tde = ftext("TDE"), account = ftext("TCE");
    const std::string type = ftext("VTYPE"), tte = ftext("TTE"), tte1 = ftext("TTE1");
    const double amt = fnum("TAT");
    reg::setVar("C001", type);
    reg::setVar("C002", seriesText(type) + "-" + xb::alltrim(xb::strNum(fnum("VNO"), 7, 0)));
    reg::setVar("C003", shown(tde, 3));
    const int32_t day = xb::dateFromDtos(tde);
    reg::setVar("C039", day ? xb::cdow(day) : std::string());
    // differences() filled a key for every posting of ftemp, so this lookup finds an existing
    // entry.
    reg::setVar("C024", amount(difference_[tde + tvr]));
    reg::setVar("C016", ent);
    reg::setVar("C023", account);
    {
        // A missing account prints blanks.
        areas::Keep keep;
        areas::OpenIfNeeded master("MASTER", "mce");
        std::string name, ca2, cucode;
        if (keep.select("MASTER")) {
            xb::dbSetOrder(1);
            if (xb::dbSeek(Value::str(account), 0)) {
                name = ftextRtrim("MNE");
                ca2 = ftextRtrim("CA2");
                cucode = ftextRtrim("CUCODE");
            }
        }
        reg::setVar("C004", name);
        // C005 is blank when the account's first character is one of G, T, E, 0 or 2. An empty
        // account is also blank, since find of "" returns 0.
        reg::setVar("C005", std::string("GTE02").find(xb::left(account, 1)) != std::string::npos ? "" : ca2);
        reg::setVar("C006", cucode);
    }
    // C007 is the magnitude 10 wide, and C008 gives its side.
    reg::setVar("C007", amount(std::fabs(amt), 10));
    reg::setVar("C008", amt < 0 ? "Dr " : "Cr ");
    // A receipt number of zero or less prints blank.
    reg::setVar("C009", fnum("RNO") > 0 ? xb::alltrim(xb::strNum(fnum("RNO"), 6, 0)) : std::string());
    reg::setVar("C012", amt < 0 ? amount(-amt) : xb::space(13));
    reg::setVar("C013", amt < 0 ? xb::space(13) : amount(amt));
    reg::setVar("C014", xb::alltrim(amount(std::fabs(amt))) + (amt < 0 ? " Dr" : " Cr"));
    const std::string due = ftextTrim("TVR2");
    reg::setVar("C015", due.empty() ? std::string() : shown(due, 3));
    reg::setVar("C017", due.empty() ? std::string() : shown(due, 3));
    // "Paid" only for type H whose DUEDT is filled; everything else is "Pendg".
    reg::setVar("C020", type == "H" && !ftextTrim("DUEDT").empty() ? "Paid" : "Pendg");
    const double rate = fnum("IRATE");
    reg::setVar("C018", amountOrBlank(rate, 8));
    // rate × |amount| / 6, rounded to cents: rate 12 on -1000 gives 12000 / 6 = 2000.00; a zero
    // result prints blank.
    reg::setVar("C019", amountOrBlank(std::round(rate * std::fabs(amt) / 6 * 100) / 100, 10));
    kindWords(tte, tte1, amt);
    const std::string narration = xb::rtrim(readNarration(tvr, ent));
    reg::setVar("C010", narration);
    // The narration is broken into pieces of up to 40 characters. The first three go to C025–C027,
    // and the rest are joined by spaces into C028: five pieces put "p4 p5" in C028.
    const std::vector<std::string> pieces = strBreak(narration, 40);
    std::string rest;
    for (size_t i = 3; i < pieces.size(); ++i) rest += (rest.empty() ? "" : " ") + pieces[i];
    for (size_t i = 0; i < 3; ++i) reg::setVar("C02" + std::to_string(5 + i), i < pieces.size() ? pieces[i] : "");
    reg::setVar("C028", rest);
    // C032 is the cash balance before this posting moves it.
    reg::setVar("C032", amount(cash_));
    // The switches a format names print nothing.
    for (const char* name : {"C029", "C030", "C031", "C033"}) reg::setVar(name, "");
    // 1-based position of this posting within its voucher, type and day, counted before add().
    reg::setVar("C036", xb::alltrim(xb::strNum(voucher_.count + 1, 6, 0)));
    reg::setVar("C037", xb::alltrim(xb::strNum(type_.count + 1, 6, 0)));
    reg::setVar("C038", xb::alltrim(xb::strNum(day_.count + 1, 6, 0)));
    if (updates_) GET_UPDT();
    // Order matters: the page break prints the page totals without this posting, then the posting
    // prints on the new page, and only then is it added to every stretch.
    pageBreak();
    band(prs::HDR3);
    for (Totals* t : {&voucher_, &type_, &day_, &page_, &all_}) t->add(amt);
    // Only credits run on into dayCredits_; debits stay out of it.
    if (amt > 0) dayCredits_ += amt;
    differenceSum_ += difference_[tde + tvr];
    // A credit raises the cash and a debit lowers it; postings on ACASH itself, or any posting
    // when the cash is not carried, leave it alone.
    if (carry_ && xb::upper(xb::alltrim(account)) != kCash) cash_ += amt;
}

// The difference of each voucher of the list: the negated sum of its postings.
void Checklist::differences() {
    // A full pass over ftemp that leaves it at end of file, so run() goes back to the top
    // afterwards. Postings -100 and +60 of one date and voucher give 40.
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) difference_[ftext("TDE") + ftext("TVR")] -= fnum("TAT");
    // Rounded to cents; adding 0.0 turns a negative zero into positive zero.
    for (auto& [k, d] : difference_) d = std::round(d * 100) / 100 + 0.0;
}

void Checklist::footer() {
    reg::setVar("B001", amount(all_.debit));
    reg::setVar("B002", amount(all_.credit));
    reg::setVar("B003", xb::alltrim(xb::strNum(all_.count, 8, 0)));
    reg::setVar("B004", amount(differenceSum_));
    band(prs::HDR2);
}

void Checklist::run() {
    start_ = stateDate("SDATE");
    end_ = stateDate("EDATE");
    due_ = stateDate("DDATE");
    if (carry_) {
        const int32_t from = xb::dateFromDtos(start_);
        const std::string before = from ? xb::dateToDtos(from - 1) : std::string();
        // The balance on the day before SDATE, negated; with no start date the day passed is
        // empty.
        opening_ = -BALS(kCash, before) + 0.0;
    }
    // The cash balance and the run-on credits both start from the opening balance.
    cash_ = opening_;
    dayCredits_ = opening_;
    header();

    areas::Keep keep;
    // Without ftemp, only the head and a footer of zeros print.
    if (!keep.select("ftemp")) {
        pageHead();
        footer();
        return;
    }
    differences();
    areas::select("ftemp");
    xb::dbGoTop();
    pageHead();
    std::string day, type, voucher;
    bool any = false;
    while (!xb::eof()) {
        const std::string d = ftext("TDE"), t = ftext("VTYPE"), v = d + ftext("TVR");
        if (any) {
            // Breaks nest: a new day is also a new type, and a new type is also a new voucher.
            // Sub-totals therefore close innermost first: voucher, type, then day. The voucher key
            // carries the date, so equal voucher numbers on different days still break.
            const bool newDay = d != day, newType = newDay || t != type, newVoucher = newType || v != voucher;
            if (newVoucher) {
                if (byVoucher_) subTotal(voucher_, voucher_.credit);
                voucher_ = Totals{};
            }
            if (newType) {
                if (byType_) subTotal(type_, type_.credit);
                type_ = Totals{};
            }
            // The day's sub-total, then an eject and page 1 for the new day.
            if (newDay) dayEnd(true);
        }
        day = d, type = t, voucher = v;
        any = true;
        posting();
        // posting() seeks in SYSFIRM and MASTER, and the skip must move ftemp.
        areas::select("ftemp");
        xb::dbSkip();
    }
    // The last stretches close only if something printed; dayEnd(false) does not eject.
    if (any) {
        if (byVoucher_) subTotal(voucher_, voucher_.credit);
        if (byType_) subTotal(type_, type_.credit);
        dayEnd(false);
    }
    footer();
}

}  // namespace

// A fresh Checklist on each call, so every total and balance starts from zero.
void REPO013() { Checklist().run(); }

namespace {

// Registers REPO013 under its name with the PROC_NOT_FROM_TEXT flag.
const xb::ProcDef kChecklistProcDefs[] = {
    {"REPO013", xb::adapt<REPO013>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kChecklistProcs = kChecklistProcDefs;

}  // namespace kx
