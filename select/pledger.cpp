// The built-in printed ledgers: general and Mahajani ledger, interest sheet and interest list.
#include "select/pledger.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/fields.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/heading.h"
#include "print/output.h"
#include "print/section.h"
#include "print/words.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/term/keys.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "select/billsreport.h"
#include "select/procs.h"
#include "ui/picklist.h"
#include "ui/ui.h"

namespace kx::ledger {

using xb::Value;

namespace {

// Run-state variables these prints read or set: HDR names the heading PHEAD prints, NOEJECT and
// YN3A/YN3X hold the eject, page-number and running-balance choices, MPGL the page length in
// inches, MDATE1/MDATE2 the period, MRATE1 the interest rate, and TOTINT receives the interest
// sheet's net interest.
const xb::Var HDRPledger{"HDR"}, NOEJECT{"NOEJECT"}, MPGL{"MPGL"}, YN3A{"YN3A"}, YN3X{"YN3X"}, MDATE1Pledger{"MDATE1"},
    MDATE2Pledger{"MDATE2"}, MRATE1{"MRATE1"}, TOTINT{"TOTINT"};
// The values the heading rows of the printed ledgers show.
const xb::Var LD_TITLE{"LD_TITLE"}, LD_PERIOD{"LD_PERIOD"}, LD_PAGE{"LD_PAGE"}, M_DPART{"M_DPART"}, M_DRAT{"M_DRAT"},
    M_CPART{"M_CPART"}, M_CRAT{"M_CRAT"}, P1{"P1"}, P2{"P2"}, P3{"P3"}, P4{"P4"}, P5{"P5"};

// Printer control strings. code() and printerCode() drop them when the output is a plain text
// file.
const std::string kEsc = "\x1b";
const std::string kPica = kEsc + "P", kElite = kEsc + "M", kCondensed = "\x0f", kCondensedOff = "\x12";

// The lines printed between two looks for a P typed.
constexpr size_t kStopCheck = 16;

// The amount without its sign, 13 wide with two decimals. The side is shown by the column it goes
// in or by side(). For example, -1234.5 and 1234.5 both print as 1234.50 padded to 13 places.
std::string amount(double n) { return xb::strNum(std::fabs(n), 13, 2); }

// dd/mm/yyyy of a run-state date (a date or yyyymmdd text).
std::string shown(const xb::Var& v) {
    // A missing variable shows as blank. A value that is neither a date nor text, or text that
    // does not parse to a date, gives 0 and also shows blank.
    if (!v.exists()) return {};
    const Value& d = v.get();
    const int32_t j = d.isDate() ? d.j() : d.isStr() ? xb::dateFromDtos(xb::alltrim(d.s())) : 0;
    return j ? shownDate(xb::dateToDtos(j)) : std::string();
}

// The head of the output: rows counted from the top of the page, text placed at a column.
class Paper {
public:
    // The row starts at the printer's current row, so a ledger can continue a page left part-way
    // by the one before it. lines is the page length that fits() measures against.
    explicit Paper(int lines) : lines_(lines), row_(xb::prow()) {}
    // Text still held for the last row is written when the paper goes out of scope. This includes
    // a return on a stop.
    ~Paper() { flush(); }
    Paper(const Paper&) = delete;
    Paper& operator=(const Paper&) = delete;
    int row() const { return row_; }
    // True when rows more rows still fit. With 60 lines at row 58, fits(2) is true (60 <= 60) but
    // fits(3) is false.
    bool fits(int rows) const { return row_ + rows <= lines_; }
    // Text is gathered for one row at a time. Going to another row writes out the row held before.
    void at(int col, std::string_view text) {
        onRow();
        // A column left of what is already written starts the row over with a carriage return, so
        // the new text overprints from column 0.
        if (col < col_) {
            buf_ += '\r';
            col_ = 0;
        }
        // Spaces fill the gap from the last written column. After at(0, "Balance B/F ") (12
        // characters), at(51, …) adds 39 spaces.
        buf_.append(size_t(col - col_), ' ');
        buf_ += text;
        // col_ is where the next text would start. Printer codes do not move it, because they take
        // no print position.
        col_ = col + int(text.size());
    }
    // A printer code where the head stands; it takes no column.
    void code(std::string_view c) {
        if (plainTextOutput()) return;
        onRow();
        buf_ += c;
    }
    // Only the row count moves. The held row is written when text next lands on another row.
    void next(int n = 1) { row_ += n; }
    void dashes(int n) {
        at(0, std::string(size_t(n), '-'));
        next();
    }
    // The heading rows of key at the current row; the row after them is next.
    void heading(const char* key) {
        // The held row goes out first, so PHEAD's output follows it in order.
        flush();
        HDRPledger.setPublic(Value::str(key));
        std::string font = "A";
        double r = row_;
        bool abort = false;
        // PHEAD prints the heading named by HDR at font A and width 80, advancing r. The row it
        // ends on becomes the paper's row. The abort flag it may set is not looked at.
        PHEAD(false, font, 80, r, abort);
        row_ = int(r);
    }
    // A new page: a form feed, or in a text file (which takes no control codes) a blank line.
    void eject() {
        flush();
        if (plainTextOutput()) {
            // For plain text the blank line is written at the current row, and the printer
            // position is set back to the top.
            xb::printerPos(row_, 0);
            xb::printerOut("\r\n");
            xb::setPrc(0, 0);
        } else {
            xb::eject();
        }
        // The paper counts rows from 0 again after any eject.
        row_ = 0;
    }
    // The row in hand goes out in one piece.
    void flush() {
        // bufRow_ of -1 means nothing is held.
        if (bufRow_ < 0) return;
        xb::printerPos(bufRow_, 0);
        xb::printerOut(buf_);
        // The printer's own row and column are set to the end of the written text, so
        // prow()/pcol() agree with the paper.
        xb::setPrc(bufRow_, col_);
        buf_.clear();
        bufRow_ = -1;
        col_ = 0;
    }

private:
    void onRow() {
        // Text for the row already held is added to it. Text for another row writes the held one
        // out first.
        if (bufRow_ == row_) return;
        flush();
        bufRow_ = row_;
    }
    int lines_;
    int row_;
    int bufRow_ = -1, col_ = 0;
    std::string buf_;
};

// The page length asked in inches, sent as lines when it is not the printer's 72; the default
// length set back at the end (and on a stop).
class PageLength {
public:
    PageLength() {
        // Inches times 6 gives lines. For example, 11 inches gives 66 lines and is sent, while 12
        // inches gives 72 and nothing is sent. A missing or zero MPGL also sends nothing.
        const int n = MPGL.exists() ? int(std::lround(MPGL.number() * 6)) : 0;
        set_ = n > 0 && n < 72;
        if (set_) printerCode(kEsc + "C" + std::string(1, char(n)));
    }
    ~PageLength() {
        // The length is set back only if the constructor changed it.
        if (set_) printerCode(kEsc + "CH");
    }
    PageLength(const PageLength&) = delete;
    PageLength& operator=(const PageLength&) = delete;

private:
    bool set_ = false;
};

// The run state a print changes, put back when it is stopped.
class PrintState {
public:
    // The page counter and the NOEJECT choice as they stood before printing. A missing NOEJECT is
    // kept as false but never written back.
    PrintState() : pg_(prs::PG.value()), noEject_(NOEJECT.exists() ? NOEJECT.value() : Value::logic(false)) {}
    // Called only when a print is stopped, so the page counter does not keep pages of an
    // unfinished print.
    void restore() const {
        prs::PG.set(pg_);
        if (NOEJECT.exists()) NOEJECT.set(noEject_);
    }

private:
    Value pg_, noEject_;
};

// Ejects are on unless NOEJECT exists and is true.
bool pageEject() { return !(NOEJECT.exists() && NOEJECT.isTrue()); }
// Page numbers print only when YN3A is "1".
bool pageNumbers() { return YN3A.exists() && xb::alltrim(YN3A.text()) == "1"; }
// Running balances are on unless YN3X is "N" (either case). A missing YN3X leaves them on.
bool runningBalances() { return !YN3X.exists() || xb::upper(xb::alltrim(YN3X.text())) != "N"; }

void nextPage() { prs::PG.set(Value::num(prs::PG.number() + 1)); }

void headingValues(const std::string& title) {
    LD_TITLE.setPublic(Value::str(xb::left(title, 80)));
    LD_PERIOD.setPublic(Value::str("w.e.f. " + shown(MDATE1Pledger) + " to " + shown(MDATE2Pledger)));
    // With page numbers off, the page text is blank. Page 3 shows as "Page: 3".
    LD_PAGE.setPublic(Value::str(pageNumbers() ? "Page: " + xb::alltrim(xb::strNum(prs::PG.number(), 4, 0)) : ""));
}

// The heading of a ledger: on a new page (eject asked, head at the top, or the page full) the full
// heading, counting the page unless the eject counted it; else two lines down and the short one.
void ledgerHeading(Paper& p, const std::string& title, const char* full, const char* brief) {
    // A full page is needed when ejects are asked, when the head is at the top, or when fewer than
    // 8 rows are left for the heading and a first line.
    const bool top = pageEject() || xb::prow() == 0 || !p.fits(8);
    if (top && !pageEject()) {
        // Without ejects, a ledger that would not fit starts a new page, unless the head is
        // already at its top. The page is then counted here.
        if (xb::prow() != 0) p.eject();
        nextPage();
    }
    headingValues(title);
    if (top) {
        p.heading(full);
    } else {
        // The short heading follows two blank rows, so the next ledger runs on the same page.
        p.next(2);
        p.heading(brief);
    }
}

// One row of a work table.
struct Row {
    std::string text, narration, link, part1;
    double credit = 0, debit = 0;
};

// The table's undeleted rows in record order, with the order in use before set back afterwards. If
// the table is not open, the result is empty.
std::vector<Row> tableRows(const std::string& table) {
    std::vector<Row> rows;
    areas::Keep keep;
    if (!keep.select(table)) return rows;
    const int order = xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::deleted()) continue;
        Row r;
        r.text = xb::rtrim(ftext("PART"));
        r.narration = xb::rtrim(ftext("PART2"));
        r.link = ftextTrim("FLINK");
        r.credit = fnum("CRAT");
        r.debit = fnum("DRAT");
        r.part1 = xb::rtrim(ftext("PART1"));
        rows.push_back(r);
    }
    xb::dbSetOrder(order);
    return rows;
}

