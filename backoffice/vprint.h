// Voucher printing of the back-office program: the voucher checklist of a period (all vouchers, a
// selection, pending hundis or interest vouchers) through the checklist format or the built-in
// layout, and credit notes, debit notes and pay-in slips in their fixed layout.
#pragma once

#include <cstdint>
#include <string>

namespace kx {

// Which vouchers the checklist takes.
enum class VoucherChoice { All, Selective, Hundi, Interest };
// What "Option?" of interest vouchers narrows to: those whose hundi's due date has come by the end
// date, all, or those whose hundi is not paid.
enum class InterestOption { Matured, All, Pending };
// The list order of the work table ftemp.
enum class ListOrder { VoucherWise, SeriesWise, AccountWise, AsEntered };

struct VoucherList {
    std::string from, to;  // "yyyymmdd"
    std::string due;       // hundi vouchers: the last due date
    VoucherChoice choice = VoucherChoice::All;
    InterestOption interest = InterestOption::All;
    ListOrder order = ListOrder::AsEntered;
    std::string selection;  // the stored selection's filter on trans ("" none)
};

// The refusal of a period whose start is after its end ("" when it is good).
std::string voucherPeriodRefusal(const std::string& from, const std::string& to);

// Makes the node's work table ftemp (the layout of trans) from the postings the list takes, in the
// list order with a second index on date and voucher key, and leaves it open and selected on its
// first row. The number of rows; -1 when the table cannot be made.
int fillVoucherList(const VoucherList& list);

// The built-in checklist of ftemp's postings of the period ("yyyymmdd") up to its end on the open
// output: heading "T01" of sys3 on each page, a "T02" row a posting (day totals left out) and its narration in
// pieces of 55 characters, a rule and "contd." at a full page, a rule and an eject at the end.
void printDefaultChecklist(const std::string& from, const std::string& to);

// MTPRG: one credit or debit note (choice 2) or pay-in slip (choice 3) of the voucher in the fixed
// layout, on the open output; for a note, rec is the posting of trans chosen (its account the
// party). A document starts at row 36 when the printer stands between rows 21 and 49, else at
// row 0, so that two share a page.
void MTPRG(const std::string& voucher, int choice, const std::string& account, uint32_t rec);

// MTPRG4: the menu procedure of voucher printing.
void MTPRG4();

}  // namespace kx
