// The bill a credit, debit or amendment note refers to: picked from the party's bills, or an old
// bill outside the system ("<OldBill>"), with the reason, date, document type and state.
#pragma once

#include <string>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

// What a note refers to, as the header keeps it (REF_INV, REASON, REF_DT, PDOCTYPE, PSTATE).
struct NoteRef {
    std::string bill, reason, date, docType, state;
};

// One bill of the party offered: its key, date, document type and the line shown.
struct NoteBill {
    std::string key, date, docType, line;
};
// The party's bills in date order (sales from btemp, purchases from pbtemp), the cancelled and
// the half-saved ones left out.
std::vector<NoteBill> noteBills(const std::string& party, bool purchase);
// The names of the document types ("0".."4") of sales or purchases.
const std::vector<std::string>& noteDocNames(bool purchase);
// The stored reference of an outside bill: "@" + number; why gets "Invalid bill no:" for a blank
// number (and the result is "").
std::string outsideBillRef(const std::string& number, std::string& why);

// Asks the reference of the note of type noteType ("C" credit, "D" debit) of party, dated date,
// starting from ref; true with ref changed when confirmed, false (ref as it was) on Esc or "No ".
bool askNoteRef(const std::string& party, const std::string& noteType, const std::string& docType,
                const std::string& date, bool purchase, NoteRef& ref);

// BILLNOTE: the procedure by name. With the full interface (flag, party, note type, @bill,
// @reason, @date, @document type, @state) it works on the references; called with the note type
// alone, on the header being entered (MBSC, MBDE, MDOCTYPE, MREF_INV, MREASON, MREF_DT,
// MPDOCTYPE, MPSTATE).
extern const xb::ProcTable kBillNoteProcs;  // billnote.cpp

}  // namespace kx
