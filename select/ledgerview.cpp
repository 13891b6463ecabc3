// The ledger menu, the account ledger on screen (general or two-sided) and the F5 look at an
// account's months, days and entries. Every way out puts back the run state and the work areas the
// interrupted screen had, so the entry under way goes on as it was.
#include "select/ledgerview.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "accounts/rebuild.h"
#include "accounts/settlement_screen.h"
#include "accounts/ventry.h"
#include "core/fields.h"
#include "core/formulas_areas.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "masters/owntables.h"
#include "masters/party.h"
#include "print/diskf.h"
#include "print/format.h"
#include "print/mail.h"
#include "print/output.h"
#include "print/section.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "select/billsreport.h"
#include "select/interest.h"
#include "select/ledger.h"
#include "select/ledgerdetail.h"
#include "select/ledgerprint.h"
#include "select/pledger.h"
#include "select/procs.h"
#include "ui/entry.h"
#include "ui/picklist.h"
#include "ui/ui.h"
#include "ui/ui_runstate.h"

namespace kx {

using rs::CN;
using rs::DATE1;
using rs::DATE2;
using rs::O_PRG;
using xb::Value;

namespace {

const xb::Var NOEJECT{"NOEJECT"}, PCH{"PCH"}, QNEW2{"QNEW2"};
// The options of a ledger run others read: the heads (five characters each), the report, the page
// length, the first entry number, one ledger for all heads under a common name, payment details.
const xb::Var LACC{"LACC"}, YN0{"YN0"}, OPT2{"OPT2"}, MDATE1{"MDATE1"}, MDATE2{"MDATE2"}, YN4{"YN4"}, MPGL{"MPGL"},
    MC024{"MC024"}, YN6{"YN6"}, YN7{"YN7"}, HEADNAME{"HEADNAME"}, Y10A{"Y10A"}, MRATE1{"MRATE1"};

constexpr size_t kMaxRows = 4095, kLoadedRows = 4040;

// Keeps the run state a ledger changes and the work areas 1 to 30 (table, order, record, filter)
// and puts them back on every way out, an error included.
class Interrupted {
public:
    Interrupted() : oPrg_(O_PRG.value()), noEject_(NOEJECT.value()), screen_(xb::saveScreen()) {
        for (int a = 1; a <= 30; ++a) keep_.keep(a);
    }
    ~Interrupted() {
        if (O_PRG.exists()) O_PRG.set(oPrg_);
        if (NOEJECT.exists()) NOEJECT.set(noEject_);
        xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen_);
    }
    Interrupted(const Interrupted&) = delete;
    Interrupted& operator=(const Interrupted&) = delete;

private:
    Value oPrg_, noEject_;
    std::string screen_;
    areas::Keep keep_;
};

// Amounts of 11 places; above 9,999,999.99 without decimals.
std::string money(double n) {
    const double a = std::fabs(n);
    return a > 9999999.99 ? xb::strNum(a, 11, 0) : xb::strNum(a, 11, 2);
}
std::string blankOr(double n) { return n == 0 ? std::string(11, ' ') : money(n); }
std::string drCr(double bal) { return money(bal) + " " + ledger::side(bal); }

std::string shownDate(int32_t j) {
    const std::string d = xb::dateToDtos(j);
    return d.substr(6, 2) + "/" + d.substr(4, 2) + "/" + d.substr(0, 4);
}

int32_t yearDate(const xb::Var& v) {
    if (!v.exists()) return 0;
    const Value& d = v.get();
    if (d.isDate()) return d.j();
    return d.isStr() ? xb::dateFromDtos(xb::alltrim(d.s())) : 0;
}

// A list in a box over rows 4 to 21 under two heading rows; the bar moves with the arrows and the
// page keys; Enter, Esc and the keys given end it. Returns the key, the choice in cur.
int listScreen(const std::string& head1, const std::string& head2, const std::string& columns,
               const std::vector<std::string>& lines, const std::string& foot, const std::vector<int>& keys, int& cur,
               const std::string& overColumns = {}) {
    constexpr int kTop = 5, kShown = 15;
    xb::cls();
    xb::dispOutAt(1, 0, xb::left(head1, 80));
    xb::dispOutAt(2, 0, xb::left(head2, 80));
    if (!overColumns.empty()) xb::dispOutAt(kTop - 2, 1, xb::left(overColumns, 78));
    BOX(4, 0, 21, 79, "N", "N");
    xb::dispOutAt(kTop - 1, 1, xb::left(columns, 78));
    xb::dispOutAt(22, 0, xb::left(foot, 80));
    xb::dispOutAt(24, 0, "ENTER=Select to see details  PGUP=Pre. page  PGDN=Next page  ESC=Exit");
    const int n = int(lines.size());
    cur = std::clamp(cur, 0, std::max(0, n - 1));
    int top = std::max(0, cur - kShown + 1);
    for (;;) {
        if (cur < top) top = cur;
        if (cur >= top + kShown) top = cur - kShown + 1;
        for (int i = 0; i < kShown; ++i) {
            const int at = top + i;
            const std::string text = at < n ? xb::padr(lines[size_t(at)], 78) : std::string(78, ' ');
            xb::dispOutAt(kTop + i + 1, 1, text, at == cur ? "N/W" : "");
        }
        const int k = xb::inkeyWait();
        if (k == xb::K_ESC || k == xb::K_ENTER || std::find(keys.begin(), keys.end(), k) != keys.end()) return k;
        if (k == xb::K_UP) cur = std::max(0, cur - 1);
        if (k == xb::K_DOWN) cur = std::min(n - 1, cur + 1);
        if (k == xb::K_PGUP) cur = std::max(0, cur - kShown);
        if (k == xb::K_PGDN) cur = std::min(n - 1, cur + kShown);
        if (k == xb::K_HOME) cur = 0;
        if (k == xb::K_END) cur = n - 1;
        cur = std::max(0, cur);
    }
}

// One field; false on Esc. A date is shown and typed with its century.
bool ask(int row, int col, const std::string& prompt, Value& v) {
    if (!prompt.empty()) WARN(23, prompt);
    GetsField f;
    f.row = row;
    f.col = col;
    if (v.isDate()) f.mode = "d";
    GETS(v, f);
    return !f.esc;
}

// The head typed letters name: a code or user code is taken, other letters open the list of the
// heads at the first name they begin (Left when it is left with Esc); typed becomes the code found.
// The look-up seeks the head by name and user code: the master with all its orders, kept by own.
LookUp lookUpHead(OwnTables& own, std::string& typed) {
    own.need(0, "master", {"mce", "mne", "mce1", "mce2", "ca3", "cucode"});
    return lookUpIn("MASTER", "E", typed, 5);
}

// The account code typed at row, col, told back as name + ":" + second address line; false on Esc.
// With blankPicks a blank code is taken as it is (code "").
bool askAccount(int row, int col, std::string& code, bool blankPicks = false) {
    Value v = Value::str(std::string(5, ' '));
    for (;;) {
        if (!ask(row, col, "Enter begining letters of ledger head", v)) return false;
        if (blankPicks && xb::alltrim(v.s()).empty()) {
            code.clear();
            return true;
        }
        areas::Keep keep;
        OwnTables own;
        std::string typed = xb::upper(xb::alltrim(v.s()));
        const LookUp found = lookUpHead(own, typed);
        if (found == LookUp::Left) continue;
        if (found == LookUp::Taken) v = Value::str(xb::padr(typed, 5));
        if (keep.select("MASTER")) {
            xb::dbSetOrder(1);
            if (xb::dbSeek(Value::str(xb::padr(typed, 5)), 0)) {
                code = ftext("MCE");
                xb::dispOutAt(row, col + 7, xb::left(xb::alltrim(ftext("MNE")) + ":" + xb::alltrim(ftext("CA2")), 60));
                return true;
            }
        }
        BWARN(23, " Account code does not exist");
    }
}

// The first and last dates, checked (for interest only their order); false on Esc at the first
// date. The prompts name the ledger as word.
bool askPeriod(int row, int col1, int col2, int32_t& from, int32_t& to, bool anyYear = false,
               const std::string& word = "ledger") {
    const int32_t d1 = anyYear ? 0 : yearDate(DATE1), d2 = anyYear ? 99999999 : yearDate(DATE2);
    Value first = Value::date(from), last = Value::date(to);
    for (;;) {
        if (!ask(row, col1, "Enter starting date for " + word, first)) return false;
        if (!ask(row, col2, "Enter ending date for " + word, last)) continue;
        const std::string error = ledgerPeriodError(first.j(), last.j(), d1, d2);
        if (error.empty()) {
            from = first.j();
            to = last.j();
            return true;
        }
        BWARN(23, error);
    }
}

std::vector<std::string> summaryLines(const ledger::Summary& s) {
    std::vector<std::string> out;
    for (const auto& r : s.rows)
        out.push_back(xb::padr(r.label, 20) + blankOr(r.debit) + "   " + blankOr(r.credit) + "   " +
                      ledger::side(r.balance) + " " + money(r.balance));
    return out;
}

std::string firmHead(const std::string& title) {
    return xb::alltrim(CN.text()) + "  Ledger head:" + xb::left(title, 30);
}

void tooMany() { BWARN(23, "See the report for a less period"); }
// A list of more rows than a level loads in full is told so once it is closed.
void closedList(size_t rows) {
    if (rows > kLoadedRows) BWARN(23, "Incomplete loading of entries:shorten period");
}

// Level E: the charge rows of a bill.
void showCharges(const ledger::Detail& d, const std::string& title) {
    const std::vector<ledger::ChargeRow> rows = ledger::charges(d.kind, d.key);
    if (rows.empty()) return void(BWARN(23, "Nil entry"));
    std::vector<std::string> lines;
    for (const auto& c : rows)
        lines.push_back(xb::padr(c.name, 16) + xb::padr(c.rate, 11) + xb::padr(c.unit, 9) + xb::padr(c.status, 11) +
                        money(c.amount));
    int cur = 0;
    listScreen(firmHead(title), d.heading, "Charging/Discounts Rate       Unit     Status          Amount", lines, "",
               {}, cur);
}

// Level D: the lines of the bill or the rows of the voucher behind a link; Enter on a bill's
// line opens its charge rows.
void showDetail(const std::string& link, const std::string& title) {
    const ledger::Detail d = ledger::details(link);
    if (d.kind == ' ') return;
    if (d.rows.size() > kMaxRows) return tooMany();
    if (d.rows.empty()) return void(BWARN(23, "Nil entry"));
    std::vector<std::string> lines;
    const bool voucher = d.kind == 't';
    for (const auto& r : d.rows) {
        if (voucher)
            lines.push_back(xb::padr(r.text, 25) + " " + money(r.amount) + " " + ledger::side(r.amount) + " " +
                            xb::padr(r.status, 2) + " " + xb::padr(r.type, 5) + " " + r.narration);
        else
            lines.push_back(xb::padr(xb::left(r.text, 24), 24) + xb::strNum(r.qty, 9, 3) + xb::strNum(r.price, 10, 3) +
                            (d.kind == 's' ? xb::strNum(r.discount, 9, 2) : xb::strNum(r.base, 9, 2)) +
                            xb::strNum(r.amount, 10, 2) + xb::strNum(r.tax, 7, 2));
    }
    const std::string columns = voucher ? "A/c name                   Amount Rs.    St Type  Description"
                                        : std::string("Item name                Item Qty    Price   ") +
                                              (d.kind == 's' ? "Discount" : "Base Amt") + "  Amount    Tax ";
    int cur = 0;
    for (;;) {
        const int k = listScreen(firmHead(title), d.heading, columns, lines,
                                 voucher ? std::string() : "<Enter>=To see other charges", {}, cur);
        if (k != xb::K_ENTER || voucher) return;
        showCharges(d, title);
    }
}

// The item option of the quick ledger: the items of the party's sales bills of the period, each
// once, the heading of their first six characters (print code, else name, padded with dots), the
// row of their units over it (each item's first unit, the unit of a bill line's quantity, cut to
// the column's six characters) and each bill's quantity of every item.
struct SaleItems {
    std::vector<std::string> codes;
    std::string heading;
    std::string units;
    std::map<std::string, std::map<std::string, double>> qty;  // bill key, item: quantity
};

SaleItems saleItems(const std::string& party, int32_t from, int32_t to) {
    SaleItems s;
    areas::Keep keep;
    areas::OpenIfNeeded heads("BTEMP", "bsc"), lines("BILLS", "bbn");
    const std::string first = xb::dateToDtos(from), last = xb::dateToDtos(to);
    std::vector<std::string> bills;
    if (keep.select("BTEMP")) {
        SETORDER("BSC");
        for (xb::dbSeek(Value::str(party), 0); !xb::eof() && ftext("BSC") == party; xb::dbSkip())
            if (const std::string d = ftext("BDE"); d >= first && d <= last) bills.push_back(ftext("BBN"));
    }
    if (keep.select("BILLS")) {
        SETORDER("BBN");
        for (const std::string& bbn : bills)
            for (xb::dbSeek(Value::str(bbn), 0); !xb::eof() && ftext("BBN") == bbn; xb::dbSkip()) {
                const std::string item = ftextTrim("BIC");
                if (item.empty()) continue;
                if (std::find(s.codes.begin(), s.codes.end(), item) == s.codes.end()) s.codes.push_back(item);
                s.qty[bbn][item] += fnum("BQY");
            }
    }
    areas::OpenIfNeeded items("PRODUCT", xb::upper(xb::alltrim(rs::MVL.text())) == "K" ? "kiic" : "xiic");
    const bool open = keep.select("PRODUCT");
    if (open) xb::dbSetOrder(1);
    for (const std::string& code : s.codes) {
        std::string head = code, unit;
        if (open && xb::dbSeek(Value::str(code), 0)) {
            head = ftextTrim("PDCODE").empty() ? ftextTrim("IIN") : ftextTrim("PDCODE");
            unit = ftextTrim("UT1");
        }
        s.heading += xb::padr(xb::left(head, 6), 6, '.') + " ";
        s.units += xb::padr(xb::left(unit, 6), 6) + " ";
    }
    return s;
}

// The text columns of a sales bill's line under the item option: its date and its quantity of
// each item of the heading.
std::string itemColumns(const ledger::Line& ln, const SaleItems& items) {
    std::string out = shownDate(xb::dateFromDtos(ln.date)) + " ";
    const auto bill =
        ln.link.size() > 2 && ln.link.substr(0, 2) == "Ds" ? items.qty.find(ln.link.substr(2)) : items.qty.end();
    for (const std::string& code : items.codes) {
        double q = 0;
        if (bill != items.qty.end())
            if (const auto it = bill->second.find(code); it != bill->second.end()) q = it->second;
        out += (q != 0 ? xb::strNum(q, 6, 0) : std::string(6, ' ')) + " ";
    }
    return out;
}

// The entries of a ledger as a list (levels c and C): date order, running balance; Enter opens
// the bill or voucher behind an entry. With settlement (level a) a bill's line shows how far it is
// paid instead of the balance, an unpaid one marked "*", and the bar starts on the first unpaid.
// With items, a sales bill's text columns hold its quantities of the items.
void showEntries(const std::string& account, int32_t from, int32_t to, bool settlement = false,
                 const SaleItems* items = nullptr) {
    int cur = -1;
    for (;;) {
        const ledger::Ledger l = ledger::build({account}, xb::dateToDtos(from), xb::dateToDtos(to));
        // The entries between the B/F and C/F lines.
        if (l.lines.size() > kMaxRows + 2) return tooMany();
        std::vector<std::string> lines;
        double debits = 0, credits = 0;
        for (size_t i = 1; i + 1 < l.lines.size(); ++i) {
            const ledger::Line& ln = l.lines[i];
            debits += ln.debit;
            credits += ln.credit;
            const bool unpaid = settlement && ln.settlement == "<Unpaid>";
            if (unpaid && cur < 0) cur = int(lines.size());
            const std::string text = items ? itemColumns(ln, *items) : (unpaid ? "*" : "") + ln.text;
            lines.push_back(xb::padr(xb::left(text, 40), 40) + blankOr(ln.debit) + blankOr(ln.credit) + " " +
                            (settlement && !ln.settlement.empty() ? ln.settlement : drCr(ln.balance)));
        }
        if (lines.empty()) return void(BWARN(23, "Nil entry"));
        cur = std::max(cur, 0);
        const int k =
            listScreen(firmHead(l.title), "Balance B/F " + drCr(l.opening) + "   Balance C/F " + drCr(l.closing),
                       xb::padr(items ? "Date       " + items->heading : std::string("Particulars :"), 40) +
                           "Debit Amount Credit Amount Balance",
                       lines, "Total debit amount:" + money(debits) + "  Total Credit amount:" + money(credits), {},
                       cur, items ? xb::left(std::string(11, ' ') + items->units, 40) : std::string());
        if (k != xb::K_ENTER) return closedList(lines.size());
        showDetail(l.lines[size_t(cur) + 1].link, l.title);
    }
}

// Level B: the days of a month; Enter opens a day's entries.
void showDays(const std::string& account, const std::string& title, const std::string& month) {
    int cur = 0;
    for (;;) {
        const ledger::Summary s = ledger::days(account, month);
        if (s.rows.size() > kMaxRows) return tooMany();
        if (s.rows.empty()) return void(BWARN(23, "Nil entry"));
        const int k =
            listScreen(firmHead(title), "Balance B/F " + drCr(s.opening) + "   Balance C/F " + drCr(s.closing),
                       xb::padr("Dates of " + month, 20) + "     Debits      Credits      Balance", summaryLines(s),
                       "Total debits:" + money(s.debits) + "  Total Credits:" + money(s.credits), {}, cur);
        if (k != xb::K_ENTER) return closedList(s.rows.size());
        const int32_t day = xb::dateFromDtos(s.rows[size_t(cur)].key);
        showEntries(account, day, day);
    }
}

// Level A: the months of the account; Enter opens a month's days.
void showMonths(const std::string& account, const std::string& title) {
    int cur = 0;
    for (;;) {
        const ledger::Summary s = ledger::months(account);
        if (s.rows.empty()) return void(BWARN(23, "Nil entry"));
        const int k =
            listScreen(firmHead(title), "Balance B/F " + drCr(s.opening) + "   Balance C/F " + drCr(s.closing),
                       xb::padr("Months", 20) + "     Debits      Credits      Balance", summaryLines(s),
                       "Total debits:" + money(s.debits) + "  Total Credits:" + money(s.credits), {}, cur);
        if (k != xb::K_ENTER) return;
        showDays(account, title, s.rows[size_t(cur)].key);
    }
}

std::string accountTitle(const std::string& code) {
    areas::Keep keep;
    areas::OpenIfNeeded m("MASTER", "mce");
    if (!keep.select("MASTER")) return code;
    xb::dbSetOrder(1);
    return xb::dbSeek(Value::str(code), 0) ? xb::alltrim(ftext("MNE")) : code;
}

// The ledger lines as a browse: general ledger one line a row, the two-sided one a row per pair.
// Del on a voucher's line of the general ledger takes the voucher out of the books and builds the
// ledger again.
// The clearance date of the voucher behind a line: shown with the century, the stored date or the
// voucher's own offered; confirming the stored date again offers its removal.
void askClearance(const ledger::Line& ln) {
    if (ln.link.rfind("Dt", 0) != 0) return;
    const std::string saved = xb::saveScreen(11, 18, 13, 60);
    BOX(11, 18, 13, 60);
    xb::dispOutAt(12, 20, "Clearance date: ");
    Value when = Value::date(xb::dateFromDtos(ln.due.empty() ? ln.date : ln.due));
    const bool held = ask(12, 36, "", when);
    xb::restScreen(11, 18, 13, 60, saved);
    if (!held) return;
    const std::string date = when.j() ? xb::dateToDtos(when.j()) : std::string();
    if (!ln.due.empty() && date == ln.due) {
        if (xb::upper(BWARN(23, "Press <Y> to remove clearance date ")) == "Y") ledger::setClearance(ln, "");
        return;
    }
    ledger::setClearance(ln, date);
}

void browseLedger(const std::vector<std::string>& accounts, bool twoSided, int32_t from, int32_t to,
                  bool clearance = false, ledger::Shown shown = {}, char consolidate = 'E',
                  const std::string& name = "") {
    int cur = 0;
    for (;;) {
        const ledger::Ledger l = ledger::build(accounts, xb::dateToDtos(from), xb::dateToDtos(to), consolidate, shown);
        std::vector<std::string> lines;
        std::vector<size_t> at;  // the ledger line of each row
        const std::vector<ledger::SideRow> sides = twoSided ? ledger::twoSided(l) : std::vector<ledger::SideRow>{};
        if (twoSided) {
            for (const auto& r : sides)
                lines.push_back(xb::padr(xb::left(r.drText, 27), 27) +
                                (r.drAmount ? money(r.dr) : std::string(11, ' ')) + " " +
                                xb::padr(xb::left(r.crText, 27), 27) + (r.crAmount ? money(r.cr) : std::string()));
        } else {
            for (size_t i = 0; i < l.lines.size(); ++i) {
                const ledger::Line& ln = l.lines[i];
                at.push_back(i);
                // A closing entry's text line shows its text alone.
                if (ln.text.rfind("^^*", 0) == 0) {
                    lines.push_back(ln.text.substr(3));
                    continue;
                }
                lines.push_back(xb::padr(xb::left(ln.text, 44), 44) + blankOr(ln.debit) + blankOr(ln.credit) + " " +
                                ledger::side(ln.balance));
                // The bill's scheme quantities on a row of their own, which stands for the bill.
                if (!ln.schemes.empty()) {
                    lines.push_back("  " + ln.schemes);
                    at.push_back(i);
                }
            }
        }
        const std::string head =
            "Ledger: " + (name.empty() ? l.title : name) + " w.e.f." + shownDate(from) + " to  " + shownDate(to);
        const int k = listScreen(head, "B/F:" + drCr(l.opening),
                                 twoSided    ? "Debit side / Credit side"
                                 : clearance ? "Select entry to define clearance date of bank voucher"
                                             : "Select entry to see further details",
                                 lines,
                                 xb::padr(clearance  ? "<Exit>"
                                          : twoSided ? "<Exit>  <F3>=To print"
                                                     : "<Exit>  <Del>=To Remove  <F3>=To print",
                                          61) +
                                     "C/F:" + drCr(l.closing),
                                 clearance  ? std::vector<int>{}
                                 : twoSided ? std::vector<int>{xb::K_F3}
                                            : std::vector<int>{xb::K_DEL, xb::K_F3},
                                 cur);
        if (k == xb::K_ESC) return;
        // F3: the ledger shown, to the printer.
        if (k == xb::K_F3) {
            ledger::printShownLedger(l, accounts.size() == 1 ? accounts.front() : std::string(), twoSided,
                                     name.empty() ? l.title : name);
            continue;
        }
        if (k == xb::K_ENTER && clearance) {
            askClearance(l.lines[at[size_t(cur)]]);
            continue;
        }
        if (k == xb::K_ENTER) {
            // On a two-sided row the debit side's line, else the credit side's.
            const std::string link = !twoSided                            ? l.lines[at[size_t(cur)]].link
                                     : !sides[size_t(cur)].drLink.empty() ? sides[size_t(cur)].drLink
                                                                          : sides[size_t(cur)].crLink;
            if (!link.empty() && link != "O" && link != "F") showDetail(link, l.title);
            continue;
        }
        if (k != xb::K_DEL) continue;
        const ledger::Line& ln = l.lines[at[size_t(cur)]];
        if (ln.link.size() < 3 || ln.link[0] != 'D') continue;
        if (xb::upper(BWARN(23, "Press <Y> to remove entry of ledger")) != "Y") continue;
        if (const std::string why = ledger::removeEntry(ln); !why.empty()) BWARN(23, why);
    }
}

// The interest sheet of an account on screen: each line with its days, grace and interest, the
// working of its pieces under it, the rate text above and the account's interest below.
void showSheet(const ledger::Ledger& l, const interest::Sheet& sheet, int32_t from, int32_t to) {
    std::vector<std::string> lines;
    for (size_t i = 0; i + 1 < l.lines.size() && i < sheet.lines.size(); ++i) {
        const ledger::Line& ln = l.lines[i];
        const interest::LineInterest& li = sheet.lines[i];
        lines.push_back(
            xb::padr(xb::left(ln.text, 30), 30) + blankOr(ln.debit) + blankOr(ln.credit) + xb::strNum(li.days, 5, 0) +
            xb::strNum(li.grace, 4, 0) +
            (li.interest == 0 ? std::string(14, ' ') : money(li.interest) + " " + ledger::side(li.interest)));
        // The working of the pieces on the rows below, as much as a row holds each.
        for (size_t at = 0; at < li.working.size(); at += 74) lines.push_back("    " + li.working.substr(at, 74));
    }
    int cur = 0;
    listScreen("Intr. Calc:" + l.title + " w.e.f." + shownDate(from) + " to  " + shownDate(to), sheet.rateText,
               "Particulars                        Debit     Credit Days Grc   Interest", lines,
               "Interest :" + money(sheet.interest) + " " + ledger::side(sheet.interest), {}, cur);
}

// The date-wise interest of an account over MDATE1..MDATE2 for the entries OPT2, at the rates of
// rateKey ("i" + code + "i" the account's own, "iL0000i" the general ones).
struct DateWiseRun {
    ledger::Ledger ledger;
    interest::DateWise dateWise;
    interest::Options options;
};
DateWiseRun dateWiseOf(const std::string& account, const std::string& rateKey) {
    const int32_t from = yearDate(MDATE1), to = yearDate(MDATE2);
    const char entries = OPT2.exists() && !OPT2.text().empty() ? OPT2.text()[0] : '2';
    DateWiseRun r;
    r.options = interest::Options{xb::dateToDtos(from), xb::dateToDtos(to), entries, '0', 0};
    r.ledger = ledger::build({account}, r.options.first, r.options.last);
    const std::string own = xb::alltrim(rateKey).size() == 7 ? xb::alltrim(rateKey).substr(1, 5) : account;
    r.dateWise =
        interest::dateWise(r.ledger, interest::ratesOf(own, entries), r.options, ledger::carriedOverBills(account));
    return r;
}

// The date-wise interest sheet of an account on screen: a line a date with its balance, days,
// balance x days and interest, the rate text above and the interest below.
void showDateWise(const std::string& title, const interest::DateWise& w, const std::string& first,
                  const std::string& last) {
    std::vector<std::string> lines;
    for (const interest::DateLine& d : w.lines)
        lines.push_back(shownDate(xb::dateFromDtos(d.date)) + " " + drCr(d.balance) + xb::strNum(d.days, 5, 0) + " " +
                        money(d.product) + " " + money(d.interest) + " " + ledger::side(d.interest));
    int cur = 0;
    listScreen("Intr. Calc:" + title + " w.e.f." + shownDate(xb::dateFromDtos(first)) + " to  " +
                   shownDate(xb::dateFromDtos(last)),
               w.rateText, "Date          Balance        Days  Bal. x Days   Interest", lines,
               "Interest :" + money(w.interest) + " " + ledger::side(w.interest), {}, cur);
}

// The interest list of a date-wise run: each account whose date-wise interest is not zero, with
// its date-wise lines.
std::vector<interest::ListRow> dateWiseList(const std::vector<std::string>& accounts) {
    std::vector<interest::ListRow> rows;
    for (const std::string& account : accounts) {
        DateWiseRun r = dateWiseOf(account, "i" + xb::padr(account, 5) + "i");
        if (r.dateWise.interest == 0) continue;
        interest::ListRow row;
        row.account = xb::alltrim(account);
        row.text = interest::listText(rows.size() + 1, row.account);
        row.interest = r.dateWise.interest;
        row.rateText = r.dateWise.rateText;
        row.ledger = std::move(r.ledger);
        row.byDate = true;
        row.dateWise = std::move(r.dateWise);
        rows.push_back(std::move(row));
    }
    return rows;
}

// The series and the interest account of the interest vouchers, then one voucher a party; nothing
// on Esc.
void interestVouchers(const std::vector<interest::PartyInterest>& parties, const std::string& first,
                      const std::string& last) {
    BOX(10, 15, 14, 65);
    xb::dispOutAt(11, 17, "Voucher Srs :");
    xb::dispOutAt(12, 17, "Interest a/c:");
    Value series = Value::str("A");
    for (;;) {
        if (!ask(11, 31, "Enter voucher series", series)) return;
        const std::string why = seriesRefusal(xb::alltrim(series.s()));
        if (why.empty()) break;
        BWARN(23, why);
    }
    Value code = Value::str(std::string(5, ' '));
    for (;;) {
        if (!ask(12, 30, "Enter transaction code or search letters", code)) return;
        OwnTables own;
        std::string typed = xb::upper(xb::alltrim(code.s()));
        if (lookUpHead(own, typed) == LookUp::Left) continue;
        const std::string c = xb::padr(typed, 5);
        code = Value::str(c);
        if (c[0] == 'E' && accountTitle(c) != c) {
            const std::vector<std::string> keys =
                interest::postVouchers(parties, xb::alltrim(series.s()), c, first, last);
            if (!keys.empty())
                BWARN(23, "Interest voucher " + keys.front() + (keys.size() > 1 ? " on" : "") + " posted");
            return;
        }
        BWARN(23, "Such account not exists");
    }
}

// The interest list: a row a party with its interest; Enter shows the party's sheet, Del takes the
// party off the list, F3 prints the list and F7 turns every party's interest into its voucher and
// ends the list. Leaving is confirmed.
void browseInterestList(std::vector<interest::ListRow> rows, int32_t from, int32_t to) {
    if (rows.empty()) return void(BWARN(23, "Nil entry"));
    // The list and the date-wise lines behind it go into the list's work tables.
    ledger::writeInterestList(rows);
    int cur = 0;
    for (;;) {
        std::vector<std::string> lines;
        for (const interest::ListRow& r : rows) lines.push_back(xb::padr(xb::left(r.text, 63), 63) + drCr(r.interest));
        const int k = listScreen("Intr. Calc: w.e.f." + shownDate(from) + " to  " + shownDate(to),
                                 "Select party to see further details", xb::padr("Party", 63) + "   Interest", lines,
                                 "<Exit>  <F3>=To print list  <F7>=Interest voucher  <Dels>=To remove ",
                                 {xb::K_DEL, xb::K_F3, xb::K_F7}, cur);
        if (k == xb::K_ESC) {
            if (xb::upper(BWARN(23, "Press <Y> to confirm exit ")) == "Y") return;
        } else if (k == xb::K_ENTER) {
            const interest::ListRow& r = rows[size_t(cur)];
            if (r.byDate) {
                // The party's date-wise lines as the list keeps them.
                interest::DateWise w = r.dateWise;
                w.lines = ledger::listedDateLines(r.account);
                showDateWise(r.ledger.title, w, xb::dateToDtos(from), xb::dateToDtos(to));
            } else {
                showSheet(r.ledger, r.sheet, from, to);
            }
        } else if (k == xb::K_DEL) {
            if (xb::upper(BWARN(23, "Press <Y> to remove party from interest sheet")) != "Y") continue;
            rows.erase(rows.begin() + cur);
            if (rows.empty()) return;
        } else if (k == xb::K_F3) {
            if (ledger::writeInterestList(rows)) ledger::PLEDGER2();
        } else if (k == xb::K_F7) {
            if (xb::upper(BWARN(23, "Press <Y> to convert interest amount into voucher")) != "Y") continue;
            std::vector<interest::PartyInterest> parties;
            for (const interest::ListRow& r : rows) parties.push_back({r.account, r.interest});
            interestVouchers(parties, xb::dateToDtos(from), xb::dateToDtos(to));
            return;
        }
    }
}

// The interest of an account turned into its voucher when the user asks.
void offerVoucher(const std::string& account, double amount, const interest::Options& o) {
    if (amount != 0 && xb::upper(BWARN(23, "Press <Y> to convert interest amount into voucher")) == "Y")
        interestVouchers({{account, amount}}, o.first, o.last);
}

// RPR5: the date-wise interest of the ledger run's account (LACC) over MDATE1..MDATE2 for the
// entries OPT2, at the account's own rates (the rate key "i" + code + "i") or else the general
// ones: the sheet on screen, then the voucher of its interest when asked.
void RPR5(const std::string& rateKey) {
    const std::string account = xb::left(xb::alltrim(LACC.text()), 5);
    if (account.empty()) return;
    WARN(23, "Processing Please wait!");
    const DateWiseRun r = dateWiseOf(account, rateKey);
    const interest::DateWise& w = r.dateWise;
    if (w.lines.empty()) return;
    showDateWise(r.ledger.title, w, r.options.first, r.options.last);
    offerVoucher(account, w.interest, r.options);
}

// How the pages of a printed run go: each ledger on a page of its own, page numbers from a start.
struct PageChoice {
    bool eject = true;
    bool numbers = false;
    int start = 1;
};

// "Pg Eject:" and "Pg No:" (with the first page's number when numbered); empty on Esc.
std::optional<PageChoice> askPages() {
    PageChoice c;
    xb::dispOutAt(13, 17, "Pg Eject:");
    const int eject = MENUCH(Value::array({Value::str("13|27|YES|"), Value::str("13|31|NO |")}), 1, false);
    if (eject == 0) return std::nullopt;
    NOEJECT.setPublic(Value::logic(eject == 2));
    c.eject = eject == 1;
    xb::dispOutAt(13, 38, "Pg No:");
    WARN(23, "Pickup option for page no on each page");
    const int numbers = MENUCH(Value::array({Value::str("13|45|No |"), Value::str("13|49|Yes|")}), 1, false);
    if (numbers == 0) return std::nullopt;
    c.numbers = numbers == 2;
    if (c.numbers) {
        Value n = Value::num(1);
        for (;;) {
            if (!ask(13, 54, "Enter starting page counter for ledger", n)) return std::nullopt;
            if (n.n() >= 1 && n.n() <= 9999) break;
            BWARN(23, " Invalid no.");
        }
        c.start = int(n.n());
    }
    return c;
}

// The account and period a mailed run is the ledger of.
struct MailOf {
    std::string account, first, last;  // dates "yyyymmdd"
    bool builtIn = true;               // the built-in ledger, not the account statement's format
};

// Where a printed run goes: the printer (out 2), the disk file asked (3), named after name by
// default, or the attachment of the account's mail (4: its file type asked, going back skipping
// it). False when nothing is to go out.
bool askTarget(int out, ledger::PrintRun& run, const std::string& name, const MailOf& mail) {
    if (out == 3) {
        bool disk = false;
        std::string control, pdf;
        DISKF(run.file, disk, control, pdf, name);
        return disk && !run.file.empty();
    }
    if (out == 4) {
        MailItem m;
        m.kind = '3';
        m.statement = 5;
        m.name = xb::alltrim(mail.account);
        m.party = mail.account;
        m.from = mailDate(mail.first);
        m.to = mailDate(mail.last);
        m.builtIn = mail.builtIn;
        run.mail = EMAILLIN(m, true, run.file);
        if (run.mail) run.mailPdf = mailWantsPdf(m);
        return run.mail;
    }
    WARN(23, "Printing in progress press <P> to stop print");
    return true;
}

// The mails of a run to be sent start a new mail parameter file; false (with the settings
// message) when the firm's mail settings are missing.
bool mailAvailable(int out) { return out != 4 || EMAILGET(); }

// The PDF of a mailed run's attachment, made when the mail attaches one; false (told) when it
// cannot be made.
bool mailPdfMade(const ledger::PrintRun& run) {
    std::string why;
    if (run.mailPdf &&
        !runPagrel(run.file, "2", xb::alltrim(rs::PDFDRIVER.text()), xb::alltrim(rs::MPFONT.text()), &why))
        return BWARN(23, "Email not sent: PDF file not made: " + why), false;
    return true;
}

// Sends the mail of a printed run.
void sendMail(const ledger::PrintRun& run) {
    if (run.mail && mailPdfMade(run)) EMAILTXT();
}

// The printed interest of the run: the date-wise sheets, the entry-wise sheets (each account's
// interest then offered as its voucher) or the list, into the output asked.
void printedInterest(const std::vector<std::string>& accounts, int report, int run, const interest::Options& o, int out,
                     const PageChoice& pages) {
    ledger::PrintRun target;
    target.eject = pages.eject;
    target.pageNumbers = pages.numbers;
    const std::string name = "INT" + xb::alltrim(accounts.front());
    const MailOf mail{accounts.front(), o.first, o.last};
    if (report == 2 && run == 2) {
        const std::vector<interest::ListRow> rows = dateWiseList(accounts);
        if (rows.empty()) return void(BWARN(23, "Nil entry"));
        if (askTarget(out, target, name, mail)) {
            ledger::printInterestList(rows, target);
            sendMail(target);
        }
        return;
    }
    if (report == 2) {
        std::vector<std::pair<std::string, DateWiseRun>> runs;
        for (const std::string& account : accounts) {
            DateWiseRun r = dateWiseOf(account, "i" + xb::padr(account, 5) + "i");
            if (!r.dateWise.lines.empty()) runs.emplace_back(account, std::move(r));
        }
        if (runs.empty()) return void(BWARN(23, "Nil entry"));
        if (!askTarget(out, target, name, mail)) return;
        std::vector<ledger::DateWisePrint> sheets;
        for (const auto& [account, r] : runs) sheets.push_back({&r.dateWise, r.ledger.title});
        if (!ledger::printDateWiseSheets(sheets, runs.front().second.options, target)) return;
        sendMail(target);
        for (const auto& [account, r] : runs) offerVoucher(account, r.dateWise.interest, r.options);
        return;
    }
    if (run == 2) {
        const std::vector<interest::ListRow> rows = interest::list(accounts, o);
        if (rows.empty()) return void(BWARN(23, "Nil entry"));
        if (askTarget(out, target, name, mail)) {
            ledger::printInterestList(rows, target);
            sendMail(target);
        }
        return;
    }
    struct Party {
        std::string account;
        ledger::Ledger ledger;
        interest::Sheet sheet;
    };
    std::vector<Party> parties;
    for (const std::string& account : accounts) {
        Party p{account, ledger::build({account}, o.first, o.last), {}};
        p.sheet = interest::compute(p.ledger, interest::ratesOf(account, o.entries), o);
        if (p.sheet.interest != 0) parties.push_back(std::move(p));
    }
    if (parties.empty()) return void(BWARN(23, "Nil entry"));
    if (!askTarget(out, target, name, mail)) return;
    std::vector<ledger::SheetPrint> sheets;
    for (const Party& p : parties) sheets.push_back({&p.ledger, &p.sheet});
    prs::PG.set(Value::num(pages.start - 1));
    if (!ledger::printInterestSheets(sheets, target)) return;
    sendMail(target);
    for (const Party& p : parties) offerVoucher(p.account, p.sheet.interest, o);
}

// The interest options after the account, period and output: the kind of run, the entries that
// bear interest (checked against the rate table), the report and the grace period; then the sheets
// or the list on screen (out 1) or printed. False on Esc at the run's menu.
bool interestRun(const std::vector<std::string>& accounts, int32_t from, int32_t to, int out, const PageChoice& pages) {
    const std::string first = xb::dateToDtos(from);
    for (;;) {
        BOX(14, 17, 18, 50);
        const int run = MENUCH(Value::array({Value::str("15|19|Interest sheet (Party-wise)|"),
                                             Value::str("16|19|Interest list (summary)    |"),
                                             Value::str("17|19|Clearance date entry       |")}),
                               1, false);
        if (run == 0) return false;
        if (run == 3) {
            for (const std::string& account : accounts) browseLedger({account}, false, from, to, true);
            return true;
        }
        xb::dispOutAt(19, 17, "Entries of interest:");
        const int ent = MENUCH(
            Value::array({Value::str("19|38|CREDITS|"), Value::str("19|46|DEBITS |"), Value::str("19|54|BOTH   |")}), 3,
            false);
        if (ent == 0) continue;
        const char entries = char('0' + ent - 1);
        WARN(23, "Searching interest table ");
        double rate = 0;
        if (const std::string why = interest::rateCheck(accounts, entries, first, rate); !why.empty()) {
            BWARN(23, why);
            continue;
        }
        MRATE1.setPublic(Value::num(rate, 2));
        xb::dispOutAt(20, 17, "Report  :");
        const int report =
            MENUCH(Value::array({Value::str("20|27|Entry-wise|"), Value::str("20|38|Date-wise |")}), 1, false);
        if (report == 0) continue;
        if (report == 2) {
            OPT2.setPublic(Value::str(std::string(1, entries)));
            MDATE1.setPublic(Value::date(from));
            MDATE2.setPublic(Value::date(to));
            WARN(23, "Thinking ! please wait");
            if (out != 1) {
                printedInterest(accounts, report, run, {}, out, pages);
                return true;
            }
            if (run == 2) {
                browseInterestList(dateWiseList(accounts), from, to);
                return true;
            }
            for (const std::string& account : accounts) {
                LACC.setPublic(Value::str(xb::padr(account, 5)));
                RPR5("i" + xb::padr(account, 5) + "i");
            }
            return true;
        }
        xb::dispOutAt(21, 17, "Grace period:");
        const int grace = MENUCH(Value::array({Value::str("21|31|As per due dates         |"),
                                               Value::str("21|31|As in interest rate table|"),
                                               Value::str("21|31|To be specified          |")}),
                                 1, true);
        if (grace == 0) continue;
        int days = 0;
        if (grace == 3) {
            Value n = Value::num(0);
            for (;;) {
                if (!ask(21, 58, "Enter no. of days treated as grace period", n)) break;
                if (n.n() >= 0 && n.n() <= 999) break;
                BWARN(23, " Invalid no.");
            }
            days = int(n.n());
        }
        const interest::Options o{first, xb::dateToDtos(to), entries, char('0' + grace - 1), days};
        if (out != 1) {
            printedInterest(accounts, report, run, o, out, pages);
            return true;
        }
        if (run == 2) {
            browseInterestList(interest::list(accounts, o), from, to);
            return true;
        }
        // Each party's sheet in turn.
        for (const std::string& account : accounts) {
            const ledger::Ledger l = ledger::build({account}, first, xb::dateToDtos(to));
            const interest::Sheet sheet = interest::compute(l, interest::ratesOf(account, entries), o);
            if (sheet.interest == 0) continue;
            showSheet(l, sheet, from, to);
            offerVoucher(account, sheet.interest, o);
        }
        return true;
    }
}

// "Show Bill Nos.:": the bills behind the days of a sales or purchase account, '0' none, '1' a
// line each, '2' their numbers after the day's text (offered for a printed ledger only); empty on
// Esc.
std::optional<char> askBillNos(bool printed) {
    xb::dispOutAt(17, 17, "Show Bill Nos.:");
    std::vector<Value> choices = {Value::str("17|34|No |"), Value::str("17|39|Yes (Details)|")};
    if (printed) choices.push_back(Value::str("17|54|Yes (Only Nos.)|"));
    const int c = MENUCH(Value::array(choices), 1, false);
    if (c == 0) return std::nullopt;
    return char('0' + c - 1);
}

// The ledger to the printer (out 2), a disk file (3) or by e-mail (4): page eject, page numbers
// and, when the statement numbers its entries, the first entry number asked, then the account
// statement's format through the report driver, every account into one output (a disk file, or the
// printer without page eject). The built-in ledger print and the mail are called by name. True when
// the ledgers went out.
bool printedLedger(const std::vector<std::string>& accounts, int32_t from, int32_t to, const std::string& format,
                   bool statement, int out, bool entryNumbers, bool consolidate, bool billsAsked) {
    if (!mailAvailable(out)) return false;
    const std::optional<PageChoice> pages = askPages();
    if (!pages) return false;
    // The statement's entries numbered on from the number asked.
    if (entryNumbers) {
        xb::dispOutAt(14, 38, "Ent.No:");
        Value n = Value::num(1);
        for (;;) {
            if (!ask(14, 46, "Enter starting entry no. of ledger", n)) return false;
            if (n.n() >= 0) break;
            BWARN(23, " Invalid no.");
        }
        MC024.setPublic(Value::num(n.n()));
    }
    // The bills behind the days of a sales or purchase account, a line each or their numbers.
    char billNos = '0';
    if (!statement && billsAsked) {
        const std::optional<char> c = askBillNos(true);
        if (!c) return false;
        billNos = *c;
    }
    ledger::PrintRun run;
    run.format = format;
    run.eject = pages->eject;
    run.pageNumbers = pages->numbers;
    run.consolidate = consolidate;
    run.billNos = billNos;
    const std::string first = xb::dateToDtos(from), last = xb::dateToDtos(to);
    const auto print = [&](const std::vector<std::string>& these) {
        if (!statement)
            return ledger::printBuiltInLedgers(these, first, last, run, xb::alltrim(PCH.text()) == "3", pages->start);
        prs::PG.set(Value::num(pages->start - 1));
        const std::string why = ledger::printLedgers(these, first, last, run);
        if (!why.empty()) return BWARN(23, why), false;
        return true;
    };
    if (out != 4) return askTarget(out, run, "LED" + xb::alltrim(accounts.front()), {}) && print(accounts);
    // By e-mail each account's ledger is its own mail, all sent together.
    bool mailed = false;
    for (const std::string& account : accounts) {
        if (!askTarget(out, run, {}, {account, first, last, !statement}) || !print({account})) continue;
        if (!mailPdfMade(run)) return false;
        mailed = true;
    }
    return mailed && EMAILTXT();
}

// The ledger index from the menu: the accounts of a schedule (code order) or all (name order), to
// the printer or a disk file, with the page of each ledger from its last printing or left for the
// pen.
void ledgerIndex() {
    xb::dispOutAt(14, 32, "Option:");
    const int option =
        MENUCH(Value::array({Value::str("14|50|Schedule-wise|"), Value::str("14|50|Alphabetic    |")}), 1, true);
    if (option == 0) return;
    xb::dispOutAt(15, 32, "Printer/Diskfile?");
    const int where = MENUCH(Value::array({Value::str("15|50|PRINTER  |"), Value::str("15|50|DISK-FILE|")}), 1, true);
    if (where == 0) return;
    xb::dispOutAt(16, 32, "Pg no       :");
    const int pages =
        MENUCH(Value::array({Value::str("16|50|Mannual               |"), Value::str("16|50|From Previous Printing|")}),
               1, true);
    if (pages == 0) return;
    std::string schedule;
    if (option == 1) {
        std::vector<std::string> keys, lines;
        {
            areas::Keep keep;
            areas::OpenIfNeeded f("SYSFIRM", "sysfirm");
            if (keep.select("SYSFIRM")) {
                xb::dbSetOrder(1);
                xb::dbSeek(Value::str("g"), 1);
                for (; !xb::eof() && ftext("VN").rfind('g', 0) == 0; xb::dbSkip()) {
                    if (xb::deleted()) continue;
                    keys.push_back(ftext("VN").substr(1, 1));
                    lines.push_back(ftext("VN").substr(1, 1) + "  " + xb::alltrim(ftext("VV")));
                }
            }
        }
        if (lines.empty()) return void(BWARN(23, "Nil entry"));
        int cur = 0;
        if (listScreen("<Select Schedule>", "", "", lines, "", {}, cur) != xb::K_ENTER) return;
        schedule = keys[size_t(cur)];
    }
    const std::vector<ledger::IndexLine> lines = ledger::indexLines(schedule, pages == 2);
    std::string file;
    if (where == 2) {
        bool disk = false;
        std::string control, pdf;
        DISKF(file, disk, control, pdf, "LINDEX");
        if (!disk || file.empty()) return;
        rs::MFNAME.set(Value::str(file));
    } else {
        WARN(23, "Printing in progress press <P> to stop print");
    }
    rs::SCN1.set(Value::logic(where == 2));
    OPRINT("0");
    ledger::printIndex(lines);
    OPRINT("1");
    xb::setPrinterTo("");
    if (where == 2 && rs::SCN1.isTrue()) DVIEW(file);
    rs::SCN1.set(Value::logic(false));
}

}  // namespace

