/*
 * Collects the procedure tables of the report files into one array and registers each table with
 * the runtime's procedure registry. Each report file exposes its own table, and this file only
 * gathers them in a fixed order. The same array serves both registration and anyone checking the
 * tables.
 */
#include "reports/procs.h"

#include "reports/analysis.h"
#include "reports/analysis_crosstab.h"
#include "reports/balances_work.h"
#include "reports/books_print.h"
#include "reports/broker.h"
#include "reports/broker_report.h"
#include "reports/challans.h"
#include "reports/closing.h"
#include "reports/deals_print.h"
#include "reports/engine.h"
#include "reports/final_accounts.h"
#include "reports/finals.h"
#include "reports/goods_receipt.h"
#include "reports/letters.h"
#include "reports/outstanding_print.h"
#include "reports/pending.h"
#include "reports/register.h"
#include "reports/register_items.h"
#include "reports/register_marks.h"
#include "reports/schedules.h"
#include "reports/settings.h"
#include "reports/stock_ledger.h"
#include "reports/stock_statement.h"
#include "reports/summary.h"

namespace kx {

// The array is a function-local static, built on the first call and kept for the rest of the
// program. That is why the returned span stays valid after this function returns. The comment
// after each entry names the file that defines that table.
std::span<const xb::ProcTable> reportsProcTables() {
    // One entry a file that defines procedures.
    static const xb::ProcTable tables[] = {
        kEngineProcs,                       // engine.cpp
        kSettingsProcs,                     // settings.cpp
        kBalancesProcs,                     // balances_work.cpp
        kFinalsProcs,                       // finals.cpp
        kClosingProcs,                      // closing_menu.cpp
        kFinalAccountProcs,                 // final_accounts_menu.cpp
        kScheduleProcs,                     // schedules.cpp
        kRegisterProcs,                     // register.cpp
        kRegisterMarkProcs,                 // register_marks.cpp
        kBooksProcs,                        // books_print.cpp
        kOutstandingProcs,                  // outstanding_print.cpp
        kDealsProcs,                        // deals_print.cpp
        kItemRegisterProcs,                 // register_items.cpp
        kSummaryProcs,                      // summary.cpp
        kPendingProcs,                      // pending.cpp
        kLetterProcs,                       // letters_dialog.cpp
        kBrokerProcs,                       // broker.cpp
        broker::kBrokerReportProcs,         // broker_report.cpp
        analysis::kAnalysisProcs,           // analysis.cpp
        crosstab::kCrossTabProcs,           // analysis_crosstab.cpp
        challans::kChallanProcs,            // challans.cpp
        goods_receipt::kGoodsReceiptProcs,  // goods_receipt.cpp
        stock::kStockStatementProcs,        // stock_statement.cpp
        stock::kStockMenuProcs,             // stock_menu.cpp
        stock::kStockLedgerProcs,           // stock_ledger.cpp
        stock::kItemLedgerOneProcs,         // stock_ledger1.cpp
    };
    return tables;
}

void registerReportsProcs() {
    // The tables are registered one by one in array order, each through xb::registerProcs.
    for (xb::ProcTable t : reportsProcTables()) xb::registerProcs(t);
}

}  // namespace kx
