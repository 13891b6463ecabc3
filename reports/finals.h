// The trial balance of the Finals menu: its dialog, its work tables mast, mast1, mast2 (and mast3
// for entries by series), and its output through the firm's format 010, the built-in layout or
// the paged viewer.
#pragma once

#include <string>

#include "reports/trial.h"
#include "runtime/vars/procs.h"

namespace kx::trial {

// What the dialog asked.
struct Choice {
    Options options;
    enum class Output { Printer = 1, View = 2, Disk = 3 } output = Output::View;
    bool seriewise = false;
    SeriesLists lists;
};

// The error of a date of the dialog: " Beyond the financial year" outside the year, else "".
std::string dateError(int32_t date, int32_t yearStart, int32_t yearEnd);

// Writes the figures into the node's work tables: mast one row an account (signed opening in MOB,
// signed closing in MCB, the period in CDEBIT and CCREDIT, BREIF the print order, HDF1 the print
// flag), mast1 one row a group (debit and credit openings in MOB and MCB, the closing debit and
// credit as text in CA2, the signed sums in POLDDPR and CURRDPR) and mast2 the firm's row. mast is
// left ordered by BREIF, mast1 in the order its rows were written (the groups come sorted). False
// when a table cannot be had.
bool writeTrialTables(const Result& r);

// Adds the movements into mast3 (made in the work folder when it is not open): credits and debits
// before the start into MOB and MCB, the period's into CCREDIT and CDEBIT.
bool addSeriesTable(const MovementMap& m);

// Prints the trial balance in the built-in layout (headings P30, P31, P32) on the open output.
void printBuiltIn(const Result& r, Type type);

// The type and sequence the format's body prints (MRPRG13 sets them before printing).
void setPrintedType(Type type, Sequence sequence);

// MRPRG13: the trial balance dialog and its output.
void MRPRG13();
// MRPRG13A: the series-wise movements of YSDATE-YMDATE of the series MSALES, MPURCH, MVOUCH, added
// to mast3.
void MRPRG13A();
// REPO010: the body of format 010 printing mast (mast1 for a summary) through the format's bands.
void REPO010();

}  // namespace kx::trial

namespace kx {
extern const xb::ProcTable kFinalsProcs;  // finals.cpp
}  // namespace kx
