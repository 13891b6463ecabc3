// Old bills of parties (CPRG7): a party's opening balance carried into bill-wise settlement as one
// old bill (key "*" + serial, dated the day before the year, series "_"): checked against the
// party's pending bills, made, and removed again.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

enum class OldBillOp { Check = 1, RemoveAll = 2, Generate = 3, RemoveOwn = 4 };

// Whether the account takes old bills: a party with an opening balance, not the cash account and
// not an account of groups "0", "2", "G", "E" or "T". master must stand on the account.
bool takesOldBills();

// Why the party's old bills may not be removed: "" when none of them is settled by a voucher (a
// bpaid row other than the bill's own paid part), else the refusal naming the bill.
std::string settledOldBill(std::string_view party);

// Removes the party's old bills (every "*" bill, or with ownOnly those of series "_"), sale and
// purchase side; the number removed.
int removeOldBills(std::string_view party, bool ownOnly);

// Makes the party's old bill from its opening balance (credit-positive): a sale bill for a debit
// balance, a purchase bill for a credit one. Its key, "" when the balance is nil.
std::string makeOldBill(std::string_view party, double opening);

struct OldBillOutcome {
    int done = 0;
    std::vector<std::pair<std::string, std::string>> skipped;  // party, reason
};
// Runs Remove (all or own) or Generate over the parties (account codes); master, btemp, pbtemp,
// bpaid and sysfirm open. The skipped parties come back with their reasons.
OldBillOutcome runOldBills(OldBillOp op, const std::vector<std::string>& parties);

// The menu procedure.
void CPRG7();

extern const xb::ProcTable kOldBillProcs;

}  // namespace kx
