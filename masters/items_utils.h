// Item utilities: merging two items or two item groups with everything that names them, copying
// fields of a base item to many items, changing prices by a percentage, the rows attached to an
// item (raw materials, expense heads, stock activities, special-group members: table bprod) and
// the salesman commission rules (table fixcomm). The screens of AIPRG3 call these.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace kx {

// A firm table opened for a pass that writes it, with every index file of indexes the firm folder
// holds, so that each index follows the writes; a table open already under its name gets the
// missing files added. What it opened it closes; the caller's area is selected again.
class WholeTable {
public:
    WholeTable(const char* name, std::initializer_list<const char*> indexes);
    ~WholeTable();
    WholeTable(const WholeTable&) = delete;
    WholeTable& operator=(const WholeTable&) = delete;
    // Selects the table; false when the firm has none.
    bool select() const;

private:
    int caller_;
    int area_ = 0, opened_ = 0;
};

// The box before a bulk change that cannot be undone: "Warning !", the backup advice and "Press
// <Y> to accept message"; true when the operator answers Y. The screen is put back.
bool backupWarningAccepted();

// AIPRG3: the item utilities menu. A merge done, the program ends for the rebuild on leaving.
void AIPRG3();
// AIPRG12: special groups of items. PRATIO, PRODEXP, PRODACT: the raw materials, expense heads and
// stock activities of one item. AIPRG3A: the salesman commission rules.
void AIPRG12();
void PRATIO(const std::string& item);
void PRODEXP(const std::string& item);
void PRODACT(const std::string& item);
void AIPRG3A();

// --- price change ------------------------------------------------------------------------------

// The price base x (1 + percent / 100), rounded: rounding 0 or 100 to whole rupees, otherwise to
// the nearest multiple of rounding paise.
double changedPrice(double base, double percent, double roundingPaise);

// A price field of product and its caption in the price pickers of the edition (MVL).
struct PriceField {
    const char* field;
    const char* caption;
};
std::vector<PriceField> basePriceFields();
// The target prices: the base prices without "M.R.P." in edition A.
std::vector<PriceField> targetPriceFields();

// Writes into the target field of each item the changed base price, under the item's record lock.
// product must be open (order 1 on IIC). The number of items changed.
int changeItemPrices(const std::vector<std::string>& items, const std::string& baseField,
                     const std::string& targetField, double percent, double roundingPaise);

// --- change multiple fields ----------------------------------------------------------------------

// A field of product the field copy offers: its caption and name.
struct CopyableField {
    std::string caption, field;
};
// The "i0A" rows of the edition's menu table whose field name is a plain field of product (rows
// naming an expression or another table are not offered).
std::vector<CopyableField> copyableItemFields();
// Writes the base item's value of each field into every item (the base itself left out), each
// item under its record lock. product must be open. The number of items written.
int copyItemFields(const std::string& baseItem, const std::vector<std::string>& items,
                   const std::vector<std::string>& fields);

// --- merges --------------------------------------------------------------------------------------

enum class MergeKind { Item, StockGroup, OtherGroup };

// Why the merge may not run ("" when it may): a code that does not exist, old = new ("Old and new
// item are the same"), or another copy of the programs working in the firm ("Other nodes are
// working in this firm"). Opens what it reads.
std::string mergeRefusal(MergeKind kind, const std::string& oldCode, const std::string& newCode);

// Merges old into new after mergeRefusal: every table of the firm naming the old code takes the
// new one, each under its table lock; an item's day and month totals (stock1, stock2) are added
// into the new item's rows and freed, its long description freed, and the old item (group row)
// deleted. Marks the firm for the rebuild first, so that a merge cut short is rebuilt. False with
// why set when refused.
bool mergeCodes(MergeKind kind, const std::string& oldCode, const std::string& newCode, std::string* why = nullptr);

// --- rows attached to an item (bprod) ------------------------------------------------------------

// One row of bprod: kind ACT0 "a" raw material or by-product, "m" expense head, "n" activity,
// "d" member of a special group.
struct ItemPart {
    std::string kind, item, part, serial, act, formula;
    double qty = 0;
    uint32_t rec = 0;  // 0: a new row
};
// The rows of kind for item (a group for "d"), in table order.
std::vector<ItemPart> itemParts(const std::string& kind, const std::string& item);
// Stores a row: a new one is appended (a freed row reused) under the table lock, an existing one
// rewritten under its record lock. A quantity of 0 on a raw material, expense head or activity
// cancels it ("Ratio cancelled"): an existing row is removed, a new one not stored. False when
// cancelled.
bool storeItemPart(const ItemPart& p);
// Removes the row under its record lock.
void removeItemPart(uint32_t rec);
// The refusal of an expense or stock head of an item's production cost: "" for an account of a
// trading or profit-and-loss schedule (its first letter in MTRADE or MPAL) or a stock head (a
// code beginning "0"), else "Such account not exists".
std::string expenseHeadRefusal(const std::string& code);

// --- commission rules (fixcomm) ------------------------------------------------------------------

struct CommissionRule {
    bool allItems = false, allSalesmen = false;
    std::string item, salesman;  // item code; salesman code (code-book kind "a")
    double rate = 0;
    std::string method = "0";  // "0" per quantity, "1" percent of the amount
    uint32_t rec = 0;          // 0: a new rule
};
// The key fields of a rule as fixcomm keeps them: ITMCODE (5 name characters + item code, or
// "**********") and WTRCODE (8 name characters + "a" + salesman code, or "**********").
std::string commissionItemKey(const CommissionRule& r);
std::string commissionSalesmanKey(const CommissionRule& r);
// Every rule, in key order.
std::vector<CommissionRule> commissionRules();
// Stores a rule under the table lock (appended for a new one).
void storeCommissionRule(const CommissionRule& r);
void removeCommissionRule(uint32_t rec);

}  // namespace kx
