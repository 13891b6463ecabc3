// The section printer: one section of a user print format printed line by line from the stored
// lines of chforms and the variables of the cache cvftemp, and the page break on demand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"

namespace kx {

// Run state of a format while it prints (made public by declarePrintRunState when missing).
namespace prs {
inline const xb::Var HDR1{"HDR1"}, HDR2{"HDR2"}, HDR3{"HDR3"}, HDR4{"HDR4"}, HDR5{"HDR5"}, HDR6{"HDR6"};
inline const xb::Var MFWD{"MFWD"}, MFBR{"MFBR"}, W_FIX{"W_FIX"}, PG{"PG"}, H_FIX{"H_FIX"}, P_COND{"P_COND"};
inline const xb::Var MFVX2{"MFVX2"}, LMARGIN{"LMARGIN"}, LDSTRIKE{"LDSTRIKE"}, H028{"H028"}, H027{"H027"};
inline const xb::Var H003{"H003"}, HM99{"HM99"};
}  // namespace prs

// Makes the run-state variables of format printing that no start-up made yet.
void declarePrintRunState();

// Prints the section: mode "S" only its first printable line, "Y" fills a fixed footer's gap
// with copies of the detail section. row becomes the printer row after it.
void PHEAD0(const std::string& sectionKey, double& row, const std::string& mode = "");
// Forms across: from the current record of the table alias, up to MFCOL records (the table
// advancing by PGSKIP, 1 when unset) are printed side by side on one line: for each, the body
// procedure (by name, none when empty) fills the variables, the section's variables are computed
// and its lines (their conditions applied; only the lines whose chforms record numbers are in
// group, when a group is given) are evaluated and joined. The table then returns to the record it
// started from, so that a record of several groups is printed group by group; NEXTP becomes false
// when the records taken reach the end of the table. row becomes the printer row after it.
void PHEAD00(const std::string& sectionKey, double& row, const std::string& bodyProc, const std::string& alias,
             const std::vector<uint32_t>* group = nullptr);
// Computes and formats the variables of the section (called by PHEAD0).
void PHEAD000(const std::string& sectionKey);
// Blanks every character variable of the report and sets LC181 0, LC302 15, C011 " ".
void PHEAD0A(const std::string& sectionKey);
// Page break on demand: past the page-break row, prints HDR5, ejects, raises PG and reprints
// the header HDR1.
void PGBRK();

// The final-account formats (report codes "021" to "023") keep running totals: a line whose UVAR
// names a variable adds that variable's value, as the line prints, into the total "T" + name, so
// that a closing line can print it. The total's name for a UVAR text: "T" + the name in upper case,
// or "" when the text is not a name of letters, digits and "_".
std::string runningTotalOf(const std::string& uvar);
// True for the report codes whose lines keep running totals.
bool keepsRunningTotals(const std::string& reportCode);

// The page length of the print (MFLN lines, 72 when the format sets none).
int printPageLength();
// The most lines the section prints (its conditional lines counted), images' reserved lines not
// counted.
int sectionLines(const std::string& sectionKey);

// Forgets the sections and variables read so far (the format tables or the cache changed).
void forgetSections();

extern const xb::ProcTable kSectionProcs;  // section.cpp

}  // namespace kx
