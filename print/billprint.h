// Bill printing through the firm's print formats: the bill's print variables, the sections
// printed in order with page breaks, copies and the print counter (USPRG); the output choice
// after saving a bill (BILLPRNT) and the bill on demand (FPRINT).
#pragma once

#include <string>
#include <vector>

#include "print/billvars.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"

namespace kx {

// Run state of bill printing (made public by declareBillPrintRunState when missing).
namespace bps {
inline const xb::Var YONC{"YONC"}, QPORT0{"QPORT0"}, Q_PF{"Q_PF"}, PH401{"PH401"}, MFLN{"MFLN"};
inline const xb::Var BILLF{"BILLF"}, BILLG{"BILLG"};
}  // namespace bps

void declareBillPrintRunState();

// USPRG: prints the bill SBBN (O_PRG "1" sale, "2" purchase) through the firm's format; YONC
// "B" chooses the format and opens the output, "F" chooses only, "R" opens only (QPORT0 the
// format key). printing: the output goes to the printer (the print counter advances per copy).
// False when nothing printed (Esc at the format choice, no such bill).
bool USPRG(bool printing);
bool USPRG();

// BILLPRNT: the output choice for the saved sales bill on the current record of btemp.
void BILLPRNT();
// FPRINT: prints the current sales bill on demand (view, disk file or copies); a bill of the
// built-in layout prints on the 6-inch page in edition "A", elsewhere on the paper asked for.
void FPRINT();

// The QR text of the bill and the vintrel argument that makes its image (exposed for tests).
std::string vintrelArgument(const std::string& qrText, const std::string& file, const std::string& width,
                            const std::string& height);

extern const xb::ProcTable kBillPrintProcs;  // billprint.cpp

}  // namespace kx
