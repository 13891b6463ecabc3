// The environment as the system reads it (GETENV).
#pragma once

#include <string>
#include <string_view>

namespace xb {

// GETENV(): the value of an environment variable, "" when it is not set. DOS keeps names in
// upper case and the system asks for "m_vl", "d_t" and the like in lower case, so the name is
// matched without regard to case: the exact spelling first, then the upper-case one, then the
// first name in byte order that differs only in case.
std::string getEnv(std::string_view name);

}  // namespace xb
