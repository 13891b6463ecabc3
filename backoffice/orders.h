// Enquiries, quotations and orders: the five order tables (one row per item line, the header
// repeated on each), the texts of an entry in nara1, new keys and numbers taken under the order
// table's lock when an entry is saved, removal of lines and entries, the executed flag, and the
// orderable quantity of purchase orders. EDPRG1 is the menu procedure.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/vars/procs.h"
#include "sales/pickup.h"

namespace kx {

namespace body {
class Frame;
}

// One kind of document (PCH1 1 to 5).
struct OrderKind {
    int pch1 = 0;
    const char* table = "";   // the firm table, also its alias
    char letter = ' ';        // first character of the entry key
    const char* zprg = "";    // ZPRG of the kind
    const char* title = "";   // the list's title
    const char* suffix = "";  // suffix of the index files
    const char* menu = "";    // the text of the kind menu
};
// The kind of PCH1 (1 customer enquiries ... 5 purchase orders); null outside 1 to 5.
const OrderKind* orderKind(int pch1);

// The "@" variant (MVLX1 "@") keeps order terms and specification lines for kinds 1, 3 and 4.
bool specificationVariant(int pch1);
// At most this many item lines in an entry of the "@" variant.
constexpr int kVariantLines = 7;
// The nara1 code of specification line i (1 to 10) of the item line at position line (1 to 7):
// i + 20 + 10 x line in two characters, 100 written "A0".
std::string specificationCode(int line, int i);

// Opens (for its life) the firm tables an entry of the kind works on that are not open: the kind's
// order table with its five indexes (seven in edition K, which numbers in orders 6 and 7), nara1, master, product,
// sysfirm, area1 and stock1, and for purchase orders the customer orders too. ok() tells whether all opened.
class OrderTables {
public:
    explicit OrderTables(const OrderKind& kind);
    ~OrderTables();
    OrderTables(const OrderTables&) = delete;
    OrderTables& operator=(const OrderTables&) = delete;
    bool ok() const { return ok_; }

private:
    std::vector<int> opened_;
    bool ok_ = true;
};

// One item line of an entry.
struct OrderEntryLine {
    std::string item, account, discountBase = "0", rateBase = "0";
    double qty = 0, executed = 0, rate = 0, discount = 0;
    std::string start, last, link;  // OED1, OED2 ("yyyymmdd"), OREC2
    std::string serial;             // OSN
    double quotationSerial = 0;     // OSN1
    std::string extra;              // DIM1-DIM4 joined (28 characters)
    double days = 0;                // DAYS: hire firms, the days the items are given
    double pieces = 0, length = 0;  // PCS, LENG: "@" variant
    // OCOMM, OCOMM1 ("0" percent, "1" per quantity), OCOMM2 ("0" base value, "1" amount with excise,
    // "2" amount with tax): the agent's commission of a customer order through an agent ("@").
    double commission = 0;
    std::string commissionBase = "0", commissionOn = "0";
    std::string destination, consignee, supplier;
    double noQty = 0, poQty = 0, soQty = 0, coQty = 0;  // purchase orders from the orderable build
    std::string lineNo;                                 // OREC1, "001" upward
    std::array<std::string, 10> specs{};                // "@" specification lines
    // Quotations and customer orders: the raw-material formula and the despatch schedule of the
    // line (rawfile rows "A" and "B" under entry key + line number).
    std::vector<RawRow> formula, schedule;
};

// One entry: its header and lines, the texts by two-digit nara1 code.
struct OrderEntry {
    int pch1 = 4;
    std::string key;  // OEN: provisional for a new entry until it is saved
    std::string date, series = "A", party, agent, salesman, status;
    double number = 0;
    bool numberTyped = false;  // the operator typed the number: it is kept or refused, never moved
    std::string contract = "0", priceType = "0", inspection = "0", inspector, penalty = "0", payment = "0";
    double dueDays = 0, penaltyCeiling = 0;
    std::map<std::string, std::string> texts;
    std::vector<OrderEntryLine> lines;
    std::vector<std::string> moreSuppliers;  // an enquiry to several suppliers: the others
    std::vector<uint32_t> takenOrderRows;    // customer-order rows a purchase order took
};

// The refusal of a customer order's penalty formula (text line "24" of the variant), a stored
// expression over w01-w10 that must compile: "Invalid penalty formula"; "" when it compiles.
std::string penaltyFormulaRefusal(std::string_view formula);

// The key of the next new entry of the table (the last OEN + 1, "000001" in an empty table): the
// kind's letter + "0" + six digits. "" when the serials are used up. The table must be open.
std::string nextEntryKey(const OrderKind& kind);

// The refusal of an entry number: zero or less "Invalid voucher no.:"; "" otherwise.
std::string entryNumberRefusal(double number);
// The date ("yyyymmdd") of another entry of the kind holding series + number in the numbering
// period of date, "" when none does (except: the entry's own key).
std::string entryNumberUsedOn(const OrderKind& kind, std::string_view series, double number, std::string_view date,
                              std::string_view except = {});

// What a save did: the keys and numbers written (one entry, or one a supplier), and whether the
// number of the first moved from the one shown.
struct OrderSaved {
    std::vector<std::string> keys;
    std::vector<double> numbers;
    bool numberMoved = false;
    std::string why;  // the refusal when nothing was saved
};
// Saves the entry under the table lock of its order table: a new entry takes the next free key
// and, unless its number was typed, the next number of its series (the number saved is in the
// result); an existing one frees its old rows first. One row per line (FLG "1" while quantity is
// outstanding, quotations "0"), the texts, the specification lines of the variant, further
// suppliers of an enquiry under the following keys and numbers, the SUPLO marks of the
// customer-order rows a purchase order took, and for quotations and customer orders each line's
// raw-material rows in rawfile (those of lines no longer in the entry freed). entry.key and entry.number take what was
// saved.
OrderSaved saveOrderEntry(OrderEntry& entry, bool existing);

// Reads a saved entry (header from its first line, every line with the raw-material rows of
// quotations and customer orders, the texts); false when no live row has the key.
bool loadOrderEntry(const OrderKind& kind, const std::string& key, OrderEntry& entry);

// Removes the rows at recs (Y), or with whole every row of their entries and the entries' texts
// (X). Each row is freed (OEN "00000000") and deleted under the table lock, with its raw-material
// rows.
void removeOrderRows(const OrderKind& kind, const std::vector<uint32_t>& recs, bool whole);

// F9: the executed flag of the entry's rows: "0" (executed) when set, "1" when cleared.
void setExecuted(const OrderKind& kind, const std::string& key, bool executed);
// F10: clears SUPLO of the rows at recs.
void clearTakenMarks(const OrderKind& kind, const std::vector<uint32_t>& recs);

// Copies the text lines "02"-"15" (and "13"-"24" of the variant) for a new entry from the party's
// latest entry of the table, else from the table's last entry.
void copyLetterTexts(OrderEntry& entry);

// The default party of a publisher's purchase order (MVL0 "8"): the first five characters of the
// name of the stock group (IGP3, an area1 row) of the item of the first customer-order line not
// yet taken into a purchase order; "" when there is none.
std::string publisherParty();

// The account of a line for the party: the item's SGSTSALE (quotations, customer orders) or
// SGSTPURCH (other kinds), IGSTSALE/IGSTPURCH for a party of an inter-state tax class.
std::string orderLineAccount(int pch1, std::string_view item, std::string_view party);
// The item price field of the party's price type: blank or "0" IPE1, "1" IPE1A, "2" IPE3, else IPE2.
std::string orderPriceField(std::string_view party);
// The default rate of an item for the party's price type.
double orderLineRate(std::string_view item, std::string_view party);

// Client variant MVLX "L": the quantity of a line is asked "In" the name of
// the code-book row "9" + the first letter of the item's first unit, and its rate is per that row's
// factor (M_FOR).
bool unitVariant();
// The quantity prompt of a line of item: "Enter quantity of item in " + its first unit, or under
// the variant "Enter quantity of item In " + the code-book unit's name.
std::string orderQuantityPrompt(std::string_view item);
// The item's master price a changed rate of a line writes: the rate, under the variant divided by
// the code-book factor, rounded to 2 decimals.
double masterRateOf(std::string_view item, double rate);
// The account group a line's account is asked from: a subscriber account ("L") for a subscription
// item (IVC "3" or "4") under the variant, else a goods account ("G").
const char* lineAccountGroup(std::string_view item);

// ISTOCK00: the stock of the item on date ("yyyymmdd") from the day totals stock1: credit less
// debit of kinds "0" and "1" of days not after date.
double ISTOCK00(std::string_view item, std::string_view date);

// A need rounded by the item's minimum order quantity: up to it when not above it, else up to the
// next multiple of it; unchanged when the minimum is not positive.
double roundToMinimumOrder(double need, double minimum);

// NORD2: the lines of a purchase order from the customer-order rows picked (records of order):
// rows dated before avoidBefore are left out; quantities add up by item; the stock on stockDate
// (negative as 0) and the item's purchase orders dated on or after avoidBefore (publishers every
// ordered quantity, others what is outstanding) are subtracted; the need is rounded by ODQTY and
// lines of no need dropped. taken receives the rows counted (marked when the order is saved).
// New lines take the item's rate and account for the supplier party.
std::vector<OrderEntryLine> orderableByDates(const std::vector<uint32_t>& picked, std::string_view avoidBefore,
                                             std::string_view stockDate, std::string_view party,
                                             std::vector<uint32_t>& taken);
// NORD2A: the lines of a purchase order for the items of a stock group (IGP3): every customer-order
// row of the group, SOQTY what rows already marked hold, COQTY the others; NOQTY the godown
// quantities of godown rows marked GOC "N", POQTY all purchase-order quantities; orderable =
// quantity - POQTY - NOQTY rounded by ODQTY; lines of 0 dropped; in item-name order.
std::vector<OrderEntryLine> orderableByGroup(std::string_view group, std::string_view party,
                                             std::vector<uint32_t>& taken);

// The common values of a bulk pick of items (NORD1).
struct BulkValues {
    double qty = 0;
    std::string account;  // blank: each item's own head
    double discount = 0;  // -1: each item's general discount
    std::string discountBase = "0";
    bool applyInRate = false;  // a percent discount folded into the rate
    std::string serial;        // "" numbers the lines "n*"
    char rule = '1';           // purchase orders: '0' minimum level, '1' as selected, '2' maximum level
    double quotationSerial = 0;
    std::string start, last;  // validity dates ("yyyymmdd")
    std::string stockDate;    // the date of the stock the levels are compared with
};
// The refusal of the common values: quantity not positive "Invalid quantity:", a discount below
// -1 "Invalid discount:", a start after the end "Start date can not exceeds the ending date".
std::string bulkValuesRefusal(const BulkValues& v);
// One line per item with the common values (ITM_WIND with NORD1): the rate of the party's price
// type, the discount (-1 the item's GDISC; folded into the rate when asked), the account (blank for
// enquiries); purchase orders by the rule: minimum level takes items whose re-order level REO
// exceeds the stock (quantity REO - stock), maximum level those whose MAXL exceeds it (MAXL -
// stock), as selected the common quantity; rounded by ODQTY. Lines numbered after first (the last
// line number of the entry).
std::vector<OrderEntryLine> bulkLines(int pch1, std::string_view party, const std::vector<std::string>& items,
                                      const BulkValues& v, int first);

// EDPRG1: the menu procedure of enquiries, quotations and orders.
void EDPRG1();

// One bill line that executed an order line, for OVIEW.
struct OrderHistoryRow {
    std::string bill, number, item, discountBase, date;  // BBN, its printed number, BIC, BSD1, BDE
    double qty = 0, rate = 0, discount = 0, amount = 0;
};
struct OrderHistory {
    std::vector<OrderHistoryRow> rows;  // the previous year's first, then this year's
    bool previousAsked = false;         // the line was ordered before this year began
    bool previousLinked = false;        // and the previous year's bill lines could be read
};
// The bill lines (sales, or purchases for a purchase order) whose OREC1 is lineKey (entry key +
// line number); for an order dated (orderDate) before the year's start DATE1 also those of the
// previous year's folder O_DI, read-only.
OrderHistory orderLineHistory(bool purchase, const std::string& lineKey, const std::string& orderDate);
// OVIEW: the history of the order line lineKey on screen ("No entry found:" when there is none,
// "Previous year files not linked" when the previous year was wanted and is not there), or when
// print into the current format (printLineHistory in a frame of the run; the values the run's
// variables hold are kept).
void OVIEW(const std::string& lineKey, bool print);
// The history of the order line lineKey printed in the frame of the calling run: each row into
// the format's sub detail (D001 bill number, D002 item name, D003 quantity, D004 rate, D005
// discount with its base, D006 amount, D007/D008 "Y" on the first/last row, D009 date), with the
// run's page break; every other variable of the run keeps its value.
void printLineHistory(const std::string& lineKey, body::Frame& frame);

extern const xb::ProcTable kOrderProcs;
extern const xb::ProcTable kOrderViewProcs;

}  // namespace kx
