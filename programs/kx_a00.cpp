// The reports program: runs its start-up (the reports flag file, lines sealed for "Y") with the
// command line on the real terminal.
#include "startup/reports_start.h"
#include "system/program.h"

int main(int argc, char** argv) {
    return kx::runProgram("kx_a00", argc, argv, [](const std::vector<std::string>& args) { kx::reportsMain(args); });
}
