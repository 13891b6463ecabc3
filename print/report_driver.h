// The report driver of the main program: a numbered report printed through its user format, from
// the format's variables to the report's body, which is found by name among the registered
// procedures.
#pragma once

#include <string>

#include "runtime/vars/procs.h"

namespace kx {

// The body procedure of a report code: "REPO002" for the codes "002" to "008", else "REPO" + the
// code; "" for a code that is not three digits.
std::string reportBodyName(const std::string& code);

// A_PRINT1: prints the user format formatKey (report code + format letter) through the report's
// body, copies times. Reads the format's row, prepares its variables in the cache cvftemp, opens
// the output (the print file MFNAME when SCN1 is set, its extension following PCONTROL) and runs
// the body; afterwards closes the output and shows a disk file (report "016" leaves the output
// open for its caller, report "027" shows nothing). A code without a body, or a key without a
// format, is a message, and the print file that was waiting for it is not left behind.
void A_PRINT1(const std::string& formatKey, int copies = 1);

extern const xb::ProcTable kReportDriverProcs;  // report_driver.cpp

}  // namespace kx
