// The evaluator session of the xbeval and kxeval tools: expressions one a line, each value printed
// as the ? command shows it, or "ERROR <genCode> <description>" for a failing line.
#pragma once

#include <iosfwd>
#include <string>

#include "runtime/value/value.h"

namespace xb {

// A value as the ? command shows it; arrays as {a, b}.
std::string shownValue(const Value& v);
// Runs every line of in through one session; returns the QUIT code, or 0 at the end of input.
int evalLoop(std::istream& in, std::ostream& out);

}  // namespace xb
