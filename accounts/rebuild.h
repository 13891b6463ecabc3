// Rebuilding a party's bill status: from the settlement rows, or by re-applying the party's credits
// to its bills first in, first out; the balancing opening bill; pending bills made from posting
// lines; and the opening bills of a party kept from the masters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kx {

// Recomputes the bills of the party: mode 1 from their bpaid rows, mode 2 by re-applying every
// credit of the party (receipts and notes) to its open credit bills in date order. side "0" the
// sale side, "1" the purchase side, "2" both. The firm's trans, master, btemp, pbtemp and bpaid are
// used (opened for the call when no area holds them).
void PENDCHK0(std::string_view party, int mode = 2, std::string_view side = "2");

// Keeps one balancing opening bill per side so that the party's pending opening bills add up to
// its opening balance.
void PENDOLD0(std::string_view party);

// Makes the posting line the selected trans stands on a pending bill of the side ("A" sale, "B"
// purchase): the bill it links when that exists (later bills of the same key removed), else a new
// voucher-made bill; the line's link names the bill afterwards.
void PENDMARK(std::string_view side);

// The next serial of the selected bill table for a voucher-made bill: 6 digits, one more than the
// larger of the last key's serial and the last "*" key's serial. Order, record and filter are kept.
std::string GETLASTBBN();

// One opening bill of a party as the masters keep it: side "A" sale (debtor), "B" purchase
// (creditor). key blank makes a new bill; amount 0 removes it.
struct OpeningBill {
    std::string key;
    std::string series;          // BTI (sale) or VTYPE (purchase)
    double number = 0;           // BNK
    std::string supplierSeries;  // BNK2 (purchase)
    std::string date;            // "yyyymmdd"
    double amount = 0;           // BTOT
    double balance = 0;          // BTOT1, what is still open
};
// Saves the opening bill; returns its key ("" when removed or refused). The bill's paid part
// (amount - balance) is kept as its one date-keyed bpaid row.
std::string saveOpeningBill(std::string_view party, std::string_view side, const OpeningBill& bill);

// One opening hundi voucher of a party: a trans row keyed "*" + 7 digits dated before the year,
// of the amount owed (stored negative). key blank makes a new one; amount 0 removes it.
struct OpeningHundi {
    std::string key, series, date;
    double number = 0, amount = 0;
};
// Saves the opening hundi voucher; returns its key ("" when removed or refused).
std::string saveOpeningHundi(std::string_view party, const OpeningHundi& hundi);

// The first day of the financial year and the day before it ("yyyymmdd"; "" when not set).
std::string yearStart();
std::string dayBeforeYear();

// The key of a new opening bill or opening hundi voucher in the selected table: "*" + the record
// count + 1 (6 digits, 7 for a voucher), counting on while the key exists (order on the key
// controlling; the caller holds the table lock).
std::string openingKey(bool voucher);

}  // namespace kx
