// Closing stock valuation: counting, costing, stock4 and the stock heads' totals.
#include "reports/closing.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/dates_text.h"
#include "core/folders.h"
#include "core/formulas_areas.h"
#include "core/inuse.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "sales/claims.h"
#include "ui/ui.h"

namespace kx::closing {

using areas::Keep;
using areas::OpenIfNeeded;
using xb::Value;

namespace {

// The heads' totals of the last valueFromTotals or openingStock run, returned by lastTotals.
std::map<std::string, HeadTotal> g_lastTotals;
// Set by stock4Busy on each call; empty when no other node holds stock4.
std::string g_refusal;
// Cleared at the start of valueFromTotals and process, filled by warnUnheaded, and shown by
// showWarnings.
std::vector<std::string> g_lastWarnings;

// Stock met on an account that names no stock head is left out of the valuation (its totals would
// land on the goods head's own account) and said once a run.
void warnUnheaded(const std::string& item, const std::string& account) {
    const std::string text = "Stock of item " + xb::alltrim(item) + " on goods head " + xb::alltrim(account) +
                             " has no stock head: not valued";
    // The full text is the key, so one item on one account is warned once per run however many
    // rows carry it.
    if (std::find(g_lastWarnings.begin(), g_lastWarnings.end(), text) == g_lastWarnings.end())
        g_lastWarnings.push_back(text);
}

std::string busyText(const std::string& node) {
    return "Closing stock table is being modified at another node :" + node;
}

// Whether a run may write stock4: false while another node reviews it.
bool mayRun() { return stock4Busy().empty(); }

std::string code5(std::string_view c) { return xb::padr(xb::alltrim(c), 5); }

// Trimmed MVL starting with "K" selects the field layout the reads below use (GOD, BAGS, BED as
// bags, the kiic order).
bool editionK() { return xb::left(xb::alltrim(rs::MVL.text()), 1) == "K"; }
bool stockDateIsChallan() { return xb::alltrim(rs::F_STKDT.text()) == "1"; }
bool secondQuantity() { return xb::alltrim(rs::MVL00.text()) == "G"; }
bool businessG() { return xb::alltrim(rs::MVL0.text()) == "G"; }

// The counter n/total of a long run, at the bottom right of the screen.
void showCount(size_t n, size_t total) {
    const std::string t = std::to_string(n) + "/" + std::to_string(total);
    // Right-aligned on row 24: "12/340" is six characters, so it starts at column 74.
    xb::dispOutAt(24, 80 - int(t.size()), t);
}

std::string dayBefore(const std::string& ymd) {
    const int32_t j = xb::dateFromDtos(ymd);
    // A date that dateFromDtos cannot read (it gives 0) yields ""; otherwise the first of a month
    // gives the last day of the month before.
    return j ? xb::dateToDtos(j - 1) : std::string();
}

using Item = ItemRecord;

// Each item's bag weight, 0 for the items without one.
using BagWeights = std::map<std::string, double>;

std::map<std::string, Item> loadItems() {
    std::map<std::string, Item> out;
    Keep keep;
    OpenIfNeeded p("PRODUCT", nullptr);
    if (!keep.select("PRODUCT")) return out;
    // Natural order, so when two live records share a code the later one replaces the earlier in
    // the map; blank codes are left out.
    keep.keep(xb::currentArea());
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::deleted()) continue;
        Item it = itemRecord();
        if (xb::alltrim(it.code).empty()) continue;
        out[it.code] = it;
    }
    return out;
}

BagWeights bagWeights(const std::map<std::string, Item>& items) {
    BagWeights out;
    for (const auto& [code, it] : items)
        if (it.bagWeight != 0) out[code] = it.bagWeight;
    return out;
}

// The accounts the valuation needs: each goods head's stock head, each stock head's category.
struct Heads {
    std::map<std::string, std::string> stockOfGoods;  // goods head -> stock head
    std::map<std::string, int> category;              // stock head -> 0, 1, 2
    std::vector<std::string> stockHeads;
    // An account starting with '0' is already a stock head and maps to itself; an unmapped goods
    // head gives "", which callers take as no stock head.
    std::string stockOf(const std::string& account) const {
        if (!account.empty() && account[0] == '0') return account;
        auto it = stockOfGoods.find(account);
        return it == stockOfGoods.end() ? std::string() : it->second;
    }
};

Heads loadHeads() {
    Heads h;
    Keep keep;
    OpenIfNeeded m("MASTER", "mce");
    if (!keep.select("MASTER")) return h;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::deleted()) continue;
        const std::string code = code5(ftext("MCE"));
        // code5 pads to five characters, so code[0] always exists; '0' codes are stock heads with
        // their GP1 category ("1" and "2" as themselves, anything else 0).
        if (code[0] == '0') {
            const std::string gp = ftextTrim("GP1");
            h.category[code] = gp == "1" ? 1 : gp == "2" ? 2 : 0;
            h.stockHeads.push_back(code);
        } else if (code[0] == 'G') {
            const std::string ca2 = ftext("CA2");
            // A goods head's stock head is characters 12 to 16 of CA2, trimmed and padded to five;
            // a CA2 of 11 characters or fewer gives none.
            const std::string head = ca2.size() > 11 ? xb::alltrim(ca2.substr(11, 5)) : std::string();
            if (!head.empty()) h.stockOfGoods[code] = code5(head);
        }
    }
    return h;
}

// The stock date of a bill line.
std::string lineDate() {
    // With F_STKDT "1" the challan date CHLD counts, falling back to the bill date BDE when CHLD
    // is blank.
    if (stockDateIsChallan()) {
        const std::string c = ftextTrim("CHLD");
        if (!c.empty()) return c;
    }
    return ftextTrim("BDE");
}

// The keys of the live headers of a bill table.
std::set<std::string> headerKeys(const char* alias) {
    std::set<std::string> keys;
    Keep keep;
    OpenIfNeeded h(alias, nullptr);
    if (!keep.select(alias)) return keys;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted()) keys.insert(ftext("BBN"));
    return keys;
}

// A bill line read once: item, goods head, stock date, godown, quantities and amounts.
struct BillLine {
    std::string item, goods, date, godown, ptype;
    double qty = 0, qty1 = 0, amount = 0, added = 0, free = 0, bags = 0;
    bool purchase = false;
};

double bagWeightOf(const BagWeights& w, const std::string& item) {
    auto it = w.find(item);
    return it == w.end() ? 0 : it->second;
}

