// The stock movements of items as the stock statements and item ledgers read them: stock-voucher
// rows, purchase lines and sale lines, each with its stock head, date, signed quantity and, when
// asked, its first-in first-out value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "accounts/fifo.h"
#include "core/workareas.h"

namespace kx::stock {

// One document line of an item in a stock head.
struct Move {
    char kind = 'V';        // 'V' stock voucher, 'P' purchase, 'S' sale
    std::string head;       // stock head
    std::string goods;      // goods head of a bill line (the stock head for a voucher)
    std::string date;       // "yyyymmdd": the challan date or the bill date as the report's rule takes it
    std::string billDate;   // the bill date (vouchers: the date)
    std::string doc, line;  // bill key or voucher key (GVR), ENT
    std::string activity;   // voucher GOC; "p" purchases, "s" sales
    std::string party, series, godown, narration;
    double qty = 0;  // signed: receipts positive, issues negative
    // The net quantity (BQY, a voucher's GQY) when the stock counts the second quantity (MVL00
    // "G"), signed as qty; 0 otherwise.
    double net = 0;
    double amount = 0;  // line amount (BAT) of a bill line
    double rate = 0;    // a stock voucher's rate (GPE)
    double number = 0;  // a stock voucher's number (VNO)
    double value = 0;   // first-in first-out value (positive) when asked
    std::string valueText;
    // How the first-in first-out costing counts the line (read when values are asked): a receipt
    // or an issue, its quantity, rate and amount; a voucher's series-number, "sales" for a sale
    // return.
    bool costReceipt = false;
    double costQty = 0, costRate = 0, costAmount = 0;
    std::string costText;
    double freeQty = 0;  // the free part of qty (same sign): FREE + FREE1 of a sale, a line without rate
    double bags = 0;     // bags, signed as qty (edition K: BAGS, a bill line's count in BED; else EXQT)
    // Excise figures of a bill line (edition A): value, duty, cess, higher cess, additional duty,
    // rate; exempt: a sale line's goods head is marked excise-exempt (GP1 "5").
    double exValue = 0, exDuty = 0, exCess = 0, exHigherCess = 0, exAddDuty = 0, exRate = 0;
    bool exempt = false;
    double qty2 = 0;  // a stock voucher's second quantity (BQY1), signed as qty
    // Fat and solids-not-fat units of a dairy's formula-priced item (business "9", PBASE1 "0"),
    // from the item's stored formula, signed as qty.
    double fat = 0, snf = 0;
    // A sale line's taxable value (GSTBASE, else BAT + TAXB) and GST amounts.
    double gstBase = 0, cgst = 0, igst = 0;
    bool opening = false;  // an opening entry (GOC "N")
    bool free = false;     // a bill line without rate
    uint32_t rec = 0;      // record of the source row
    bool receipt() const { return qty >= 0; }
};

// Which dates a bill line is entered on: the bill date, the challan date whenever there is one, or
// the challan date only when it is earlier than the bill date.
enum class ChallanRule { BillDate, Challan, EarlierChallan };

struct MoveQuery {
    std::set<std::string> items;  // empty: every item
    std::string last;             // "yyyymmdd": nothing later
    ChallanRule challan = ChallanRule::BillDate;
    bool values = false;     // first-in first-out values
    bool valueTexts = true;  // with their matching texts
    bool details = true;     // free quantities, bags and excise figures
    bool ordered = true;     // each item's movements in date order (else as read)
    // The document's texts: key, line number, bill date and narration (left empty without).
    bool texts = true;
    // The party and series of each movement (a bill line's from its bill header; left empty
    // without).
    bool parties = true;
};

// The choices a movement must pass (each empty: all): its godown, stock head, party and activity
// ("s" sales, "p" purchases, a voucher's activity code), and the series letters allowed for
// sales, purchases and stock vouchers.
struct MoveChoice {
    std::set<std::string> godowns{}, heads{}, parties{}, activities{};
    std::string saleSeries{}, purchaseSeries{}, stockSeries{};  // letters, no blanks
    bool passes(const Move& m) const;
};

// The item's facts the reports print.
struct ItemFacts {
    std::string code, name, userCode, unit1, unitBulk, unit2, saleHead, lotKind, type, type1;
    int decimals = 0;
    double bulk = 1, second = 1, ipe1 = 0, ipe1a = 0, ipe2 = 0, ipe3 = 0;
    double bagWeight = 0;  // SBAG (edition K)
    // The weight a bag adds to a movement's quantity: BWT x KGFU of an edition K item kept by bag
    // weight (BAGWT "1"), else 0.
    double bagQty = 0;
    std::string groupCode[3];  // GR1 to GR3: edition A IGP3, IGP5, IVC; edition K IIG1, IIG, IIV
    bool found = false;
    // The factor of a reporting unit (1 first, 2 bulk, 3 second): the bulk factor multiplies, the
    // second-unit factor divides; a factor of 0 counts as 1.
    double factor(int unit) const;
};

// The groups of items for statement and ledger lines of groups (line contents 2 to 4): group g
// (1 to 3) is edition A's area of IGP3, area of IGP5 and code-book "0" + IVC, edition K's
// code-book "1" + IIG1, "7" + IIG and the area of IIV. Item Ledger-2 takes edition A's third group
// as code-book "b" + the first two characters of IVC when MVLX is "Y", else "0" + its first. Each
// group is looked up once.
class ItemGroups {
public:
    explicit ItemGroups(bool ledger = false) : ledger_(ledger) {}
    // The key of the item's group g: the first 5 characters of the group's name + its code.
    const std::string& key(const ItemFacts& f, int g) { return entry(f, g).first; }
    const std::string& name(const ItemFacts& f, int g) { return entry(f, g).second; }

private:
    const std::pair<std::string, std::string>& entry(const ItemFacts& f, int g);
    bool ledger_;
    std::map<std::pair<int, std::string>, std::pair<std::string, std::string>> known_;
};

// The item master's facts of an item (product open or opened for the call).
ItemFacts itemFacts(const std::string& item);
// Every item of the master, in code order.
std::vector<ItemFacts> allItems();

// The movements of the items asked, by item, in date order (receipts before issues on a day)
// unless the query leaves them as read;
// stock-voucher rows without stock effect (movement "2"), lines without stock (STOCK "1") and
// freed rows are left out.
std::map<std::string, std::vector<Move>> gatherMoves(const MoveQuery& q);

// Keeps the tables the movements are read from (godown, pbills, pbtemp, bills, btemp) and the
// item master open for the life of the guard, each opened when no area holds it: a statement that
// walks the movements and looks its items up opens each table once.
class MoveTables {
public:
    MoveTables();

private:
    areas::OpenIfNeeded godown_, pbills_, pbtemp_, bills_, btemp_, product_;
};

// Streams the movements of the items asked as they are read (no order, no values) to sink, with
// the item's number (0, 1, ... in the order the items are first read).
using MoveSink = std::function<void(const std::string& item, size_t itemNumber, Move& m)>;
void forEachMove(const MoveQuery& q, const MoveSink& sink);

// Sets a print variable of a statement or ledger line: each name is resolved once a run (a line
// sets a hundred or more of them, and a report prints thousands of lines). Names of up to 8
// characters are known by their bytes.
void setLineVar(std::string_view name, const std::string& text);

// Up to this many items asked, the walk seeks each item's rows by the item order (where the table
// has it); more, and it reads every row.
constexpr size_t kSeekItems = 200;

// The rows forEachMove reads at most: every row of the stock-voucher, purchase and sale tables
// open (0 for one not open).
size_t rowsToRead();

// The first-in first-out costing entry of a movement read with values asked.
FifoEntry costEntry(const Move& m);

// Values the entries of one item and stock head (the movements in the order read) from their own
// list; texts: the matching texts too. Returns each entry's value (positive) and text by tag.
std::vector<std::pair<double, std::string>> valueEntries(std::vector<FifoEntry> entries, int decimals, bool texts);

// Whether the run is of edition K.
bool editionK();

// The rule of the firm's F_STKDT for the statement and Item Ledger-2 ("1": the challan date).
ChallanRule firmChallanRule();

}  // namespace kx::stock
