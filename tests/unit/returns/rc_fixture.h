// The firm and bill lines of the row-coded returns' tests (GSTR-3B, GSTR-2, GSTR-3, GSTR-9), as
// the returns read them.
#pragma once

#include "returns/gstr1rows.h"
#include "returns/rcbills.h"
#include "returns/rowwriter.h"

namespace rctest {

inline kx::RcFirm firm() {
    kx::RcFirm f;
    f.gstin = "27AAAPD1234D1ZK";
    f.homeState = "27";
    f.name = "DEMO TRADERS";
    return f;
}

// A line of goods (type "0", goods group "1", one NOS of an HSN code) with its taxes.
inline kx::RcLine line(double taxable, double igst, double cgst = 0, double sgst = 0, const char* group = "0",
                       double rate = 18, const char* hsn = "84716060", double qty = 1) {
    kx::RcLine l;
    l.taxable = l.taxableWithSpread = taxable;
    l.igst = igst;
    l.cgst = cgst;
    l.sgst = sgst;
    l.rate = rate;
    l.taxGroup = group;
    l.goodsGroup = "1";
    l.pbase = "0";
    l.hsn = hsn;
    l.hsnText = "GOODS";
    l.uqc = "NOS";
    l.qty = qty;
    return l;
}

// A number cell of a row rounded to the paisa: 0 when the row lacks it, -999999 without the row.
inline double cell(const kx::RcRow* r, int col) {
    if (!r) return -999999;
    auto it = r->num.find(col);
    return it == r->num.end() ? 0 : kx::r1round(it->second);
}

}  // namespace rctest
