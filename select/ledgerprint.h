// Printed ledgers: an account's ledger through a user format of the account statement (report
// "016"), to the printer or a disk file, with the page counter the ledger index reads back; and
// the ledger index itself, the accounts with the page each one's ledger starts on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "select/ledger.h"

namespace kx::ledger {

// Writes the ledger into the work tables the statement body reads: voucher (one row an entry in
// date order: date, account, credit-positive amount, source key, kind, clearance or due date,
// narration) and vcash (the lines, B/F linked "O" and C/F "F", those two naming party in IIC).
// Both are left open.
bool writeWorkTables(const Ledger& l, const std::string& party = {});

struct PrintRun {
    std::string format;        // the format key, report code "016" and its letter
    bool eject = true;         // each account on a page of its own
    bool pageNumbers = false;  // the page counter is the user's and each account's start page is kept
    std::string file;          // the disk file; "" prints to the printer
    bool mail = false;         // the file is a mail's attachment (not shown)
    bool mailPdf = false;      // and the mail attaches its PDF
    bool consolidate = false;  // the accounts as one ledger
    // The bills behind a sales or purchase account's day: '0' none, '1' a line each, '2' their
    // numbers after the day's text.
    char billNos = '0';
};

// Prints the account's ledger of the period through the format. The page counter PG runs on
// from the caller's; with page numbers an account on a page of its own counts a new page and the
// page it starts on is stored as its PGNO (under the record lock). The output is closed afterwards
// and a disk file shown. Returns "" when printed (or when the account has nothing to show), else
// the message the driver gave (a format without a body).
std::string printLedger(const std::string& account, std::string_view first, std::string_view last, const PrintRun& run);
// The ledgers of the accounts in turn (or, consolidated, one ledger of them all) as printLedger
// prints one: a disk file, or the printer without page eject, takes them all in one output; with
// page eject each goes to the printer as a job of its own.
std::string printLedgers(const std::vector<std::string>& accounts, std::string_view first, std::string_view last,
                         const PrintRun& run);

// What the account statement's layout shows, read from its rows: entry numbers (a body row naming
// "C024"); in its heading rows the sense of Dr and Cr reversed ("H013"), stock quantities by
// product group ("H015", "H016", "H031" or "H036") and "H017", "H018", "H041". A "C030" in the
// body alone asks for no stock. Each is set in the run state too (FC024, MH013, STKQTY, IH017,
// IH018, IH041).
struct StatementLayout {
    bool entryNumbers = false, reversed = false, stock = false, h017 = false, h018 = false, h041 = false;
};
StatementLayout statementLayout(const std::string& format);

// The page of the account's ledger kept by its last printing (0 none), and its recording.
int ledgerPage(std::string_view account);
void setLedgerPage(std::string_view account, int page);

// The ledger index: the accounts whose code begins with schedule (in code order), or every account
// in name order when schedule is empty; each with its code, name and second address line and the
// page of its ledger (the stored one when storedPages, else dashes to be written in by hand).
struct IndexLine {
    std::string code, text, page;
};
std::vector<IndexLine> indexLines(const std::string& schedule, bool storedPages);

// Prints the index through the headings "h05" (top of each page) and "d05" (each account) into
// the output the caller opened; a page breaks past PGBREAK (10 lines fewer for a laser printer or
// a PDF) with a dashed line and "Contd.". False when the user stopped it.
bool printIndex(const std::vector<IndexLine>& lines);

}  // namespace kx::ledger
