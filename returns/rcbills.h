// The bills of a period as the row-coded returns read them: sale and purchase bills with what they
// need of the party, the goods head and the item, read from the open firm tables.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "returns/billreader.h"

namespace kx {

// One line of a bill.
struct RcLine {
    double taxable = 0;                             // GSTBASE, or BAT (BAT + TAXB: taxableWithSpread) when 0
    double taxableWithSpread = 0;                   // GSTBASE, or BAT + TAXB when it is 0
    double amount = 0;                              // BAT
    double igst = 0, cgst = 0, sgst = 0, cess = 0;  // cess = CESS + QTYCESS
    double rate = 0;                                // GETTAXRATE of the goods head
    std::string goods;                              // goods head
    std::string taxGroup;                           // GSTHEAD of the goods head's tax head
    std::string item, pbase;                        // item code and its type
    bool itc = false;                               // the item's ITCYES is "Y" (or "1")
    std::string goodsGroup;                         // GETGDSGRP of the goods head
    std::string hsn, hsnText, uqc;                  // the item's HSN code ("" none), its text, its unit
    double qty = 0;                                 // quantity in that unit
    bool taxed() const;                             // some tax, or tax group "4"
};

// One bill with its party.
struct RcBill {
    bool purchase = false;
    std::string key, date, docType;
    double headerTotal = 0;
    bool reverseCharge = false;               // REVERSE "1" (purchases)
    std::string supplyType;                   // SUPLTYPE
    std::string number;                       // the supplier's invoice number (purchases): series "-" number
    std::string billDate;                     // the supplier's invoice date "yyyymmdd" (purchases: BNK1)
    std::string name, ca2;                    // the party's name and address
    std::string refType, refDate, refNumber;  // the referred document of a note
    bool seriesOutOfReports = false;          // the series' code-book row has GSTREPO other than "0"
    std::string partyCode, partyType, gstin, gstinDate, partyState;
    std::string pos;  // two-digit code of the place of supply
    std::vector<RcLine> lines;
    // -1 for a sales credit note or refund ("1", "2") and a purchase debit note ("1"), else 1:
    // such notes count minus their absolute amounts in every total.
    double sign() const;
    // An amount as the totals take it.
    double signedAmount(double v) const;
};

// What the returns read of the firm.
struct RcFirm {
    std::string gstin, homeState, name;
};

// A text variable of the run, trimmed ("" when it is not text).
std::string rcVar(const char* name);

// The firm of the run (FGSTIN, HOMSTATE, FIRMNAME).
RcFirm rcFirm();

// Walks the sale bills dated from..to ("yyyymmdd") under the sales filter (only those picked in
// the sales pick list when MSALES is "1"), leaving out BCE "2" bills and bills of header total zero
// without lines, then the purchase bills (pick list "32" when MPURCH is "1"); each() gets the bill.
void walkRcBills(const std::string& from, const std::string& to, const RcFirm& firm,
                 const std::function<void(const RcBill&)>& each);

}  // namespace kx