// The general ledger's lines after its B/F line; false when stopped.
bool printGeneral(Paper& p, const std::string& title, const std::vector<Row>& rows) {
    const bool balances = runningBalances();
    double opening = 0;
    const Row* closing = nullptr;
    for (const Row& r : rows) {
        // The row linked "O" carries the opening balance as credit minus debit, so a positive
        // opening is a credit. The row linked "F" carries the closing balance.
        if (r.link == "O") opening = r.credit - r.debit;
        if (r.link == "F") closing = &r;
    }
    // The opening split by side, so page and account totals can add it to the matching column.
    const double openDr = opening < 0 ? -opening : 0, openCr = opening > 0 ? opening : 0;
    p.code(kPica);
    p.code(kElite);
    p.at(0, "Balance B/F ");
    if (opening != 0) {
        // The opening goes in the debit column (51) or credit column (66). It is also shown as the
        // first balance, with its side at column 80.
        p.at(opening < 0 ? 51 : 66, amount(opening));
        p.at(80, side(opening));
        p.at(82, amount(opening));
    }
    p.next();
    double bal = opening, debits = 0, credits = 0;
    std::string schemes;
    size_t n = 0;
    for (const Row& r : rows) {
        // A P keypress is looked for once every 16 rows, counting the O and F rows as well.
        if (n++ % kStopCheck == 0 && printStopAsked()) return false;
        if (r.link == "O") continue;
        if (r.link == "F") {
            schemes = r.part1;
            continue;
        }
        // Text starting with ^^* is printed without those three characters as a text-only line.
        // Rows with no link and no amounts are also text-only.
        const bool closingText = r.text.rfind("^^*", 0) == 0;
        const bool textLine = closingText || (r.link.empty() && r.credit == 0 && r.debit == 0);
        // Rows linked with a Dt prefix show their narration instead of their text.
        const std::string text = closingText ? r.text.substr(3) : r.link.rfind("Dt", 0) == 0 ? r.narration : r.text;
        std::vector<std::string> pieces;
        // Text longer than 48 characters is broken at 40 into at most 9 continuation lines. The
        // entry's own line then shows only the first 8 characters.
        if (!textLine && text.size() > 48) {
            pieces = strBreak(text, 40);
            if (pieces.size() > 9) pieces.resize(9);
        }
        // Rows needed for this entry: its line, its continuation lines, and its PART1 line if
        // there is one. One more is asked for so the entry never ends on the page's last row.
        const int need = 1 + int(pieces.size()) + (r.part1.empty() ? 0 : 1);
        if (!p.fits(need + 1)) {
            // The page's foot and the next page's head.
            p.dashes(96);
            p.at(0, "Page Total:");
            // Page totals include the opening on its side. A side whose total is zero is left
            // blank.
            if (debits + openDr > 0) p.at(51, amount(debits + openDr));
            if (credits + openCr > 0) p.at(66, amount(credits + openCr));
            p.next();
            p.dashes(96);
            p.at(75, "Contd.");
            p.code(kPica);
            p.eject();
            nextPage();
            headingValues(title);
            p.heading("H05");
            // The new page starts with the balance carried from the last printed entry,
            // right-aligned to 80 columns.
            const std::string bf = std::string("Prev. page balance B/F:") + side(bal) + " " + amount(bal);
            p.at(0, xb::padl(bf, 80));
            p.next();
            p.code(kElite);
        }
        if (textLine) {
            p.code(kCondensed);
            p.at(0, xb::left(text, 73));
            p.code(kCondensedOff);
            p.next();
            continue;
        }
        p.at(0, pieces.empty() ? xb::left(text, 48) : xb::left(text, 8) + ": (Details as under)");
        if (r.debit != 0) p.at(51, amount(r.debit));
        if (r.credit != 0) p.at(66, amount(r.credit));
        debits += r.debit;
        credits += r.credit;
        // The running balance is rounded to cents after each entry, so long ledgers do not gather
        // fractions. For example, opening 500 Cr and a debit of 200 gives 300 Cr.
        bal = std::round((bal + r.credit - r.debit) * 100) / 100;
        if (balances) {
            p.at(80, side(bal));
            p.at(82, amount(bal));
        }
        p.next();
        for (const std::string& piece : pieces) {
            p.at(10, piece);
            p.next();
        }
        if (!r.part1.empty()) {
            p.code(kCondensed);
            p.at(11, r.part1);
            p.code(kCondensedOff);
            p.next();
        }
    }
    // One more look for P after the last entry, before the totals.
    if (printStopAsked()) return false;
    p.dashes(96);
    // T.Total shows only this ledger's entries. A.Total adds the opening on its side.
    p.at(0, "T.Total:");
    if (debits != 0) {
        p.at(8, amount(debits));
        p.at(21, "Dr");
    }
    if (credits != 0) {
        p.at(24, amount(credits));
        p.at(37, "Cr");
    }
    p.at(43, "A.Total:");
    p.at(51, amount(debits + openDr));
    p.at(66, amount(credits + openCr));
    p.next();
    p.dashes(96);
    // A stock account's closing entries stand in the body: it carries no C/F line.
    if (closing) {
        // The C/F amount comes from the F row and goes in the debit or credit column by its sign.
        // The PART1 text of that row prints under it.
        const double close = closing->credit - closing->debit;
        p.at(0, "Balance C/F ");
        if (close != 0) p.at(close < 0 ? 51 : 66, amount(close));
        p.next();
        if (!schemes.empty()) {
            p.code(kCondensed);
            p.at(11, schemes);
            p.code(kCondensedOff);
            p.next();
        }
    }
    return true;
}