// Every live line with stock of the bill table whose header is there, in record order.
std::vector<BillLine> billLines(bool purchase) {
    std::vector<BillLine> out;
    const std::set<std::string> headers = headerKeys(purchase ? "PBTEMP" : "BTEMP");
    Keep keep;
    const char* alias = purchase ? "PBILLS" : "BILLS";
    OpenIfNeeded l(alias, nullptr);
    if (!keep.select(alias)) return out;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(0);
    const bool k = editionK();
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        // Deleted lines, lines with STOCK "1" and lines whose header is missing or deleted carry
        // no stock.
        if (xb::deleted() || ftextTrim("STOCK") == "1" || !headers.count(ftext("BBN"))) continue;
        BillLine b;
        b.purchase = purchase;
        b.item = code5(ftext("BIC"));
        b.goods = code5(ftext("BGC"));
        b.date = lineDate();
        // In edition K the godown is GOD and BED holds the bag count; otherwise BED holds the
        // godown code.
        b.godown = code5(k ? ftext("GOD") : ftext("BED"));
        if (k) b.bags = xb::valText(ftextTrim("BED")).n();
        b.ptype = ftextTrim("PTYPE");
        b.qty = fnum("BQY");
        b.qty1 = fnum("BQY1");
        b.amount = fnum("BAT");
        b.added = fnum("NRATE");
        // Free quantities count only on non-K sales.
        if (!purchase && !k) b.free = fnum("FREE") + fnum("FREE1");
        out.push_back(std::move(b));
    }
    return out;
}

// A godown row read once.
struct GodownRow {
    std::string voucher, item, head, date, godown, activity;
    double qty = 0, qty1 = 0, rate = 0, bags = 0;
    bool out = false;
};

std::vector<GodownRow> godownRows() {
    std::vector<GodownRow> rows;
    Keep keep;
    OpenIfNeeded g("GODOWN", nullptr);
    if (!keep.select("GODOWN")) return rows;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(0);
    const bool k = editionK();
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::deleted()) continue;
        GodownRow r;
        r.voucher = ftext("GVR");
        r.item = code5(ftext("GPC"));
        r.head = code5(ftext("GSH"));
        r.date = ftextTrim("GDE");
        r.godown = code5(k ? ftext("GOD") : ftext("BED"));
        r.activity = ftextTrim("GOC");
        r.qty = fnum("GQY");
        r.qty1 = fnum("BQY1");
        r.rate = fnum("GPE");
        if (k) r.bags = fnum("BAGS");
        // GAF "1" marks stock going out; readers subtract these rows.
        r.out = ftextTrim("GAF") == "1";
        rows.push_back(std::move(r));
    }
    return rows;
}

// The purchase lines of one item by stock head, in stock-date order, each with its cost: the
// line's amount and its added cost (the charges the purchase costing spread onto it; a tax the
// item takes as input tax credit is not among them). Every valuation costs lines this one way.
using LinesByHead = std::map<std::string, std::vector<PurchaseLine>>;

std::map<std::string, LinesByHead> purchasesByItem(const Heads& heads, const BagWeights& bags,
                                                   const std::string& upTo) {
    std::map<std::string, LinesByHead> out;
    auto add = [&](const BillLine& b, double sign) {
        // Lines dated after upTo are left out; the yyyymmdd texts compare in date order.
        if (b.date > upTo) return;
        const std::string head = heads.stockOf(b.goods);
        // Only goods accounts (starting with 'G') that map to a stock head take part; a stock head
        // posted directly is skipped.
        if (head.empty() || b.goods[0] != 'G') return;
        // With the second quantity BQY1 counts; otherwise BQY plus the bag weight times the bags,
        // so 2 bags of 50 with BQY 10 gives 110.
        double q = secondQuantity() ? b.qty1 : b.qty + bagWeightOf(bags, b.item) * b.bags;
        // In second-quantity mode a purchase of PTYPE "0" enters with a negative quantity.
        if (secondQuantity() && b.purchase && b.ptype == "0") q = -q;
        out[b.item][head].push_back({b.date, sign * q, sign * (b.amount + b.added)});
    };
    // For a trader (business G outside edition K), PTYPE "0" purchases are dropped and PTYPE "1"
    // sales enter negated in both quantity and cost.
    const bool trader = businessG() && !editionK();
    for (const BillLine& b : billLines(true))
        if (!(trader && b.ptype == "0")) add(b, 1);
    if (trader)
        for (const BillLine& b : billLines(false))
            if (b.ptype == "1") add(b, -1);
    for (auto& [item, byHead] : out)
        for (auto& [head, lines] : byHead)
            std::stable_sort(lines.begin(), lines.end(),
                             [](const PurchaseLine& a, const PurchaseLine& b) { return a.date < b.date; });
    return out;
}

// The rate of a cstock row, found false when none.
double tableRate(const std::string& key, bool& found) {
    found = false;
    Keep keep;
    OpenIfNeeded c("CSTOCK", "cstock");
    if (!keep.select("CSTOCK")) return 0;
    xb::dbSetOrder(1);
    // An exact seek on cstock's second order; found stays false when no row has this key.
    if (!xb::dbSeek(Value::str(key), 0)) return 0;
    found = true;
    return fnum("RATE");
}

double methodPrice(const Item& it, char method) {
    switch (method) {
    // SalePrice1 reads IPE1A, SalePrice2 reads IPE1, ListPrice reads IPE3, and every other method
    // reads IPE2.
    case SalePrice1:
        return it.ipe1a;
    case SalePrice2:
        return it.ipe1;
    case ListPrice:
        return it.ipe3;
    default:
        return it.ipe2;
    }
}

// The opening entries of the year start: quantity and the rate of the last one, by item + head.
struct Opening {
    double qty = 0, rate = 0;
    bool any = false;
};

std::map<std::string, Opening> yearOpenings(const std::vector<GodownRow>& rows, const std::string& start) {
    std::map<std::string, Opening> out;
    for (const GodownRow& r : rows) {
        // Only activity "N" rows dated exactly on the year start are openings.
        if (r.activity != "N" || r.date != start) continue;
        Opening& o = out[r.item + r.head];
        o.qty += r.out ? -r.qty : r.qty;
        // The first row's rate is taken even when zero, and a later row replaces it only with a
        // nonzero rate: rates 0, 12, 0 give 12.
        if (r.rate != 0 || !o.any) o.rate = r.rate;
        o.any = true;
    }
    return out;
}

// An item's recipe as the average purchase rate reads it.
struct Recipe {
    std::set<std::string> consumed, produced, activities;
    std::vector<std::pair<std::string, double>> accounts;  // expense accounts and stock heads, with percentages
};

