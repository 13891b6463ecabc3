// Letters to parties and address labels.
#include "reports/letters.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/dates_text.h"
#include "core/fields.h"
#include "core/formulas_areas.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "print/bodies.h"
#include "print/heading.h"
#include "print/letterhead.h"
#include "print/words.h"
#include "reports/pending.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "select/ledger.h"

namespace kx::letters {

namespace {

using areas::Keep;
using areas::OpenIfNeeded;
using xb::Value;

// Prints letters to parties and address labels. printLetters sends each party that takesParty
// accepts one of three letters: unpaid bills, pending tax forms, or a balance reminder or
// confirmation. Each letter fills public variables through set and prints them through report
// headings picked by key ("p26", "l26", "x05" and so on), carrying the printer row by reference so
// page breaks fall between rows. addressOf builds the address from MASTER and CUSTOMER, head fills
// the lines every letter shares, and the edition letter in MVL switches some wording and layout.
// printLabels lays addressOf's lines out on the grid that Grid describes.
void set(const char* name, const std::string& text) { xb::Var(name).setPublic(Value::str(text)); }

std::string amount(double v) { return xb::alltrim(MAKESTR(v, 13, 2)); }
// Positive means credit: -1250.5 gives "1250.50 Dr", 300 gives "300.00 Cr", and an amount
// countsAsZero accepts gives "     --".
std::string drCr(double creditPositive) {
    if (areas::countsAsZero(creditPositive)) return "     --";
    return amount(std::fabs(creditPositive)) + (creditPositive > 0 ? " Cr" : " Dr");
}

// The upper-cased first letter of MVL, or 'A' when it is blank; 'E' swaps in the city, 'N', 'O'
// and 'W' sign as "Manager", and 'A' adds order references to bill rows.
char edition() {
    const std::string v = xb::upper(xb::alltrim(rs::MVL.text()));
    return v.empty() ? 'A' : v[0];
}

// Holds name (MASTER MNE), address lines (CUSTOMER CA1, CA4, CA5, CA6), contact (CCT) and
// addressee (CA8).
struct Address {
    std::string name, contact, addressee;
    std::array<std::string, 4> lines;
};

// Reads both tables under order 1; a code missing from either table leaves that table's fields
// empty.
Address addressOf(const std::string& code) {
    Address a;
    std::string city;
    {
        // The first Keep lives only in this block, so its selection ends before CUSTOMER is
        // selected.
        Keep keep;
        if (keep.select("MASTER")) {
            xb::dbSetOrder(1);
            if (xb::dbSeek(Value::str(code), 0)) {
                a.name = ftextRtrim("MNE");
                city = ftextRtrim("CA2");
            }
        }
    }
    Keep keep;
    if (keep.select("CUSTOMER")) {
        xb::dbSetOrder(1);
        if (xb::dbSeek(Value::str(code), 0)) {
            a.lines = {ftextRtrim("CA1"), ftextRtrim("CA4"), ftextRtrim("CA5"), ftextRtrim("CA6")};
            a.contact = ftextRtrim("CCT");
            a.addressee = ftextRtrim("CA8");
        }
    }
    // In edition 'E' the second line becomes MASTER's CA2, which is empty when the code was not
    // found there.
    if (edition() == 'E') a.lines[1] = city;
    return a;
}

// Prints the report heading of key at the row.
void heading(const char* key, double& row) {
    // HDR picks which report heading PHEAD prints, at font "A" and width 80.
    xb::Var("HDR").setPublic(Value::str(key));
    std::string font = "A";
    bool abort = false;
    PHEAD(false, font, 80, row, abort);
}

// The row of the bill key in the selected bill headers, by the key's index when it is open.
bool seekBill(const std::string& key) {
    // Uses the first index whose key, trimmed and upper-cased, is BBN; the list ends at the first
    // empty indexKey. Without such an index it scans in natural order for an exact BBN match,
    // leaving the row on the match or at eof.
    for (int n = 1; !xb::indexKey(n).empty(); ++n)
        if (xb::upper(xb::alltrim(xb::indexKey(n))) == "BBN") {
            xb::dbSetOrder(n);
            return xb::dbSeek(Value::str(key), 0);
        }
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (ftext("BBN") == key) return true;
    return false;
}

// A letter head or body of the "Specific" format at the row (nothing for the default format).
void letterText(const std::string& code, double& row) {
    // An empty code is the default format and prints nothing.
    if (code.empty()) return;
    std::string text;
    LHEAD(code, text, row, 5);
}

void newPage(double& row) {
    xb::eject();
    row = 0;
}

// The lines of the letter's head that every letter shares.
void head(const Address& a, const std::string& addressee, const std::string& subject) {
    set("H3", xb::dtoc(xb::today()));
    set("H4", addressee);
    set("H5", a.lines[0]);
    set("H6", a.lines[1]);
    set("HH6", a.lines[2]);
    set("HHH6", a.lines[3]);
    set("XX9", a.contact.empty() ? std::string() : "KIND ATTN.: Mr." + a.contact);
    set("XX8", subject);
    set("XXX8", "Dear Sirs,");
    set("T6", "Yours faithfully,");
    set("T7", "For " + xb::rtrim(rs::CN.text()));
    // The signing title depends on the edition.
    const char e = edition();
    set("T8", e == 'N' || e == 'O' || e == 'W' ? "Manager" : "Auth. Sign.");
}

void words(double value) {
    // Only the first two lines of the words reach F3 and F4.
    const std::vector<std::string> w = wordsLines(value);
    set("F3", w.empty() ? std::string() : w[0]);
    set("F4", w.size() > 1 ? w[1] : std::string());
}

// The reminder of unpaid bills; false when the party has none.
bool billsLetter(const std::string& party, const std::vector<pending::Bill>& all, const Run& run) {
    // Collects pointers into all, so all must outlive own and listed.
    std::vector<const pending::Bill*> own;
    for (const pending::Bill& b : all)
        if (b.party == party) own.push_back(&b);
    // A party with no pending bill at all gets no letter.
    if (own.empty()) return false;
    std::vector<const pending::Bill*> listed;
    // Bills dated before run.start are not listed; they stay inside the brought-forward figure.
    for (const pending::Bill* b : own)
        if (b->date >= run.start) listed.push_back(b);
    std::sort(listed.begin(), listed.end(), [](const pending::Bill* x, const pending::Bill* y) {
        return std::tie(x->date, x->key) < std::tie(y->date, y->key);
    });
    const Address a = addressOf(party);
    head(a, a.addressee.empty() ? a.name : a.addressee, "SUB:-PAYMENT OF OUR OUTSTANDING BILLS.");
    set("XX10", "We  invite  your  kind attention to our  following bills, payments of");
    set("XX11", "which have not yet been received:-");
    set("T1", "As you are aware,above mentioned payments are overdue for a long time,");
    set("T2", "we request you to take suitable  action  on receipt of this letter and");
    set("T3", "arrange for payment of all the pending bills immediately.");
    set("T4", "Your early action in this matter will be highly appreciated.");
    set("T5", "Awaitting your early and favourable response.");
    // The brought-forward amount is the balance with the listed bills added back: a balance of
    // -5000 (5000 Dr) with listed bills of 3000 and 1500 gives -500, printed "500.00 Dr", and each
    // bill prints as a debit such as "3000.00 Dr".
    const double balance = BALS(party);
    double before = balance;
    for (const pending::Bill* b : listed) before += b->total;
    // The brought-forward row is dated the day before the first listed bill, or the day before
    // run.start when none is listed.
    const std::string first = listed.empty() ? run.start : listed.front()->date.str();
    double row = 0;
    // The "Specific" format uses the headings "h26" and "w26"; the default uses "p26" and "f26".
    const bool specific = !run.headCode.empty();
    letterText(run.headCode, row);
    heading(specific ? "h26" : "p26", row);
    // Past row 44 it prints "contd.on next page" at column 60, ejects and repeats the column head
    // "n26" before the row's "l26".
    auto line = [&](const std::string& date, const std::string& no, const std::string& amt, const std::string& ref) {
        if (row > 44) {
            xb::printerPos(int(row), 60);
            xb::printerOut("contd.on next page");
            newPage(row);
            heading("n26", row);
        }
        set("P1", date);
        set("P2", no);
        set("P3", amt);
        set("P4", ref);
        heading("l26", row);
    };
    line(xb::dtoc(xb::dateFromDtos(first) - 1), "Balance B/F", xb::padl(drCr(areas::round(before, 2)), 13),
         "(It includes the deposits upto " + xb::dtoc(xb::today()) + ")");
    for (const pending::Bill* b : listed)
        line(xb::dtoc(xb::dateFromDtos(b->date)), b->invno, xb::padl(drCr(-b->total), 13), b->orders);
    set("F1", drCr(balance));
    words(balance);
    heading(specific ? "w26" : "f26", row);
    letterText(run.bodyCode, row);
    newPage(row);
    return true;
}

// The reminder of the sales-tax declaration forms still to be received; false when the party
// owes none.
bool formsLetter(const std::string& party, const Run& run) {
    pending::FormsQuery q;
    q.start = run.start;
    q.last = run.last;
    q.parties = {party};
    // The query covers one party between run.start and run.last.
    const std::vector<pending::PendingForm> forms = pending::pendingForms(q);
    if (forms.empty()) return false;
    const Address a = addressOf(party);
    head(a, a.name, "SUB:-REMINDER FOR SALES TAX DECLARATION FORMS.");
    set("XX10", "We  invite  your  kind attention to our  following bills, for which");
    set("XX11", "your SALES TAX declaration form has not yet received:-");
    set("T1", "As you are aware,above mentioned ST Declaration forms are overdue for ");
    set("T2", "which we request you to take suitable action on receipt of this letter and");
    set("T3", "arrange to despatch all the pending ST Declaration forms immediately.");
    set("T4", "Your early action in this matter will be highly appreciated.");
    set("T5", "Awaitting your early and favourable response.");
    double row = 0;
    letterText(run.headCode, row);
    heading("x05", row);
    for (const pending::PendingForm& f : forms) {
        // Past row 46 it prints "contd." at column 60, starts a new page and repeats the column
        // head "n05".
        if (row > 46) {
            xb::printerPos(int(row), 60);
            xb::printerOut("contd.");
            newPage(row);
            heading("n05", row);
        }
        set("P1", xb::alltrim(GETBNO(f.bill)));
        set("P2", xb::dtoc(xb::dateFromDtos(f.date)));
        set("P3", MAKESTR(f.amount, 12, 2));
        set("P4", pending::formName(f.type));
        set("P5", MAKESTR(f.second, 12, 2));
        set("P6", pending::orderRefs(f.bill));
        heading("y05", row);
    }
    heading("e05", row);
    letterText(run.bodyCode, row);
    newPage(row);
    return true;
}

// The statement of account under a balance letter.
void statement(const ledger::Ledger& l, double& row) {
    // "l27" heads the statement and is repeated after each page break.
    heading("l27", row);
    for (const ledger::Line& ln : l.lines) {
        // A bill's text runs on in rows of 50 characters, the amounts on its first row.
        const std::string text = statementText(ln);
        // Bill rows ("Ds", "Dx") run on in 50-character pieces and other rows print once, cut to
        // 50; a 120-character bill text prints at offsets 0, 50 and 100, with the amounts only on
        // the first row.
        const bool bill = ln.link.starts_with("Ds") || ln.link.starts_with("Dx");
        for (size_t at = 0; at == 0 || (bill && at < text.size()); at += 50) {
            // Past row 60 it prints an 80-dash rule with "Contd." at column 73 on the row below,
            // then continues on a new page.
            if (row > 60) {
                xb::printerPos(int(row), 0);
                xb::printerOut(std::string(80, '-'));
                xb::printerPos(int(row) + 1, 73);
                xb::printerOut("Contd.");
                newPage(row);
                heading("l27", row);
            }
            const bool first = at == 0;
            set("P1", text.size() > at ? text.substr(at, 50) : std::string());
            set("P2", first && ln.debit != 0 ? MAKESTR(ln.debit, 9, 2) : std::string());
            set("P3", first && ln.credit != 0 ? MAKESTR(ln.credit, 9, 2) : std::string());
            set("P4", first ? std::string(ln.balance > 0 ? "Cr " : "Dr ") + MAKESTR(std::fabs(ln.balance), 9, 2)
                            : std::string());
            heading("l28", row);
        }
    }
}

// The balance reminder (debit balances only) or the confirmation request (any balance but zero).
bool balanceLetter(const std::string& party, const Run& run) {
    // The ledger covers only this party from run.start to run.last.
    const ledger::Ledger l = ledger::build({party}, run.start, run.last);
    const double closing = areas::round(l.closing, 2);
    const bool confirm = run.kind == Kind::Confirmation;
    // No letter goes out for a closing that rounds to zero (0.004 becomes 0.00); a reminder also
    // skips credit, that is positive, closings, while a confirmation takes either side.
    if (areas::countsAsZero(closing) || (!confirm && closing > 0)) return false;
    const Address a = addressOf(party);
    const std::string amt = amount(std::fabs(closing)), last = xb::dtoc(xb::dateFromDtos(run.last));
    const std::string side = closing > 0 ? "Credit" : "debit";
    const std::string sentence = "An statement of Ledger is also detailed as under for your ready reference.";
    double row = 0;
    letterText(run.headCode, row);
    if (confirm) {
        head(a, a.name, "SUB:-CONFIRMATION OF BALANCES AS ON :" + last);
        set("XX10", "As per our books of accounts your account is showing a " + side + " balance of");
        set("XX11", "Rs. " + amt + "/-" + "as on " + last);
        set("T1", "You are,therefore,requested to please send us confirmation of same,per");
        set("T2", "return of post,as per profarma given below. In case we do not get your");
        set("T3", "confirmation within 15 days of issuance of this letter it will be");
        set("T4", "presumed that balance shown above is correct.");
        set("T5", run.statement ? sentence : std::string());
        set("P5", "We confirm that the above stated " + side + " balance of Rs." + amt + "/-");
        set("P6", "is in agreement with our books of accounts as on " + last);
        // A confirmation prints "c28" then "c27"; a reminder prints "p27". Either way the body and
        // the optional statement follow.
        heading("c28", row);
        heading("c27", row);
    } else {
        head(a, a.name, "SUB:-PAYMENT OF OUR OUTSTANDING BALANCES.");
        set("XX10", "May we call your attention to our outstanding amount for Rs. " + amt + "/-");
        set("XX11", "only,settlement of which is now considerably overdue.");
        set("T1", "Kindly help us to bring your account up-to-date by paying the outstanding");
        set("T2", "amount.");
        set("T3", "We trust you will not only settle the account at your earliest convinience");
        set("T4", "but also favour us with your next order.");
        set("T5", run.statement ? sentence : std::string());
        heading("p27", row);
    }
    letterText(run.bodyCode, row);
    if (run.statement) statement(l, row);
    newPage(row);
    return true;
}

}  // namespace

std::string statementText(const ledger::Line& line) {
    // The first two characters of link say what the row is and the rest is the bill key: "Ds123"
    // gives key "123".
    const std::string key = line.link.size() > 2 ? line.link.substr(2) : std::string();
    if (line.link.starts_with("Ds")) {
        std::string text = "To Bill no. " + xb::alltrim(GETBNO(key));
        if (edition() == 'A') text += " Thr:" + pending::orderRefs(key);
        return text;
    }
    if (line.link.starts_with("Dx")) {
        // PBTEMP is opened with pbbn1 when needed; a bill that is not found keeps the ledger text.
        OpenIfNeeded p("PBTEMP", "pbbn1");
        Keep keep;
        if (!keep.select("PBTEMP") || !seekBill(key)) return line.text;
        const std::string series = ftextTrim("BNK2");
        // The series prints only in editions E, N, O, A, S, M and W, and only when it is not
        // empty, "%%", "*" or "0": series "B" with number 45 gives "To Invoice no. B-45 Dtd. "
        // followed by the date.
        const bool withSeries = std::string("ENOASMW").find(edition()) != std::string::npos && !series.empty() &&
                                series != "%%" && series != "*" && series != "0";
        const double number = fnum("BNK");
        return "To Invoice no. " + (withSeries ? series + "-" : std::string()) + xb::alltrim(MAKESTR(number, 10, 0)) +
               " Dtd. " + xb::dtoc(xb::dateFromDtos(ftextTrim("BDE")));
    }
    // Only links starting with "C" from source "n" or "m" get the sheet texts.
    if (line.link.starts_with("C") && (line.source == "n" || line.source == "m"))
        return line.source == "n" ? "Sundry collection as per sales sheet" : "Sundry purchase as per purchase sheet";
    return line.text;
}

// Trailing spaces are dropped before testing: "G001" is refused by its first character, and "S001"
// is accepted.
bool takesParty(const std::string& code) {
    const std::string c = xb::rtrim(code);
    if (c.empty() || c == "ACASH") return false;
    return std::string("012GTE").find(c[0]) == std::string::npos;
}

// Each piece is the next 80 characters. When both the 80th and the 81st are not spaces, a word is
// being cut and gets "-", so such a piece has 81 characters. A 170-character text gives pieces of
// 80, 80 and 10 characters.
std::vector<std::string> wordsLines(double value) {
    std::string w;
    WORD0(w, value);
    std::string text = "RUPEES" + w;
    std::vector<std::string> out;
    while (text.size() > 80) {
        std::string piece = text.substr(0, 80);
        if (piece.back() != ' ' && text[80] != ' ') piece += "-";
        out.push_back(xb::rtrim(piece));
        text = xb::ltrim(text.substr(80));
    }
    out.push_back(text);
    return out;
}

int printLetters(const Run& run, const std::vector<std::string>& parties) {
    OpenIfNeeded m("MASTER", "mce"), cu("CUSTOMER", "ccc");
    ENG();  // the number words of the amounts in words
    // A printer run starts with ESC "P" and an eject, before any letter.
    if (run.printer) {
        xb::printerOut("\x1bP");
        xb::eject();
    }
    std::vector<pending::Bill> bills;
    // Pending bills are gathered once for all parties, and only for the bills letter, up to
    // run.last, with lastCr "99999999".
    if (run.kind == Kind::Bills) {
        pending::Options o;
        o.last = run.last;
        o.lastCr = "99999999";
        o.due = run.last;
        o.today = xb::today();
        bills = pending::gather(o);
    }
    int letters = 0;
    for (const std::string& p : parties) {
        if (!takesParty(p)) continue;
        // Counts a party only when its letter was actually printed.
        const bool done = run.kind == Kind::Bills      ? billsLetter(xb::rtrim(p), bills, run)
                          : run.kind == Kind::TaxForms ? formsLetter(xb::rtrim(p), run)
                                                       : balanceLetter(xb::rtrim(p), run);
        if (done) ++letters;
    }
    return letters;
}

// Across must be 1 to 4 and down 1 to 12; a distance is checked only when more than one label runs
// that way, so across 1 with width 0 passes.
std::string gridError(const Grid& g) {
    if (g.across < 1 || g.across > 4) return " Invalid no.";
    if (g.down < 1 || g.down > 12) return " Invalid no.";
    if (g.across > 1 && (g.width <= 0 || g.width > 12)) return " Invalid distance";
    if (g.down > 1 && (g.height <= 0 || g.height > 12)) return " Invalid distance";
    return {};
}

void printLabels(const Grid& g, const std::vector<std::string>& parties) {
    OpenIfNeeded m("MASTER", "mce"), cu("CUSTOMER", "ccc");
    // Each label keeps five lines, each cut to 35 characters: the name and the four address lines.
    std::vector<std::array<std::string, 5>> labels;
    for (const std::string& p : parties) {
        if (!takesParty(p)) continue;
        const Address a = addressOf(xb::rtrim(p));
        labels.push_back({xb::left(a.name, 35), xb::left(a.lines[0], 35), xb::left(a.lines[1], 35),
                          xb::left(a.lines[2], 35), xb::left(a.lines[3], 35)});
    }
    // Turns inches into columns at 10 per inch and rows at 6 per inch: a width of 3.7 gives step
    // 37 and a height of 1.5 gives rowStep 9.
    const int step = int(std::lround(g.width * 10)), rowStep = int(std::lround(g.height * 6));
    int row = 0, rowsOnPage = 0;
    for (size_t at = 0; at < labels.size(); at += size_t(g.across)) {
        for (int l = 0; l < 5; ++l) {
            std::string text;
            for (int k = 0; k < g.across && at + size_t(k) < labels.size(); ++k) {
                const std::string& piece = labels[at + size_t(k)][size_t(l)];
                // Label k starts at column k * step, and padr pads the text out to it, then one
                // space goes before the piece: with step 37 the second label begins at 38, plus
                // the print column offset of 2.
                text = xb::padr(text, long(k) * step) + " " + piece;
            }
            xb::printerPos(row + l, 2);
            xb::printerOut(xb::rtrim(text));
        }
        row += rowStep;
        // After g.down rows of labels the page is ejected and the row count starts again.
        if (++rowsOnPage == g.down) {
            xb::eject();
            row = 0;
            rowsOnPage = 0;
        }
    }
}

}  // namespace kx::letters