std::optional<std::vector<std::string>> pickAccounts(const std::string& window) {
    areas::Keep keep;
    areas::OpenIfNeeded m("MASTER", "mce", "mne");
    const std::string screen = xb::saveScreen();
    if (xb::areaOf("vcash2") == 0 && !openVcash2()) return std::nullopt;
    xb::dbSelectArea("vcash2");
    xb::dbZap();
    rs::WIND_YSTART.setPublic(Value::str(""));
    rs::WIND_AREA.setPublic(Value::num(0));
    if (!SAREA("2")) return std::nullopt;
    keep.keep(xb::currentArea());
    WindCall c;
    c.fl = window;
    WIND(c);
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
    if (c.k == xb::K_ESC) return std::nullopt;
    std::vector<uint32_t> recs;
    if (!c.alll && xb::dbSelectArea("vcash2"))
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (xb::fieldGet("NU").n() != 0) recs.push_back(uint32_t(xb::fieldGet("NU").n()));
    SAREA("2");
    std::vector<std::pair<std::string, std::string>> heads;  // name, code
    if (c.alll) {
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && !ftextTrim("MCE").empty()) heads.emplace_back(xb::upper(ftext("MNE")), ftext("MCE"));
        std::stable_sort(heads.begin(), heads.end());
    } else {
        for (uint32_t r : recs) {
            xb::dbGoTo(r);
            if (!xb::eof() && !xb::deleted()) heads.emplace_back("", ftext("MCE"));
        }
    }
    std::vector<std::string> codes;
    for (const auto& h : heads) codes.push_back(h.second);
    return codes;
}

