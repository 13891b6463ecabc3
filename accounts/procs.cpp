#include "accounts/procs.h"

namespace kx {

std::span<const xb::ProcTable> accountsProcTables() {
    static const xb::ProcTable tables[] = {kVoucherProcs};
    return tables;
}

void registerAccountsProcs() {
    for (xb::ProcTable t : accountsProcTables()) xb::registerProcs(t);
}

}  // namespace kx
