// kelmit: stands in for the help-desk client (the help-desk service cannot be reached from here).
// Its one argument is the call: installation number, mobile, firm name, city, state, contact,
// e-mail, business number, issue number, description, application type and LAN flag joined by
// "|". The call is recorded in KX_STANDIN_LOG (default C:\cntr_dir\standin.log). Ends with 0,
// with 2 on a wrong call, with 1 when KX_KELMIT_FAIL is set.
#include <cstdlib>
#include <iostream>

#include "print/standin.h"

int main(int argc, char** argv) {
    kx::recordStandInCall("kelmit", argc, argv);
    if (argc != 2) {
        std::cerr << "usage: kelmit \"<call fields joined by |>\"\n";
        return 2;
    }
    if (const char* fail = std::getenv("KX_KELMIT_FAIL"); fail && *fail) {
        std::cerr << "kelmit: the help desk cannot be reached\n";
        return 1;
    }
    return 0;
}