std::string ledgerPeriodError(int32_t from, int32_t to, int32_t yearStart, int32_t yearEnd) {
    if (from < yearStart || from > yearEnd + 1) return " Beyond the financial year";
    if (to < yearStart || to > yearEnd + 1) return "Beyond the financial year:";
    if (from > to) return "Starting date exceeds ending date:";
    return {};
}

namespace {

// The heads of a ledger run: the head typed at "Ledger Head:", or, when it is left blank, the
// accounts marked on the pick list (A takes every account that passes the account filter, in name
// order). Nothing on Esc.
std::optional<std::vector<std::string>> askHeads() {
    std::string account;
    if (!askAccount(8, 30, account, true)) return std::nullopt;
    if (!account.empty()) return std::vector<std::string>{account};
    return pickAccounts("2X");
}

// The report a general ledger is: the ledger itself, or the bills alone or in detail, which the
// bills report gives.
bool askReport() {
    const bool k = xb::alltrim(rs::MVL.text()) == "K";
    xb::dispOutAt(9, 17, "Report:");
    std::vector<Value> choices = {Value::str("9|25|Ledger      |"), Value::str("9|38|Only bills  |"),
                                  Value::str("9|51|Bills detail|")};
    if (k) choices.push_back(Value::str("9|64|Ldgr-No-Qty |"));
    const int c = MENUCH(Value::array(choices), 1, false);
    if (c == 0) return false;
    YN4.setPublic(Value::str(c == 2 ? "B" : c == 3 ? "P" : "Y"));
    if (c == 2 || c == 3) {
        ledger::MRP7();
        return false;
    }
    return true;
}

// The page length of a printed ledger in inches; false on Esc.
bool askPageLength() {
    xb::dispOutAt(14, 17, "Pg Len:");
    Value n = Value::num(12);
    for (;;) {
        if (!ask(14, 25, "Enter page length in inches", n)) return false;
        if (n.n() > 0) break;
        BWARN(23, " Invalid no.");
    }
    MPGL.setPublic(Value::num(n.n()));
    return true;
}

// Scheme-wise bill details, asked of the firms that keep schemes per item group; true for Yes,
// empty on Esc. The answer is kept in YN6 ("N" when not asked).
std::optional<bool> askSchemes(bool asked) {
    bool yes = false;
    if (asked) {
        xb::dispOutAt(11, 48, "Scheme-wise:");
        const int c = MENUCH(Value::array({Value::str("11|61|Yes|"), Value::str("11|65|No |")}), 1, false);
        if (c == 0) return std::nullopt;
        yes = c == 1;
    }
    YN6.setPublic(Value::str(yes ? "Y" : "N"));
    return yes;
}

// One ledger of several heads, under a common name (blank: the heads' own titles); false on Esc.
bool askConsolidation(bool& consolidate, std::string& name) {
    xb::dispOutAt(11, 17, "Ledger consolidation:");
    WARN(23, "Make a single ledger for all selectecd a/c heads");
    const int c = MENUCH(Value::array({Value::str("11|39|No |"), Value::str("11|43|Yes|")}), 1, false);
    if (c == 0) return false;
    consolidate = c == 2;
    YN7.setPublic(Value::str(consolidate ? "1" : "0"));
    if (!consolidate) return true;
    xb::dispOutAt(20, 17, "Common name:");
    Value v = Value::str(std::string(35, ' '));
    if (!ask(20, 30, "Common name of selected ledgers,Leave blank to all", v)) return false;
    name = xb::alltrim(v.s());
    HEADNAME.setPublic(Value::str(name));
    return true;
}

}  // namespace

