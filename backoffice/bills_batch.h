// Batch work on sales bills (EXSALE) and purchase invoices (EXPURCH): bills picked in a window from
// a start date are removed (optionally moving their stock into a stock voucher each), recalculated
// with the current masters, given their tax heads anew and recalculated, or moved to another
// series. Every bill first passes the checks its single-entry change or deletion makes and a
// node's claim on it; a refused bill is left as it was and named at the end with its reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

// The operations of the batch menu (PCH).
enum class BillBatchOp { Print = 1, Remove = 2, Recalc = 3, Heads = 4, Series = 5 };

// Where operation 1 prints: "0" the printer, "1" one file for all bills, "3" a file a bill
// (<series>_<number>.<ext> in the "tpath" folder); control the file kind as PCONTROL ("0" PRN,
// "1" TXT, "2" CSV, "3" PDF); format the bill format's key (an active format of report "001",
// purchases "009"); file the consolidated file.
struct BillPrintPlan {
    std::string to = "0", control = "0", format, file;
    int copies = 1;
    std::string text;     // the consolidated file's contents so far
    bool mailed = false;  // a mail was added to the parameter table: the batch sends at its end
};

struct BillBatchRequest {
    bool purchase = false;
    BillBatchOp op = BillBatchOp::Recalc;
    bool stock = false;    // removal: the stock of each bill moves into a stock voucher
    bool roundOff = true;  // recalculation: "RoundOff" (keeps the stored total) or "Grand total"
    std::string series;    // the series bills move to
    BillPrintPlan print;   // printing
};

struct BillBatchOutcome {
    int done = 0;
    std::vector<std::pair<std::string, std::string>> refused;  // bill (voucher) key, reason
    std::vector<std::string> vouchers;                         // the stock vouchers made
};

// The header records of the sale (purchase) bills dated from date on ("yyyymmdd") that pass the
// filter set on the header table, in bill order. The table set must be open.
std::vector<uint32_t> billsFrom(bool purchase, std::string_view date);
// Puts header records in bill order (by key).
void inBillOrder(bool purchase, std::vector<uint32_t>& recs);

// The bills a batch runs between two disk syncs.
inline constexpr size_t kBatchSyncBills = 100;

// Runs the operation over the header records, in their order. The sale (purchase) table set must
// be open with its key orders. Printing to one file leaves its contents in r.print.text.
BillBatchOutcome runBillBatch(BillBatchRequest& r, const std::vector<uint32_t>& recs);

// The key of the firm's first active format of the bill report ("001", purchases "009"); "" when
// none is active (the built-in layouts are not offered here).
std::string activeBillFormat(bool purchase);

// The closing line "n done, m refused".
std::string batchSummary(const BillBatchOutcome& o);

// The checks of the current btemp (pbtemp) row before a change (del false) or removal: the
// single-entry refusals, a purchase whose lot is sold (removal). "" when it may go on.
std::string billBatchRefusal(bool purchase, bool del);

// DSPRG / DPPRG: removes the bill of the current header row; with stock its lines first become a
// stock voucher (issue "I" "Misc.Issues", for a purchase receipt "R" "Misc.receipts") whose key is
// left in voucher. "" when removed, else why not (the bill left as it was).
std::string removeBill(bool purchase, bool stock, std::string* voucher = nullptr);

// The date the form proposes: the later of 01/07/2017 and the year's start for a firm on GST,
// else the year's start ("yyyymmdd").
std::string batchStartDate();
// The refusal of a start date: "Beyond the financial year:" outside the year.
std::string startDateRefusal(std::string_view date);

// The pieces every batch screen shares (bills, vouchers, stock vouchers):
// the form "Start date         :" / "Confirm            :" alone; false on Esc or No. from is the
// date taken ("yyyymmdd").
bool askBatchStart(std::string& from);
// The pick-list window (WIND code) over the table alias under filter: the records picked, every
// record passing the filter when A was chosen (in record order); false on Esc.
bool pickBatchRecords(const char* alias, const std::string& code, const std::string& filter,
                      std::vector<uint32_t>& recs);
// The end of a batch: "n done, m refused", the refused keys with their reasons in exbills.txt of
// the work folder shown in the viewer first.
void showBatchOutcome(const BillBatchOutcome& o);

// The menu procedures.
void EXSALE();
void EXPURCH();

extern const xb::ProcTable kBillBatchProcs;

}  // namespace kx
