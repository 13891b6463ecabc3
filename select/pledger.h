// The built-in printed ledgers: the general and Mahajani ledger (PLEDGER), the interest sheet
// (PLEDGER1) and the interest list (PLEDGER2), each from the work tables the ledger build writes,
// through the report headings of sys3 into the output the caller opened (the list opens its own).
// Printer codes go to a printer or a ".prn" file only; P stops a print at once.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/vars/procs.h"
#include "select/interest.h"
#include "select/ledger.h"
#include "select/ledgerprint.h"

namespace kx::ledger {

// Writes the two-sided rows of the ledger into the work table vcash1 (debit text and amount,
// credit text and amount, each side's link; an amount of a row without one is zero), left open.
bool writeTwoSidedTable(const Ledger& l);
// Writes the ledger's lines into vcash (as writeWorkTables does) with each line's grace days
// (QU1), days (QU2) and interest (QU3) of the sheet, left open.
bool writeInterestTable(const Ledger& l, const interest::Sheet& sheet);

// Writes the interest list into the work table vcash000 (a row a party: its text, the interest
// in CRAT, the rate in DRAT, the rate text in PART1, the account in FLINK) and the date-wise lines
// of its date-wise rows into vcash001 (a row a line: the account in FLINK, the date VDE, balance
// CRAT, days QU2, balance x days DRAT, interest QU3, rate QU4, working PART1), both left open.
bool writeInterestList(const std::vector<interest::ListRow>& rows);
// The date-wise lines of the account in the interest list's vcash001, in order.
std::vector<interest::DateLine> listedDateLines(const std::string& account);

// True when the user asked a print under way to stop (P typed).
bool printStopAsked();

// The lines of a printed page: 65 for a laser printer or PDF output, else 60.
int printedPageLines();

// The printer code sent when the output takes codes (a printer or a ".prn" file); the head's
// column is kept, as the code takes no room on paper.
void printerCode(std::string_view code);

// PLEDGER: prints the ledger in table ("vcash", "vcash00", or "vcash1" two-sided) under the title
// (80 characters) into the open output. False when the user stopped it: then no totals are
// printed and PG and NOEJECT are as they were.
bool PLEDGER(const std::string& table, const std::string& title);
// PLEDGER1: the interest sheet of vcash in 136 columns; the net interest (credit interest less
// debit interest) is left in TOTINT. False when stopped.
bool PLEDGER1(const std::string& title);
// PLEDGER2: the interest list of vcash000 into an output of its own. False when stopped.
bool PLEDGER2();

// The date-wise interest of an account (RPR5's sheet) into the open output through the rows
// "X06" (heading), "Y06" (a line) and "Z06" (the total with the rate). False when stopped.
bool printDateWise(const interest::DateWise& w, const std::string& title, const interest::Options& o);

// Opens the output (run.file a disk file, else the printer), prints body into it, closes it and
// shows a disk file made. False when body was stopped.
bool printToOutput(const PrintRun& run, const std::function<bool()>& body);

// The ledger a view shows (party: its one account, else "") printed through PLEDGER (twoSided:
// the Mahajani ledger) to the printer. False when stopped.
bool printShownLedger(const Ledger& l, const std::string& party, bool twoSided, const std::string& title);

// The interest sheets of the accounts through PLEDGER1 into one output; the page counter PG runs
// on from the caller's, a new page counted for each sheet with page eject. False when stopped.
struct SheetPrint {
    const Ledger* ledger;
    const interest::Sheet* sheet;
};
bool printInterestSheets(const std::vector<SheetPrint>& sheets, const PrintRun& run);

// The date-wise interest of the accounts, each under its title, into one output. False when
// stopped.
struct DateWisePrint {
    const interest::DateWise* dateWise;
    std::string title;
};
bool printDateWiseSheets(const std::vector<DateWisePrint>& sheets, const interest::Options& o, const PrintRun& run);

// The interest list written into vcash000 and printed through PLEDGER2 to run.file or the
// printer. False when stopped.
bool printInterestList(const std::vector<interest::ListRow>& rows, const PrintRun& run);

// The built-in ledgers of the accounts (each alone, or consolidated as one) of the period through
// PLEDGER (twoSided: the Mahajani ledger) into one output, the printer or run.file; the pages
// counted from startPage, each account's first page kept when numbered. False when stopped.
bool printBuiltInLedgers(const std::vector<std::string>& accounts, std::string_view first, std::string_view last,
                         const PrintRun& run, bool twoSided, int startPage = 1);

}  // namespace kx::ledger