void XRP5() {
    Interrupted guard;
    O_PRG.setPublic(Value::str("l"));
    const std::string kind = xb::alltrim(PCH.text());
    if (kind != "2" && kind != "3" && kind != "4") return void(BWARN(23, "Incomplete Module :XRP5"));
    if (xb::findProc("RFLAG")) xb::callProc("RFLAG");
    BOX(7, 15, 22, 69);
    xb::dispOutAt(8, 17, "Ledger Head:");
    const std::optional<std::vector<std::string>> picked = askHeads();
    if (!picked || picked->empty()) return;
    const std::vector<std::string>& heads = *picked;
    if (heads.size() > ledger::kMaxLedgers)
        return void(BWARN(23, "Please do not select more than 4045 ledger in one time"));
    LACC.setPublic(Value::str([&] {
        std::string all;
        for (const std::string& h : heads) all += xb::padr(h, 5);
        return all;
    }()));
    // What the heads are: trading, profit-and-loss, capital, with sales or purchase day totals.
    bool trade = false, pal = false, capital = false, dayTotals = false;
    for (const std::string& h : heads) {
        const char c = ledger::closingKind(h);
        trade |= c == 'T';
        pal |= c == 'L';
        capital |= c == 'C';
        dayTotals = dayTotals || ledger::hasDayTotals(h);
    }
    const bool single = heads.size() == 1;
    const std::string& account = heads.front();
    int32_t to = std::min(xb::today(), yearDate(DATE2));
    int32_t from = yearDate(DATE1);
    // The run goes on from the day after the account's last one, within the year.
    if (const std::string last = ledger::ledgerRunTo(account); single && kind != "4" && !last.empty())
        from = std::clamp(xb::dateFromDtos(last) + 1, yearDate(DATE1), yearDate(DATE2));
    // The ledger's format: the firm's account statement ("016") when it has one, else the built-in
    // ledger.
    std::string format = "016";
    if (kind != "4") {
        RFORMAT(format);
        if (format.empty()) return;
    }
    const bool statement = format.size() == 4 && format.rfind("016", 0) == 0;
    const ledger::StatementLayout layout = statement ? ledger::statementLayout(format) : ledger::StatementLayout{};
    xb::dispOutAt(10, 17, "Start Dt:");
    xb::dispOutAt(10, 42, "Last Date");
    if (!askPeriod(10, 27, 52, from, to, kind == "4")) return;
    MDATE1.setPublic(Value::date(from));
    MDATE2.setPublic(Value::date(to));
    if (kind == "4" && to == yearDate(DATE2) &&
        xb::upper(BWARN(23, "Press any key to include last date of Financial year,<Y> to ignore")) != "Y")
        ++to;
    // The scheme quantities of each bill: asked of the scheme-wise client in every ledger, of
    // edition I in a general or Mahajani ledger of the built-in format; shown by the former.
    const bool schemeClient = xb::alltrim(rs::MVLX1.text()) == "u";
    const std::optional<bool> schemes =
        askSchemes(schemeClient || (xb::alltrim(rs::MVL0.text()) == "I" && kind != "4" && !statement));
    if (!schemes) return;
    xb::dispOutAt(12, 17, "Output  :");
    int out = MENUCH(Value::array({Value::str("12|27|VIEW     |"), Value::str("12|37|PRINTER  |"),
                                   Value::str("12|47|DISK-FILE|"), Value::str("12|57|Send Email|")}),
                     1, false);
    if (out == 0) return;
    // The account statement is not viewed: it goes to a disk file.
    if (out == 1 && statement) out = 3;
    YN0.setPublic(Value::str(std::to_string(out - 1)));
    if (out != 1 && !statement && !askPageLength()) return;
    if (kind == "4") {
        PageChoice pages;
        if (out != 1) {
            if (!mailAvailable(out)) return;
            const std::optional<PageChoice> asked = askPages();
            if (!asked) return;
            pages = *asked;
        }
        interestRun(heads, from, to, out, pages);
        return;
    }
    if (kind == "2" && !statement && !askReport()) return;
    bool consolidate = false;
    std::string common;
    if (!single && !askConsolidation(consolidate, common)) return;
    if (out != 1) {
        if (printedLedger(heads, from, to, format, statement, out, layout.entryNumbers, consolidate,
                          trade || dayTotals) &&
            single)
            ledger::setLedgerRunTo(account, xb::dateToDtos(to));
        return;
    }
    // The closing entries of a trading, profit-and-loss or capital account.
    bool closing = false;
    if (trade || pal || capital) {
        xb::dispOutAt(16, 17, "Closing Entries:");
        WARN(23, "Attach closing entries in sales/purchase ledger");
        const int c = MENUCH(Value::array({Value::str("16|34|No |"), Value::str("16|39|Yes|")}), 1, false);
        if (c == 0) return;
        closing = c == 2;
    }
    // The bills behind the days of a sales or purchase account, a line each.
    char billNos = '0';
    if (trade || dayTotals) {
        const std::optional<char> c = askBillNos(false);
        if (!c) return;
        billNos = *c;
    }
    // Each entry a line, or the entries of a date or a month summed into one.
    xb::dispOutAt(13, 17, "Line of ledger:");
    const int lineOf = MENUCH(Value::array({Value::str("13|34|Entry-wise|"), Value::str("13|45|Date wise|"),
                                            Value::str("13|55|Month-wise|")}),
                              1, false);
    if (lineOf == 0) return;
    const char consolidateLines = "EDM"[lineOf - 1];
    ledger::Shown shown;
    xb::dispOutAt(14, 17, "Show Voucher nos:");
    const int nos = MENUCH(Value::array({Value::str("14|36|No |"), Value::str("14|41|Yes|")}), 1, false);
    if (nos == 0) return;
    xb::dispOutAt(15, 17, "Show Voucher type:");
    const int type = MENUCH(Value::array({Value::str("15|36|No |"), Value::str("15|41|Yes|")}), 1, false);
    if (type == 0) return;
    xb::dispOutAt(18, 17, "Contra a/c s:");
    WARN(23, "To include contra a/c's name in narration,Advisable in bank/interest ledger");
    const int contra = MENUCH(Value::array({Value::str("18|36|No |"), Value::str("18|41|Yes|")}), 1, false);
    if (contra == 0) return;
    xb::dispOutAt(19, 17, "Payment details:");
    WARN(23, "To show payment details of entries in narration,Advisable to check refereces");
    const int payment = MENUCH(Value::array({Value::str("19|36|No |"), Value::str("19|41|Yes|")}), 1, false);
    if (payment == 0) return;
    Y10A.setPublic(Value::str(payment == 2 ? "Y" : "N"));
    shown.contra = contra == 2;
    shown.number = nos == 2;
    shown.type = type == 2;
    shown.closing = closing;
    shown.billNos = billNos;
    shown.schemes = schemeClient && *schemes;
    if (single) ledger::setLedgerRunTo(account, xb::dateToDtos(to));
    if (consolidate) {
        const ledger::Ledger l =
            ledger::build(heads, xb::dateToDtos(from), xb::dateToDtos(to), consolidateLines, shown);
        if (l.lines.size() > 2 || l.opening != 0)
            browseLedger(heads, kind == "3", from, to, false, shown, consolidateLines, common);
        return;
    }
    // Each head in turn, until E is pressed between two.
    for (size_t i = 0; i < heads.size(); ++i) {
        const ledger::Ledger l =
            ledger::build({heads[i]}, xb::dateToDtos(from), xb::dateToDtos(to), consolidateLines, shown);
        if (l.lines.size() <= 2 && l.opening == 0) continue;
        browseLedger({heads[i]}, kind == "3", from, to, false, shown, consolidateLines);
        if (i + 1 < heads.size() && xb::upper(BWARN(23, "Press <E> to exit,Any key to next head")) == "E") return;
    }
}

