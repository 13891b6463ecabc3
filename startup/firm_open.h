// Firm opening at start-up (MOPRG1): the firm list, the machine checks, the firm's settings
// loaded into the run state, the data checks and the in-use registration.
#pragma once

#include <string>
#include <string_view>

namespace kx {

// MOPRG1: opens a firm. arg "Y" (the subroutine programs) or a hand-over line in C_LINE skip the
// questions and checks that only a plain start makes. Ends the program on a refusal.
void MOPRG1(std::string_view arg = "N");

// DCHECK: the firm's data checks and its in-use registration. Ends the program on a fault.
void DCHECK();

// Runs the probe for the .NET runtime and the PDF printer; fills PDFDRIVER and returns the
// .NET version ("" when missing). A probe that is missing, fails or writes no answer returns ""
// with the reason in why.
std::string probeMachine(std::string* why = nullptr);
// Positions sysmain on the firm to open: the firm list when XVN is "0" (filtered by TFIRMS),
// else the given letter. False when no firm was chosen or the row is missing.
bool chooseFirm();
// Lists the rows of sysmain (selected, its filter set) in the record browser under view code
// code, the box as high as count rows allow; the chosen row's VN, "" after Esc or line 1. The
// filter is cleared after.
std::string listSysmainRows(std::string_view code, std::string_view title, int count);
// The filter of the firm list for the user's TFIRMS.
std::string firmListFilter();

}  // namespace kx
