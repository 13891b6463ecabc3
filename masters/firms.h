// The choice of firms (XCONS1) and the copy of an item into the firms chosen (the item master's
// repeat).
#pragma once

#include <string>

namespace kx {

// XCONS1: the firms the user picks in the pick-list window over the firm rows of sysmain that the
// user's firm list TFIRMS allows (every firm row when it is empty); each picked firm's letter is
// appended to firms once. Select-all takes every listed firm. False after Esc (firms unchanged).
// sysmain is opened for the moment when no area has it.
bool XCONS1(std::string& firms);

// The data folder (DOS path) of the firm of letter: the data root + the firm row's folder, "" when
// the firm has no row or its folder is not one plain name (nothing outside the data root is
// reached through a stored folder name).
std::string firmFolder(char letter);

// Copies the item of the current product record into the product table of each firm of letters
// other than the open one: appended under the table lock when the code is new there, rewritten
// under the record lock after "Item code ... already found,<Y>= to change description," when it
// is there. A firm whose table cannot be opened, or cannot hold the item's values, is told and
// left as it was. Returns the number of firms written.
int copyItemToFirms(const std::string& letters);

}  // namespace kx
