// The output switch: opening and closing the printed output (screen, print file, printers, PDF),
// the tear-off feeds of a dot-matrix printer, the printer and port choices, and handing finished
// files to the outside print program and viewers.
#pragma once

#include <string>
#include <string_view>

#include "runtime/vars/procs.h"

namespace kx {

// OPRINT("0") opens the output, OPRINT("1") closes it (see output.cpp for the kinds of printer).
void OPRINT(const std::string& mode);
// ESC "j" "$" once per step when the head stands at row 0 or at the row equal to steps.
void TEARDN(int steps);
// Line feeds until the head reaches row rows.
void TEARUP(int rows);
// The printer choice; with fewer than two printer codes a message, and the current printer stays.
void CHNGPRINT();
// The port choice, only when the firm asks for it (F_LPT "3").
void LPTCHK();
// Hands the finished file on by PCONTROL: PDF through pagrel, CSV to sarnop, text to tolvik or
// the in-system viewer. The print file of the output VIEW (a report or a bill shown on the
// screen) always goes to the in-system viewer.
void DVIEW(const std::string& file, bool drillDown = false);

// The notice on row 23 of the last output closed that went to a file for want of a printer ("No
// printer here: the print is in the file ..."), once; "" when none was given since it was last
// taken or an output was opened. A caller that redraws row 23 at once (a list) shows it so that
// it stays readable.
std::string takePrinterNotice();

// Files for outside programs are whole or not there. A file is written under its passing name
// (".~" + its name + "." + the process number, in its own folder), synced and renamed over its
// name; writeOutsideFile writes bytes so (memoWrit) and, when that fails (a full disk, no right to
// write), shows the write error box naming the file and returns false, the earlier file as it was.
// A print file asked for (SCN1 with MFNAME) is printed under its passing name and copied whole
// over its name at OPRINT("1"), or the box is shown.
bool writeOutsideFile(const std::string& dosName, std::string_view bytes);
std::string passingName(const std::string& dosName);
// "Write error: <file> not written (<why>), the earlier file stays" for a DOS error code.
std::string writeErrorText(const std::string& dosName, int dosError);
void writeErrorBox(const std::string& dosName, int dosError);
// False when the print file asked for was not made whole at the last OPRINT("1") (its box said
// why): the earlier file of the name is as it was, and nothing may be made of it or shown.
bool printFileMade();

// True while the output goes to a disk file of kind TXT or CSV, which carries no printer codes.
bool plainTextOutput();

// Runs pagrel with the file, mode, printer and font as four arguments; false (and why) when it is missing,
// could not start or ended with a failure.
bool runPagrel(const std::string& file, const std::string& mode, const std::string& printer, const std::string& font,
               std::string* why = nullptr);
// Runs a viewer (sarnop.exe, tolvik.exe) on the file, with "2" as a second argument when gst.
bool runViewer(const std::string& program, const std::string& file, bool gst = false, std::string* why = nullptr);

extern const xb::ProcTable kOutputProcs;  // output.cpp

}  // namespace kx
