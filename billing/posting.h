// The posting primitive: every posting and reversal keeps the day and month totals of accounts
// (cash1, cash2) and items (stock1, stock2, with the godown day rows of stock1) through RP1.
#pragma once

#include <string_view>

#include "runtime/vars/memvar.h"

namespace kx {

// Movements of an item posting that only its godown day row carries.
struct PostingExtras {
    double extraQty = 0;  // EXQT
    double bags = 0;      // BAGS
    double fats = 0;      // FATS
    double snfs = 0;      // SNFS
};

// Posts (or, with reverse "1", reverses) one amount into the day and month totals.
// kind: CTE (items: "0" bills, "1" stock vouchers by item + stock head, both with the godown
// row "7"); code: account (5) or item + goods account (10); date: "yyyymmdd" (or a head-keyed
// text); amount: accounts credit positive, items quantity in positive; amount2: item value;
// table: "A" accounts, "C" items; period "0"; entryFlag: the firm's DEFLAG (not stored).
// The tables are found by their aliases cash1, cash2, stock1, stock2, open in the caller's set.
void RP1(std::string_view reverse, std::string_view kind, std::string_view code, std::string_view date, double amount,
         double amount2, std::string_view table, std::string_view period = "0", std::string_view entryFlag = "",
         const PostingExtras& extras = {});

namespace rs {

// The godown of an item movement, set by the caller before RP1 (made at run time).
inline const xb::Var GOD_S{"GOD_S"};
inline constexpr std::string_view kPostingWorkVars[] = {"GOD_S"};

}  // namespace rs
}  // namespace kx
