// The account books' dialog (ARPRG4) and their output: printed or written to a disk file through
// the report headings of sys3, or shown day by day in the paged viewer.
#include "reports/books_print.h"

#include <cmath>
#include <functional>

#include "core/fields.h"
#include "core/printfiles.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "print/diskf.h"
#include "print/heading.h"
#include "print/output.h"
#include "reports/answers.h"
#include "reports/register_vars.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "select/ledger.h"
#include "select/selection.h"
#include "ui/pickers.h"
#include "ui/picklist.h"
#include "ui/steps.h"
#include "ui/ui.h"

namespace kx::books {

using reg::setVar;
using xb::Value;

namespace {

// HDR is set to a layout key just before each PHEAD call. NOEJECT and REFLAG are set by ARPRG4 and
// put back by BooksGuard.
const xb::Var HDR{"HDR"}, NOEJECT{"NOEJECT"}, REFLAG{"REFLAG"};

// An amount 13 wide with 2 decimals, blank when zero.
std::string column(double v) { return std::fabs(v) < 0.005 ? std::string(13, ' ') : xb::strNum(v, 13, 2); }

// The cash book is the only book whose columns read receipts and payments. In every other book,
// columnsOf and columnHeadings swap to debit first and credit second.
bool cashBook(const Options& o) { return o.book == Book::Cash; }

// A text in rows of the 50 columns of the text column, broken at a double blank where one is.
std::vector<std::string> textRows(const std::string& text) {
    // Breaks a long text into rows. For a 70-character text whose last double blank at or before
    // position 50 starts at 30, the first row is the first 30 characters with the right end
    // trimmed. The rest is trimmed and prefixed with two blanks, so every later row is indented.
    std::vector<std::string> out;
    std::string rest = text;
    while (rest.size() > 50) {
        size_t cut = rest.rfind("  ", 50);
        // Each carried-over row begins with a double blank. That blank is found at position 0, so
        // the cut==0 case must fall back to a hard cut at 50, or the loop would never shorten the
        // text.
        if (cut == std::string::npos || cut == 0) cut = 50;
        out.push_back(xb::rtrim(rest.substr(0, cut)));
        rest = "  " + xb::alltrim(rest.substr(cut));
    }
    out.push_back(rest);
    return out;
}

// The four columns of a row: receipts and payments (cash book) or debits and credits, then the
// bank parts when the extra columns are on.
std::array<double, 4> columnsOf(const Row& r, const Options& o) {
    // Text rows give four zeros. With extra columns off, the bank parts stay zero and the whole
    // amount lands in the first two columns.
    std::array<double, 4> c{};
    if (!r.hasAmount()) return c;
    // The amount is credit-positive. A row of -500 with a bank part of -200, outside the cash book
    // and with extra columns on, gives {300, 0, 200, 0}: the bank share moves out of the debit
    // column into the bank debit column.
    const double credit = r.amount > 0 ? r.amount : 0, debit = r.amount < 0 ? -r.amount : 0;
    const double bankCr = o.extraColumns && r.bank > 0 ? r.bank : 0,
                 bankDr = o.extraColumns && r.bank < 0 ? -r.bank : 0;
    if (cashBook(o))
        c = {credit - bankCr, debit - bankDr, bankCr, bankDr};
    else
        c = {debit - bankDr, credit - bankCr, bankDr, bankCr};
    return c;
}

// The heading of each day is the book's title, then " As on: ", the date as reg::slashed writes
// it, and the day of the week.
std::string dayTitle(const Books& b, const std::string& date) {
    const int32_t j = xb::dateFromDtos(date);
    return b.title() + " As on: " + reg::slashed(date) + " " + xb::cdow(j);
}

// The column captions go into BK_H1 to BK_H4 for the layouts to print. The cash book shows
// receipts and payments; the other books show debits and credits, each padded on the left to the
// 13-character amount width.
void columnHeadings(const Options& o) {
    const bool cash = cashBook(o);
    setVar("BK_H1", xb::padl(cash ? "Receipts" : "Debit  Amount", 13));
    setVar("BK_H2", xb::padl(cash ? "Payments" : "Credit Amount", 13));
    setVar("BK_H3", xb::padl(cash ? "Bank Receipts" : "Bank Debits", 13));
    setVar("BK_H4", xb::padl(cash ? "Bank Payments" : "Bank Credits", 13));
}

// Prints the days on the open output.
class Printer {
public:
    // The Printer keeps references to the books, the options and the print settings, so all three
    // must outlive it. The layouts are worked out once for the whole run.
    Printer(Books& b, const Options& o, const PrintSettings& p) : b_(b), o_(o), p_(p), l_(layoutsOf(o)) {}

