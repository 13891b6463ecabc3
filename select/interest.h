// Interest on an account's ledger: the rate rows of the account (or the general ones for all
// parties), the check that a general rate stands on the first date, and the entry-wise interest of
// every line cut at each change of rate.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "select/ledger.h"

namespace kx::interest {

// One row of the rate table: from date (yyyymmdd) on, rate % a year above a minimum amount.
struct Rate {
    std::string date;
    double rate = 0;
    double minimum = 0;  // rupees (stored in hundreds)
    int yearDays = 365;
    int grace = 0;  // grace days of the table
};

// The entries that bear interest and the grace period.
struct Options {
    std::string first, last;  // yyyymmdd
    char entries = '2';       // '0' credits, '1' debits, '2' both
    char grace = '0';         // '0' as per due dates, '1' as in the rate table, '2' days given
    int days = 0;             // the days given
};

// The interest of one ledger line; credit-positive as the ledger's amounts.
struct LineInterest {
    double interest = 0;
    int days = 0, grace = 0;
    std::string working;  // "(" rate "*" days "/" year days x 100 ") " a piece
};
struct Sheet {
    std::vector<LineInterest> lines;  // one a ledger line (C/F: nothing)
    double interest = 0;
    std::string rateText;  // "Interest Rt:" and each rate row used
};

// The rate rows of kind entries for the account: its own ("i" + code + "i") or else the general
// rows, in date order.
std::vector<Rate> ratesOf(std::string_view account, char entries);

// Marks the rate rows of the general key and of the accounts for a rebuild (under the table lock)
// and looks for a general row of kind entries dated on or before first: its rate in rate, "" when
// found; else the refusal "Define interest rate for all parties on or before " + the date.
std::string rateCheck(const std::vector<std::string>& accounts, char entries, std::string_view first, double& rate);

// The entry-wise interest of the lines of a ledger over the options' period.
Sheet compute(const ledger::Ledger& l, const std::vector<Rate>& rates, const Options& o);

// The date-wise interest of a ledger: a line for the opening (to the first date an entry takes
// effect, when both its days and amount are not zero) and one for each date entries take effect
// (clearance or due date, else their own; each rate date of the period too), with the balance
// after that date's entries, the days to the next such date (the last date for the final one),
// balance x days, and the interest at the rate of the last rate row dated before the line's end
// whose minimum the balance reaches.
struct DateLine {
    std::string date;  // yyyymmdd
    double balance = 0, product = 0, interest = 0, rate = 0;
    int days = 0;
    std::string working;
};
struct DateWise {
    std::vector<DateLine> lines;
    double interest = 0;
    double rate = 0;  // the rate of the last line that bore interest
    std::string rateText;
};
// carried: the account's bills from before the year still open (ledger::carriedOverBills), which
// the opening holds: the opening line takes the opening less them (nothing when that leaves
// nothing or turns its side) and each takes effect on its due date, or its own, but not before
// the first date.
DateWise dateWise(const ledger::Ledger& l, const std::vector<Rate>& rates, const Options& o,
                  const std::vector<ledger::Line>& carried = {});

// One row of the interest list: a party whose interest over the period is not zero, with the
// ledger and sheet behind it; in a date-wise list (byDate) its date-wise lines instead of a sheet.
struct ListRow {
    std::string account;
    std::string text;  // running number + ". " + name + "(" + short code + ")" + ":" + second address line
    double interest = 0;
    std::string rateText;
    ledger::Ledger ledger;
    Sheet sheet;
    bool byDate = false;
    DateWise dateWise;
};
// The list text of the account as the list's number-th row.
std::string listText(size_t number, const std::string& account);
// The interest list of the accounts over the options' period, each from its own rate rows or else
// the general ones; accounts without interest are left out.
std::vector<ListRow> list(const std::vector<std::string>& accounts, const Options& o);

// One journal voucher a party for its interest, dated the last date (capped at the year's end):
// line "001" the party with the interest (credit-positive), "002" the interest account with the
// opposite, narration "Interest of period " + first + " to " + last; each posted in series with
// its key and number taken under the posting table's lock. The keys posted, in order.
struct PartyInterest {
    std::string account;
    double interest = 0;
};
std::vector<std::string> postVouchers(const std::vector<PartyInterest>& parties, std::string_view series,
                                      std::string_view interestAccount, std::string_view first, std::string_view last);

}  // namespace kx::interest