// The two-sided ledger, a row of vcash1 through "H5D" each; false when stopped.
bool printTwoSided(Paper& p, const std::string& title) {
    struct Side {
        std::string dText, cText;
        double dr = 0, cr = 0;
    };
    std::vector<Side> sides;
    {
        areas::Keep keep;
        // A missing two-sided table prints nothing, and this is not counted as a stop.
        if (!keep.select("vcash1")) return true;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted())
                sides.push_back({xb::rtrim(ftext("DPART")), xb::rtrim(ftext("CPART")), fnum("DRAT"), fnum("CRAT")});
    }
    // Zero amounts leave their column blank.
    auto money = [](double n) { return n == 0 ? std::string() : amount(n); };
    for (const Side& s : sides) {
        if (printStopAsked()) return false;
        // The page is closed when fewer than 2 rows remain. Each row is printed by the H5D
        // heading, which reads M_DPART, M_DRAT, M_CPART and M_CRAT.
        if (!p.fits(2)) {
            p.code(kCondensedOff);
            p.dashes(80);
            p.at(74, "Contd.");
            p.eject();
            nextPage();
            headingValues(title);
            p.heading("H5M");
        }
        M_DPART.setPublic(Value::str(xb::left(s.dText, 49)));
        M_DRAT.setPublic(Value::str(money(s.dr)));
        M_CPART.setPublic(Value::str(xb::left(s.cText, 49)));
        M_CRAT.setPublic(Value::str(money(s.cr)));
        p.heading("H5D");
    }
    return true;
}

}  // namespace

