// The selection menus of each record kind: light-bar menus whose rows fill the selection memory
// (ranges, lists picked from the masters, fixed choices) or mark the bills that match a choice
// through this node's marks; the filter builders then narrow the tables. Also the date-range
// box DRANGE and the day-total checks CHKTRANS and CHKITEM.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// The menus: sales, purchases, vouchers, stock vouchers, accounts, items, tax forms, orders,
// processed bills and employees. Each shows its rows until Esc; the caller runs the builder.
void MRP5X();
void MRP5Y();
void MRP5Z();
void MRP5N();
void MRP5C();
void MRP5E();
void MRP5J();
void MRP5O();
void MRP5V();
void MRP5_C();

// The rows a menu shows for the firm's business type and edition (as drawn, padded).
std::vector<std::string> selectionMenuRows(std::string_view menu);

// DRANGE: asks a date range in a box on rows 14 to 17. first and last ("yyyymmdd") come back
// changed only when both dates were entered and the last is not before the first; false after Esc.
// The defaults are the firm's first date (fromYearStart) or today, and today or the year's last
// date, whichever is earlier.
bool DRANGE(std::string& first, std::string& last, bool fromYearStart = false);

// --- marking passes ----------------------------------------------------------------------------

// What a marking pass reads of one line of a sale bill.
struct MarkLine {
    uint32_t rec = 0;
    std::string item, head, godown, salesman;
    std::string detail;     // the other item detail, BBH + BBH1
    double amount = 0;      // BAT + BAX + BAX1
    double rate = 0;        // BPE
    bool warranty = false;  // WARRANTY "1": the line is under warranty
};

// Walks the sale headers of the period (DR_1 to DR_2, else the firm's year): a header is marked
// for the option when one of its lines matches, and each matching line is marked too; the others
// are unmarked. Headers outside the period keep their marks. Returns the bills marked.
int markSaleLines(std::string_view option, const std::function<bool(const MarkLine&)>& matches);
// The same over the purchase bills.
int markPurchaseLines(std::string_view option, const std::function<bool(const MarkLine&)>& matches);
// Marks the bills of the period whose total differs from the sum of their lines and counted
// charges by more than 1.00, with all their lines (sale bills; purchase bills).
int markJvDiffers(std::string_view option);
int markPurchaseJvDiffers(std::string_view option);
// Marks the bills of the period that carry one of the charge heads (kind "3" rows) in the list.
int markSaleCharges(std::string_view option, std::string_view heads);
int markPurchaseCharges(std::string_view option, std::string_view heads);

// The member items of the special groups (area1 kind "W"), each once, as the members are stored.
std::vector<std::string> specialGroupItems(const std::vector<std::string>& groups);

// --- day totals ------------------------------------------------------------------------------

// CHKTRANS: "Y" when the account has an opening balance and openings count, or a day total in
// the accounts' day totals within first..last ("yyyymmdd"); else "N". CHKITEM: the same for an
// item in the stock day totals, without the opening. Both open the day totals when they are not
// open and close them again, and put back the caller's table, order and record.
std::string CHKTRANS(std::string_view account, bool withOpening, std::string_view first, std::string_view last);
std::string CHKITEM(std::string_view item, std::string_view first, std::string_view last);

}  // namespace kx
