// The messages of the firm-opening, error-handler, in-use and exit files, and the plain exit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/fields.h"
#include "core/folders.h"
#include "core/outside.h"
#include "core/split.h"
#include "core/tables.h"
#include "runtime/value/value.h"

namespace kx::firm {

// The message line and the warning box of the screen kit, called by name. Before the kit has
// registered them, the text is written on the row and a key is awaited for the box.
void message(int row, std::string_view text);
std::string box(int row, std::string_view text);

// Ends the program plainly: closes every table and leaves through the runtime's QUIT.
[[noreturn]] void quitPlain();

}  // namespace kx::firm
