// Stock statements: rows of an item and stock head per period from its movements, and the print
// body of format 025.
#include "reports/stock_statement.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>

#include "accounts/godown.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/bodies.h"
#include "print/section.h"
#include "reports/ask.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"

namespace kx::stock {

namespace {

using body::setVar;
using xb::Value;

const char kActivityCodes[] = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

std::string dateKey(Period p, const std::string& date) {
    switch (p) {
    case Period::Summary:
        return "00000000";
    case Period::DateWise:
        return date;
    case Period::MonthWise:
        return date.substr(0, 6) + "00";
    }
    return "00000000";
}

struct Kept {
    std::vector<StatementRow> rows;
    StatementOptions options;
    StatementBills bills;
};

Kept& kept() {
    static Kept k;
    return k;
}

}  // namespace

int activityColumn(const std::string& code) {
    if (code.size() != 1) return -1;
    const char* at = std::char_traits<char>::find(kActivityCodes, kActivities, char(std::toupper(code[0])));
    return at ? int(at - kActivityCodes) : -1;
}

namespace {

// The price-table row of an item in a stock head (every head when consolidated) on a date: its
// rate and value.
std::pair<double, double> priceTableOf(const std::string& item, const std::string& head, const std::string& date) {
    areas::Keep keep;
    areas::OpenIfNeeded c("CSTOCK", "cstock");
    if (!keep.select("CSTOCK")) return {0, 0};
    xb::dbSetOrder(1);
    const std::string key = "0" + xb::padr(item, 5);
    double rate = 0, value = 0;
    const bool all = head == "00000";
    for (xb::dbSeek(Value::str(all ? key : key + head), 1);
         !xb::eof() && ftext("CTE") + ftext("IIC") == key && (all || ftext("ISH") == head); xb::dbSkip(1)) {
        if (xb::deleted() || ftext("DTE") != date) continue;
        rate = fnum("RATE");
        value += fnum("AMT");
    }
    return {rate, value};
}

// The stored opening value of a stock head (every head when empty): its price-table rows of the
// date.
double headOpeningValue(const std::string& head, const std::string& date) {
    areas::Keep keep;
    areas::OpenIfNeeded c("CSTOCK", "cstock");
    if (!keep.select("CSTOCK")) return 0;
    xb::dbSetOrder(1);
    const std::string key = "100000" + head;
    double value = 0;
    for (xb::dbSeek(Value::str(key), 1);
         !xb::eof() && xb::left(ftext("CTE") + ftext("IIC") + ftext("ISH"), key.size()) == key; xb::dbSkip(1))
        if (!xb::deleted() && ftext("DTE") == date) value += fnum("AMT");
    return value;
}

std::string dayBefore(const std::string& date) { return xb::dateToDtos(xb::dateFromDtos(date) - 1); }

}  // namespace

std::vector<StatementRow> buildStatement(const StatementOptions& o, StatementBills* bills) {
    MoveQuery q;
    q.items = o.items;
    q.last = o.last;
    q.challan = firmChallanRule();
    const std::string startKey = dateKey(o.period, o.start);
    q.values = o.values;
    q.valueTexts = false;
    q.details = o.details;
    // A movement to be valued once every movement of its item and stock head is read: its costing
    // entry and the row value it adds to (with its sign).
    struct Pending {
        double* target;
        double sign;
        char kind;
        bool receipt;
        std::array<char, 8> date;
        double qty, rate, amount;
    };
    // Each item's rows by stock head and date key, added up as the movements are read.
    struct ItemRows {
        std::map<std::pair<std::string, std::string>, StatementRow> rows;
        std::map<std::string, std::vector<Pending>> pending;  // by the movement's own stock head
        bool moved = false;
        double factor = 1;
        int decimals = 0;
        bool skip = false;
    };
    std::map<std::string, ItemRows> byItem;
    forEachMove(q, [&](const std::string& item, Move& m) {
        auto found = byItem.find(item);
        if (found == byItem.end()) {
            const ItemFacts f = itemFacts(item);
            ItemRows fresh;
            fresh.skip = !f.found || f.type == "3";
            fresh.factor = f.factor(o.unit);
            fresh.decimals = f.decimals;
            found = byItem.emplace(item, std::move(fresh)).first;
        }
        ItemRows& mine = found->second;
        if (mine.skip) return;
        const std::string head = o.consolidate ? "00000" : m.head;
        const double qty = m.qty * mine.factor;
        // The value goes in with the movement's sign (receipts in, issues out).
        auto valued = [&](double* target, double sign) {
            if (!o.values) return;
            Pending p{target, sign, m.kind, m.costReceipt, {}, m.costQty, m.costRate, m.costAmount};
            m.date.copy(p.date.data(), p.date.size());
            mine.pending[m.head].push_back(p);
        };
        // A movement left out by the choices still takes its place in the first-in first-out list.
        if (!o.choice.passes(m)) {
            valued(nullptr, 0);
            return;
        }
        const double sign = m.receipt() ? 1 : -1;
        const double free = m.freeQty * mine.factor;
        if (m.opening || m.date < o.start) {
            StatementRow& r = mine.rows[{head, startKey}];
            r.opening += qty;
            r.freeOpening += free;
            r.bagsOpening += m.bags;
            valued(&r.openingValue, sign);
            if (m.opening || o.cumulative.empty() || m.date < o.cumulative)
                r.cumOpening += qty;
            else if (m.kind == 'V')
                (qty >= 0 ? r.cumReceipts : r.cumIssues) += std::fabs(qty);
            else if (m.kind == 'P')
                r.cumPurchases += qty;
            else
                r.cumSales -= qty;
            return;
        }
        mine.moved = true;
        if (bills && m.kind != 'V') (m.kind == 'S' ? bills->sales : bills->purchases).insert(m.doc);
        mine.rows[{head, startKey}];
        StatementRow& r = mine.rows[{head, dateKey(o.period, m.date)}];
        (free >= 0 ? r.freeIn : r.freeOut) += std::fabs(free);
        switch (m.kind) {
        case 'V': {
            (m.bags >= 0 ? r.bagsReceived : r.bagsIssued) += std::fabs(m.bags);
            (m.receipt() ? r.receipts : r.issues) += qty;
            valued(m.receipt() ? &r.receiptValue : &r.issueValue, 1);
            const int col = activityColumn(m.activity);
            if (col >= 0) r.activity[size_t(col)] += qty;
            break;
        }
        case 'P':
            if (qty < 0) r.purchaseReturns -= qty;
            r.purchases += qty;
            r.bagsPurchased += m.bags;
            r.purchaseAmount += m.amount;
            valued(&r.purchaseValue, sign);
            break;
        default:
            if (qty > 0) r.saleReturns += qty;
            r.sales -= qty;
            r.bagsSold -= m.bags;
            r.saleAmount += m.amount;
            if (m.exempt) r.exemptSales += m.amount;
            r.exciseValue += m.exValue;
            r.duty += m.exDuty;
            r.cess += m.exCess;
            r.higherCess += m.exHigherCess;
            r.addDuty += m.exAddDuty;
            if (m.exRate != 0) r.exciseRate = m.exRate;
            valued(&r.saleValue, -sign);
            break;
        }
    });
    // First-in first-out values: one list an item and stock head, from the movements read.
    for (auto& [item, mine] : byItem) {
        for (auto& [head, pending] : mine.pending) {
            std::vector<FifoEntry> entries;
            entries.reserve(pending.size());
            for (const Pending& p : pending) {
                Move m;
                m.kind = p.kind;
                m.costReceipt = p.receipt;
                m.date.assign(p.date.data(), p.date.size());
                m.costQty = p.qty;
                m.costRate = p.rate;
                m.costAmount = p.amount;
                entries.push_back(costEntry(m));
            }
            const auto values = valueEntries(std::move(entries), mine.decimals, false);
            for (size_t i = 0; i < pending.size(); ++i)
                if (pending[i].target) *pending[i].target += pending[i].sign * values[i].first;
        }
        mine.pending.clear();
    }

    std::vector<ItemFacts> items;
    if (o.scope == Scope::All) {
        for (ItemFacts& f : allItems())
            if (o.items.empty() || o.items.count(f.code)) items.push_back(std::move(f));
    } else {
        for (const auto& [item, mine] : byItem)
            if (!mine.skip) items.push_back(itemFacts(item));
    }
    std::vector<StatementRow> rows;
    for (const ItemFacts& f : items) {
        if (!f.found || f.type == "3") continue;
        ItemRows& mine = byItem[f.code];
        if (o.scope == Scope::Moving && !mine.moved) continue;
        if (mine.rows.empty()) {
            if (o.scope != Scope::All) continue;
            mine.rows[{o.consolidate ? "00000" : xb::padr(stockHeadOf(f.saleHead), 5), startKey}];
        }
        // Within an item and head each period opens with the closing of the one before.
        const StatementRow* before = nullptr;
        for (auto& [key, r] : mine.rows) {
            r.item = f.code;
            r.head = key.first;
            r.date = key.second;
            r.facts = f;
            if (before && before->head == r.head) {
                r.opening = before->closing();
                r.freeOpening = before->freeClosing();
                r.bagsOpening = before->bagsClosing();
                r.openingValue = before->openingValue + before->purchaseValue + before->receiptValue -
                                 before->saleValue - before->issueValue;
            }
            before = &r;
        }
        for (auto& [key, r] : mine.rows)
            if (o.scope != Scope::NonZero || !r.idle() || !o.cumulative.empty()) rows.push_back(std::move(r));
    }
    if (o.priceTable) {
        const std::string before = dayBefore(o.start);
        for (StatementRow& r : rows) {
            std::tie(r.priceOpenRate, r.priceOpenValue) = priceTableOf(r.item, r.head, before);
            std::tie(r.priceCloseRate, r.priceCloseValue) = priceTableOf(r.item, r.head, o.last);
        }
    }
    auto order = [](const StatementRow& r) {
        return xb::padr(xb::left(r.facts.name, 10), 10) + r.item + r.head + r.date;
    };
    std::stable_sort(rows.begin(), rows.end(),
                     [&order](const StatementRow& a, const StatementRow& b) { return order(a) < order(b); });
    return rows;
}

void setStatementRows(std::vector<StatementRow> rows, const StatementOptions& o, StatementBills bills) {
    kept().rows = std::move(rows);
    kept().options = o;
    kept().bills = std::move(bills);
}

std::string UNIT1XX(double qty, double factorArg) {
    const double f = factorArg == 0 ? 1 : factorArg;
    const double scaled = std::round(qty * f * 1000) / 1000;
    const double rest = std::fmod(scaled, f);
    const double whole = (scaled - rest) / f;
    return xb::alltrim(MAKESTR(whole, 12, 0)) + "." + xb::alltrim(MAKESTR(rest, 12, 0));
}

namespace {

std::string qtyText(double v, int dec) { return MAKESTR(v, 12, dec); }
std::string amountText(double v) { return MAKESTR(v, 12, 2); }
// value / |quantity| with 2 decimals, blank when the quantity is 0.
std::string rateText(double value, double qty) {
    return std::fabs(qty) < 0.0000005 ? std::string() : MAKESTR(value / std::fabs(qty), 12, 2);
}
std::string marginText(double margin, double cost) {
    return std::fabs(cost) < 0.005 ? std::string() : xb::alltrim(MAKESTR(margin * 100 / cost, 12, 2)) + "%";
}
std::string var3(char letter, int n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%c%03d", letter, n);
    return buf;
}

std::string headName(const std::string& head) {
    if (head == "00000") return {};
    return xb::rtrim(seekText("MASTER", head, "MNE"));
}

std::string monthText(const std::string& key) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const int m = std::atoi(key.substr(4, 2).c_str());
    if (m < 1 || m > 12) return {};
    return std::string(kMonths[m - 1]) + "'" + key.substr(2, 2);
}

// The summed values of a line (or of a total), in the first unit.
struct Sums {
    double q[9] = {};  // opening .. closing as C012 .. C020
    double costValue = 0, sales = 0, purchases = 0;
    std::array<double, kActivities> act{};
    double v[9] = {};  // first-in first-out values C251 .. C259
    double ipe1 = 0, ipe1a = 0, ipe3 = 0;
    double free[4] = {};  // opening, received, issued, closing (C111 .. C114)
    double bags[8] = {};  // opening, purchased, received, in, sold, issued, out, closing (C117 .. C124)
    double bagWeight = 0;
    double excise[7] = {};  // exempt sales, value, duty, cess, rate, other sales, higher cess (C131 .. C136)
    double addDuty = 0;
    double cum[9] = {};    // C137 .. C145
    double price[4] = {};  // price-table rate and value before the start, on the last date (C158 .. C161)
    void add(const Sums& s) {
        for (int i = 0; i < 4; ++i) price[i] += s.price[i];
        for (int i = 0; i < 4; ++i) free[i] += s.free[i];
        for (int i = 0; i < 8; ++i) bags[i] += s.bags[i];
        for (int i = 0; i < 7; ++i) excise[i] += s.excise[i];
        for (int i = 0; i < 9; ++i) cum[i] += s.cum[i];
        bagWeight += s.bagWeight;
        addDuty += s.addDuty;
        for (int i = 0; i < 9; ++i) {
            q[i] += s.q[i];
            v[i] += s.v[i];
        }
        costValue += s.costValue;
        sales += s.sales;
        purchases += s.purchases;
        for (size_t i = 0; i < act.size(); ++i) act[i] += s.act[i];
        ipe1 += s.ipe1;
        ipe1a += s.ipe1a;
        ipe3 += s.ipe3;
    }
};

Sums sumsOf(const StatementRow& r) {
    Sums s;
    const double closing = r.closing();
    s.q[0] = r.opening;
    s.q[1] = r.purchases;
    s.q[2] = r.receipts;
    s.q[3] = r.opening + r.purchases + r.receipts;
    const bool returnsApart = xb::alltrim(rs::MFCODE.text()) == "F";
    s.q[4] = r.purchases + r.receipts;
    s.q[5] = std::fabs(r.sales);
    s.q[6] = std::fabs(r.issues);
    s.q[7] = std::fabs(r.sales) + std::fabs(r.issues);
    if (returnsApart) {
        // A return is counted on the side it goes back to: a sale return as a receipt, a purchase
        // return as an issue.
        s.q[4] = r.purchases + r.purchaseReturns + r.receipts + r.saleReturns;
        s.q[7] = r.sales + r.saleReturns + std::fabs(r.issues) + r.purchaseReturns;
    }
    s.q[8] = closing;
    s.costValue = std::round(closing * r.facts.ipe2 * 100) / 100;
    s.sales = r.saleAmount;
    s.purchases = r.purchaseAmount;
    s.act = r.activity;
    s.v[0] = r.openingValue;
    s.v[1] = r.purchaseValue;
    s.v[2] = r.receiptValue;
    s.v[3] = r.openingValue + r.purchaseValue + r.receiptValue;
    s.v[4] = r.purchaseValue + r.receiptValue;
    s.v[5] = r.saleValue;
    s.v[6] = r.issueValue;
    s.v[7] = r.saleValue + r.issueValue;
    s.v[8] = s.v[3] - s.v[7];
    s.ipe1 = std::round(closing * r.facts.ipe1 * 100) / 100;
    s.ipe1a = std::round(closing * r.facts.ipe1a * 100) / 100;
    s.ipe3 = std::round(closing * r.facts.ipe3 * 100) / 100;
    const double fr[4] = {r.freeOpening, r.freeIn, r.freeOut, r.freeClosing()};
    std::copy(std::begin(fr), std::end(fr), s.free);
    const double in = r.bagsOpening + r.bagsPurchased + r.bagsReceived, out = r.bagsSold + r.bagsIssued;
    const double bg[8] = {r.bagsOpening, r.bagsPurchased, r.bagsReceived, in, r.bagsSold, r.bagsIssued, out, in - out};
    std::copy(std::begin(bg), std::end(bg), s.bags);
    s.bagWeight = (in - out) * r.facts.bagWeight;
    const double ex[7] = {r.exemptSales, r.exciseValue, r.duty, r.cess, r.exciseRate, r.saleAmount - r.exemptSales,
                          r.higherCess};
    std::copy(std::begin(ex), std::end(ex), s.excise);
    s.addDuty = r.addDuty;
    const double cumIn = r.cumOpening + r.cumPurchases + r.cumReceipts, cumOut = r.cumSales + r.cumIssues;
    const double cu[9] = {r.cumOpening, r.cumPurchases, r.cumReceipts, cumIn,         r.cumPurchases + r.cumReceipts,
                          r.cumSales,   r.cumIssues,    cumOut,        cumIn - cumOut};
    std::copy(std::begin(cu), std::end(cu), s.cum);
    const double pr[4] = {r.priceOpenRate, r.priceOpenValue, r.priceCloseRate, r.priceCloseValue};
    std::copy(std::begin(pr), std::end(pr), s.price);
    return s;
}

// Writes the summed values under the letter ("C" a line, "B" a total); mixed: the quantities
// C012 to C107 and C111 to C114 as whole bulk units and remainder.
void putSums(char letter, const Sums& s, int dec, double bulk, double second, bool mixed = false) {
    auto qty = [&](double v) { return mixed ? UNIT1XX(v, bulk) : qtyText(v, dec); };
    for (int i = 0; i < 9; ++i) {
        setVar(var3(letter, 12 + i), qty(s.q[i]));
        setVar(var3(letter, 63 + i), qty(s.q[i] * (bulk == 0 ? 1 : bulk)));
        setVar(var3(letter, letter == 'C' ? 180 + i : 280 + i), qtyText(s.q[i] / (second == 0 ? 1 : second), dec));
        setVar(var3(letter, 251 + i), amountText(s.v[i]));
        setVar(var3(letter, 261 + i), rateText(s.v[i], s.q[i]));
    }
    setVar(var3(letter, 22), amountText(s.costValue));
    setVar(var3(letter, 23), amountText(s.sales));
    setVar(var3(letter, 24), amountText(s.purchases));
    for (size_t i = 0; i < s.act.size(); ++i) {
        setVar(var3(letter, 28 + int(i)), qty(s.act[i]));
        setVar(var3(letter, 73 + int(i)), qty(s.act[i] * (bulk == 0 ? 1 : bulk)));
    }
    for (int i = 0; i < 4; ++i) setVar(var3(letter, 111 + i), qty(s.free[i]));
    for (int i = 0; i < 8; ++i) {
        setVar(var3(letter, 117 + i), qtyText(s.bags[i], 0));
        setVar(var3(letter, 149 + i), qtyText(s.bags[i], dec));
    }
    setVar(var3(letter, 127), qtyText(s.bagWeight, dec));
    setVar(var3(letter, 128), qtyText(s.q[8] - s.bagWeight, dec));
    setVar(var3(letter, 157), qtyText(s.bagWeight, dec));
    for (int i = 0; i < 6; ++i)
        if (letter == 'C' || i != 4) setVar(var3(letter, 131 + i), amountText(s.excise[i]));
    setVar(var3(letter, 146), amountText(s.excise[6]));
    setVar(var3(letter, 147), amountText(s.addDuty));
    for (int i = 0; i < 9; ++i) setVar(var3(letter, 137 + i), qtyText(s.cum[i], dec));
    for (int i = 0; i < 4; ++i)
        if (letter == 'C' || i % 2 == 1) setVar(var3(letter, 158 + i), amountText(s.price[i]));
    setVar(var3(letter, 162), rateText(s.sales, s.q[5]));
    setVar(var3(letter, 166), amountText(s.ipe1));
    setVar(var3(letter, 167), amountText(s.ipe1a));
    setVar(var3(letter, 168), amountText(s.ipe3));
    setVar(var3(letter, 274), amountText(s.sales - s.v[5]));
    setVar(var3(letter, 275), marginText(s.sales - s.v[5], s.v[5]));
}

void heads(const StatementOptions& o) {
    setVar("H001", xb::rtrim(rs::CN.text()));
    setVar("H002", xb::rtrim(rs::CN1.text()));
    setVar("H003", MAKESTR(prs::PG.number(), 2));
    setVar("H004", body::printDate());
    setVar("H005", body::slashedDate(o.start));
    setVar("H006", body::slashedDate(o.last));
    for (const char* h : {"H007", "H008", "H009", "H010"}) setVar(h, "");
    setVar("H011", o.cumulative.empty() ? std::string() : body::slashedDate(o.cumulative));
}

}  // namespace

