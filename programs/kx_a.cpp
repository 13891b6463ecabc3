// The main program: runs MAIN with the command line on the real terminal.
#include "startup/mainprog.h"
#include "system/program.h"

int main(int argc, char** argv) { return kx::runProgram("kx_a", argc, argv, kx::MAIN); }
