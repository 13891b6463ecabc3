// ossory: stands in for the invoice registration portal's client (the portal cannot be reached
// from here). Its one argument is the request file (a DOS name): one line of fields joined by "|",
// the first the answer file; the portal password comes on standard input, never in the file.
// The call is recorded in KX_STANDIN_LOG (the argument vector only: the request's text and the
// password are not). The answer file gets the text of the file KX_OSSORY_ANSWER names, else
// "error|E-invoice portal cannot be reached". Ends with 0 when the answer is written, 1 when it
// cannot be, 2 on a wrong call.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "print/standin.h"
#include "runtime/sys/paths.h"

int main(int argc, char** argv) {
    kx::recordStandInCall("ossory", argc, argv);
    if (argc != 2) {
        std::cerr << "usage: ossory <request file>\n";
        return 2;
    }
    const std::filesystem::path request = xb::hostPath(argv[1]);
    std::ifstream in(request, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line)) {
        std::cerr << "ossory: no request in " << argv[1] << '\n';
        return 2;
    }
    // The password is read (and dropped): the portal would take it with the request.
    std::string password;
    std::getline(std::cin, password);
    const std::string answerName = line.substr(0, line.find('|'));
    const std::filesystem::path answer = xb::hostPath(answerName, true);
    if (answer.empty()) {
        std::cerr << "ossory: no answer file " << answerName << '\n';
        return 1;
    }
    std::string text = "error|E-invoice portal cannot be reached";
    if (const char* given = std::getenv("KX_OSSORY_ANSWER"); given && *given) {
        std::ifstream a(given, std::ios::binary);
        std::stringstream ss;
        ss << a.rdbuf();
        if (a) text = ss.str();
    }
    std::ofstream out(answer, std::ios::binary | std::ios::trunc);
    out << text;
    return out ? 0 : 1;
}
