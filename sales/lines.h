// The line procedures of the sales bill grid: the item defaults and prices of a line (KITEM), the
// line amount by discount kind, the old-style line tax (SALETAX), the GST goods head and HSN check
// (GST_HSN), the stock check (STOCKCH), the master rate update (MASTRATE), stored area formulas
// (CALCEXPR), the line entry through its fields and the finishing check of the lines. The line
// being entered lives in the run-state variables M + field of tbill (MBIC, MBGC, MBTC, MBPE...).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vars/procs.h"

namespace kx {

// The line amount: round(quantity x rate (x days for business "h"), 2) less the discount of kind
// "0"/blank (percent), "1" (the amount), "2" (quantity x discount), "3" (quantity x bulk factor x
// discount), rounded to 2 decimals. days 0 counts as 1.
double lineAmount(double qty, double rate, double disc, std::string_view kind, double bulkFactor = 0,
                  double days = 0);
// AITEMCALC: the amount and the old-style taxes of the current line variables (MBAT, MBAX, MBAX1).
void AITEMCALC();

// KITEM: the defaults of the item MBIC for the bill's party MBSC and date MBDE: name, class and
// groups, goods head, rate by the party's price type, special rates, discount and the line's tax
// heads (none on a GST bill whose goods head keeps a GST list).
void KITEM();
// The rate of item for party on date (price type x (1 + PMTR/100), then the special rate of drate
// for the weekday or every day); the current areas are kept.
double itemRateFor(std::string_view item, std::string_view party, std::string_view date);
// The goods head of item for party: the series' item head when HEADFLG says so, else IGSTSALE for
// an inter-state party, SGSTSALE otherwise.
std::string goodsHeadFor(std::string_view item, std::string_view party);

// SALETAX: the old-style taxes of the current line (MBAX, MBAX1) from its tax heads.
void SALETAX();
// GST_HSN: the HSN and GST goods-head check of a line; kind "1" sale, "2" purchase. False when the
// operator left it with Esc.
bool GST_HSN(std::string_view hsn, std::string& goodsHead, std::string_view kind);
// STOCKCH: true when qty exceeds the stock of item (in godown, or in the goods head's group).
bool STOCKCH(std::string_view item, double qty, std::string_view godown, std::string_view goodsHead);
// MASTRATE: offers to write the line's rate into the item's price of the party's price type; only
// for users holding both the rate right and the item-master right Z_ITM. True when written.
bool MASTRATE();
// CALCEXPR: the stored formula of the area code (its three name fields joined), compiled as stored
// text with parameters i_0 to i_3, rounded to 2 decimals. "#0000", blank and "**" give 0; a
// formula that fails gives 0 and a message naming the code on row 23.
double CALCEXPR(std::string_view code, double i0 = 0, double i1 = 0, double i2 = 0, double i3 = 0);

// The line entry of the grid through its fields for the line at record rec of tbill (0: a new
// line). True when the line was written; false when it was left or cancelled.
bool KLINE(uint32_t rec);
// The finishing check of the lines: a zero-price line asks "Zero price item ,Press <Y> to accept
// anyway". True when the lines may be finished.
bool linesFinishCheck();

// Procedures of lines.cpp by name.
extern const xb::ProcTable kLinesProcs;

}  // namespace kx
