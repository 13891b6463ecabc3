// kxeval: evaluates expressions, one a line, in one session, with the system's registered
// procedures callable by name (DTC0("20240105", 2, "-"), ENG(), SPLIT0("a|b", "|")). Prints each
// value as the ? command shows it (arrays as {a, b}), or "ERROR <genCode> <description>" for a
// failing line. By default the lines are stored text; with --script the operator's own script.
// "kxeval --procs" lists every callable name; "kxeval --firm A" opens firm A first and runs the
// lines as a script on it.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "core/corelib.h"
#include "runtime/expr/eval_loop.h"
#include "runtime/vars/procs.h"
#include "startup/firm_script.h"
#include "system/system.h"

int main(int argc, char** argv) {
    kx::registerSystemProcs();
    kx::declareLibRunState();
    if (argc > 1 && std::strcmp(argv[1], "--procs") == 0) {
        for (const auto& name : xb::procNames()) std::cout << name << '\n';
        return 0;
    }
    // --firm LETTER is taken out here; the rest goes to the evaluator, with --script added.
    std::vector<char*> args{argv[0]};
    std::string firm;
    bool help = false, firmGiven = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--firm") == 0) {
            firmGiven = true;
            if (i + 1 < argc) firm = argv[++i];
            continue;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) help = true;
        args.push_back(argv[i]);
    }
    if (firmGiven && !help) {
        if (firm.size() != 1) {
            std::cerr << "kxeval: --firm takes one firm letter (try --help)\n";
            return 2;
        }
        // No screen to show the library's messages on, and no key to wait for.
        kx::setLibMessage([](const std::string& text, int) { std::fprintf(stderr, "%s\n", text.c_str()); });
        std::string refusal;
        if (!kx::openFirmForScript(firm[0], refusal)) {
            std::cerr << "kxeval: " << refusal << '\n';
            return 1;
        }
    }
    static char script[] = "--script";
    if (firmGiven) args.insert(args.begin() + 1, script);
    int rc = 1;
    try {
        rc = xb::evaluatorMain(int(args.size()), args.data(), "kxeval",
                               "Evaluates expressions, one a line, in one session, with the procedures of the\n"
                               "system callable by name, so that a stored formula or filter can be tried first\n"
                               "(as stored text, only those that formulas, filters and print formats may call).",
                               "  --procs    lists every callable name and ends.\n"
                               "  --firm X   opens firm X first, as kx_a X does after a hand-over: m_vl, l_n,\n"
                               "             ydi and d_t from the environment, the current folder as program\n"
                               "             folder and data root, user 0, no questions. The lines are then a\n"
                               "             script (--script) on that firm; a refusal of the opening is told on\n"
                               "             standard error and ends the run with exit status 1.\n");
    } catch (const std::exception& e) {
        // A line that waits for a key, or fails outside the error system: the run ends, in order.
        std::cerr << "kxeval: " << e.what() << '\n';
    }
    if (firmGiven && !help) kx::closeFirmForScript();
    return rc;
}
