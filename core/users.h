// The users of the data root: the user rows "u" + code of sysmain.
#pragma once

#include <string>
#include <string_view>

namespace kx {

// The name of a user from its row in sysmain (unscrambled, trimmed); "" when there is none. Opens
// sysmain in its area when it is not open there, and closes it again.
std::string userName(std::string_view userCode);

}  // namespace kx
