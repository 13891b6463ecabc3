// The folders of the run state as DOS paths, and whether this is a LAN node.
#pragma once

#include <string>

namespace kx::folders {

// True on a LAN node (L_NET).
bool onLan();
// The data root, firm folder, node work folder and program folder as DOS paths.
std::string zdi();
std::string xdi();
std::string ydi();
std::string czdi();

}  // namespace kx::folders
