// The reports program: registers every procedure under its name and runs its start-up with the
// command line on the real terminal; the program's end (QUIT) comes back here with the exit code.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "core/copies.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/term/screen.h"
#include "startup/reports_start.h"
#include "system/system.h"

int main(int argc, char** argv) {
    kx::registerSystemProcs();

    std::vector<std::string> args;
    for (int i = 1; i < argc && i <= 3; ++i) args.emplace_back(argv[i]);

    if (!xb::useTerminal()) {
        std::fprintf(stderr, "kx_a00: needs a terminal\n");
        return 1;
    }
    int code = 0;
    try {
        kx::reportsMain(args);
        code = xb::errorLevel();
    } catch (const xb::QuitRequest& q) {
        code = q.code;
    } catch (const xb::Break&) {
        code = xb::errorLevel();
    } catch (const std::exception& e) {
        xb::dbCloseAll();
        kx::endCopy();
        xb::endTerminal();
        std::fprintf(stderr, "kx_a00: %s\n", e.what());
        return 1;
    }
    xb::dbCloseAll();
    kx::endCopy();
    xb::endTerminal();
    return code;
}
