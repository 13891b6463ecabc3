// Walk-in customers of the automobile and workshop trade (table jobcust): the entry screen
// CUSTOMER and its saving, which keeps the customer's ledger account (when there is one, or when
// the customer is a registered dealer) in step.
#pragma once

#include <string>

namespace kx {

// The particulars the screen asks (the vehicle details of the row are kept as they are).
struct WalkInCustomer {
    std::string code, name, father, add1, add2, add3, city, area, region, created, phone, mobile, birth, marriage;
    bool registered = false;  // a registered dealer (jobcust PVAT "0"; "1" not)
    std::string tin;
};

// The code a new customer takes: the character with code 211 + "0001", else the last code + 1
// (LASTCODE over jobcust, which must be open).
std::string newWalkInCode();

// The customer of code as jobcust holds it; false when there is none.
bool readWalkIn(const std::string& code, WalkInCustomer& c);

// Why the customer may not be stored ("" when it may): "Empty name", an unknown town, area or
// region (" Such town/city does not exist", " Such Area does not exist", " Such region does not
// exist").
std::string walkInRefusal(const WalkInCustomer& c);

// The GST dealer class the customer's account takes: a registered customer "0" in the firm's
// state, "1" when the first two digits of the TIN are not the firm's state code (firmGstin's
// first two); not registered "2".
std::string walkInDealerClass(bool registered, const std::string& tin, const std::string& firmGstin);

// Stores the customer after walkInRefusal: a new one takes its code under the table lock (again
// when another node took it meanwhile; c.code gets it), the row is written under its record lock;
// then the ledger account of the same code, when master has one, takes the name, creation date,
// town name, tax number, dealer class and area, and its party row the tax number, the address and
// town + "," + region; without one a registered customer gets an account and a party row. The
// tables jobcust, master, customer and area must be open. False with why set when refused.
bool saveWalkIn(WalkInCustomer& c, std::string* why = nullptr);

// CUSTOMER: the entry screen. mode "2" or "D" edits the customer of code; otherwise a new one.
// code gets the customer's code on return.
void CUSTOMER(std::string& code, const std::string& mode);

}  // namespace kx
