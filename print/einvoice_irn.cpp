// The IRN of a sale bill: credentials, the IRN and signed QR rows, the fetch and the IRN screen.
#include "print/einvoice_irn.h"

#include "core/dates_text.h"
#include "core/fields.h"
#include "core/fileutil.h"
#include "core/folders.h"
#include "core/locking.h"
#include "core/narration.h"
#include "core/numbering.h"
#include "core/outside.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/split.h"
#include "core/workareas.h"
#include "print/einvoice_bill.h"
#include "print/einvoice_eway.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/files.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace {

// The firm's password is read and stored as a sealed secret of this kind under the firm's XVN,
// never in the customer table.
constexpr const char* kPasswordKind = "EINVPWD";
// An IRN is accepted only at exactly this length, both from the portal's answer and from the IRN
// screen's entry.
constexpr size_t kIrnSize = 64;
constexpr size_t kQrPiece = 500;  // what one narration key holds
// Ten pieces of 500 characters give at most 5000 characters of signed QR code.
constexpr int kQrPieces = 10;

std::string qrLine(int n) { return "QR" + std::to_string(n); }

// "dd/mm/yyyy" as "yyyymmdd".
std::string ymdOf(const std::string& dmy) {
    // Characters 6 to 9 give the year, 3 and 4 the month and 0 and 1 the day; text of any other
    // length is returned unchanged.
    return dmy.size() == 10 ? dmy.substr(6, 4) + dmy.substr(3, 2) + dmy.substr(0, 2) : dmy;
}

}  // namespace

PortalCredentials readPortalCredentials() {
    PortalCredentials c;
    {
        areas::Keep keep;
        if (keep.select("customer")) {
            xb::dbSetOrder(1);
            // The user stays empty when the table cannot be selected or holds no "ECRED" row.
            if (xb::dbSeek(Value::str("ECRED"), 0)) c.user = xb::alltrim(ftext("CA1"));
        }
    }
    // The prefix is added only once, so a user already starting with "API_" is kept. An empty user
    // stays empty, so fetchIrn can report the credentials as not entered.
    if (!c.user.empty() && c.user.rfind("API_", 0) != 0) c.user = "API_" + c.user;
    c.state = readSecret(rs::XVN.text(), kPasswordKind, c.password);
    return c;
}

bool storePortalCredentials(const std::string& user, const std::string& password, std::string* why) {
    // The secret is stored first; when that fails, the customer table is not touched.
    if (!storeSecret(rs::XVN.text(), kPasswordKind, password, why)) return false;
    areas::Keep keep;
    if (!keep.select("customer")) {
        if (why) *why = "The table customer is not open";
        return false;
    }
    xb::dbSetOrder(1);
    // The file lock covers both the append and the field writes, up to the commit.
    FILELOCK();
    // The row is appended only when the seek fails, so repeated calls keep a single "ECRED" row.
    if (!xb::dbSeek(Value::str("ECRED"), 0)) {
        ADDREC();
        xb::fieldPut("CCC", Value::str("ECRED"));
    }
    xb::fieldPut("CA1", Value::str(xb::alltrim(user)));
    xb::fieldPut("CA4", Value::str("*"));
    xb::dbCommit();
    UN_LOCK();
    return true;
}

std::vector<std::string> irnRow(const std::string& key) {
    // The key is right-trimmed, so padded and unpadded keys reach the same narration owner.
    const std::string text = readNarration("p" + xb::rtrim(key), "000");
    // A blank row gives an empty vector, so callers must test empty() before reading row[0].
    if (xb::alltrim(text).empty()) return {};
    std::vector<std::string> out = split(text, '|');
    for (std::string& f : out) f = xb::alltrim(f);
    return out;
}

void storeIrn(const std::string& key, const std::string& irn, const std::string& billDate, const std::string& ack,
              const std::string& ackDate) {
    const std::string owner = "p" + xb::rtrim(key);
    // The old line is deleted first, so the line holds only the new row.
    deleteNarration(owner, "000");
    writeNarration(
        owner, "000",
        xb::alltrim(irn) + "|" + xb::alltrim(billDate) + "|" + xb::alltrim(ack) + "|" + xb::alltrim(ackDate));
}

void storeIrnOnly(const std::string& key, const std::string& irn, const std::string& billDate) {
    const std::string owner = "p" + xb::rtrim(key);
    deleteNarration(owner, "000");
    // This row has only two fields; IRN_NO's checks for row.size() > 2 then leave the
    // acknowledgement empty.
    writeNarration(owner, "000", xb::alltrim(irn) + "|" + xb::alltrim(billDate));
}

