#include "runtime/runtime.h"

namespace xb {

void registerDbfFunctions() {}

}  // namespace xb
