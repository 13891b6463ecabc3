// A simple sales or purchase bill saved without the entry screens: a header of party, date and
// series, lines of item, quantity, rate and goods account, the GST rows built from the lines and
// the bottom rows worked out, then saved by ETBILL or PNTBILL as the entries save them (the next
// key and the series' next free number taken under the header table's lock). The sale or purchase
// table set must be open (openSaleTables, openPurchaseTables).
#pragma once

#include <string>
#include <vector>

namespace kx {

struct SimpleBillLine {
    std::string item;
    double qty = 0, rate = 0;
    std::string goods;    // goods account
    double discount = 0;  // a flat amount off the line (discount kind "1")
};

struct SimpleBill {
    bool purchase = false;
    std::string party, date;  // date "yyyymmdd"
    std::string series = "A";
    std::string doctype = "0";  // sales: "1" a credit note, taken only in a return series
    // Purchases: the supplier's invoice series and number, and the TDS head ("TZ001" none).
    std::string invoiceSeries;
    double invoiceNumber = 0;
    std::string tdsHead = "TZ001";
    std::vector<SimpleBillLine> lines;
};

// Puts bill into the bill work tables and the header variables and works out its figures. The
// refusal ("" when the bill in hand may be saved): the checks the save makes (billRefusal) and a
// figure that cannot be stored. Nothing of the firm's tables is written.
std::string holdSimpleBill(const SimpleBill& bill);
// Saves the bill holdSimpleBill put in hand: its key, "" when the save refused it (why says so).
std::string saveHeldBill(bool purchase, std::string& why);
// Both: the key of the saved bill, "" and why when it was refused (nothing written).
std::string saveSimpleBill(const SimpleBill& bill, std::string& why);

// The series of the latest bill (highest key) of the side, a sales return series passed over; "A"
// when there is none.
std::string lastBillSeries(bool purchase);

}  // namespace kx
