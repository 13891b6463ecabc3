#include "runtime/runtime.h"

namespace xb {

void registerValueFunctions() {}

}  // namespace xb
