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

// The paging of rows shown a page at a time: the bar on row `at`, the first row shown `top`, the
// first column shown `left`. Up/Down move the bar a row; PgUp/PgDn turn a page, the bar keeping
// its place on the page; Home/End go to the first/last row; Left/Right move ten columns, no
// further than the widest row allows. False for any other key.
struct Pager {
    size_t top = 0, at = 0, left = 0;
    bool key(int k, size_t rows, size_t page, size_t width = 0);
    // Keeps the bar on a row and on the page shown.
    void fit(size_t rows, size_t page);
};

// The rows of a text file as they are: lines end at CR LF, LF or CR.
std::vector<std::string> textViewRows(const std::string& bytes);
// The rows of a CSV file (UTF-8, shown in the screen's code page) as aligned columns: each cell
// padded to the widest of its column, one blank between columns; a quoted cell stays whole.
std::vector<std::string> csvViewRows(const std::string& bytes);

// The outside viewers' console: the file name on row 0, the rows below, paged until Esc. A
// missing file shows "File not found: " + name until a key. With no terminal on standard input
// nothing is shown. Returns the exit code: 0, or 1 for a missing file.
int viewOnConsole(const std::string& file, bool csv);

// Shows the file: F3 saves the rows back ("Corrections saved"), Del removes a row, F2 prints,
// F4 makes a PDF; Esc leaves (PCONTROL becomes "0", the work table dvfile is emptied).
void OLDVIEW(const std::string& file, bool flag = false);

extern const xb::ProcTable kViewerProcs;  // viewer.cpp

}  // namespace kx