    // Returns the number of days printed. Numbering starts at the first page from the settings,
    // and the loop stops early once a heading call reports an abort.
    int run() {
        page_ = p_.firstPage;
        columnHeadings(o_);
        Day day;
        int printed = 0;
        while (!abort_ && b_.next(day)) {
            // A nil day counts its rows before the two-column form's empty top rows.
            if (o_.bypassNil && day.entries == 0 && day.rows.size() <= 4) continue;
            printDay(day);
            ++printed;
        }
        return printed;
    }

private:
    // Prints one layout by naming it in HDR and calling PHEAD, which is passed the running row and
    // the abort flag. A false return makes printDay stop at once.
    bool heading(const std::string& key) {
        HDR.setPublic(Value::str(key));
        std::string font = "A";
        PHEAD(false, font, 80, row_, abort_);
        return !abort_;
    }
    void text(int col, const std::string& s) {
        xb::printerPos(int(row_), col);
        xb::printerOut(s);
    }
    // Rule lines span 124 columns when the bank columns are printed and 80 otherwise.
    int width() const { return o_.extraColumns ? 124 : 80; }
    // Clearing begun_ makes the next pageHead print the full day head instead of the continuation
    // head.
    void newPage() {
        xb::eject();
        row_ = 0;
        ++page_;
        begun_ = false;
    }
    // The first head on a page uses the day head layout. Later heads on the same page use the
    // continuation layout, each carrying "Page: n" through BK_PAGE.
    void pageHead() {
        setVar("BK_PAGE", "Page: " + std::to_string(page_));
        heading(begun_ ? l_.cont : l_.head);
        begun_ = true;
    }
    // Past the last row of a page: the cumulative totals, "Contd." and the head again.
    void breakIfFull() {
        // Rows up to 57 fit on a page. When PCONTROL holds "2", the page is never broken at all.
        if (row_ <= 57 || xb::alltrim(rs::PCONTROL.text()) == "2") return;
        text(0, std::string(size_t(width()), '-'));
        ++row_;
        text(0, "Cumulative page totals:");
        if (o_.extraColumns) {
            // With extra columns, the four running totals sit 20 columns apart, starting at column
            // 51. Otherwise only the first two are printed, at columns 51 and 66.
            for (int i = 0; i < 4; ++i) text(51 + 20 * i, column(cumulative_[size_t(i)]));
        } else {
            text(51, column(cumulative_[0]));
            text(66, column(cumulative_[1]));
        }
        ++row_;
        text(0, std::string(size_t(width()), '-'));
        ++row_;
        text(70, "Contd.");
        newPage();
        pageHead();
    }
    void printDay(const Day& day) {
        // A day that would start below row 52 of a page already in use goes to a fresh page, so
        // its head is not left alone at the foot.
        if (begun_ && row_ > 52) newPage();
        setVar("BK_TITLE", dayTitle(b_, day.date));
        pageHead();
        // The day's own totals feed the foot row, while cumulative_ keeps adding across days for
        // the page-break lines.
        std::array<double, 4> total{};
        if (o_.sequence == Sequence::Mahajani) {
            for (const TwoColumns& c : day.columns) {
                breakIfFull();
                setVar("BK_L", xb::left(c.left, 26));
                setVar("BK_LA", c.leftHas ? column(c.leftAmount) : std::string(13, ' '));
                setVar("BK_R", xb::left(c.right, 24));
                setVar("BK_RA", c.rightHas ? column(c.rightAmount) : std::string(13, ' '));
                if (!heading(l_.line)) return;
            }
        } else {
            for (const Row& r : day.rows) {
                const std::array<double, 4> c = columnsOf(r, o_);
                // A text row wider than the text column goes on in the rows below.
                const std::vector<std::string> pieces =
                    r.hasAmount() ? std::vector<std::string>{r.text} : textRows(r.text);
                // Only the first piece of a wrapped row carries the amounts. The pieces after it
                // print blank amounts and are left out of both the day totals and the cumulative
                // totals.
                for (size_t p = 0; p < pieces.size(); ++p) {
                    breakIfFull();
                    setVar("BK_TEXT", xb::left(pieces[p], 50));
                    for (size_t i = 0; i < 4; ++i) {
                        setVar("BK_A" + std::to_string(i + 1), column(p == 0 ? c[i] : 0));
                        if (p > 0) continue;
                        total[i] += c[i];
                        cumulative_[i] += c[i];
                    }
                    if (!heading(l_.line)) return;
                }
            }
        }
        for (size_t i = 0; i < 4; ++i) setVar("BK_T" + std::to_string(i + 1), column(total[i]));
        if (!heading(l_.foot)) return;
        // After each day's foot, ejecting starts a new page. The page number either runs on with
        // the page counter or restarts at the first page, and the cumulative totals start again
        // from zero.
        if (p_.eject) {
            xb::eject();
            row_ = 0;
            begun_ = false;
            page_ = p_.pageCounter ? page_ + 1 : p_.firstPage;
            cumulative_ = {};
        }
    }

