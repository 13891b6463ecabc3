// The round-off of a sale's total to whole rupees, as the bill is saved with it.
#pragma once

namespace kx {

// Whether a sale's total is rounded to whole rupees (the firm's round-off setting M_RO, the series
// type, the edition and variant).
bool saleRoundsOff();
// The round-off of a total: the whole-rupee total less the exact one.
double saleRoundOff(double total);

}  // namespace kx
