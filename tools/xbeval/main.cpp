// xbeval: evaluates xBase expressions, one a line, in one session, and prints each value as the
// ? command shows it, or "ERROR <genCode> <description>" for a failing line. By default the lines
// are stored text (a formula tester); with --script they are the operator's own script.
#include "runtime/expr/eval_loop.h"
#include "runtime/runtime.h"

int main(int argc, char** argv) {
    xb::initRuntime();
    return xb::evaluatorMain(argc, argv, "xbeval",
                             "Evaluates expressions of the xBase runtime, one a line, in one session.", "");
}
