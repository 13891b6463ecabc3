// Small helpers shared by the files of the pick-list window and the viewer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/value/value.h"

namespace kx::pl {

// "yyyymmdd" -> "dd/mm/yy".
std::string dmy(std::string_view stored);

// Marks of vcash2.
bool isMarked(uint32_t rec);
bool toggleMark(uint32_t rec);

// Row 0 of the bill-adjustment window.
void showAdjustLine();
// The Tab search of codes "2", "5" and "9": the record reached, 0 when nothing was entered.
uint32_t searchBox(const std::string& code, const std::string& ystart);
// Whether F7 runs the selective criteria for the code, and the run itself.
bool hasSelective(const std::string& fl);
void selective(const std::string& fl);

}  // namespace kx::pl
