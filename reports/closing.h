// Closing stock valued item by item per stock head into the firm's table stock4, with the stock
// heads' totals in their accounts and in the closing-stock table cstock: the trading account's
// valuation from the stock totals (MRPRG7B), the year's opening stock from the godown opening
// entries (MRPRG7C) and the closing-stock menu's own processing from godown rows and bill lines.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx::closing {

// Costing methods: the code stored in METH.
enum Method : char {
    Fifo = '0',
    Lifo = '1',
    LastPurchase = '2',
    ProductMaster = '3',
    AveragePurchase = '4',
    PriceTable = '5',
    SalePrice1 = '6',
    SalePrice2 = '7',
    ListPrice = '8',
};

// One purchase line as the costing reads it: its stock date, quantity and amount.
struct PurchaseLine {
    std::string date;
    double qty = 0, amount = 0;
};

// The rate of a closing quantity by FIFO, LIFO or last purchase from an item's purchase lines (in
// date order): start is the rate a shortfall takes (and the rate when no line counts), decimals
// the item's cost decimals; pct the percentage added at the end. Lines of negative quantity never
// count.
double costRate(Method m, const std::vector<PurchaseLine>& lines, double wanted, double start, int decimals,
                double pct);
// A rate with the percentage added, rounded to the decimals.
double withPercent(double rate, double pct, int decimals);

// A row of stock4 as the valuation builds it.
struct StockRow {
    std::string flag = "0", item, head, godown, godownName, name;
    int nodc = 0;
    std::string groups[5];
    double qty = 0, rate = 0;
    char method = Fifo;
    std::string cte;
    // The average rate's breakdown.
    double openValue = 0, openQty = 0, purchValue = 0, purchQty = 0, actValue = 0, actQty = 0, byProducts = 0,
           otherPurch = 0, otherOpen = 0, otherClose = 0;
};

// The totals of a stock head: quantity, value, bulk quantity and rate.
struct HeadTotal {
    double qty = 0, value = 0, bulk = 0, rate = 0;
};

// What the closing-stock menu's processing asks.
struct ProcessChoice {
    std::string date;                  // closing date, "yyyymmdd"
    bool godownWise = false;           // else consolidated
    std::vector<std::string> godowns;  // chosen godown codes (godown-wise)
    std::map<std::string, std::string> godownNames;
    char method = Fifo;
    double pct = 0;
    bool categories[3] = {true, true, true};  // trading & manufacturing, commission, transfer
    bool allItems = true;
    std::set<std::string> items;  // chosen item codes when not all
    bool clearOld = true;         // false: rows of items not chosen are kept, marked "N"
};

// Result of a valuation run. Busy: another node holds stock4 in its review screen
// (stock4Refusal() tells the operator), nothing written.
enum class RunResult { Done, Cancelled, Busy, NoTable };

// The LAN claim on stock4 (kind "K", value "stock4"), held by the review screen while it is open:
// a valuation never writes under another node's review.
inline constexpr std::string_view kStock4ClaimKind = "K";
// Claims stock4 for this node's review: "" when claimed (or on a single machine), else the
// refusal "Closing stock table is being modified at another node :" + the holder's node.
std::string claimStock4();
// Releases this node's claim on stock4.
void releaseStock4();
// The refusal when another node holds stock4, "" when none does (this node's own claim does not
// count). Claims nothing: valuations on several nodes follow one another under the table lock.
std::string stock4Busy();
// The refusal of the last check (stock4Busy, or a run that returned Busy).
const std::string& stock4Refusal();

// MRPRG7B: values every item's closing stock on date ("yyyymmdd") by the method from the stock
// totals, rebuilds stock4 and writes the heads' totals into their accounts and cstock. A negative
// stock asks the operator (askNegative true: go on, leaving the row out of the totals; false:
// cancel, nothing written). Done when finished.
using NegativeAsk = bool (*)(const std::string& item, const std::string& head);
RunResult valueFromTotals(std::string_view date, char method, double pct, NegativeAsk ask = nullptr);
// The warnings of the last valuation run (valueFromTotals or process): stock met on an account
// that names no stock head, which the run leaves out ("Stock of item 00007 on goods head G0006 has
// no stock head: not valued"). showWarnings shows each, acknowledged.
const std::vector<std::string>& lastWarnings();
void showWarnings();
// MRPRG7C: the opening stock of the year from the godown opening entries, written as the heads'
// totals for the day before the year starts.
RunResult openingStock();
// The closing-stock menu's processing into stock4 (no head totals).
RunResult process(const ProcessChoice& c);
// What a valuation run (the three above) holds for its length, and a caller running several of
// them in a row holds around them: the accounts, the items and the closing-stock table, each
// opened once here when no area holds it (closed when the holder ends), and one disk sync, at the
// end, for all the run writes (each commit still reaches the system at once).
class RunOpen {
public:
    RunOpen();
    ~RunOpen();
    RunOpen(const RunOpen&) = delete;
    RunOpen& operator=(const RunOpen&) = delete;

private:
    struct Held;
    std::unique_ptr<Held> held_;
};

// The first and last date of the open firm's year, "yyyymmdd".
std::string yearStart();
std::string yearEnd();

// An item of the item master as the closing stock reads it.
struct ItemRecord {
    std::string code, name, pbase;
    int nodc = 0, rtdc = 2;
    double ipe1 = 0, ipe1a = 0, ipe2 = 0, ipe3 = 0, bulk = 1;
    double bagWeight = 0;  // a bag's weight: edition K items kept by bag weight, else 0
    double pcost0 = 0;     // the closing rate of the last valuation
    std::string groups[5];
};
// The current record of the item master (selected by the caller).
ItemRecord itemRecord();

// The item master's fields of the five groups stock4 keeps in GR1 to GR5, in the open edition.
std::array<const char*, 5> groupFields();

// Each item's factor of the bulk unit (IQU in edition K, else IGP6; 1 when not positive).
std::map<std::string, double> bulkFactors();

// Whether cstock holds a price-table row (kind "1") dated on the day ("yyyymmdd").
bool hasPriceTable(std::string_view date);
// The refusal of "Prev. price table" for a date without a price-table row, "" when there is one.
std::string priceTableRefusal(std::string_view date);

// How storeHeadTotals treats what the totals do not name.
enum class HeadStore {
    Replace,  // a valuation's: every other stock head's stored quantity becomes 0, every head row of the date
              // is zeroed first
    Zeroed,   // every head row of the date is zeroed first; other heads keep their stored quantity
    Merge,    // only the heads given are written
};
// Stores the heads' totals on date ("yyyymmdd"): each head's stored quantity (characters 1 to 12 of
// its account's CA2, under the record lock) and its head row of cstock (added when missing), the
// rows under the table lock. Storing twice leaves the same table.
void storeHeadTotals(const std::map<std::string, HeadTotal>& totals, const std::string& date, HeadStore how);

// The date of stock4's first live row, "" when it has none.
std::string stock4Date();

// The head totals the last run wrote (for the callers' tests and reports).
const std::map<std::string, HeadTotal>& lastTotals();

// The question at a negative stock: false when the operator answers "C" (cancel).
bool askNegativeStock(const std::string& item, const std::string& head);

// The closing-stock menu (MRPRG7).
void MRPRG7();

}  // namespace kx::closing

namespace kx {
extern const xb::ProcTable kClosingProcs;  // closing.cpp
}  // namespace kx
