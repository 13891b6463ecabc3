// The fixed report headings of the heading table sys3 (program folder): printed with the
// printer's font switches, or as CSV lines.
#pragma once

#include <string>

#include "runtime/vars/procs.h"

namespace kx {

// Prints the heading HDR in 80 columns whatever width is passed; in CSV output (PCONTROL "2")
// PHEADCSV runs instead. Rows are counted from row; row becomes the row after the heading.
void PHEAD(bool toScreen, std::string& font, int width, double& row, bool& abort);
// Whether sys3 holds rows of the heading key.
bool headingExists(const std::string& key);
// The heading HDR as CSV lines, one a heading row.
void PHEADCSV();
// The on and off control strings of a sys3 font code ("A".."G", "U").
std::string fontOn(const std::string& code);
std::string fontOff(const std::string& code);

extern const xb::ProcTable kHeadingProcs;  // heading.cpp

}  // namespace kx
