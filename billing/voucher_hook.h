// What bill saving needs of voucher posting, which lives above billing: accounts/ installs it
// when it registers its procedures. Until then spot payments and consignment vouchers cannot be
// posted (the routines that need them do nothing).
#pragma once

#include <string_view>

namespace kx {

struct VoucherHook {
    // Posts the buffer trans2 (with the settlements of tbpaid) as TTRANS does for kind.
    void (*post)(std::string_view kind) = nullptr;
    // Recomputes the settlement state of a bill (billCode "A" sales, else purchase).
    void (*refreshBill)(std::string_view billCode, std::string_view key) = nullptr;
};

void setVoucherHook(const VoucherHook& hook);
const VoucherHook& voucherHook();

}  // namespace kx
