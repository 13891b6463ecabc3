// The registers' own fixed layouts (the "Default Format" of the date-wise order), printed
// through the report headings of sys3: page head "A01"/"AA1", bill line "X01"/"XA1", goods-head
// line "B01"/"BA1", end "aa4", over run-state values the routine sets before each heading.
#pragma once

#include <string>

namespace kx::reg {

struct FixedOptions {
    bool purchase = false;
    std::string from, to;      // "yyyymmdd"
    bool dayEject = false;     // a new page for each date
    bool daySummary = false;   // the summary after each date (else once at the end)
    bool pageNumbers = false;  // "Page: n" in the page head
    int firstPage = 1;
    bool cancelled = false;    // missing bill numbers listed (sales)
    bool itemDetails = false;  // item names and quantities under each bill
    bool onlyOutside = false;  // purchases from suppliers outside the state only
    std::string file;          // the print file ("" the printer)
};

// Prints the fixed-layout register of the period from the firm's bill tables (open).
void printFixedRegister(const FixedOptions& o);

}  // namespace kx::reg
