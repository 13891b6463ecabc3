// GSTR1: the GSTR-1 return of a period, from the sale bills (and the reverse-charge purchases) to
// the section CSV files, the bill-wise list, and the workbook or the portal's JSON document.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "returns/gstr1rows.h"

namespace kx {

// Walks the bills dated from..to ("yyyymmdd") of the open firm tables as the returns read them:
// each sale bill the sales filter (SAL_F, the selection memory) and the pick list 31 let through
// (MSALES), then each purchase bill the pick list 32 lets through (MPURCH) that is a reverse-charge
// or advance voucher (its sections set), or with everyPurchase every one with its party and lines.
// sale returns false to stop the walk, and the call then returns false (as it does when the sale
// headers are not open). Each bill is the callee's to keep (to move from).
bool walkReturnBills(const std::string& from, const std::string& to, const R1Firm& firm, bool everyPurchase,
                     const std::function<bool(R1Bill&)>& sale, const std::function<void(R1Bill&)>& purchase);

// The work rows of the sale bills dated from..to ("yyyymmdd") of the open firm tables; refused
// gets the refusal of an unregistered party with a GSTIN (and the rows are then incomplete).
Gstr1Rows gstr1Rows(const std::string& from, const std::string& to, const R1Firm& firm, std::string& refused);

// The firm and the options of a return as the input screen left them (FGSTIN, HOMSTATE, MHSNSIZE,
// else hsnSize, HSUMM, MVERSION, MCHD), today the day of the run.
R1Firm returnFirm(int hsnSize);

// The lines of the closing box that tell the numbers the portal refuses (their messages): as many
// as the box has room for, then where the error file lists them all.
std::vector<std::string> refusedNumbersBox(const std::vector<std::string>& refused, const std::string& errors);

// GSTR1(folder, first date, last date): the whole run with the options of the returns menu
// (MHEAD file type, MVERSION, MHSNSIZE, HSUMM, HOMSTATE, FGSTIN). Returns the message shown last.
std::string GSTR1(const std::string& folder, const std::string& from, const std::string& to);

}  // namespace kx
