// The report driver of the main program: a numbered report printed through its user format, from
// the format's variables to the report's body, which is found by name among the registered
// procedures.
#pragma once

#include <string>

#include "runtime/vars/procs.h"

namespace kx {

// The body procedure of a report code: "REPO002" for the codes "002" to "008", else "REPO" + the
// code; "" for a code that is not three digits.
std::string reportBodyName(const std::string& code);

// A_PRINT1: prints the user format formatKey (report code + format letter) through the report's
// body, copies times. Reads the format's row, prepares its variables in the cache cvftemp, opens
// the output (the print file MFNAME when SCN1 is set, its extension following PCONTROL) and runs
// the body; afterwards closes the output and shows a disk file (report "016" leaves the output
// open for its caller, report "027" shows nothing). A code without a body, or a key without a
// format, is a message, and the print file that was waiting for it is not left behind.
// onOpenOutput (report "016" only): a statement after the first of a run writes on into the output
// the first one opened and left open, instead of redirecting and opening it again (which would
// start the file or the print job afresh).
void A_PRINT1(const std::string& formatKey, int copies = 1, bool onOpenOutput = false);

// The steps of printing through a user format that the report drivers share.
// crforms stands on the format key's row; false when there is none.
bool standOnPrintFormat(const std::string& key);
// The format's row, as read for printing.
struct PrintFormatRow {
    std::string headerKey;
    int length = 0;  // lines
    bool csv = false;
};
// Reads the row of crforms that stands on the format: section keys, width, page length, forms
// across, footer kind and output kind into the run state.
PrintFormatRow readPrintFormat();
// The page-break row MFBR: 10 lines fewer for a laser printer or a PDF.
void setPrintPageBreak();
// Whether a line of the header section asks for the left margin ("HM99").
bool formatHeadAsksMargin(const std::string& headerKey);
// Whether a line of the section (chforms, open) names the text, case ignored: a body's switches.
bool sectionNames(const std::string& sectionKey, const std::string& text);
// Nothing will print: the redirection the caller made is stopped, its empty file removed and the
// disk flag cleared.
void abandonReportOutput();
// The print file, while nothing has been written to it, is removed.
void dropEmptyPrintFile(const std::string& file);
// Closes the format's variable cache cvftemp when it is open.
void closeFormatCache();
// Sends the printer's page length (ESC "C" and the count of lines) when there is one and the output
// takes printer codes (not the format designer, not a TXT or CSV disk file); true when sent.
bool sendPageLength(int lines);
// Tells the operator while a report prints: "Making disk-file " + the file or "Printing in
// progress please do not interrupt".
void tellPrinting(bool disk, const std::string& file);
// The extension of a print file for the print control mode (a PDF is written as a print file).
std::string printFileExtension(const std::string& control);

extern const xb::ProcTable kReportDriverProcs;  // report_driver.cpp

}  // namespace kx
