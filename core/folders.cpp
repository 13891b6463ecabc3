// The folders of the run state as DOS paths, and whether this is a LAN node.
#include "core/folders.h"

#include "core/runstate_firm.h"
#include "runtime/value/strings.h"

namespace kx::folders {

bool onLan() { return rs::L_NET.isTrue(); }
std::string zdi() { return xb::rtrim(rs::ZDI.text()); }
std::string xdi() { return xb::rtrim(rs::XDI.text()); }
std::string ydi() { return xb::rtrim(rs::YDI.text()); }
std::string czdi() { return xb::rtrim(rs::C_ZDI.text()); }

}  // namespace kx::folders
