// Voucher posting: the lines of the node's voucher buffer trans2 become rows of the firm's posting
// table trans, with running balances, day and month totals, narrations, pending-bill headers,
// tax-form rows, hundi links, cost-centre shares and bill-wise settlement.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "billing/voucher_hook.h"

namespace kx {

// Posts every voucher of trans2 (consecutive rows of one TVR make one voucher), then writes the
// settlement rows of tbpaid into bpaid and refreshes every bill they (and AA_BBN) name. XCW says
// how the key is found: "n" and "m" (and "N" on a LAN) take the next one under the table lock of
// trans, "N" on a single machine and "O" keep the buffer's; "O" and "m" first free the rows of
// the voucher STVR names. kind "2" is the on-the-spot payment of a saved bill: it always takes a
// fresh key and frees nothing. The caller's set holds trans (with its tvr order), trans2, master,
// cash1, cash2, nara, tbpaid and, when lines need them, btemp/pbtemp and tbpaid2; bpaid and forms
// are opened here when missing. A line on an account that master does not hold shows "Such
// account not exists" and nothing is written, as for a figure voucherFigureRefusal refuses. The
// new key is left in STVR.
void TTRANS(std::string_view kind = {});

// Posts the buffer trans2 as a new voucher of series dated date (yyyymmdd) through TTRANS: the
// key and, when number is 0, the number taken under the lock of trans. The new key ("" when
// nothing was posted).
std::string postNewVoucher(const std::string& date, const std::string& series, double number = 0);

// Whether every figure posting the buffer trans2 makes fits its field: each line's figures in
// trans, the voucher's balancing amount, and each account's running balance MCB moved by its
// lines. "" when they do, else the refusal naming the first field that does not ("Figure too
// large for TAT: nothing saved"). TTRANS refuses such a buffer and writes nothing; entry asks
// it before a saved voucher is reversed.
std::string voucherFigureRefusal();

// Copies the cost-centre shares of one buffer line (tbpaid2 rows whose BTOT1 is line, the
// line's record number in trans2) into bpaid as rows of kind "P" under key: "V" + the voucher's
// 7-digit serial + the 3-digit line number.
void ADDCOST(std::string_view key, uint32_t line);

// The status of one bill from its settlements: billCode "A" a sale-side bill (btemp), any other
// a purchase-side bill (pbtemp); key its 7-character bill key. A cash bill (BCE "1") or one of
// total 0 or less is paid ("0", nothing open); otherwise the bpaid rows of the bill whose voucher
// line still exists in trans (rows paid by "x", "y", "X" or "Y" documents count without that
// test) decide: at least the total paid "0"/0, none unpaid "2"/total, else part paid
// "1"/total less settled. A bill that is not found is left alone.
void refreshBillStatus(std::string_view billCode, std::string_view key);

// The key of a new pending-bill header in the selected bill table (key order controlling, table
// lock held by the caller): "*" + 6 digits, one more than the serial of the last key, skipping
// keys in use.
std::string newHeaderKey();

}  // namespace kx
