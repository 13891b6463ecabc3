// The bill-wise dialogs: one bill's settlement rows edited against the party's open documents,
// and where a note was adjusted.
#pragma once

#include <string_view>

#include "runtime/vars/procs.h"

namespace kx {

// The settlement rows of one bill (kind "A" sale side, "B" purchase side; codeKey is the kind +
// key, key the key alone or blank). A note is shown by VPAIDCR instead. F3 replaces the bill's
// rows and sets its status; Esc leaves every table as it was.
void VPAID(std::string_view codeKey, std::string_view key);
// The bills a note (kind "A"/"B", key) was adjusted against, with its amount and balance.
void VPAIDCR(std::string_view kind, std::string_view key);

// The bills a voucher line pays directly, from the bill table alias ("BTEMP" or "PBTEMP"), kept in
// tbpaid under the entry's line MENT, voucher key STVR and direction WENT; unless bills were picked
// (KF2) the line's paid total may not pass the voucher amount.
void BILLPAID(std::string_view account, std::string_view billAlias, double voucherAmount);

extern const xb::ProcTable kSettlementProcs;

}  // namespace kx
