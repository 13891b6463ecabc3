// The per-line dialogs of voucher entry: a line's amount shared over cost centres, its tax
// deduction, and the due dates of a hundi line.
#pragma once

#include <string>
#include <string_view>

#include "runtime/vars/procs.h"

namespace kx {

// The cost-centre shares of the work line (tbpaid2 rows whose BTOT1 is record) for its amount (a
// quantity for a stock line, link "4" or "5"). Accepted shares add up to the amount and take its
// sign; ref is the stock line's entry. False (tbpaid2 as it was) when the operator leaves with Esc.
bool VCOST(double record, double amount, std::string_view link, std::string_view ref = {});

// The tax deduction of a line on account: the party, the bill it refers to, the base, rate and
// amount deducted.
struct Deduction {
    std::string party, series, billDate;
    double number = 0, base = 0, rate = 0, deducted = 0;
};
// Asks the deduction of the line (a new one proposes the base from the line amount, its sign
// reversed, and the deducted amount from base and rate). True when confirmed.
bool VOU1(std::string_view account, double lineAmount, bool fresh, Deduction& d);

// The due dates and interest rates of a hundi line (key: voucher key + 3-digit line serial) kept
// in duehundi (or in the table of the alias table: the entry's buffer); a new one proposes the
// voucher date, or two months after the last due date.
void PRATIO3(std::string_view lineKey, std::string_view voucherDate, const char* table = "DUEHUNDI");

extern const xb::ProcTable kLineDialogProcs;

}  // namespace kx
