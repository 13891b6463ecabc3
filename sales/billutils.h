// The utilities around bill entry that the bill lists and the grid call by name: the long texts of
// the additional-details table and the finalisation of bills.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/longtext.h"
#include "runtime/vars/procs.h"

namespace kx {

// The name field of code in the firm table under alias on its order (the area opened when none
// holds it); "" for a blank code or one not found.
std::string codeName(const char* alias, const char* order, const std::string& code, const char* field);

// The refusal of the finalisation key for the user signed in ("" for the administrator "0").
std::string finaliseRefusal();
// Sets (or, with clear, removes) the finalisation flag O_FLG "Y" of the records of the selected
// bill header table, each under its record lock.
void setFinalFlag(const std::vector<uint32_t>& records, bool clear);

// Moves the vouchers whose first rows (of the selected trans) are records to the voucher series
// target: every row of each voucher takes VTYPE target, voucher by voucher under the table's lock.
// A voucher whose number the target series already holds in its numbering period is left; the
// result names each ("Voucher no. already exists in series " + series + "-" + number).
std::vector<std::string> moveVouchers(const std::vector<uint32_t>& records, const std::string& target);

// FINAL: the finalisation key of the sales and purchase lists and of the voucher entry (the
// table selected tells which): the administrator picks records (all or some, within the list's
// selection) and sets or removes their finalisation flag. From the voucher entry with a target
// series (FINAL(series) by name), the picked vouchers move to that series instead.
void FINAL(const std::string& target = {});

// Runs ask (one field question) with key (an F key or TAB) bound to end the field as Enter ends
// it; pressed tells whether the key ended it. ask's answer is returned.
bool askWithKey(int key, bool& pressed, const std::function<bool()>& ask);
// A text question (kit::askText) where the key (an F key) ends the field with what is typed so far
// and runs onKey on it, which may change it (a pick list putting its choice there); then the
// question is asked again. False on Esc or back.
bool askTextWithKey(int row, std::string_view label, std::string_view help, std::string& text, int width, bool& back,
                    int key, const std::function<void(std::string&)>& onKey);
// onKey of askTextWithKey for a code-book list: the list of the kind's rows (opening at the code
// typed) under title; the chosen row's code replaces the text, Esc leaves it.
std::function<void(std::string&)> codeBookListKey(std::string title, std::string kind);

extern const xb::ProcTable kBillUtilProcs;  // billutils.cpp

}  // namespace kx
