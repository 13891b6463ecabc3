// The activity list of the stock vouchers (ISHEET): the stock-voucher movements of a period, and
// with the format's C137 the purchase lines that carry no stock split by cost centre, cross-tabbed
// by a row head and a column head, their quantities spread over the activity and shift columns of
// the rows' time codes, gathered into the work tables tprod, tprod1 and tprod2 and printed through
// the user format of kind "017" (or, with a format of another kind, as a plain list).
#pragma once

#include <string>

#include "runtime/vars/procs.h"

namespace kx {

enum class SheetHead { Item, Group, StockAccount, Godown, Party, CostCentre };
enum class SheetSummary { Entry, Date, Month, Consolidated };

struct IssueSheet {
    std::string from, to;  // yyyymmdd
    SheetHead rowHead = SheetHead::Item, columnHead = SheetHead::Godown;
    SheetSummary summary = SheetSummary::Consolidated;
    bool values = false, monthToDate = false, yearToDate = false, purchases = false;
    // The rate of a value: 0 the line's (first in, first out), 1 the item master's cost, 2 the line's.
    int costing = 0;
};

// The activity and shift columns (1-based) of a time code of area1: IAMT gives the activity
// column, the first character of ANE2 the shift; a blank or unknown code, an IAMT outside 1-24 or
// a shift outside 1-4 counts in column 1 and shift 1.
struct SheetColumns {
    int activity = 1, shift = 1;
};
SheetColumns sheetColumns(const std::string& timeCode);

// Fills the node's work tables tprod (one row a row head + column head + period, in that order),
// tprod1 (the grand totals) and tprod2 (month-to-date "M" and year-to-date "Y" quantities), made
// afresh and left open under their names. Values are the line's rate times the quantity. Returns
// the rows of tprod; -1 when a table cannot be made.
int buildIssueSheet(const IssueSheet& s);

// ISHEET: the dialog (format of kind "017", period, heads, summary, sub totals, output) and the
// printing.
void ISHEET();

extern const xb::ProcTable kActivityListProcs;

}  // namespace kx
