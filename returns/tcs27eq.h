// TCS27EQ: the collectee annexure of the quarterly TCS statement (form 27EQ) from the TCS of the
// sale bills (or, with sales "No", of the purchase bills) of a period, PAN-wise, bill-wise or
// party-wise, written as T27EQ_MM.csv laid out by the "TCS27" rows of gstr1h.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "returns/gstr1files.h"
#include "runtime/vars/procs.h"

namespace kx {

// The TCS of one bill as the annexure takes it.
struct TcsBill {
    std::string key, partyCode, pan, name, ca2, number, date, gstin;  // date "yyyymmdd"
    double base = 0, rate = 0, tcs = 0, surchargeRate = 0, surcharge = 0, cessRate = 0, cess = 0;
    std::string paid;      // the bill's BTE: "0" paid, "1" part paid, else unpaid
    double settled = 0;    // the amounts of its settlement rows
    std::string lastDate;  // the date of the settling voucher found last, "yyyymmdd" ("" none)
};

// One row of the annexure: cells by position (texts and numbers).
struct TcsRow {
    std::map<int, std::string> text;
    std::map<int, double> num;
};

// The annexure's rows: summary "0" PAN-wise, "1" bill-wise, "2" party-wise.
class Tcs27Rows {
public:
    explicit Tcs27Rows(std::string summary) : summary_(std::move(summary)) {}
    void add(const TcsBill& b);
    const std::vector<TcsRow>& rows() const { return rows_; }
    double total(int col) const;

private:
    std::string summary_;
    std::vector<TcsRow> rows_;
    std::map<std::string, size_t> byKey_;
};

// The sheet: heading lines 1 to 14 of the layout's "HEADE" cells (line 3 position 2 the period's
// last date, line 4 position 4 the firm's name, line 5 position 4 its TAN, line 8 position 2 the
// period's TCS), the detail lines of line 5's cells, two empty lines and the totals.
std::string tcs27Sheet(const Tcs27Rows& rows, const std::vector<R1Cell>& layout, const std::string& to,
                       const std::string& firm, const std::string& tan);

// TCS27EQ(folder, first date, last date, sales choice, purchase choice, summary): T27EQ_MM.csv in
// the folder. Returns the message shown last.
std::string TCS27EQ(const std::string& folder, const std::string& from, const std::string& to, const std::string& sales,
                    const std::string& purchase, const std::string& summary);

extern const xb::ProcTable kTcs27eqProcs;

}  // namespace kx
