// Running the outside programs of the system.
#include "core/outside.h"

#include "core/folders.h"
#include "runtime/sys/process.h"

namespace kx {

namespace {

// Looks in the program folder given by folders::czdi first, then for the bare name, and runs the
// first one found. Each refusal writes its reason to why only when why is non-null. Without
// mustSucceed, a program that starts and then fails still returns true.
bool run(std::string_view program, const std::vector<std::string>& args, const xb::RunOptions& options,
         std::string* why, bool mustSucceed) {
    std::string file;
    // An empty program folder skips the first look, so the bare name is never joined to a lone
    // backslash.
    const std::string prog = folders::czdi();
    if (!prog.empty() && !xb::findProgram(prog + "\\" + std::string(program)).empty())
        file = prog + "\\" + std::string(program);
    else if (!xb::findProgram(program).empty())
        file = std::string(program);
    if (file.empty()) {
        if (why) *why = std::string(program) + " is not installed";
        return false;
    }
    xb::RunResult r = xb::runProgram(file, args, options);
    if (!r.started) {
        // The runner's own error text is used when it gives one; otherwise a generic reason is
        // written.
        if (why) *why = r.error.empty() ? std::string(program) + " could not be started" : r.error;
        return false;
    }
    if (mustSucceed && !r.ok()) {
        if (why) *why = std::string(program) + " ended with a failure";
        return false;
    }
    return true;
}

}  // namespace

bool runOutside(std::string_view program, const std::vector<std::string>& args, std::string* why, bool mustSucceed) {
    return run(program, args, {}, why, mustSucceed);
}

bool runOutsideWithInput(std::string_view program, const std::vector<std::string>& args, const std::string& input,
                         std::string* why, bool mustSucceed) {
    xb::RunOptions options;
    options.stdinText = input;
    return run(program, args, options, why, mustSucceed);
}

}  // namespace kx