// The F5 key is off while the look runs (no look inside a look) and bound as before afterwards.
class HotKeyOff {
public:
    HotKeyOff() : old_(xb::setKey(xb::K_F5, Value())) {}
    ~HotKeyOff() { xb::setKey(xb::K_F5, old_); }
    HotKeyOff(const HotKeyOff&) = delete;
    HotKeyOff& operator=(const HotKeyOff&) = delete;

private:
    Value old_;
};

// The party's pending bills from the year's start through the settlements' list, called by name:
// its FIFO exit re-marks the party's bills first in, first out and its F4 opens the chosen bill's
// settlement, each coming back to the list. Without
// the list, the entries of the year with each bill's settlement.
void pendingBills(const std::string& account) {
    const int32_t first = yearDate(DATE1);
    if (!xb::findProc("BILLPEND")) return showEntries(account, first, std::min(xb::today(), yearDate(DATE2)), true);
    for (;;) {
        Value exit = Value::str(""), link = Value::str("");
        xb::ArgList a;
        a.add(Value::str("A"));
        a.add(Value::str(account + xb::dateToDtos(first)));
        a.addRef(exit);
        a.addRef(link);
        xb::callProc("BILLPEND", std::move(a));
        // F4: the bill-wise settlement of the chosen bill, then the list again.
        if (exit.s() == "4") {
            if (link.s().size() > 1) VPAID(link.s(), link.s().substr(1));
            continue;
        }
        if (exit.s() != "8") return;
        if (xb::upper(BWARN(23, "Press  <Y> to confirm pending bills adjustment accoarding balance(FIFO Method)")) ==
            "Y")
            PENDCHK0(account, 2, "2");
    }
}

