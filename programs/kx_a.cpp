// The main program.
#include <cstdio>

#include "runtime/runtime.h"

int main() {
    xb::initRuntime();
    std::puts("kx_a");
    return 0;
}
