// The dialog pieces the outstanding list and the statement of account deals share: the option
// menu, the stored answers of the customer rows "101I"/"201I" + option, the sequence of nine keys,
// the age slabs, the guard that puts the run state back and the pick lists over accounts or groups.
#pragma once

#include <array>
#include <set>
#include <string>

#include "reports/outstanding.h"
#include "runtime/value/value.h"
#include "ui/steps.h"

namespace kx::balance_dialog {

// "Accounts wise   " / "Summary (Groups)": 1 or 2, 0 when Esc left it.
int askOption(bool summary);

// The answers stored in CA1 and CA4 of the row (digits as 0-based option numbers).
struct Stored {
    int groupHead = 1, output = 0, ageWise = 1, list = 0;  // list: list option, or the scope
    std::array<int, 9> priorities{1, 0, 0, 0, 0, 0, 0, 0, 0};
    xb::Value first, second;  // the two dates
    outstanding::Limits limits{7, 15, 30, 45, 60, 999};
    xb::Value minimum = xb::Value::num(0);
    int base = 0, ledger = 0;
    std::string format;
    // Reads the row; a date that is blank or outside the year (y1..y2) takes its default.
    void read(const std::string& key, const std::string& y1, const std::string& y2, const std::string& first1,
              const std::string& second1, const std::string& defaultFormat);
    void write(const std::string& key) const;
};

// The sequence's nine priorities at row (Esc goes back); "Invalid index " when none is given.
steps::Step askSequence(int row, int col, std::array<int, 9>& priorities, const char* lastLabel);
// "Agewise Balances ?" and, with "Yes", the six slabs, refused with "Invalid slab" and asked again.
steps::Step askSlabs(int row, int col, int at, int& ageWise, outstanding::Limits& limits);
// A date refused outside the financial year.
bool inYear(const xb::Value& d, const std::string& y1, const std::string& y2);
std::string ymdOf(const xb::Value& v);

// The pick list over the accounts: the codes marked (none: every account); false on Esc.
bool pickAccounts(std::set<std::string>& chosen);

// The pick list over the groups of the summary base (areas, districts, additional or special
// groups, schedules): the codes marked (none: every group); false on Esc.
bool pickGroups(outstanding::Base base, std::set<std::string>& chosen);

// After the dialog: the disk-file dialog when disk (proposing the name), the selection memory reset
// and the pick list over the accounts, or over the groups of the summary base (chosen left empty
// for all); false when left.
bool beforeRun(bool disk, const std::string& proposed, bool summary, outstanding::Base base, std::string& file,
               std::set<std::string>& chosen);

// The end of a page of a built-in layout: a line of 80 "-" at row, "contd." below at column 70 and
// the page ejected; row back to 0.
void pageEnd(double& row);

// Sets REFLAG from the entry-type answer for the run; puts it back with the selection memory and
// the screen, and closes the work tables, on every way out.
class Guard {
public:
    Guard();
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    std::string screen_;
    xb::Value reflag_;
};

}  // namespace kx::balance_dialog
