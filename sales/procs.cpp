/*
 * Gathers the procedure tables of the sales files into one list and registers each with the
 * runtime, followed by the sales view codes, the grid view and the postings view.
 */
#include "sales/procs.h"

#include "sales/billnote.h"
#include "sales/billutils.h"
#include "sales/commonchange.h"
#include "sales/completion.h"
#include "sales/counter.h"
#include "sales/driver.h"
#include "sales/figures.h"
#include "sales/gridview.h"
#include "sales/header.h"
#include "sales/linefields.h"
#include "sales/lines.h"
#include "sales/lotsearch.h"
#include "sales/payments.h"
#include "sales/pickup.h"
#include "sales/purchase.h"
#include "sales/repeat.h"
#include "sales/schemes.h"
#include "sales/units.h"
#include "sales/viewcodes.h"

namespace kx {

// The array is a function-local static, so the returned span stays valid after return and lists
// the tables in the order written.
std::span<const xb::ProcTable> salesProcTables() {
    // One entry a file that defines procedures.
    static const xb::ProcTable tables[] = {
        kHeaderProcs,   kLinesProcs,     kUnitsProcs,     kDriverProcs,       kCompletionProcs, kPaymentsProcs,
        kPurchaseProcs, kRepeatProcs,    kLineFieldProcs, kGridViewProcs,     kSchemeLineProcs, kBillUtilProcs,
        kFigureProcs,   kLotSearchProcs, kBillNoteProcs,  kCommonChangeProcs, kCounterProcs,    kPickupProcs,
    };
    return tables;
}

void registerSalesProcs() {
    // Tables are registered in the order of salesProcTables, before the view codes.
    for (xb::ProcTable t : salesProcTables()) xb::registerProcs(t);
    registerViewCodes(kSalesViewCodes);
    registerGridView();
    registerPostingsView();
}

}  // namespace kx
