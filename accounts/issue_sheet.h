// The activity list of the stock vouchers (ISHEET): the stock-voucher movements of a period, and
// with the format's C137 the purchase lines that carry no stock split by cost centre, cross-tabbed
// by a row head and a column head, their quantities spread over the activity and shift columns of
// the rows' time codes, gathered into the work tables tprod, tprod1 and tprod2 and printed through
// the user format of kind "017" (or, with a format of another kind, as a plain list).
#pragma once

#include <string>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

enum class SheetHead { Item, Group, StockAccount, Godown, Party, CostCentre };
enum class SheetSummary { Entry, Date, Month, Consolidated };
// The item sort keys of an item row head: the name, the user code as a number or as text, and the
// item's groups (edition A: Group-0 IVC, Group-1 IGP1, Group-2 IGP2, Stock group IGP3, Other group
// IGP5; edition K: Group-1 IIG, Group-2 IIG1, Group-3 IGP3).
enum class SheetSortKey { Alphabetic, NumericCode, UserCode, Group0, Group1, Group2, Group3, StockGroup, OtherGroup };

struct IssueSheet {
    std::string from, to;  // yyyymmdd
    SheetHead rowHead = SheetHead::Item, columnHead = SheetHead::Godown;
    SheetSummary summary = SheetSummary::Consolidated;
    bool values = false, monthToDate = false, yearToDate = false, purchases = false;
    // With a group head, the group read (0 the first of the edition's choices): edition A IVC,
    // IGP3 or IGP5; edition K IIG or IIG1.
    int rowGroup = 0, columnGroup = 0;
    // The rows of an item row head ordered by these keys (KEYM), in turn; none: by item code.
    std::vector<SheetSortKey> sortKeys;
    // The keys (GVR) of the stock vouchers picked; empty: every voucher of the period.
    std::vector<std::string> vouchers;
    // The rate of a value: 0 first in, first out (an issue valued from the item's receipts, other
    // rows at their line's rate), 1 the item master's cost (IPE2), 2 the item's last purchase rate
    // up to the last date; purchases without stock always at their line's rate.
    int costing = 0;
};

// The activity and shift columns (1-based) of a time code of area1: IAMT gives the activity
// column, the first character of ANE2 the shift; a blank or unknown code, an IAMT outside 1-24 or
// a shift outside 1-4 counts in column 1 and shift 1.
struct SheetColumns {
    int activity = 1, shift = 1;
};
SheetColumns sheetColumns(const std::string& timeCode);

// The group code of an item for a group head: a one-character group + "0000", a five-character
// group code as it is.
std::string sheetGroupCode(const std::string& group);

// The field of tprod whose group the body shows for the sort keys (MSORTKEY): the first group key
// chosen; "" (the item) when none.
std::string sheetSortField(const std::vector<SheetSortKey>& keys);

// Fills the node's work tables tprod (one row a row head + column head + period, in that order, or
// by the item sort keys first),
// tprod1 (the grand totals) and tprod2 (month-to-date "M" and year-to-date "Y" quantities), made
// afresh and left open under their names. Values are the rate of the costing times the quantity. Returns
// the rows of tprod; -1 when a table cannot be made.
int buildIssueSheet(const IssueSheet& s);

// ISHEET: the dialog (format of kind "017", period, heads, summary, sub totals, output) and the
// printing.
void ISHEET();

extern const xb::ProcTable kActivityListProcs;

}  // namespace kx
