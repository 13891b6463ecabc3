// Scheme credit notes per bill: the credit-note rows (mode "0") of the bill's party matched
// against a saved sale bill, written as the bill's scheme lines (cbills) and a pending note
// (cbtemp). A bill is checked and written under the table locks of both, so that two nodes never
// give one bill its credit twice.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kx {

// One earned scheme line: kind "A" on an item line, "C" on the bill total.
struct CreditLine {
    std::string kind, name, sst, account;
    double rate = 0, base = 0, amount = 0, qty = 0, bulk = 0, measured = 0, freeDays = 0;
};

// Opens cbtemp (cbde1, cbbn1) and cbills (cbbn) of the firm folder, and the scheme tables, when
// not open. False when one cannot be opened.
bool openCreditTables();

// The scheme lines the saved sale bill bbn (btemp, its lines in bills) earns from its party's
// credit-note rows: the item pass and the bill pass.
std::vector<CreditLine> billCredits(const std::string& bbn);

// Adds the bill to the credit notes of processing date date ("yyyymmdd"): its scheme lines and
// its note, when it earns anything. A bill already given its credit is refused with "Scheme
// already given on bill no:" + number + " on date " + date in *told. True when a note was written.
bool addBillCredit(const std::string& bbn, const std::string& date, std::string* told);

}  // namespace kx
