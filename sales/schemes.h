// Schemes on bill lines: the scheme table of a party (its own rows, else its area's, else the
// all-dealers rows "C0000"), the rows of a table valid on a date, and HIKE1, which applies the
// invoice-mode rows of the bill's party to the lines of the bill being entered.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

// One scheme row as bills read it (the fields of the scheme table; items: the scheme0 items whose
// lines count towards the row's minimum).
struct SchemeRow {
    std::string sigf, sigc, sst, sre1, figc, fbase, sah, san, smv1, iin, svy, svy0, mincal, per1, per2;
    double sre = 0, smv = 0, lsre = 0, spp = 0, ent = 0;
    std::set<std::string> items;
};

// The scope code of the scheme table of party on side ("0" sales, "1" purchase): the party when
// it has rows, else its area (master CA3) when that has rows, else "C0000" when that has rows;
// "" when none has. Needs the tables scheme and master open (any order; both are put back).
std::string schemeScope(std::string_view side, std::string_view party);

// Every row of side + scope as stored, in the table's order, with its minimum items.
std::vector<SchemeRow> scopeRows(std::string_view side, std::string_view scope);

// The rows of side + scope in effect on date ("yyyymmdd") whose mode is mode ("1" invoices, "0"
// credit notes) and whose rate is not 0, with their minimum items (scheme0). Rows with a higher
// minimum come first.
std::vector<SchemeRow> schemeRows(std::string_view side, std::string_view scope, std::string_view date,
                                  std::string_view mode);

// True when the firm keeps a sale-side row in invoice mode (the scheme question is asked).
bool invoiceSchemesKept();

// HIKE1: the invoice-mode scheme rows of the bill's party (MBSC, on MBDE) applied to each line of
// the bill (tbill of SBBN), then the bill recalculated (ECALC1).
void HIKE1();

// On finishing the lines of a firm that keeps invoice-mode schemes: "Press <Y> to activate scheme
// table", and Y applies them (HIKE1).
void askSchemes();

// One scheme line a bill earns from credit-note rows: kind "A" on an item line, "P" on a payment,
// "C" on the bill total; a payment line also names its days, date and voucher and the row's rates.
struct SchemeCredit {
    std::string kind, name, sst, account;
    double rate = 0, base = 0, amount = 0, qty = 0, bulk = 0, measured = 0, freeDays = 0;
    double days = 0, rowRate = 0, lessPerDay = 0;
    std::string paidOn, voucher, entry;
};
// A line of a saved bill as the credit-note rows read it (bulk: quantity x the item's IGP6, 0
// counting 1), and a settlement of the bill (its date "yyyymmdd", the paying voucher and line).
struct CreditedLine {
    std::string item;
    double qty = 0, rate = 0, bat = 0, bulk = 0;
};
struct CreditPayment {
    std::string date, voucher, entry;
    double amount = 0;
};

// The scheme lines of a bill of side (party, date, total, lines, settlements in date order) from
// the party's credit-note rows (its own, else its area's, else the all-dealers rows): the item
// pass, the payment pass and the bill pass. period gives the lines of the side's bills dated
// from..to, for rows whose minimum is measured over a period. Needs scheme, scheme0, master and
// product open.
std::vector<SchemeCredit> schemeCredits(
    std::string_view side, const std::string& party, const std::string& date, double total,
    const std::vector<CreditedLine>& lines, const std::vector<CreditPayment>& payments,
    const std::function<std::vector<CreditedLine>(const std::string& from, const std::string& to)>& period);

// The rate of a payment row for a payment days after the bill: SRE less LSRE for each day beyond
// the row's minimum days (SMV when measured in days, SMV1 "4"), never below 0.
double paymentRate(const SchemeRow& row, double days);

// The scheme lines of the saved bill bbn of side ("0" sale: its lines in bills, its settlements of
// kind "A"; "1" purchase: pbills, kind "B") of party dated date with total total (schemeCredits).
// Opens the firm tables it reads when they are not open.
std::vector<SchemeCredit> billSchemeCredits(std::string_view side, const std::string& party, const std::string& date,
                                            const std::string& bbn, double total);

// Writes c as a scheme line of bill bbn into the current record of the current area (a row of
// cbills or tcbills).
void putSchemeCredit(const std::string& bbn, const SchemeCredit& c);

// The scheme lines the saved purchase bill bbn (its pbtemp row) earns from the purchase side's
// credit-note rows; opens the firm tables it reads when they are not open.
std::vector<SchemeCredit> purchaseCredits(const std::string& bbn);

// HIKE1E (party, bill date, bill key, total; by reference): the scheme lines the purchase bill of
// the current pbtemp row earns, written into the work table tcbills (emptied first); total becomes
// the sum of their amounts. Opens the firm tables it reads when they are not open.
void HIKE1E(std::string& party, std::string& date, std::string& bbn, double& total);

extern const xb::ProcTable kSchemeLineProcs;

}  // namespace kx
