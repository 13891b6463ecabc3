// The bill print variables worked out from the bill's rows beyond the printer's own: header
// details, balances, months, challans, note references, the line's units, discounts, groups,
// challan, columns by tax, charges and further lots, and the footer's quantities and words.
#pragma once

#include <map>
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

// The bill's manual challans (the "99" rows of nara1): number and display date, as H049 and H050
// print them.
struct Challan {
    std::string number, date;
};
std::vector<Challan> challansOf(const std::string& bbn, bool sale);

// A dairy's milk line: in business "9", a line with a fat (BQY1) or a CLR (BQY2).
bool isDairyLine(const Row& line);
// The line's dairy figures, blank on other lines: CM01 fat, CM02 CLR, CM03 fat rate, CM04 CLR
// rate, CM05 fat value (fat x fat rate), CM06 CLR value (CLR x CLR rate), CM07 quantity, CM08 the
// line's amount a unit of quantity, CM09 fat and CLR values together.
void fillDairyLine(const Row& line);
// The dairy row's text (C093): the line's fat, CLR and quantity.
std::string dairyRowText(const Row& line);
// The dairy totals and averages over the bill's dairy lines (blank without one): BM01 quantity,
// BM02 average fat and BM03 average CLR (each line's reading weighed by its quantity, divided by
// the quantity), BM04 average amount a unit of quantity, BM08 fat value, BM09 CLR value.
void fillDairyFooter(const std::vector<Row>& lines);

// The bill's goods heads in the order the lines first name them, each with the lines' amount
// under it, perRow to a row (the C224 rows).
std::vector<std::string> goodsHeadRows(const std::vector<Row>& lines, size_t perRow);

// What the further detail rows print of an item of the bill, read once a bill.
struct ItemFigures {
    // The item's quantity on the bills of the bill's kind (sales or purchases) from the first of
    // the bill's month, and from the first date of the year, to the bill's date, this bill too.
    double month = 0, year = 0;
    // The price table's rate of the item (cstock item rows, the latest table of the item dated on
    // or before the day) on the day before the bill's date and on it.
    double rateBefore = 0, rateOn = 0;
    // The stock held of the item before the bill's date, from the receipts first-in first-out
    // leaves (in the stock head the item's first line's goods head feeds), and its value.
    double held = 0, heldValue = 0;
};
using ItemFiguresMap = std::map<std::string, ItemFigures>;
// The figures of every item of the lines: the quantities when asked (one walk of the bill lines
// by item), the price-table rates when asked (one walk of cstock by item), the stock held when
// asked (one first-in first-out list an item).
ItemFiguresMap itemFigures(const std::vector<Row>& lines, const std::string& date, bool sale, bool quantities,
                           bool prices, bool held = false);
// The further figures of a line from its item's: C135, C136 the month's and year's quantities;
// C158, C160 the price-table rates on the day before the bill's date and on it, C159, C161 the
// values of the line's quantity at them; C132 the line's excise value (edition A), C127 its bags x
// the item's bag weight SBAG (edition K); C353 the item's detail: name, quantity and amount;
// C111, C112, C113 the stock held before the bill's date, its rate and its value at first-in
// first-out cost.
void fillFurtherLine(const Row& line, const Row& item, const ItemFigures& f);
// The footer's price-table totals over the lines: B159 the values on the day before the bill's
// date, B161 on it, B160 the bill's rate on it (B161 / quantity), B162 the bill's average rate
// (amount / quantity); blank without a quantity.
void fillFurtherFooter(const std::vector<Row>& lines, const ItemFiguresMap& figures);

}  // namespace kx::billvars