void REPO025A(const StatementBills& bills) {
    // The narration rows are read only when bills took part.
    std::optional<areas::OpenIfNeeded> n;
    if (!bills.sales.empty() || !bills.purchases.empty()) n.emplace("NARA1", "nara1");
    // Sales: the rows of kind "3" of each bill; purchases kind "2"; summed by charge code.
    auto side = [](const std::set<std::string>& keys, const char* prefix, char kind, int names, int amounts) {
        for (int i = 0; i < 10; ++i) {
            setVar(var3('B', names + i), "");
            setVar(var3('B', amounts + i), "");
        }
        std::map<char, double> sums;
        {
            areas::Keep keep;
            if (!keep.select("NARA1")) return;
            xb::dbSetOrder(1);
            for (const std::string& bill : keys) {
                const std::string key = prefix + bill + kind;
                for (xb::dbSeek(Value::str(key), 1);
                     !xb::eof() && xb::left(ftext("BBN") + ftext("BDC"), key.size()) == key; xb::dbSkip(1)) {
                    const std::string bdc = ftext("BDC");
                    if (!xb::deleted() && bdc.size() > 1) sums[bdc[1]] += fnum("BNET");
                }
            }
        }
        int slot = 0;
        for (const auto& [code, amount] : sums) {
            setVar(var3('B', names + slot), body::codeBookName(std::string(1, kind) + code));
            setVar(var3('B', amounts + slot), amountText(amount));
            if (++slot == 10) break;
        }
    };
    side(bills.sales, "s", '3', 171, 181);
    side(bills.purchases, "x", '2', 191, 201);
}

