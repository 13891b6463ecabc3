// The evaluator session of the xbeval and kxeval tools: lines one at a time, each value printed
// as the ? command shows it, or "ERROR <genCode> <description>" for a failing line.
//
// Two modes. By default every line is stored text: the rules of formulas, filters and keys hold,
// so functions that create, write, pack or erase files are refused ("Function not allowed in an
// expression"); a failing line is reported and the session goes on. With --script the lines are
// the operator's own script: every function is callable as the program's code calls it, and the
// first failing line ends the run. Lines whose first non-blank characters are // are comments.
#pragma once

#include <iosfwd>
#include <string>

#include "runtime/value/value.h"

namespace xb {

// A value as the ? command shows it; arrays as {a, b}.
std::string shownValue(const Value& v);

// Runs every line of in through one session; returns the QUIT code, 0 at the end of input, or 1
// when a line of a script fails.
int evalLoop(std::istream& in, std::ostream& out, bool script = false);

// The command line shared by the evaluators: [--script] [FILE], --help. tool names the program
// and about says what it adds; extraOptions lists its own options for --help. Returns the exit
// status.
int evaluatorMain(int argc, char** argv, const char* tool, const char* about, const char* extraOptions);

}  // namespace xb