// The opening-bill preparation of a party's ledger: when the party's pending opening bills no
// longer add up to its opening balance, the balancing opening bill is made again (PENDOLD0). Not
// for the accounts the account master keeps, nor for a firm that keeps no bill references.
void prepareOpeningBills(const std::string& code) {
    if (restrictedGroup(code) || xb::alltrim(rs::I_VREF.text()) == "1") return;
    areas::OpenIfNeeded accounts("MASTER", "mce"), sales("BTEMP", "bbn1", "bsc"), purchases("PBTEMP", "pbsc", "pbbn1");
    areas::Keep keep;
    double closing = 0, opening = 0, openPend = 0, closePend = 0;
    // A debit balance is held by the sale side's opening bills, a credit one by the purchase side's.
    if (!keep.select("BTEMP")) return;
    PENDCALC(code, closing, opening, openPend, closePend);
    if (opening > 0 && keep.select("PBTEMP")) PENDCALC(code, closing, opening, openPend, closePend);
    if (!areas::countsAsZero(std::fabs(opening) - openPend)) PENDOLD0(code);
}

void MRP5B(const std::string& account, const std::string& first, const std::string& last, const std::string&) {
    HotKeyOff off;
    Interrupted guard;
    const std::string code = xb::padr(xb::left(account, 5), 5);
    const std::string title = accountTitle(code);
    WARN(23, "Select Ledger option");
    const int choice = MENUCH(Value::array({Value::str("15|3|Ledger Details|"), Value::str("15|23|Ledger Summary|"),
                                            Value::str("15|43|Pending Bills |")}),
                              1, false);
    if (choice == 1) {
        // The dates offered are the caller's, or the year's first day and today within the year.
        const int32_t yearStart = yearDate(DATE1), yearEnd = yearDate(DATE2);
        int32_t from = xb::dateFromDtos(xb::alltrim(first)), to = xb::dateFromDtos(xb::alltrim(last));
        if (from == 0) from = yearStart;
        if (to == 0) to = std::min(xb::today(), yearEnd);
        if (!askPeriod(15, 58, 68, from, to, false, "LEDGER")) return;
        WARN(23, "Processing , please wait !");
        prepareOpeningBills(code);
        // In the second edition "A" a party's sales bills may show their items' quantities.
        if (xb::alltrim(rs::MVL0.text()) == "A" &&
            xb::upper(BWARN(23, "Press <Y> to get sale item line in ledger description")) == "Y") {
            const SaleItems items = saleItems(code, from, to);
            return showEntries(code, from, to, false, &items);
        }
        showEntries(code, from, to);
    } else if (choice == 2) {
        showMonths(code, title);
    } else if (choice == 3) {
        pendingBills(code);
    }
}

