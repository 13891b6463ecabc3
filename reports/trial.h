// The trial balance figures: every account's opening on the day before the start date, its
// debits and credits of the period and its closing on the end date, grouped and sorted for print.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "reports/balances.h"

namespace kx::trial {

enum class Sequence { GroupWise, Alphabetic, SpecialGroup, AdditionalGroup };
enum class Type { Detail, Summary, PreDefined };

// The series an entries-by-series trial balance takes: letters of sale, purchase and voucher
// series (an empty list takes every series); the opening-stock list only tells whether any list
// was given.
struct SeriesLists {
    std::string sales, purchases, vouchers, stock;
    bool any() const { return !(sales + purchases + vouchers + stock).empty(); }
};

// What the saved documents of the chosen series moved an account by: before the start date and
// from it through the end date, as absolute debits and credits.
struct Movements {
    double drBefore = 0, crBefore = 0, dr = 0, cr = 0;
};
using MovementMap = std::map<std::string, Movements>;

// The movements of every account from the saved sales, purchases and vouchers of the series,
// dated through end ("yyyymmdd"), as their saving posted them; a bill whose key begins with "*"
// (erased, or a header a voucher made) and a pending bill post nothing. The firm's sale and
// purchase tables are opened when they are not.
MovementMap seriesMovements(const std::string& start, const std::string& end, const SeriesLists& lists);

struct Options {
    std::string yearStart;   // "yyyymmdd": stock heads open at their stock of the day before
    std::string start, end;  // "yyyymmdd"
    Sequence sequence = Sequence::GroupWise;
    Type type = Type::Detail;
    // Entries by series: the movements of the chosen series instead of the posted totals.
    const MovementMap* series = nullptr;
    bool anyList = false;  // some series list was given
};

struct Row {
    std::string code, name, city, sch1, adlg;
    std::string group;    // the key of its group row
    std::string sortKey;  // the print order
    char flag = '#';      // '@': hidden in the pre-defined form
    balances::Figures f;
};

struct Group {
    std::string key, name, sortKey;
    char flag = '#';
    balances::Figures f;
};

struct Result {
    std::vector<Row> rows;      // sorted by sortKey, code within
    std::vector<Group> groups;  // class rows in class order; special and additional groups sorted
    balances::Figures totals;
    std::string date;  // the end date, "dd/mm/yyyy"
    std::string from;  // the start date, "dd/mm/yyyy"
};

// The warning an account of the reserved class gets when it has a balance.
std::string reservedWarning(const std::string& code, const std::string& name);

// Builds the figures from every account of the firm; warn is told of each account of the reserved
// class that has a balance (it is still listed, so that debits and credits agree).
Result build(const Options& o, const std::function<void(const std::string&)>& warn = {});

}  // namespace kx::trial
