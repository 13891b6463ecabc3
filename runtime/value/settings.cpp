/*
 * Creates the process's single Settings block on its first call.
 */
#include "runtime/value/settings.h"

namespace xb {

Settings& settings() {
    static Settings s;
    return s;
}

}  // namespace xb
