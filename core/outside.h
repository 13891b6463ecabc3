// Running the outside programs of the system.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kx {

// Runs an outside program of the system with an argument vector. The program is looked for in
// the program folder first (where the installation puts it), then on the host's PATH. Returns
// false when it is missing or could not start (with mustSucceed, also when it ended with a
// failure); `why` says why.
bool runOutside(std::string_view program, const std::vector<std::string>& args, std::string* why = nullptr,
                bool mustSucceed = false);
// The same with text handed to the program's standard input (through a socket, never a file).
bool runOutsideWithInput(std::string_view program, const std::vector<std::string>& args, const std::string& input,
                         std::string* why = nullptr, bool mustSucceed = false);

}  // namespace kx