// Every item's recipe rows of bprod: kind "a" consumed ("0") and produced items, "m" accounts
// with a percentage, "n" activities.
std::map<std::string, Recipe> loadRecipes() {
    std::map<std::string, Recipe> out;
    Keep keep;
    OpenIfNeeded b("BPROD", nullptr);
    if (!keep.select("BPROD")) return out;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::deleted()) continue;
        const std::string kind = ftextTrim("ACT0"), of = code5(ftext("IIC")), code = code5(ftext("IIC1"));
        // Rows with a blank IIC1 are skipped; recipes are keyed by the item's IIC padded to five.
        if (xb::alltrim(code).empty()) continue;
        if (kind == "a")
            (ftextTrim("ACT") == "0" ? out[of].consumed : out[of].produced).insert(code);
        else if (kind == "m")
            out[of].accounts.push_back({code, fnum("QTY")});
        else if (kind == "n")
            out[of].activities.insert(xb::alltrim(code));
    }
    return out;
}

// The postings of the accounts up to a date, by account: miscellaneous (kind "0") and purchase
// (kind "2") totals, credit positive.
struct Postings {
    double misc = 0, purchase = 0;
};

std::map<std::string, Postings> postingsOf(const std::set<std::string>& accounts, const std::string& upTo) {
    std::map<std::string, Postings> out;
    // An empty account set returns before TRANS is opened.
    if (accounts.empty()) return out;
    Keep keep;
    OpenIfNeeded t("TRANS", nullptr);
    if (!keep.select("TRANS")) return out;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::deleted()) continue;
        const std::string account = code5(ftext("TCE"));
        // Postings dated after upTo, or on accounts not asked for, are skipped.
        if (!accounts.count(account) || ftextTrim("TDE") > upTo) continue;
        const std::string kind = ftextTrim("TTE");
        if (kind == "0") out[account].misc += fnum("TAT");
        // Postings of any kind other than "0" or "2" are not added.
        if (kind == "2") out[account].purchase += fnum("TAT");
    }
    return out;
}

// What the average purchase rate reads besides the item's own purchases.
struct AverageInputs {
    std::map<std::string, Opening> openings;  // by item + head
    std::map<std::string, Recipe> recipes;
    std::vector<GodownRow> godown;
    std::map<std::string, Postings> postings;
    BagWeights bags;
};

AverageInputs averageInputs(char method, const std::vector<GodownRow>& godown, const std::string& date,
                            const BagWeights& bags) {
    AverageInputs a;
    // The openings are built for every method, since process and valueFromTotals also take
    // starting rates from them.
    a.openings = yearOpenings(godown, yearStart());
    a.bags = bags;
    // Recipes, godown rows and postings are loaded only for the average purchase rate.
    if (method != AveragePurchase) return a;
    a.recipes = loadRecipes();
    a.godown = godown;
    std::set<std::string> expenseAccounts;
    for (const auto& [item, r] : a.recipes)
        for (const auto& [code, pct] : r.accounts)
            if (code[0] != '0') expenseAccounts.insert(code);
    a.postings = postingsOf(expenseAccounts, date);
    return a;
}

// The breakdown of the average rate besides the item's own openings and purchases: activities,
// expenses, other stock heads and by-products.
void recipeShares(StockRow& r, const AverageInputs& a, const std::map<std::string, Item>& items,
                  const std::map<std::string, double>& ratesOfRun, const std::vector<StockRow>& rows,
                  const std::map<std::string, LinesByHead>& purchases, const std::string& date) {
    auto recipe = a.recipes.find(r.item);
    if (recipe == a.recipes.end()) return;
    const Recipe& rc = recipe->second;
    auto bagged = [&](const GodownRow& g) { return g.qty + bagWeightOf(a.bags, g.item) * g.bags; };
    std::set<std::string> productions;
    for (const GodownRow& g : a.godown) {
        // Godown rows of this item and head up to the date: recipe activities add to actQty (rows
        // going out subtract), and "B" rows name the production vouchers.
        if (g.item != r.item || g.head != r.head || g.date > date) continue;
        if (rc.activities.count(g.activity)) r.actQty += g.out ? -bagged(g) : bagged(g);
        if (g.activity == "B") productions.insert(g.voucher);
    }
    const std::string classes = xb::alltrim(rs::MPAL.text());
    for (const auto& [code, pct] : rc.accounts) {
        if (code[0] != '0') {
            auto p = a.postings.find(code);
            if (p == a.postings.end()) continue;
            // MPAL lists the first characters of profit-and-loss accounts; those take their
            // miscellaneous postings, others their purchase postings.
            const bool profitAndLoss = classes.find(code[0]) != std::string::npos;
            // The posting is negated and its recipe percentage taken: purchase postings of -5000
            // at 20 add 1000.
            r.actValue += -(profitAndLoss ? p->second.misc : p->second.purchase) * pct / 100;
            continue;
        }
        // For a stock head in the recipe, other items' purchases on it, their openings on it, and
        // their closing values in rows (subtracted) all enter.
        for (const auto& [item, byHead] : purchases) {
            if (item == r.item) continue;
            if (auto h = byHead.find(code); h != byHead.end())
                for (const PurchaseLine& l : h->second) r.otherPurch += l.amount;
        }
        for (const GodownRow& g : a.godown)
            if (g.activity == "N" && g.head == code && g.item != r.item) r.otherOpen += g.qty * g.rate;
        for (const StockRow& o : rows)
            if (o.head == code && o.item != r.item) r.otherClose -= o.qty * o.rate;
    }
    // The item's production vouchers: consumed items add their cost, by-products take theirs off.
    for (const GodownRow& g : a.godown) {
        if (!productions.count(g.voucher)) continue;
        const bool consumed = g.activity == "C" && rc.consumed.count(g.item);
        const bool produced = g.activity == "B" && rc.produced.count(g.item);
        if (!consumed && !produced) continue;
        double cost = 0;
        // A cost this run has already given the item is preferred; then PCOST0; an item found in
        // neither costs 0.
        if (auto run = ratesOfRun.find(g.item); run != ratesOfRun.end())
            cost = run->second;
        else if (auto it = items.find(g.item); it != items.end())
            cost = it->second.pcost0;
        // Consumed items add their cost and by-products take theirs off; each row's quantity
        // includes its bag weight.
        r.byProducts += (consumed ? 1 : -1) * bagged(g) * cost;
    }
    r.actValue = areas::round(r.actValue, 2);
    r.otherPurch = areas::round(r.otherPurch, 2);
    r.otherOpen = areas::round(r.otherOpen, 2);
    r.otherClose = areas::round(r.otherClose, 2);
    r.byProducts = areas::round(r.byProducts, 2);
}

