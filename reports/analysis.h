// The sales and purchase analysis (MRPRG19): the Format-1 statements of quantity and value by
// dealer, area and product over a period, gathered into vcash and printed with the sys3 layouts
// h11/d11/f11 (month-wise h1m/d1m/f1m) or shown in the viewer; "Format-2" is the cross-tab.
#pragma once

#include <string>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx::analysis {

// The statements in the order of the menu.
enum class Statement { DealerProduct = 1, DealerProducts, AreaProducts, ProductDealers, ProductAreas };

// How the products are taken: one by one, by a product group, or (edition A's Dealer/Product(s)
// and Area/Product(s)) by the schemes of the bills.
enum class Products { Individual, Group, Scheme };

struct Request {
    Statement statement = Statement::DealerProduct;
    bool monthWise = false;  // Dealer/Product and Product/Dealer(s): a row a month
    bool purchase = false;   // purchases, else sales
    std::string from, to;    // "yyyymmdd"
    std::string dealer, item, area;
    Products products = Products::Individual;
    // By group: the item's field that holds its group (IGP3 in edition A, IIG or IIG1 in edition
    // K); the statements of one product take the group in item.
    std::string groupField;
};

// One row of a statement: its sort key, its text, the quantity, the value and the cash value
// (the value of the lines of cash bills). A total row sums the rows of one dealer or group.
struct Row {
    std::string key, text;
    double qty = 0, value = 0, cash = 0;
    bool total = false;
};

// The rows of the request in key order, also written into vcash (PART the text, PART1 the key,
// CRAT the quantity, DRAT the value, QU3 the cash value, QU the quantity). Empty when no line
// qualifies.
std::vector<Row> gather(const Request& r);

// The rows as they print: after the months of each dealer of a month-wise Product/Dealer(s), and
// after the products of each group of a group-wise Dealer/Product(s) or Area/Product(s), a row of
// their totals named with the dealer or group and "  (Total)".
std::vector<Row> withTotals(const Request& r, const std::vector<Row>& rows);

// Prints the rows with the sys3 layouts to the file (DOS path), or to the printer when file is "".
void print(const Request& r, const std::vector<Row>& rows, const std::string& file);

// The text of a month row: the month's name, "'" and the two-digit year ("April'26").
std::string monthText(const std::string& yyyymm);

void MRPRG19();

extern const xb::ProcTable kAnalysisProcs;  // analysis.cpp

}  // namespace kx::analysis
