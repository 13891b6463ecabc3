// The sixth statement of the analysis: the stock and sales of the picked items (or item groups,
// or all items) over a period, with the sales by area and party ("Stock/Sales stmt.", and the
// same by godown for client type "V", "Godown/Area stmt."), gathered into vcash and printed with
// the sys3 layouts 005-008.
#pragma once

#include <string>
#include <vector>

namespace kx::analysis {

enum class StockChoice { Individual, Group, All };

struct StockRequest {
    std::string from, to;    // "yyyymmdd"
    bool customers = false;  // the sales by area and party under each item
    StockChoice choice = StockChoice::Individual;
    std::vector<std::string> items;    // item codes, or stock-group codes (area1 "C")
    std::vector<std::string> areas;    // the areas picked; empty: every area
    std::vector<std::string> godowns;  // the godowns whose movements and sales count; empty: all
};

// A row of the statement. An item row (key "0000000000" + item, group or "AAAAA") holds the
// opening, receipts and issues; a sales row (key area + 5 letters of the party's name + party +
// item, or "zzzzzzzzzz" + item for sales outside the picked areas) holds the quantity sold in
// issues.
struct StockRow {
    std::string key, text;
    double opening = 0, receipts = 0, issues = 0;
};

// The rows in key order, also written into vcash (PART the text, PART1 the key, QU the opening,
// CRAT the receipts, DRAT the issues). Quantities are in bulk units (times the item's pack
// factor). An item row is there for every item or group asked, moved or not.
std::vector<StockRow> gatherStock(const StockRequest& r);

// Prints the rows with the sys3 layouts (page head 005, item rows 006, sales rows 007, totals
// 008) to the file (DOS path), or to the printer when file is "".
void printStock(const StockRequest& r, const std::vector<StockRow>& rows, const std::string& file);

// The statement's dialog and output; godownArea for the "Godown/Area stmt." of client type "V".
void stockStatement(bool godownArea);

}  // namespace kx::analysis
