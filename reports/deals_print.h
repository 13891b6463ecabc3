// The statement of account deals' dialog and output (the menu procedure MRPRG21, the bodies
// REPO064 and REPO064A, and the group-tree procedures GRPLVL and VALGRP).
#pragma once

#include <string>
#include <vector>

#include "reports/balance_dialog.h"
#include "reports/deals.h"
#include "runtime/vars/procs.h"

namespace kx::deals {

// What the dialog asked besides the figures' options: the output (0 printer, 1 disk), the format
// key ("DEF" the built-in layout), the accounts under each group (format 064 with a group tree)
// and the group heading of the built-in layout.
struct Choice {
    Options options;
    int output = 0;
    std::string format = "064";
    bool individual = false;
    bool groupHeading = false;
    balance_dialog::Stored stored;  // the answers, kept under storedKey when the run goes on
    std::string storedKey;
};

// The dialog, proposing the answers stored in the customer row "201I" + option (the new ones
// left in the choice for the caller to keep); false when it was left.
bool dealsDialog(Choice& c);
// Whether format key (of report 064) prints the flow columns: a line of its line band names
// C038, C042 or C046 in any case.
bool wantsFlows(const std::string& key);
// Writes the rows into the work table mast (ordered by the sort key in CA2, the group in ADLG).
bool writeMast(const std::vector<Row>& rows);
// Prints the rows in the built-in layout (headings H12, D12, F12) on the open output; with the
// group heading, each group of the first key under its name and closed by its total.
void printBuiltIn(const std::vector<Row>& rows, const Options& o, bool groupHeading = false);
// The options REPO064 and REPO064A print with.
void setPrinted(const Options& o, bool individual);
// Builds the statement and puts it out as chosen (file: the disk file).
void runDeals(Choice& c, const std::string& file);

void MRPRG21();
void REPO064();
void REPO064A();

}  // namespace kx::deals

namespace kx {
extern const xb::ProcTable kDealsProcs;  // deals_print.cpp
}  // namespace kx