void MRP5A() {
    HotKeyOff off;
    Interrupted guard;
    BOX(12, 1, 16, 78);
    xb::dispOutAt(13, 3, "Ledger Head");
    std::string account;
    if (!askAccount(13, 15, account)) {
        QNEW2.setPublic(Value::logic(false));
        return;
    }
    MRP5B(account, xb::dateToDtos(yearDate(DATE1)), xb::dateToDtos(std::min(xb::today(), yearDate(DATE2))), "");
}

void KRPRG5() {
    Interrupted guard;
    O_PRG.setPublic(Value::str("7"));
    for (;;) {
        BOX(7, 30, 20, 76);
        const int c = MENUCH(Value::array({Value::str("8|45|Quick ledger   |"), Value::str("9|45|General ledger |"),
                                           Value::str("10|45|Mahajani ledger|"), Value::str("11|45|Interest calc  |"),
                                           Value::str("12|45|Ledger index   |")}),
                             1, false);
        if (c == 0) return;
        if (c == 1) {
            QNEW2.setPublic(Value::logic(true));
            while (QNEW2.isTrue()) MRP5A();
        } else if (c == 2 || c == 3) {
            PCH.setPublic(Value::str(c == 2 ? "2" : "3"));
            XRP5();
        } else if (c == 4) {
            PCH.setPublic(Value::str("4"));
            XRP5();
        } else {
            ledgerIndex();
        }
    }
}

namespace {

const xb::ProcDef kLedgerViewProcDefs[] = {
    {"KRPRG5", xb::adapt<KRPRG5>, xb::PROC_NOT_FROM_TEXT}, {"XRP5", xb::adapt<XRP5>, xb::PROC_NOT_FROM_TEXT},
    {"MRP5A", xb::adapt<MRP5A>, xb::PROC_NOT_FROM_TEXT},   {"MRP5B", xb::adapt<MRP5B>, xb::PROC_NOT_FROM_TEXT},
    {"RPR5", xb::adapt<RPR5>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kLedgerViewProcs = kLedgerViewProcDefs;

}  // namespace kx
