// The core library of the system as a whole: registration of its procedures under their names, so
// that menu rows, stored expressions and print formats can call them, and the run-state defaults
// the library reads.
#pragma once

#include <string>

#include "core/libstate.h"

namespace kx {

// How the library shows a message on a screen row and waits for a key before it ends the program.
// The screen kit installs its own; until then the text goes to the standard error stream.
using LibMessageFn = void (*)(const std::string& text, int row);
void setLibMessage(LibMessageFn fn);
void libMessage(const std::string& text, int row);

}  // namespace kx
