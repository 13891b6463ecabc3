// The line procedures of the sales bill grid: the item defaults and prices of a line (KITEM), the
// line amount by discount kind, the old-style line tax (SALETAX), the GST goods head and HSN check
// (GST_HSN), the stock check (STOCKCH), the master rate update (MASTRATE), stored area formulas
// (CALCEXPR), the line entry through its fields and the finishing check of the lines. The line
// being entered lives in the run-state variables M + field of tbill (MBIC, MBGC, MBTC, MBPE...).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "masters/areas_kit.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"

namespace kx {

struct ViewCall;

// The line being entered: "M" + the fields of tbill that the line procedures read and write.
namespace line {
inline const xb::Var MBIC{"MBIC"}, MBIN{"MBIN"}, MBOD1{"MBOD1"}, MBGC{"MBGC"}, MBTC{"MBTC"}, MBTC1{"MBTC1"},
    MBOD{"MBOD"}, MBIL{"MBIL"}, MBPE{"MBPE"}, MBSD{"MBSD"}, MBSD1{"MBSD1"}, MBQY{"MBQY"}, MBQY1{"MBQY1"},
    MBQY2{"MBQY2"}, MBAT{"MBAT"}, MBAX{"MBAX"}, MBAX1{"MBAX1"}, MBED{"MBED"}, MMRP{"MMRP"}, MBBH{"MBBH"},
    MBBH1{"MBBH1"}, MSIZERULE{"MSIZERULE"}, MBGQ{"MBGQ"}, MPTYPE{"MPTYPE"}, MWARRANTY{"MWARRANTY"}, MOREC1{"MOREC1"},
    MKOT{"MKOT"}, MFREE{"MFREE"}, MFREE1{"MFREE1"}, MSUPL{"MSUPL"}, MEPRATE{"MEPRATE"}, MEXQT{"MEXQT"}, MBBH3{"MBBH3"},
    MERATE{"MERATE"}, MCLRRATE{"MCLRRATE"}, MFATRATE{"MFATRATE"};
}  // namespace line

// The screen option n (1 to 96) of the series configuration B that the driver reads from the code
// book; 0 when not set.
double screenOption(int n);
// Fills B (the 96 option digits) and BN from the configuration row "jjs0" + series of the
// customer table (letters in lower case; a digit is the character 140 places above it): digits 1
// to 80 from CA1, CA2 and CGM, the rest and those of a series without a row read 0.
// book: the configuration rows' prefix, "jjs0" for sales and "jjp0" for purchases.
void loadScreenOptions(std::string_view series, std::string_view book = "jjs0");

// The bill date MBDE as "yyyymmdd" (a date or a text variable).
std::string billDate();

// What the line procedures read of a party (master).
struct PartyFacts {
    bool found = false;
    std::string code, name, pvat, priceType, hold, terms, tcsHead, tdsHead, state;
    double rateFactor = 0;  // MTR: the party's rate in percent over the price
    double limit = 0;       // credit limit
    double creditDays = 0;  // ODDAYS
    double balance = 0;     // MCB
    bool itemDiscount = false;
};
PartyFacts partyFacts(std::string_view party);
// A tax class of an inter-state party (PVAT in "15ABCDE").
bool interStateClass(std::string_view pvat);

// What the line procedures read of an item (product).
struct ItemFacts {
    bool found = false;
    uint32_t rec = 0;
    std::string code, name, groups, saleInter, saleLocal, rateUnit, hsn, unit;
    double prices[4] = {0, 0, 0, 0};  // IPE1, IPE1A, IPE3, IPE2
    double mrp = 0, discount = 0;
    int rateDec = 0;
    // Units: the second (UT2, NT2 stock units each) and the sales third unit (UT3, HSFR), the
    // quantity decimals, and the check-out rule of rooms (CHKUNIT, CHKTIME hour).
    std::string second, third, checkUnit;
    double secondFactor = 0, thirdFactor = 0;
    int qtyDec = 0, checkHour = 0;
};
ItemFacts itemFacts(std::string_view item);
// The item price field of a party's price type: "1" IPE1A, "2" IPE3, "3" IPE2, "5" MRP, else IPE1.
std::string priceField(std::string_view priceType);

// The old-style tax heads of a line on goods head goods: the tax head (CA2 1-5), the second head,
// the form letter (CA2 6) and form percent (CA2 7-11). On a GST bill a goods head of TAXSYSTEM
// "1" gives no heads: its GST lives in the bottom rows.
struct LineTaxHeads {
    std::string head, second, form;
    double formPct = 0;
};
LineTaxHeads lineTaxHeads(std::string_view goods, bool gstBill);
// Godowns are kept (edition "W", variants MVLX "I"/"H", MVLX1 "c", or the firm's I_GOD "Y").
bool godownsKept();
// A godown (area1 code of kind "D"): its name and default supplier; false when there is none.
bool godownFacts(std::string_view code, std::string& name, std::string& supplier);
// The godown's rate of item from drate (kind "2") x (1 + the party's rate / 100); false when none.
bool godownRate(std::string_view godown, std::string_view item, std::string_view party, std::string_view date,
                double& rate);
// Master prices may be changed from a line: the rate right Z_RATE and the item-master right Z_ITM.
bool mayChangeMasterPrices();

// The line amount by discount kind is lineAmount of billing/charges.h, which the bill's
// recalculation uses too.
// AITEMCALC: the amount and the old-style taxes of the current line variables (MBAT, MBAX, MBAX1).
void AITEMCALC();

// KITEM: the defaults of the item MBIC for the bill's party MBSC and date MBDE: name, class and
// groups, goods head, rate by the party's price type, special rates, discount and the line's tax
// heads (none on a GST bill whose goods head keeps a GST list).
void KITEM();
// The rate of item for party on date (price type x (1 + PMTR/100), then the special rate of drate
// for the weekday or every day); the current areas are kept.
double itemRateFor(std::string_view item, std::string_view party, std::string_view date);
// The goods head of item for party: the series' item head when HEADFLG says so, else IGSTSALE for
// an inter-state party, SGSTSALE otherwise.
std::string goodsHeadFor(std::string_view item, std::string_view party);

// SALETAX: the old-style taxes of the current line (MBAX, MBAX1) from its tax heads.
void SALETAX();
// GST_HSN: the HSN and GST goods-head check of a line; kind "1" sale, "2" purchase. False when the
// operator left it with Esc.
bool GST_HSN(std::string_view hsn, std::string& goodsHead, std::string_view kind);
// The stock of item at the bill date: with godowns kept, its godown rows of that godown whose
// goods account feeds the same stock head as goodsHead; otherwise its totals of the heads feeding
// that stock head.
double lineStock(std::string_view item, std::string_view godown, std::string_view goodsHead);
// STOCKCH: true when qty exceeds lineStock. The other lines of this bill in tbill (all but the
// record exceptLine) that take the same item from the same godown and head count as taken (their
// quantity and free units, saleStockQuantity); a bill opened for change gets its saved lines back.
bool STOCKCH(std::string_view item, double qty, std::string_view godown, std::string_view goodsHead,
             uint32_t exceptLine = 0);
// MASTRATE: offers to write the line's rate into the item's price of the party's price type; only
// for users holding both the rate right and the item-master right Z_ITM. True when written.
bool MASTRATE();
// True when the rate, as the master would take it, differs from the price the item's master holds
// for the party's price type (the line's item, the bill's party).
bool rateDiffersFromMaster(double rate);
// CALCEXPR: the stored formula of the area code (its three name fields joined), compiled as stored
// text with parameters i_0 to i_3, rounded to 2 decimals. "#0000", blank and "**" give 0; a
// formula that fails gives 0 and a message naming the code on row 23.
double CALCEXPR(std::string_view code, double i0 = 0, double i1 = 0, double i2 = 0, double i3 = 0);

// The godown of the line being entered (MBED), asked where godowns are kept and passed over
// otherwise; an unknown code is refused. With saleRates (the sales grid) a new line (fresh) or one
// moved to another godown takes the godown's rate, and an empty MSUPL the godown's supplier.
kit::Step lineGodown(bool saleRates, bool fresh);

// The last question of a line's entry: the line's amount and taxes (AITEMCALC), then whether its
// figures fit the work lines and the bill's lines total with it fits the bill's total. A line that
// cannot be stored is refused on row 23 ("Figure too large for BAT: nothing saved") and the
// entry goes back to the question before; nothing is written.
kit::Step lineFits(uint32_t rec);

// The line entry of the grid through its fields for the line at record rec of tbill (0: a new
// line). True when the line was written; false when it was left or cancelled.
bool KLINE(uint32_t rec);
// The grid's starting bar (and top record) for count lines: where the last line entered sent it
// ("New Entry", "This Item", "Next Item"), else on the last line as always. Taken once. The grid's
// table (tbill) is selected and stands on the grid's top record.
void placeGridBar(ViewCall& c, int count);
// The line variables (line::M...) from the tbill record rec, or empty for rec 0; written back to
// tbill (rec 0 appends a new line of the bill SBBN; the record written is returned); the tbill
// record rec removed with its lot rows.
void loadLine(uint32_t rec);
uint32_t storeLine(uint32_t rec);
void dropLine(uint32_t rec);
// The M.R.P. of the line being typed, asked at row when the line or its item has one ("Enter M.R.P.
// of unit qty"); a changed M.R.P. may be written to the item ("MRP changed :<Y>=if you wish to
// update master").
kit::Step lineMrp(int row);
// PTABLE: the price table the bill's new lines take their rates from, picked among "Price List-1",
// "Price List-2", "List Price ", "Cost Price ", "Last price" and "M.R.P." (PPRIT: the price type
// digit "0" to "5", in place of the party's until the bill is left). False when left with Esc.
bool PTABLE();
// ADISC: one discount percent typed for every line of the bill in hand: each line takes it with
// kind "0" (percent) and its amount and taxes computed again. False when left with Esc.
bool ADISC();
// The tbill records of the bill in hand (SBBN), in record order.
std::vector<uint32_t> billLines();
// AUTOITEM: the by-products of the bill's single impure item (bprod rows "a" + item of kind "1")
// become lines with form letter "Z": the line's particulars hold its purity in percent, and each
// by-product takes gross quantity x purity / 100, or one unit at the rate of the row's stored
// formula of the gross quantity and the purity. False (with its message) when the bill has not
// exactly one line, no purity or no by-product.
bool AUTOITEM();
// IVIEW: the history of the line's item (MBIC) for the bill's party (MBSC) in the viewer: its lines
// of this year and, when the firm's previous year is linked (O_DI), of that year. "No entry
// found:" + the item's name when there is none. F4 at the line's quantity calls it.
bool IVIEW();
// The records of the table alias marked in the pick list of WIND code (vcash2 open, its marks
// kept), in the list's order; the list comes back while "A" (all) is asked; false on Esc.
bool pickMarked(std::string_view alias, std::string_view code, std::vector<uint32_t>& picked);
// The items marked in the item pick list (code "5"), in the list's order; false when it was left
// with Esc.
bool pickItems(std::vector<std::string>& items);
// A line of item added to the bill in hand by a pick: the item's defaults (defaults when given, as
// a purchase's; else KITEM), the quantity qty, then what adjust sets, its amount; the field
// refField of tbill takes ref. A lot item's line names its lots: it is left to the line entry with
// a message. True when the line was added.
bool addPickedLine(const std::string& item, double qty, const char* refField, const std::string& ref,
                   const std::function<void(const ItemFacts&)>& adjust, const std::function<void()>& defaults = {});
// I_WIND: several items picked from the item list become lines of the bill in hand, a sale's or
// (CCH "x") a purchase's, with the common answers of NORD0: quantity, rate (0: each item's own),
// discount (-1: each item's general discount) with its base and whether it is shown separately or
// taken into the rate, the goods account and the godown (blank: each line's own); the lines are
// marked CREF "A". Lot items are left to the line entry. True when lines were added.
bool I_WIND();
// SPLGITEM: the items of the special group (bprod rows "d" + group) become lines of the bill in
// hand with their quantity in the group (0: one) and their default rate; CHREF = the next sequence
// digit of the bill + the group. Lot items are left to the line entry. True when lines were added.
bool SPLGITEM(std::string_view group);
// SPL_WIND: a special group (area1 kind "W") asked by code or name, then SPLGITEM. False on Esc.
bool SPL_WIND();
// The finishing check of the lines: a zero-price line asks "Zero price item ,Press <Y> to accept
// anyway". True when the lines may be finished.
bool linesFinishCheck();

// Procedures of lines.cpp by name.
// The next line number of the bill being entered (SBBN in tbill), three zero-filled digits.
std::string nextLineEntry();

extern const xb::ProcTable kLinesProcs;

}  // namespace kx