// Values the rows in place by the method.
void valueRows(std::vector<StockRow>& rows, const std::map<std::string, Item>& items, char method, double pct,
               const std::string& date, const std::map<std::string, LinesByHead>& purchases, const AverageInputs& avg) {
    const std::map<std::string, Opening>& openings = avg.openings;
    std::map<std::string, double> itemRates;  // the rates this run has given, by item
    // The rate is worked out once on an item and head's whole quantity, then given to its rows.
    std::map<std::string, double> qtyOf;
    // The rate is worked out on the whole quantity of an item and head, so godown-wise rows of the
    // same pair share one rate.
    for (const StockRow& r : rows) qtyOf[r.item + r.head] += r.qty;
    std::map<std::string, double> rateOf;
    static const std::vector<PurchaseLine> none;
    size_t done = 0;
    WARN(23, "Calculating landing cost,please do not interrupt ");
    for (StockRow& r : rows) {
        ++done;
        showCount(done, rows.size());
        // Rows marked "N" (earlier rows kept for items not chosen) keep their stored rate and give
        // none to itemRates.
        if (r.cte == "N") continue;
        const std::string key = r.item + r.head;
        auto known = rateOf.find(key);
        auto it = items.find(r.item);
        const Item blank;
        const Item& item = it == items.end() ? blank : it->second;
        r.method = method;
        // A later row of an already valued pair takes the same rate, and its breakdown fields are
        // not filled.
        if (known != rateOf.end()) {
            r.rate = known->second;
            continue;
        }
        double start = r.rate;
        if (method == PriceTable) {
            bool found = false;
            // With the price table, the cstock rate keyed "0" + item + head + date replaces the
            // starting rate when there is one.
            const double t = tableRate("0" + r.item + r.head + date, found);
            if (found) start = t;
        }
        const std::vector<PurchaseLine>* lines = &none;
        if (auto p = purchases.find(r.item); p != purchases.end())
            if (auto h = p->second.find(r.head); h != p->second.end()) lines = &h->second;
        const double wanted = qtyOf[key];
        double rate = start;
        switch (method) {
        case Fifo:
        case Lifo:
        case LastPurchase:
            rate = costRate(Method(method), *lines, wanted, start, item.rtdc, pct);
            break;
        case AveragePurchase: {
            const auto o = openings.find(key);
            const double oq = o == openings.end() ? 0 : o->second.qty;
            r.openQty = oq;
            // Openings are valued at the starting rate: 10 at 5 gives 50.
            r.openValue = areas::round(oq * start, 2);
            r.purchQty = r.purchValue = 0;
            for (const PurchaseLine& l : *lines) {
                r.purchQty += l.qty;
                r.purchValue += l.amount;
            }
            r.actQty = r.actValue = r.byProducts = r.otherPurch = r.otherOpen = r.otherClose = 0;
            recipeShares(r, avg, items, itemRates, rows, purchases, date);
            r.cte = "Y";
            // Opening 10 at 50 plus purchases of 30 for 180, with nothing else, gives 230 / 40 =
            // 5.75, then the percentage; a zero divisor gives 0.
            const double divisor = r.purchQty + r.actQty + r.openQty;
            const double sum =
                r.byProducts + r.purchValue + r.actValue + r.openValue + r.otherPurch + r.otherOpen + r.otherClose;
            rate = withPercent(divisor != 0 ? areas::round(sum / divisor, item.rtdc) : 0, pct, item.rtdc);
            break;
        }
        default:
            // Every other method (the price table and the item prices) only takes the percentage
            // on the starting rate.
            rate = withPercent(start, pct, item.rtdc);
            break;
        }
        r.rate = rate;
        rateOf[key] = rate;
        // itemRates holds the rate of the item's last valued head, and recipeShares reads it as a
        // consumed or produced item's cost.
        itemRates[r.item] = rate;
    }
}

// Writes the rows into stock4 in place of its contents (under its table lock, held by the caller),
// reusing its records and deleting those left over.
void rewriteStock4(const std::vector<StockRow>& rows, const std::string& date) {
    // Deleted records are walked too, so they are recalled and reused before any record is
    // appended.
    DeletedVisible all;
    xb::dbSetOrder(0);
    xb::dbGoTop();
    size_t i = 0;
    auto fill = [&](const StockRow& r) {
        if (xb::deleted()) xb::dbRecall();
        auto put = [](const char* f, Value v) { xb::fieldPut(f, std::move(v)); };
        put("CFLAG", Value::str(r.flag));
        put("CDE", Value::str(r.item));
        put("CDE1", Value::str(r.head));
        put("DTE", Value::str(date));
        put("GOD", Value::str(r.godown));
        put("IGOD", Value::str(r.godownName));
        // The name is cut to ten characters.
        put("INAME", Value::str(xb::left(r.name, 10)));
        put("NODC", Value::num(r.nodc));
        const char* const gr[5] = {"GR1", "GR2", "GR3", "GR4", "GR5"};
        for (int g = 0; g < 5; ++g) put(gr[g], Value::str(r.groups[g]));
        put("CRAT", Value::num(r.qty, 3));
        put("DRAT", Value::num(r.rate, 4));
        put("METH", Value::str(std::string(1, r.method)));
        put("CTE", Value::str(r.cte));
        put("ACRAT1", Value::num(r.openValue, 2));
        put("ADRAT1", Value::num(r.openQty, 3));
        put("CRAT1", Value::num(r.purchValue, 2));
        put("DRAT1", Value::num(r.purchQty, 3));
        put("ACRAT2", Value::num(r.actValue, 2));
        put("ADRAT2", Value::num(r.actQty, 3));
        put("CBAT1", Value::num(r.byProducts, 2));
        put("ARAW", Value::num(r.otherPurch, 2));
        put("AOPN", Value::num(r.otherOpen, 2));
        put("ACLO", Value::num(r.otherClose, 2));
    };
    for (; !xb::eof(); xb::dbSkip()) {
        // Five records and three rows: the first three are overwritten and the two left over are
        // marked CDE "00000" and deleted; already deleted leftovers stay as they are.
        if (i < rows.size()) {
            fill(rows[i++]);
        } else if (!xb::deleted()) {
            xb::fieldPut("CDE", Value::str("00000"));
            xb::dbDelete();
        }
    }
    // Rows beyond the existing records are appended: two records and five rows append three.
    for (; i < rows.size(); ++i) {
        xb::dbAppend();
        fill(rows[i]);
    }
    xb::dbCommit();
}

