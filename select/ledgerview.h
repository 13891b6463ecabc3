// The ledger menu, the account ledger on screen and the F5 look at any account's months, days and
// entries from any screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kx {

// The message that refuses a period, "" when it is good: the first and last dates must lie in the
// accounting year first..last (the day after its end allowed), and the first not after the last.
std::string ledgerPeriodError(int32_t from, int32_t to, int32_t yearStart, int32_t yearEnd);

// The accounts marked on the multiple pick list of window code window over the master in name
// order, in the order marked; all of them (A), every account that passes the filter in name
// order. Nothing on Esc.
std::optional<std::vector<std::string>> pickAccounts(const std::string& window);

void KRPRG5();  // the ledger menu
void XRP5();    // an account's ledger with its options (PCH 2 general, 3 two-sided)
void MRP5A();   // the F5 hot key and the quick ledger
// The quick-ledger option menu for one account (details, summary, pending bills); the details
// offer the period first..last ("yyyymmdd"; blank: the year's first day and today within the year).
void MRP5B(const std::string& account, const std::string& first, const std::string& last, const std::string& flag);

}  // namespace kx
