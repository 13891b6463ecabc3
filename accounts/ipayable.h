// Interest payable on a purchase bill: the slabs of the interest table that apply to a bill, the
// interest they give from the bill's start date to a date, and the slip the purchase list shows
// and prints for its current bill (F11).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

// One interest slab of the interest table (irate).
struct InterestSlab {
    std::string kind;      // ANRE: "0" credits, "1" debits, "2" both
    double minimum = 0;    // NRE1, in hundreds of rupees
    std::string from;      // NDATE "yyyymmdd"
    int after = 0;         // AFTDAY
    double rate = 0;       // NRE, % a period
    int periodDays = 365;  // NRE2 (a stored 0 reads as 365)
};
struct InterestPart {
    double rate = 0, perDay = 0, amount = 0;
    int after = 0, days = 0, periodDays = 0;
};
struct Interest {
    std::vector<InterestPart> parts;
    double total = 0;
};

// The interest of a purchase bill: from the later of the bill date and the due date q8 up to the
// end date (its first payment, else the asked date), over the slabs that apply in table order.
Interest purchaseInterest(double billTotal, const std::string& billDate, const std::string& q8,
                          const std::string& endDate, const std::vector<InterestSlab>& slabs);

// The slabs of the party ("i" + code + "i") in the interest table's key order, or the slabs for
// all parties ("iL0000i") when the party has none; the table is opened for the read when it is
// not open.
std::vector<InterestSlab> interestSlabsOf(std::string_view party);

// The slip of a purchase bill up to date: "" when the date is before the bill ("No interest
// applicable") or no slab applies ("Interest rate not defined for this party or all parties"),
// which is then in *refusal; else its lines, the last "Total interest payble Rs.: " + total.
struct PurchaseBill {
    std::string party, date, q8, series, number, invoiceDate;
    double total = 0;
};
std::vector<std::string> interestSlip(const PurchaseBill& bill, const std::string& date, std::string* refusal);

// IPAYABLE: the slip of the current purchase header (pbtemp) up to an asked date.
void IPAYABLE();

extern const xb::ProcTable kIpayableProcs;

}  // namespace kx

namespace kx {

// Moves the saved sale bill bbn to the second book: its header and the postings that name it
// (INVNO) take the posting flag "2", and the bill the next number of series (code-book kind "8"),
// under the table lock of btemp. The day and month totals keep no flag and stay as they are. ""
// when moved, else the refusal ("Bill already in second book", "Such bill does not exist").
std::string moveToSecondBook(std::string_view bbn, std::string_view series);

// ETBILL0: moves the current sale bill (btemp) to the second book after asking the series and
// "Press <Y> to move bill to the second book".
void ETBILL0();

extern const xb::ProcTable kBillMoveProcs;

}  // namespace kx
