// Account ledgers: the entry-kind flag of balances, the opening of an account on a date from its
// month and day totals, the ledger lines of one account or of a set of accounts (opening, entries
// from vouchers and bills, running balance, closing), the two-sided layout of the same lines, and
// the month and day summaries of an account. All amounts are credit-positive.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kx::ledger {

// The most heads one ledger run takes.
constexpr size_t kMaxLedgers = 4045;

// The entry kinds among "0", "1" and "2" that kinds does not hold, in that order; "x" for empty kinds.
std::string rflag(std::string_view kinds);

// The opening of the accounts on the first date (yyyymmdd): their MOB, the month totals before
// the date's month and the day totals of that month before the date.
double opening(const std::vector<std::string>& accounts, std::string_view first);

struct Line {
    std::string date;   // yyyymmdd; "^^^^" B/F; "zzzzzzzz" C/F
    std::string text;   // date and narration, or "BALANCE B/F" / "BALANCE C/F"
    double credit = 0;  // both positive
    double debit = 0;
    double balance = 0;   // running, credit-positive, after the line
    std::string link;     // "O" opening, "F" closing, "Ds"+bill, "Dx"+purchase bill, "Dt"+voucher digits
    std::string account;  // the account of the entry
    std::string source;   // voucher key, bill key
    // A bill's settlement: "Paid", "<PP>:" + what is still open, "<Unpaid>"; "" for a voucher.
    std::string settlement;
    // yyyymmdd: a voucher's clearance date when not its own date; a bill's due date; "" none.
    std::string due;
    // With scheme-wise details: a sales bill's "Scheme:" + "(" + letter + ":" + quantity + " ) " per
    // scheme letter of its items; on the closing line, the same over every bill of the ledger.
    std::string schemes;
};

struct Ledger {
    std::string title;
    double opening = 0, closing = 0;
    std::vector<Line> lines;  // B/F first, C/F last
};

// What a voucher's line shows after its date besides the narration: its type word ("Crec:",
// "Cpmt:", "Bank:", "Jrnl:", "Sales:", "Pur:") and its series and number ("Vno.:A-12:"); and
// whether the ledger of a profit-and-loss or capital account ends with its closing entries.
struct Shown {
    bool type = false, number = false;
    bool closing = false;
    // Bills behind a sales or purchase account's day total: '0' none, '1' a line each (amount,
    // party's short code and name, number), '2' their numbers after the day's text.
    char billNos = '0';
    // Under a voucher's line, a line for each line of the voucher on the other side: its amount and
    // account.
    bool contra = false;
    // The quantities of each sales bill per scheme letter (the item's group 0).
    bool schemes = false;
};

// The account's credit bills dated before the year's start that are still open (what is left of
// each above zero): a line each, dated as the bill with its due date, a sales bill in debit and a
// purchase bill in credit. None for the cash account.
std::vector<Line> carriedOverBills(std::string_view account);

// Whether the account has sales or purchase day totals (it is a sales or purchase account).
bool hasDayTotals(std::string_view account);

// The kind of closing entries an account's ledger can carry: 'T' trading (first letter among the
// trading letters MTRADE), 'L' profit and loss (among MPAL), 'C' capital (code beginning "2"),
// ' ' none.
char closingKind(std::string_view account);

// Entry-wise lines, or summed per date ('D') or month ('M').
Ledger build(const std::vector<std::string>& accounts, std::string_view first, std::string_view last,
             char consolidate = 'E', Shown shown = {});

// The firm tables a voucher's reversal writes (with posting, those a new voucher's posting reads
// too), each with every index it keeps, opened for the life of the guard when the caller has not
// opened them.
class BooksOpen {
public:
    explicit BooksOpen(bool posting = false);
    ~BooksOpen();
    BooksOpen(const BooksOpen&) = delete;
    BooksOpen& operator=(const BooksOpen&) = delete;

private:
    std::vector<int> opened_;
};

// Takes the voucher or bill behind a ledger line out of the books: a voucher reversed and
// cancelled whole as the voucher entry cancels it (totals, balances, settlements and the bills they
// settled put back), a sales or purchase bill reversed and deleted as bill entry deletes it (lines,
// charge rows, forms rows, the party's balance, totals and stock). Refused with the reason ("" when
// done) without the right to delete, a date outside the user's dates, a locked entry without the
// stock right, a bill another node holds or left half saved, or a line that is neither's.
std::string removeEntry(const Line& line);

// The last date (yyyymmdd) up to which the account's ledger was run, "" when never; and its
// recording under the account's record lock.
std::string ledgerRunTo(std::string_view account);
void setLedgerRunTo(std::string_view account, std::string_view date);

// Stores the clearance date (yyyymmdd; "" removes it) on the voucher rows behind a ledger line:
// the rows of the line's account, every row for the cash account; each under its record lock.
// False when the line is no voucher's.
bool setClearance(const Line& line, std::string_view date);

// The two-sided (Mahajani) layout: each row one credit and one debit line.
struct SideRow {
    std::string crText, drText, crLink, drLink;
    double cr = 0, dr = 0;
    bool crAmount = false, drAmount = false;
};
std::vector<SideRow> twoSided(const Ledger& l);

// Month (level A) or day (level B) summary of an account over the year or a month (yyyymm).
struct SummaryRow {
    std::string label, key;
    double debit = 0, credit = 0, balance = 0;
};
struct Summary {
    double opening = 0, closing = 0, debits = 0, credits = 0;
    std::vector<SummaryRow> rows;
};
Summary months(std::string_view account);
Summary days(std::string_view account, std::string_view month);

// The closing stock of a stock head on a date (yyyymmdd) as the stock valuation stored it: the
// amount debit-negative, the quantity and the bulk quantity; found false (and zeros) when none.
struct StockValue {
    double amount = 0, qty = 0, bagQty = 0;
    bool found = false;
};
StockValue closingStock(std::string_view head, std::string_view date);

// dd/mm/yyyy of a yyyymmdd text (other text as it is).
std::string shownDate(const std::string& d);
// The number a bill header shows: series + "-" + number, or its key when it has no number.
std::string billNumberHere();

// "Dr 1234.00" / "Cr 1234.00" style side of a credit-positive balance.
const char* side(double balance);

}  // namespace kx::ledger
