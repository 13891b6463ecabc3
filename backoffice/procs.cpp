#include "backoffice/procs.h"

#include "backoffice/interest.h"
#include "backoffice/pricelists.h"

namespace kx {

std::span<const xb::ProcTable> backofficeProcTables() {
    // One entry a file that defines procedures.
    static const xb::ProcTable tables[] = {
        kDesignerProcs,       // designer.cpp
        kTaxFormProcs,        // taxforms.cpp
        kTaxFormBodyProcs,    // taxforms_bodies.cpp
        kChecklistProcs,      // checklist.cpp
        kVoucherPrintProcs,   // vprint.cpp
        kSchemeProcs,         // schemes.cpp
        kSchemeScreenProcs,   // scheme_screen.cpp
        kCreditProcs,         // credit_screen.cpp
        kFixChargeProcs,      // fixcharges.cpp
        kOrderPrintProcs,     // order_print.cpp
        kOrderRegisterProcs,  // order_print_registers.cpp
        kCircularProcs,       // circulars.cpp
        kOrderProcs,          // orders_entry.cpp
        kOrderViewProcs,      // orders_history.cpp
        kOrderMenuProcs,      // order_print_menu.cpp
        kRecalcProcs,         // recalc.cpp
        kBillBatchProcs,      // bills_batch.cpp
        kBypassProcs,         // bypass.cpp
        kOldBillProcs,        // oldbills.cpp
        kAccountMaintProcs,   // accounts_maint.cpp
        kDumpProcs,           // dump_screen.cpp
        kImportDlProcs,       // importdl.cpp
        kVouImpProcs,         // vou_imp_screen.cpp
        kImportProcs,         // imports_procs.cpp
        kPortalImportProcs,   // imports_gstr2a.cpp
        kVoucherBatchProcs,   // vouchers_batch.cpp
        kBillNumberProcs,     // billnos.cpp
        kInterestProcs,       // interest_screen.cpp
        kSheetPrintProcs,     // interest_print.cpp
        kPriceListProcs,      // pricelists.cpp
        kDealerListProcs,     // pricelists_print.cpp
        kImpDaysProcs,        // impdays.cpp
        kLogbookProcs,        // logbook.cpp
        kLogbookScreenProcs,  // logbook_screen.cpp
        kPriceListItemProcs,  // pricelists_items.cpp
    };
    return tables;
}

void registerBackofficeProcs() {
    for (xb::ProcTable t : backofficeProcTables()) xb::registerProcs(t);
    registerDesignerViewCodes();
    registerTaxFormViewCodes();
    registerOrderViewCodes();
}

}  // namespace kx
