// fenwick (stand-in): the machine probe. Writes "<.NET version>|<PDF printer>" into the file it is
// given (a DOS path, mapped through KX_DRIVE_<letter>) and records what it was asked.
//
//   KX_FENWICK_NET   the version to report (default "4.8"; set empty: no .NET runtime)
//   KX_FENWICK_PDF   the PDF printer to report (default "PDF Printer"; set empty: none)
//   KX_STANDIN_LOG   host file where each call is recorded (default C:\cntr_dir\standin.log)
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "runtime/sys/paths.h"

namespace {

std::string envOr(const char* name, const char* def) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string(def);
}

void record(int argc, char** argv) {
    std::string log = envOr("KX_STANDIN_LOG", "");
    std::filesystem::path file =
        log.empty() ? xb::hostPath("C:\\cntr_dir\\standin.log", true) : std::filesystem::path(log);
    if (file.empty()) return;
    std::ofstream out(file, std::ios::app);
    out << "fenwick";
    for (int i = 1; i < argc; ++i) out << '\t' << argv[i];
    out << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    record(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: fenwick <result file>\n";
        return 2;
    }
    const std::filesystem::path out = xb::hostPath(argv[1], true);
    if (out.empty()) {
        // Only a drive that no KX_DRIVE_<letter> maps (or a name that is no path) gives no file.
        std::cerr << "fenwick: " << argv[1] << " names no host file: its drive is not mapped\n";
        return 2;
    }
    std::ofstream f(out, std::ios::binary | std::ios::trunc);
    f << envOr("KX_FENWICK_NET", "4.8") << '|' << envOr("KX_FENWICK_PDF", "PDF Printer");
    return f ? 0 : 1;
}
