// The e-invoice request of real bills: the open firm and a sale bill read into the request's work
// rows (E_PART0, E_PART), the request written as JSON (ENVJSON, file JSO_mmdd.json) and the faults
// of a request written and shown (ERRORMES, file Err_mmdd.txt).
//
// The work rows of the request being built are held by the program (one request at a time):
// E_PART0 starts a request with the seller's row, E_PART adds a bill's line rows, ENVJSON writes
// the bills that have rows.
#pragma once

#include <string>
#include <vector>

#include "print/einvoice.h"
#include "runtime/vars/procs.h"

namespace kx {

// The open firm as the request reads it: its sysmain row (name, address VV1, city XCITY, PIN,
// GSTIN MCN3) and the state code of the code-book row "x" + FI_STATE.
EInvoiceSeller readEInvoiceSeller();
// A party (account code) as the request reads it from master and customer: name, type (PVAT),
// GSTIN, address lines, city (its area1 row, else the town of CA6), PIN, phone, the state letter
// of its master row (DIST) and that state's code.
struct EInvoiceParty {
    std::string name, type, gstin, address1, address2, city, pin, phone, state, stateCode;
};
EInvoiceParty readEInvoiceParty(const std::string& code);
// The sale bill of key as the request reads it (headers btemp, lines bills, the party's master and
// customer rows, the items, its IRN and e-way rows); false when there is no such bill.
bool readEInvoiceBill(const std::string& key, EInvoiceBill& bill);
// The same for the bill the sale headers (btemp, selected) stand on.
void readEInvoiceBillHere(EInvoiceBill& bill);
// What the GST files read of an item, through the aliases product and area: its HSN code and
// description (the "%" row of area its HSNCODE names), its GST unit (UQC, or the ANE of the "^" row
// it names; "PCS" when none) and the number of quantity units to one GST unit (UQCNO, 1 when not
// above 1). Nothing is found when product is not open or lacks the item.
struct GstItem {
    std::string name, kind;  // IIN, PBASE
    std::string hsn, text, uqc = "PCS";
    double factor = 1;
};
GstItem readGstItem(const std::string& code);

// The firm's HSN size (sysmain HSNSIZE, 4 when 0).
int eInvoiceHsnSize();

// The work rows of the request being built.
JsonTable& eInvoiceRows();

// E_PART0: starts a request with the seller's row; the firm's faults go to errors.
void E_PART0(std::vector<std::string>& errors);
// E_PART: adds the rows of the bill of key; its faults go to errors (the bill adds no row then).
// False when the bill adds no row.
bool E_PART(const std::string& key, std::vector<std::string>& errors);
// ENVJSON: the request's JSON, one document a bill, in an array. With returnText the text;
// otherwise the text goes to folder + "\JSO_" + mmdd + ".json" (mmdd of the date "yyyymmdd") and
// the file name is returned ("" when it cannot be written or there is no bill).
std::string ENVJSON(bool returnText, const std::string& folder, const std::string& date);
// ERRORMES: writes the texts to folder + "\Err_" + mmdd + ".txt", tells "E-Invoice not created
// ,plz see " + file + " for errors" and opens the file in the viewer (when show). The file name.
std::string ERRORMES(const std::vector<std::string>& errors, const std::string& folder, const std::string& date,
                     bool show = true);

// The mmdd of a date "yyyymmdd" ("0000" when it has none).
std::string eInvoiceMmdd(const std::string& date);

extern const xb::ProcTable kEInvoiceProcs;  // einvoice_bill.cpp

}  // namespace kx
