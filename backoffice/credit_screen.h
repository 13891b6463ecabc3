// The screens of the scheme credit notes: the list of notes from a processing date (AIPRG6) with
// the adding of bills, the vouchers of chosen notes (VIPRG6), their cancellation (AIPRG6D) and
// their print (PIPRG6, body REPO068).
#pragma once

#include <cstdint>
#include <string>

#include "runtime/vars/procs.h"

namespace kx {

// Why a scheme processing date (yyyymmdd) is refused: " Beyond the financial year" outside the
// firm's year, "Not a working day" on the firm's weekly off day (CCH3); "" when taken.
std::string creditDateRefusal(const std::string& date);

// AIPRG6: "Enter scheme processing date", then the list "Specify bill wise scheme/discount
// Cr/Dr notes" from that date: Ins adds bills, Del cancels (AIPRG6D), F3 prints (PIPRG6), F8
// makes vouchers (VIPRG6), Enter shows a note's scheme lines.
void AIPRG6();
// VIPRG6: notes without a voucher picked, the voucher series and "Confirm ?"; each note posted.
void VIPRG6();
// AIPRG6D: on a row (rec non-zero) "Press <M> for multiple deletion of credit notes", else the
// pick of several notes; then "Press <Y> to delete credit note with voucher,<D> to remove voucher
// entry only".
void AIPRG6D(uint32_t rec);
// PIPRG6: the period, party-wise or date-wise, sub-totals and page eject, the output, and report
// "068" through its user format.
void PIPRG6();
// What the print of the notes covers: the processing dates from to to (blank: every note), party
// by party or date by date, with a footer after each group (sub-totals) and a page eject after it.
struct CreditPrintChoice {
    std::string from, to;
    bool partyWise = true, subTotals = true, eject = false;
};
// Sets what REPO068 prints next (PIPRG6 sets it from its questions).
void chooseCreditPrint(const CreditPrintChoice& choice);
// REPO068: the body of report "068" over the notes chosen (every note party by party when none
// was): per note its bill, party, totals and first scheme line (C024 the number of the group),
// its further scheme lines (all of them when the detail does not name C011), the group footers
// and the grand footer "Total:" (with page ejects between groups only over more than one group).
void REPO068();

extern const xb::ProcTable kCreditProcs;

}  // namespace kx