bool printStopAsked() {
    // Keys typed ahead for what follows the print stay where they are.
    const int k = xb::nextKey();
    // Only P or p stops a print. Other keys stay in the buffer for the screen that follows.
    if (k != 'P' && k != 'p') return false;
    xb::inkey();
    return true;
}

int printedPageLines() {
    // 65 printed lines for printer type 1 or printer control 3, otherwise 60.
    return xb::alltrim(rs::PRNTYPE.text()) == "1" || xb::alltrim(rs::PCONTROL.text()) == "3" ? 65 : 60;
}

void printerCode(std::string_view code) {
    if (plainTextOutput()) return;
    const int row = xb::prow(), col = xb::pcol();
    // The printer's row and column are put back after the code, so control codes take no print
    // position.
    xb::printerOut(code);
    xb::setPrc(row, col);
}

bool writeTwoSidedTable(const Ledger& l) {
    areas::Keep keep;
    if (!openWorkTable("vcash1",
                       {{"DPART", 'C', 100, 0},
                        {"DRAT", 'N', 14, 2},
                        {"DLINK", 'C', 20, 0},
                        {"CPART", 'C', 100, 0},
                        {"CRAT", 'N', 14, 2},
                        {"CLINK", 'C', 20, 0}},
                       "vcash1", "DLINK"))
        return false;
    // One row per two-sided line. A side with no amount is written as 0, so the print leaves it
    // blank.
    for (const SideRow& r : twoSided(l)) {
        xb::dbAppend();
        xb::fieldPut("DPART", Value::str(r.drText));
        xb::fieldPut("DRAT", Value::num(r.drAmount ? r.dr : 0, 2));
        xb::fieldPut("DLINK", Value::str(r.drLink));
        xb::fieldPut("CPART", Value::str(r.crText));
        xb::fieldPut("CRAT", Value::num(r.crAmount ? r.cr : 0, 2));
        xb::fieldPut("CLINK", Value::str(r.crLink));
    }
    xb::dbCommit();
    // Record order is set, so the print reads rows in the order they were appended.
    xb::dbSetOrder(0);
    return true;
}

bool writeInterestTable(const Ledger& l, const interest::Sheet& sheet) {
    // The general work tables are written first. Then the sheet's grace, days, interest and
    // working are added to vcash rows in record order. Writing stops at whichever runs out first,
    // the rows or the sheet's lines.
    if (!writeWorkTables(l)) return false;
    areas::Keep keep;
    if (!keep.select("vcash")) return false;
    xb::dbSetOrder(0);
    size_t i = 0;
    for (xb::dbGoTop(); !xb::eof() && i < sheet.lines.size(); xb::dbSkip(), ++i) {
        const interest::LineInterest& li = sheet.lines[i];
        xb::fieldPut("QU1", Value::num(li.grace, 3));
        xb::fieldPut("QU2", Value::num(li.days, 3));
        xb::fieldPut("QU3", Value::num(li.interest, 2));
        xb::fieldPut("PART1", Value::str(li.working));
    }
    xb::dbCommit();
    return true;
}