    Books& b_;
    const Options& o_;
    const PrintSettings& p_;
    Layouts l_;
    double row_ = 0;
    int page_ = 1;
    bool begun_ = false, abort_ = false;
    // Cumulative totals over the printed rows are reset only when a page is ejected after a day.
    std::array<double, 4> cumulative_{};
};

// The layout of the vcash work table that the paged viewer shows, one record per row of the day.
const std::vector<WorkField> kVcash = {{"PART", 'C', 60, 0}, {"PART1", 'C', 30, 0}, {"PART2", 'C', 30, 0},
                                       {"VTR", 'C', 8, 0},   {"CRAT", 'N', 13, 2},  {"QU4", 'N', 12, 3},
                                       {"NODC", 'N', 1, 0}};

// Fills vcash with the day's rows: the text, the two first columns as texts, the signed amount.
bool fillVcash(const Day& day, const Options& o) {
    // Any vcash left from an earlier day is closed first, so each day's view holds only that day's
    // rows.
    if (xb::areaOf("vcash") > 0) {
        xb::dbSelectArea("vcash");
        xb::dbCloseArea();
    }
    if (!openWorkTable("vcash", kVcash, "vcash", "NODC")) return false;
    xb::dbSetOrder(0);
    for (const Row& r : day.rows) {
        const std::array<double, 4> c = columnsOf(r, o);
        xb::dbAppend();
        xb::fieldPut("PART", Value::str(r.text));
        xb::fieldPut("PART1", Value::str(column(c[0])));
        xb::fieldPut("PART2", Value::str(column(c[1])));
        // CRAT keeps the signed amount and QU4 the bank part, next to the two formatted column
        // texts.
        xb::fieldPut("CRAT", Value::num(r.amount, 2));
        xb::fieldPut("QU4", Value::num(r.bank, 3));
        // Bank balance rows are tagged in VTR so the view can tell them apart from account rows.
        if (r.kind == Row::Kind::Bank) xb::fieldPut("VTR", Value::str("banks"));
    }
    xb::dbCommit();
    xb::dbGoTop();
    return true;
}

}  // namespace

// Prints the whole period through a fresh Printer and returns the number of days printed.
int printBooks(Books& b, const Options& o, const PrintSettings& p) { return Printer(b, o, p).run(); }

// Reads one day ahead, so the prompt for the next date appears only when another day exists. After
// the last day, the loop ends without a prompt.
void viewBooks(Books& b, const Options& o) {
    Day day, following;
    bool have = b.next(day);
    while (have) {
        // A day left out by the nil-entry option is neither shown nor prompted for; the loop moves
        // straight on to the following day.
        const bool shown = !(o.bypassNil && day.entries == 0 && day.rows.size() <= 3);
        if (shown) {
            if (!fillVcash(day, o)) return;
            SVIEW("4", dayTitle(b, day.date), "");
        }
        have = b.next(following);
        if (!have) break;
        if (shown) {
            WARN(23, "Press <P> to next date,Any key to abort");
            const int k = xb::inkey(0);
            // Any key other than P, in either case, ends the viewing.
            if (k != 'P' && k != 'p') break;
        }
        day = following;
    }
    // The vcash table is closed on the way out, whether the days ran out or viewing was broken
    // off.
    if (xb::areaOf("vcash") > 0) {
        xb::dbSelectArea("vcash");
        xb::dbCloseArea();
    }
}

namespace {

// Puts back NOEJECT, REFLAG, the selection memory and the screen on every way out.
class BooksGuard {
public:
    // Keeps the current NOEJECT and REFLAG, or false and "x" when they do not exist yet, together
    // with the whole screen.
    BooksGuard()
        : noEject_(NOEJECT.exists() ? NOEJECT.value() : Value::logic(false)),
          reflag_(REFLAG.exists() ? REFLAG.value() : Value::str("x")),
          screen_(xb::saveScreen(0, 0, xb::kRows - 1, xb::kCols - 1)) {}
    ~BooksGuard() {
        NOEJECT.setPublic(noEject_);
        REFLAG.setPublic(reflag_);
        VR00();
        // The screen is restored only when no exception is on its way out.
        if (std::uncaught_exceptions() == 0) xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen_);
    }
    BooksGuard(const BooksGuard&) = delete;
    BooksGuard& operator=(const BooksGuard&) = delete;

private:
    Value noEject_, reflag_;
    std::string screen_;
};

// A date value gives its "yyyymmdd" form, or an empty text when the date is empty. A text value is
// trimmed, and anything else gives an empty text.
std::string ymdOf(const Value& v) {
    if (v.isDate()) return v.j() ? xb::dateToDtos(v.j()) : std::string();
    return v.isStr() ? xb::alltrim(v.s()) : std::string();
}

using steps::Step;
// The column where each prompt starts and the column where its answer is taken.
constexpr int kLeft = 12, kAt = 48;

Step choose(int row, const std::string& prompt, const std::string& help, const std::vector<std::string>& options,
            int& choice) {
    return steps::choose(row, kLeft, kAt, prompt, help, options, choice);
}

}  // namespace

