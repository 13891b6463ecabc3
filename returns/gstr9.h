// GSTR9: the annual return GSTR-9 of a period as twelve tables of fixed lines, from the sale and
// purchase bills and the GST payment vouchers, written as CSV files and joined into one workbook.
#pragma once

#include <string>
#include <vector>

#include "returns/rcbills.h"
#include "returns/rowwriter.h"

namespace kx {

// The tables in the order of the return.
const std::vector<std::string>& gstr9Tables();

// The lines of the tables: a row per table (code) and line number ("105") or HSN key.
class Gstr9Rows {
public:
    // The label cells of the layout's "DROW" rows make the lines; hsnSize cuts the HSN codes.
    Gstr9Rows(const std::vector<R1Cell>& layout, int hsnSize);
    void add(const RcBill& bill);
    // A GST payment voucher: its payment type ("0" to "8") and its amount TAT.
    void payment(const std::string& type, double amount);
    // Numbers the HSN rows; call once after the last bill.
    void finish();
    const RcRows& rows() const { return rows_; }
    // A cell of a line (0 when the line or the cell is missing).
    double cell(const std::string& table, int line, int col) const;

private:
    void addLine(const std::string& table, int line, const RcBill& b, const RcLine& l, bool positive,
                 const std::vector<int>& also);
    void hsn(const std::string& table, const RcBill& b);
    RcRows rows_;
    int hsnSize_;
};

// The text of one table's file: the heading lines of its "HEADE" cells, then a line per table
// line in key order from its "DLINE" cells.
std::string gstr9TableText(const RcRows& rows, const std::vector<R1Cell>& layout, const std::string& table);

// GSTR9(folder, first date, last date): the tables, their files and the workbook GSTR9_MM.xlsx.
// Returns the message shown last.
std::string GSTR9(const std::string& folder, const std::string& from, const std::string& to);

}  // namespace kx
