// Batch work on vouchers (EXVOUCH) and stock vouchers (EXSTOCK): vouchers picked in a window from a
// start date are removed, each through the reversal its single-entry cancellation makes, after
// the checks that cancellation makes and a node's claim on it; a refused voucher stays as it was
// and is named at the end with its reason, as the bill batches do.
#pragma once

#include <string>
#include <vector>

#include "backoffice/bills_batch.h"
#include "runtime/vars/procs.h"

namespace kx {

// DTPRG: removes the voucher key (trans rows of TVR key) as voucher entry cancels it: the user's
// right to delete on its date and series, then its rows reversed and freed with their
// settlements. "" when removed, else why not ("Voucher not found" when it has no live row, as
// after another node removed it).
std::string removeVoucher(const std::string& key);

// DGPRG: removes the stock voucher key (godown rows of GVR key) as stock-voucher entry cancels it:
// the right to delete on its date, no lot it received already issued, then every row reversed.
std::string removeStockVoucher(const std::string& key);

// Runs the removal over the voucher keys in their order, each claimed for this node first (a
// voucher another node holds is refused). stock: stock vouchers (godown), else vouchers (trans).
// The table set must be open.
BillBatchOutcome runVoucherBatch(bool stock, const std::vector<std::string>& keys);

// The voucher keys of the records of trans (godown) in key order, each once.
std::vector<std::string> voucherKeysOf(bool stock, const std::vector<uint32_t>& recs);

// The menu procedures.
void EXVOUCH();
void EXSTOCK();

extern const xb::ProcTable kVoucherBatchProcs;

}  // namespace kx
