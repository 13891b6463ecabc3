// The start-up of the two subroutine programs (the back-office program kx_a0 and the reports
// program kx_a00): neither runs by itself. kx_a leaves a hand-over line in the program's flag file
// and quits; the program reads the line, logs its user in, opens its firm, runs the one menu row
// the line names and writes the line back for kx_a, which resumes at the same firm, user and row.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "startup/handover.h"

namespace kx {

// The start-up of a subroutine program with its command-line arguments (at most three count): the
// program's flag file (FlagFile::BackOffice for kx_a0, FlagFile::Reports for kx_a00) and the
// reader its hand-over lines are sealed for ("B", "Y"). Ends the process through the runtime's
// QUIT.
void reportsMain(const std::vector<std::string>& args, FlagFile file = FlagFile::Reports,
                 std::string_view reader = "Y");

}  // namespace kx
