// The counter's retail sheet: running quantities of the items sold over the day at each rate in
// the firm table retail, one row per item and rate. One opening of the sheet (R_SHEET) adds its
// quantities to the rows under the table's lock and remembers what it added row by row, so that
// "Ignore" takes back exactly its own quantities whatever other nodes added meanwhile, and "Print"
// turns them into one cash bill of the counter's cash party. "!" in the bill grid (I_WIND0) loads
// the sheet's rows as lines of the bill in hand.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

// The key of item's row at rate: the item + STR(10000000 + rate x 100, 8).
std::string retailKey(std::string_view item, double rate);
// Opens the firm's retail table shared with its index when no area holds it; false when it
// cannot be opened.
bool openRetailTable();

// The cash party of the counter's bills: the first account, in name order, whose name begins with
// "*"; "" when the firm has none.
std::string counterCashParty();

// What one opening added to one row of the sheet.
struct RetailEntry {
    std::string item, name;
    double rate = 0, qty = 0;
    bool appended = false;  // the row was made by this opening
};

// The quantities of one opening of the sheet.
class RetailOpening {
public:
    // Adds qty of item at rate to its row (appended when missing) under the table's lock: IQU grows
    // by qty, AMT = round(IPS x IQU, 2), IQU1 = qty. Nothing for a quantity or rate of 0.
    void add(const std::string& item, const std::string& name, double qty, double rate);
    // Takes this opening's quantities back out of their rows (IQU less them, AMT again, IQU1 0),
    // each row under its record lock, and empties the opening. With dropNewRows (Ignore) a row this
    // opening made and that holds no quantity then is removed: the sheet is as it was.
    void takeBack(bool dropNewRows = false);
    // The rows touched, one an item and rate, in the order first touched.
    const std::vector<RetailEntry>& rows() const { return rows_; }
    // The opening's total: the round(quantity x rate, 2) of every quantity added.
    double total() const { return total_; }
    bool empty() const { return rows_.empty(); }

private:
    std::vector<RetailEntry> rows_;
    double total_ = 0;
};

// Saves the opening as one new cash bill of series: the bill in hand (its work tables and
// variables) set aside and restored after, one line per row touched (its quantity in this opening,
// the row's rate, no discount, the goods head the item takes for the cash party), party the
// counter's cash party, the series' next number, today kept within the financial year, the bottom
// rows computed, then saved; the opening's quantities then leave the sheet (they are billed).
// False with why told (and the sheet and the books as they were) when the bill cannot be made.
// key gets the saved bill's key.
bool billRetailOpening(RetailOpening& opening, const std::string& series, std::string& why, std::string* key = nullptr);

// R_SHEET: the sheet's entry (item, quantity, rate a row), then "Save ", "Print" or "Ignore".
void R_SHEET();
// I_WIND0: every row of the sheet with a quantity becomes a line of the bill in hand at the row's
// rate; the sheet stays as it is. False when no line was added.
bool I_WIND0();

extern const xb::ProcTable kCounterProcs;  // counter.cpp

}  // namespace kx
