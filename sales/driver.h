// The sales entry module: the billing date, the day's list of bills, opening a bill for change,
// deleting or cancelling it, a new bill through its header, lines and completion, and the save.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"
#include "runtime/vars/procs.h"

namespace kx {

// ASPRG1: the module as a menu row calls it.
void ASPRG1();

// The cash, credit and pending totals of the bills of a date ("yyyymmdd"), and the list's title
// "Pickup bill To Change or Add New,Cs:" + cash + " Cr: " + credit + " P: " + pending.
struct DayTotals {
    double cash = 0, credit = 0, pending = 0;
    int bills = 0;
};
DayTotals dayTotals(std::string_view date);
std::string billListTitle(std::string_view date);
std::string billListTitle(const DayTotals& t);

// Why the user may not change (del false) or delete and cancel (del true) the bill of the
// current btemp row: "" when allowed, else the message ("Un-authorised handling", "Previous year
// bill can't be opened", "Modification after printing not allowed", a half-saved bill's).
std::string billActionRefusal(bool del);
// Why the user may not start a new bill dated date: "" or "Un-authorised handling".
std::string newBillRefusal(std::string_view date);

// Opens the bill of the current btemp row for change: the checks, the LAN claim (refused with
// the holder's number), then the reload. False when it was not opened.
bool openBillForChange();
// Saves the bill in hand (its header variables, tbill and tpacking; an existing bill, opened for
// change, reversed first): the lots it draws on are checked and posted under the lot table's lock,
// held through the save. A lot that no longer covers its rows is refused before anything is
// written (refusal: "Issue qty exceeds " + lot + ": nothing saved"); the save's own refusals are
// told on the message line. True when saved.
bool saveBillInHand(bool existing, std::string& refusal);
// Del on a bill (ASPRG1A): the checks and the claim, then "<Y>=To remove" deletes it and
// "<C>=To cancel bill" keeps its number as an empty cash bill. True when the bill changed.
bool deleteOrCancelBill();
// Cancels the bill of the current btemp row: reversed and saved again under its key and number
// as a cash bill without lines.
bool cancelBill();

// Calls a procedure of a later step by name; while it is not registered, shows "Incomplete
// Module :" with the name, as the menu does, and returns false.
bool callLater(std::string_view name, std::vector<xb::Value> args = {});

// Empties the bill's work tables (tbill, nara3, tpacking, tbpaid2, stemp).
void emptyBillWork();
// Sets (or clears) this node's LAN mark on the current header row (variant "A" keeps it).
void markBillHeader(bool set);

// Procedures of driver.cpp by name.
extern const xb::ProcTable kDriverProcs;

}  // namespace kx
