// GSTR3B: the monthly summary return GSTR-3B of a period, from the sale and purchase bills to the
// row-coded sheet GST3B_MM.csv and, by the file type chosen, its workbook or the portal's JSON.
#pragma once

#include <string>
#include <vector>

#include "returns/rcbills.h"
#include "returns/rowwriter.h"

namespace kx {

// Whether a sale is zero rated: an export (SUPLTYPE "2") or a supply to a unit in a special zone
// (party types "7" and "C"), with or without payment of IGST.
bool zeroRatedSale(const RcBill& b);

// The GSTR-3B rows of the bills of a period ending on "to" ("yyyymmdd"); with gstr3 the rows of
// GSTR-3: ITC of types "A1" and "A2" apart in HDR21 and HDR22, untaxed purchases of tax group "9"
// in HDR35 and the others in HDR36, inter-State for the unregistered, composition and UIN
// suppliers of another state.
class Gstr3bRows {
public:
    Gstr3bRows(RcFirm firm, const std::string& to, bool gstr3 = false);
    void add(const RcBill& bill);
    // Makes the rows the sheet always shows; call once after the last bill.
    void finish();
    const RcRows& rows() const { return rows_; }

private:
    void sale(const RcBill& b);
    void purchase(const RcBill& b);
    RcFirm firm_;
    bool gstr3_;
    RcRows rows_;
};

// The row codes in the order of the sheet.
const std::vector<std::string>& gstr3bOrder();
// GSTR-3's: HDR01 to HDR99, then HD100 to HD163.
const std::vector<std::string>& gstr3Order();

// The month name of a date "yyyymmdd" ("April").
std::string monthName(const std::string& ymd);

// A rate as the rows key it: 5.2 text (" 5.00", "18.00").
std::string rateKey(double rate);

// GSTR3B(folder, first date, last date): the whole run with the options of the returns menu
// (MHEAD file type, MUPLOAD). Returns the message shown last.
std::string GSTR3B(const std::string& folder, const std::string& from, const std::string& to);
// GSTR3(folder, first date, last date): GSTR3_MM.csv; no converter is run.
std::string GSTR3(const std::string& folder, const std::string& from, const std::string& to);

}  // namespace kx