void clearIrn(const std::string& key) {
    deleteNarration("p" + xb::rtrim(key), "000");
    // Storing an empty code deletes all ten QR lines and writes none.
    storeSignedQr(key, "");
}

std::string signedQr(const std::string& key) {
    std::string qr;
    for (int n = 0; n < kQrPieces; ++n) {
        const std::string piece = readNarration("q" + xb::rtrim(key), qrLine(n));
        // Reading stops at the first empty piece. For example, a 1200-character code sits in QR0
        // and QR1 (500 each) and QR2 (200), and the empty QR3 ends it.
        if (piece.empty()) break;
        qr += piece;
    }
    return xb::alltrim(qr);
}

void storeSignedQr(const std::string& key, const std::string& qr) {
    const std::string owner = "q" + xb::rtrim(key);
    for (int n = 0; n < kQrPieces; ++n) {
        // Every line is deleted, even past the new code's end, so a shorter code leaves no tail of
        // an older one.
        deleteNarration(owner, qrLine(n));
        const size_t at = size_t(n) * kQrPiece;
        if (at < qr.size()) writeNarration(owner, qrLine(n), qr.substr(at, kQrPiece));
    }
}

bool fetchIrn(const std::string& keyIn, std::vector<std::string>& errors, std::string& irn) {
    // The padded key goes to E_PART and readEInvoiceBill. Its right-trimmed form goes into the
    // request and is matched against the answer's field 4.
    const std::string key = xb::padr(xb::alltrim(keyIn), 7);
    irn.clear();
    std::vector<std::string> faults;
    E_PART0(faults);
    E_PART(key, faults);
    // errors is not cleared here, so the caller's earlier messages stay ahead of these faults.
    if (!faults.empty()) {
        errors.insert(errors.end(), faults.begin(), faults.end());
        return false;
    }
    const PortalCredentials c = readPortalCredentials();
    if (c.state != SecretState::kFound || c.user.empty()) {
        errors.push_back(c.state == SecretState::kUnreadable
                             ? "Credentials cannot be read: enter them again"
                             : "Credentials not entered: enter them in GST-Reports, E-Invoices, Credentials");
        return false;
    }
    std::string json = ENVJSON(true, "", "");
    // One pair of enclosing brackets is removed: "[{…}]" becomes "{…}".
    if (json.size() >= 2 && json.front() == '[' && json.back() == ']') json = json.substr(1, json.size() - 2);
    EInvoiceBill bill;
    readEInvoiceBill(key, bill);
    const EInvoiceSeller seller = readEInvoiceSeller();
    const std::string work = folders::ydi();
    const std::string answer = work + "\\get_resp.txt", request = work + "\\e_param.txt";
    const std::string billDate = ymdOf(bill.date);
    // Erasing any old answer first means the later fileExists check sees only an answer written by
    // this run.
    xb::fErase(answer);
    // The request line keeps the password's field empty: the password goes to the client's
    // standard input and is never written to a file.
    const std::vector<std::string> fields = {answer,
                                             seller.customerCode,
                                             portalNumber(bill.number),
                                             bill.date,
                                             xb::rtrim(key),
                                             xb::alltrim(seller.gstin),
                                             seller.name,
                                             c.user,
                                             "",
                                             json};
    std::string line;
    // No separator comes before the first field, so the ten fields give nine bars, with nothing
    // between the user and the JSON.
    for (size_t i = 0; i < fields.size(); ++i) line += (i ? "|" : "") + fields[i];
    if (!WRITFILE(request, line)) {
        errors.push_back("Cannot write " + request);
        return false;
    }
    WARN(23, "Fetching IRN please wait!");
    std::string why;
    const bool ran = runOutsideWithInput("ossory.exe", {request}, c.password + "\n", &why);
    // The request is erased whether or not the client ran.
    xb::fErase(request);
    if (!ran) {
        errors.push_back(why);
        return false;
    }
    if (!xb::fileExists(answer)) {
        errors.push_back("No answer from the E-invoice portal");
        return false;
    }
    std::vector<std::string> got = split(READFILE(answer), '|');
    xb::fErase(answer);
    for (std::string& f : got) f = xb::alltrim(f);
    // Field 0 is the status. On failure every non-empty field of the answer becomes an error
    // message.
    if (got.empty() || got[0] != "success") {
        for (const std::string& f : got)
            if (!f.empty()) errors.push_back(f);
        if (errors.empty()) errors.push_back("The E-invoice portal gave no answer");
        return false;
    }
    // The fields are 0 status, 1 IRN, 2 acknowledgement number, 3 acknowledgement date, 4 bill key
    // and 5 signed QR. The key check rejects an answer that belongs to another bill.
    if (got.size() < 6 || got[4] != xb::rtrim(key)) {
        errors.push_back("The portal's answer is of another bill: " + (got.size() > 4 ? got[4] : std::string()));
        return false;
    }
    if (got[1].size() != kIrnSize) {
        errors.push_back("The portal's answer holds no IRN");
        return false;
    }
    // Nothing is stored until every check has passed.
    storeIrn(key, got[1], billDate, got[2], got[3]);
    storeSignedQr(key, got[5]);
    irn = got[1];
    return true;
}

