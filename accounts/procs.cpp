/*
 * Collects the procedure table each accounts file exports into one static array and registers
 * them. It then registers the view code tables and installs the voucher hook, which passes the
 * voucher kind to TTRANS and refreshes bill status.
 */
#include "accounts/procs.h"

#include "accounts/adjust_screen.h"
#include "accounts/fifo.h"
#include "accounts/godown.h"
#include "accounts/ipayable.h"
#include "accounts/issue_sheet.h"
#include "accounts/lots.h"
#include "accounts/packing.h"
#include "accounts/pend.h"
#include "accounts/settlement_screen.h"
#include "accounts/stock.h"
#include "accounts/ventry_list.h"
#include "accounts/viewcodes.h"
#include "accounts/voucher_summary.h"
#include "accounts/vouchers.h"
#include "billing/voucher_hook.h"

namespace kx {

std::span<const xb::ProcTable> accountsProcTables() {
    static const xb::ProcTable tables[] = {
        kVoucherProcs,      kRebuildProcs,    kVoucherEntryProcs, kGodownProcs,
        kLotProcs,          kPackingProcs,    kFifoProcs,         kStockProcs,
        kPendProcs,         kSettlementProcs, kLineDialogProcs,   kVoucherSummaryProcs,  // voucher dialogs
        kActivityListProcs, kIpayableProcs,   kBillMoveProcs,
    };
    return tables;
}

void registerAccountsProcs() {
    // The tables go through registerProcs in array order.
    for (xb::ProcTable t : accountsProcTables()) xb::registerProcs(t);
    registerViewCodes(kPendViewCodes);
    registerViewCodes(kVoucherViewCodes);
    registerViewCodes(kAccountsViewCodes);
    // The hook holds two calls: a lambda that hands the voucher kind to TTRANS, and
    // refreshBillStatus.
    setVoucherHook({[](std::string_view kind) { TTRANS(kind); }, refreshBillStatus});
}

}  // namespace kx
