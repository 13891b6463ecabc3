// The pending-bill screens of a party: its opening bills (or opening hundi vouchers) kept from the
// masters, its pending bills looked at from the ledger, and the open hundi a payment line settles.
#pragma once

#include <string>
#include <string_view>

#include "runtime/vars/procs.h"
#include "ui/viewcode.h"

namespace kx {

// The opening bills of the party: side "1" a debtor (sale-side bills), "0" a creditor
// (purchase-side bills); with hundi "Y" its opening hundi vouchers instead. balance is the opening
// balance the list should add up to; skip "Y" returns at once when it already does.
void PENDB(std::string_view party, std::string_view side, double balance, std::string_view hundi = "N",
           std::string_view skip = "N");

// The pending credit bills of the party (the code's first 5 characters) on the side its running
// balance is on. exit: "4" check payments, "8" adjust by FIFO, "O" a bill chosen, "E" Esc; link:
// the bill as "A"/"B" + key, or for "8" the side digit + party.
void BILLPEND(std::string_view partyDate, std::string& exit, std::string& link);

// The open hundi a payment line of the account settles. linked is set and link holds the hundi
// line's key + 3-digit serial when one is chosen; interest the interest total of the account on
// the line's side (a credit line when credit) and interestKey the last interest voucher.
void PENDC(std::string_view account, bool credit, bool& linked, std::string& link, double& interest,
           std::string& interestKey);

// The list text of an opening bill, hundi voucher or pending bill the selected table stands on.
ViewLine pendingLine();

extern const xb::ProcTable kPendProcs;
extern const ViewCodeTable kPendViewCodes;

}  // namespace kx
