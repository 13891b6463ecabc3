// GST tax heads of goods heads, tax amounts and bases of bill lines, item goods heads, GSTIN
// checks and the TCS rows of a bill; stored formulas, list filters and selection checks; balances,
// pending bills and cash checks. Every routine is registered under its name (registerCoreProcs).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace xb {
class Args;
}

namespace kx {

// One tax head of a goods head as the account master holds it.
struct TaxHead {
    std::string code;
    double rate = 0;   // MTR
    char kind = ' ';   // TAXV
    double abate = 0;  // MTR2
    char part = ' ';   // GSTHEAD
};

// GST amounts of a line by the group of their tax heads (master GSTHEAD).
struct GstAmounts {
    double igst = 0, cgst = 0, sgst = 0, cess = 0, qtyCess = 0;
    // Adds tax under the GST group part: "0" IGST, "1" SGST, "2" CGST, "3" cess by quantity,
    // "5" cess by percent; other groups are no GST of the line.
    void add(char part, double tax);
};
// The GST rates of a goods head by the group of its tax heads (master GSTHEAD): "0" integrated,
// "2" central, "1" state, "5" cess by percent, "3" cess by quantity. The e-way bill's rate text and
// the bill printer's rates of a line read them here.
struct GstRates {
    double integrated = 0, central = 0, state = 0, cessPct = 0, cessUnit = 0;
};
GstRates gstRates(std::string_view goodsHead, std::string_view table = {});
// The GST group (GSTHEAD) of a tax head in master, ' ' when it has none.
char gstPartOf(std::string_view head);

// The tax heads of a goods head, looked up in table (an alias; "" is master).
std::vector<TaxHead> taxHeads(std::string_view goodsHead, std::string_view table = {});
// Tax of one head on an amount, rounded to two decimals.
double headTax(const TaxHead& h, double amount, double extra, double qty);

// --- GST tax-head routines ---------------------------------------------------------------------
std::vector<std::string> GETGSTHEAD(std::string_view goodsHead);
std::string GETTAXTYPE(std::string_view head, std::string_view table = {});
double GETTAXRATE(std::string_view goodsHead, std::string_view table = {});
double GETDIFRATE(std::string_view goodsHead, std::string_view table = {});
// {GST rate, cess percent, cess per unit}
void GETTAXALL(std::string_view goodsHead, std::string_view table, double& gst, double& cessPct, double& cessUnit);
// Central, state, integrated and cess rates joined by "+" (at most 25 characters).
std::string EWAYTAX(std::string_view goodsHead, std::string_view table = {});
std::string GETTAXSTR(std::string_view goodsHead, std::string_view table = {});
double GETTAXAMT(std::string_view goodsHead, double amount, double qty, double extra);
double GETTAXAMT0(std::string_view table, uint32_t recno = 0);
double CALCGSTTAX(std::string_view table, std::string_view taxHead);
double CALCGSTAMT(std::string_view table, std::string_view taxHead);
std::string GETIGSTHD(std::string_view goodsHead);
std::string GETGOODSHD(std::string_view head);
std::string GETGDSGRP(std::string_view head);
std::string GETTAXGRP(std::string_view goodsHead);
// The HSN code text ("NONE" when the item has none) and its description.
std::string GETHSNCODE(std::string_view item, std::string* description = nullptr);
std::string GETUQC(std::string_view item, std::string& unit, double& factor, int start = 0);
std::string ITEMSALEHD(std::string_view item, std::string_view supply, std::string_view docType);
std::string ITEMPURHD(std::string_view item, std::string_view supply);
// The message of a refused GSTIN ("" when valid); shown in a box unless quiet.
bool VALIDGST(std::string_view gstin, std::string_view state, bool quiet = false, std::string* why = nullptr);
double GETDBCRAMT(std::string_view noteType, std::string_view invoice, bool update);
void SETDBCRFLG(std::string_view noteType, std::string& invoice, bool remove);
bool ADD50FLAG();

// --- stored formulas, entry-type filter and value checks ---------------------------------------
// The text of the formula stored under key in area ("" when none).
std::string formulaText(std::string_view key);
double CALC_EXPR(std::string_view item, double i0, double i1, double i2, double i4);
double PROD_EXPR(std::string_view product, std::string_view raw, double i0, double i1, double i2);
void F11();
// True when every character of the trimmed answer is "0", "1" or "2".
bool entryTypesValid(std::string_view answer);
void FLTR(std::string_view mode, std::string_view billsFlag);
bool SETFILTER(std::string_view filter);
bool CHKVAL(const std::vector<std::string>& values);
void CHKPIC(double value, std::string& picture, int width, int& dec);
long PRN_REM(std::string_view dosFile);

// --- pending bills, balances and cash checks ----------------------------------------------------
double BALS(std::string_view account, std::string_view date = {});
// The stock of an item on a date ("yyyymmdd"; "" every total) from its day and month totals of
// kinds "0" (bills, by goods account) and "1" (stock vouchers, by stock head): quantities in less
// quantities out. The totals tables are opened when they are not. takesHead, when given, keeps
// only the totals of the goods accounts and stock heads it accepts.
double itemStock(std::string_view item, std::string_view date = {},
                 const std::function<bool(const std::string&)>& takesHead = {});
// CRAT less the split amounts (ACRAT1, ACRAT2) of the entry kinds "1" and "2" that the run state's
// REFLAG holds, minus DRAT likewise (ADRAT1, ADRAT2), of the totals row the selected table stands
// on; credit and debit are given back apart when asked. Every balance from the totals reads it.
double totalsRowNet(double* credit = nullptr, double* debit = nullptr);
double PENDBILL(std::string_view key, bool opening);
double OPEND(std::string_view key);
void PENDCALC(std::string_view party, double& closing, double& opening, double& openPend, double& closePend);
double GETBILLBAL(std::string_view key, std::string_view billCode, std::string& status);
void CASHRECP(std::string_view account, double& total);
void TOTALSALE(std::string_view account, double& total);
void TOTALPURCH(std::string_view account, double& total);
// The cash total from which CASHTRAN asks for the PAN unless the firm sets its own (MFI_CASHL).
inline constexpr double kDefaultCashLimit = 200000;
// The firm's cash-receipt limit: MFI_CASHL when above 0, else kDefaultCashLimit.
double cashReceiptLimit();
// Asks for the party's PAN when its cash total reaches the firm's cash-receipt limit.
void CASHTRAN(std::string_view account, double cashTotal, bool& proceed);
// The order number whose key is keyExpr (lower case compared); 0 and a box (unless quiet) when none.
int GETORDER(std::string_view keyExpr, bool quiet = false);

}  // namespace kx
