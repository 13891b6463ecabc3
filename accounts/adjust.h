// The per-line dialogs of voucher entry that adjust a line: the party's open bills offered for
// the line (tempbill) with what the other lines of the voucher took, the line's rows put back when
// the operator leaves the window, the cost-centre shares, the tax deduction and hundi due dates.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kx {

// Opens the node's tempbill (the layout of btemp with the adjustment fields), empty, indexed on
// PFLAG + BBN (order 1) and BDE + PFLAG + BBN (order 2). False with a message when it cannot.
bool openTempbill();

// Fills tempbill with the open credit bills of the account for a line of the direction ("A" a
// credit: sale bills and negative purchase bills; "B" a debit: the other way). PFLAG holds the
// side of the bill ("A" sale, "B" purchase), BTOT its absolute total, ZDIFF what other vouchers
// adjusted (with mode "O" the rows of voucherKey are left out) and the notes settled on it
// (DB_CRAMT), CASHR the part of that made by notes and date-keyed rows. Returns the number of
// bills offered.
int ADDTEMP(std::string_view account, std::string_view direction, std::string_view voucherKey, std::string_view mode,
            std::string_view line);

// One row of a line in tbpaid.
struct LineRow {
    std::string kind, key;
    double amount = 0;
};
// Applies the tbpaid rows of the other lines of the voucher to tempbill (a bill they pay in full
// leaves the list) and shows this line's own rows on their bills; returns this line's rows.
std::vector<LineRow> ADDTEMP1(std::string_view line);

// Puts the line's rows of tbpaid back to rows (the line's present rows removed first).
void restoreLineRows(std::string_view line, const std::vector<LineRow>& rows);

// The rate difference and cash discount given in the bill window, summed over the line's bills.
struct BillDifferences {
    double rate = 0, discount = 0;
};
// The bill picking of one line (F2): the window over tempbill in date order that spreads the
// amount over the bills into tbpaid; with differences given, each bill's rate difference and cash
// discount are asked too and the bills paid may exceed the amount by them. Another difference is
// questioned. Esc leaves the line's rows as they were. True when the rows were accepted (their
// differences in differences).
bool pickBills(std::string_view account, std::string_view line, double amount, std::string_view voucherKey,
               std::string_view mode, BillDifferences* differences = nullptr);

// The refusal of a line's cost-centre shares: "" when the shares add up to the amount, else
// "Amount  must be fully shared" (for a stock line "Quantity must be fully shared").
std::string costShareRefusal(double amount, double shared, bool stock);
// Every share of the work line (tbpaid2 rows whose BTOT1 is record) takes the sign of amount.
void signShares(double record, double amount);

// The deducted amount of a base at a rate (per cent), to the paisa.
double deduction(double base, double rate);
// The base already recorded for the party on the account (ETAT of its trans rows with EBSC party).
double deductionBase(std::string_view account, std::string_view party);
// Whether a zero deduction must be confirmed: the cumulative base has reached the threshold.
bool deductionBypassAsked(double deducted, double cumulative, double threshold);

// The due date proposed after the last one of a hundi line: two months on, the year advancing past
// December, the day kept within the month ("yyyymmdd").
std::string nextDueDate(std::string_view last);

}  // namespace kx

namespace kx {

// The due dates of the hundi lines of the voucher being entered wait in the node's work table
// tduehun (the layout of duehundi, TVRN = 8 blanks + the line serial) until the voucher is posted,
// so that the firm's duehundi only ever holds rows of vouchers that exist.
constexpr const char* kDueDateBuffer = "TDUEHUN";
// Opens the buffer empty; false with a message when it cannot be had.
bool openDueDateBuffer();
// The buffer key of the hundi line of the serial (the line's IRATE).
std::string dueDateLineKey(int serial);
// Copies the due dates of the voucher's lines into the buffer.
void loadDueDates(std::string_view voucherKey);
// Drops the buffer's due dates of the line serial.
void dropLineDueDates(int serial);
// The due dates of the posted voucher under voucherKey become the buffer's: its former rows are
// freed and the buffer's written with the voucher key, under the table lock of duehundi. Nothing
// happens when the buffer is not open (a posting from outside the entry).
void storeDueDates(std::string_view voucherKey);
// Frees every due date of the voucher (cancelled).
void dropDueDates(std::string_view voucherKey);

}  // namespace kx
