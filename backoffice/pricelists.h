// The printed lists of the trade: the fuel ready-reckoner (PRICE), and the figures of the item
// price list and of the dealer list's footer.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

// --- fuel ready-reckoner -------------------------------------------------------------------------

// Litres of one page of the ready-reckoner.
constexpr int kFuelLitresPerPage = 250;

// One body row: the first litre as printed ("0.1" for the tenths row) and the amounts of the ten
// quantities that row covers, each rounded to the paisa.
struct FuelRow {
    std::string litre;
    std::array<double, 10> amounts{};
    bool pageStart = false;  // the first row of a page after the first (the heading repeats)
};

// The rows of pages of the table at rate a litre: the tenths row (0.0 to 0.9 litre), then one row
// each ten litres from litre 0 up to pages x 250 litres.
std::vector<FuelRow> fuelRows(double rate, int pages);

// Prints the table at rate from the date ("yyyymmdd") on the output already open: the heading rows
// "aa1" of sys3 on each page and one row "aa2" a body row.
void printFuelTable(double rate, int pages, const std::string& date);

// The menu procedure: pages, rate and date asked, then the table printed on the printer.
void PRICE();

}  // namespace kx
