// ruddock (stand-in): the cloud upload program of the backup. It takes one parameter,
//
//   "<archive>|<cloud folder>|<account 1>|<account 2>|<service log>|<service temp file>"
//
// where the system leaves the two account parts blank and hands the account on standard input
// instead ("<account 1>|<account 2>", read from its owner-only file). It records each call: the
// words it was given, whether the archive was there, whether an account came and whether its
// input file was owner-only. The account itself is never recorded.
//
//   KX_RUDDOCK_DIR   host folder standing for the cloud: the archive is copied there when set
//   KX_RUDDOCK_FAIL  set: the upload fails (exit code 1)
//   KX_STANDIN_LOG   host file where each call is recorded (default C:\cntr_dir\standin.log)
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "runtime/sys/paths.h"

namespace {

namespace fs = std::filesystem;

std::string readInput(std::string& mode) {
    struct stat st {};
    if (::fstat(STDIN_FILENO, &st) != 0 || !S_ISREG(st.st_mode)) {
        mode = "none";
        return {};
    }
    mode = (st.st_mode & 077) == 0 ? "owner-only" : "OPEN";
    std::string all;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) break;
        all.append(buf, size_t(n));
    }
    return all;
}

}  // namespace

int main(int argc, char** argv) {
    const char* env = std::getenv("KX_STANDIN_LOG");
    const fs::path file = env && *env ? fs::path(env) : xb::hostPath("C:\\cntr_dir\\standin.log", true);
    std::ofstream out(file, std::ios::app);
    out << "ruddock";
    for (int i = 1; i < argc; ++i) out << '\t' << argv[i];
    if (argc != 2) {
        out << "\tbad-call\n";
        std::cerr << "usage: ruddock \"<archive>|<folder>|||<log>|<temp>\"\n";
        return 2;
    }
    const std::string param = argv[1];
    const std::string archiveDos = param.substr(0, param.find('|'));
    const fs::path archive = xb::hostPath(archiveDos);
    const bool have = !archive.empty() && fs::is_regular_file(archive);

    std::string mode;
    const std::string account = readInput(mode);
    bool given = false;
    for (char c : account)
        if (c != '|' && c != '\n' && c != '\r' && c != ' ') given = true;

    out << "\tarchive=" << (have ? "yes" : "no") << "\taccount=" << (given ? "given" : "none") << "\tinput=" << mode;
    int rc = have && given ? 0 : 1;
    if (std::getenv("KX_RUDDOCK_FAIL")) rc = 1;
    const char* cloud = std::getenv("KX_RUDDOCK_DIR");
    if (rc == 0 && cloud && *cloud) {
        std::error_code ec;
        fs::create_directories(cloud, ec);
        fs::copy_file(archive, fs::path(cloud) / archive.filename(), fs::copy_options::overwrite_existing, ec);
        if (ec) rc = 1;
    }
    out << "\trc=" << rc << '\n';
    return rc;
}
