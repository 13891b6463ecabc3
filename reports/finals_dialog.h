// The dialogs the final accounts share: the trading account's questions, the output choice, the
// disk file and the pick list of accounts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reports/final_accounts.h"
#include "runtime/value/value.h"

namespace kx::finals {

enum class Output { Printer = 1, View = 2, Disk = 3 };
enum class TradingKind { Consolidated = 1, StockHeadWise = 2, WithPL = 3, Format = 4 };

struct TradingDialog {
    TradingChoice choice;
    Output output = Output::View;
    TradingKind kind = TradingKind::Consolidated;
    bool quantities = false, bulkUnit = false;
};

// The trading account's dialog (a box; Esc one field back, on the first field leaves): false when
// left.
bool askTrading(TradingDialog& d);
// "Printer/View/Diskfile?": false on Esc.
bool askOutput(Output& out);
// The disk-file dialog: sets the output file (MFNAME, SCN1); false when left.
bool askDiskFile(std::string& file, const std::string& proposed);
// The pick list of the accounts ("A" all, marks otherwise): the choice's picked accounts and
// allPicked; false on Esc or when nothing was marked.
bool pickAccounts(const std::vector<ListAccount>& list, TradingChoice& c);

// A choice among options in a box below the row: the chosen option's number (1 first), 0 on Esc.
int pickOption(int row, int col, const std::string& prompt, const std::vector<std::string>& options, int first);
// Writes a variable where it is visible, else makes it public (the print variables).
void putVar(const std::string& name, xb::Value v);
// The pick list of a window code over the table SAREA selects (the caller's selected table for the
// codes that list it; vcash2 emptied first), starting at WIND_YSTART: false on
// Esc; all is set when "A" took every row, else recs holds the marked rows' record numbers. The
// records of marked are marked when the list opens.
bool pickRecords(const std::string& code, bool& all, std::vector<uint32_t>& recs,
                 const std::vector<uint32_t>& marked = {});

// The default of a stock option for a date: "Closing stock as entered" when the closing-stock
// table holds a price-table row for it, else "Calculate closing stock".
StockOption defaultStockOption(const std::string& date);
// The refusal of a dialog date, "" when it lies in the year.
std::string dateRefusal(const std::string& date);

}  // namespace kx::finals
