#include "accounts/procs.h"

#include "accounts/fifo.h"
#include "accounts/godown.h"
#include "accounts/lots.h"
#include "accounts/stock.h"
#include "accounts/vouchers.h"
#include "billing/voucher_hook.h"

namespace kx {

std::span<const xb::ProcTable> accountsProcTables() {
    static const xb::ProcTable tables[] = {kVoucherProcs, kRebuildProcs, kVoucherEntryProcs, kGodownProcs,
                                           kLotProcs,     kFifoProcs,    kStockProcs};
    return tables;
}

void registerAccountsProcs() {
    for (xb::ProcTable t : accountsProcTables()) xb::registerProcs(t);
    setVoucherHook({[](std::string_view kind) { TTRANS(kind); }, refreshBillStatus});
}

}  // namespace kx
