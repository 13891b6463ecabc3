// Lots, serials and packing: the lot rows of the firm's packing table (a receipt row per lot, an
// issue row per draw on it) and the node's work table tpacking that holds one document's lot
// rows until the document is saved.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"
#include "runtime/vars/procs.h"

namespace kx {

// The lock of the packing table (alias PACKING) for a scope: nothing when held says the caller holds
// it, when this process holds it already or when the table is not open. The lot routines called
// inside take no lock of their own, so that a check and the writes it allows are one hold.
class LotTableLock {
public:
    explicit LotTableLock(bool held = false);
    ~LotTableLock();
    LotTableLock(const LotTableLock&) = delete;
    LotTableLock& operator=(const LotTableLock&) = delete;

private:
    bool taken_ = false;
};

// Whether an item keeps lots (LOTDTL "1" or "3").
bool isLotKept(std::string_view lotdtl);

// ADDPACK: posts the tpacking rows of one document line (RECT = line) into packing under the
// owner key (document key + 3-digit line), with the party, order entry, godown, stock head and
// date, and for receipts the value per unit, group and import value. Receipts take the next lot
// numbers (a row loaded from packing keeps its record and number); issues link to their lot's
// receipt (P_REC) and lower its balance. Takes the packing table lock unless lockHeld.
void ADDPACK(std::string_view owner, double line, std::string_view party, std::string_view orderEntry,
             std::string_view godown, std::string_view stockHead, std::string_view date, double valuePerUnit = 0,
             std::string_view group = {}, double importValue = 0, bool lockHeld = false);

// REVPACK: frees every packing row of the owner key (ROEN zeroed, deleted) and puts back the
// balances of the lots whose issue rows went. Takes the packing table lock unless lockHeld.
void REVPACK(std::string_view owner, bool lockHeld = false);

// CHKPACK: on the current receipt row of packing, counts the lot's issue rows: sold becomes "Y"
// when there is one ("N" otherwise) and IBAL / IPCS are written from them under the record lock.
// On an issue row it does nothing.
void CHKPACK(std::string_view lotNo, xb::Value& sold);

// Recomputes the balance (received less issued) of every live receipt row of the item, each
// under its record lock as CHKPACK does; done before a vehicle is picked for an issue.
void refreshItemLots(std::string_view item);

// The refusal of the issue rows of tpacking (every line, or only line when above 0) against the
// balances their lots have in packing, counted from the lots' rows: "Issue qty exceeds " + the
// lot number, or "" when every lot covers what is drawn. The packing table (alias PACKING) must
// be open; the caller holds its lock when the answer must stay true until it writes. The issue
// rows of packing whose owner key begins with givenBack (a document being changed, whose save
// replaces them) are counted as given back.
std::string lotIssueRefusal(double line = 0, std::string_view givenBack = {});
// The same with several owner keys given back (a bill changed and the challans it takes lines from).
std::string lotIssueRefusal(double line, const std::vector<std::string>& givenBack);

// What a lot (its number) has left to give on date for the document in hand: received less the
// issue rows of packing (those of givenBack counted as given back) less what the document's
// tpacking issue rows draw on it, but for the rows of exceptLine. 0 for a lot unknown or received
// after date (date blank: any date).
double lotAvailable(const std::string& lotNo, std::string_view date, double exceptLine = 0,
                    std::string_view givenBack = {});
// A lot row drawing more than its lot has left: "Lot balance is only " + what is left; "" else.
std::string lotBalanceRefusal(double wanted, double available);
// A quantity as the lot messages show it: up to 3 decimals, no trailing zeros.
std::string quantityText(double q);

// Quantity of a slab from length and width as typed (inches for the first systems): measuring
// systems "0".."3" give square feet (length x width / 144 once both are in inches), "4".."6" the
// product of the two; times the pieces when pieces is above 0.
double slabQuantity(std::string_view system, double lengthInches, double widthInches, double pieces = 0);

// A slab's side (inches) turned into its chargeable size by a size rule, the comma-separated
// sizes (inches) a side is charged at: the smallest size not below the side; a side above every
// size, or no rule, is charged as measured.
double chargeableSize(double inches, std::string_view rule);
// The text of the size rule code (code-book rows of code 151: VV + VV1); "" when none.
std::string sizeRuleText(std::string_view code);

// A lot weighed gross and tare (items in "KG" under client variant "@"): the net must be above 0
// ("Invalid tare wt ").
std::string tareRefusal(double gross, double tare);

// The refusal, when a lot is picked for an issue line, of a lot that lies in another godown or
// stock head or is the second lot of a one-lot line: "" when it may be drawn.
struct LotPick {
    std::string lotGodown, lotStockHead;    // of the receipt row
    std::string lineGodown, lineStockHead;  // of the document line
    bool godownsKept = false;
    bool oneLotOnly = false;  // sales of business type "a"
    int lotsOnLine = 0;       // lot rows the line already has
};
std::string lotPickRefusal(const LotPick& p);

// The quantity an issue row may draw: more than the lot's balance plus what the row drew before
// gives "Issue qty exceeds".
std::string issueQtyRefusal(double wanted, double balance, double before);

// The manufacturer's figures of the purchase line keyEnt (bill key + line) for the lot display:
// manufacturer, invoice, identification mark and excise sub-head, quantity, assessable value and
// duties, from its row of the details table (opened when needed). None when the line has no row;
// fromSale (a lot seen from a sale line): only when the manufacturer is not the purchase's party
// and the row carries a quantity.
std::vector<std::string> makerFigureLines(std::string_view keyEnt, bool fromSale);

// Procedures of this file.
extern const xb::ProcTable kLotProcs;

}  // namespace kx
