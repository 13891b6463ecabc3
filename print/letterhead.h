// The letter heads and letter bodies kept as texts of area1 rows, as printer lines.
#pragma once

#include <string>
#include <vector>

#include "runtime/vars/procs.h"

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

extern const xb::ProcTable kLetterHeadProcs;  // letterhead.cpp: LHEAD

}  // namespace kx
