// Recalculation of stored bills: a saved sales bill or purchase invoice is loaded into the entry
// work tables, its line amounts, tax heads and bottom rows worked out again with the current
// masters, checked as a save checks it, then reversed with all its postings and saved anew under
// the same key and number (RECALC, PURCALC). The engine is the bill engine of billing/ (MODBILL,
// ECALC1, ERBILL, ETBILL; PURADD, PNCALC1, PNRBILL, PNTBILL); edition "K" names it MODSALE, KCALC1,
// KRBILL, KTBILL, MODPUR, PKCALC1, PKRBILL and PKTBILL, loading no lot rows and leaving out lines
// whose EVST is "1". The sale (purchase) table set must be open.
#pragma once

#include <string>
#include <string_view>

#include "runtime/vars/procs.h"

namespace kx {

struct RecalcRequest {
    bool purchase = false;
    // "RoundOff": the bill keeps its stored total, the difference going to its round-off
    // ("EZ100"); false ("Grand total"): the recalculated total is stored.
    bool roundOff = true;
    bool heads = false;  // the lines' tax heads re-derived first (HDCHANGE)
    std::string series;  // a new series for the bill (its number stays); "" keeps it
    // The work tables are left as the save leaves them, for the next bill's load to empty (a batch
    // empties them once at its end); false: emptied after the save.
    bool leaveWork = false;
};

// Recalculates the bill of the current btemp (purchase: pbtemp) row. "" when it was saved again;
// else why it was refused, the bill left as it was: its number taken in the new series, a save
// the bill engine would refuse ("No item entered", "Such account not exists", a figure too large).
std::string recalculateStoredBill(const RecalcRequest& r);

// HDCHANGE: every line of the bill in hand (tbill) takes the goods head the item master gives
// for the party MBSC: its sales head by the party's tax kind as sales entry gives it, for a
// purchase its purchase head. Lines whose item gives no head keep theirs.
void HDCHANGE(bool purchase);

extern const xb::ProcTable kRecalcProcs;

}  // namespace kx
