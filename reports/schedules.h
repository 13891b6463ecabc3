// The schedules to the balance sheet (the Finals menu's "Schedule Print"): the accounts of the
// sundry debtors, the sundry creditors, one account group, one special or one additional group
// with their balances as on a date, in the built-in layout (report headings P42 and D42), the
// paged viewer or the user format 024.
#pragma once

#include <string>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx::schedules {

enum class Kind { Debtors = 1, Creditors = 2, Group = 3, Special = 4, Additional = 5 };

struct Line {
    std::string code, name, city;
    double balance = 0;  // credit positive
};

// The accounts of a schedule (code: the group's class letter, or the special or additional
// group's code) for the format: every account, zero balances included.
std::vector<Line> accountsOf(Kind kind, const std::string& code);
// The built-in schedule as on date: "ACASH", zero balances and, for debtors, credit balances (for
// creditors, debit balances) left out; in name order.
std::vector<Line> schedule(Kind kind, const std::string& code, const std::string& date);
// The schedule's name: "SUNDRY DEBTORS", "SUNDRY CREDITORS" or the group's name.
std::string scheduleName(Kind kind, const std::string& code);

// The refusal of a group chosen for "Other schedules": a debtors/creditors group.
std::string otherScheduleRefusal(char cls);

void MRPRG17();
void REPO024();

}  // namespace kx::schedules

namespace kx {
extern const xb::ProcTable kScheduleProcs;  // schedules.cpp
}  // namespace kx
