// The item master: entry, change and deletion of the items of the open firm (table product), the
// code proposal for a new item and the long-description rows of an item (table prodn).
#pragma once

#include <string>
#include <vector>

#include "masters/recordsave.h"

namespace kx {

// AIPRG1: the item screen. mode "Y" (or empty): from the menu; otherwise called from a look-up
// with action "2" (change) or "D" (delete) on the current product record.
void AIPRG1(const std::string& mode = "Y", const std::string& action = "");
// AIPRG1B: writes an item whole or not at all: rec 0 appends a new one under the table lock (code
// taken again when another node took it meanwhile, and written back); else the record rec is
// rewritten under its lock unless a field of seen was changed elsewhere. Every value is checked
// against its field first. The table of alias product must be open.
SaveResult saveItem(std::string& code, const FieldValues& values, uint32_t rec, const FieldValues& seen,
                    std::string* why = nullptr);
// The refusal of an item's brief name or user code for the item of record self (0: a new one):
// another item's code ("Reserve code for ..."), or another item's brief name; "" when free.
std::string itemBriefRefusal(const std::string& brief, uint32_t self);

// LASTITEM: the code proposed for a new item (product must be open).
std::string LASTITEM();
// DNARA mode "0": replaces the long description rows of item by text; mode "1": returns them.
void DNARA(const std::string& item, std::string& text, const std::string& mode);

// TAXPAID0: asks a tax-paid rate at row, col and turns it into the price without the tax of the
// goods head (the head's rate and tax type by GETTAXRATE and GETTAXTYPE), rounded to dec decimals.
// A head without tax leaves the price as it was.
void TAXPAID0(double& price, const std::string& goodsHead, int dec, int row, int col);
// The arithmetic of TAXPAID0: the price of a tax-paid rate paid under a head of rate r and tax
// type t ("1"/"2": the paid rate itself), rounded to dec decimals; *tax gets the tax in it.
double taxPaidPrice(double paid, double rate, const std::string& taxType, int dec, double* tax = nullptr);

// GETSALEPUR: the codes of the accounts of master beginning with each prefix that fit the firm's
// tax system (every one on GST; on VAT those whose TAXSYSTEM is blank or "0") and the kind: "O"
// all; "S" accounts not of group "G" and goods heads of type "0", "1", "3" or "5" (export); "P"
// accounts not of group "G" and goods heads of type "0", "2", "4" or "6" (import).
std::vector<std::string> GETSALEPUR(const std::vector<std::string>& prefixes, const std::string& kind);

}  // namespace kx
