// Printing stock vouchers: the checklist of a period (STKPRN) gathered into the node's work table
// tgodown and printed through its user format, and one voucher printed from the voucher list.
// The printing itself is reached by registered name (the format choice, the disk file and the
// report driver live above this folder).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kx {

// How the checklist rows are ordered.
enum class ChecklistOrder { Entry, Specific, CostCentre };
// The keys of the specific index, joined in the order chosen.
enum class ChecklistKey { Alphabetic, NumericCode, UserCode, Group1, Group2, Group3, StockHead, Godown, Account };

struct StockChecklist {
    std::string from, to;  // yyyymmdd
    ChecklistOrder order = ChecklistOrder::Entry;
    std::vector<ChecklistKey> keys;
    // The purchase lines that carry no stock are added (the format prints bill dates), each split
    // into its cost-centre shares unless the format prints the bottom rows instead.
    bool purchases = false, splitPurchases = true;
};

// The period of the checklist: both dates within the financial year ("Invalid date "), the last
// not before the start ("Last date exceeds the start date"); "" when sound.
std::string checklistPeriodRefusal(std::string_view from, std::string_view to);

// The period of a report asked on rows 5 and 6 at column col: the year's first day and today (or
// the year's last day) proposed, asked again after a refusal; false on Esc at the start date.
bool askReportPeriod(int col, std::string& from, std::string& to);

// Fills the node's work table tgodown (made afresh, left open under its name) with the live
// voucher rows dated from..to: the sort key of the specific index written after character 30 of
// GNN; by cost centre one row per share of the line (COSTC = centre name (10) + code (5), GQY
// its quantity), lines without shares left out. With purchases, the purchase lines of the period
// that carry no stock follow as rows "P" + bill key of activity "p" going out (movement "1"), the
// supplier's invoice text and date as description, split by cost centre as asked. The index follows the order: date +
// key + line, the sort key, or COSTC + date. Returns the rows written; -1 when the table cannot be made.
int buildStockChecklist(const StockChecklist& c);

// STKPRN: the checklist dialog (format of kind "065", period, order, costing when the format asks
// for it, output) and its printing; registered with the stock-voucher procedures.
void STKPRN();

// The printing the lists share, each reached by registered name:
// the format of the report code chosen by the operator (RFORMAT), "" when none was chosen;
std::string chooseFormat(const std::string& code);
// the output: printer (file ""), a disk file asked by name (DISKF) or a view file; false when left;
bool chooseOutput(int row, std::string& file);
// whether the format's sections name any of the variables;
bool formatUses(const std::string& key, const std::vector<const char*>& names);
// the format printed through the report driver (A_PRINT1) to file when it is not empty.
void printFormat(const std::string& key, const std::string& file);

// F3 on a voucher of the list: the format of kind "054", "Press <Y> for stock voucher view" (to a
// disk file shown afterwards), then the report driver with STVR holding the voucher key.
void printStockVoucher(std::string_view key);

}  // namespace kx
