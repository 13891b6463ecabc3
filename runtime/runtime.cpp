/*
 * Registers each layer's functions once, in a fixed order; repeated calls return at the static
 * flag.
 */
#include "runtime/runtime.h"

namespace xb {

void initRuntime() {
    static bool done = false;
    if (done) return;
    done = true;
    registerValueFunctions();
    registerExprFunctions();
    registerSysFunctions();
    registerDbfFunctions();
    registerTermFunctions();
    registerOutFunctions();
}

}  // namespace xb
