// The outstanding list's dialog and output (the menu procedure MRPRG9 and the body REPO063).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "reports/balance_dialog.h"
#include "reports/outstanding.h"
#include "runtime/vars/procs.h"

namespace kx::outstanding {

// What the dialog asked besides the figures' options: the output (0 printer, 1 view, 2 disk), the
// format key ("DEF" the built-in layout) and the group heading of the built-in layout.
struct Choice {
    Options options;
    int output = 0;
    std::string format = "063";
    bool groupHeading = false;
    balance_dialog::Stored stored;  // the answers, kept under storedKey when the run goes on
    std::string storedKey;
};

// The dialog, proposing the answers stored in the customer row "101I" + option (the new ones
// left in the choice for the caller to keep); false when it was left.
bool outstandingDialog(Choice& c);
// Writes the rows into the work table mast (ordered by the sort key in CA2).
bool writeMast(const std::vector<Row>& rows);
// Prints the rows in the built-in layout (headings P28/P29 or p28/p29) on the open output.
void printBuiltIn(const std::vector<Row>& rows, const Options& o, bool groupHeading);
// The options REPO063 prints with.
void setPrinted(const Options& o);
// Builds the list and puts it out as chosen (file: the disk file).
void runOutstanding(const Choice& c, const std::string& file);

void MRPRG9();
void REPO063();

}  // namespace kx::outstanding

namespace kx {
extern const xb::ProcTable kOutstandingProcs;  // outstanding_print.cpp
}  // namespace kx
