// Stock statements: the rows of an item and stock head per period (summary, date-wise or
// month-wise) built from the stock movements, and their print body for format 025.
#pragma once

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "reports/stock_moves.h"
#include "runtime/vars/procs.h"

namespace kx::stock {

enum class Period { Summary, DateWise, MonthWise };
enum class Scope { NonZero, Moving, All };

// What the statement dialog asked.
struct StatementOptions {
    std::string start, last;      // "yyyymmdd"
    std::set<std::string> items;  // empty: every item
    MoveChoice choice;            // godowns, stock heads, parties, activities, series
    bool consolidate = false;     // the stock heads of an item merged ("00000")
    Scope scope = Scope::NonZero;
    Period period = Period::Summary;
    bool values = false;       // first-in first-out values
    std::string cumulative;    // "yyyymmdd": the start of the cumulative figures ("" none)
    bool details = true;       // free quantities, bags and excise figures (C111 to C157)
    bool priceTable = false;   // the price-table rates and values of the day before the start and the last date
    int contents = 1;          // line contents: 1 items, 2 to 4 the groups GR1 to GR3
    std::vector<int> indexOn;  // individual items ordered by: 1 name, 2 numeric user code, 3 user code,
                               // 4 to 6 the groups, 7 code
    bool subTotals = false, eject = false;  // a sub-total after each group, a new page after it
    int unit = 1;  // 1 first, 2 bulk, 3 second unit, 4 mixed (first unit, printed as bulk units and remainder)
};

// The 35 stock-voucher activities with a column: "1" to "9", "A" to "Z".
constexpr int kActivities = 35;
// The column of an activity code, -1 for one without a column.
int activityColumn(const std::string& code);

// A statement row of an item, stock head and date key.
struct StatementRow {
    std::string item, head, date;  // date: "00000000", the date, or "yyyymm00"
    ItemFacts facts;
    double opening = 0, purchases = 0, sales = 0, receipts = 0, issues = 0;  // issues negative
    double saleReturns = 0, purchaseReturns = 0;  // returns within the sales and purchases (positive)
    double purchaseAmount = 0, saleAmount = 0;
    double openingValue = 0, purchaseValue = 0, receiptValue = 0, saleValue = 0, issueValue = 0;
    std::array<double, kActivities> activity{};
    // Free quantities and bags: the opening, what came in and what went out (positive).
    double freeOpening = 0, freeIn = 0, freeOut = 0;
    double bagsOpening = 0, bagsPurchased = 0, bagsReceived = 0, bagsSold = 0, bagsIssued = 0;
    // Excise figures of the sales (edition A); exemptSales: the sales of excise-exempt goods heads.
    double exemptSales = 0, exciseValue = 0, duty = 0, cess = 0, higherCess = 0, addDuty = 0, exciseRate = 0;
    // Cumulative figures: the opening at the cumulative start; purchases, receipts, sales and
    // issues (positive) from it to the day before the start.
    double cumOpening = 0, cumPurchases = 0, cumReceipts = 0, cumSales = 0, cumIssues = 0;
    // The price table's rate and value of the item (cstock item rows) on the day before the start
    // and on the last date.
    double priceOpenRate = 0, priceOpenValue = 0, priceCloseRate = 0, priceCloseValue = 0;
    double freeClosing() const { return freeOpening + freeIn - freeOut; }
    double bagsClosing() const { return bagsOpening + bagsPurchased + bagsReceived - bagsSold - bagsIssued; }
    double closing() const { return opening + purchases + receipts - sales + issues; }
    bool idle() const { return opening == 0 && purchases == 0 && sales == 0 && receipts == 0 && issues == 0; }
};

// The bills whose lines took part in a statement (their bottom charges are printed).
struct StatementBills {
    std::set<std::string> sales, purchases;
};

// Builds the statement rows (NRPRG6B, NRPRG6C and the finishing of NRPRG6A), ordered by the first
// 10 characters of the item name, item, stock head and date key; bills: the bills whose lines
// were counted in the period.
std::vector<StatementRow> buildStatement(const StatementOptions& o, StatementBills* bills = nullptr);

// The rows REPO025 prints, with the dialog's options and the bills of their bottom charges (none:
// no charges printed): set by the statement before the engine runs.
void setStatementRows(std::vector<StatementRow> rows, const StatementOptions& o, StatementBills bills = {});

// REPO025A: the bottom charges of the statement's bills, summed by charge code: sales B171, B172,
// ... (names) and B181, B182, ... (amounts); purchases B191, ... and B201, ....
void REPO025A(const StatementBills& bills);

// REPO025: the stock statement through format 025.
void REPO025();

// UNIT1XX: a quantity as whole bulk units "." remainder (factor 1 when 0).
std::string UNIT1XX(double qty, double factor);

// NRPRG6: the menu of stock statements and item ledgers.
void NRPRG6();

extern const xb::ProcTable kStockStatementProcs;  // stock_statement.cpp
extern const xb::ProcTable kStockMenuProcs;       // stock_menu.cpp

}  // namespace kx::stock
