// Completion of a sales bill when its lines are finished: the line amounts, the party's balance
// after the bill, the bottom rows, the recalculation and the extra details; and the balances of
// insurance policies and tax-form books that the extra details check.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"

namespace kx {

// BILLPR: completes the bill in hand; accepted is false for a bill without lines or left with
// Esc. ZNW0 "4" says the lines were finished all at once (the bottom rows are computed without
// their screen and the extra details are skipped).
void BILLPR(bool& accepted, const std::string& gridScreen);
// SALES: the extra details of the bill (supply type and GST particulars, transport, terms).
void SALES();

// INS_BAL: the balance of an insurance policy (kind "M": its amount less the totals of the bills
// carrying it and the amounts posted against it) or of a tax-form book (kind "N": its forms less
// one per bill). self: the key of the bill being changed, which does not count against itself.
// limited is false for a policy or book of amount 0.
double INS_BAL(std::string_view code, std::string_view kind, std::string_view self, bool* limited = nullptr);
// The insurance number offered to a new bill under a policy: the highest of its bills' plus one.
long nextInsuranceNumber(std::string_view policy);
// The form number offered to a new bill under a form book: its highest plus one.
long nextFormNumber(std::string_view book);
// The purchase bills a sale in transit may list, in date order: those no sale has sold in transit,
// those a sale that is gone or no longer lists them had sold, and those of the bill self (also
// put in onThisBill).
std::vector<std::string> transitPurchases(std::string_view self, std::vector<std::string>* onThisBill = nullptr);
// The pick list of those purchases, the ones of current (7-character keys joined) marked; picked
// gets the marked keys joined in the list's order. Picking all is refused; false after Esc.
bool pickTransitPurchases(std::string_view self, const std::string& current, std::string& picked);
// The party's balance after the bill as shown: the absolute amount with "Cr" or "Dr".
std::string balanceAfterText(double balance);

namespace rs {

// How the grid's lines were finished: "4" all at once (F4 or "+"), else "3" (made by the grid).
inline const xb::Var ZNW0{"ZNW0"};
inline constexpr std::string_view kCompletionWorkVars[] = {"ZNW0"};

}  // namespace rs

// Procedures of completion.cpp by name.
extern const xb::ProcTable kCompletionProcs;

}  // namespace kx
