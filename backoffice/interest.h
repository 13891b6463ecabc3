// Interest on overdue bills: the interest of a buyer's sale bill paid late (its slab, its due date,
// each late payment and the unpaid rest), and the interest sheets that book the bills' remaining
// balances and their interest as one receipt voucher (or keep them pending). A bill is on one sheet
// at most: the check and the write of a sheet run under one lock of ibtemp.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "masters/rates.h"
#include "runtime/vars/procs.h"

namespace kx {

// An account code read at row, col after label (message on the message line) through the look-up
// of GETS on master; false after Esc or the back key, else code holds what was typed (trimmed).
bool accountField(int row, int col, const std::string& label, const std::string& message, std::string& code);

}  // namespace kx

namespace kx::overdue {

// One settlement of a bill: its voucher date and amount.
struct Paid {
    std::string date;
    double amount = 0;
};

// One interest line of a bill: a late payment (payment) or the unpaid rest.
struct Line {
    double rate = 0, paid = 0, balanceFrom = 0, interest = 0;
    int days = 0, yearDays = 365;
    std::string due, payDate, head;
    bool payment = true;
};

// The interest of one bill up to the sheet date.
struct Worked {
    std::string due;
    double balance = 0, interest = 0;
    std::vector<Line> lines;
};

// The slab of a bill: the last of the party's slabs (in key order) whose start amount (kept in
// hundreds, compared x 100) is not above the bill total and whose start date is not after the bill
// date; else the same over the slabs for all parties. None when neither has one.
std::optional<RateSlab> slabFor(std::string_view party, std::string_view billDate, double total);

// The interest of a bill of total dated billDate (its own due date ownDue) under slab up to
// sheetDate: due date, then each payment in turn and the unpaid rest.
Worked work(const RateSlab& slab, const std::string& billDate, const std::string& ownDue, double total,
            const std::vector<Paid>& paid, const std::string& sheetDate);

// The settlements of the sale bill bbn (kind "A") with the dates of their vouchers, as stored.
std::vector<Paid> paymentsOf(std::string_view bbn);

// A bill of a sheet.
struct SheetBill {
    std::string bbn, number, billDate, due;
    double total = 0, balance = 0, interest = 0;
    std::vector<Line> lines;
};

// A sheet.
struct Sheet {
    std::string key;  // BBN1: the voucher key without its first letter, "P" + 6 digits pending
    std::string series, date, party, head, ledger = "0";
    double number = 0;
    std::string mode = "0";  // "0" cash, "1" cheque or demand draft, "2" pending
    std::string bank, cheque;
    double chequeAmount = 0, rate = 0;
    int credit = 0, yearDays = 365;
    std::vector<SheetBill> bills;
};

// The slab values a sheet shows and keeps (interest account, ledger option, rate, day basis,
// credit days): the party's first slab, else the first slab for all parties.
void takeSlabValues(Sheet& sheet);

// The sale bill bbn worked for a sheet of the party dated date: "" with bill set, or why it is not
// taken ("Interest already calculated on bill no:" + number + " on date " + date when it is on a
// sheet other than exceptKey; "" and a bill with nothing to charge left out by the caller).
std::string billForSheet(std::string_view bbn, const std::string& date, SheetBill& bill,
                         std::string_view exceptKey = {});

// Stores the sheet: under the lock of ibtemp every bill is checked against the other sheets
// (exceptKey is the sheet being edited, removed first with its voucher), the voucher posted (cash
// and cheque) and the sheet, its bills and lines written. "" when stored (sheet.key set), else the
// refusal, nothing written.
std::string saveSheet(Sheet& sheet, std::string_view exceptKey = {});

// Removes the sheet of key: its voucher reversed (cash and cheque sheets), its rows freed.
void removeSheet(std::string_view key);

// The sheet stored under key.
std::optional<Sheet> loadSheet(std::string_view key);

// The selection of the list of sheets (MRP5WW): dates from and to on BDE1 ("yyyymmdd", either
// blank for none), series letters on VTYPE, party codes on BSC; "" when nothing is selected.
std::string sheetFilter(const std::string& from, const std::string& to, const std::string& series,
                        const std::vector<std::string>& parties);

// Opens ihtemp, ibtemp and ibills with their indexes and the tables the sheets read, when not open.
bool openInterestTables();

}  // namespace kx::overdue

namespace kx {

// HIKE1D on the current btemp bill: appends its interest lines to ibills0, adds their interest to
// interest, sets balance to the unpaid rest and MDUEDT, MIHEAD and MACCT from the slab.
void HIKE1D(const std::string& party, const std::string& billDate, const std::string& bbn, double& balance,
            double& interest);
// The interest sheets of the menu.
void AIPRG7();
// The sheet of the current ihtemp row; none when the table is not open or at its end.
std::optional<overdue::Sheet> currentSheet();
// The print of the sheet of the current ihtemp row (report "031").
void REPO031();
// The built-in layout of a sheet, for a firm without a format of report "031": the firm, the
// date, the buyer and the slab; a line a bill (serial, date, number, amount, due date, balance,
// interest) with its interest lines under it (amount, date, days, day basis, rate, interest, paid
// flag); the totals of balance and interest.
std::vector<std::string> sheetLines(const overdue::Sheet& s, const std::string& firm, const std::string& partyName);
// The built-in layout printed to the output the caller opened, 60 lines a page.
void printSheetBuiltIn(const overdue::Sheet& s);

extern const xb::ProcTable kInterestProcs;    // interest_screen.cpp
extern const xb::ProcTable kSheetPrintProcs;  // interest_print.cpp

}  // namespace kx
