// Payments of sales bills at the list: the accounts a spot payment may be received in (A_EPMT),
// the cash received on a bill of the counter variant (F2), and the accounting entries of a saved
// bill (VIEWVOU, view code 0xCE).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

// A_EPMT: "ACASH", then every account of the bank letters (M_BS) whose type GP1 is "1" (a bank),
// in code order.
std::vector<std::string> spotPayAccounts();
// The refusal of a spot-payment account, "" when it is one of spotPayAccounts(): " e-pmt code
// does not exist".
std::string spotPayAccountRefusal(std::string_view code);
// The account of the spot payment stored with the bill key ("" when none).
std::string storedSpotPayAccount(std::string_view key);

// The cash a customer hands over for a bill of total, read after the prompt: short of the total
// "Insufficient cash received", above it the change to give back. False after Esc.
bool takeCash(const std::string& prompt, double total);
// Cash received on the bill of the current btemp row (F2 of the counter variant): a KOT not yet a
// bill is refused under screen option 64; an unpaid bill takes the account and the amount
// received, becomes paid and gets a new spot payment for its total; a paid bill may be set back
// to unpaid by a user with Z_PRN (or user "0"), its spot payment removed. True when the bill
// changed.
bool cashReceived();
// The delivery flag of business "b" (F2): an undelivered bill is marked delivered ("I"), a
// delivered one may be set back to "2". True when it changed.
bool toggleDelivery();

// One posting of a saved bill: the account, what it is credited and what it is debited.
struct BillPosting {
    std::string account;
    double credit = 0, debit = 0;
};
// The postings a saved bill makes (none for a pending bill): the lines by goods head and their
// old-style tax heads, the counted bottom rows on their heads, the round-off on EZ100 and the
// total on the party (ACASH for a cash bill), accounts in the order met.
std::vector<BillPosting> billPostings(std::string_view key);
// The debit less the credit of the postings (0 for a bill in balance).
double postingsDifference(const std::vector<BillPosting>& p);
// VIEWVOU: "Observe accounting entries of bill": the postings of the bill key in the browser,
// credit and debit totals at the foot, the difference as "Diff:" in the title.
void VIEWVOU(std::string_view key);

// Registers the layout of view code 0xCE, keeping the totals the code has.
void registerPostingsView();

// Procedures of payments.cpp by name.
extern const xb::ProcTable kPaymentsProcs;

}  // namespace kx
