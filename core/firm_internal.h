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

// The message line and the warning box of the installed screen kit (core/screenkit.h). Without
// a kit the text goes to the standard error stream and the box answers "" at once.
void message(int row, std::string_view text);
std::string box(int row, std::string_view text);

// Ends the program plainly: closes every table and leaves through the runtime's QUIT.
[[noreturn]] void quitPlain();

}  // namespace kx::firm