void IRN_NO() {
    areas::Keep keep;
    // The screen does nothing when btemp cannot be selected or stands past its last record.
    if (!keep.select("btemp") || xb::eof()) return;
    const std::string key = ftext("BBN"), date = xb::alltrim(ftext("BDE"));
    const std::string number = GETBILLNO(ftext("BTI"), xb::fieldGet("BNK"));
    std::string party, city;
    {
        areas::Keep k2;
        if (k2.select("master")) {
            xb::dbSetOrder(1);
            if (xb::dbSeek(Value::str(ftext("BSC")), 0)) party = xb::alltrim(ftext("MNE"));
        }
        EInvoiceBill b;
        if (readEInvoiceBill(key, b)) city = b.city;
    }
    // The screen is saved before the box is drawn and restored on every exit, including the early
    // return after a successful fetch.
    const std::string saved = xb::saveScreen();
    BOX(14, 1, 19, 78, "N", "Y");
    xb::dispOutAt(15, 3,
                  xb::left("BillNo:" + number + " Dtd:" + DTFORMAT(date) + " Customer:" + party + ":" + city, 74));
    xb::dispOutAt(16, 3, "IRN:");
    xb::dispOutAt(17, 3, "Ok:");
    std::vector<std::string> row = irnRow(key);
    std::string irn = row.empty() ? std::string() : row[0];
    xb::dispOutAt(16, 8, xb::padr(irn, int(kIrnSize)));
    // A fetch is offered only when no IRN is stored; any answer other than Y goes straight to the
    // entry.
    if (irn.empty() && xb::upper(BWARN(23, "Fetch IRN of envoice from the GST-E-Invoice-Portal <Y>=Confirm")) == "Y") {
        std::vector<std::string> errors;
        if (fetchIrn(key, errors, irn)) {
            xb::dispOutAt(16, 3, "IRN:" + irn);
            BWARN(23, "IRN:" + irn);
            xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
            return;
        }
        // After a failed fetch the faults are shown, and the entry starts blank.
        ERRORMES(errors, folders::ydi(), date);
        irn.clear();
    }
    // The entry repeats until an IRN is stored or removed, the confirmation is declined, or Esc is
    // pressed.
    for (;;) {
        Value v = Value::str(xb::padr(irn, int(kIrnSize)));
        if (!askEntry(16, 8, "Enter IRN of E-Invoice", v, "X")) break;
        const std::string typed = xb::alltrim(v.s());
        if (!typed.empty() && typed.size() != kIrnSize) {
            BWARN(23, "IRN must be of size 64 charccters");
            // Text of the wrong length becomes the next entry's value, so it can be corrected in
            // place.
            irn = typed;
            continue;
        }
        // An empty entry means removal and first needs Y; any other answer reopens the entry.
        if (typed.empty() && xb::upper(BWARN(23, "Press <Y> to remove IRN from this invoice")) != "Y") continue;
        const int ok = chooseOption(17, 8, "Confirm", {"Yes", "No"}, 1);
        // Option 1 is "Yes"; any other choice leaves without storing anything.
        if (ok != 1) break;
        // The row is read again so the stored acknowledgement number and date survive an IRN typed
        // by hand.
        row = irnRow(key);
        if (typed.empty()) {
            clearIrn(key);
        } else {
            // Another IRN than the stored one leaves the stored signed QR behind.
            if (row.empty() || row[0] != typed) storeSignedQr(key, "");
            // The date is the header's BDE as read, not converted.
            storeIrn(key, typed, date, row.size() > 2 ? row[2] : std::string(),
                     row.size() > 3 ? row[3] : std::string());
        }
        break;
    }
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
}

namespace {

const xb::ProcDef kEInvoiceIrnProcDefs[] = {
    {"IRN_NO", xb::adapt<IRN_NO>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kEInvoiceIrnProcs = kEInvoiceIrnProcDefs;

}  // namespace kx
