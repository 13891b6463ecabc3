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
// How chosen godowns show: in one statement together, one statement a godown ("Godown-wise
// report"), or one statement with a row a godown ("Report with godown").
enum class GodownSplit { Together, EachApart, AsRows };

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
    int unit = 1;         // 1 first, 2 bulk, 3 second unit, 4 mixed (first unit, printed as bulk units and remainder)
    bool byDate = false;  // "Date-by-Date": one statement a day of the period
    GodownSplit godowns = GodownSplit::Together;
    std::string godownName;        // H007: the godown of a godown-wise statement
    std::set<std::string> hidden;  // activities left off the built-in layout's lines
    bool lots = false;             // the lot rows of lot items (the format prints lot lines)
    bool netLots = false;          // negative closing lots netted against the positive ones
    bool gstCodes = false;         // HSN code, unit quantity code and GST rate of group lines too
};

// The lot kinds of a statement row: opening, purchases, receipts, sales, issues, closing.
enum LotKind { LotOpening, LotPurchase, LotReceipt, LotSale, LotIssue, LotClosing, kLotKinds };

// One lot of a statement row: its description and signed quantities by kind (issues and sales
// negative).
struct LotFigures {
    std::string text;
    std::array<double, kLotKinds> qty{};
};

// The 35 stock-voucher activities with a column: "1" to "9", "A" to "Z".
constexpr int kActivities = 35;
// The column of an activity code, -1 for one without a column.
int activityColumn(const std::string& code);

// A statement row of an item, stock head and date key.
struct StatementRow {
    std::string item, head, date;    // date: "00000000", the date, or "yyyymm00"
    std::string godown, godownName;  // the godown of a statement with a row a godown
    ItemFacts facts;
    double opening = 0, purchases = 0, sales = 0, receipts = 0, issues = 0;  // issues negative
    double saleReturns = 0, purchaseReturns = 0;  // returns within the sales and purchases (positive)
    double purchaseAmount = 0, saleAmount = 0;
    // Sales: the taxable value (GSTBASE, else BAT + TAXB) and the GST amounts.
    double gstBase = 0, cgst = 0, igst = 0;
    // The stock-voucher receipts counted by the business code's quantity (MVL0 "G": BQY1).
    double businessReceipts = 0;
    // A dairy item's fat and solids-not-fat units: opening, purchases, receipts, sales, issues
    // (sales and issues positive).
    std::array<std::array<double, 2>, 5> milk{};
    std::map<std::string, LotFigures> lots;  // by lot number (PLOTDTL)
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
    std::array<double, 2> milkClosing() const {
        std::array<double, 2> c{};
        for (size_t j = 0; j < 2; ++j) c[j] = milk[0][j] + milk[1][j] + milk[2][j] - milk[3][j] - milk[4][j];
        return c;
    }
    double closing() const { return opening + purchases + receipts - sales + issues; }
    bool idle() const { return opening == 0 && purchases == 0 && sales == 0 && receipts == 0 && issues == 0; }
};

// The bills whose lines took part in a statement (their bottom charges are printed).
struct StatementBills {
    std::set<std::string> sales, purchases;
};

// The statements a run prints: one a day of the period with "Date-by-Date", one a chosen godown
// for a godown-wise statement (H007 its name), else the one asked.
std::vector<StatementOptions> statementRuns(const StatementOptions& o);

// Builds the statement rows (NRPRG6B, NRPRG6C and the finishing of NRPRG6A), ordered by the first
// 10 characters of the item name, item, stock head and date key; bills: the bills whose lines
// were counted in the period.
std::vector<StatementRow> buildStatement(const StatementOptions& o, StatementBills* bills = nullptr);

// The rows REPO025 prints, with the dialog's options and the bills of their bottom charges (none:
// no charges printed): set by the statement before the engine runs.
void setStatementRows(std::vector<StatementRow> rows, const StatementOptions& o, StatementBills bills = {});

// The statements REPO025 builds and prints one after the other (charges: with the bottom charges
// of each statement's bills); between two dates it asks "Press <E> exit,any key to next date".
void setStatementRuns(std::vector<StatementOptions> runs, bool charges);

// The lots of a statement line summed over its rows; with netting, negative closing lots are
// taken from the positive ones in lot order (a lot reaching 0 is left with 0).
std::map<std::string, LotFigures> statementLots(const std::vector<const StatementRow*>& rows, bool net);

// REPO025A: the bottom charges of the statement's bills, summed by charge code: sales B171, B172,
// ... (names) and B181, B182, ... (amounts); purchases B191, ... and B201, ....
void REPO025A(const StatementBills& bills);

// The statements of the runs through the built-in layout (sys3 "X04" heading, "Y04" a line) into
// the open output: a line an activity of an item and stock head, hidden activities left out.
void printStatementLayout(const std::vector<StatementOptions>& runs);

// REPO025: the stock statement through format 025.
void REPO025();

// UNIT1XX: a quantity as whole bulk units "." remainder (factor 1 when 0).
std::string UNIT1XX(double qty, double factor);

// NRPRG6: the menu of stock statements and item ledgers.
void NRPRG6();

extern const xb::ProcTable kStockStatementProcs;  // stock_statement.cpp
extern const xb::ProcTable kStockMenuProcs;       // stock_menu.cpp

}  // namespace kx::stock