namespace {

// The group keys of items: the first 5 characters of the group's name + its code, and the names.
class Groups {
public:
    // The key of group g (1 to 3) of the item.
    const std::string& key(const ItemFacts& f, int g) { return entry(f, g).first; }
    const std::string& name(const ItemFacts& f, int g) { return entry(f, g).second; }

private:
    const std::pair<std::string, std::string>& entry(const ItemFacts& f, int g) {
        const std::string& code = f.groupCode[size_t(g - 1)];
        auto it = known_.find({g, code});
        if (it == known_.end()) {
            // Edition A: the areas of IGP3 and IGP5, code-book "0" + IVC; edition K: code-book "1" +
            // IIG1, "7" + IIG, the area of IIV.
            const bool k = editionK();
            std::string name;
            if (g == 3 && !k)
                name = body::codeBookName("0" + code);
            else if (k && g < 3)
                name = body::codeBookName((g == 1 ? "1" : "7") + code);
            else {
                areas::OpenIfNeeded a("AREA1", "ace1");
                name = xb::rtrim(seekText("AREA1", code, "ANE"));
            }
            it = known_.emplace(std::make_pair(g, code), std::make_pair(xb::padr(xb::left(name, 5), 5) + code, name))
                     .first;
        }
        return it->second;
    }
    std::map<std::pair<int, std::string>, std::pair<std::string, std::string>> known_;
};

// The key a row is ordered by, its statement line and its group (rows of one group value share
// the sub-total).
struct Placed {
    const StatementRow* row;
    std::string order, line, group, groupName;
};

std::vector<Placed> placeRows(const std::vector<StatementRow>& rows, const StatementOptions& o, Groups& groups) {
    std::vector<Placed> out;
    out.reserve(rows.size());
    for (const StatementRow& r : rows) {
        Placed p{&r, {}, {}, {}, {}};
        const std::string tail = r.head + r.date;
        if (o.contents > 1) {
            const int g = o.contents - 1;
            const std::string& key = groups.key(r.facts, g);
            p.order = key + tail;
            p.line = key + tail;
            if (o.period != Period::Summary) {
                p.group = key;
                p.groupName = groups.name(r.facts, g);
            }
        } else {
            for (int option : o.indexOn) switch (option) {
                case 1:
                    p.order += xb::padr(xb::left(r.facts.name, 15), 15);
                    break;
                case 2:
                    p.order += MAKESTR(1000000000 + std::atof(r.facts.userCode.c_str()), 10, 0);
                    break;
                case 3:
                    p.order += xb::padr(r.facts.userCode, 10);
                    break;
                case 4:
                case 5:
                case 6:
                    p.order += groups.key(r.facts, option - 3);
                    break;
                default:
                    p.order += r.item;
                }
            if (o.indexOn.empty()) p.order = xb::padr(xb::left(r.facts.name, 10), 10) + r.item;
            p.order += tail;
            p.line = r.item + tail;
            const int first = o.indexOn.empty() ? 0 : o.indexOn.front();
            if (first >= 4 && first <= 6) {
                p.group = groups.key(r.facts, first - 3);
                p.groupName = groups.name(r.facts, first - 3);
            } else if (o.period != Period::Summary) {
                p.group = r.item;
                p.groupName = r.facts.name;
            }
        }
        out.push_back(std::move(p));
    }
    std::stable_sort(out.begin(), out.end(), [](const Placed& a, const Placed& b) { return a.order < b.order; });
    return out;
}

}  // namespace