bool writeInterestList(const std::vector<interest::ListRow>& rows) {
    areas::Keep keep;
    if (!openWorkTable("vcash000",
                       {{"PART", 'C', 100, 0},
                        {"CRAT", 'N', 14, 2},
                        {"DRAT", 'N', 14, 2},
                        {"PART1", 'C', 200, 0},
                        {"FLINK", 'C', 20, 0}},
                       "vcash000", "FLINK"))
        return false;
    for (const interest::ListRow& r : rows) {
        xb::dbAppend();
        xb::fieldPut("PART", Value::str(r.text));
        xb::fieldPut("CRAT", Value::num(r.interest, 2));
        // DRAT holds the rate: the party's own date-wise rate, or else MRATE1, or 0 when MRATE1 is
        // missing.
        xb::fieldPut("DRAT", Value::num(r.byDate ? r.dateWise.rate : MRATE1.exists() ? MRATE1.number() : 0, 2));
        xb::fieldPut("PART1", Value::str(r.rateText));
        xb::fieldPut("FLINK", Value::str(r.account));
    }
    xb::dbCommit();
    // The date-wise lines of each party, under its account.
    if (!openWorkTable("vcash001",
                       {{"FLINK", 'C', 20, 0},
                        {"VDE", 'C', 8, 0},
                        {"CRAT", 'N', 14, 2},
                        {"QU2", 'N', 6, 0},
                        {"DRAT", 'N', 17, 2},
                        {"QU3", 'N', 14, 2},
                        {"QU4", 'N', 7, 2},
                        {"PART1", 'C', 200, 0}},
                       "vcash001", "LEFT(FLINK,5)"))
        return false;
    // Only parties with date-wise lines add rows to vcash001. Each row is keyed by the first five
    // characters of the account.
    for (const interest::ListRow& r : rows) {
        if (!r.byDate) continue;
        for (const interest::DateLine& d : r.dateWise.lines) {
            xb::dbAppend();
            xb::fieldPut("FLINK", Value::str(r.account));
            xb::fieldPut("VDE", Value::str(d.date));
            xb::fieldPut("CRAT", Value::num(d.balance, 2));
            xb::fieldPut("QU2", Value::num(d.days));
            xb::fieldPut("DRAT", Value::num(d.product, 2));
            xb::fieldPut("QU3", Value::num(d.interest, 2));
            xb::fieldPut("QU4", Value::num(d.rate, 2));
            xb::fieldPut("PART1", Value::str(d.working));
        }
    }
    xb::dbCommit();
    return true;
}

std::vector<interest::DateLine> listedDateLines(const std::string& account) {
    std::vector<interest::DateLine> lines;
    areas::Keep keep;
    if (!keep.select("vcash001")) return lines;
    xb::dbSetOrder(1);
    // The seek key is the account padded or cut to five characters, matching the LEFT(FLINK,5)
    // key. For example, "AB" seeks "AB   ". Every row whose first five FLINK characters match is
    // collected.
    const std::string key = xb::padr(xb::alltrim(account), 5);
    for (xb::dbSeek(Value::str(key), 0); !xb::eof() && xb::left(ftext("FLINK"), 5) == key; xb::dbSkip()) {
        if (xb::deleted()) continue;
        interest::DateLine d;
        d.date = xb::alltrim(ftext("VDE"));
        d.balance = fnum("CRAT");
        d.days = int(fnum("QU2"));
        d.product = fnum("DRAT");
        d.interest = fnum("QU3");
        d.rate = fnum("QU4");
        d.working = xb::rtrim(ftext("PART1"));
        lines.push_back(std::move(d));
    }
    return lines;
}

// Prints the ledger held in a work table, two-sided when the table is vcash1. Returns false only
// when the user stops it.
bool PLEDGER(const std::string& table, const std::string& title) {
    const std::string name = xb::lower(xb::alltrim(table));
    const bool twoSided = name == "vcash1";
    // A table that is not open means no ledger was written. This is reported as done, not stopped.
    if (xb::areaOf(name) == 0) return true;  // no ledger was written
    const std::vector<Row> rows = twoSided ? std::vector<Row>{} : tableRows(name);
    const PrintState before;
    bool done = false;
    {
        // Scoped so the paper flushes its last row before the page length is set back, and both
        // happen before any restore.
        PageLength length;
        Paper p(printedPageLines());
        ledgerHeading(p, title, twoSided ? "H5M" : "H05", twoSided ? "h6m" : "h06");
        done = twoSided ? printTwoSided(p, title) : printGeneral(p, title, rows);
        // After a finished ledger, pica print is set back. The page is ejected only when ejects
        // are asked.
        if (done) p.code(kPica);
        if (done && pageEject()) p.eject();
    }
    if (!done) before.restore();
    return done;
}

