// The cross-tab analysis (MRPRG25, "Format-2" of the analysis): any two dimensions of sales,
// purchases or marketing (dealers, areas, items, days, months...) printed against each other over
// a period, one cell per row and column with the amount, quantity, line count or bulk quantity,
// and the row totals and averages; over several firm years when the period starts before the year.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "runtime/vars/procs.h"
#include "ui/multipick.h"

namespace kx::crosstab {

// The dimensions by their number in the lists.
enum Dim {
    Dealers = 1,
    Areas,
    District,
    Dalals,  // sales-man outside edition K
    Items,
    Group,
    Days,
    Months,
    Godowns,
    ItemGroup,  // marketing person in edition K
    OnlyTotal,  // "ALL" as the scope
    OtherGroup  // response in edition K
};
// The name of a dimension in the lists of the edition (padded as listed).
std::string dimName(int dim);

enum class Source { Sales, Purchase, Marketing };
enum class Entries { All, NonZero, Zero };
enum class Order { Descending, Alphabetic, Ascending, AreaWise };
enum class Measure { AmountQty, Amount, Qty, Bulk };

// A row or column of the table with what was added to it.
struct Member {
    std::string code, name, name2;
    bool data = false;
    double amount = 0, qty = 0, bulk = 0, lines = 0;
};
struct Cell {
    double amount = 0, qty = 0, bulk = 0, lines = 0;
};

struct Request {
    int rowDim = Dealers, colDim = Months, scopeDim = OnlyTotal;
    // The members picked; an empty row or column list takes every value met.
    std::vector<PickMember> rows, cols, scope;
    std::string from, to;  // "yyyymmdd"
    Source source = Source::Sales;
    Entries entries = Entries::All;
    Order order = Order::Descending;
    Measure measure = Measure::AmountQty;
    std::string firms;  // the letters of the firms read; empty: the open firm
};

struct Table {
    std::vector<Member> rows, cols;
    std::map<std::string, Cell> cells;  // row code (5) + column code (5)
};

// WIND3B: the members of the days (one a day of the period, "dd/mm/yyyy"), the months (one a
// month, month name (3 letters) + "'" + year) or "Only Total" ("00000", "Total all") added to list
// once each.
void WIND3B(int dim, const std::string& from, const std::string& to, std::vector<PickMember>& list);

// The sort key of a day or month ("Z" + 1990 + 35: the year letter, CHR(55 + year - 1990)).
std::string yearLetter(int year);

// Reads the bills of the request (each firm of firms from its own folder, read-only, one after the
// other; a firm whose folder or tables are missing is told and left out), adds every line that
// passes the lists to its row, column and cell, writes the cells into vcash and orders the rows
// and columns. Rows keep the option's entries.
Table build(const Request& r);

// The printed lines of the table: bands of 12 columns (the last followed by the total and average
// columns), a heading per band, each row's lines and a dotted line after each row; 136 wide.
std::vector<std::string> lines(const Request& r, const Table& t);

void MRPRG25();

extern const xb::ProcTable kCrossTabProcs;  // analysis_crosstab.cpp

}  // namespace kx::crosstab
