// The e-way details of a sale bill and its e-way bill number, from the sales list ("#" and "$").
//
// E-way row: narration "n" + bill key, line "000", fields joined by "|": 1 transport mode ("0"
// Road, "1" Rail, "2" Air, "3" Ship), 2 distance in km, 3 transporter name, 4 transporter id, 5
// transport document number, 6 its date "yyyymmdd", 7 vehicle number, 8 document type ("0" Tax
// Invoice .. "4" Others), 9 sub supply type ("0".."11"), 10 vehicle type ("0" Regular, "1" ODC),
// 11 dispatch place (code-book kind "r"; blank: the firm's own premises), 12 ship-to state code,
// 13 non-advalorem cess, 14 other amount, 15 transaction type ("0".."3"), 16 the e-way bill number.
// The header flag EWAYBILL is "1" while the bill has e-way details.
#pragma once

#include <string>
#include <vector>

#include "runtime/value/value.h"
#include "runtime/vars/procs.h"

namespace kx {

inline constexpr size_t kEwayFields = 16;

// The e-way row of the bill of key, its fields trimmed (empty when it has none).
std::vector<std::string> ewayRow(const std::string& key);
// Writes the row (at least kEwayFields fields); an empty row removes it.
void storeEwayRow(const std::string& key, std::vector<std::string> fields);
// Sets the header flag EWAYBILL of the bill of key ("1" or "0") under the header's record lock.
bool setEwayFlag(const std::string& key, bool on);
// The e-way bill number form's write: field 16 becomes the number, the other fields are kept.
void storeEwayNumber(const std::string& key, const std::string& number);

// Gives every sale bill from the date ("yyyymmdd") on that the sale headers' filter (the bill
// selection's) lets through, but the bill of skipKey, the e-way details row (and the header flag;
// an empty row removes both) or, with number, only the e-way bill number. The count of bills.
int repeatEway(const std::string& fromDate, const std::string& skipKey, const std::vector<std::string>& row,
               const std::string* number = nullptr);

// One field of a form: the prompt on the message line, value edited by GETS in mode ("x" text,
// "d" a date, or a picture); false after Esc.
bool askEntry(int row, int col, const std::string& prompt, xb::Value& value, const std::string& mode = "x");

// EWAYBILL: the e-way details form of the bill the sale headers stand on.
void EWAYBILL();
// EWAYNOS: the e-way bill number form of the bill the sale headers stand on.
void EWAYNOS();

extern const xb::ProcTable kEInvoiceEwayProcs;  // einvoice_eway.cpp

}  // namespace kx
