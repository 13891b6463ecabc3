// The procedures of backoffice/ (the back-office program's reports and voucher prints) under their
// names, for menu rows, stored expressions and print formats. Each file that defines procedures
// ends with its table; registerBackofficeProcs registers them all.
#pragma once

#include <string>

#include "runtime/vars/procs.h"

namespace kx {

// Registers every procedure of backoffice/ under its name. Safe to call more than once.
void registerBackofficeProcs();

// The view codes of the lists of formats, their lines and variables, a party's tax forms, and
// the lists of orders and of an order's lines.
void registerDesignerViewCodes();
void registerTaxFormViewCodes();
void registerOrderViewCodes();

// The tables of the files, in the order registerBackofficeProcs reads them (for checks).
std::span<const xb::ProcTable> backofficeProcTables();

// Each file's table.
extern const xb::ProcTable kDesignerProcs;       // designer.cpp: DFORMAT, XPREVIEW, RPLFORM, DFORMAT1, F2A
extern const xb::ProcTable kTaxFormProcs;        // taxforms.cpp: MFPRG1, MFPRG2, MFPRG1A, MFPRG1B
extern const xb::ProcTable kTaxFormBodyProcs;    // taxforms_bodies.cpp: REPO028, REPO029
extern const xb::ProcTable kChecklistProcs;      // checklist.cpp: the voucher checklist body
extern const xb::ProcTable kVoucherPrintProcs;   // vprint.cpp: MTPRG4, MTPRG
extern const xb::ProcTable kSchemeProcs;         // schemes.cpp: RIPRG, REPO030
extern const xb::ProcTable kSchemeScreenProcs;   // scheme_screen.cpp: AIPRG5, PIPRG5
extern const xb::ProcTable kCreditProcs;         // credit_screen.cpp: AIPRG6, VIPRG6, PIPRG6, REPO068
extern const xb::ProcTable kFixChargeProcs;      // fixcharges.cpp: FIXBOTM
extern const xb::ProcTable kOrderPrintProcs;     // order_print.cpp: REPO051, REPO052, REPO052A, REPO058, USPRG14A
extern const xb::ProcTable kOrderRegisterProcs;  // order_print_registers.cpp: REPO059, REPO060, REPO061
extern const xb::ProcTable kCircularProcs;       // circulars.cpp: REPO050, MAIL_X
extern const xb::ProcTable kOrderProcs;          // orders_entry.cpp: EDPRG1
extern const xb::ProcTable kOrderViewProcs;      // orders_history.cpp: OVIEW
extern const xb::ProcTable kOrderMenuProcs;      // order_print_menu.cpp: EDPRG4, EDPRG4R
extern const xb::ProcTable kRecalcProcs;         // recalc.cpp: RECALC, PURCALC, BILLCALC, HDCHANGE, edition K names
extern const xb::ProcTable kPriceListProcs;      // pricelists.cpp: PRICE, MCPRG4
extern const xb::ProcTable kDealerListProcs;     // pricelists_print.cpp: REPO015, REPO015A
extern const xb::ProcTable kImpDaysProcs;        // impdays.cpp: IMPDAYS, REPO048
extern const xb::ProcTable kLogbookProcs;        // logbook.cpp: DEC_TIME, TIME_DEC
extern const xb::ProcTable kLogbookScreenProcs;  // logbook_screen.cpp: AMPRG1, REPO033
extern const xb::ProcTable kPriceListItemProcs;  // pricelists_items.cpp: AIPRG4, REPO018, REPO018A
extern const xb::ProcTable kBillBatchProcs;      // bills_batch.cpp: EXSALE, EXPURCH, EXSALE0, EXPURCH0, DSPRG, DPPRG
extern const xb::ProcTable kBypassProcs;         // bypass.cpp: JUMPER
extern const xb::ProcTable kOldBillProcs;        // oldbills.cpp: CPRG7
extern const xb::ProcTable kAccountMaintProcs;   // accounts_maint.cpp: APRG3, PARTYTYPE, COMPAREBAL
extern const xb::ProcTable kImportDlProcs;       // importdl.cpp: IMPORTDL
extern const xb::ProcTable kDumpProcs;           // dump_screen.cpp: EXMAST, EXPROD, EXORDER, their exporters
extern const xb::ProcTable kImportProcs;         // imports_procs.cpp: QAPRG2B, GETVALUE, QOPT_16B, S_EXTSUB
extern const xb::ProcTable kPortalImportProcs;   // imports_gstr2a.cpp: QOPT_17A
extern const xb::ProcTable kVouImpProcs;         // vou_imp_screen.cpp: VOU_IMP, QOPT_16A
extern const xb::ProcTable
    kVoucherBatchProcs;                       // vouchers_batch.cpp: EXVOUCH, EXSTOCK, EXVOUCH0, DTPRG, EXSTOCK0, DGPRG
extern const xb::ProcTable kBillNumberProcs;  // billnos.cpp: TSPRG2

// vprint.cpp: the disk-file dialogue for a file proposed by name (SCN1, MFNAME and PCONTROL set
// for the print engine), and the output of a list: printer, the view file or a disk file. False
// when left.
bool diskFileOutput(const std::string& proposed);
bool chooseListOutput(int row, int col, const std::string& proposed);

}  // namespace kx
