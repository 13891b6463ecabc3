// The e-invoice request of the invoice registration portal: the JSON of bills written by the
// template writer from the "IRN1 " template rows over the e-invoice work rows.
//
// Work rows (table gstr1d, MREPORT "IRN1 ", SREPORT "MAIN "): one "HDR01" row of the seller
// (COL2 GSTIN, COL4 legal name, COL6 trade name, COL7/COL8 address lines, COL9 place, COL10 PIN,
// COL11 state code, COL12 phone, COL13 e-mail), written before any bill's rows, then one "DTL01"
// row a bill line (BBN the bill key; the bill's columns repeated on each of its lines).
#pragma once

#include <string>
#include <vector>

#include "print/jsontemplate.h"

namespace kx {

// The fields of the e-invoice work rows.
std::vector<std::string> eInvoiceFields();

// The requests of the bills having "DTL01" rows under "IRN1 " and "MAIN " in rows, in the order
// of their first line: an array of one document a bill, shaped by the template rows.
JsonWriter::Json eInvoiceJson(const JsonTable& rows, std::vector<JsonTemplateRow> templateRows);

}  // namespace kx
