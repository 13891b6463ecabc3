// The back-office program: runs the subroutine programs' start-up (the back-office flag file,
// lines sealed for "B") with the command line on the real terminal.
#include "startup/reports_start.h"
#include "system/program.h"

int main(int argc, char** argv) {
    return kx::runProgram("kx_a0", argc, argv, [](const std::vector<std::string>& args) {
        kx::reportsMain(args, kx::FlagFile::BackOffice, "B");
    });
}
