// EINVOICE: the e-invoice requests of a period's sale bills as the invoice registration portal's
// JSON (one document a bill, through the template writer of the e-invoice request).
#pragma once

#include <string>
#include <vector>

#include "print/jsontemplate.h"
#include "returns/gstr1files.h"
#include "runtime/vars/procs.h"

namespace kx {

// The sale bills from..to ("yyyymmdd") the sales choice takes ("0" all, "1" those picked in the
// pick list, "2" none). A bill with a total of zero is left out, and with sales "0" so is a bill
// to an unregistered party (counted in the closing box). A fault of the firm goes to the error file
// (ERRORMES) and nothing is written; a bill with a fault is refused: its faults go to the error
// file and the other bills are written, the closing box telling how many were written and how
// many refused. fileType "2" (JSON): the requests in
// folder + "\JSO_" + mmdd + ".json" (mmdd of "to"); "1" (CSV) the portal's bulk-upload sheets,
// format 1 one sheet EINVmmdd.csv (layout IRN1), format 2 an invoice sheet INV_mmdd.csv (IRN2)
// and an item sheet ITM_mmdd.csv (IRN3); "0" (Excel) those sheets and their workbook
// EINVmmdd.xlsx (sextant). Returns the closing message.
std::string EINVOICE(const std::string& folder, const std::string& from, const std::string& to,
                     const std::string& sales, int format, const std::string& fileType);

// One bulk-upload sheet of the e-invoice work rows (CSV text, lines as the return files join
// them) laid out by the layout rows of one layout ("IRN1", "IRN2", "IRN3"; section MAIN): for each
// heading code a line whose cells come from the seller's row ("HDR01" of the work rows), then a
// line per "DTL01" row (only each bill's first with perBill). A layout cell takes the work row's
// column COLNO: "S" its own text quoted, "X" the column's text, "Y" the number always, any other
// type the number unless it is zero, with DEC decimals.
std::string eInvoiceSheet(const JsonTable& rows, const std::vector<R1Cell>& layout,
                          const std::vector<std::string>& headings, bool perBill);

// The IRNs of the portal's answer (CSV text: field 2 the IRN, 3 the acknowledgement number, 4 its
// date, 5 the document number, 7 the document date, "dd/mm/yyyy" or "yyyymmdd"): each line's sale
// bill of that date whose number with its series name ("A-1") is the document number gets
// IRN|date|ack|ackdate, else the first whose number alone ("1") is gets IRN|date; an older IRN is
// replaced. A first line whose field 2 is no 64-character IRN is the heading and is skipped. The
// document numbers no bill took are returned.
std::vector<std::string> importIrns(const std::string& csvText);
// UPD_IRN: asks the portal's workbook (.xlsx, default folder + "\*.xlsx"), has gimbal turn its
// first sheet into a CSV beside it, imports the IRNs and lists the documents not updated.
void UPD_IRN(const std::string& folder);

// CRED_IRN: the firm's portal credentials: the user id (shown) and the password (typed hidden,
// never shown), neither blank; "Yes" stores them (the password sealed).
void CRED_IRN();

extern const xb::ProcTable kEInvoiceFilesProcs;  // einvoice_files.cpp

}  // namespace kx
