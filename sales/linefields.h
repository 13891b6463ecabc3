// The further questions of a sales line that the firm's variant or business asks: the customer's
// order of the item (ORDER2), the KOT number at the counter, the gross quantity (or fat units or
// days) with the less-others quantity or the CLR, the free units, the other particulars, the
// consignment supplier, the excise rate, the cost price, the quantity in the extra unit and the
// packing particulars. Each question is a step of the line entry (KLINE): kit::kSkip where the
// firm does not ask it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "masters/areas_kit.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"

namespace kx {

// ORDER2: the customer order of item for the party on or before the date (blank: the bill's party
// MBSC and date MBDE) picked for a line: a line holding an order (ref: OEN + OREC1) asks "Order
// no:" + series + "-" + number + " already selected,Press <Y> to reselect "; the list of the
// party's order lines of the item starts at the order whose number is the bill text (MBON) for a
// line without one; an order executed in full asks "Sales order already executed:Press <Q> to
// ACCEPT any way". On a sales line (lineTakes) the line takes the order's rate, discount and kind,
// goods account with its tax heads, rate unit (ERATE) and the bill its destination (MD7). False
// when left with Esc (ref as it was).
// ours: our purchase orders to the supplier (order4) for a purchase line, listed as "Select our
// purchase order no." and warned of as "Supply order already executed:Press <Q> to ACCEPT any
// way"; the line takes rate, discount and kind and goods account with its tax heads.
bool ORDER2(std::string_view item, std::string& ref, std::string_view party = {}, std::string_view date = {},
            bool lineTakes = true, bool ours = false);
// Whether the party has an order of the item with a quantity still to be delivered on the date
// (ours: one of our purchase orders to the supplier).
bool openOrderOf(std::string_view party, std::string_view item, std::string_view date, bool ours = false);

namespace linefield {

// The order of the line (option 12 0 and an open order of the item, or a line with an order);
// ours: a purchase line's order among our purchase orders.
// The size rule of the line's item, where the item asks one (GSIZERUL).
kit::Step sizeRule();
kit::Step order(bool ours = false);
// The KOT number at the counter (variant "A"): 1 to 99; asked after the line type in the scrolling
// row (afterAmount false) and after the amount (and the salesman) in the box (afterAmount true).
kit::Step kot(bool afterAmount);
// Whether the firm enters lines in the line-entry box rather than in the scrolling row (I_SCRL "1").
bool boxEntry();
// The salesman of the line (code-book rows "a", F1 lists them) where the firm keeps salesmen (or
// under MVLX "Y"): asked after the godown in the scrolling row (afterAmount false) and after the
// amount in the box (afterAmount true); a blank becomes "0" under MVLX "k".
kit::Step salesman(bool afterAmount);
// The line's goods account with its tax heads and its CLR and fat rates as they stood before a last
// purchase's defaults replaced them (kept: they did).
struct LineOwnDefaults {
    bool kept = false;
    std::string goods, head, second, form;
    double formPct = 0, clrRate = 0, fatRate = 0;
};
// The last purchase line of the item dated up to the bill date, before GST: a new purchase line of
// production or a dairy's formula-priced line takes its goods account (with the tax heads), CLR
// rate and fat rate; a line that no longer takes them (the type turned back to a sale) gets its own
// back from own.
kit::Step lastPurchaseDefaults(bool fresh, LineOwnDefaults& own);
// The gross quantity (production, variant "G"), the fat units (a dairy's formula-priced item) or
// the days (business "h").
kit::Step gross();
// Less others from the gross quantity (production) or the CLR (a dairy's formula-priced item).
kit::Step lessOrClr();
// After the quantity q (as typed, not negative): production takes gross - less for 0 and refuses a
// gross below the net (the refusal text, "" when it may stand); a dairy's rate from the item's
// formula of quantity, fat, CLR and CLR rate.
std::string grossRefusal(double q);
double productionQuantity(double q);
void milkRate();
// Free units for the scheme and for replacement, where the firm gives free goods (PFREE "1").
kit::Step freeScheme();
kit::Step freeReplacement();
// A particulars text of the line in the box (v: MBBH or MBBH1, width its field's), "Enter other
// particulars of item"; the series' option at 1 or 2 lets it stand.
kit::Step particularsText(const xb::Var& v, int option, int width, std::string_view label);
// The other particulars of the line (BBH1) in the box, where the firm keeps them (I_PART "Y") or
// under MVLX "G" or MVLX1 "D"; the series' option 20 at 1 or 2 lets them stand.
kit::Step otherParticulars();
// The consignment supplier (series type "2" away from the counter and outside automobile sales,
// whose type "2" is the job card); the cash account is refused.
kit::Step supplier();
// The excise rate (an excise series of a manufacturer, or business "a").
kit::Step exciseRate();
// The cost price of the item (variant MVLX1 "%"), written to the master when the operator says so.
kit::Step costPrice();
// The quantity in the item's extra unit, where it has one; negated with the quantity.
kit::Step extraUnit();
// A line at rate 0 with a quantity takes its net amount (help: the question): " Invalid amount"
// below 0, "Zero amount,accept anyway" for 0 (unless the series' option 68 is set); the rate
// becomes amount / quantity to 6 decimals, and the line's amount is worked from it with the
// discount.
kit::Step netAmount(std::string_view help);
// The packing particulars (business "F"): under MVLX1 "s" a new line's next serial.
kit::Step packing(bool fresh);
// Where the grid's bar goes after a line: the box's last choice "New Entry" (the new-item line),
// "This Item" (the line just entered), "Next Item" (the line after it; the new-item line after the
// last). The series' option 24 at 1 or 2 takes "New Entry" unasked; at 9, on Esc and in the
// scrolling row the bar goes where the grid always put it (kGrid).
enum class NextPlace { kGrid, kNewEntry, kThisItem, kNextItem };
NextPlace nextPlace();

}  // namespace linefield

// Procedures of linefields.cpp by name.
extern const xb::ProcTable kLineFieldProcs;

}  // namespace kx
