// The sales and purchase figures of a period (the figures key of the bill lists): the bills of the
// range summed series-wise, item-wise, by item and goods head or by salesman into the work table
// tcash1, shown as a summary.
#pragma once

#include <string>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

// What the figures are asked for: purchases or sales, the report letter ("I", "S", "W", "F",
// "G") and the dates ("yyyymmdd").
struct FigureAsk {
    bool purchase = false;
    char letter = 'S';
    std::string from, to;
};

// One row of the summary, as tcash1 keeps it.
struct FigureRow {
    std::string key, name;
    double credit = 0, cash = 0, pending = 0, total = 0;
    double bills = 0, lines = 0, guests = 0;
    double qty = 0, bulk = 0, amount = 0, amountTax = 0, bags = 0;
};

// The report letters the edition offers (edition "A": I, S, W, F; "K": I, S, G; others none).
std::string figureLetters(bool purchase);
// Sums the bills of the range (the header table's own filter kept) into tcash1 and returns its
// rows: series-wise by series, the others in name order, with the "Other amount" row of format F.
std::vector<FigureRow> gatherFigures(const FigureAsk& ask);
// The summary as 80-column text: heading, columns, rows and totals.
std::vector<std::string> figureText(const FigureAsk& ask, const std::vector<FigureRow>& rows);

// Prints the summary text (figureText) into the open output through the heading rows of sys3:
// "S01" (title and columns), "D01" a row, "F01" the totals for series-wise figures, "s01", "d01",
// "f01" for the others; a new page with the title again after row 60 (50 on a laser printer or PDF).
void printFigures(const FigureAsk& ask, const std::vector<std::string>& text);
// DPROFIT: asks the dates and the letter, gathers and shows the summary, then offers to print it
// or write it to a disk file.
void DPROFIT();

extern const xb::ProcTable kFigureProcs;  // figures.cpp

}  // namespace kx
