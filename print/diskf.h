// The disk-file dialogue: folder, name and type of a print file, and printing redirected to it.
#pragma once

#include <string>

#include "runtime/vars/procs.h"

namespace kx {

// Asks folder, name and type and opens the print file. disk stays true when a file was opened;
// control becomes PCONTROL ("0" PRN, "1" TXT, "2" CSV, "3" PDF); pdfName the PDF's name. proposed
// is the file name offered (blank when none).
void DISKF(std::string& file, bool& disk, std::string& control, std::string& pdfName, const std::string& proposed = {});
// The folder of the firm's "tpath" settings row, where print files are proposed ("" while none is
// stored).
std::string printFolder();
// The kind of a print file picked at row, col ("PRN", "TXT", "CSV", "PDF"), opening on choice;
// false after Esc, else choice becomes "0".."3".
bool askFileKind(int row, int col, std::string& choice);

extern const xb::ProcTable kDiskfProcs;  // diskf.cpp

}  // namespace kx
