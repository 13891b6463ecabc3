// Program exit: releases the node's and the firm's in-use entries and ends the program.
#pragma once

#include <string_view>

namespace kx {

// QUIT0: closes every table, shows the cursor and, when a firm is open (XVN "c" + letter and XDI
// set), removes this node and this firm from the in-use lists of the "u0" row. Mode "1" then
// ends the program (through the runtime's QUIT, with ERRORLEVEL() as the exit code); mode "0"
// only releases the entries (change of firm).
void QUIT0(std::string_view mode);

// Ends the program in order: stops the background backup service, restores the console, QUIT0.
[[noreturn]] void exitProgram();

}  // namespace kx
