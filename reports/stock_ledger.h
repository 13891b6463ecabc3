// Item Ledger-2: a dated ledger of every movement of an item in a stock head (or of its stock
// heads together), with its opening and running balances, printed through format 027.
#pragma once

#include <array>
#include <set>
#include <string>
#include <vector>

#include "reports/stock_moves.h"
#include "runtime/vars/procs.h"

namespace kx::stock {

enum class LedgerDetail { Entries, DateWise, MonthWise };

struct LedgerOptions {
    std::string start, last;      // "yyyymmdd"
    std::set<std::string> items;  // empty: every item
    MoveChoice choice;            // godowns, stock heads, parties, activities, series
    bool consolidate = false;
    bool moving = false;  // only items with a movement in the period
    LedgerDetail detail = LedgerDetail::Entries;
    int unit = 1;       // 1 first, 2 bulk, 3 second unit
    int contents = 1;   // line contents: 1 items, 2 to 4 the group ledgers of GR1 to GR3
    bool view = false;  // to the viewer (the built-in texts leave out the net quantities)
};

// A line of a ledger: one movement, or the movements of a date or month merged.
struct LedgerLine {
    Move move;         // the movement (the first of a merged line)
    std::string item;  // its item (a group ledger holds several)
    std::string date;
    double in = 0, out = 0;            // quantities received and issued (positive)
    double valueIn = 0, valueOut = 0;  // their first-in first-out values
    double balance = 0, value = 0;     // running quantity and value after the line
    // Bags (edition K) and the extra quantity (edition A): out, in and running after the line.
    double bagsIn = 0, bagsOut = 0, bags = 0, extraIn = 0, extraOut = 0, extra = 0;
    // Lots of a lot item (its lot rows): out, in and running after the line.
    double lotsIn = 0, lotsOut = 0, lots = 0;
    double netIn = 0, netOut = 0;  // net quantities of a stock kept by the second quantity
    // A dairy item's fat and solids-not-fat units: purchases, receipts, sales and issues (the last
    // two positive), and running after the line.
    std::array<std::array<double, 2>, 4> milk{};
    std::array<double, 2> milkBalance{};
};

struct Ledger {
    std::string item, head;  // head "00000" when consolidated; item: the group key of a group ledger
    ItemFacts facts;         // a group ledger: the group's name, 2 decimals
    bool group = false;
    double yearOpening = 0, receiptsBefore = 0, issuesBefore = 0;
    double opening = 0, openingValue = 0, openingBags = 0, openingExtra = 0, openingLots = 0;
    std::array<double, 2> openingMilk{};  // fat and solids-not-fat
    std::string openingText;              // "BALANCE  B/F" or the opening's parts
    std::vector<LedgerLine> lines;
    double closing() const { return lines.empty() ? opening : lines.back().balance; }
    double closingValue() const { return lines.empty() ? openingValue : lines.back().value; }
};

// The ledgers of the items asked, in item order (items of type "3" left out); group ledgers (line
// contents 2 to 4) one a group and stock head, in group order, their items' movements in date
// order (a day's receipts before its issues).
std::vector<Ledger> buildLedgers(const LedgerOptions& o);

// The ledgers REPO027 prints: set before the engine runs.
void setLedgers(std::vector<Ledger> ledgers, const LedgerOptions& o);

// REPO027: the item ledgers through format 027, each from a new page.
void REPO027();

// " Chln:" + the challan number of a bill line entered on its challan date ("" otherwise).
std::string challanText(const Move& m);

// The particulars of a ledger line in the built-in layout: its date, then the bill with its
// challan number (entered on the challan date) and party, the supplier's invoice with its challan
// number and supplier, or a stock voucher's narration; with MVL00 "G" the party left out and,
// unless viewed, " NW:" + the net quantity; godowns: the godown's name after the first 40
// characters.
std::string builtInText(const LedgerLine& line, bool godowns, bool view = false);
// The built-in layout of Item Ledger-2 into the output opened by the caller: heading "HA5" and
// lines "hA6" of sys3 ("JA5"/"jA6", with the running value, for MVLX1 "+"), the opening and
// closing balances, "Cumulative totals:" and "Contd." at a page break, "Total:" at the end.
void printBuiltInLedger(const Ledger& l, const LedgerOptions& o);

// The text of a movement in Item Ledger-1's entry list.
std::string entryText(const Move& m);

// MRP8X: Item Ledger-1, one item's stock drilled down from months to days to entries.
void MRP8X();

extern const xb::ProcTable kStockLedgerProcs;    // stock_ledger.cpp
extern const xb::ProcTable kItemLedgerOneProcs;  // stock_ledger1.cpp

}  // namespace kx::stock
