// The in-system viewer and editor of a print file.
#pragma once

#include <string>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

// The file's bytes as viewer rows: a row ends at a carriage return or after 338 characters; a
// line feed at the start of a row is dropped. With strip (PCONTROL "1" or "2") the printer's
// control strings are removed from every row.
std::vector<std::string> viewerRows(const std::string& bytes, bool strip);

// Shows the file: F3 saves the rows back ("Corrections saved"), Del removes a row, F2 prints,
// F4 makes a PDF; Esc leaves (PCONTROL becomes "0", the work table dvfile is emptied).
void OLDVIEW(const std::string& file, bool flag = false);

extern const xb::ProcTable kViewerProcs;  // viewer.cpp

}  // namespace kx
