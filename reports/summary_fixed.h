// The summary's fixed layouts: the GST tax statement of a period's sales or purchases with their
// vouchers, by goods head or by GST head (RPRG2OO, GETVOUSUMM), and the default format's menu
// (MRPRG2O).
#pragma once

#include <string>
#include <vector>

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

// GETVOUSUMM: the period's voucher lines of sales kind ("1") or purchase kind ("2") on goods and
// tax heads, those of the other kind negated; processing 1 takes only the picked vouchers.
std::vector<tax::VoucherLine> GETVOUSUMM(const std::string& kind, const std::string& from, const std::string& to,
                                         int processing);
// RPRG2OO: the tax statement of the run's period (MDATE1, MDATE2): choice 0 sales, 1 purchases.
void RPRG2OO(int choice, const std::string& file, int sequence, int line, bool gstHeads);
// MRPRG2O: the default format's summaries.
void MRPRG2O();

}  // namespace kx
