// GSTR1: the GSTR-1 return of a period, from the sale bills (and the reverse-charge purchases) to
// the section CSV files, the bill-wise list, and the workbook or the portal's JSON document.
#pragma once

#include <string>
#include <vector>

#include "returns/gstr1rows.h"

namespace kx {

// The work rows of the sale bills dated from..to ("yyyymmdd") of the open firm tables; refused
// gets the refusal of an unregistered party with a GSTIN (and the rows are then incomplete).
Gstr1Rows gstr1Rows(const std::string& from, const std::string& to, const R1Firm& firm, std::string& refused);

// The lines of the closing box that tell the numbers the portal refuses (their messages): as many
// as the box has room for, then where the error file lists them all.
std::vector<std::string> refusedNumbersBox(const std::vector<std::string>& refused, const std::string& errors);

// GSTR1(folder, first date, last date): the whole run with the options of the returns menu
// (MHEAD file type, MVERSION, MHSNSIZE, HSUMM, HOMSTATE, FGSTIN). Returns the message shown last.
std::string GSTR1(const std::string& folder, const std::string& from, const std::string& to);

}  // namespace kx
