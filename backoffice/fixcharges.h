// Fixed bottom-charge rules (table fixchrg): for sale bills, purchase bills or parata invoices, a
// series (or all), a party scope, an item scope and a goods-head scope, and the charge heads the
// bill's bottom rows then carry by themselves (PFIXCALC reads them). FIXBOTM keeps them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

// One rule as stored. A scope's code is the first 5 characters of the name + the code; "*****" +
// "*****" for all.
struct FixRule {
    std::string side = "0";  // ENTTYPE: "0" sale bills, "1" purchase bills, "2" parata invoices
    std::string seriesFix = "1", seriesCode, partyFix = "6", partyCode, itemFix, itemCode, goodsFix = "3", goodsCode,
                heads;
};

// The code of every code field of a rule that covers all.
inline constexpr const char* kFixAll = "**********";

// SRSCODE: the series kind of the side ("8" sales, "j" purchase and parata) + the series letter,
// or + "*" for all series (series blank).
std::string fixSeriesCode(const std::string& side, const std::string& series);
// A scope code: the first 5 characters of the name + the code, each padded to 5.
std::string fixScopeCode(const std::string& name, const std::string& code);
// The "All Items" scope of the edition: "6" in edition A, else "4".
std::string fixAllItems();

// The charge heads of the side that a rule may name: code-book rows of kind "3" (sales), "2"
// (purchase) or "w" (parata) whose definition row exists in the party table ("aaaa", "bbbb" or
// "cccc" + the letter); each as letter and name, in letter order. Read only: the code book is not
// written.
std::vector<std::pair<char, std::string>> fixableHeads(const std::string& side);

// Writes a new rule under the table lock of fixchrg; false (nothing written) when the table
// cannot be had.
bool addFixRule(const FixRule& rule);
// Deletes the rule at record rec under its record lock (the table keeps no freed rows).
void removeFixRule(uint32_t rec);

// FIXBOTM: "Fix Bottom Charging/Discounts": the side, then the list "Specify bottom
// expenses/discount rates" of its rules: Ins (or the first line) adds one, Del removes one after
// "Press <Y> to confirm cancellation", F3 or Esc finishes.
void FIXBOTM();

extern const xb::ProcTable kFixChargeProcs;

}  // namespace kx
