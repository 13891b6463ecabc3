// The print engine of the reports program and of the back-office program: one numbered report
// printed through its user format, from the format's page geometry and variables to the report's
// body, found by name among the registered procedures.
#pragma once

#include <string>

#include "runtime/vars/procs.h"

namespace kx {

// The body procedure that prints the report code (the key's first three characters) for the
// engine: A_PRINT3's table when wide is false, KSPRG0X's wider table when true; "" when the code
// is in neither (the report then prints nothing between opening and closing the output).
std::string reportsBodyName(const std::string& key, bool wide);
// The body procedure of A_PRINT2's code table ("REPO" + code), "" for a code not in it.
std::string backOfficeBodyName(const std::string& key);

// A_PRINT3: prints the format key (report code + format number) through the report's body. The
// output goes to the file MFNAME (its extension by PCONTROL) when the name is longer than four
// characters, else to the printer; a disk file is shown when SCN1 is set. A CSV format makes the
// output CSV for this report only.
void A_PRINT3(const std::string& key);
// KSPRG0X: the same for the wider code table, leaving the output kind and file as the caller set
// them; report "016" continues the page count and leaves the output open for the next call.
void KSPRG0X(const std::string& key);

// A_PRINT2: the back-office program's run of the engine, copies times over the body. The output
// kind and file as A_PRINT3 makes them; the operator is told while it prints; the file is shown
// except for the voucher print "014" and the item ledger "027".
void A_PRINT2(const std::string& key, int copies = 1);

extern const xb::ProcTable kEngineProcs;  // engine.cpp

}  // namespace kx
