// Small helpers shared by the firm-opening, error-handler, in-use and exit files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace kx::firm {

// The message line and the warning box of the screen kit, called by name. Before the kit has
// registered them, the text is written on the row and a key is awaited for the box.
void message(int row, std::string_view text);
std::string box(int row, std::string_view text);

// Raises the open or create failure of a file through the error system (the error handler's
// report names it); a default answer lets the caller go on without the file.
void fileError(int genCode, const std::string& op, const std::string& file);

// True on a LAN node (L_NET).
bool onLan();
// The data root, firm folder, node work folder and program folder as DOS paths.
std::string zdi();
std::string xdi();
std::string ydi();
std::string czdi();

// Opens a table shared in the given area (0: a free one), with its index files in order; false
// when it cannot be opened. The area is left selected.
bool openTable(int area, std::string_view dosFile, std::string_view alias,
               const std::vector<std::string>& indexes = {}, bool shared = true);
// Opens sysmain of the data root (index sysmain) in the given area.
bool openSysmain(int area);

// Runs an outside program of the system with an argument vector. The program is looked for in
// the program folder first (where the installation puts it), then on the host's PATH. Returns
// false when it is missing or could not start; `why` says why.
bool runOutside(std::string_view program, const std::vector<std::string>& args, std::string* why = nullptr);

// Splits text at a one-character separator (every part kept, empty ones too).
std::vector<std::string> split(std::string_view text, char sep);

// Ends the program plainly: closes every table and leaves through the runtime's QUIT.
[[noreturn]] void quitPlain();

}  // namespace kx::firm
