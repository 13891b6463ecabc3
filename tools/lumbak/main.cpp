// lumbak: stands in for the SMS sender (no SMS gateway can be reached from here). It takes no
// argument: the gateway request (an address that carries the account's key, the mobile number and
// the URL-encoded message in their places) comes on standard input, so that the key stays off the
// process list. The call is recorded in KX_STANDIN_LOG (default C:\cntr_dir\standin.log), the
// argument vector and whether a request came, never the request itself; with KX_LUMBAK_DIR set
// the request is kept there in the owner-only file request.txt for the tests that check it. Ends
// with 0, with 1 when no request came or KX_LUMBAK_FAIL is set, with 2 on a wrong call.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "print/standin.h"

int main(int argc, char** argv) {
    std::string request;
    std::getline(std::cin, request);
    while (!request.empty() && (request.back() == '\r' || request.back() == '\n')) request.pop_back();
    std::string given = request.empty() ? "request=none" : "request=given";
    char* record[] = {argv[0], given.data()};
    kx::recordStandInCall("lumbak", argc == 1 ? 2 : argc, argc == 1 ? record : argv);
    if (argc != 1) {
        std::cerr << "usage: lumbak < request\n";
        return 2;
    }
    if (request.empty()) {
        std::cerr << "lumbak: no request on standard input\n";
        return 1;
    }
    if (const char* fail = std::getenv("KX_LUMBAK_FAIL"); fail && *fail) {
        std::cerr << "lumbak: the SMS gateway cannot be reached\n";
        return 1;
    }
    if (const char* dir = std::getenv("KX_LUMBAK_DIR"); dir && *dir) {
        const std::filesystem::path file = std::filesystem::path(dir) / "request.txt";
        std::ofstream out(file, std::ios::binary | std::ios::app);
        ::chmod(file.c_str(), 0600);
        out << request << '\n';
    }
    return 0;
}
