#include "runtime/runtime.h"

namespace xb {

void registerSysFunctions() {}

}  // namespace xb