// The rows kept in stock4: read under the caller's table lock.
std::vector<StockRow> readStock4() {
    std::vector<StockRow> rows;
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::deleted()) continue;
        StockRow r;
        r.flag = ftext("CFLAG");
        r.item = code5(ftext("CDE"));
        r.head = code5(ftext("CDE1"));
        r.godown = ftext("GOD");
        r.godownName = ftextRtrim("IGOD");
        r.name = ftextRtrim("INAME");
        r.nodc = int(fnum("NODC"));
        const char* const gr[5] = {"GR1", "GR2", "GR3", "GR4", "GR5"};
        for (int g = 0; g < 5; ++g) r.groups[g] = ftextRtrim(gr[g]);
        r.qty = fnum("CRAT");
        r.rate = fnum("DRAT");
        const std::string m = ftext("METH");
        // An empty METH reads as Fifo.
        r.method = m.empty() ? char(Fifo) : m[0];
        r.cte = ftextTrim("CTE");
        r.openValue = fnum("ACRAT1");
        r.openQty = fnum("ADRAT1");
        r.purchValue = fnum("CRAT1");
        r.purchQty = fnum("DRAT1");
        r.actValue = fnum("ACRAT2");
        r.actQty = fnum("ADRAT2");
        r.byProducts = fnum("CBAT1");
        r.otherPurch = fnum("ARAW");
        r.otherOpen = fnum("AOPN");
        r.otherClose = fnum("ACLO");
        rows.push_back(std::move(r));
    }
    return rows;
}

// Each valued item's closing rate into its PCOST0, under record locks.
void writeItemCosts(const std::vector<StockRow>& rows) {
    std::map<std::string, double> rates;
    for (const StockRow& r : rows)
        if (r.cte != "N") rates[r.item] = r.rate;
    Keep keep;
    OpenIfNeeded p("PRODUCT", nullptr);
    if (!keep.select("PRODUCT")) return;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::deleted()) continue;
        auto it = rates.find(code5(ftext("IIC")));
        // Records whose PCOST0 already equals the rate are not locked or written.
        if (it == rates.end() || fnum("PCOST0") == it->second) continue;
        const uint32_t rec = xb::recNo();
        RECLOCK();
        // The record number is taken before RECLOCK and gone back to after it, so the write lands
        // on the record just read.
        xb::dbGoTo(rec);
        xb::fieldPut("PCOST0", Value::num(it->second, 4));
        xb::dbCommit();
        UN_LOCK();
    }
}

StockRow rowFor(const Item& it, const std::string& head) {
    StockRow r;
    // An item without PBASE gets flag "0"; the flag leads the sort key, so rows group by it first.
    r.flag = it.pbase.empty() ? "0" : it.pbase;
    r.item = it.code;
    r.head = head;
    r.name = it.name;
    r.nodc = it.nodc;
    for (int g = 0; g < 5; ++g) r.groups[g] = it.groups[g];
    return r;
}

// Item and head are five characters each after code5, so comparing the joined text orders item,
// then head, then godown.
std::string rowKey(const StockRow& r) { return r.flag + r.item + r.head + r.godown; }

void sortRows(std::vector<StockRow>& rows) {
    // Stable, so rows with equal keys keep the order they were built in.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const StockRow& a, const StockRow& b) { return rowKey(a) < rowKey(b); });
}

}  // namespace

ItemRecord itemRecord() {
    ItemRecord it;
    const bool k = editionK();
    it.code = code5(ftext("IIC"));
    it.name = ftextRtrim("IIN");
    it.pbase = ftextTrim("PBASE");
    it.nodc = int(fnum("NODC"));
    it.rtdc = int(fnum("RTDC"));
    it.ipe1 = fnum("IPE1");
    it.ipe1a = fnum("IPE1A");
    it.ipe2 = fnum("IPE2");
    it.ipe3 = fnum("IPE3");
    it.pcost0 = fnum("PCOST0");
    // The bulk factor is IQU in edition K and IGP6 otherwise; zero or negative counts as 1.
    const double f = k ? fnum("IQU") : fnum("IGP6");
    it.bulk = f > 0 ? f : 1;
    // Bag weight only in edition K when BAGWT is "1": BWT times KGFU.
    if (k && ftextTrim("BAGWT") == "1") it.bagWeight = fnum("BWT") * fnum("KGFU");
    const std::array<const char*, 5> names = groupFields();
    for (int i = 0; i < 5; ++i) it.groups[i] = ftextRtrim(names[size_t(i)]);
    return it;
}

std::array<const char*, 5> groupFields() {
    // Edition K fills the five groups from three fields, repeating IIG1 and IIV.
    if (editionK()) return {"IIG", "IIG1", "IIG1", "IIV", "IIV"};
    return {"IVC", "IGP1", "IGP2", "IGP3", "IGP5"};
}

std::map<std::string, double> bulkFactors() {
    std::map<std::string, double> out;
    for (const auto& [code, it] : loadItems()) out[code] = it.bulk;
    return out;
}

std::string yearStart() {
    const Value& d = rs::DATE1.get();
    if (d.isDate()) return xb::dateToDtos(d.j());
    // A date value gives yyyymmdd, a text value is trimmed, and any other kind gives "".
    return d.isStr() ? xb::alltrim(d.s()) : std::string();
}

std::string yearEnd() {
    const Value& d = rs::DATE2.get();
    if (d.isDate()) return xb::dateToDtos(d.j());
    return d.isStr() ? xb::alltrim(d.s()) : std::string();
}

double withPercent(double rate, double pct, int decimals) {
    // Rate 10 at 5 percent with 2 decimals gives 10.5; with no percentage the rate is only
    // rounded.
    return pct == 0 ? areas::round(rate, decimals) : areas::round(rate * (1 + pct / 100), decimals);
}

double costRate(Method m, const std::vector<PurchaseLine>& lines, double wanted, double start, int decimals,
                double pct) {
    double amount = 0, qty = 0;
    // Fifo and LastPurchase walk from the latest line back, and Lifo from the earliest, so what
    // remains is valued at those lines.
    const bool backwards = m != Lifo;
    const size_t n = lines.size();
    for (size_t k = 0; k < n; ++k) {
        const PurchaseLine& l = lines[backwards ? n - 1 - k : k];
        // Negative lines (trader sales, PTYPE "0" returns) are skipped here.
        if (l.qty < 0) continue;
        amount += l.amount;
        qty += l.qty;
        if (wanted <= qty) {
            const double lineRate = l.amount > 0 && l.qty > 0 ? areas::round(l.amount / l.qty, decimals) : 0;
            if (lineRate > 0) {
                // Lines of 10 for 100 then 20 for 300 with 25 wanted under Fifo: 20 for 300 comes
                // first, then 10 for 100 makes 30 for 400, and the extra 5 at that line's rate 10
                // comes off, giving 25 for 350, rate 14.
                amount -= (qty - wanted) * lineRate;
                qty = wanted;
            }
            break;
        }
        // LastPurchase reads only the latest non-negative line: 20 for 300 gives 15 whatever
        // quantity is wanted.
        if (m == LastPurchase) break;
    }
    if (m != LastPurchase && wanted > qty) {
        // A shortfall in Fifo and Lifo is valued at the starting rate: 40 wanted against 30 for
        // 400 at start 12 gives 520 / 40 = 13.
        amount += (wanted - qty) * start;
        qty = wanted;
    }
    // A zero or negative amount or quantity, for example no purchases or nothing wanted, falls
    // back to the starting rate.
    const double rate = amount > 0 && qty > 0 ? areas::round(amount / qty, decimals) : start;
    return withPercent(rate, pct, decimals);
}

