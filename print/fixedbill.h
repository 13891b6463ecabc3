// The built-in bill layout of edition "A" (ASPRG): a sale bill of a series without a user print
// format, printed from the heading rows of sys3 and the bill's lines grouped by tax account and
// discount, with the charges, the tax of each group, the totals and the amount in words; each
// variant its own heading and footer keys of sys3, the default ones where sys3 lacks them.
#pragma once

#include <string>

#include "runtime/vars/procs.h"

namespace kx {

// ASPRG: prints the sale bill SBBN on the output the caller opened (Y_N1 holding "C" and no "I":
// the delivery challan, without amounts), on the page of 10 x 6 inches or of 10 x 12 inches.
// printing: the print counter PFLAG advances. False when there is no such bill.
bool ASPRG(bool printing, bool sixInch);
// KSPRG: the built-in layout of edition "K" for the sale bill SBBN, of the kind ("1" and "4" on
// the 6-inch page; "2" the sale bill, "3", "5"), each with its own heading and footer keys:
// group totals "Total:-", a tax text of "NONE" printing nothing and of "NOT APPL" "RST PAID", no
// scheme discount and no rounding to whole rupees; lines in bags marked "Gs"/"Nt" with their
// "BAGS:", the heading's due date, broker, orders, note and freight. With O_PRG "2" the purchase
// bill SBBN (heading "H7R"/"F7r", its charges the "x" rows).
bool KSPRG(const std::string& kind, bool printing);

// The text a discount prints with, by its kind: "1" a net figure ("Discount (Net) "), "2" a rate a
// unit ("Discount @ " + rate + " Per unit  "), "3" a scheme a litre ("Scheme @ " + rate + " Per Ltr ",
// not in edition "K"), else a percentage of the base ("Discount on Rs." + base + " @ " + rate + "%").
std::string discountText(const std::string& kind, double base, double rate, bool editionK = false);

extern const xb::ProcTable kFixedBillProcs;  // fixedbill.cpp

}  // namespace kx
