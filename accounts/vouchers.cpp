// Voucher posting: the lines of the voucher buffer trans2 become rows of trans.
#include "accounts/procs.h"

namespace kx {

const xb::ProcTable kVoucherProcs = {};

}  // namespace kx
