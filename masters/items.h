// The item master: entry, change and deletion of the items of the open firm (table product), the
// code proposal for a new item and the long-description rows of an item (table prodn).
#pragma once

#include <string>

namespace kx {

// AIPRG1: the item screen. mode "Y" (or empty): from the menu; otherwise called from a look-up
// with action "2" (change) or "D" (delete) on the current product record.
void AIPRG1(const std::string& mode = "Y", const std::string& action = "");
// LASTITEM: the code proposed for a new item (product must be open).
std::string LASTITEM();
// DNARA mode "0": replaces the long description rows of item by text; mode "1": returns them.
void DNARA(const std::string& item, std::string& text, const std::string& mode);

// TAXPAID0: asks a tax-paid rate at row, col and turns it into the price without the tax of the
// goods head (the head's rate and tax type by GETTAXRATE and GETTAXTYPE), rounded to dec decimals.
// A head without tax leaves the price as it was.
void TAXPAID0(double& price, const std::string& goodsHead, int dec, int row, int col);

}  // namespace kx
