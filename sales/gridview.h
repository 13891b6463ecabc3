// The line grid of a sales bill in the record browser: view code "5" lists the lines of the work
// table tbill (serial, item, quantity, rate, amount); its title gives the line count and the
// estimate of the bill.
#pragma once

#include <string>
#include <string_view>

#include "runtime/vars/procs.h"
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

// ITEMHDG: sets the grid's columns and headings for the firm's variant (serial and item; the
// salesman where salesmen are kept; the KOT at the counter; the line type and gross quantity in
// production; the fats of a dairy; the days of a rent; quantity, rate and amount) and returns the
// heading line: the grid's headings, chosen each time the grid is shown.
std::string ITEMHDG();
// ITEMDISP: the details of the grid's current line that its columns do not show (gross and less
// others, fats, CLR and SNF, KOT, slip, supplier, excise rate, note), for row 23; "" when none.
std::string ITEMDISP();
// MPASSH: draws the line-entry box (rows kLineBoxTop to kLineBoxBottom) before a line's questions.
inline constexpr int kLineBoxTop = 15, kLineBoxBottom = 22;
void MPASSH();

// Registers the grid's layout under view code "5", keeping the key texts the code has.
void registerGridView();

extern const xb::ProcTable kGridViewProcs;  // gridview.cpp

}  // namespace kx
