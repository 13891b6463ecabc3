// The record of each call of an outside-program stand-in.
#include "print/standin.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "runtime/sys/paths.h"

namespace kx {

// An empty KX_STANDIN_LOG counts as unset. When neither path can be made, nothing is recorded.
// argv[0] is replaced by the program name, so each line starts with that name.
void recordStandInCall(const char* program, int argc, char** argv) {
    const char* env = std::getenv("KX_STANDIN_LOG");
    const std::filesystem::path file =
        env && *env ? std::filesystem::path(env) : xb::hostPath("C:\\cntr_dir\\standin.log", true);
    if (file.empty()) return;
    std::ofstream out(file, std::ios::app | std::ios::binary);
    out << program;
    for (int i = 1; i < argc; ++i) out << '\t' << argv[i];
    out << '\n';
}

bool replaceWhole(const std::filesystem::path& target, const std::function<bool(const std::filesystem::path&)>& write) {
    if (target.empty()) return false;
    const std::filesystem::path passing =
        target.parent_path() / (".~" + target.filename().string() + "." + std::to_string(::getpid()));
    // The passing file is reopened and fsynced before the rename, so its data is on disk before
    // the target's name points at it; a failed close also counts as failure.
    bool ok = write(passing);
    if (ok) {
        const int fd = ::open(passing.c_str(), O_RDONLY | O_CLOEXEC);
        ok = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0 && ::close(fd) != 0) ok = false;
    }
    if (ok) ok = std::rename(passing.c_str(), target.c_str()) == 0;
    // Any failure removes the passing file, ignoring errors, so the target keeps its old contents.
    if (!ok) {
        std::error_code ec;
        std::filesystem::remove(passing, ec);
    }
    return ok;
}

}  // namespace kx
