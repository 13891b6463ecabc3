// corvel (stand-in): the background backup service's control program. It records each request
// (the words it was given) and, on "startservice", whether the service's parameter file and the
// owner-only account file were there; the account parameters themselves are never recorded.
//
//   corvel startservice <program folder> <service name> <log file>
//   corvel stopservice <blank> <service name>
//
//   KX_STANDIN_LOG   host file where each call is recorded (default C:\cntr_dir\standin.log)
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "runtime/sys/paths.h"

int main(int argc, char** argv) {
    const char* env = std::getenv("KX_STANDIN_LOG");
    const std::filesystem::path file =
        env && *env ? std::filesystem::path(env) : xb::hostPath("C:\\cntr_dir\\standin.log", true);
    if (argc < 2) {
        std::cerr << "usage: corvel startservice|stopservice ...\n";
        return 2;
    }
    const std::string what = argv[1];
    if (what != "startservice" && what != "stopservice") {
        std::cerr << "corvel: unknown request " << what << "\n";
        return 2;
    }
    std::ofstream out(file, std::ios::app);
    out << "corvel";
    for (int i = 1; i < argc; ++i) out << '\t' << argv[i];
    if (what == "startservice") {
        const auto params = xb::hostPath("C:\\cntr_dir\\qztservice.txt");
        const auto account = xb::hostPath("C:\\cntr_dir\\qztaccount.txt");
        struct stat st {};
        const bool haveAccount = !account.empty() && ::stat(account.c_str(), &st) == 0;
        out << "\tparams=" << (!params.empty() && std::filesystem::exists(params) ? "yes" : "no");
        out << "\taccount=" << (haveAccount ? ((st.st_mode & 077) == 0 ? "owner-only" : "OPEN") : "none");
    }
    out << '\n';
    return 0;
}
