// The e-invoice request of the invoice registration portal: the JSON of bills written by the
// template writer from the "IRN1 " template rows over the e-invoice work rows.
//
// Work rows (table gstr1d, MREPORT "IRN1 ", SREPORT "MAIN "): one "HDR01" row of the seller
// (COL2 GSTIN, COL4 legal name, COL6 trade name, COL7/COL8 address lines, COL9 place, COL10 PIN,
// COL11 state code, COL12 phone, COL13 e-mail), written before any bill's rows, then one "DTL01"
// row a bill line (BBN the bill key; the bill's columns repeated on each of its lines).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "print/jsontemplate.h"

namespace kx {

// A document number as the portals take it: the number as the bill prints it with letters, digits,
// "/" and "-" kept and every other character dropped.
std::string portalNumber(std::string_view printed);
// Whether the GST portal takes a document number: a letter or digit, then at most 15 letters,
// digits, "/" or "-".
bool portalNumberOk(std::string_view number);
// Whether the invoice registration portal takes it: as the GST portal, not beginning with "0".
bool eInvoiceNumberOk(std::string_view number);
// The message of a number the portal refuses.
std::string refusedNumberText(const std::string& number);

// What the e-invoice request reads of a bill and its party to name the kind of supply.
struct EInvoiceSupply {
    std::string supplyType;  // the bill's SUPLTYPE: "2" export, "4" deemed export
    std::string exportType;  // "0" export (or supply to a unit in a special zone) with tax paid
    std::string partyType;   // the party's type: "7" and "C" a unit in a special economic zone
    std::string gstin;       // the party's GSTIN (registered when 15 characters)
    bool igst = false;       // a line of the bill carries IGST (decides when no export type is stated)
};
// The export type a sale states: its EXPTYPE "0" (with payment of tax) or "1" (without), else for
// an export (SUPLTYPE "2") the one the bill entry keeps in BINSP; "" when none is stated, and then
// a bill that carries IGST is with payment. GSTR-1 and the e-invoice request tell them apart so.
std::string statedExportType(std::string_view expType, std::string_view kept, std::string_view supplyType);
// The request's SupTyp: "EXPWP"/"EXPWOP" for an export, "SEZWP"/"SEZWOP" for a unit in a special
// zone (with payment: the export type "0", or none stated and IGST on the bill), "DEXP" for a
// deemed export, "B2B" for a registered party; "" when the portal takes no e-invoice of the bill
// (an unregistered party within the country).
std::string eInvoiceSupplyType(const EInvoiceSupply& s);
// The message of a bill to an unregistered party.
std::string unregisteredPartyText(const std::string& partyName);

// The fields of the e-invoice work rows.
std::vector<std::string> eInvoiceFields();

// A name, address, phone or item name as the request carries it: without the characters
// & , . + * % ! ' ( ) \ / - : and the double quote, outer blanks trimmed.
std::string eInvoiceText(std::string_view text);

// What the request reads of the firm that sells.
struct EInvoiceSeller {
    std::string gstin, name, address, city, pin, stateCode, phone, email;
    std::string customerCode;  // the firm's code with the portal's client (CUSTCODE)
};
// Adds the seller's "HDR01" work row to rows; a fault of the firm's data goes to errors (the row
// is added all the same, so that every fault of a run is told at once).
void addEInvoiceSeller(JsonTable& rows, const EInvoiceSeller& seller, std::vector<std::string>& errors);

// One line of a bill as the request reads it (amounts as the bill holds them; a credit note's may
// be negative).
struct EInvoiceLine {
    std::string name, hsn, unit;  // item name, HSN code, GST unit code
    std::string kind;             // the item's base kind: "3" a service
    double qty = 0, gross = 0, discount = 0, charges = 0, taxable = 0;
    double gstRate = 0, sgst = 0, cgst = 0, igst = 0, cessRate = 0, cess = 0, qtyCess = 0;
};

// The transport of a bill with e-way details, in the portal's codes.
struct EInvoiceTransport {
    std::string id, name, mode, docNo, docDate, vehicleNo, vehicleType;  // mode "1".."4", type "R"/"O"
    int distance = 0;
};

// One bill as the request reads it.
struct EInvoiceBill {
    std::string key;           // the bill's key (BBN)
    std::string number, date;  // as the bill prints them; the date "dd/mm/yyyy"
    std::string docType;       // "1" credit note, "4" debit note, else a tax invoice
    std::string irn;           // the IRN the bill has already
    EInvoiceSupply supply;     // party and kind of supply
    std::string partyName, address1, address2, city, pin, stateCode, phone, email;
    bool hasTransport = false;
    EInvoiceTransport transport;
    double roundOff = 0, total = 0;
    std::vector<EInvoiceLine> lines;
};

// Adds the bill's "DTL01" rows to rows, one a line, HSN codes cut to hsnSize (4 when 0). A bill
// the portal would refuse adds nothing: its faults go to errors and false is returned.
bool addEInvoiceBill(JsonTable& rows, const EInvoiceBill& bill, int hsnSize, std::vector<std::string>& errors);

// The requests of the bills having "DTL01" rows under "IRN1 " and "MAIN " in rows, in the order
// of their first line: an array of one document a bill, shaped by the template rows.
JsonWriter::Json eInvoiceJson(const JsonTable& rows, std::vector<JsonTemplateRow> templateRows);

}  // namespace kx
