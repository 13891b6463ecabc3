// TDSINF: the tax deposit details of each month (bank BSR code, deposit date, challan serial
// number, quarterly return receipt number), kept for the TDS statements in the area rows
// "n00" + two digits ("01" January to "12" December; "13" to "16" the quarters of the old layout)
// and left in the run state NO1 to NO16 for the calling report.
#pragma once

#include <string>

#include "runtime/vars/procs.h"

namespace kx {

// The area key of entry n (1 to 16): "n0001" ... "n0016".
std::string tdsKey(int n);

// Writes the text of entry n into its row of area (open), appended when missing: under the record
// lock, or the table lock while the row is added.
void storeTdsEntry(int n, const std::string& text);

// TDSINF: the screen of the firm's year (four 10-character parts a month from 2011, one
// 30-character text a month and quarter before); Esc changes nothing, else "Press <Y> to store
// entries for future use " and Y writes every row (appended when missing) under a record lock.
// NO1 to NO16 take the texts either way. The area table is opened when no area holds it.
void TDSINF();

extern const xb::ProcTable kTdsinfProcs;

}  // namespace kx
