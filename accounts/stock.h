// Stock voucher entry: the checks of a voucher and of its lines as they are typed, the automatic
// consumption lines of a production line, loading a posted voucher into the node's buffer for an
// edit, the claim of a voucher on a LAN, cancellation, and production vouchers from a day's sales.
// AGPRG1 is the menu procedure.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

// What an operator does to a voucher, for the rights check.
enum class StockAction { Add, Change, Delete };

// The refusal of the user's rights for the action on a voucher of the date and series ("" when
// allowed): "Un-authorised handling" without the right or outside Z_DATE1..Z_DATE2, "Voucher
// series not allowed" for a series outside Z_SVOU (blank allows all).
std::string stockRightsRefusal(StockAction action, std::string_view date, std::string_view series);

// The voucher date: within the financial year ("Invalid date ").
std::string stockDateRefusal(std::string_view date);
// The voucher number: above 0 ("Invalid voucher no.:"), not used in the series' period
// (" Bill no. already specified on " + the date of the voucher holding it). godown must be open.
std::string stockNumberRefusal(std::string_view series, std::string_view date, double number);

// An activity of code-book kind "5" (movement kind in movement); "" when unknown or "a".
struct Activity {
    std::string code, name, movement;
};
Activity activityOf(std::string_view code);

// The checks of a line's fields: activity (with the opening rule: "N" only on the first day of
// the year, "Opening quantity should be entered on " + that day), item, stock head ("Only Stock
// a/c code permissible", "Not a valid stock code:"), godown when the firm keeps them, quantity
// above 0 ("Invalid quantity:") and cost not negative ("Invalid cost price ", also 0 on an
// opening line).
struct StockLineInput {
    std::string activity, item, stockHead, godown;
    double qty = 0, cost = 0;
};
std::string stockLineRefusal(const StockLineInput& in, std::string_view voucherDate);

// A godown of the firm: an area1 code of kind "D" (" Invalid name" otherwise) that area1 holds
// ("Such godown/shop/barnch name does not exists").
std::string godownRefusal(std::string_view code);

// A godown transfer moves what one buffer line issues (or receives) into another godown by a copy
// of the opposite movement; the pair shares a transfer mark (TVR1 of trans2). The copy at record
// copy of the line at record source is paired when their movements are opposite and the source
// is in no transfer yet. Returns whether they were paired.
bool pairTransferLines(uint32_t source, uint32_t copy);
// The refusal of finishing a voucher whose paired lines no longer balance (a side removed, or a
// quantity, item or movement changed): "Godown transfer of item " + item + " does not balance:
// nothing saved"; "" when every transfer balances.
std::string transferBalanceRefusal();

// A field of an item's row in product, as stored; "" for an unknown item.
std::string productField(const std::string& item, const char* field);

// The default stock head of an item: characters 12-16 of its sale goods head's CA2 when that
// head begins with "G"; "" otherwise.
std::string defaultStockHead(std::string_view item);

// The recipe of an item (bprod rows "a" + item, in the table's order): component, quantity per
// unit, kind (ACT: "0" consumed, "1" by-product, "2" labour) and the key of its quantity formula.
// With kind "d" the members of a special group (item: the group) and their quantities.
struct RecipeRow {
    std::string item;
    double qty = 0;
    std::string act, expr;
};
std::vector<RecipeRow> recipeOf(const std::string& item, char kind = 'a');

// Adds to trans2 one line per recipe component of the production line at record line (bprod rows
// "a" + item): "C" out for consumed components (ACT "0"), "B" in for produced ones, none for "2";
// quantity = line quantity x QTY rounded to 3 decimals, stock head from the component's goods
// head, rate IPE2, GPD "C". Returns the number of lines added.
int addConsumptionLines(uint32_t line);

// One field of the stock screens: the prompt on row 23, the value typed at row and column; back
// tells that the operator went back a field. False on Esc.
bool askStockField(int row, int col, std::string_view prompt, xb::Value& v, bool& back, std::string_view mode = "x");

// The godown transfer by purchase sheet: each item line of the purchase bills (keys) becomes a
// buffer line of the activity and godown dated date, with the line's item, quantity and rate and
// the stock head its goods head feeds (else the item's default head). Returns the lines added.
int addPurchaseLines(const std::vector<std::string>& bills, const Activity& a, std::string_view godown,
                     std::string_view date);

// Copies the posted voucher key into trans2, its lot rows into tpacking (P_REC1 the firm row,
// HDF4 "Y" and the line's SOLD when the lot was issued), its cost-centre shares into tbpaid2 and
// its bags narrations into AD_BAG; XDT, MVTYPE and MVNO take the voucher's date, series and
// number. Returns the number of lines.
int loadStockVoucher(std::string_view key);