// The stored answer is 8 characters of start date, 8 of last date, then 16 digits read from
// position 16. Each digit is bounded by its maximum in maxOf and defaults to 0.
bool booksDialog(Answers& a) {
    const std::string y1 = ymdOf(rs::DATE1.value()), y2 = ymdOf(rs::DATE2.value());
    const std::string today = xb::dateToDtos(xb::today());
    const std::string stored = answers::read("101D", {"CA1"})[0];
    // The default date is the earlier of today and the year's end, raised to the year's start when
    // it falls before it. For a year from 20240401 to 20250331 and a today of 20250510, the
    // default is 20250331.
    const std::string dflt = std::min(today, y2) < y1 ? y1 : std::min(today, y2);
    Value d1 = Value::date(xb::dateFromDtos(answers::dateOr(xb::left(stored, 8), dflt, y1, y2)));
    Value d2 = Value::date(xb::dateFromDtos(answers::dateOr(xb::substr(stored, 9, 8, true), dflt, y1, y2)));
    const bool k = xb::left(xb::alltrim(rs::MVL.text()), 1) == "K";
    int digits[16];
    // The book choice allows a fifth value, the Mandi register, only when MVL starts with "K".
    const int maxOf[16] = {2, 1, k ? 4 : 3, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 2};
    for (int i = 0; i < 16; ++i) digits[i] = answers::digitOr(stored, size_t(16 + i), maxOf[i], 0);
    int &output = digits[0], &eject = digits[1], &book = digits[2], &registers = digits[3], &sales = digits[4],
        &purch = digits[5], &banks = digits[6], &bankEntries = digits[7], &extra = digits[8], &vouchers = digits[10],
        &counter = digits[11], &bypass = digits[12], &vno = digits[13], &vtype = digits[14], &sequence = digits[15];
    Value firstPage = Value::num(1);
    // These indices follow the order of the Book enum, so that Book(book) maps the chosen line
    // directly onto the enum.
    const int eCash = 0, eDay = 1, eJournal = 2, eBank = 3;
    auto isBook = [&](std::initializer_list<int> l) {
        for (int x : l)
            if (book == x) return true;
        return false;
    };
    // The credit sales and purchase questions apply only to the day book and the journal, and only
    // when their registers answer is "Yes", choice 0.
    auto billsAsked = [&] { return isBook({eDay, eJournal}) && registers == 0; };
    BOX(3, 10, 22, 72);
    const std::string sel = ",To select= " + rs::E.text();
    std::vector<std::function<Step()>> chain;
    // A start date outside the financial year is asked again. Escaping the last date returns to
    // the start date, and escaping the start date steps back out of the dialog.
    chain.push_back([&]() -> Step {
        for (;;) {
            xb::dispOutAt(4, kLeft, "Start Date:");
            xb::dispOutAt(5, kLeft, "Last Date :");
            WARN(23, "Enter start date of the book");
            if (steps::dateField(4, kAt, d1)) return Step::Back;
            const std::string s = ymdOf(d1);
            if (s < y1 || s > y2) {
                BWARN(23, "Beyond the financial year" + rs::GM.text());
                continue;
            }
            for (;;) {
                WARN(23, "Enter last date of the book");
                if (steps::dateField(5, kAt, d2)) break;
                const std::string e = ymdOf(d2);
                if (e < y1 || e > y2) {
                    BWARN(23, "Beyond the financial year" + rs::GM.text());
                    continue;
                }
                if (s > e) {
                    BWARN(23, "Starting date exceeds ending date" + rs::GM.text());
                    continue;
                }
                return Step::Next;
            }
        }
    });
    chain.push_back([&] {
        return choose(6, "Output?   :", "Pickup output" + sel, {"View  ", "Print ", "Disk  "}, output);
    });
    // The page eject question is asked only for printed output.
    chain.push_back([&]() -> Step {
        if (output != 1) return Step::Skip;
        return choose(7, "Pg Eject:", "New page after every day" + sel, {"YES", "NO "}, eject);
    });
    chain.push_back([&]() -> Step {
        std::vector<std::string> books = {"CASH BOOK", "DAY BOOK ", "JOURNAL  ", "BANK BOOK "};
        if (k) books.push_back("MANDI REGISTER");
        return choose(8, "Book Name :", "Pickup the book" + sel, books, book);
    });
    chain.push_back([&]() -> Step {
        if (!isBook({eDay, eJournal})) return Step::Skip;
        return choose(9, "Sales/Purchase registers summary:?", "The day's bills" + sel, {"Yes", "No."}, registers);
    });
    chain.push_back([&]() -> Step {
        if (!billsAsked()) return Step::Skip;
        return choose(10, "Credit Sales:", "Credit sales" + sel, {"Summary   ", "Partywise"}, sales);
    });
    chain.push_back([&]() -> Step {
        if (!billsAsked()) return Step::Skip;
        return choose(11, "Credit Purch:", "Credit purchases" + sel, {"Summary   ", "Partywise"}, purch);
    });
    chain.push_back([&]() -> Step {
        if (!isBook({eCash, eDay, eBank})) return Step::Skip;
        return choose(12, "Bank's balances:?", "Balances of the banks" + sel,
                      {"Do not show ", "Consolidated", "Individual  "}, banks);
    });
    chain.push_back([&]() -> Step {
        if (!isBook({eJournal})) return Step::Skip;
        return choose(13, "Bank's entries:?", "Bank vouchers in the journal" + sel, {"Yes", "No "}, bankEntries);
    });
    chain.push_back([&]() -> Step {
        // Separate bank columns are offered only for the cash book and the day book, only with
        // bank balances shown, and not for the view.
        if (!isBook({eCash, eDay}) || banks == 0 || output == 0) return Step::Skip;
        return choose(14, "Extra cols", "Bank entries in separate columns" + sel, {"Yes", "No."}, extra);
    });
    chain.push_back([&] {
        return choose(15, "By pass Nil entry dates", "Leave out the days without entries" + sel, {"No ", "Yes"},
                      bypass);
    });
    chain.push_back([&] {
        return choose(16, "Vouchers  ?: ", "Sum the alphabetic voucher series" + sel, {"Summary", "Detail"}, vouchers);
    });
    chain.push_back([&]() -> Step {
        if (output != 1) return Step::Skip;
        // Choosing "Yes" to the page counter also asks for a starting page number, up to four
        // digits. Escaping or going back from that number steps back.
        const Step s = choose(17, "Page counter?: ", "Count the pages on" + sel, {"No", "Yes"}, counter);
        if (s != Step::Next || counter != 1) return s;
        xb::dispOutAt(17, kAt + 6, "Start PgNo:");
        WARN(23, "Enter the first page number");
        GetsField f;
        f.row = 17;
        f.col = kAt + 18;
        f.mode = "'9999'";
        GETS(firstPage, f);
        if (f.esc || f.back) return Step::Back;
        return Step::Next;
    });
    chain.push_back([&] {
        return choose(18, "Voucher No.: ", "Voucher number before the narration" + sel, {"No", "Yes"}, vno);
    });
    chain.push_back([&] {
        return choose(19, "Voucher Type: ", "Voucher kind before the narration" + sel, {"No", "Yes"}, vtype);
    });
    chain.push_back([&] {
        return choose(20, "Sequence: ", "Order of the entries" + sel, {"A/c wise", "As entered", "Mahajani"}, sequence);
    });
    if (!steps::run(chain)) return false;
    // The Mahajani sequence forces extra to 1, which is "No", so extraColumns is always false for
    // it.
    if (sequence == 2) extra = 1;
    Options& o = a.options;
    o.from = ymdOf(d1);
    o.to = ymdOf(d2);
    o.book = Book(book);
    // For the cash, bank and Mandi books the registers flag is always true. Here answer 0 means
    // "Yes".
    o.registers = isBook({eDay, eJournal}) ? registers == 0 : true;
    o.partyCreditSales = billsAsked() && sales == 1;
    o.partyCreditPurchases = billsAsked() && purch == 1;
    o.banks = isBook({eCash, eDay, eBank}) ? BankBalances(banks) : BankBalances::None;
    o.bankEntries = !isBook({eJournal}) || bankEntries == 0;
    o.extraColumns = isBook({eCash, eDay}) && banks != 0 && output != 0 && extra == 0;
    o.bypassNil = bypass == 1;
    o.voucherSummary = vouchers == 0;
    o.voucherNo = vno == 1;
    o.voucherType = vtype == 1;
    o.sequence = Sequence(sequence);
    a.output = output;
    a.print.eject = output == 1 && eject == 0;
    a.print.pageCounter = output == 1 && counter == 1;
    // A first page number below 1, not a number, or given without the page counter falls back to
    // 1.
    a.print.firstPage = a.print.pageCounter && firstPage.isNum() && firstPage.n() >= 1 ? int(firstPage.n()) : 1;
    std::string ca1 = o.from + o.to;
    // The answers are written back in the same layout that was read. Position 9 is always stored
    // as 0.
    for (int i = 0; i < 16; ++i) ca1 += char('0' + (i == 9 ? 0 : digits[i]));
    a.stored = ca1;
    return true;
}

