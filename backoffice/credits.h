// Scheme credit notes per bill: the credit-note rows (mode "0") of the bill's party matched
// against a saved sale bill, written as the bill's scheme lines (cbills) and a pending note
// (cbtemp). A bill is checked and written under the table locks of both, so that two nodes never
// give one bill its credit twice.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sales/schemes.h"

namespace kx {

// A bill and an amount: its unpaid balance, or what a credit settles on it.
struct Settled {
    std::string bill;
    double amount = 0;
};

// Opens cbtemp (cbde1, cbbn1) and cbills (cbbn) of the firm folder, and the scheme tables, when
// not open. False when one cannot be opened.
bool openCreditTables();

// The scheme lines the saved sale bill bbn (btemp, its lines in bills, its settlements) earns from
// its party's credit-note rows: the item pass, the payment pass and the bill pass.
std::vector<SchemeCredit> billCredits(const std::string& bbn);

// What a credit settles on bills with the open balances given, in order: each takes the smaller
// of its balance and the credit left, until the credit is used up.
std::vector<Settled> settleCredit(const std::vector<Settled>& open, double credit);

// Adds the bill to the credit notes of processing date date ("yyyymmdd"): its scheme lines and
// its note, when it earns anything. A bill already given its credit is refused with "Scheme
// already given on bill no:" + number + " on date " + date in *told. True when a note was written.
bool addBillCredit(const std::string& bbn, const std::string& date, std::string* told);

// VIPRG6 for one note (record rec of cbtemp, without a voucher): a journal voucher of series on the
// processing date, "Scheme discount on bill no.:" + the bill's number, the party with the note's
// total and each scheme account with minus its lines' sum, settled against the note's bill and
// then the party's later unpaid bills (settleCredit). The note takes the voucher key, which is
// returned; "" when nothing was posted (a note with a voucher, freed, or of total 0). The note is
// held under its record lock throughout.
std::string postCreditVoucher(uint32_t rec, const std::string& series);

// AIPRG6D for one note (record rec of cbtemp): its voucher reversed and removed (RTRANS) and its
// key cleared; withNote also frees its scheme lines and the note itself (key "0000000", deleted).
// All under the table locks of cbtemp and cbills.
void cancelCreditNote(uint32_t rec, bool withNote);

}  // namespace kx
