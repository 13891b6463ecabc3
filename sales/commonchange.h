// The common change of the bill in hand: one rate, goods head or godown given to the lines picked,
// each line's amount and taxes computed again; in a sale whose firm keeps godowns, the picked
// lines received back into a godown (receipt against despatch).
#pragma once

#include <string>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

// What a common change sets.
struct CommonChange {
    enum Kind { Rate, GoodsHead, Godown, Receipt } kind = Rate;
    double rate = 0;
    std::string rateUnit = "0";  // MERATE: "0" first, "1" second, "2" third unit
    std::string goods, tax, tax2, godown;
};
// The refusal of a goods head for the common change ("" when taken): an account of the firm whose
// first letter is among the goods-head letters (M_HEADS, else MPAL); tax and tax2 get its tax
// heads (the first 5 characters of its CA2, then of the tax head's CA2).
std::string goodsHeadRefusal(const std::string& code, std::string& tax, std::string& tax2);
// Applies the change to the tbill records lines, each re-priced. A receipt appends each line again
// with its quantity and its discount of an amount (kind "1") negated, in the godown, with the bag counts of its
// particulars (characters 16-20 of BBH) negated for the quantity units "8" and "9".
void applyCommonChange(const CommonChange& c, const std::vector<uint32_t>& lines);

// COMMCH: the choice of the change, its value, the lines (all or some) and the confirmation.
void COMMCH();

extern const xb::ProcTable kCommonChangeProcs;  // commonchange.cpp

}  // namespace kx
