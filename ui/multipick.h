// WIND3: the multiple picker of up to 4096 entries over a pick-list window (WIND): the rows marked
// (or all, with A) are added to the caller's list with their names.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kx {

// One picked entry: its code, name and second name.
struct PickMember {
    std::string code, name, name2;
};

// The most entries a list may hold.
inline constexpr size_t kWind3Max = 4096;

// Adds the entry to the list unless its code is there already; an entry beyond kWind3Max is
// refused with "Plz do not select more than 4096 items at a time" (false).
bool wind3Add(std::vector<PickMember>& list, const PickMember& m);

// Opens the window of the WIND code (the table SAREA selects for it; start key ystart, only that
// group when given), and adds the marked rows (G ends the marking), or
// every row of the list with A, to list in table order. The code, name and second name are the
// table's MCE, MNE, CA2 (accounts), IIC, IIN, IIN1 (items) or ACE, ANE, ANE1 (coded lists). False
// after Esc (list unchanged) or when the table is not open. With noAll, A is refused ("All option
// not suppoarted") and nothing is added (false).
bool WIND3(std::vector<PickMember>& list, const std::string& code, const std::string& ystart, bool noAll = false);

}  // namespace kx
