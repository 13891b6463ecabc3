// The item-wise and godown-wise sales and purchase registers (REPO055, REPO056) and the copy of
// the period's bill lines into wbills they print from.
#pragma once

#include <string>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

// REPO055, REPO056: the item-wise (MSEQ 2) or godown-wise (MSEQ 3) sales and purchase registers
// through the format A_PRINT3 prepared, from wbills and the bill headers in wbtemp. REPO055
// closes wbills at the end.
void REPO055();
void REPO056();

namespace reg {

// Copies the lines of the bills in wbtemp into wbills of the work folder (made afresh, BHEAD the
// first 5 characters of the item name and of the godown name) and indexes it by the sequence. The
// lines copied.
int gatherItemLines(bool purchase, int sequence);
void closeItemLines();
// The index key of wbills: item-wise by item name and code, godown-wise by godown name and code;
// a purchase adds the bill key.
std::string itemLinesKey(int sequence, bool purchase);

// The state label of a party type (CA7): "Within State" for "0" or blank, "Outside state" for
// "1", blank for other codes.
std::string stateLabel(const std::string& partyType);
// A line's discount as the register shows it: the rate and "%", "N", "Q" or "B" by rate type.
std::string discountText(const std::string& kind, double rate);

// The per-tax-head totals in order of appearance: five slots, a sixth and later head added into
// the fifth, then named "Others".
struct TaxSlots {
    static constexpr size_t kSlots = 5;
    struct Slot {
        std::string head, name;
        double amount = 0, tax = 0, tax2 = 0;
    };
    std::vector<Slot> slots;
    void add(const std::string& head, const std::string& name, double amount, double tax, double tax2);
};

}  // namespace reg

extern const xb::ProcTable kItemRegisterProcs;  // register_items.cpp

}  // namespace kx
