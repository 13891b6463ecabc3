#include "runtime/runtime.h"

namespace xb {

void registerTermFunctions() {}

}  // namespace xb
