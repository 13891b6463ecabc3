#include "runtime/runtime.h"

namespace xb {

void registerExprFunctions() {}

}  // namespace xb
