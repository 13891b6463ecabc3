// The bill print formats the setup tool writes into a firm: the bill print variables (cvforms),
// the system formats the Default output choice prints through, and the demo firm's own format.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "sales/simplebill.h"

namespace dorvu {

// Adds to the firm folder's cvforms, crforms and chforms what they lack: every bill print
// variable of reports "001" and "009", and the inactive system formats "0018" and "0017"; with
// demo also the active format "001A" "GST TAX INVOICE" and the voucher formats "0141", "0541" and "0651".
// Rows already there are left as they are.
// Returns the number of rows added. The caller re-indexes the folder.
int installBillFormats(const std::filesystem::path& firmDir, bool demo = false);

// A bill line: item, quantity, rate and goods account.
using BillLine = kx::SimpleBillLine;

// Saves a new sales bill of series (default "A") on credit through the bill-saving routine, as
// the sale entry saves it (the firm open with its sale table set): the lines on their goods
// accounts (quantities negated in a return series, code-book type "1", as the line grid negates
// them), the GST rows built from them and the bottom rows computed. Its key, "" when the saving
// refused it. doctype "1" makes a credit note, which the saving takes only in a return series.
std::string saveSaleBill(const std::string& party, const std::string& date, const std::vector<BillLine>& lines,
                         const std::string& doctype = "0", const std::string& series = "A");

// The demo firm's saved bills of the first month of its year (firm A of the demo tree whose
// drive C: is driveC): to SHREE GANESH STORES on the 5th and to KAVERI DISTRIBUTORS on the 10th.
void saveDemoBills(const std::filesystem::path& driveC);

}  // namespace dorvu