void REPO025() {
    areas::OpenIfNeeded m("MASTER", "mce");
    const Kept& k = kept();
    const StatementOptions& o = k.options;
    body::Frame frame("H003");
    heads(o);
    frame.header();
    Groups groups;
    const std::vector<Placed> placed = placeRows(k.rows, o, groups);
    Sums total, groupTotal;
    long serial = 0;
    int decimals = 0, groupDecimals = 0;
    std::string lastItem;
    // A group's sub-total, and the page eject after it when asked.
    auto subTotal = [&](const Placed& p) {
        if (!o.subTotals || p.group.empty()) return;
        putSums('B', groupTotal, groupDecimals, 1, 1);
        setVar("B135", p.groupName);
        frame.footer();
        if (o.eject) {
            frame.newPage();
            frame.header();
        }
    };
    for (size_t i = 0; i < placed.size();) {
        // One statement line: the rows of one line key; its values from the first row.
        const Placed& first = placed[i];
        const StatementRow& r = *first.row;
        const ItemFacts& f = r.facts;
        Sums s;
        for (; i < placed.size() && placed[i].line == first.line && placed[i].group == first.group; ++i)
            s.add(sumsOf(*placed[i].row));
        const bool groupLine = o.contents > 1;
        const int dec = groupLine ? 2 : f.decimals;
        setVar("C001", std::to_string(++serial));
        setVar("C002", groupLine ? groups.name(f, o.contents - 1) : f.name);
        setVar("C003", f.unit1);
        setVar("C004", f.userCode);
        setVar("C005", xb::rtrim(f.code));
        setVar("C006", f.unitBulk);
        setVar("C007", f.unit2);
        setVar("C008", MAKESTR(f.bulk, 12, 5));
        setVar("C009", MAKESTR(f.second, 12, 5));
        setVar("C010", headName(r.head));
        setVar("C021", amountText(f.ipe2));
        setVar("C163", amountText(f.ipe3));
        setVar("C164", amountText(f.ipe1));
        setVar("C165", amountText(f.ipe1a));
        setVar("C108", o.period == Period::DateWise    ? xb::dtoc(xb::dateFromDtos(r.date))
                       : o.period == Period::MonthWise ? monthText(r.date)
                                                       : std::string());
        setVar("C125", "");
        setVar("C126", r.item != lastItem ? "Y" : "N");
        lastItem = r.item;
        putSums('C', s, dec, f.bulk, f.second, o.unit == 4 && !groupLine);
        for (int j = 0; j < 9; ++j) setVar(var3('C', 171 + j), UNIT1XX(s.q[j], f.bulk));
        total.add(s);
        groupTotal.add(s);
        decimals = std::max(decimals, dec);
        groupDecimals = std::max(groupDecimals, dec);
        frame.breakIfFull();
        frame.detail();
        if (i == placed.size() || placed[i].group != first.group) {
            subTotal(first);
            groupTotal = Sums();
            groupDecimals = 0;
        }
    }
    putSums('B', total, decimals, 1, 1);
    setVar("B135", "");
    // At the year start the opening value is each stock head's stored opening, counted once.
    const int32_t yearStart = ask::runDate(rs::DATE1);
    if (o.priceTable && yearStart && o.start <= xb::dateToDtos(yearStart)) {
        std::set<std::string> heads;
        for (const StatementRow& r : k.rows) heads.insert(r.head);
        double opening = 0;
        for (const std::string& h : heads) opening += headOpeningValue(h == "00000" ? "" : h, dayBefore(o.start));
        setVar("B159", amountText(opening));
    }
    REPO025A(k.bills);
    frame.footer();
    setStatementRows({}, o);
}

namespace {

const xb::ProcDef kProcs[] = {
    {"REPO025", xb::adapt<REPO025>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kStockStatementProcs = kProcs;

}  // namespace kx::stock
