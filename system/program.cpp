/*
 * Frames one program's run: it registers every procedure, keeps at most three arguments and
 * refuses to start without a terminal. It then turns the way the start-up ended into the exit
 * code: the runtime's error level after a return or a break, or the quit request's own code.
 */
#include "system/program.h"

#include <cstdio>
#include <exception>

#include "core/copies.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/term/screen.h"
#include "system/system.h"

namespace kx {

int runProgram(const char* name, int argc, char** argv, void (*start)(const std::vector<std::string>& args)) {
    registerSystemProcs();

    std::vector<std::string> args;
    for (int i = 1; i < argc && i <= 3; ++i) args.emplace_back(argv[i]);

    if (!xb::useTerminal()) {
        std::fprintf(stderr, "%s: needs a terminal\n", name);
        return 1;
    }
    int code = 0;
    try {
        start(args);
        code = xb::errorLevel();
    } catch (const xb::QuitRequest& q) {
        code = q.code;
    } catch (const xb::Break&) {
        code = xb::errorLevel();
    } catch (const std::exception& e) {
        // Any other failure still closes the tables and hands back the terminal, then prints its
        // message and returns 1.
        xb::dbCloseAll();
        endCopy();
        xb::endTerminal();
        std::fprintf(stderr, "%s: %s\n", name, e.what());
        return 1;
    }
    xb::dbCloseAll();
    endCopy();
    xb::endTerminal();
    return code;
}

}  // namespace kx
