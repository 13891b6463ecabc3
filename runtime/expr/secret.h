// The installation secret, the key that seals the hand-over line, as the expression engine keeps
// it out of stored text's reach.
#pragma once

#include <string>

namespace xb {

// The file $KX_SECRET_FILE names, else $HOME/.config/kx/secret ("" when neither is set). Every
// program that compiles stored text keeps it, and the files beside it that extend its name, out
// of stored text's reach.
std::string installationSecretPath();

}  // namespace xb
