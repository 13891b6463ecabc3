// The run-time error handler installed for the whole run (ERRORSYS installs MY_ERR as the error
// block): printer, network and open-output-file errors become questions, an expression error while
// a format is being tried is told once and counts as true, every other error gives the report
// that the operator writes down, exit code 1 and the end of the program.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "runtime/err/error.h"

namespace kx {

// The error block.
xb::ErrorAnswer MY_ERR(xb::Error& e);
// Installs MY_ERR as the runtime's error block.
void ERRORSYS();

// The lines of the error report as the screen shows them (without the empty lines at its end),
// with the chain of calling procedures as it stands now.
std::vector<std::string> errorReportLines(const xb::Error& e);

// The error object for a C++ exception that left a procedure: the runtime's own error as it
// was, a file-system failure as an open, create, read or write error with its DOS error code,
// memory as "Memory low", anything else as an argument error carrying the exception's text.
xb::Error errorOf(const std::exception& ex);

// Runs fn. A C++ exception that leaves it (other than BREAK, QUIT and a test's exhausted key
// script) reaches MY_ERR as an error object that can be neither retried nor defaulted; returns
// false when fn did not run to its end.
bool runGuarded(const std::function<void()>& fn);

}  // namespace kx
