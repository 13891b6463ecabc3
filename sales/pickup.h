// Bills built from documents entered earlier: the party's pending challans consumed into the bill,
// lines copied from bills of the other side, the party's orders taken as lines, an order's terms and
// the raw-material rate formula and schedule of an order line, and the supplier's invoice number of
// a purchase corrected from the list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

// FCHALLAN for a sale: pending true picks the pending challans of the bill's party (sales bills with
// BCE1 "1", the bill in hand left out); their lines become work lines with their own accounts,
// rates and discounts, and the challans' keys and line records go to FBBN and ITEMR, so that the
// save consumes them (a challan whose every line was taken is removed, the others keep the rest);
// a lot item's line takes the challan line's lot rows with it. The purchase side picks the
// supplier's pending purchases (challans) the same way, consumed by the purchase's save.
// pending false copies lines of bills of the other side (purchase bills into a sale, sales bills
// into a purchase; the list from the bill date): goods account, godown (purchases and transfer
// sales, where godowns are kept), rate method, discount and summarising are asked; the bills and
// lines go to R_FBBN and R_ITEMR; the save of the bill in hand marks them LCOPY (purchase bills and
// lines copied into a sale "#", sales bills and lines copied into a purchase "*"), and a marked
// line is not offered again. Each picked challan and each copied bill is claimed for this node
// (claimPickedBill: let go with the bill in hand's claims) and read again after the claim.
// "Press <Y> for item-wise selection,any key for all items of bills/challans" narrows the lines.
// True when lines were added; false (work lines as they were) on Esc or when there is nothing.
bool FCHALLAN(bool pending);

// ORDER: the party's order lines dated on or before the bill date, picked from the bill text (F9):
// the lines of one order (the first picked line of another order ends the taking) with quantity
// left become the bill's work lines (the old ones removed first) with the order's rate, goods
// account, discount and kind, order reference (OEN + OREC1) and days; the order's terms give the
// bill text MBON (line "01") and the payment condition MD10 (line "03"). "Order already executed"
// when none had anything left (work lines as they were). True when lines were taken.
bool ORDER();

// The bill text question of the sales headers (kit::askText), where F9 picks the party's order
// (ORDER) on a new bill and the question is asked again with the text the order gave.
bool askBillText(int row, std::string_view label, std::string_view help, std::string& text, int width, bool& back);

// The order unit of an item under client variant MVLX "L": the code-book row "9" + the first letter
// of the item's first unit gives its name (VV) and the rate factor (VV1; 1 when zero or when there
// is no row).
struct OrderUnit {
    std::string name;
    double factor = 1;
};
OrderUnit orderUnit(const std::string& item);

// ORDER4: a party found by item among the quotations (order2): the item asked, then its quotation
// lines; the party of the one chosen goes to party. False on Esc or when there is none.
bool ORDER4(std::string& party);

// TERMD: the terms of the order entry (first 8 characters of order): twelve lines of 60 characters
// (24 under MVLX1 "@"), kept as long texts under the entry + "01".."12" ("24"). edit true asks the
// lines and writes them back (false after Esc, nothing written); otherwise they are shown until a
// key is pressed.
bool TERMD(std::string_view order, bool edit);

// One row of an order line's raw-material formula (kind "A") or of its schedule (kind "B"). A
// schedule row is kept in the same table: the process date in PPD, the despatch date in CPD, the
// penalty date in the first 8 characters of IIN and the part of the ordered quantity in PPR.
struct RawRow {
    std::string item, name, priceDate, currentDate;
    double composition = 0, price = 0, perRupee = 0, current = 0;
    // Schedule rows.
    std::string processDate, despatchDate, penaltyDate;
    double part = 0;
};
// The variation of a formula row: round((current - ordering price) x composition / 100 x
// variation per rupee, 2) when a current price is given, else 0.
double rawRowVariation(const RawRow& r);
// The refusal of F3 on a formula: "Invalid total composion " + total (2 decimals) unless the
// compositions total exactly 100; "" when it may stand.
std::string compositionRefusal(const std::vector<RawRow>& rows);
// The refusal of F3 on a schedule: "Invalid qty scheduling of order, " + total + " of " + ordered
// (3 decimals each) unless the parts total exactly the ordered quantity; "" when it may stand.
std::string scheduleRefusal(const std::vector<RawRow>& rows, double ordered);
// The rows of the order line ref (entry + line, 11 characters) of kind in the table under alias
// (rawfile, or the order entry's trawfile).
std::vector<RawRow> rawRows(std::string_view alias, std::string_view ref, std::string_view kind);
// The rows of ref and kind in the table under alias replaced by rows: the firm's rawfile under its
// table lock, its old rows freed (key of zeros, deleted) and reused; a work table directly.
void writeRawRows(std::string_view alias, std::string_view ref, std::string_view kind, const std::vector<RawRow>& rows);
// RAWPRG: the formula ("A", "Define raw materials for rate variation formula") or the schedule
// ("B", "Define process/despatch/penalty schedule") of the order line ref in the table under alias,
// edited as a list (Enter changes a row, "New Row" adds one, Del removes one, F3 finishes under the
// totals' checks, Esc leaves with nothing written). Outside the order entry (rawfile) a formula row
// also asks the current price. variation: the line's rate variation (the rows' sum). False on Esc.
bool RAWPRG(std::string_view ref, std::string_view alias, std::string_view kind, double ordered, double& variation);

// The raw-material rate variation of an order line ref for a sales line under MVLX1 "@": its
// formula offered for the current prices (RAWPRG on rawfile); the rows as stored when that is left;
// 0 for a line without raw materials.
double orderRateVariation(const std::string& ref);

// INVNO (purchase list F6): the supplier's invoice series, number ("Enter Invoice no." or, for a
// challan, "Enter slip no.:") and date of the purchase the list stands on, written to its header
// under the record lock. False on Esc or a refusal (nothing written).
bool INVNO();
// FCHALL01 (purchase grid F10): the challan of the current tbill line: "Enter challan series" (one
// character, upper-cased), "Enter challan no." (1-999999; "Invalid challan no.") and "Enter challan
// date" (within the year; a blank date starts at the bill date), into CREF, CHLN and CHLD, which
// the save carries into pbills. False on Esc (the line as it was).
bool FCHALL01();

// A line taken from an order or another bill (the line variables in hand) takes the goods account
// (blank: the line's own) with its tax heads; on a GST bill it carries no old-style tax heads.
void pickedLineGoods(const std::string& goods);

// The rows picked in a list of texts under title: Enter marks a row (or takes the mark off) and
// goes down, "G" takes the marked rows (the row under the bar when none is marked), "A" every row
// (with allowAll; otherwise "All opton not supported"). False on Esc.
bool pickRows(std::string_view title, const std::vector<std::string>& texts, bool allowAll,
              std::vector<size_t>& picked);

extern const xb::ProcTable kPickupProcs;

}  // namespace kx
