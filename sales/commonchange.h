// The common change of the bill in hand: one rate, goods head or godown given to the lines picked,
// each line's amount and taxes computed again; where the firm keeps godowns, a sale's picked lines
// received back into a godown (receipt against despatch) and a purchase's lines consuming material
// (consumption against production).
#pragma once

#include <string>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

// What a common change sets.
struct CommonChange {
    enum Kind { Rate, GoodsHead, Godown, Receipt, Consumption } kind = Rate;
    double rate = 0;
    std::string rateUnit = "0";  // MERATE: "0" first, "1" second, "2" third unit
    bool taxPaid = false;        // rate is a tax-paid rate (TAB at the rate)
    std::string goods, tax, tax2, godown;
    std::string group;  // consumption: the group of material consumed (area1 type "L")
    double factor = 0;  // consumption: the conversion factor of its quantity
};
// A line's length and width, as the size entry keeps them in its particulars (BBH characters 1-5
// and 6-10), and its piece count (characters 16-20).
struct LineSize {
    double length = 0, width = 0, pieces = 0;
};
LineSize lineSize(const std::string& bbh);
// The item consumed for a line of item of size s (the line's own group, sizes in millimetres when
// mm): the first item of group, in code order, whose DIM1 and DIM2 (hundredths) reach the line's
// length and width either way round; "" when none does.
std::string consumedBySize(const std::string& group, const LineSize& s, bool mm);
// The refusal of a goods head for the common change ("" when taken): an account of the firm whose
// first letter is among the goods-head letters (M_HEADS, else MPAL); tax and tax2 get its tax
// heads (the first 5 characters of its CA2, then of the tax head's CA2).
std::string goodsHeadRefusal(const std::string& code, std::string& tax, std::string& tax2);
// Applies the change to the tbill records lines, each re-priced. A rate is per the change's rate
// unit of each line's item (a line whose item has no such unit is left and named), or a tax-paid
// rate worked back by each line's own tax. A receipt appends each line again with its quantity
// and its discount of an amount (kind "1") negated, in the godown, with the bag counts of its
// particulars (characters 16-20 of BBH) negated for the quantity units "8" and "9". A consumption
// appends, per item consumed, one line of the quantity consumed negated at rate 0 (quantity unit
// "2", rate unit "0", the rest as the first line): for a line of positive quantity of the group's
// own items kept in sizes (HPQTY "4"), the item of its size (consumedBySize) times the line's
// pieces and that item's HPFR; of another group, the group's first item times the line quantity
// and the factor. The names of the lines left ("" when none).
std::string applyCommonChange(const CommonChange& c, const std::vector<uint32_t>& lines);

// COMMCH: the choice of the change, its value, the lines (all or some) and the confirmation.
void COMMCH();

extern const xb::ProcTable kCommonChangeProcs;  // commonchange.cpp

}  // namespace kx
