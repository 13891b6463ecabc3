// The statement of account deals: for every account (or summed by a group) the credits and
// debits before a period and within it, the opening and closing balances, the age slabs of the
// outstanding list and the cash and bank flow columns; and the tree of special and additional
// groups that every account's figures climb (GRPLVL, VALGRP, work table tgroup).
#pragma once

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "reports/outstanding.h"

namespace kx::deals {

enum class Scope { Transactions, NonZeroDr, NonZeroCr, NonZeroBoth, All };

// The fourteen sums of an account or a group, in the order VALGRP adds them: period credits,
// period debits, credits before, debits before, the six slabs, cash paid, cash received, bank
// paid, bank received.
using Sums = std::array<double, 14>;
enum Sum { kPeriodCr, kPeriodDr, kBeforeCr, kBeforeDr, kSlab1, kCashPaid = 10, kCashRecd, kBankPaid, kBankRecd };
// The mast (and tgroup) fields of the fourteen sums.
inline const char* const kSumFields[14] = {"MOB",     "MCB",    "MTR",     "CURRDPR", "PDEBIT", "PCREDIT", "POLDDPR",
                                           "CCREDIT", "CDEBIT", "COLDDPR", "LIMIT",   "WDISC",  "MTR2",    "ODDAYS"};

struct Options {
    std::string yearStart, from, to;  // "yyyymmdd"
    bool summary = false;
    outstanding::Base base = outstanding::Base::Area;
    std::array<int, 9> priorities{1, 0, 0, 0, 0, 0, 0, 0, 0};
    Scope scope = Scope::Transactions;
    bool ageWise = false;
    outstanding::Limits limits{7, 15, 30, 45, 60, 999};
    bool flows = false;      // the cash and bank flow columns
    bool groupTree = false;  // additional or special group summary through format 064
    const std::set<std::string>* chosen = nullptr;
};

// The flow sums of the period per account: cash paid, cash received, bank paid, bank received.
struct Flow {
    double cashPaid = 0, cashRecd = 0, bankPaid = 0, bankRecd = 0;
};
std::map<std::string, Flow> flows(const std::string& from, const std::string& to);

// An account's figures up to the end date: the sums (slabs when asked) and the balance.
Sums figuresOf(const std::string& account, const Options& o, double& balance);

// Whether an account with these figures stays in the statement of the scope.
bool inScope(Scope s, const Sums& f, double balance);

struct Row {
    std::string code, name, sortKey, group;  // group: the account's group (ADLG of mast)
    std::string groupName;                   // accounts-wise under a group key: its name
    Sums sums{};
    double balance = 0;
};

// The rows of mast: an account each (accounts-wise, and for a group tree) or a group each,
// ordered by their sort keys. With a group tree, tgroup is built (special or additional groups
// picked in chosen, or all top groups) and every account's sums climb it.
std::vector<Row> build(const Options& o);

// GRPLVL: the group's row in tgroup at the level (SCH1 the run state's PACE) unless the top
// group already holds it, then its children (area rows of the prefix AX0 whose UNDER names it), in
// code order, a level deeper each; a group already on the path from the top group is not entered
// again. tgroup must be open.
void GRPLVL(std::string& group, double& level);
// VALGRP: adds the sums to the tgroup row of the group and of each ancestor, each group at most
// once; the group is given back unchanged.
void VALGRP(const std::string& account, std::string& group, const Sums& sums);
// Opens the work table tgroup afresh (index on ADLG).
bool openTree();

// The parent of a group (the first five characters of its UNDER), "" for a top group.
std::string parentOf(const std::string& group);

}  // namespace kx::deals
