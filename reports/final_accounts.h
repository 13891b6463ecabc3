// The trading account, the profit and loss account and the balance sheet of the Finals menu: each
// built as a two-column account (the "To" side left, the "By" side right) from the balances and the
// closing-stock table, printed through the report headings P33/P34/P35, P3A and P3B or shown in the
// paged viewer. The trading account keeps its gross result and date in the firm's sysmain row, the
// profit and loss account its net result and the partners' shares, which the balance sheet reads.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx::finals {

// One line of a column: a heading with its amount, an indented member line (its amount shown in
// the text), or an empty line.
struct Entry {
    std::string text;
    double amount = 0;
    bool member = false;
    bool blank = false;
    // The printed particulars: a member line carries its amount inside.
    std::string particulars() const;
    // The particulars in a column of the width: a member line's text is cut so that its amount
    // ends at the column's edge; other lines are the particulars as they are.
    std::string particularsIn(size_t width) const;
};

struct TwoColumns {
    std::vector<Entry> left, right;
    double leftTotal = 0, rightTotal = 0;
    // The first heading of the side with the text, nullptr when none.
    const Entry* heading(bool leftSide, const std::string& text) const;
    // The member lines under a heading.
    std::vector<Entry> members(bool leftSide, const std::string& heading) const;
};

enum class StockOption { Calculate = 1, AsEntered = 2, Without = 3 };

// What the trading account's dialog asked.
struct TradingChoice {
    std::string start, end;  // "yyyymmdd"
    StockOption opening = StockOption::Calculate, closing = StockOption::Calculate;
    char method = '0';
    double pct = 0;
    bool withPL = false;
    bool seriesWise = false;
    std::string sales, purchases, vouchers, stockVouchers;  // series lists
    // The accounts picked from the list; every account of the list when allPicked.
    bool allPicked = true;
    std::set<std::string> picked;
};

// The accounts the trading account offers in its pick list, in code order.
struct ListAccount {
    std::string code, name;
};
std::vector<ListAccount> tradingList(bool withoutStockHeads, bool withPL);
// Narrows the picked accounts of the list by the account selection of the report-selection
// memory (the accounts' filter of MRP5D); an account it drops leaves the list not all picked.
void applyAccountSelection(const std::vector<ListAccount>& list, TradingChoice& c);

// The valuation the trading account asks for. False when the operator cancelled at a negative
// stock (ask answered false; without ask a negative stock is left out of the totals).
using NegativeAsk = bool (*)(const std::string& item, const std::string& head);
bool valueStock(const TradingChoice& c, NegativeAsk ask = nullptr);

// Builds the trading account (continued with the profit-and-loss heads when withPL) and stores
// the gross result (and net result) in the firm's row.
TwoColumns buildTrading(const TradingChoice& c, double* gross = nullptr);

// One stock head of the stock-head-wise trading account: amounts (opening and closing stock,
// purchases, sales, gross profit) and quantities (opening, purchased, sold, the godown entries'
// net, receipts and issues, closing), the movements counted from the start date.
struct StockHeadRow {
    std::string head, name;
    double openValue = 0, closeValue = 0, purchases = 0, sales = 0, gross = 0;
    double openQty = 0, inQty = 0, outQty = 0, godownNet = 0, receipts = 0, issues = 0, closeQty = 0;
};
// The stock-head-wise trading account (bulk: quantities in the bulk unit); stores the gross result
// as the consolidated account does.
std::vector<StockHeadRow> buildStockHeadWise(const TradingChoice& c, bool bulk, double* gross = nullptr);

// The profit and loss account as on date from the gross result; writes the partners' shares and
// the net result.
TwoColumns buildProfitAndLoss(const std::string& date, double gross, double* net = nullptr);

// The balance sheet as on date with the stored net result.
TwoColumns buildBalanceSheet(const std::string& date, double net);

// The firm's stored results: CHA, CHB ("dd/mm/yyyy" or blank) and CHC.
struct Stored {
    double gross = 0, net = 0;
    std::string date;  // "yyyymmdd", "" when blank
};
Stored storedResults();

// MRPRG14, MRPRG15, MRPRG16: the menu entries.
void MRPRG14();
void MRPRG15();
void MRPRG16();
// REPO021: the head body of the final-account formats 021 to 023.
void REPO021();
// Zeroes the total variable "T" + name of every line of the format section that names a running
// total in UVAR (a name of letters, digits and "_"; other texts are left alone).
void resetRunningTotals(const std::string& sectionKey);

}  // namespace kx::finals

namespace kx {
extern const xb::ProcTable kFinalAccountProcs;  // final_accounts.cpp
}  // namespace kx
