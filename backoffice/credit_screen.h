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
// REPO068: the body of report "068" over the notes PIPRG6 chose (every note when called alone).
void REPO068();

extern const xb::ProcTable kCreditProcs;

}  // namespace kx
