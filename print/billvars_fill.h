// The bill print variables worked out from the bill's rows beyond the printer's own: header
// details, balances, months, challans, note references, the line's units, discounts, groups,
// challan, columns by tax, charges and further lots, and the footer's quantities and words.
#pragma once

#include <string>
#include <vector>

#include "print/billrows.h"

namespace kx::billvars {

using billrows::Row;

// The header variables of the bill (sale or purchase) beyond those the printer fills: the
// firm's further lines, the header's detail fields by name, the party's balances before and
// after the bill and their words, codes, months, district, time, challans, due days, the
// year's label and serial, the e-commerce operator and the note's reference.
void fillHeader(const Row& header, const Row& account, bool sale);

// The line's further variables: descriptions, second unit, quantity in units, discount, groups,
// challan, the amounts in taxed or untaxed columns, the line charges and the lots past the first
// lotCount ("+"-joined lists in C096..C105).
void fillLine(const Row& line, const Row& item, const std::vector<std::string>& lots, int lotCount);

// The footer's further totals: bags, quantity total and the amount texts for words.
void fillFooter(const Row& header, const std::vector<Row>& lines);

}  // namespace kx::billvars
