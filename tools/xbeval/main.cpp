// xbeval: evaluates xBase expressions, one a line from standard input, in one session, and prints
// each value as the ? command shows it, or "ERROR <genCode> <description>" for a failing line.
#include <iostream>

#include "runtime/expr/eval_loop.h"
#include "runtime/runtime.h"

int main() {
    xb::initRuntime();
    return xb::evalLoop(std::cin, std::cout);
}
