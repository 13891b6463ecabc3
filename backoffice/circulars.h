// Circular letters: the general letter to chosen accounts through a user format of report "050"
// (its body read from a text file into the work table lbody), the letters built from stored
// letter-head texts (MAIL_X) and the printer lines of such a text (LHEAD).
#pragma once

#include <string>
#include <vector>

namespace kx {

// The printer lines of a letter-head text: the text cut into lines of 140 characters (an empty
// text gives none), each with indent blanks and the printer mode of its first three characters,
// which are dropped: "a>>" double width (ESC "W" 1 ... ESC "W" "0"), "b>>" elite (ESC "M" ...
// ESC "P"), "c>>" double strike (ESC "G" ... ESC "H"), "d>>" condensed (SI ... DC2); any other
// line follows DC2.
std::vector<std::string> letterHeadLines(const std::string& text, int indent);

// LHEAD: prints the letter-head text of the area1 row code (text receives its ANE1) from the
// printer row row on, one line a row; past the page-break row PGBREAK a line of 80 "-", "Contd.on
// next page", an eject, "Contd.from prev. page", 80 "-", and the row restarts at 4.
void LHEAD(const std::string& code, std::string& text, double& row, int indent);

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
