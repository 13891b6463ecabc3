// The party details import: phones, GSTIN, e-mail, dealer type and PAN of existing accounts filled
// from a comma-separated file whose lines name the account by its CSV code or its user code.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace kx {

// What the user asked: the file (DOS name), the first row to read (1 the first line) and the
// column of each value (1 the first; 0 not in the file).
struct PartyImportRequest {
    std::string file;
    int startRow = 4;
    int csvCode = 0, userCode = 0, phones = 0, gstin = 0, email = 0, dealerType = 0, pan = 0;
};

// How the import went: the accounts written, the lines passed over (blank or unknown code) and
// the codes not found. A refusal leaves every table as it was.
struct PartyImportResult {
    std::string refusal;
    int updated = 0, skipped = 0;
    std::vector<std::string> unknown;
    // The lines (1 the first) refused whole, and why: a character the tables' code page lacks, an
    // e-mail address the party screen refuses, a value wider than its field.
    std::vector<std::pair<size_t, std::string>> refused;
};

// Reads the file (UTF-8, stored in code page 437) and writes the given columns of each named
// account: phones to CPE, GSTIN to CDL (its first 16 characters, only when its first 15 pass
// VALIDGST), e-mail to CGM (customer, where the party screen keeps it and the mail reads it,
// checked as the party screen checks it), the dealer type to PVAT ("0" for a text beginning with
// "N", else "1") and PAN (master). An empty cell leaves its field as it is; a line with a value
// refused is written nowhere and listed. master and customer must be open.
PartyImportResult importPartyDetails(const PartyImportRequest& r);

// IMPORTDL: the questions (file, start row, columns, confirmation), the import and its summary.
void IMPORTDL();

}  // namespace kx
