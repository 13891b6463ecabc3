#include "reports/procs.h"

#include "reports/balances_work.h"
#include "reports/broker.h"
#include "reports/engine.h"
#include "reports/finals.h"
#include "reports/letters.h"
#include "reports/pending.h"
#include "reports/register.h"
#include "reports/register_marks.h"
#include "reports/settings.h"

namespace kx {

std::span<const xb::ProcTable> reportsProcTables() {
    // One entry a file that defines procedures.
    static const xb::ProcTable tables[] = {
        kEngineProcs,        // engine.cpp
        kSettingsProcs,      // settings.cpp
        kBalancesProcs,      // balances_work.cpp
        kFinalsProcs,        // finals.cpp
        kRegisterProcs,      // register.cpp
        kRegisterMarkProcs,  // register_marks.cpp
        kPendingProcs,       // pending.cpp
        kLetterProcs,        // letters_dialog.cpp
        kBrokerProcs,        // broker.cpp
    };
    return tables;
}

void registerReportsProcs() {
    for (xb::ProcTable t : reportsProcTables()) xb::registerProcs(t);
}

}  // namespace kx
