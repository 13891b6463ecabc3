// Balances of every account as on a date from the day and month totals: opening, movements of the
// year up to the date and closing, each split debit and credit, summed by account group, special
// group and for the whole firm. The final accounts and the trial balance are printed from them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/workareas.h"

namespace kx::balances {

// Amounts are credit-positive where signed.
struct Figures {
    double opening = 0, closing = 0;    // signed
    double openDr = 0, openCr = 0;      // the opening split
    double periodDr = 0, periodCr = 0;  // debits and credits of the period
    double closeDr = 0, closeCr = 0;    // the closing split
    double pdebit = 0, pcredit = 0, polddpr = 0;
    void add(const Figures& o);
};

struct AccountRow {
    std::string code, name, city, sch1, adlg;
    Figures f;
};

struct GroupRow {
    std::string key, name;  // class letter + "0000" or the special group's code
    Figures f;
};

struct BalanceSet {
    std::vector<AccountRow> accounts;  // in code order
    std::vector<GroupRow> groups;      // class rows and special-group rows, in order of creation
    Figures firm;
    std::string date;  // "dd/mm/yyyy"
};

// Debits and credits of kind + account posted from the start of the year through the date
// ("yyyymmdd"): month totals before the date's month and day totals of that month. The totals
// tables are opened when they are not.
struct Posted {
    double debit = 0, credit = 0;
};
Posted postedThrough(char kind, std::string_view account, std::string_view date);

// Holds the day and month totals (cash1, cash2), the closing-stock table and the special groups
// (area) open for a run over the accounts: each not open yet is opened once here, the calls
// above find it open, and it is closed when the holder ends. Without one each call opens and
// closes what it reads.
class TotalsOpen {
public:
    TotalsOpen();

private:
    areas::OpenIfNeeded cash1_, cash2_, cstock_, area_;
};

// The value of the stock head on the date ("yyyymmdd") from the closing-stock table, debit
// negative; found false and zero when no value was stored for that day.
double stockValue(std::string_view head, std::string_view date, bool* found = nullptr);

// Splits a signed balance: a debit (negative) into dr, a credit into cr, as absolute values.
void split(double amount, double& dr, double& cr);
// A "yyyymmdd" date as "dd/mm/yyyy".
std::string slashed(std::string_view ymd);
// The name of the account group of the class (code-book row "g" + class) and its type.
struct Group {
    std::string name;
    char type = ' ';
};
Group groupOf(char cls);

// The day before a "yyyymmdd" date.
std::string dayBefore(std::string_view date);

// Balances as on date of every account of the firm (or only of the codes given), a stock head
// valued on the day before start and on date.
BalanceSet asOn(std::string_view date, std::string_view start, const std::vector<std::string>* only = nullptr);

}  // namespace kx::balances
