// The record of each call of an outside-program stand-in.
#include "print/standin.h"

#include <cstdlib>
#include <fstream>

#include "runtime/sys/paths.h"

namespace kx {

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

}  // namespace kx
