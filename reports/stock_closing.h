// The closing-stock menu's rows after the processing: the closing stock of stock4 and the year's
// opening stock stored as the stock heads' totals of the date-wise stock table cstock.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "reports/closing.h"

namespace kx::stock {

// Runs row 2 to 4 of the closing-stock menu (text the row's caption); true when the operator
// cancelled the whole menu.
bool closingMenuRow(int row, const std::string& text);

// Whether a valuation has been processed: the firm's closing stock table (stock4) holds a row.
bool hasStock4();

// The stock heads' totals of stock4 for the heads of a category (the transfer's T: trading and
// manufacturing heads, C: commission heads, any other: every head); cancelled is set when the
// operator cancels at a negative stock.
std::map<std::string, closing::HeadTotal> stock4Totals(char which, bool& cancelled);
// The stock heads' totals of the godown opening entries up to the first date of the year.
std::map<std::string, closing::HeadTotal> openingTotals();

// The notice before a stock table is stored (items: the price table's, of items and stock heads;
// else the transfer's, of stock heads): "Y" all completely, "X" leaving the others not covered, ""
// for any other key.
std::string askStoreNotice(bool items);

// --- the review of stock4 (row 2) -------------------------------------------------------------------

// The review screen ("Modify Stock/Print"): claims stock4 for this node first (another node's
// claim is refused with its node); true when Esc left the menu entirely.
bool reviewStock4();

// The choices of a quantity adjustment voucher: receipt and issue activities, the stock-voucher
// series and the voucher date ("yyyymmdd").
struct Adjustment {
    std::string receipt, issue, series, date;
};
// Posts one quantity adjustment voucher of diff (new less old quantity) of the item in the stock
// head and godown through TGOD: a receipt of the receipt activity when positive, else an issue;
// nothing when diff is 0. The refusal, "" when posted.
std::string postAdjustment(const std::string& item, const std::string& head, const std::string& godown, double diff,
                           const Adjustment& a);
// The refusal of a row's quantity and cost price ("Invalid stock", "Invalid price:"), "".
std::string stockRowRefusal(double qty, double rate);
// The refusal of a new entry's item and stock head, "" when both are good.
std::string newRowRefusal(const std::string& item, const std::string& head);
// Saves a row of stock4 (rec 0: a new entry of the item and head) with its quantity and rate, the
// item's PCOST0 and, with a voucher, the adjustment of the quantity changed (posted first: a
// refused voucher changes nothing). The refusal, "" when saved.
std::string saveStockRow(uint32_t rec, const std::string& item, const std::string& head, double qty, double rate,
                         const Adjustment* voucher);
// Deletes a row; with a voucher the adjustment of minus its quantity is posted first.
std::string deleteStockRow(uint32_t rec, const Adjustment* voucher);
// AUTOSTK: the refusal of a level ("Invalid qty level" for a negative level other than -1); the
// removal of the rows shown whose quantity is not above a positive level, or 0 or below for -1,
// each with a voucher of minus its quantity when asked. Returns the rows removed.
std::string smallBalanceRefusal(double level);
int removeSmallBalances(double level, const Adjustment* voucher);
// F8: the refusal when a row shown has a negative quantity; the price table of the rows shown on
// the table's date in cstock (all: every row of the date zeroed and every other head's stored
// quantity 0 first), each touched head row then the sum of its item rows.
std::string negativeRowsRefusal();
std::string storePriceTable(bool all);
// MRP11: the closing-stock sheet (YX "P" full, "Q" quantities only; MSEQ "1" godown-wise; XDATE);
// printSheet prints the rows shown to the open output.
void MRP11();
void printSheet(bool quantitiesOnly, bool godownWise, const std::string& date);
// The last row of a page of the built-in stock layouts: the firm's page length (60 when it is 20
// or less) less 10 for a laser printer (printer type "1" or printer control "3").
int builtInBreakRow();
// NRANGE: a range of figures; false on Esc. rangeRefusal: "Last figure exceeds than start figure".
bool NRANGE(double& first, double& last);
std::string rangeRefusal(double first, double last);
// F4: the refusal of a target firm for the cost master ("Un-authorised Accessing" outside the
// user's firms TFIRMS), "" when it may be written; copyCosts writes each row shown's rate as the
// target item's cost price IPE2: the target code is the item link's, else the same code; an item
// the target lacks is copied whole; one of another name, not linked, is copied under the target's
// next free code (its highest numeric code + 1 not in use) with a link row when asNew (code, own
// name, target's name) says so, else its cost is changed. Under the target tables' locks. Returns
// the items written.
std::string costMasterRefusal(char target);
int copyCosts(char target,
              const std::function<bool(const std::string&, const std::string&, const std::string&)>& asNew);
// MRP5S: the selection menu of the table.
void MRP5S();

}  // namespace kx::stock
