#include "runtime/runtime.h"

namespace xb {

void registerOutFunctions() {}

}  // namespace xb
