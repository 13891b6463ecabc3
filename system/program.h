// The frame of the three programs: every procedure registered under its name, the start-up run
// with the command line on the real terminal, and the program's end (QUIT) turned into the exit
// code.
#pragma once

#include <string>
#include <vector>

namespace kx {

// Runs start with the first three command-line arguments; name prefixes the messages on standard
// error (no terminal, an unexpected failure). The program's exit code.
int runProgram(const char* name, int argc, char** argv, void (*start)(const std::vector<std::string>& args));

}  // namespace kx
