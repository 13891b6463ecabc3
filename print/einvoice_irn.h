// The IRN of a sale bill: the invoice registration portal's credentials of the firm (the user id
// in the customer row "ECRED", the password sealed), the IRN row of the bill and its signed QR,
// the fetch through the portal's client ossory, and the IRN screen of the sales list (IRN_NO).
//
// IRN row: narration "p" + bill key, line "000": IRN|bill date|acknowledgement number|
// acknowledgement date. The signed QR code: narration "q" + bill key, lines "QR0" to "QR9" (the
// lines of a bill's packing texts are numbers, so these never meet them).
#pragma once

#include <string>
#include <vector>

#include "core/secrets.h"
#include "runtime/vars/procs.h"

namespace kx {

// The firm's portal credentials.
struct PortalCredentials {
    std::string user;      // CA1 of "ECRED", with the prefix "API_"
    std::string password;  // the sealed secret "EINVPWD" of the firm
    SecretState state = SecretState::kMissing;
};
PortalCredentials readPortalCredentials();
// Stores them: the user id in CA1 of the customer row "ECRED" (appended under the table's lock
// when missing) with "*" in CA4 where a password was once kept, the password sealed. False (with
// why) when they cannot be stored.
bool storePortalCredentials(const std::string& user, const std::string& password, std::string* why = nullptr);

// The IRN row of the bill of key, split at "|" (empty when the bill has none).
std::vector<std::string> irnRow(const std::string& key);
// Writes the IRN row (replacing an older one).
void storeIrn(const std::string& key, const std::string& irn, const std::string& billDate, const std::string& ack,
              const std::string& ackDate);
// Writes the IRN row of a bill matched without its series: IRN|bill date.
void storeIrnOnly(const std::string& key, const std::string& irn, const std::string& billDate);
// Removes the IRN row and the signed QR code.
void clearIrn(const std::string& key);
// The signed QR code of the bill ("" when none) and its storing.
std::string signedQr(const std::string& key);
void storeSignedQr(const std::string& key, const std::string& qr);

// Fetches the IRN of the sale bill of key through ossory: the request (e_param.txt of the work
// folder, the password not in it) and the answer (get_resp.txt). On success the IRN row and the
// signed QR are stored and irn gets the IRN; otherwise errors get the faults (the request's, or
// the answer's fields) and nothing is stored.
bool fetchIrn(const std::string& key, std::vector<std::string>& errors, std::string& irn);

// IRN_NO: the IRN screen of the bill the sale headers stand on.
void IRN_NO();

extern const xb::ProcTable kEInvoiceIrnProcs;  // einvoice_irn.cpp

}  // namespace kx