// The order is: the dialog, the disk file choice, saving the answers, preparing the books, then
// viewing or printing. Cancelling the disk file leaves the stored answers unchanged.
void ARPRG4() {
    BooksGuard guard;
    REFLAG.setPublic(Value::str(ledger::rflag(rs::DENTRY.text())));
    Answers a;
    if (!booksDialog(a)) return;
    std::string file;
    if (a.output == 2) {
        bool disk = false;
        std::string control = rs::PCONTROL.text(), pdf;
        DISKF(file, disk, control, pdf, "DAYBOOK");
        if (!disk) return;
    }
    // Kept once nothing more can leave the run without output.
    answers::write("101D", {{"CA1", a.stored}});
    Books b(a.options);
    // A refusal from prepare is shown as a warning and nothing is output.
    if (const std::string refusal = b.prepare(); !refusal.empty()) {
        BWARN(23, refusal + rs::GM.text());
        return;
    }
    if (a.output == 0) {
        viewBooks(b, a.options);
        return;
    }
    // NOEJECT is the inverse of the eject answer. SCN1 marks disk output for the duration of the
    // run and is cleared again at the end.
    NOEJECT.setPublic(Value::logic(!a.print.eject));
    rs::MFNAME.set(Value::str(file));
    rs::SCN1.set(Value::logic(a.output == 2));
    if (a.output == 1) WARN(23, "Printing in progress press <P> to stop print");
    // Printing runs between OPRINT("0") and OPRINT("1"), and a disk file is then opened in DVIEW.
    OPRINT("0");
    printBooks(b, a.options, a.print);
    OPRINT("1");
    if (a.output == 2) DVIEW(file);
    rs::SCN1.set(Value::logic(false));
}

namespace {

// Registers ARPRG4 under its own name with the PROC_NOT_FROM_TEXT flag.
const xb::ProcDef kBooksProcDefs[] = {
    {"ARPRG4", xb::adapt<ARPRG4>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

}  // namespace kx::books

namespace kx {
// Makes the books' procedure table visible in the kx namespace.
const xb::ProcTable kBooksProcs = books::kBooksProcDefs;
}  // namespace kx