// Prints the interest sheet from vcash. Grace days, days and interest come from the QU1–QU3 fields
// that writeInterestTable wrote. Returns false on a stop, with the page counter and eject choice
// put back.
bool PLEDGER1(const std::string& title) {
    const std::vector<Row> rows = tableRows("vcash");
    // Read in the same undeleted record order as rows, so index i of each vector belongs to
    // rows[i].
    std::vector<double> grace, days, interest;
    {
        areas::Keep keep;
        if (keep.select("vcash")) {
            xb::dbSetOrder(0);
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
                if (xb::deleted()) continue;
                grace.push_back(fnum("QU1"));
                days.push_back(fnum("QU2"));
                interest.push_back(fnum("QU3"));
            }
        }
    }
    const PrintState before;
    PageLength length;
    Paper p(printedPageLines());
    auto head = [&](bool full) {
        headingValues(title);
        // The page number always shows here, 3 wide, whatever YN3A says.
        LD_PAGE.setPublic(Value::str("Page: " + xb::strNum(prs::PG.number(), 3, 0)));
        p.heading(full ? "I05" : "i06");
    };
    // The same full-or-short heading choice as ledgerHeading. Without ejects, a page is forced
    // only when the head is not at the top, and it is counted.
    const bool top = pageEject() || xb::prow() == 0 || !p.fits(8);
    if (top && !pageEject() && xb::prow() != 0) p.eject();
    if (top && !pageEject()) nextPage();
    if (!top) p.next(2);
    head(top);
    p.code(kCondensed);
    double opening = 0, debits = 0, credits = 0, drInt = 0, crInt = 0, bal = 0;
    const Row* closing = nullptr;
    // Prints grace and days at 97 and 105. Negative interest goes in the Dr column (115) and
    // positive interest in the Cr column (126), and each is added to its side's total. Rows past
    // the end of the QU data print no interest.
    auto interestColumns = [&](size_t i) {
        if (i >= interest.size()) return;
        p.at(97, xb::strNum(grace[i], 4, 0));
        p.at(105, xb::strNum(days[i], 4, 0));
        if (interest[i] < 0) p.at(115, xb::strNum(-interest[i], 10, 2));
        if (interest[i] > 0) p.at(126, xb::strNum(interest[i], 11, 2));
        (interest[i] < 0 ? drInt : crInt) += std::fabs(interest[i]);
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        if (printStopAsked()) {
            before.restore();
            return false;
        }
        const Row& r = rows[i];
        if (r.link == "F") {
            closing = &r;
            continue;
        }
        // When fewer than 2 rows are left, the page closes with page totals and the interest
        // totals by side. The next page then gets a full heading.
        if (!p.fits(2)) {
            p.dashes(136);
            p.at(0, "Page Total:");
            p.at(51, amount(debits));
            p.at(66, amount(credits));
            p.at(115, xb::strNum(drInt, 10, 2));
            p.at(126, xb::strNum(crInt, 11, 2));
            p.next();
            p.dashes(136);
            p.at(75, "Contd.");
            p.code(kCondensedOff);
            p.eject();
            nextPage();
            head(true);
            p.code(kCondensed);
        }
        if (r.link == "O") {
            // The opening also resets the running balance that the later rows carry on from.
            opening = bal = r.credit - r.debit;
            p.at(0, "Balance B/F ");
            if (opening != 0) {
                p.at(opening < 0 ? 51 : 66, amount(opening));
                p.at(80, side(opening));
                p.at(82, amount(opening));
                interestColumns(i);
            }
            p.next();
            continue;
        }
        // Rows marked ^^* are left out of the interest sheet entirely.
        if (r.text.rfind("^^*", 0) == 0) continue;
        debits += r.debit;
        credits += r.credit;
        bal = std::round((bal + r.credit - r.debit) * 100) / 100;
        p.at(0, xb::left(r.text, 48));
        if (r.debit != 0) p.at(51, amount(r.debit));
        if (r.credit != 0) p.at(66, amount(r.credit));
        p.at(80, side(bal));
        p.at(82, amount(bal));
        interestColumns(i);
        p.next();
    }
    if (printStopAsked()) {
        before.restore();
        return false;
    }
    const double openDr = opening < 0 ? -opening : 0, openCr = opening > 0 ? opening : 0;
    p.dashes(136);
    p.at(0, "T.Total:");
    p.at(8, "Db");
    p.at(11, amount(debits));
    p.at(25, "Cr");
    p.at(27, amount(credits));
    p.at(42, "A.Total:");
    p.at(51, amount(debits + openDr));
    p.at(66, amount(credits + openCr));
    p.at(115, xb::strNum(drInt, 10, 2));
    p.at(126, xb::strNum(crInt, 11, 2));
    p.next();
    p.dashes(136);
    // Net interest is credit interest minus debit interest, rounded to cents. For example, 120.40
    // Cr and 20.15 Dr gives 100.25 Cr. It is also left in TOTINT.
    const double net = std::round((crInt - drInt) * 100) / 100;
    if (closing) {
        const double close = closing->credit - closing->debit;
        p.at(0, "Balance C/F ");
        if (close != 0) p.at(close < 0 ? 51 : 66, amount(close));
    }
    p.at(97, std::string("Total interest:") + (net < 0 ? " Dr " : " Cr ") + xb::alltrim(amount(net)) + "  Rate @" +
                 xb::alltrim(xb::strNum(MRATE1.exists() ? MRATE1.number() : 0, 6, 2)));
    p.next();
    p.code(kCondensedOff);
    // An eject follows when ejects are asked or fewer than 8 rows remain.
    if (pageEject() || !p.fits(8)) p.eject();
    TOTINT.setPublic(Value::num(net, 2));
    return true;
}

