// First-in first-out costing: an item's receipts (purchases, sale returns, stock-voucher receipts)
// and issues (sales, purchase returns, stock-voucher issues) in one stock head, each issue valued
// from the oldest receipts still available. The lists are kept for the run; postings of an item
// drop its lists.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/fields.h"
#include "runtime/vars/procs.h"

namespace kx {

// One receipt or issue of an item in a stock head.
struct FifoEntry {
    char kind = 's';  // 'y' purchase, 'x' sale, 's' stock voucher
    bool receipt = true;
    std::string doc;      // bill key, or the last 7 characters of a stock-voucher key
    std::string line;     // ENT
    std::string date;     // "yyyymmdd"
    std::string docText;  // purchase: supplier series-number; voucher: series-number; return: "sales"
    std::string docDate;
    double qty1 = 0;   // quantity as recorded
    double qty = 0;    // receipts: still available after matching; issues: the quantity
    double rate = 0;   // receipts
    double value = 0;  // receipts: amount; issues: FIFO value
    std::string text;  // issues: the matching text
    size_t tag = 0;    // the caller's mark of the entry
};

// The list of one item and stock head.
struct FifoList {
    std::vector<FifoEntry> receipts;  // in date order (ties by kind letter)
    std::vector<FifoEntry> issues;    // in date order (ties by kind letter), valued
};

// Builds the list of item + stock head from the documents dated up to upTo ("" every date):
// godown rows, purchase lines (pbills) and sale lines (bills) whose goods head feeds the stock
// head and that carry stock, then matches the issues. Tables are opened when not open; orders,
// filters and positions are put back.
FifoList buildFifo(std::string_view item, std::string_view stockHead, std::string_view upTo = {});

// The costing entry of the current row: a stock-voucher row of godown (a receipt for movement "0"
// at its rate GPE, else at the item's cost price ipe2; texts: its series-number as the document
// text), a purchase line of pbills or a sale line of bills (dated by the challan date when
// byChallan and there is one). A purchase's document text is left to purchaseInvoice.
// walk: the fields of a walk over the table that reads the entries row after row (none: by name).
FifoEntry voucherCostEntry(double ipe2, bool texts, WalkFields* walk = nullptr);
FifoEntry purchaseCostEntry(bool byChallan, WalkFields* walk = nullptr);
FifoEntry saleCostEntry(bool byChallan, WalkFields* walk = nullptr);

// Puts the receipts and issues of a list in date order (ties by kind letter, then as given) and
// values every issue from the oldest receipts still available; texts: the matching texts too.
void matchFifo(FifoList& list, int decimals, bool texts = true);

// The supplier's invoice of a purchase bill (key): series + "-" + number and its date; the key and
// no date when the bill is not in pbtemp.
struct PurchaseInvoice {
    std::string text, date;
};
PurchaseInvoice purchaseInvoice(std::string_view bill);

// FIFOCALC: the kept list of item + stock head, built when the run holds none.
const FifoList& FIFOCALC(std::string_view item, std::string_view stockHead);

// FIFOCOST: with an issue document (kind 'x', 'y' or 's', document and line) its value, matching
// text and quantity from the kept list (left as they were when the issue is missing). Without
// one (empty document) the cost and quantity of the quantity wanted from the receipts of every
// kind still available, from the documents dated up to date; 0 and 0 when they do not cover it;
// text is the last receipt's.
void FIFOCOST(std::string_view item, std::string_view stockHead, std::string_view kind, std::string_view doc,
              std::string_view line, double& value, std::string& text, double& qty, std::string_view date = {},
              double wanted = 0);

// The first-in first-out cost of a unit of an issue of a stock list's row: the row's key ("P" + a
// purchase bill key, "x" + a sale bill key, else a stock voucher's), its line, item, stock head and
// quantity, valued from the kept list; 0 when the list holds no value for it.
double fifoUnitCost(std::string_view item, std::string_view stockHead, std::string_view rowKey, std::string_view line,
                    double qty);

// The rate of the item's last purchase line dated up to upTo ("" every date) with a positive
// quantity and amount: amount / quantity to 2 decimals; 0 when none. pbills is opened when it is
// not open; its order and position are put back.
double lastPurchaseRate(std::string_view item, std::string_view upTo);

// Drops the kept lists of an item (every item when empty): its stock moved.
void dropFifo(std::string_view item = {});

// STOCKTBL: the opening and closing stock values of a stock account in cstock; done is true when
// left with F3.
void STOCKTBL(std::string_view account, bool& done);

// A value row of cstock for a stock account: kind "1", item "00000". Refusal text, "" when kept.
struct StockValue {
    std::string series, date;  // VTYPE, DTE
    double qty = 0, rate = 0, amount = 0, bulkQty = 0;
};
std::string saveStockValue(std::string_view account, const StockValue& v);
// The date of a stock value: from the day before the year starts (opening) to the year end
// ("Invalid date " otherwise).
std::string stockValueDateRefusal(std::string_view date);

extern const xb::ProcTable kFifoProcs;

}  // namespace kx