bool hasPriceTable(std::string_view date) {
    Keep keep;
    OpenIfNeeded c("CSTOCK", "cstock");
    if (!keep.select("CSTOCK")) return false;
    xb::dbSetOrder(1);
    // Scans the rows from where the seek on "1" lands while CTE stays "1", comparing the trimmed
    // DTE with the date.
    for (xb::dbSeek(Value::str("1"), 1); !xb::eof() && ftext("CTE") == "1"; xb::dbSkip())
        if (ftextTrim("DTE") == date) return true;
    return false;
}

std::string priceTableRefusal(std::string_view date) {
    if (hasPriceTable(date)) return {};
    // Empty when a table for the date exists, otherwise the refusal text with the date as dtoc
    // shows it.
    return "No previous price table present for the date " + xb::dtoc(xb::dateFromDtos(date));
}

const std::map<std::string, HeadTotal>& lastTotals() { return g_lastTotals; }

const std::vector<std::string>& lastWarnings() { return g_lastWarnings; }

void showWarnings() {
    // Each warning goes through BWARN on row 23 with GM's text appended.
    for (const std::string& w : g_lastWarnings) BWARN(23, w + rs::GM.text());
}

std::string stock4Date() {
    Keep keep;
    OpenIfNeeded s("STOCK4", nullptr);
    if (!keep.select("STOCK4")) return {};
    keep.keep(xb::currentArea());
    // The caller's order and record stay (the review lists the table in its own order).
    const int order = xb::indexOrd();
    const uint32_t here = xb::recNo();
    std::string date;
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted()) {
            // The date of the first live record in natural order; "" when there is none or STOCK4
            // cannot be had.
            date = ftextTrim("DTE");
            break;
        }
    xb::dbSetOrder(order);
    xb::dbGoTo(here);
    return date;
}

void storeHeadTotals(const std::map<std::string, HeadTotal>& totals, const std::string& date, HeadStore how) {
    {
        Keep keep;
        OpenIfNeeded m("MASTER", "mce");
        if (keep.select("MASTER")) {
            keep.keep(xb::currentArea());
            // The stored quantity, characters 1 to 12 of CA2, under the record lock.
            auto store = [](double qty) {
                const std::string want = MAKESTR(qty, 12, 2), ca2 = ftext("CA2");
                // The quantity goes into the first twelve characters of CA2 as MAKESTR(qty, 12,
                // 2), keeping the rest; an unchanged text is not locked or written.
                if (ca2.substr(0, std::min<size_t>(12, ca2.size())) == want) return;
                // The record number is taken before RECLOCK and gone back to after it.
                const uint32_t rec = xb::recNo();
                RECLOCK();
                xb::dbGoTo(rec);
                xb::fieldPut("CA2", Value::str(want + (ca2.size() > 12 ? ca2.substr(12) : std::string())));
                xb::dbCommit();
                UN_LOCK();
            };
            // Replace writes every live stock head, zeroing those without a total; other modes
            // write only the heads in totals, found on MASTER's first order.
            if (how == HeadStore::Replace) {
                xb::dbSetOrder(0);
                for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
                    const std::string code = code5(ftext("MCE"));
                    if (xb::deleted() || code[0] != '0') continue;
                    auto t = totals.find(code);
                    store(t == totals.end() ? 0 : t->second.qty);
                }
            } else {
                xb::dbSetOrder(1);
                for (const auto& [head, t] : totals)
                    if (xb::dbSeek(Value::str(head), 0)) store(t.qty);
            }
        }
    }
    Keep keep;
    OpenIfNeeded c("CSTOCK", "cstock");
    if (!keep.select("CSTOCK")) return;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(1);
    FILELOCK();
    // Except under Merge, the head rows of this date ("1" + "00000") are zeroed first, so a head
    // missing from totals keeps its row but with nothing in it.
    if (how != HeadStore::Merge)
        for (xb::dbSeek(Value::str("100000"), 1); !xb::eof() && ftext("CTE") + ftext("IIC") == "100000"; xb::dbSkip()) {
            if (ftextTrim("DTE") != date) continue;
            for (const char* f : {"QTY", "RATE", "AMT", "BQTY"}) xb::fieldPut(f, Value::num(0));
        }
    for (const auto& [head, t] : totals) {
        const std::string key = "100000" + head + date;
        // A head with no row for this date gets one appended with its key fields, then the four
        // values are written.
        if (!xb::dbSeek(Value::str(key), 0)) {
            xb::dbAppend();
            xb::fieldPut("CTE", Value::str("1"));
            xb::fieldPut("IIC", Value::str("00000"));
            xb::fieldPut("ISH", Value::str(head));
            xb::fieldPut("DTE", Value::str(date));
        }
        xb::fieldPut("RATE", Value::num(t.rate, 4));
        xb::fieldPut("QTY", Value::num(t.qty, 3));
        xb::fieldPut("AMT", Value::num(t.value, 2));
        xb::fieldPut("BQTY", Value::num(t.bulk, 3));
    }
    xb::dbCommit();
    UN_LOCK();
}

std::string claimStock4() {
    const std::string holder = claimBill("stock4", kStock4ClaimKind);
    // "" when the claim is had; otherwise the busy text naming the holder.
    return holder.empty() ? std::string() : busyText(holder);
}

void releaseStock4() { releaseBillClaims(kStock4ClaimKind); }

std::string stock4Busy() {
    const std::string holder = claimHolder(kStock4ClaimKind, "stock4");
    g_refusal.clear();
    // A node's own claim (its review left without releasing) is still its own.
    if (holder.empty() || xb::upper(holder) == xb::upper(xb::rtrim(folders::ydi()))) return g_refusal;
    const long n = NUMRIGHT(holder);
    // The number at the end of the holder names the node; when it gives 0, the holder text is
    // shown instead.
    g_refusal = busyText(n != 0 ? std::to_string(n) : holder);
    return g_refusal;
}

const std::string& stock4Refusal() { return g_refusal; }

