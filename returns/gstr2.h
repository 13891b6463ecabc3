// GSTR2: the return of inward supplies GSTR-2 of a period, from the purchase bills to the
// row-coded sheet GSTR2_MM.csv.
#pragma once

#include <string>
#include <vector>

#include "returns/rcbills.h"
#include "returns/rowwriter.h"

namespace kx {

// The row code of a purchase line with tax: the first of the return's rules that holds.
std::string gstr2Code(const RcBill& bill, const RcLine& line);

// The GSTR-2 rows of the purchase bills of a period.
class Gstr2Rows {
public:
    Gstr2Rows(RcFirm firm, const std::string& to, int hsnSize);
    void add(const RcBill& bill);
    // Numbers the HSN rows and makes the rows the sheet always shows; call once after the last bill.
    void finish();
    const RcRows& rows() const { return rows_; }

private:
    RcFirm firm_;
    int hsnSize_;
    RcRows rows_;
};

// The row codes in the order of the sheet: HDR01 to HDR99, then HD100 onward.
const std::vector<std::string>& gstr2Order();

// A date "yyyymmdd" as the sheets write it: "12-Apr-2026" (any other text as it is).
std::string rcDate(const std::string& ymd);

// GSTR2(folder, first date, last date): GSTR2_MM.csv. Returns the message shown last.
std::string GSTR2(const std::string& folder, const std::string& from, const std::string& to);

}  // namespace kx
