// The reports program's start-up: it never runs by itself. kx_a leaves a hand-over line in the
// reports flag file and quits; the reports program reads the line, logs its user in, opens its
// firm, runs the one menu row the line names and writes the line back for kx_a, which resumes at
// the same firm, user and row.
#pragma once

#include <string>
#include <vector>

namespace kx {

// The reports program's start-up with its command-line arguments (at most three count); ends the
// process through the runtime's QUIT.
void reportsMain(const std::vector<std::string>& args);

}  // namespace kx
