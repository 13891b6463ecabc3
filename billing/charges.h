// Bottom charges and tax heads of the bill being edited: the line amounts and old-style line
// taxes (ECALC1), the GST rows rebuilt from the goods accounts' tax heads (OTHR1B), every bottom
// row computed line by line from its definition (KOTHR1X), the final round-off and reverse-charge
// rows of purchases (FINALRO), the predefined charges (PFIXCALC), head applicability (BTMSELECT)
// and the checks on leaving the bottom rows. The bill's lines are the work table tbill, its
// bottom rows the work table nara3 (see masters/chargeheads.h), both open in the table set.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "masters/chargeheads.h"
#include "runtime/vars/memvar.h"

namespace kx {

// What KOTHR1X leaves besides the rows and lines it writes.
struct BottomTotals {
    double lines = 0;               // the lines' amounts with their old-style taxes (T_AMT)
    double invoice = 0;             // the invoice amount (INV_AMT)
    double gst = 0;                 // the GST rows of groups 0, 1, 2, 3 and 5
    std::map<char, double> heads;   // each head letter's amount
    std::map<char, double> groups;  // each GST group's amount
    // The party's cumulative amount of each head kept with cumulative figures (by head or by its
    // group): its saved bills from the head's start date to the bill date, with this bill.
    std::map<char, double> cumulative;
    // Why the bill's figures were not written ("Figure too large for P_AMT: nothing saved"): a
    // figure its work rows cannot hold. Empty when every figure was written.
    std::string refusal;
};

// While one lives, the working out of the bill in hand reads each goods or tax account, charging
// head and item bulk factor it needs once, not once a line, row or pass: the masters as they
// stood at the first read. For one bill's working out, between which no master is written; the
// first one made holds the reads until it ends.
class BillLookups {
public:
    BillLookups();
    ~BillLookups();
    BillLookups(const BillLookups&) = delete;
    BillLookups& operator=(const BillLookups&) = delete;

private:
    bool outer_;
};

// The party's total of a head kept with cumulative figures (cash1 kind "8" sales, "6" purchase):
// code is the side letter + head letter, or "v" + group letter; from and to are "yyyymmdd" (from
// blank: since the first).
double partyHeadTotal(char side, std::string_view party, std::string_view code, std::string_view from,
                      std::string_view to);

// The side letter of the bottom rows of a bill prefix: "2" for purchase ("x", "b"), "w" for
// "z", else "3".
char bottomSide(std::string_view cch);

// Appends head h's row to the bill bbn of the selected nara3 from its definition, item-wise
// (for the lines that list its letter) or for all lines.
void appendHeadRow(const ChargeHead& h, const std::string& bbn, bool itemWise = true);

// The amount of a bill line: round(quantity x rate x days, 2) less the discount of kind "0"/blank
// (that percent), "1" (the amount), "2" (quantity x discount) or "3" (quantity x bulk factor x
// discount), rounded to 2 decimals. days is the number of days of a rent-by-days business, else 1.
double lineAmount(double qty, double rate, double disc, char kind, double bulk, double days = 1);

// BILLCALC: each line of the bill in hand (tbill rows of SBBN) gets its amount BAT again by
// lineAmount (the item's bulk factor, the days of a rent business); returns their sum.
double BILLCALC();

// ECALC1: line amounts (quantity x rate less the discount by kind), the old-style line taxes,
// and the spread of the rows included in the lines (total flag not "0") of the bill CCH + SBBN.
void ECALC1();
// OTHR1B: rebuilds the GST rows of the bill from its lines' goods accounts. Returns false when a
// line's goods account keeps no tax heads or a head is undefined (each reported, the rest built).
// The rows come after every other row of the table, in the order of their letters; rows that
// already end the table so are kept where they are, not deleted and appended again.
// figuresFollow: the rows' computation (computeBottomRows) runs next and writes their figures,
// so a kept row's old figures do not matter.
bool OTHR1B(std::string_view billKey, std::string_view side, bool figuresFollow = false);
// KOTHR1X: computes every bottom row of the bill (CCH + billKey) line by line and per row, writes
// the lines' GST fields and the rows' amounts, and sets INV_AMT.
BottomTotals computeBottomRows(std::string_view cch, std::string_view billKey);
// PNCALC1: the purchase costing of the lines of the bill x + SBBN from its bottom rows: net cost,
// amounts, VAT, excise, cesses, duty, import and the charges kept out of the total.
void PNCALC1();
// BFAMT (cch, bill key): the tax-form amount of the bill (rows marked AFORM "Y"; for purchase also total flag "1").
double BFAMT(std::string_view cch, std::string_view billKey);
// FINALRO: key "4" adds or replaces the final round-off row, "5" the reverse-charge row, of the
// purchase bill billKey; inv is the invoice amount, gst the GST amount (for "5").
void FINALRO(double inv, std::string_view key, std::string_view billKey, double gst = 0);
// PBOTT: T_AMT, the total of the bill's line amounts, and TREC, the line count.
void PBOTT(std::string_view side);
// BTMSELECT: an item-wise head that every line lists, or a letter "p" head, becomes a head of all
// lines and its letter leaves the lines' BHEAD; an item-wise head that no line lists is removed.
void BTMSELECT(std::string_view lineAlias);
// PFIXCALC: the predefined charges (fixchrg) of the side ("3" sales, "2" purchase, "w" other),
// series and party become bottom rows and mark the lines they apply to. Returns the letters.
std::string PFIXCALC(std::string_view side, std::string_view series, std::string_view party);
// KOTHR1Y: the bottom-row screen of the bill cch + billKey on side sideLetter; rebuild: the GST
// rows are built anew first.
void KOTHR1Y(std::string_view cch, std::string_view billKey, std::string_view sideLetter, std::string_view option = {},
             bool rebuild = true);
// One recalculation of the bill as the bottom-row screen runs it after every change: line
// amounts, rows, the reverse-charge row of a purchase under reverse charge, the adjustment rows.
BottomTotals recalculateBill(std::string_view cch, std::string_view billKey);
// Whether a recalculation of the bill can change on a second pass: a sales row included in the
// lines' amounts (its amount feeds the lines, which feed the rows), or a head settled in another
// account (taken back out of the invoice after the rows).
bool rowsFeedLines(std::string_view cch, std::string_view billKey);
// Business "i" (transport): the adjusting and cash rows "q" and "r" leave the bill and every other
// row takes the bill's truck (TRUCK) and driver (ADJCODE); with report, undefined "q" or "r" heads
// are reported.
void transportBottomRows(std::string_view cch, std::string_view billKey, bool report = true);
// The checks on leaving the bottom rows: false when the operator answered anything but "S" to
// one of them (back to the screen).
bool leavingChecksPass(std::string_view cch, std::string_view billKey);

namespace rs {

// Bill totals kept for the bottom-row screen and the saving (made at run time).
inline const xb::Var T_AMT{"T_AMT"}, TREC{"TREC"}, MREVERSE{"MREVERSE"}, NIIC{"NIIC"};
inline constexpr std::string_view kChargesWorkVars[] = {"T_AMT", "TREC", "MREVERSE", "NIIC"};
// The highest line number of the bill (declared with the bill's variables by the table sets).
inline const xb::Var B_ENT{"B_ENT"};
// The bill's TCS and TDS heads and the figures their rows give (declared at start-up).
inline const xb::Var MTCSHEAD{"MTCSHEAD"}, MTDSHEAD{"MTDSHEAD"}, MTCSRATE{"MTCSRATE"}, MTCSAMT{"MTCSAMT"},
    MTDSRATE{"MTDSRATE"}, MTDSAMT{"MTDSAMT"};
// "0": the TDS is not on the purchase invoice (taken back by a row "2p").
inline const xb::Var MTDSINV{"MTDSINV"};

}  // namespace rs

}  // namespace kx