RunResult valueFromTotals(std::string_view dateArg, char method, double pct, NegativeAsk ask) {
    // Busy returns before anything is read or written.
    if (!mayRun()) return RunResult::Busy;
    const RunOpen run;
    g_lastWarnings.clear();
    const std::string date = xb::alltrim(dateArg);
    // The first six characters of the yyyymmdd date, which the texts below compare against.
    const std::string month = date.substr(0, 6);
    const Heads heads = loadHeads();
    const std::map<std::string, Item> items = loadItems();

    // Quantities by item and stock head from the month totals before the month and the day
    // totals of the month through the date.
    std::map<std::pair<std::string, std::string>, double> qty;
    {
        Keep keep;
        OpenIfNeeded s2("STOCK2", "cde4"), s1("STOCK1", "cde3");
        auto add = [&](const std::string& account) {
            const std::string head = heads.stockOf(code5(account));
            // The quantity is CRAT less DRAT; an account with no stock head is kept apart under
            // "?" + account so it can be warned about.
            qty[{code5(ftext("CDE")), head.empty() ? "?" + code5(account) : head}] += fnum("CRAT") - fnum("DRAT");
        };
        if (keep.select("STOCK2")) {
            keep.keep(xb::currentArea());
            xb::dbSetOrder(0);
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
                const std::string k = ftextTrim("CTE");
                // Only kinds "0" and "1" count, and month totals only for months before the
                // date's.
                if (xb::deleted() || (k != "0" && k != "1") || ftextTrim("DTE") >= month) continue;
                add(ftext("CDE1"));
            }
        }
        if (keep.select("STOCK1")) {
            keep.keep(xb::currentArea());
            xb::dbSetOrder(0);
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
                const std::string k = ftextTrim("CTE"), d = ftextTrim("DTE");
                // Day totals count from the first of the date's month up to the date.
                if (xb::deleted() || (k != "0" && k != "1") || d < month + "01" || d > date) continue;
                add(ftext("CDE1"));
            }
        }
    }
    const std::vector<GodownRow> godown = godownRows();
    const BagWeights bags = bagWeights(items);
    const AverageInputs avg = averageInputs(method, godown, date, bags);
    const std::map<std::string, Opening>& openings = avg.openings;
    std::vector<StockRow> rows;
    for (const auto& [key, q] : qty) {
        auto it = items.find(key.first);
        // Items that are not in PRODUCT, and items with PBASE "3", take no row.
        if (it == items.end() || it->second.pbase == "3") continue;
        if (key.second[0] == '?') {
            // An unheaded account is warned about only when its quantity, rounded to three
            // decimals, is not zero.
            if (areas::round(q, 3) != 0) warnUnheaded(key.first, key.second.substr(1));
            continue;
        }
        StockRow r = rowFor(it->second, key.second);
        r.qty = areas::round(q, 3);
        r.rate = it->second.ipe2;
        // The starting rate is IPE2, replaced by the year-start opening rate of the item and head
        // when there is one.
        if (auto o = openings.find(key.first + key.second); o != openings.end()) r.rate = o->second.rate;
        rows.push_back(std::move(r));
    }
    sortRows(rows);
    valueRows(rows, items, method, pct, date, purchasesByItem(heads, bags, date), avg);

    // The heads' totals; a negative stock is asked about before anything is written.
    // An operator who is asked about negative stock is told of the stock left out as well.
    if (ask) showWarnings();
    std::map<std::string, HeadTotal> totals;
    std::map<std::string, int> decimals;
    for (const StockRow& r : rows) {
        if (r.qty * r.rate < 0) {
            // A negative stock value asks the caller; a no ends the run before anything is
            // written, a yes or no callback leaves the row out of the totals, though it is still
            // written to stock4.
            if (ask && !ask(r.item, r.head)) return RunResult::Cancelled;
            continue;
        }
        auto it = items.find(r.item);
        HeadTotal& t = totals[r.head];
        t.qty += r.qty;
        t.value += areas::round(r.qty * r.rate, 2);
        // The bulk is the quantity times the item's bulk factor (1 for an unknown item): 100 at
        // 0.5 is 50.
        t.bulk += r.qty * (it == items.end() ? 1 : it->second.bulk);
        // The head's rate decimals are those of its last row in row order.
        decimals[r.head] = it == items.end() ? 2 : it->second.rtdc;
    }
    for (auto& [head, t] : totals) {
        t.value = areas::round(t.value, 2);
        // Value over bulk: 2500 over a bulk of 50 gives 50; a head with no positive bulk keeps
        // rate 0.
        if (t.bulk > 0) t.rate = areas::round(t.value / t.bulk, decimals[head]);
    }

    Keep keep;
    OpenIfNeeded s4("STOCK4", nullptr);
    // A firm without the table still gets its items' rates and its heads' totals.
    const bool table = keep.select("STOCK4");
    if (table) {
        keep.keep(xb::currentArea());
        // STOCK4's table lock is held through stock4, the item costs and the head totals.
        FILELOCK();
        rewriteStock4(rows, date);
    }
    writeItemCosts(rows);
    storeHeadTotals(totals, date, HeadStore::Replace);
    g_lastTotals = totals;
    if (table) {
        // STOCK4 is selected again before UN_LOCK, since the writes in between select other
        // tables.
        xb::dbSelectArea("STOCK4");
        UN_LOCK();
    }
    return RunResult::Done;
}

struct RunOpen::Held {
    // Members are destroyed in reverse order, so the tables this object opens close before sync
    // ends.
    xb::DeferredSync sync;
    // The items by code, as the item look-ups of the run find them; the run's own passes read them
    // in natural order.
    OpenIfNeeded master{"MASTER", "mce"}, product{"PRODUCT", editionK() ? "kiic" : "xiic"}, cstock{"CSTOCK", "cstock"};
};

RunOpen::RunOpen() : held_(std::make_unique<Held>()) {}

RunOpen::~RunOpen() = default;

RunResult openingStock() {
    const RunOpen run;
    const std::string start = yearStart();
    const std::map<std::string, Item> items = loadItems();
    std::map<std::string, HeadTotal> totals;
    for (const GodownRow& r : godownRows()) {
        // Every "N" row dated on or before the year start adds its quantity as it stands; GAF is
        // not read here.
        if (r.activity != "N" || r.date > start) continue;
        auto it = items.find(r.item);
        HeadTotal& t = totals[r.head];
        t.qty += r.qty;
        t.value += areas::round(r.qty * r.rate, 2);
        t.bulk += r.qty * (it == items.end() ? 1 : it->second.bulk);
    }
    for (auto& [head, t] : totals) {
        t.value = areas::round(t.value, 2);
        if (t.bulk > 0) t.rate = areas::round(t.value / t.bulk, 2);
    }
    // Stored on the day before the year start under Replace; stock4 and the item costs are not
    // touched.
    storeHeadTotals(totals, dayBefore(start), HeadStore::Replace);
    g_lastTotals = totals;
    return RunResult::Done;
}