// Cancellation refusal of a posted voucher: "Items of stock voucher already sold ,cancellation
// dis-allowed" when any lot it received was issued.
std::string cancellationRefusal(std::string_view key);
// Removal of a buffer line whose lots were sold: "Item " + code + " already sold ,cancellation
// dis-allowed"; a changed quantity on it: "Some qty of item lots has been sold".
std::string lineRemovalRefusal(uint32_t line);
std::string quantityChangeRefusal(uint32_t line, double qty);

// The claim of a voucher at this node on a LAN: "" when claimed here (a claim this node left
// behind, stopped before it gave it up, is still its own), else "stock voucher is being
// modified/viewed at another node :" + the node that holds it. release gives up every claim of
// this node (the program's exit gives them up too).
std::string claimStockVoucher(std::string_view key);
void releaseStockVouchers();
// The voucher list's search by item: the date and voucher key of the item's first live row dated
// on or after date (earliest date, then the earliest row); empty when there is none, with why
// "Item " + the item's name (its code when unknown) + " not found".
struct StockRowFound {
    std::string date, key, why;
};
StockRowFound firstStockRowOfItem(std::string_view item, std::string_view date);

// The refusal of a voucher another node holds (why from claimStockVoucher); the administrator
// (user "0") is offered "X=To remove", which clears the claim. The voucher is not opened.
void refuseClaimedStockVoucher(std::string_view key, const std::string& why);

// Production vouchers from the sale lines of bills (keys) of one day: the day's automatic
// vouchers are reversed, then one voucher an item with a recipe (a "B" line of the quantity sold,
// "By production", and one line per component). Returns the number of vouchers posted.
int productionFromSales(const std::vector<std::string>& bills, std::string_view date);

// The account involved in a line ("Enter account name involve in stock operation or search
// letters"): asked outside a dairy (business "9") under client variant "@", whose lot lines draw
// on the party's sale orders, or when the firm's field table of the entry box ("jjb0A") names its
// field kAccountField.
constexpr int kAccountField = 4;
bool accountAsked();

// A sale order line of a party still to be delivered: the reference kept by the line (order
// entry + line, OEN + OREC1), the text shown in the pick and what is outstanding.
struct SaleOrderLine {
    std::string ref, text;
    double outstanding = 0;
};
// The party's order lines of the item dated up to date ("" every date) with a quantity left
// (ordered less executed above 0), not closed (FLG "0") or freed.
std::vector<SaleOrderLine> pendingSaleOrders(std::string_view party, std::string_view item, std::string_view date);
// One line of the customer orders table (order) as the bill lines take it.
struct OrderLine {
    std::string ref;  // OEN + OREC1
    std::string item, series, date, goods, discountKind, rateUnit, destination, flag;
    double number = 0, ordered = 0, executed = 0, rate = 0, discount = 0, days = 0;
    // Closed (FLG "0") or nothing left to deliver.
    bool executedInFull() const { return flag == "0" || ordered - executed <= 0.0000005; }
};
// Every order line of the party's item (blank: every item) dated up to date ("" every date) but
// freed rows, in the table's order; ours true reads our purchase orders (order4) instead of the
// customers' orders (order).
std::vector<OrderLine> orderLines(std::string_view party, std::string_view item, std::string_view date,
                                  bool ours = false);

// A dairy's milk figures of a line (business "9"): the fat and solids-not-fat units the item's
// stored formula gives for the quantity, fat and CLR; 0 and 0 elsewhere or for items the formula
// does not price.
struct MilkUnits {
    double fats = 0, snfs = 0;
};
MilkUnits milkUnits(std::string_view item, double qty, double fat, double clr);
// A dairy's rate of a line of a formula-priced item: the item's rate formula of the quantity, fat,
// CLR and CLR rate, and the fat rate it worked with; 0 and 0 where the formula does not price it.
struct MilkPrice {
    double rate = 0, fatRate = 0;
};
MilkPrice milkPrice(std::string_view item, double qty, double fat, double clr, double clrRate);
// The quantity a dairy's production line of product proposes: the product's production formula
// (recipe row of the milk item) over the first buffer line of an item the recipe takes, with its
// quantity, fat and CLR; 0 when none applies.
double proposedProduction(std::string_view product);

// Opens the tables of stock-voucher entry that are not open (firm tables shared with their
// indexes, the node's work tables trans2, tpacking and tbpaid2), and closes what it opened when it
// goes: the set TGOD posts with.
class StockTables {
public:
    StockTables();
    ~StockTables();
    StockTables(const StockTables&) = delete;
    StockTables& operator=(const StockTables&) = delete;
    static bool editionK();

private:
    static constexpr int kItemArea = 3;
    int caller_;
    std::vector<int> opened_;
};

// AGPRG1: the stock-voucher menu procedure.
void AGPRG1();

extern const xb::ProcTable kStockProcs;

}  // namespace kx
