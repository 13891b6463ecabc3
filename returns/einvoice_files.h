// EINVOICE: the e-invoice requests of a period's sale bills as the invoice registration portal's
// JSON (one document a bill, through the template writer of the e-invoice request).
#pragma once

#include <string>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

// The sale bills from..to ("yyyymmdd") the sales choice takes ("0" all, "1" those picked in the
// pick list, "2" none), their requests in folder + "\JSO_" + mmdd + ".json" (mmdd of "to"). A bill
// with a total of zero is left out, and with sales "0" so is a bill to an unregistered party
// (counted in the closing box); any other fault of the firm or of a bill goes to the error file
// (ERRORMES) and no request is written. format 1 or 2 and fileType ("0" Excel, "1" CSV, "2"
// JSON) as the menu asks. Returns the closing message.
std::string EINVOICE(const std::string& folder, const std::string& from, const std::string& to,
                     const std::string& sales, int format, const std::string& fileType);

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
