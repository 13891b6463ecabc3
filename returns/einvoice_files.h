// EINVOICE: the e-invoice requests of a period's sale bills as the invoice registration portal's
// JSON (one document a bill, through the template writer of the e-invoice request).
#pragma once

#include <string>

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

// CRED_IRN: the firm's portal credentials: the user id (shown) and the password (typed hidden,
// never shown), neither blank; "Yes" stores them (the password sealed).
void CRED_IRN();

extern const xb::ProcTable kEInvoiceFilesProcs;  // einvoice_files.cpp

}  // namespace kx
