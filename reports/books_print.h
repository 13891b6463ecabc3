// The account books' dialog and output (the menu procedure ARPRG4).
#pragma once

#include "reports/books.h"
#include "runtime/vars/procs.h"

namespace kx::books {

struct PrintSettings {
    bool eject = false;        // each day ends its page
    bool pageCounter = false;  // pages count on across days (else each day restarts at firstPage)
    int firstPage = 1;
};

// What the dialog asked: the book, the output (0 view, 1 print, 2 disk) and the print settings.
struct Answers {
    Options options;
    int output = 0;
    PrintSettings print;
    std::string stored;  // the answers as the customer row "101D" keeps them
};

// The dialog, proposing the answers stored in the customer row "101D" (the new ones left in
// stored for the caller to keep); false when it was left.
bool booksDialog(Answers& a);
// Prints the days of the book on the open output through the headings of sys3; the days printed.
int printBooks(Books& b, const Options& o, const PrintSettings& p);
// Shows the days of the book one by one in the paged viewer.
void viewBooks(Books& b, const Options& o);

// ARPRG4: the menu entry.
void ARPRG4();

}  // namespace kx::books

namespace kx {
extern const xb::ProcTable kBooksProcs;  // books_print.cpp
}  // namespace kx
