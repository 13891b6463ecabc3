// The trial balance figures: every account's opening on the day before the start date, its
// debits and credits of the period and its closing on the end date, grouped and sorted for print.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "reports/balances.h"

namespace kx::trial {

enum class Sequence { GroupWise, Alphabetic, SpecialGroup, AdditionalGroup };
enum class Type { Detail, Summary, PreDefined };

struct Options {
    std::string yearStart;   // "yyyymmdd": stock heads open at their stock of the day before
    std::string start, end;  // "yyyymmdd"
    Sequence sequence = Sequence::GroupWise;
    Type type = Type::Detail;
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
};

// The warning an account of the reserved class gets when it has a balance.
std::string reservedWarning(const std::string& code, const std::string& name);

// Builds the figures from every account of the firm; warn is told of each account of the reserved
// class that has a balance (it is still listed, so that debits and credits agree).
Result build(const Options& o, const std::function<void(const std::string&)>& warn = {});

}  // namespace kx::trial
