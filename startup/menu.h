// The main menu: the two-level menu whose rows are the menu table sys2 + edition letter (program
// folder, work area "h", orders nn and nnd), the rights check of a chosen row and its dispatch, by
// name inside the program or by a hand-over line to another program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kx {

// The menu table's work area ("h").
inline constexpr int kMenuArea = 8;

// Opens the menu table of the program folder in area "h" with nn and nnd (order nn); false when
// it cannot be opened.
bool openMenuTable();

// MENU: shows the rows of a menu code (the table filtered to it and standing on its first row)
// as a vertical list or a horizontal bar, starting on record startRec (0: the first row), and
// returns true on Esc; otherwise the table stands on the chosen row.
bool MENU(std::string_view code, bool vertical, uint32_t startRec = 0);
// HEAD: draws every row of the top menu once.
void HEAD(std::string_view code);
// ASUB: the preview box of a top-menu row ("Y1" to "Y9").
void ASUB(std::string_view code);

// The menu loop after start-up; never returns (the program ends through QUIT).
void MENULOOP();

// The exit box of Esc on the top menu: true when the program is to end (after a backup for "C").
bool exitBox();

// The hand-over line for the current menu row (fields 1 to 10) and its writing into the flag
// file of the hand-over code; returns the plain line written.
std::string writeRowHandOver(std::string_view px2);
// The line that asks the utilities program for a rebuild after an interrupted run (fields 1 to 9).
std::string writeRebuildRequest();

// The entry modules during which the firm's clean-shutdown flag reads "A" (lower case).
bool isListedEntryModule(std::string_view prg);

}  // namespace kx
