// Godown postings: a stock voucher's lines (the node's buffer trans2) become rows of the firm's
// table godown, with the items' day and month stock totals (kind "1", godown rows "7"), lot rows,
// cost-centre shares and bags narrations; a posted voucher is reversed row by row. Also the
// stock of an item by godown and stock head for the entry screens.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

// The next stock-voucher key: "s" + the highest live key's 7 digits + 1 ("s0000001" for a table
// without live vouchers; freed rows never count). "" when "s9999999" is taken. The caller holds
// the godown table lock and has godown (alias GODOWN, with its key order gvr) open.
std::string nextStockKey();

// TGOD: posts every row of trans2 as one stock voucher. A new voucher (XCW "N") takes its key
// (left in STVR) and, when the number MVNO of series MVTYPE is used, the next number (left in
// MVNO) under the godown lock; an edit (any other XCW) keeps STVR. The date of a row is its TDE,
// else XDT. Before the first write every issue row of tpacking is checked against its lot. The
// refusal ("" when posted): "Issue qty exceeds " + lot, "Stock voucher keys are used up", or
// "Corruption found in godown.dbf" when the key is already held by a live row. locksHeld: the
// caller holds the godown and packing table locks (an edit's reversal and posting as one).
// automatic: the voucher is made from a day's sales (P_FLG "Y").
// The caller's set holds godown (gde, gvr, gpc, gvno), trans2, product, master, stock1 and stock2;
// packing, tpacking, bpaid, tbpaid2 and nara are used when open (or opened when needed).
std::string TGOD(bool locksHeld = false, bool automatic = false);

// RGOD: reverses every live godown row of the voucher key: totals back, lot rows and
// cost-centre shares removed, audit entry "D", the row freed ("00000000", deleted).
void RGOD(std::string_view key, bool locksHeld = false);

// An edit of the posted voucher STVR as one step: under one lock of godown and packing, RGOD,
// then TGOD of the buffer under the same key. Refusal as TGOD's (then nothing changed).
std::string replaceStockVoucher();

// The stock of an item in one godown and stock head up to a date (godown rows of stock1).
struct GodownStock {
    std::string godown;     // GOD
    std::string stockHead;  // a goods head mapped to its stock head
    double qty = 0, bags = 0, extraQty = 0, fats = 0, snfs = 0;
};
// The item's godown rows up to date ("" every date), summed per godown and stock head; rows whose
// quantity is 0 are left out. stock1 is opened when missing.
std::vector<GodownStock> godownStock(std::string_view item, std::string_view date = {});

// The stock head a goods head feeds: characters 12-16 of its CA2 for a head beginning with "G",
// the head itself otherwise. master is opened when missing.
std::string stockHeadOf(std::string_view head);

// GSTOCK: shows the item's stock by godown at row and column (nothing when show is false): up to
// 6 rows in a box; more ask "Press <Y> to see godown-wise stock" and a pick list sets godown.
// Returns the number of rows.
int GSTOCK(int row, int col, std::string_view item, bool show, std::string& godown, std::string_view date = {});

// The list lines GSTOCK shows (godown name (15) + ":" + stock-head name + the firm's unit
// columns).
std::vector<std::string> godownStockLines(std::string_view item, const std::vector<GodownStock>& rows);

extern const xb::ProcTable kGodownProcs;

}  // namespace kx
