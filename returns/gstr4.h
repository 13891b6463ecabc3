// GSTR4: the quarterly return GSTR-4 of a composition firm, from the purchase bills and the
// composition sales of the quarter to the row-coded sheet GSTR4_MM.csv.
#pragma once

#include <string>
#include <vector>

#include "returns/rcbills.h"
#include "returns/rowwriter.h"

namespace kx {

// The row code of a purchase line with tax: the first of the return's rules that holds.
std::string gstr4Code(const RcBill& bill, const RcLine& line);

// The GSTR-4 rows of the bills of a quarter.
class Gstr4Rows {
public:
    Gstr4Rows(RcFirm firm, const std::string& to);
    void add(const RcBill& bill);
    // Makes the rows the sheet always shows; call once after the last bill.
    void finish();
    const RcRows& rows() const { return rows_; }

private:
    void purchase(const RcBill& b);
    RcFirm firm_;
    RcRows rows_;
};

// The row codes in the order of the sheet: HDR01, HDR99, then HDR02 to HDR98.
const std::vector<std::string>& gstr4Order();

// GSTR4(folder, first date, last date): GSTR4_MM.csv. Returns the message shown last.
std::string GSTR4(const std::string& folder, const std::string& from, const std::string& to);

}  // namespace kx
