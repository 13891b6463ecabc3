// The browser's view codes of the books: vouchers and their entries, settlement rows, interest
// sheets, stock vouchers, the stock ledger by month, day and entry, and the closing-stock prices.
#include "accounts/viewcodes.h"

#include <cmath>
#include <string>

#include "core/dates_text.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/value/value.h"
#include "runtime/vars/memvar.h"
#include "ui/browse.h"
#include "ui/pickers.h"
#include "ui/viewcode.h"

namespace kx {

namespace {

using xb::Value;
using S = ViewShow;

// Zero yields an empty text, so a column with nothing to show stays blank rather than printing a
// zero amount.
std::string amountOrBlank(double n, int width) { return n != 0 ? MAKESTR(n, width, 2) : std::string(); }

// A posting of an entry being keyed or of a cash or bank book: its account, then the credit and
// the debit of TAT (credit-positive) in two columns at cr and dr.
ViewLine postingSides(int cr, int dr, bool narration) {
    ViewLine l;
    // TAT is credit-positive: a positive amount fills only the credit column at cr, and a negative
    // one is negated into the debit column at dr. For example, TAT -150 leaves credit blank and
    // shows 150.00 under debit.
    const double amt = viewFieldNum("TAT");
    const std::string code = viewField("TCE");
    // The code is placed 7 columns before the credit column. For entry lines (cr 32) that is
    // column 25, under the "Code" head of code "6". DVIEW2 lays the columns out and reports the
    // separator positions into l.seps.
    l.text = DVIEW2({{0, accountName(code)},
                     {cr - 7, xb::rtrim(code)},
                     {cr, amountOrBlank(amt > 0 ? amt : 0, 12)},
                     {dr, amountOrBlank(amt < 0 ? -amt : 0, 12)}},
                    &l.seps);
    // Only entry lines carry the narration, which is taken from DESC as the line's message.
    if (narration) l.msg = viewFieldTrim("DESC");
    return l;
}
// Columns 32 and 45 match the "Credit" and "Debit" heads of code "6".
ViewLine entryLine() { return postingSides(32, 45, true); }
ViewLine cashBookLine() {
    // The posting is built 11 columns to the left of its final place, because the date and a space
    // are put in front of it afterwards.
    ViewLine l = postingSides(52, 65, false);
    l.text = xb::dtoc(xb::dateFromDtos(viewField("TDE"))) + " " + l.text;
    // The separators DVIEW2 reported are moved right by the 11 characters of the date prefix. The
    // account then starts at 11 and the amounts at 63 and 76, where the heads of "F" stand.
    for (int& s : l.seps) s += 11;
    return l;
}

// The interest of a party in the interest list: the net of its columns with " Dr" or " Cr".
ViewLine interestPartyLine() {
    ViewLine l;
    // CRAT minus DRAT gives the net, shown as its absolute value with the side. For example, CRAT
    // 100 and DRAT 250 give -150, shown as "150.00 Dr". A net of exactly zero is marked " Cr".
    const double net = viewFieldNum("CRAT") - viewFieldNum("DRAT");
    l.text =
        DVIEW2({{0, viewFieldTrim("PART")}, {60, MAKESTR(std::fabs(net), 13, 2) + (net < 0 ? " Dr" : " Cr")}}, &l.seps);
    return l;
}

// A stock balance line (codes "Z", "z", "Y"): the period, receipts, issues and the balance kept
// with the row, in the item's units when it has a conversion; the balance is left in MBAL1.
ViewLine stockBalance(const std::string& period, double balance, const char* itemField) {
    const std::string item = viewFieldTrim(itemField);
    // With no item code the quantity is a plain number with 3 decimals. Otherwise UNIT1X renders
    // it for that item.
    auto qty = [&](double q) { return item.empty() ? MAKESTR(q, 12, 3) : UNIT1X(item, q, "T", 12); };
    ViewLine l;
    l.text = DVIEW2({{0, period}, {22, qty(viewFieldNum("CRAT"))}, {41, qty(viewFieldNum("DRAT"))}, {60, qty(balance)}},
                    &l.seps);
    // MBAL1 is overwritten by each line drawn, so after a screen is drawn it holds the balance of
    // the last row shown.
    xb::assignMemvar("MBAL1", Value::num(balance, 3));
    return l;
}
ViewLine stockMonthLine() {
    const std::string month = viewField("DTE");
    static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // DTE is read as "yyyymm": characters 4-5 are the month. Month "03" shows as "Mar'" followed
    // by the four year digits. A value shorter than 6 characters, or a month outside 1-12, is
    // shown unchanged.
    const int m = month.size() >= 6 ? std::atoi(month.substr(4, 2).c_str()) : 0;
    const std::string shown = m >= 1 && m <= 12 ? std::string(kMonths[m - 1]) + "'" + month.substr(0, 4) : month;
    // The month and day ledgers take the balance from CRAT1 and the item from CDE1. The entry
    // ledger uses QU and IIC, with the party as its period.
    return stockBalance(shown, viewFieldNum("CRAT1"), "CDE1");
}
ViewLine stockDayLine() {
    return stockBalance(xb::dtoc(xb::dateFromDtos(viewField("DTE"))), viewFieldNum("CRAT1"), "CDE1");
}
ViewLine stockEntryLine() { return stockBalance(viewFieldTrim("PART"), viewFieldNum("QU"), "IIC"); }

// The period column at 0 has no head. The heads at 22, 41 and 60 match the columns that
// stockBalance lays out.
constexpr std::array<ViewHead, 8> kStockBalanceHeads = {{{22, "Receipts"}, {41, "Issues"}, {60, "Balance"}}};
constexpr std::array<ViewHead, 8> kSettlementHeads = {{{0, "Bill No"}, {9, "Voucher"}, {19, "Paid Amount"}}};
// Code "\xB1" and the four codes of the next entry share these columns. Only the head over TAT
// differs between them: "Bill Bals" or "Paid Amount".
constexpr std::array<ViewColumn, 8> kSettlementColumns = {{{0, "BBN"}, {9, "TVR"}, {19, "TAT", S::Amount, 13, 2}}};

// Every entry gives either a line function, which draws the whole row, or a list of columns, each
// with a position, a field and optionally a show kind with width and decimals. One entry may serve
// several codes, one character each.
const ViewCode kCodesViewcodes[] = {
    // Vouchers and the entries of a voucher being keyed.
    {.codes = "Q",
     .heads = {{{0, "Date"}, {11, "A/c head"}, {44, "Code"}, {51, "Amount"}}},
     .source = "trans",
     .columns = {{{0, "TDE", S::Date}, {11, "TCE", S::Account}, {44, "TCE"}, {51, "TAT", S::Amount, 13, 2}}}},
    {.codes = "6",
     .line = entryLine,
     .heads = {{{0, "A/c head"}, {25, "Code"}, {32, "Credit"}, {45, "Debit"}}},
     .source = "trans2"},
    {.codes = "F",
     .line = cashBookLine,
     .heads = {{{0, "Date"}, {11, "Particulars"}, {63, "Debit Amt"}, {76, "Credit Amt"}}},
     .source = "trans"},
    {.codes = "\xC0",
     .line = cashBookLine,
     .heads = {{{0, "Date"}, {11, "Credit Particulars"}, {63, "Debit Particulars"}}},
     .source = "trans"},
    {.codes = "\xBF",
     .line = interestPartyLine,
     .heads = {{{0, "Party name"}, {60, "Interest amount"}}},
     .source = "vcash000"},
    // Settlement rows.
    {.codes = "\xB1",
     .heads = {{{0, "Bill No"}, {9, "Voucher"}, {19, "Bill Bals"}}},
     .source = "bpaid",
     .columns = kSettlementColumns},
    {.codes = "\xB0\xAF\xDD\xE6", .heads = kSettlementHeads, .source = "tbpaid", .columns = kSettlementColumns},
    {.codes = "\xB2",
     .heads = {{{0, "Cost centre"}, {40, "Amount"}, {54, "Quantity"}}},
     .source = "tbpaid2",
     .columns = {{{0, "BBN0", S::Account}, {40, "TAT", S::Amount, 13, 2}, {54, "BTOT1", S::Amount, 8, 0}}}},
    {.codes = "\xC4",
     .heads = {{{0, "Date"}, {11, "A/c head"}, {44, "Voucher"}, {53, "Amount"}}},
     .source = "temptran",
     .columns = {{{0, "TDE", S::Date}, {11, "TCE", S::Account}, {44, "TVR"}, {53, "TAT", S::Amount, 13, 2}}}},
    {.codes = "\xDC",
     .heads = {{{0, "InvoiceNo"}, {10, "Date"}, {21, "Party"}, {50, "InvoiceAmt"}, {64, "Db-CrAmount"}}},
     .source = "btemp",
     .columns = {{{0, "BNK", S::Amount, 7, 0},
                  {10, "BDE", S::Date},
                  {21, "BSC", S::Account},
                  {50, "BTOT", S::Amount, 13, 2},
                  {64, "DB_CRAMT", S::Amount, 13, 2}}}},
    // Scheme credit notes of bills.
    {.codes = "\xA0",
     .heads = {{{0, "Bill Dt"}, {11, "Customer Name"}, {47, "Bill Amt."}}},
     .source = "cbtemp",
     .columns = {{{0, "BDE", S::Date}, {11, "BSC", S::Account}, {47, "BTOT", S::Amount, 13, 2}}}},
    {.codes = "\xAA",
     .heads = {{{0, "Scheme name"}, {30, "A/c head"}, {52, "Base Amt"}, {66, "Sch Base"}}},
     .source = "cbills",
     .columns =
         {{{0, "SCHN"}, {30, "SCHH", S::Account}, {52, "SCHB", S::Amount, 13, 2}, {66, "TVAL", S::Amount, 13, 2}}}},
    // Interest on bills and hundis.
    {.codes = "\xAB",
     .heads = {{{0, "Buyer's name"}, {36, "Voucher No"}, {48, "To be paid"}, {62, "Interest"}}},
     .source = "ihtemp",
     .columns = {{{0, "BSC", S::Account},
                  {36, "VNO", S::Amount, 7, 0},
                  {48, "BTOT", S::Amount, 13, 2},
                  {62, "ITOT", S::Amount, 13, 2}}}},
    {.codes = "\xAD",
     .heads = {{{0, "Bill no"}, {20, "Bill Amount"}, {32, "Paid Amount"}, {44, "To be paid"}}},
     .source = "ibtemp0",
     .columns = {{{0, "BNO"},
                  {20, "BTOT", S::Amount, 11, 2},
                  {32, "BAMT", S::Amount, 11, 2},
                  {44, "ITOT", S::Amount, 11, 2}}}},
    {.codes = "\xAE",
     .heads = {{{0, "Paid Amt."}, {14, "Pmt Date"}, {25, "Days"}, {31, "D-Y"}}},
     .source = "ibills0",
     .columns = {{{0, "PAID", S::Amount, 13, 2},
                  {14, "DPAY", S::Date},
                  {25, "PDY", S::Amount, 4, 0},
                  {31, "YDAYS", S::Amount, 3, 0}}}},
    {.codes = "\xA5",
     .heads = {{{0, "Voucher"}, {13, "Due Date"}, {24, "Rate"}}},
     .source = "duehundi",
     .columns = {{{0, "TVRN"}, {13, "DUEDT", S::Date}, {24, "IRATE", S::Amount, 6, 2}}}},
    // Stock vouchers and their entries.
    {.codes = "kq",
     .heads = {{{0, "Date"}, {11, "Product"}, {47, "Qty"}, {60, "Rate"}, {71, "Amount"}}},
     .source = "godown",
     .columns = {{{0, "GDE", S::Date},
                  {11, "GPC", S::Item},
                  {47, "GQY", S::Amount, 12, 3},
                  {60, "GPE", S::Amount, 10, 2},
                  {71, "RATIO", S::Amount, 8, 2}}}},
    {.codes = "x",
     .heads = {{{0, "Product"}, {36, "Stock head"}, {66, "Quantity"}}},
     .source = "godown",
     .columns = {{{0, "GPC", S::Item}, {36, "GSH", S::Account}, {66, "GQY", S::Amount, 12, 3}}}},
    {.codes = "hL",
     .heads = {{{0, "Stock A/c"}, {36, "Unit Qty"}, {49, "Rate/Unit"}}},
     .source = "godown",
     .columns = {{{0, "GSH", S::Account}, {36, "GQY", S::Amount, 12, 3}, {49, "GPE", S::Amount, 12, 2}}}},
    {.codes = "\xA6",
     .heads = {{{0, "Product"}, {36, "Qty in Qu"}, {49, "Date"}}},
     .source = "godown",
     .columns = {{{0, "GPC", S::Item}, {36, "BQY1", S::Amount, 12, 3}, {49, "GDE", S::Date}}}},
    // The stock ledger by month, by date and by entry.
    {.codes = "Z", .line = stockMonthLine, .heads = kStockBalanceHeads, .source = "stock2"},
    {.codes = "z", .line = stockDayLine, .heads = kStockBalanceHeads, .source = "stock1"},
    {.codes = "Y", .line = stockEntryLine, .heads = kStockBalanceHeads, .source = "vcash"},
    {.codes = "\xA7",
     .heads = {{{0, "Product"}, {31, "Quantity"}, {44, "Rate"}, {57, "Bulk Qty"}, {67, "Amount"}}},
     .source = "cstock",
     .columns = {{{0, "IIC", S::Item},
                  {31, "QTY", S::Amount, 12, 3},
                  {44, "RATE", S::Amount, 12, 4},
                  {57, "BQTY", S::Amount, 9, 3},
                  {67, "AMT", S::Amount, 12, 2}}}},
};

}  // namespace

// The table is published under its shared type, so the browser can look codes up without reaching
// into this unit.
const ViewCodeTable kAccountsViewCodes = kCodesViewcodes;

}  // namespace kx
