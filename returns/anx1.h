// ANXR1: the annexure ANX-1 of the new GST return of a period in its Normal, Sahaj or Sugam form,
// from the sale and purchase bills to the section CSV files, the bill-wise list, and the workbook
// or the JSON file of the converters.
#pragma once

#include <string>

#include "returns/anx1rows.h"

namespace kx {

// The rows of the bills dated from..to ("yyyymmdd") of the open firm tables.
Anx1Rows anx1Rows(const std::string& from, const std::string& to, const R1Firm& firm);

// ANXR1(folder, first date, last date, form): the whole run with the options of the input screen
// (MHEAD "0" Excel, "1" JSON; MUPLOAD "0" upload directly; FGSTIN, HOMSTATE, MHSNSIZE, HSUMM, the
// layout rows "ANXR1" of the open layout table). Returns the message shown last.
std::string ANXR1(const std::string& folder, const std::string& from, const std::string& to, Anx1Form form);

}  // namespace kx
