// The summary's fixed layouts: the GST tax statement of a period's sales or purchases with their
// vouchers, by goods head or by GST head (RPRG2OO, GETVOUSUMM), and the default format's menu
// (MRPRG2O).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "reports/register.h"
#include "runtime/value/value.h"
#include "ui/steps.h"

namespace kx {

namespace tax {

// What the statement gathers.
struct Options {
    bool purchase = false;
    bool gstHeads = false;   // by each GST head of the line's goods head, else by goods head
    int line = 0;            // 0 consolidated, 1 month, 2 date
    bool lineFirst = false;  // the line leads the order
    std::string from, to;    // "yyyymmdd"
    bool selective = false;  // only the picked bills ("31"/"32")
    int vouchers = 0;        // 0 all, 1 picked ("33"), 2 none
};

// One row of tsumm0.
struct Row {
    std::string hcode, scode, hname, sname;
    char type = 'S';  // 'S' sales, 'P' purchase, 'V' voucher
    char kind = ' ';  // the head's GST kind
    double amount = 0, taxb = 0, base = 0, igst = 0, cgst = 0, sgst = 0, cess = 0, qtyCess = 0, qtyBase = 0;
    // The amount, other tax and GST base counted once a line: by GST head a line shows its amount
    // under each of its heads, and only its first head counts it towards the totals of lines.
    double onceAmount = 0, onceTaxb = 0, onceBase = 0;
    double gst() const;
};

// The line key and name of a date: consolidated "0000000000", month "yyyymm" + "0000" with the
// month's name, date "yyyymmdd" + "00" with the date.
struct LineKey {
    std::string key, name;
};
LineKey lineOf(int line, const std::string& ymd);

// The rows in the statement's order, also written into tsumm0 of the work folder.
std::vector<Row> gather(const Options& o);
// Prints the rows through X2S, Y2S and Z2S to the file (the printer when "").
void print(const Options& o, const std::vector<Row>& rows, const std::string& file);

// A voucher line on a goods head ("G") or a tax head ("T").
struct VoucherLine {
    std::string account, date;
    double amount = 0;
};

}  // namespace tax

namespace sheet {

// A line of a fixed summary sheet (vcash): its text, two amount columns and a quantity.
struct Line {
    std::string part;
    double crat = 0, drat = 0, qu = 0;
};

// A bill of the period: erased ones and those kept out of the accounts left out, in date order.
struct Bill {
    std::string bbn, date, party;
    double total = 0;
    bool cash = false, gross = false;  // BCE "1"; GROS "1"
};
// The period's sales or purchase bills; with a pick-list code ("31", "32") only the picked ones.
std::vector<Bill> periodBills(bool purchase, const std::string& from, const std::string& to,
                              const std::string& picked = "");

// DATEWISE SALES: for each date of the period the goods heads' sales ("  SALES: ") and the tax
// heads' tax ("  TAX  : ") of the day totals, then "Date: " with the credit and cash sales of the
// date's bills (only the picked ones when selective); a date without any is left out; with
// consolidation only the date lines; "TOTALS:-" with the period's totals at the end.
std::vector<Line> datewise(const std::string& from, const std::string& to, bool consolidated, bool selective);
// SALESMAN-WISE: each salesman's sales by item class and group 1 with the class's share, his total
// and its share of all sales; "TOTALS:-" at the end.
std::vector<Line> salesmen(const std::string& from, const std::string& to, bool selective);
// The fixed summaries menu's product sheets of the sales or purchases: 1 by goods head, 3 and 4
// by item group 1 or 2, 5 the items picked ("05"), 6 within and outside the state, 8 by gross and
// net weight, else by item ("name(goods head)"); "               TOTALS:-" at the end.
std::vector<Line> products(bool purchase, int sub, const std::string& from, const std::string& to, bool selective);

// The product summary of the chosen sales bills ("31"): each item's quantity and quantity in
// units, in the order met, the bills counted, the cash and credit sales.
struct ChosenItem {
    std::string code, name;
    double qty = 0, units = 0;
};
struct ChosenBills {
    std::vector<ChosenItem> items;
    int bills = 0;
    double cash = 0, credit = 0;
};
ChosenBills chosenBills(const std::string& from, const std::string& to);

// vcash of the work folder made afresh with the lines, in their order.
bool write(const std::vector<Line>& lines);
// How vcash prints: its page head, line and block sections (sys3), the heading and the column
// titles (PS_HEAD, PS_T1..PS_T3), lines numbered or not.
struct Layout {
    const char *head = "X02", *line = "Y02", *block = "Z02";
    std::string title;
    std::array<std::string, 3> titles;
    bool serials = false;
};
// Prints vcash through the layout to the file (the printer when "") and shows the file; a block
// section closes each run of lines with the same first character, and the sheet.
void print(const Layout& l, const std::string& file);
// The fixed summaries' work tables closed.
void closeTables();

}  // namespace sheet

// PRPRG2: prints vcash through X02, Y02 and Z02 to the disk file MFNAME (output 1) or the printer
// (0) and shows the disk file: choice 0 sales, 1 purchases, 2 date-wise, 3 salesman-wise.
void PRPRG2(int output, int choice, bool consolidated);

// The period of a fixed summary asked at the row (start) and the next (end): within the
// financial year y1..y2, the end not before the start, not across 01/07/2017; false when the start
// was left with Esc.
bool askPeriod(int row, xb::Value& d1, xb::Value& d2, const std::string& y1, const std::string& y2);

namespace sheet {
// What a fixed summary's dialog holds while it runs: the guard that puts the run state back on
// every way out, the firm's bill, voucher, master and day-total tables, the financial year and
// the period proposed (the year's start to today, or to its end).
struct Session {
    Session();
    reg::ReportGuard guard;
    reg::RegisterTables sales, purchases, others;
    std::string y1, y2;
    xb::Value d1, d2;
};
// "Voucher:" (row 13): all, the picked ones (pick list 33) or none; Esc in the pick list ends.
steps::Step askVouchers(int& vouchers);
// "Summary line?" (row 14): consolidated, month-wise or date-wise.
steps::Step askLine(int& line);
// The pick list of the code; false when it was left with Esc.
bool pick(int code);
}  // namespace sheet

// RPRG2O: the fixed summaries menu. RPR2: the product summary of the chosen bills of the run's
// period (MDATE1, MDATE2) to the printer or the viewer (MOUTPUT "0", "2"). D_OPN: opens the firm
// tables of the sales and purchases.
void RPRG2O();
void RPR2();
void D_OPN();

// GETVOUSUMM: the period's voucher lines of sales kind ("1") or purchase kind ("2") on goods and
// tax heads, those of the other kind negated; processing 1 takes only the picked vouchers.
std::vector<tax::VoucherLine> GETVOUSUMM(const std::string& kind, const std::string& from, const std::string& to,
                                         int processing);
// RPRG2OO: the tax statement of the run's period (MDATE1, MDATE2): choice 0 sales, 1 purchases.
void RPRG2OO(int choice, const std::string& file, int sequence, int line, bool gstHeads);
// MRPRG2O: the default format's summaries.
void MRPRG2O();

}  // namespace kx
