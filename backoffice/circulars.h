// Circular letters: the general letter to chosen accounts through a user format of report "050"
// (its body read from a text file into the work table lbody), the letters built from stored
// letter-head texts (MAIL_X).
#pragma once

#include <string>
#include <vector>

#include "print/letterhead.h"  // LHEAD, which the letters print

namespace kx {

// Reads the body file of a general letter (a DOS path) into the work table lbody of the work
// folder, one row a line (LL, 140 characters; longer lines cut), whatever its extension. The
// file must lie inside the mapped drives. False with why (the message) when it cannot be read;
// lbody is left open under its name when read.
bool loadLetterBody(const std::string& dosFile, std::string* why = nullptr);

// REPO050: one letter per account of master (as the caller filtered it), the lines of lbody in
// the detail section. The letter's reference, date ("yyyymmdd" or a date) and body file name come
// from MLREF, MLDATE and MLBODY.
void REPO050();

// The general letter: the reference, date, body file and output asked, the accounts picked, the
// format of report "050" chosen, and one letter printed for each account.
void generalLetters();

// MAIL_X: letters from letter-head texts (area1 kinds "E" head and "F" body) to picked accounts,
// through the output switch: the head, the heading rows "001", "Kind attention:" and the
// contact, the body, an eject.
void MAIL_X();

}  // namespace kx
