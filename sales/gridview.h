// The line grid of a sales bill in the record browser: view code "5" lists the lines of the work
// table tbill (serial, item, quantity, rate, amount); its title gives the line count and the
// estimate of the bill.
#pragma once

#include <string>
#include <string_view>

#include "ui/viewcode.h"

namespace kx {

// The line count and estimate (amounts with their taxes) of the bill key in tbill.
struct GridFigures {
    int lines = 0;
    double estimate = 0;
};
GridFigures gridFigures(std::string_view billKey);
// The grid's title: "Items:" + the count + " Estimate:" + the estimate.
std::string gridTitle(std::string_view billKey);

// Registers the grid's layout under view code "5", keeping the key texts the code has.
void registerGridView();

}  // namespace kx