// Prints the interest list from vcash000: one y09 line per party, then the total through z09. A
// missing table prints nothing and counts as done.
bool PLEDGER2() {
    struct ListLine {
        std::string text;
        double interest = 0;
    };
    std::vector<ListLine> list;
    {
        areas::Keep keep;
        if (!keep.select("vcash000")) return true;
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted()) list.push_back({xb::rtrim(ftext("PART")), fnum("CRAT")});
    }
    WARN(23, "Printing in progress press <P> to stop print");
    const PrintState before;
    // Printing is opened here and closed below, since printInterestList does not wrap this in
    // printToOutput.
    OPRINT("0");
    bool done = true;
    {
        PageLength length;
        Paper p(printedPageLines());
        prs::PG.set(Value::num(1));
        headingValues("");
        p.heading("x09");
        // Body lines start no higher than row 8. For example, a heading ending at row 5 moves down
        // 3 rows.
        p.next(std::max(0, 8 - p.row()));
        double total = 0;
        for (const ListLine& l : list) {
            if (printStopAsked()) {
                done = false;
                break;
            }
            if (!p.fits(2)) {
                p.dashes(79);
                p.at(70, "Contd.");
                p.eject();
                nextPage();
                headingValues("");
                p.heading("x09");
            }
            P1.setPublic(Value::str(xb::left(l.text, 63)));
            // P2 holds the interest without its sign, followed by Dr for negative or Cr for
            // positive.
            P2.setPublic(Value::str(xb::strNum(std::fabs(l.interest), 12, 2) + (l.interest < 0 ? "Dr" : "Cr")));
            p.heading("y09");
            total += l.interest;
        }
        if (done) {
            // The total is the signed sum of all parties' interest, rounded to cents.
            total = std::round(total * 100) / 100;
            P1.setPublic(Value::str(xb::strNum(std::fabs(total), 10, 2) + (total < 0 ? " Dr" : " Cr")));
            p.heading("z09");
            p.eject();
        }
    }
    OPRINT("1");
    xb::setPrinterTo("");
    if (!done) before.restore();
    return done;
}

// Prints one party's date-wise interest working, one Y06 heading per line, then the rate and total
// through Z06. Returns false on a stop, with the run state put back.
bool printDateWise(const interest::DateWise& w, const std::string& title, const interest::Options& o) {
    WARN(23, "Printing in progress press <P> to stop print");
    const PrintState before;
    PageLength length;
    Paper p(printedPageLines());
    headingValues(title);
    // The period shown is the interest options' own, not MDATE1/MDATE2.
    LD_PERIOD.setPublic(Value::str("w.e.f. " + shownDate(o.first) + " to " + shownDate(o.last)));
    prs::PG.set(Value::num(1));
    p.heading("X06");
    auto sided = [](double n, int width) { return xb::strNum(std::fabs(n), width, 2) + (n < 0 ? " Dr" : " Cr"); };
    for (const interest::DateLine& d : w.lines) {
        if (printStopAsked()) {
            before.restore();
            return false;
        }
        if (!p.fits(2)) {
            p.dashes(79);
            p.at(70, "Contd.");
            p.eject();
            nextPage();
            p.heading("X06");
        }
        // A line with no date prints as a blank row.
        const bool dated = !d.date.empty();
        const std::string date = dated ? shownDate(d.date) : std::string();
        // The date is shortened from dd/mm/yyyy to dd/mm/yy by dropping the first two digits of
        // the year.
        P1.setPublic(Value::str(dated ? date.substr(0, 6) + date.substr(8, 2) : ""));
        P2.setPublic(Value::str(dated ? sided(d.balance, 12) : ""));
        P3.setPublic(Value::str(dated ? xb::strNum(d.days, 3, 0) : ""));
        P4.setPublic(Value::str(dated ? sided(d.product, 13) : ""));
        P5.setPublic(Value::str(dated ? sided(d.interest, 9) : ""));
        p.heading("Y06");
    }
    std::string rate = "Int Rate: " + xb::alltrim(xb::strNum(w.rate, 6, 2)) + " %";
    // The grace period is mentioned only for grace option 2 with a positive number of days.
    if (o.grace == '2' && o.days > 0) rate += ", Grace period in bills: " + std::to_string(o.days) + " Days";
    P1.setPublic(Value::str(rate));
    P2.setPublic(Value::str(w.interest < 0 ? " Dr" : " Cr"));
    P3.setPublic(Value::str(xb::strNum(std::fabs(w.interest), 9, 2)));
    p.heading("Z06");
    // No closing eject is sent to a plain text file.
    if (pageEject() && !plainTextOutput()) p.eject();
    return true;
}

namespace {

// The output pointed at the run's disk file (or the printer) while body prints, and a disk file
// made shown afterwards.
bool withTarget(const PrintRun& run, const std::function<bool()>& body) {
    // A non-empty run file means disk output. SCN1 flags it and MFNAME names the file for the body
    // to print to.
    const bool disk = !run.file.empty();
    rs::SCN1.set(Value::logic(disk));
    if (disk) rs::MFNAME.set(Value::str(run.file));
    const bool done = body();
    // The file is shown afterwards only after a finished print that is not going by mail, and only
    // if SCN1 is still set once the body has run. SCN1 is then cleared either way.
    if (done && disk && !run.mail && rs::SCN1.isTrue()) DVIEW(xb::alltrim(rs::MFNAME.text()));
    rs::SCN1.set(Value::logic(false));
    return done;
}

// The work tables of a printed ledger closed.
void closeLedgerTables() {
    // Each work table is closed if it is open. An area of 0 means it is not.
    for (const char* t : {"voucher", "vcash", "vcash1"})
        if (const int a = xb::areaOf(t); a != 0) {
            xb::dbSelectArea(a);
            xb::dbCloseArea();
        }
}

}  // namespace

