// The closing-stock menu's rows after the processing: the closing stock of stock4 and the year's
// opening stock stored as the stock heads' totals of the date-wise stock table cstock.
#pragma once

#include <map>
#include <string>

#include "reports/closing.h"

namespace kx::stock {

// Runs row 2 to 4 of the closing-stock menu (text the row's caption); true when the operator
// cancelled the whole menu.
bool closingMenuRow(int row, const std::string& text);

// Whether the firm has its closing stock table (stock4).
bool hasStock4();

// The stock heads' totals of stock4 for the heads of a category (the transfer's T: trading and
// manufacturing heads, C: commission heads, any other: every head); cancelled is set when the
// operator cancels at a negative stock.
std::map<std::string, closing::HeadTotal> stock4Totals(char which, bool& cancelled);
// The stock heads' totals of the godown opening entries up to the first date of the year.
std::map<std::string, closing::HeadTotal> openingTotals();

// Stores the heads' totals on date: each head's stored quantity in its account and its row of
// cstock (added when missing); with zeroFirst every head row of the date is zeroed first (all
// under the table lock).
void storeHeadTotals(const std::map<std::string, closing::HeadTotal>& totals, const std::string& date, bool zeroFirst);

}  // namespace kx::stock