RunResult process(const ProcessChoice& c) {
    // Busy returns before anything is read or written.
    if (!mayRun()) return RunResult::Busy;
    const RunOpen run;
    g_lastWarnings.clear();
    const Heads heads = loadHeads();
    const std::map<std::string, Item> items = loadItems();
    const std::vector<GodownRow> godown = godownRows();
    const BagWeights bags = bagWeights(items);
    const AverageInputs avg = averageInputs(c.method, godown, c.date, bags);
    const std::map<std::string, Opening>& openings = avg.openings;
    // An item is chosen only if it is in PRODUCT and either all items were asked for or it is in
    // the choice.
    auto chosen = [&](const std::string& item) { return items.count(item) && (c.allItems || c.items.count(item)); };
    // Godown-wise, one pass per chosen godown; otherwise a single pass of five blanks that takes
    // every godown.
    const std::vector<std::string> passes = c.godownWise ? c.godowns : std::vector<std::string>{std::string(5, ' ')};

    // The item and goods-account pairs of the month totals.
    std::set<std::pair<std::string, std::string>> pairs;
    {
        Keep keep;
        OpenIfNeeded s2("STOCK2", "cde4");
        if (keep.select("STOCK2")) {
            keep.keep(xb::currentArea());
            xb::dbSetOrder(0);
            // Only item and account pairs found in the month totals are counted below.
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                if (!xb::deleted()) pairs.insert({code5(ftext("CDE")), code5(ftext("CDE1"))});
        }
    }
    const bool second = secondQuantity();
    const std::vector<BillLine> sales = billLines(false), purchases = billLines(true);
    // Quantity by item, account and godown.
    std::map<std::tuple<std::string, std::string, std::string>, double> q;
    auto inPass = [&](const std::string& g) -> const std::string* {
        for (const std::string& p : passes)
            if (!c.godownWise || p == g) return &p;
        return nullptr;
    };
    for (const GodownRow& r : godown) {
        if (r.date > c.date || !pairs.count({r.item, r.head})) continue;
        const std::string* p = inPass(r.godown);
        if (!p) continue;
        const double v = second ? r.qty1 : r.qty + bagWeightOf(bags, r.item) * r.bags;
        // Godown rows add coming in and subtract going out.
        q[{r.item, r.head, *p}] += r.out ? -v : v;
    }
    for (const BillLine& b : sales) {
        if (b.date > c.date || !pairs.count({b.item, b.goods})) continue;
        const std::string* p = inPass(b.godown);
        if (!p) continue;
        const double v =
            second ? (b.ptype == "1" ? -b.qty1 : b.qty1) : b.qty + bagWeightOf(bags, b.item) * b.bags + b.free;
        q[{b.item, b.goods, *p}] -= v;
    }
    for (const BillLine& b : purchases) {
        if (b.date > c.date || !pairs.count({b.item, b.goods})) continue;
        const std::string* p = inPass(b.godown);
        if (!p) continue;
        // Purchases add; with the second quantity a PTYPE "0" purchase subtracts.
        const double v = second ? (b.ptype == "0" ? -b.qty1 : b.qty1) : b.qty + bagWeightOf(bags, b.item) * b.bags;
        q[{b.item, b.goods, *p}] += v;
    }
    std::map<std::string, StockRow> fresh;  // by item + head + godown
    size_t done = 0;
    for (const auto& [item, account] : pairs) {
        ++done;
        if (!chosen(item) || items.at(item).pbase == "3") continue;
        const std::string head = heads.stockOf(account);
        if (head.empty()) {
            for (const std::string& god : passes)
                if (const auto found = q.find({item, account, god}); found != q.end() && found->second != 0) {
                    // An unheaded account with stock in any pass is warned about once and takes no
                    // row.
                    warnUnheaded(item, account);
                    break;
                }
            continue;
        }
        WARN(23, "Processing " + item + " " + head + "  please do not interrupt ");
        showCount(done, pairs.size());
        const Item& it = items.at(item);
        for (const std::string& god : passes) {
            const auto found = q.find({item, account, god});
            if (found == q.end() || found->second == 0) continue;
            // Keyed by item, head and godown, so several goods accounts on one stock head sum into
            // one row.
            auto [row, added] = fresh.emplace(item + head + god, rowFor(it, head));
            if (added) {
                row->second.godown = c.godownWise ? god : std::string(5, ' ');
                auto n = c.godownNames.find(god);
                row->second.godownName = n == c.godownNames.end() ? std::string() : n->second;
                // A new row starts at the method's item price, or at the item and head's nonzero
                // year-start opening rate when there is one.
                double rate = methodPrice(it, c.method);
                if (auto o = openings.find(item + head); o != openings.end() && o->second.rate != 0)
                    rate = o->second.rate;
                row->second.rate = rate;
            }
            row->second.qty = areas::round(row->second.qty + found->second, 3);
        }
    }

    Keep keep;
    OpenIfNeeded s4("STOCK4", nullptr);
    // Without STOCK4 the run ends here, having written nothing.
    if (!keep.select("STOCK4")) return RunResult::NoTable;
    keep.keep(xb::currentArea());
    FILELOCK();
    std::vector<StockRow> rows;
    if (!c.clearOld) {
        // Unless the old rows are cleared, earlier rows of items not chosen are kept as "N",
        // keeping their rates; the chosen items' old rows are replaced by the fresh ones.
        for (StockRow& r : readStock4()) {
            if (!chosen(r.item)) {
                r.cte = "N";
                rows.push_back(std::move(r));
            }
        }
    }
    for (auto& [k, r] : fresh) rows.push_back(std::move(r));
    // Rows of a switched-off category go, earlier runs' included.
    std::erase_if(rows, [&](const StockRow& r) {
        auto cat = heads.category.find(r.head);
        // A head with no category counts as category 0; rows of a category switched off are
        // dropped.
        return !c.categories[cat == heads.category.end() ? 0 : cat->second];
    });
    sortRows(rows);
    valueRows(rows, items, c.method, c.pct, c.date, purchasesByItem(heads, bags, c.date), avg);
    // Outside business G, rows of zero quantity are dropped after valuing, so their quantities
    // have still counted in each pair's rate.
    if (!businessG()) std::erase_if(rows, [](const StockRow& r) { return r.qty == 0; });
    rewriteStock4(rows, c.date);
    writeItemCosts(rows);
    xb::dbSelectArea("STOCK4");
    UN_LOCK();
    return RunResult::Done;
}

}  // namespace kx::closing