// The body runs with printing opened by OPRINT("0") and closed by OPRINT("1"). The printer is then
// pointed back to its default, whether or not the body finished.
bool printToOutput(const PrintRun& run, const std::function<bool()>& body) {
    return withTarget(run, [&] {
        OPRINT("0");
        const bool done = body();
        OPRINT("1");
        xb::setPrinterTo("");
        return done;
    });
}

bool printShownLedger(const Ledger& l, const std::string& party, bool twoSided, const std::string& title) {
    bool done = true;
    // If the work tables cannot be written, nothing prints and the result stays true. The tables
    // are closed in either case.
    if (writeWorkTables(l, party) && (!twoSided || writeTwoSidedTable(l))) {
        WARN(23, "Printing in progress press <P> to stop print");
        done = printToOutput({}, [&] { return PLEDGER(twoSided ? "vcash1" : "vcash", title); });
    }
    closeLedgerTables();
    return done;
}

bool printInterestSheets(const std::vector<SheetPrint>& sheets, const PrintRun& run) {
    // Page numbers are set for PLEDGER1's headings. Each sheet counts a new page first when ejects
    // are asked. The run ends at the first sheet that cannot be written or is stopped.
    YN3A.setPublic(Value::str(run.pageNumbers ? "1" : "0"));
    WARN(23, "Printing in progress press <P> to stop print");
    const bool done = printToOutput(run, [&] {
        for (const SheetPrint& s : sheets) {
            if (run.eject) nextPage();
            if (!writeInterestTable(*s.ledger, *s.sheet) || !PLEDGER1(s.ledger->title)) return false;
        }
        return true;
    });
    closeLedgerTables();
    return done;
}

bool printDateWiseSheets(const std::vector<DateWisePrint>& sheets, const interest::Options& o, const PrintRun& run) {
    return printToOutput(run, [&] {
        for (const DateWisePrint& s : sheets)
            if (!printDateWise(*s.dateWise, s.title, o)) return false;
        return true;
    });
}

bool printInterestList(const std::vector<interest::ListRow>& rows, const PrintRun& run) {
    // The list tables are written before output is opened. If they cannot be written, nothing
    // prints and the result is false.
    return writeInterestList(rows) && withTarget(run, [] { return PLEDGER2(); });
}

bool printBuiltInLedgers(const std::vector<std::string>& accounts, std::string_view first, std::string_view last,
                         const PrintRun& run, bool twoSided, int startPage) {
    // The period and page-number choice are left in the run state, where the ledger headings read
    // them.
    MDATE1Pledger.setPublic(Value::date(xb::dateFromDtos(first)));
    MDATE2Pledger.setPublic(Value::date(xb::dateFromDtos(last)));
    YN3A.setPublic(Value::str(run.pageNumbers ? "1" : "0"));
    // The counter starts one below the first page, so the first counted page is startPage. For
    // example, startPage 1 sets 0, and the first nextPage makes it 1.
    prs::PG.set(Value::num(startPage - 1));
    std::vector<std::vector<std::string>> ledgers;
    // Consolidating builds one ledger of all accounts. Otherwise each account gets its own ledger,
    // in the order given.
    if (run.consolidate)
        ledgers.push_back(accounts);
    else
        for (const std::string& a : accounts) ledgers.push_back({a});
    Shown shown;
    shown.billNos = run.billNos;
    const bool done = printToOutput(run, [&] {
        for (const std::vector<std::string>& set : ledgers) {
            const Ledger l = build(set, first, last, 'E', shown);
            // An account without entries or opening is left out.
            if (l.lines.size() <= 2 && l.opening == 0 && l.closing == 0) continue;
            if (run.eject) nextPage();
            // For a single-account ledger with page numbers, the page it starts on is recorded
            // against that account.
            if (run.pageNumbers && set.size() == 1) setLedgerPage(set.front(), int(prs::PG.number()));
            // A work table that cannot be written ends the run early. A stopped PLEDGER ends it as
            // not done.
            if (!writeWorkTables(l, set.size() == 1 ? set.front() : std::string()) ||
                (twoSided && !writeTwoSidedTable(l)))
                break;
            if (!PLEDGER(twoSided ? "vcash1" : "vcash", l.title)) return false;
        }
        return true;
    });
    closeLedgerTables();
    return done;
}

}  // namespace kx::ledger

namespace kx {

namespace {

using xb::Value;

// The table argument defaults to vcash, and the second argument is the title.
Value pPLEDGER(xb::Args& a) { return Value::logic(ledger::PLEDGER(a.text(0, "vcash"), a.text(1))); }
Value pPLEDGER1(xb::Args& a) { return Value::logic(ledger::PLEDGER1(a.text(0))); }
Value pPLEDGER2(xb::Args&) { return Value::logic(ledger::PLEDGER2()); }

// Procedure names callable from the run's programs, mapped to their functions, with the MRP7
// ledger function adapted to the same calling form.
const xb::ProcDef kPledgerProcDefs[] = {
    {"PLEDGER", pPLEDGER, xb::PROC_NOT_FROM_TEXT},
    {"PLEDGER1", pPLEDGER1, xb::PROC_NOT_FROM_TEXT},
    {"PLEDGER2", pPLEDGER2, xb::PROC_NOT_FROM_TEXT},
    {"MRP7", xb::adapt<ledger::MRP7>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kPledgerProcs = kPledgerProcDefs;

}  // namespace kx
