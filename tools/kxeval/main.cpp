// kxeval: evaluates expressions, one a line, in one session, with the system's registered
// procedures callable by name (DTC0("20240105", 2, "-"), ENG(), SPLIT0("a|b", "|")). Prints each
// value as the ? command shows it (arrays as {a, b}), or "ERROR <genCode> <description>" for a
// failing line. By default the lines are stored text; with --script the operator's own script.
// "kxeval --procs" lists every callable name.
#include <cstring>
#include <iostream>

#include "core/corelib.h"
#include "runtime/expr/eval_loop.h"
#include "runtime/vars/procs.h"
#include "system/system.h"

int main(int argc, char** argv) {
    kx::registerSystemProcs();
    kx::declareLibRunState();
    if (argc > 1 && std::strcmp(argv[1], "--procs") == 0) {
        for (const auto& name : xb::procNames()) std::cout << name << '\n';
        return 0;
    }
    return xb::evaluatorMain(argc, argv, "kxeval",
                             "Evaluates expressions, one a line, in one session, with every procedure of the\n"
                             "system callable by name, so that a stored formula or filter can be tried first.",
                             "  --procs    lists every callable name and ends.\n");
}
