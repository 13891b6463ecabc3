// GSTR2A: the comparison of the portal's inward-supply statement (GSTR-2A B2B, or GSTR-4A of a
// composition firm) with the purchase bills. The user pastes the portal's rows into the template
// file of the firm folder; matched purchase bills are marked verified (VERIFIED "1", "2" when the
// tax differs) and the rows that do not match go to Gstr2a_M.csv with their reason.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

// One invoice row of the portal's statement.
struct PortalRow {
    std::string gstin, supplier, date, number;  // date "yyyymmdd", number cut to 20
    double value = 0, rate = 0, taxable = 0, igst = 0, cgst = 0, sgst = 0, cess = 0;
    char flag = 'I';  // 'Y' matched, 'T' matched with differing tax, 'G' GSTIN not ours, 'I' not found
    double tax() const { return igst + cgst + sgst + cess; }
};

// A date of the portal ("5/4/21", "12-04-2026") as "yyyymmdd"; false when it is none of 2016 to
// 2099.
bool portalDate(std::string_view text, std::string& ymd);

// The rows of the template's text (data from line 4; GSTR-4A's columns when gstr4a). "" when read,
// else the message that ends the run: "Invalid no. of rows in " + file, "Invalid no. of columns in
// " + file, "Invalid invoice date format on row no. " + the line (6 wide) + " in " + file.
std::string readPortalRows(std::string_view text, bool gstr4a, const std::string& file, std::vector<PortalRow>& rows);

// A supplier account and a purchase bill as the comparison sees them.
struct BookSupplier {
    std::string code, gstin, name;
};
struct BookBill {
    uint32_t rec = 0;
    std::string party, invoice, date;  // the supplier's invoice (series and number run together) and date
    double tax = 0;                    // the purchase tax of its GST rows
    std::string mark;                  // the VERIFIED the comparison gives ("" unchanged)
};

// The three passes: by supplier GSTIN and invoice number, then by supplier and date with the tax
// within 2 (a bill marked already is not taken again), then by invoice number and date under any
// supplier. Sets the rows' flags (and the supplier's name of the books on rows not found) and the
// bills' marks.
void compareGstr2a(std::vector<PortalRow>& rows, const std::vector<BookSupplier>& suppliers,
                   std::vector<BookBill>& bills);

// The text of Gstr2a_M.csv: the heading, then each row not matched with its reason.
std::string gstr2aMismatches(const std::vector<PortalRow>& rows);

// GSTR2A(choice): the comparison as menu choice 12 (GSTR-2A) or 15 (GSTR-4A) runs it.
void GSTR2A(int choice);

extern const xb::ProcTable kGstr2aProcs;

}  // namespace kx
