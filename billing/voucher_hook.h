// What bill saving needs of voucher posting, which lives above billing: accounts/ installs it
// when it registers its procedures. Until then spot payments and consignment vouchers cannot be
// posted (the routines that need them do nothing).
#pragma once

#include <string_view>

#include "runtime/vars/memvar.h"

namespace kx {

struct VoucherHook {
    // Posts the buffer trans2 (with the settlements of tbpaid) as TTRANS does for kind.
    void (*post)(std::string_view kind) = nullptr;
    // Recomputes the settlement state of a bill (billCode "A" sales, else purchase).
    void (*refreshBill)(std::string_view billCode, std::string_view key) = nullptr;
};

void setVoucherHook(const VoucherHook& hook);
const VoucherHook& voucherHook();

namespace rs {

// The voucher in hand, set by the entry modules before TTRANS (made at run time).
inline const xb::Var XCW{"XCW"};        // entry mode: "N" new, "n" numbered here, "O" edit, "m" edit anew
inline const xb::Var STVR{"STVR"};      // the voucher key (of the voucher edited; the new key after)
inline const xb::Var MTDE{"MTDE"};      // voucher date
inline const xb::Var XDT{"XDT"};        // the same as "yyyymmdd"
inline const xb::Var MTTE{"MTTE"};      // voucher kind: "0" miscellaneous, "1" sales, "2" purchase
inline const xb::Var MVTYPE{"MVTYPE"};  // series letter
inline const xb::Var MTVR1{"MTVR1"};    // caller's reference
inline const xb::Var DEFLAG{"DEFLAG"};  // the series' entry flag
inline const xb::Var MDUEDT{"MDUEDT"};  // hundi link: voucher key + line serial of the hundi settled
inline constexpr std::string_view kVoucherWorkVars[] = {"XCW",    "STVR",  "MTDE",   "XDT",   "MTTE",
                                                        "MVTYPE", "MTVR1", "DEFLAG", "MDUEDT"};

}  // namespace rs

}  // namespace kx
