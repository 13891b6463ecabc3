// The outstanding list: the balances of accounts as on a date, account by account or summed by a
// group, as receivables, payables or both, above a minimum, optionally split into six age slabs.
// The age-slab rule serves the statement of account deals too.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace kx::outstanding {

using Slabs = std::array<double, 6>;
using Limits = std::array<int, 6>;

// The slab limits in days, each greater than the one before or zero; false for a list that
// breaks the rule.
bool limitsValid(const Limits& l);

// The ages of a balance (credit-positive) of the account: going back from its last day total
// dated up to the credit date, each day's debits (debit balance, days up to the debit date only)
// or credits (credit balance, days up to the credit date), capped at what is not yet placed, go
// into the first slab whose limit the day's age from the credit date does not exceed; what is
// left goes into slab 6. Amounts are absolute.
Slabs ageSlabs(const std::string& account, double balance, const std::string& debitDate, const std::string& creditDate,
               const Limits& limits);

// The balance of the account (credit-positive): its opening, every total up to the debit date and
// the credits alone of the days after it up to the credit date.
double balanceOn(const std::string& account, const std::string& debitDate, const std::string& creditDate);

enum class List { Receivable, Payable, Both };
enum class Base { Area, District, AdditionalGroup, SpecialGroup, Schedule };
// The nine keys of the accounts-wise order.
enum Key { kName, kArea, kDistrict, kPartyCode, kSchedule, kBalance, kAdditional, kSpecial, kAreaRoute };
inline const char* const kKeyLabels[9] = {"Name of a/c    ", "Area           ", "District       ",
                                          "Party -Code  ",   "Schedule       ", "Balances      ",
                                          "Addl.Group",      "Special Group",   "Area+route"};
inline const char* const kBaseLabels[5] = {"Area", "District", "Addl.Group", "Spl.Group", "Schedule"};

struct Options {
    bool summary = false;
    std::string debitDate, creditDate;  // "yyyymmdd"
    List list = List::Receivable;
    double minimum = 0;
    bool ageWise = false;
    Limits limits{7, 15, 30, 45, 60, 999};
    std::array<int, 9> priorities{1, 0, 0, 0, 0, 0, 0, 0, 0};  // accounts-wise
    Base base = Base::Area;                                    // summary
    const std::set<std::string>* chosen = nullptr;             // picked codes (accounts or groups)
};

// The sort expression of the priorities: the keys above zero in priority order; "" for none.
std::vector<Key> sortKeys(const std::array<int, 9>& priorities);

struct Row {
    std::string code, name, sortKey, group, groupName;
    double balance = 0;  // credit-positive
    Slabs slabs{};
    int count = 0;  // accounts summed into a group row
};

// The accounts of the master (open under MASTER) in name order, with their record numbers.
struct Account {
    std::string code, name;
    uint32_t rec = 0;
};
std::vector<Account> accountsByName();

// The rows, ordered by their sort keys (accounts-wise) or group (summary).
std::vector<Row> build(const Options& o);

// Whether the first key of the priorities is a group (area, district, schedule, additional or
// special group), which the built-in layout can head its groups by.
bool groupKeyFirst(const std::array<int, 9>& priorities);
// The same, giving the group's base.
bool groupKeyFirst(const std::array<int, 9>& priorities, Base& base);
// The sort text of the keys for the account the master table stands on.
std::string sortText(const std::vector<Key>& keys, double balance);
// The first five characters of a group's name (padded) and its code: a group's sort key.
std::string named5(const std::string& name, const std::string& code);

// The group code of the base for the account the master table stands on, and the group's name.
std::string groupCode(Base b);
std::string groupName(Base b, const std::string& code);

}  // namespace kx::outstanding
