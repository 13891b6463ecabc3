// The bills report of a ledger (MRP7): the sales and purchase bills behind the ledger's lines,
// one row a bill ("Only bills") or each bill with its lines ("Bills detail"), and the totals.
#pragma once

#include <string>
#include <vector>

#include "runtime/vars/procs.h"
#include "select/ledger.h"

namespace kx::ledger {

struct BillLine {
    std::string item;  // item name + "(" + sales account name + ")"
    double bulk = 0, qty = 0, rate = 0, amount = 0, tax = 0;
};
struct BillRow {
    std::string date;    // yyyymmdd
    std::string number;  // sales: display number; purchases: number + ":" + supplier's bill date
    double bags = 0, bulk = 0, qty = 0, amount = 0, tax = 0, total = 0;
    std::vector<BillLine> lines;
};

// The bills of the ledger's bill lines in ledger order, each with its lines (voucher and text
// lines left out).
std::vector<BillRow> billsOf(const Ledger& l);

// Prints the bills through the rows of sys3 ("Bills detail" with each bill's lines) into the
// open output under the title and period. False when the user stopped it.
bool printBills(const std::vector<BillRow>& bills, bool detail, const std::string& title, const std::string& first,
                const std::string& last);

// MRP7: the bills report of the ledger run's accounts (LACC) of its period (MDATE1..MDATE2), the
// report "B" only bills or "P" bills detail (YN4), to its output (YN0: "0" view, "1" printer, "2"
// disk file); a ledger without bills prints nothing and opens no output.
void MRP7();

}  // namespace kx::ledger
