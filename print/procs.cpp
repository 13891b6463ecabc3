/*
 * Gathers the procedure table of each print file into one array and registers every table with the
 * runtime, then the print view codes. printProcTables builds the array once, as a function-local
 * static, so the span it returns stays valid after the call. registerPrintProcs reads the tables
 * in array order.
 */
#include "print/procs.h"

#include "print/billprint.h"
#include "print/bodies.h"
#include "print/diskf.h"
#include "print/einvoice_bill.h"
#include "print/einvoice_eway.h"
#include "print/einvoice_irn.h"
#include "print/fixedbill.h"
#include "print/format.h"
#include "print/heading.h"
#include "print/helpdesk.h"
#include "print/kot.h"
#include "print/letterhead.h"
#include "print/mail.h"
#include "print/output.h"
#include "print/report_driver.h"
#include "print/section.h"
#include "print/viewcodes.h"
#include "print/viewer.h"
#include "print/words.h"

namespace kx {

std::span<const xb::ProcTable> printProcTables() {
    // Static, so every caller sees the same array and the span returned below never dangles.
    static const xb::ProcTable tables[] = {
        kWordsProcs,      kSectionProcs,        kOutputProcs,      kFormatProcs,       kHeadingProcs,
        kDiskfProcs,      kViewerProcs,         kBillPrintProcs,   kReportDriverProcs, kBodyProcs,
        kStatementProcs,  kStockChecklistProcs, kTicketProcs,      kSoldProcs,         kItemListProcs,
        kIssueSheetProcs, kEInvoiceProcs,       kEInvoiceIrnProcs, kEInvoiceEwayProcs, kFixedBillProcs,
        kHundiProcs,      kMailProcs,           kHelpDeskProcs,    kKotProcs,          kLetterHeadProcs};
    return tables;
}

void registerPrintProcs() {
    // Each table is handed to the runtime in array order.
    for (xb::ProcTable t : printProcTables()) xb::registerProcs(t);
    registerViewCodes(kPrintViewCodes);
}

}  // namespace kx
