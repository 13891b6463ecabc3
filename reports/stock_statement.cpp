// Stock statements: rows of an item and stock head per period from its movements, and the print
// body of format 025.
#include "reports/stock_statement.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "accounts/godown.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "print/bodies.h"
#include "print/heading.h"
#include "print/section.h"
#include "reports/ask.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "ui/ui.h"

namespace kx::stock {

namespace {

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
    // Statements still to be built and printed, after the rows above.
    std::vector<StatementOptions> runs;
    bool charges = false;
};

Kept& keptStockStatement() {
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

// The names of godowns (area1 rows of kind "D") by code, looked up once each.
class GodownNames {
public:
    const std::string& operator()(const std::string& code) {
        auto it = known_.find(code);
        if (it == known_.end()) {
            areas::OpenIfNeeded a("AREA1", "ace1");
            it = known_.emplace(code, code.empty() ? std::string() : xb::rtrim(seekText("AREA1", code, "ANE"))).first;
        }
        return it->second;
    }

private:
    std::map<std::string, std::string> known_;
};

// The row key of a godown in a statement with a row a godown: the first 5 characters of its name
// + its code; "0000000000" otherwise.
const std::string kNoGodown = "0000000000";
// The stock head of a statement whose stock heads are consolidated.
const std::string kAllHeads = "00000";

// Adds a movement's fat and solids-not-fat units into column at of the row, with sign.
void addMilk(StatementRow& r, size_t at, const Move& m, double sign) {
    r.milk[at][0] += sign * m.fat;
    r.milk[at][1] += sign * m.snf;
}

// PLOTDTL: the packing rows of a lot item's document line (owner: "q" + bill key + line of a
// sale, "p" + bill key + line of a purchase, voucher key + line) added into the row's lots under
// kind, issues negative.
void PLOTDTL(const Move& m, LotKind kind, StatementRow& r) {
    const std::string owner = (m.kind == 'S' ? "q" : m.kind == 'P' ? "p" : "") + m.doc + m.line;
    const double sign = m.receipt() ? 1 : -1;
    for (const body::Lot& l : body::lotsOf(owner)) {
        LotFigures& f = r.lots[l.number];
        if (f.text.empty()) f.text = l.name;
        f.qty[size_t(kind)] += sign * std::fabs(l.qty);
    }
}

// The closing lots of a row: its opening lots and the lots of its movements.
void closeLots(StatementRow& r) {
    for (auto& [number, f] : r.lots) {
        double closing = 0;
        for (int k = LotOpening; k < LotClosing; ++k) closing += f.qty[size_t(k)];
        f.qty[LotClosing] = closing;
    }
}

}  // namespace

std::vector<StatementOptions> statementRuns(const StatementOptions& o) {
    std::vector<std::pair<std::string, std::string>> periods;
    if (o.byDate && !o.start.empty() && !o.last.empty()) {
        for (int32_t d = xb::dateFromDtos(o.start), end = xb::dateFromDtos(o.last); d <= end; ++d)
            periods.emplace_back(xb::dateToDtos(d), xb::dateToDtos(d));
    } else {
        periods.emplace_back(o.start, o.last);
    }
    std::vector<std::string> godowns;
    if (o.godowns == GodownSplit::EachApart) godowns.assign(o.choice.godowns.begin(), o.choice.godowns.end());
    if (godowns.empty()) godowns.emplace_back();
    GodownNames godownName;
    std::vector<StatementOptions> runs;
    for (const auto& [start, last] : periods)
        for (const std::string& g : godowns) {
            StatementOptions one = o;
            one.start = start;
            one.last = last;
            if (!g.empty()) {
                one.choice.godowns = {g};
                one.godownName = godownName(g);
            }
            runs.push_back(std::move(one));
        }
    return runs;
}

namespace {

std::string godownKey(const StatementRow& r) {
    return r.godown.empty() ? kNoGodown : xb::padr(xb::left(r.godownName, 5), 5) + xb::padr(r.godown, 5);
}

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
    // The statement reads a document's key and line only for its lots and bottom charges, parties
    // and series only to choose by them.
    q.texts = o.lots || bills != nullptr;
    q.parties = !o.choice.parties.empty() || !o.choice.saleSeries.empty() || !o.choice.purchaseSeries.empty() ||
                !o.choice.stockSeries.empty();
    // A movement to be valued once every movement of its item and stock head is read: its costing
    // entry, the row value it adds to (with its sign) and its list (item and stock head). Kept small
    // and in one store in the order read: a statement of all items values every movement.
    struct Pending {
        double* target;
        double qty, rate, amount;
        std::array<char, 8> date;
        uint32_t list;
        int8_t sign;
        char kind;
        bool receipt;
    };
    std::vector<Pending> pending;
    uint32_t lists = 0;
    // Each item's rows by stock head, godown key and date key, added up as the movements are read.
    using RowKey = std::tuple<std::string, std::string, std::string>;
    struct ItemRows {
        std::map<RowKey, StatementRow> rows;
        // The row the last movement went into (an item's movements mostly go on into the same).
        const RowKey* lastKey = nullptr;
        StatementRow* lastRow = nullptr;
        StatementRow& row(const std::string& head, const std::string& god, const std::string& date) {
            if (lastKey && std::get<2>(*lastKey) == date && std::get<0>(*lastKey) == head &&
                std::get<1>(*lastKey) == god)
                return *lastRow;
            auto it = rows.try_emplace(RowKey{head, god, date}).first;
            lastKey = &it->first;
            lastRow = &it->second;
            return *lastRow;
        }
        std::vector<std::pair<std::string, uint32_t>> lists;  // the list of each stock head of the item
        uint32_t listOf(const std::string& head, uint32_t& count) {
            for (const auto& [h, l] : lists)
                if (h == head) return l;
            lists.emplace_back(head, count);
            return count++;
        }
        ItemFacts facts;  // the item's facts, read at its first movement
        bool moved = false;
        double factor = 1;
        int decimals = 0;
        bool skip = false;
        bool lotItem = false;
    };
    std::unordered_map<std::string, ItemRows> byItem;
    byItem.reserve(o.items.empty() ? 1024 : o.items.size());
    GodownNames godownName;
    const bool godownRows = o.godowns == GodownSplit::AsRows;
    const bool byBusiness = xb::alltrim(rs::MVL0.text()) == "G";
    std::optional<areas::OpenIfNeeded> packing;
    if (o.lots) packing.emplace("PACKING", "pack1");
    // The tables read and the item master stay open for the whole build.
    const MoveTables open;
    // Reserved once: the store of every movement of the tables read through.
    if (o.values && (o.items.empty() || o.items.size() > kSeekItems)) pending.reserve(rowsToRead());
    std::vector<ItemRows*> byNumber;  // each item's rows by the item's number in the walk
    forEachMove(q, [&](const std::string& item, size_t number, Move& m) {
        if (number >= byNumber.size()) byNumber.resize(number + 1, nullptr);
        ItemRows*& known = byNumber[number];
        if (!known) {
            auto found = byItem.find(item);
            if (found == byItem.end()) {
                ItemRows fresh;
                const ItemFacts& f = fresh.facts = itemFacts(item);
                fresh.skip = !f.found || f.type == "3";
                fresh.factor = f.factor(o.unit);
                fresh.decimals = f.decimals;
                fresh.lotItem = o.lots && (f.lotKind == "1" || f.lotKind == "3");
                found = byItem.emplace(item, std::move(fresh)).first;
            }
            known = &found->second;
        }
        ItemRows& mine = *known;
        if (mine.skip) return;
        const std::string& head = o.consolidate ? kAllHeads : m.head;
        const std::string god = godownRows && !m.godown.empty()
                                    ? xb::padr(xb::left(godownName(m.godown), 5), 5) + xb::padr(m.godown, 5)
                                    : kNoGodown;
        const double qty = m.qty * mine.factor;
        // The value goes in with the movement's sign (receipts in, issues out).
        auto valued = [&](double* target, double sign) {
            if (!o.values) return;
            Pending& p = pending.emplace_back(Pending{target,
                                                      m.costQty,
                                                      m.costRate,
                                                      m.costAmount,
                                                      {},
                                                      mine.listOf(m.head, lists),
                                                      int8_t(sign),
                                                      m.kind,
                                                      m.costReceipt});
            m.date.copy(p.date.data(), p.date.size());
        };
        // A movement left out by the choices still takes its place in the first-in first-out list.
        if (!o.choice.passes(m)) {
            valued(nullptr, 0);
            return;
        }
        const double sign = m.receipt() ? 1 : -1;
        const double free = m.freeQty * mine.factor;
        if (m.opening || m.date < o.start) {
            StatementRow& r = mine.row(head, god, startKey);
            if (godownRows) r.godown = m.godown;
            r.opening += qty;
            r.freeOpening += free;
            r.bagsOpening += m.bags;
            addMilk(r, 0, m, 1);
            if (mine.lotItem) PLOTDTL(m, LotOpening, r);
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
        mine.row(head, god, startKey).godown = godownRows ? m.godown : std::string();
        StatementRow& r = o.period == Period::Summary ? mine.row(head, god, startKey)
                                                      : mine.row(head, god, dateKey(o.period, m.date));
        if (godownRows) r.godown = m.godown;
        (free >= 0 ? r.freeIn : r.freeOut) += std::fabs(free);
        if (mine.lotItem)
            PLOTDTL(m,
                    m.kind == 'V'   ? (m.receipt() ? LotReceipt : LotIssue)
                    : m.kind == 'P' ? LotPurchase
                                    : LotSale,
                    r);
        switch (m.kind) {
        case 'V': {
            addMilk(r, m.receipt() ? 2 : 4, m, m.receipt() ? 1 : -1);
            (m.bags >= 0 ? r.bagsReceived : r.bagsIssued) += std::fabs(m.bags);
            (m.receipt() ? r.receipts : r.issues) += qty;
            if (m.receipt()) r.businessReceipts += (byBusiness ? m.qty2 : m.qty) * mine.factor;
            valued(m.receipt() ? &r.receiptValue : &r.issueValue, 1);
            const int col = activityColumn(m.activity);
            if (col >= 0) r.activity[size_t(col)] += qty;
            break;
        }
        case 'P':
            if (qty < 0) r.purchaseReturns -= qty;
            r.purchases += qty;
            addMilk(r, 1, m, 1);
            r.bagsPurchased += m.bags;
            r.purchaseAmount += m.amount;
            valued(&r.purchaseValue, sign);
            break;
        default:
            if (qty > 0) r.saleReturns += qty;
            r.sales -= qty;
            addMilk(r, 3, m, -1);
            r.bagsSold -= m.bags;
            r.saleAmount += m.amount;
            r.gstBase += m.gstBase;
            r.cgst += m.cgst;
            r.igst += m.igst;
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
    // First-in first-out values: one list an item and stock head, from the movements read (the
    // movements of a list in the order read, an item's lists in stock-head order).
    if (!pending.empty()) {
        std::vector<uint32_t> start(size_t(lists) + 1, 0);
        for (const Pending& p : pending) ++start[p.list + 1];
        for (size_t l = 1; l < start.size(); ++l) start[l] += start[l - 1];
        std::vector<uint32_t> byList(pending.size());
        {
            std::vector<uint32_t> at(start.begin(), start.end() - 1);
            for (size_t i = 0; i < pending.size(); ++i) byList[at[pending[i].list]++] = uint32_t(i);
        }
        Move m;
        std::vector<FifoEntry> entries;
        for (auto& [item, mine] : byItem) {
            std::sort(mine.lists.begin(), mine.lists.end());
            for (const auto& [head, list] : mine.lists) {
                const auto first = byList.begin() + start[list], last = byList.begin() + start[list + 1];
                entries.clear();
                entries.reserve(size_t(last - first));
                for (auto it = first; it != last; ++it) {
                    const Pending& p = pending[*it];
                    m.kind = p.kind;
                    m.costReceipt = p.receipt;
                    m.date.assign(p.date.data(), p.date.size());
                    m.costQty = p.qty;
                    m.costRate = p.rate;
                    m.costAmount = p.amount;
                    entries.push_back(costEntry(m));
                }
                const auto values = valueEntries(std::move(entries), mine.decimals, false);
                for (auto it = first; it != last; ++it)
                    if (const Pending& p = pending[*it]; p.target)
                        p.target[0] += p.sign * values[size_t(it - first)].first;
            }
        }
    }

    std::vector<ItemFacts> items;
    if (o.scope == Scope::All) {
        for (ItemFacts& f : allItems())
            if (o.items.empty() || o.items.count(f.code)) items.push_back(std::move(f));
    } else {
        std::vector<std::pair<const std::string*, ItemRows*>> codes;
        for (auto& [item, mine] : byItem)
            if (!mine.skip) codes.emplace_back(&item, &mine);
        std::sort(codes.begin(), codes.end(), [](const auto& x, const auto& y) { return *x.first < *y.first; });
        for (const auto& [item, mine] : codes) items.push_back(std::move(mine->facts));
    }
    std::vector<StatementRow> rows;
    {
        // Reserved once (a row is large to move about).
        size_t count = 0;
        for (const auto& [item, mine] : byItem) count += mine.rows.size();
        rows.reserve(std::max(count, items.size()));
    }
    for (const ItemFacts& f : items) {
        if (!f.found || f.type == "3") continue;
        ItemRows& mine = byItem[f.code];
        if (o.scope == Scope::Moving && !mine.moved) continue;
        if (mine.rows.empty()) {
            if (o.scope != Scope::All) continue;
            mine.rows[{o.consolidate ? "00000" : xb::padr(stockHeadOf(f.saleHead), 5), kNoGodown, startKey}];
        }
        // Within an item, head and godown each period opens with the closing of the one before.
        const StatementRow* before = nullptr;
        for (auto& [key, r] : mine.rows) {
            r.item = f.code;
            r.head = std::get<0>(key);
            r.date = std::get<2>(key);
            r.facts = f;
            if (godownRows) r.godownName = godownName(r.godown);
            if (before && before->head == r.head && before->godown == r.godown) {
                r.opening = before->closing();
                r.freeOpening = before->freeClosing();
                r.bagsOpening = before->bagsClosing();
                r.milk[0] = before->milkClosing();
                r.openingValue = before->openingValue + before->purchaseValue + before->receiptValue -
                                 before->saleValue - before->issueValue;
                for (const auto& [number, lot] : before->lots) {
                    LotFigures& mineLot = r.lots[number];
                    mineLot.text = lot.text;
                    mineLot.qty[LotOpening] = lot.qty[LotClosing];
                }
            }
            closeLots(r);
            before = &r;
        }
        for (auto& [key, r] : mine.rows)
            if (o.scope != Scope::NonZero || !r.idle() || !o.cumulative.empty()) rows.push_back(std::move(r));
    }
    if (o.priceTable) {
        const areas::OpenIfNeeded prices("CSTOCK", "cstock");  // once for every row
        const std::string before = dayBefore(o.start);
        for (StatementRow& r : rows) {
            std::tie(r.priceOpenRate, r.priceOpenValue) = priceTableOf(r.item, r.head, before);
            std::tie(r.priceCloseRate, r.priceCloseValue) = priceTableOf(r.item, r.head, o.last);
        }
    }
    auto order = [](const StatementRow& r) {
        return xb::padr(xb::left(r.facts.name, 10), 10) + r.item + r.head + r.date + godownKey(r);
    };
    std::stable_sort(rows.begin(), rows.end(),
                     [&order](const StatementRow& a, const StatementRow& b) { return order(a) < order(b); });
    return rows;
}

void setStatementRows(std::vector<StatementRow> rows, const StatementOptions& o, StatementBills bills) {
    keptStockStatement().runs.clear();
    keptStockStatement().rows = std::move(rows);
    keptStockStatement().options = o;
    keptStockStatement().bills = std::move(bills);
}

std::string UNIT1XX(double qty, double factorArg) {
    const double f = factorArg == 0 ? 1 : factorArg;
    const double scaled = std::round(qty * f * 1000) / 1000;
    const double rest = std::fmod(scaled, f);
    const double whole = (scaled - rest) / f;
    return xb::alltrim(MAKESTR(whole, 12, 0)) + "." + xb::alltrim(MAKESTR(rest, 12, 0));
}

namespace {

// A figure 12 wide; most figures of a statement line are 0, whose text is made once for its decimals.
std::string figureText(double v, int dec) {
    if (v != 0 || std::signbit(v) || dec < 0 || dec > 9) return MAKESTR(v, 12, dec);
    static std::array<std::string, 10> zeros;
    std::string& zero = zeros[size_t(dec)];
    if (zero.empty()) zero = MAKESTR(0.0, 12, dec);
    return zero;
}
std::string qtyTextStockStatement(double v, int dec) { return figureText(v, dec); }
std::string amountTextStockStatement(double v) { return figureText(v, 2); }
// value / |quantity| with 2 decimals, blank when the quantity is 0.
std::string rateTextStockStatement(double value, double qty) {
    return std::fabs(qty) < 0.0000005 ? std::string() : MAKESTR(value / std::fabs(qty), 12, 2);
}
std::string marginText(double margin, double cost) {
    return std::fabs(cost) < 0.005 ? std::string() : xb::alltrim(MAKESTR(margin * 100 / cost, 12, 2)) + "%";
}
// The name of a print variable: the letter and 3 digits (each name made once).
const std::string& var3(char letter, int n) {
    static std::map<char, std::array<std::string, 1000>> known;
    std::string& name = known[letter][size_t(n)];
    if (name.empty()) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%c%03d", letter, n);
        name = buf;
    }
    return name;
}

std::string headNameStockStatement(const std::string& head) {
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
    double businessReceipts = 0;  // C148
    double milk[12] = {};         // CM01 .. CM12: fat and solids-not-fat of opening .. closing
    double cum[9] = {};           // C137 .. C145
    double price[4] = {};         // price-table rate and value before the start, on the last date (C158 .. C161)
    void add(const Sums& s) {
        for (int i = 0; i < 4; ++i) price[i] += s.price[i];
        for (int i = 0; i < 4; ++i) free[i] += s.free[i];
        for (int i = 0; i < 8; ++i) bags[i] += s.bags[i];
        for (int i = 0; i < 7; ++i) excise[i] += s.excise[i];
        for (int i = 0; i < 9; ++i) cum[i] += s.cum[i];
        bagWeight += s.bagWeight;
        addDuty += s.addDuty;
        businessReceipts += s.businessReceipts;
        for (int i = 0; i < 12; ++i) milk[i] += s.milk[i];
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
    s.businessReceipts = r.businessReceipts;
    const std::array<double, 2> closingMilk = r.milkClosing();
    for (size_t i = 0; i < 6; ++i)
        for (size_t j = 0; j < 2; ++j) s.milk[2 * i + j] = i < 5 ? r.milk[i][j] : closingMilk[j];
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
    auto qty = [&](double v) { return mixed ? UNIT1XX(v, bulk) : qtyTextStockStatement(v, dec); };
    for (int i = 0; i < 9; ++i) {
        setLineVar(var3(letter, 12 + i), qty(s.q[i]));
        setLineVar(var3(letter, 63 + i), qty(s.q[i] * (bulk == 0 ? 1 : bulk)));
        setLineVar(var3(letter, letter == 'C' ? 180 + i : 280 + i),
                   qtyTextStockStatement(s.q[i] / (second == 0 ? 1 : second), dec));
        setLineVar(var3(letter, 251 + i), amountTextStockStatement(s.v[i]));
        setLineVar(var3(letter, 261 + i), rateTextStockStatement(s.v[i], s.q[i]));
    }
    setLineVar(var3(letter, 22), amountTextStockStatement(s.costValue));
    setLineVar(var3(letter, 23), amountTextStockStatement(s.sales));
    setLineVar(var3(letter, 24), amountTextStockStatement(s.purchases));
    for (size_t i = 0; i < s.act.size(); ++i) {
        setLineVar(var3(letter, 28 + int(i)), qty(s.act[i]));
        setLineVar(var3(letter, 73 + int(i)), qty(s.act[i] * (bulk == 0 ? 1 : bulk)));
    }
    for (int i = 0; i < 4; ++i) setLineVar(var3(letter, 111 + i), qty(s.free[i]));
    for (int i = 0; i < 8; ++i) {
        setLineVar(var3(letter, 117 + i), qtyTextStockStatement(s.bags[i], 0));
        setLineVar(var3(letter, 149 + i), qtyTextStockStatement(s.bags[i], dec));
    }
    setLineVar(var3(letter, 127), qtyTextStockStatement(s.bagWeight, dec));
    setLineVar(var3(letter, 128), qtyTextStockStatement(s.q[8] - s.bagWeight, dec));
    setLineVar(var3(letter, 157), qtyTextStockStatement(s.bagWeight, dec));
    for (int i = 0; i < 6; ++i)
        if (letter == 'C' || i != 4) setLineVar(var3(letter, 131 + i), amountTextStockStatement(s.excise[i]));
    setLineVar(var3(letter, 146), amountTextStockStatement(s.excise[6]));
    setLineVar(var3(letter, 147), amountTextStockStatement(s.addDuty));
    setLineVar(var3(letter, 148), qty(s.businessReceipts));
    for (int i = 0; i < 12; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%cM%02d", letter, i + 1);
        setLineVar(name, MAKESTR(s.milk[i], 12, 3));
    }
    for (int i = 0; i < 9; ++i) setLineVar(var3(letter, 137 + i), qtyTextStockStatement(s.cum[i], dec));
    for (int i = 0; i < 4; ++i)
        if (letter == 'C' || i % 2 == 1) setLineVar(var3(letter, 158 + i), amountTextStockStatement(s.price[i]));
    setLineVar(var3(letter, 162), rateTextStockStatement(s.sales, s.q[5]));
    setLineVar(var3(letter, 166), amountTextStockStatement(s.ipe1));
    setLineVar(var3(letter, 167), amountTextStockStatement(s.ipe1a));
    setLineVar(var3(letter, 168), amountTextStockStatement(s.ipe3));
    setLineVar(var3(letter, 274), amountTextStockStatement(s.sales - s.v[5]));
    setLineVar(var3(letter, 275), marginText(s.sales - s.v[5], s.v[5]));
}

void heads(const StatementOptions& o) {
    body::setVar("H001", xb::rtrim(rs::CN.text()));
    body::setVar("H002", xb::rtrim(rs::CN1.text()));
    body::setVar("H003", MAKESTR(prs::PG.number(), 2));
    body::setVar("H004", body::printDate());
    body::setVar("H005", body::slashedDate(o.start));
    body::setVar("H006", body::slashedDate(o.last));
    body::setVar("H007", o.godownName);
    // The chosen activities, stock heads and parties by name.
    auto names = [](const std::set<std::string>& codes, const std::function<std::string(const std::string&)>& name) {
        std::string out;
        for (const std::string& c : codes) out += (out.empty() ? "" : ",") + name(c);
        return out;
    };
    body::setVar("H008", names(o.choice.activities, [](const std::string& c) { return body::codeBookName("5" + c); }));
    body::setVar("H009", names(o.choice.heads, headNameStockStatement));
    body::setVar("H010", names(o.choice.parties, headNameStockStatement));
    body::setVar("H011", o.cumulative.empty() ? std::string() : body::slashedDate(o.cumulative));
}

}  // namespace

void REPO025A(const StatementBills& bills) {
    // The narration rows are read only when bills took part.
    std::optional<areas::OpenIfNeeded> n;
    if (!bills.sales.empty() || !bills.purchases.empty()) n.emplace("NARA1", "nara1");
    // Sales: the rows of kind "3" of each bill; purchases kind "2"; summed by charge code.
    auto side = [](const std::set<std::string>& keys, const char* prefix, char kind, int names, int amounts) {
        for (int i = 0; i < 10; ++i) {
            body::setVar(var3('B', names + i), "");
            body::setVar(var3('B', amounts + i), "");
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
            body::setVar(var3('B', names + slot), body::codeBookName(std::string(1, kind) + code));
            body::setVar(var3('B', amounts + slot), amountTextStockStatement(amount));
            if (++slot == 10) break;
        }
    };
    side(bills.sales, "s", '3', 171, 181);
    side(bills.purchases, "x", '2', 191, 201);
}

namespace {

// The key a row is ordered by, its statement line and its group (rows of one group value share
// the sub-total).
struct Placed {
    const StatementRow* row;
    std::string order, line, group, groupName;
};

std::vector<Placed> placeRows(const std::vector<StatementRow>& rows, const StatementOptions& o, ItemGroups& groups) {
    std::vector<Placed> out;
    out.reserve(rows.size());
    for (const StatementRow& r : rows) {
        Placed p{&r, {}, {}, {}, {}};
        const std::string tail = r.head + r.date + godownKey(r);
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

// The lot columns of a lot line by kind: D012/D212 opening ... D020/D220 closing.
constexpr int kLotColumns[kLotKinds] = {12, 13, 14, 17, 18, 20};

}  // namespace

namespace {

// Adds lots into lots by lot number.
void addLots(std::map<std::string, LotFigures>& lots, const std::map<std::string, LotFigures>& more) {
    for (const auto& [number, f] : more) {
        LotFigures& mine = lots[number];
        if (mine.text.empty()) mine.text = f.text;
        for (size_t k = 0; k < kLotKinds; ++k) mine.qty[k] += f.qty[k];
    }
}

}  // namespace

std::map<std::string, LotFigures> statementLots(const std::vector<const StatementRow*>& rows, bool net) {
    std::map<std::string, LotFigures> lots;
    for (const StatementRow* r : rows) addLots(lots, r->lots);
    if (!net) return lots;
    for (auto& [number, negative] : lots) {
        double& owed = negative.qty[LotClosing];
        for (auto& [other, positive] : lots) {
            if (owed >= 0) break;
            double& has = positive.qty[LotClosing];
            if (has <= 0) continue;
            const double taken = std::min(has, -owed);
            has -= taken;
            owed += taken;
        }
    }
    return lots;
}

namespace {

// The lots of a statement line: of each lot item (LOTDTL "1" or "3") and stock head among its rows
// (a group line holds several), each netted apart when asked, then together by lot number.
std::map<std::string, LotFigures> lineLots(const std::vector<const StatementRow*>& rows, bool net) {
    std::map<std::pair<std::string, std::string>, std::vector<const StatementRow*>> byItem;
    for (const StatementRow* r : rows)
        if (r->facts.lotKind == "1" || r->facts.lotKind == "3") byItem[{r->item, r->head}].push_back(r);
    std::map<std::string, LotFigures> lots;
    for (const auto& [key, itemRows] : byItem) addLots(lots, statementLots(itemRows, net));
    return lots;
}

// The receipt row of a lot in packing (its lot number): owner, party, order, date, dimensions and
// a vehicle's particulars; found false when the lot has none.
struct LotReceipt {
    bool found = false;
    std::string owner, item, party, order, date, pdi;
    std::string serial, text, text1, keyNo, coupon, colour, town, year, vehicle, make;
    double r1 = 0, r2 = 0, freight = 0;
};

LotReceipt lotReceipt(const std::string& number) {
    LotReceipt r;
    areas::OpenIfNeeded packing("PACKING", "pack2");
    areas::Keep keep;
    if (number.empty() || !keep.select("PACKING")) return r;
    // By the lot-number order when the table has it open, else read through.
    const int order = GETORDER("LOTNO", true);
    xb::dbSetOrder(order);
    if (order)
        xb::dbSeek(Value::str(number), 1);
    else
        xb::dbGoTop();
    for (; !xb::eof(); xb::dbSkip()) {
        if (ftextTrim("LOTNO") != number) {
            if (order) break;
            continue;
        }
        if (xb::deleted() || ftextTrim("ACT") != "R") continue;
        r.found = true;
        r.owner = ftextTrim("ROEN");
        r.item = ftextTrim("IIC");
        r.party = ftextTrim("GSC");
        r.order = ftextTrim("OOEN");
        r.date = ftextTrim("EDT");
        r.r1 = fnum("RDG1");
        r.r2 = fnum("RDG2");
        r.serial = ftextTrim("WSN");
        r.text = ftextTrim("LOTDS");
        r.text1 = ftext("LOTDS1");
        r.keyNo = ftextTrim("KEYNO");
        r.coupon = ftextTrim("COUPEN");
        r.colour = ftextTrim("COLOUR1");
        r.town = ftextTrim("FACTTOWN");
        r.year = ftextTrim("MANFYEAR");
        r.vehicle = ftextTrim("VEHID");
        r.make = ftextTrim("BATMAKE");
        r.freight = fnum("FREIGHT");
        break;
    }
    return r;
}

// The unit text of a dimension unit.
const char* dimensionText(const std::string& unit) {
    static const char* const texts[] = {"Inch*Inch=Ft",   "Ft.Inch*Ft.Inch=Ft", "Ft*Ft=Ft",
                                        "Inch*Inch=Inch", "Cms*Cms=Mtr",        "mm*mm=cms"};
    if (unit.size() == 1 && unit[0] >= '0' && unit[0] <= '5') return texts[unit[0] - '0'];
    return "Mtr*Mtr=Mtr";
}

// The extras of the closing lot of a lot line (blank without one): businesses "a" and "e" and
// variant "@" its party, order and entry date, the excise a unit of its purchase line and the
// dimensions (D221 to D226, D259 to D261); business "g" the vehicle's particulars of its receipt
// row (D233 to D243, D257).
void lotExtras(const std::string* number, double closing) {
    const std::string business = xb::alltrim(rs::MFCODE.text());
    const bool atVariant = xb::alltrim(rs::MVLX1.text()) == "@";
    const bool parties = business == "a" || business == "e" || atVariant, vehicles = business == "g";
    if (!parties && !vehicles) return;
    const LotReceipt r = number ? lotReceipt(*number) : LotReceipt();
    if (parties) {
        for (int n : {221, 222, 223, 224, 225, 226, 259, 260, 261}) body::setVar(var3('D', n), "");
        if (r.found) {
            areas::OpenIfNeeded m("MASTER", "mce");
            body::setVar("D221", xb::rtrim(seekText("MASTER", r.party, "MNE")));
            body::setVar("D222", xb::rtrim(seekText("MASTER", r.party, "CA2")));
            std::string order = r.order;
            if (atVariant && !order.empty()) {
                // The customer order's series and number.
                areas::OpenIfNeeded o("ORDER", "oen");
                areas::Keep keep;
                if (keep.select("ORDER") && GETORDER("OEN+OREC1", true)) {
                    xb::dbSetOrder(GETORDER("OEN+OREC1", true));
                    xb::dbSeek(Value::str(xb::left(order, 8)), 1);
                    if (!xb::eof() && ftext("OEN") == xb::left(order, 8))
                        order = ftextTrim("VTYPE") + "-" + xb::alltrim(MAKESTR(fnum("VNO"), 8, 0));
                }
            }
            body::setVar("D223", order);
            body::setVar("D224", r.date.empty() ? std::string() : xb::dtoc(xb::dateFromDtos(r.date)));
            if (!r.owner.empty() && r.owner[0] == 'p') {
                // The purchase line of the lot: its excise duty a unit.
                areas::OpenIfNeeded pb("PBILLS", "pbbn");
                const std::string line = r.owner.substr(1);
                const double qty = seekNumber("PBILLS", line, "BQY");
                const double each = qty == 0 ? 0 : seekNumber("PBILLS", line, "EXAMT") / qty;
                body::setVar("D225", MAKESTR(each, 12, 5));
                body::setVar("D226", amountTextStockStatement(closing * each));
            }
            const std::string unit = xb::alltrim(seekText("PRODUCT", r.item, "PDI"));
            body::setVar("D259", xb::alltrim(MAKESTR(FROM_INCH(r.r1, unit), 10, 2)));
            body::setVar("D260", xb::alltrim(MAKESTR(FROM_INCH(r.r2, unit), 10, 2)));
            body::setVar("D261", dimensionText(unit));
        }
    }
    if (vehicles) {
        for (int n : {257, 233, 234, 235, 236, 237, 238, 239, 240, 241, 242, 243}) body::setVar(var3('D', n), "");
        if (r.found) {
            areas::OpenIfNeeded a("AREA1", "ace1");
            const std::string serial = xb::left(r.serial, 3);
            body::setVar("D257", xb::ltrim(serial));
            body::setVar("D233", r.text);
            body::setVar("D234", xb::rtrim(xb::left(r.text1, 25)));
            body::setVar("D235", xb::rtrim(r.text1.size() > 25 ? r.text1.substr(25, 20) : std::string()));
            body::setVar("D236", r.keyNo);
            body::setVar("D237", r.coupon);
            body::setVar("D238", r.colour.empty() ? std::string() : body::codeBookName("d" + r.colour));
            body::setVar("D239", r.town.empty() ? std::string() : xb::rtrim(seekText("AREA1", r.town, "ANE")));
            body::setVar("D240", r.year);
            body::setVar("D241", r.vehicle);
            body::setVar("D242", xb::alltrim(MAKESTR(r.freight, 13, 2)));
            body::setVar("D243", r.make.empty() ? std::string() : xb::rtrim(seekText("AREA1", r.make, "ANE")));
        }
    }
}

// REPO025L: the lot lines of a statement line, one HDR4 line a row of the lot columns; each kind
// lists its lots of a quantity other than 0 (description and quantity, sales and issues as
// positive figures), VDE the lot number of the first column filled.
void REPO025L(body::Frame& frame, const std::map<std::string, LotFigures>& lots) {
    std::array<std::vector<std::pair<const std::string*, const LotFigures*>>, kLotKinds> columns;
    size_t lines = 0;
    for (size_t k = 0; k < kLotKinds; ++k) {
        for (const auto& [number, f] : lots)
            if (std::fabs(f.qty[k]) >= 0.0005) columns[k].emplace_back(&number, &f);
        lines = std::max(lines, columns[k].size());
    }
    for (size_t line = 0; line < lines; ++line) {
        std::string lotNo;
        for (size_t k = 0; k < kLotKinds; ++k) {
            const bool has = line < columns[k].size();
            const LotFigures* f = has ? columns[k][line].second : nullptr;
            const double q = f ? f->qty[k] : 0;
            body::setVar(var3('D', kLotColumns[k]), f ? xb::padr(xb::left(f->text, 20), 20) : std::string());
            body::setVar(var3('D', 200 + kLotColumns[k]),
                         f ? MAKESTR(k == LotSale || k == LotIssue ? std::fabs(q) : q, 11, 3) : std::string());
            if (f && lotNo.empty()) lotNo = *columns[k][line].first;
        }
        body::setVar("VDE", lotNo);
        const bool closes = line < columns[LotClosing].size();
        lotExtras(closes ? columns[LotClosing][line].first : nullptr,
                  closes ? columns[LotClosing][line].second->qty[LotClosing] : 0);
        frame.breakIfFull();
        frame.subDetail();
    }
}

// The GST values of a line's item: HSN code, unit quantity code and the rate of its sale account.
void gstCodes(const ItemFacts& f) {
    areas::OpenIfNeeded a("AREA", "ace");
    std::string unit;
    double factor = 1;
    body::setVar("CN01", GETHSNCODE(f.code));
    body::setVar("CN02", GETUQC(f.code, unit, factor));
    body::setVar("CN03", xb::alltrim(MAKESTR(GETTAXRATE(f.saleHead), 6, 2)));
}

// Prints one statement: its lines, lot lines, sub-totals and totals.
void printStatement(body::Frame& frame, const std::vector<StatementRow>& rows, const StatementOptions& o,
                    const StatementBills& bills) {
    heads(o);
    frame.header();
    ItemGroups groups;
    const std::vector<Placed> placed = placeRows(rows, o, groups);
    Sums total, groupTotal;
    long serial = 0;
    int decimals = 0, groupDecimals = 0;
    std::string lastItem;
    const bool groupLines = o.contents > 1;
    // A group's sub-total, and the page eject after it when asked.
    auto subTotal = [&](const Placed& p) {
        if (!o.subTotals || p.group.empty()) return;
        putSums('B', groupTotal, groupDecimals, 1, 1);
        setLineVar("B135", p.groupName);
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
        std::vector<const StatementRow*> lineRows;
        for (; i < placed.size() && placed[i].line == first.line && placed[i].group == first.group; ++i) {
            s.add(sumsOf(*placed[i].row));
            lineRows.push_back(placed[i].row);
        }
        const int dec = groupLines ? 2 : f.decimals;
        setLineVar("C001", std::to_string(++serial));
        setLineVar("C002", groupLines ? groups.name(f, o.contents - 1) : f.name);
        setLineVar("C003", f.unit1);
        setLineVar("C004", f.userCode);
        setLineVar("C005", xb::rtrim(f.code));
        setLineVar("C006", f.unitBulk);
        setLineVar("C007", f.unit2);
        setLineVar("C008", MAKESTR(f.bulk, 12, 5));
        setLineVar("C009", MAKESTR(f.second, 12, 5));
        setLineVar("C010", headNameStockStatement(r.head));
        setLineVar("C021", amountTextStockStatement(f.ipe2));
        setLineVar("C163", amountTextStockStatement(f.ipe3));
        setLineVar("C164", amountTextStockStatement(f.ipe1));
        setLineVar("C165", amountTextStockStatement(f.ipe1a));
        setLineVar("C108", o.period == Period::DateWise    ? xb::dtoc(xb::dateFromDtos(r.date))
                           : o.period == Period::MonthWise ? monthText(r.date)
                                                           : std::string());
        setLineVar("C125", r.godownName);
        setLineVar("C126", r.item != lastItem ? "Y" : "N");
        if (!groupLines || o.gstCodes) gstCodes(f);
        lastItem = r.item;
        putSums('C', s, dec, f.bulk, f.second, o.unit == 4 && !groupLines);
        for (int j = 0; j < 9; ++j) setLineVar(var3('C', 171 + j), UNIT1XX(s.q[j], f.bulk));
        total.add(s);
        groupTotal.add(s);
        decimals = std::max(decimals, dec);
        groupDecimals = std::max(groupDecimals, dec);
        frame.breakIfFull();
        frame.detail();
        if (o.lots) REPO025L(frame, lineLots(lineRows, o.netLots));
        if (i == placed.size() || placed[i].group != first.group) {
            subTotal(first);
            groupTotal = Sums();
            groupDecimals = 0;
        }
    }
    putSums('B', total, decimals, 1, 1);
    setLineVar("B135", "");
    // At the year start the opening value is each stock head's stored opening, counted once.
    const int32_t yearStart = ask::runDate(rs::DATE1);
    if (o.priceTable && yearStart && o.start <= xb::dateToDtos(yearStart)) {
        std::set<std::string> heads;
        for (const StatementRow& r : rows) heads.insert(r.head);
        double opening = 0;
        for (const std::string& h : heads) opening += headOpeningValue(h == "00000" ? "" : h, dayBefore(o.start));
        setLineVar("B159", amountTextStockStatement(opening));
    }
    REPO025A(bills);
    frame.footer();
}

}  // namespace

void setStatementRuns(std::vector<StatementOptions> runs, bool charges) {
    setStatementRows({}, runs.empty() ? StatementOptions() : runs.front());
    keptStockStatement().runs = std::move(runs);
    keptStockStatement().charges = charges;
}

namespace {

// Builds each statement of the runs in turn and hands it to print (false: stop); between two
// dates the operator may stop ("E"). next: before every statement after the first.
void eachStatement(const std::vector<StatementOptions>& runs, bool charges, const std::function<void()>& next,
                   const std::function<bool(const std::vector<StatementRow>&, const StatementOptions&,
                                            const StatementBills&)>& print) {
    for (size_t i = 0; i < runs.size(); ++i) {
        const StatementOptions& o = runs[i];
        if (i > 0) {
            if (o.start != runs[i - 1].start && xb::upper(BWARN(23, "Press <E> exit,any key to next date")) == "E")
                return;
            next();
        }
        StatementBills bills;
        const std::vector<StatementRow> rows = buildStatement(o, charges ? &bills : nullptr);
        if (!print(rows, o, bills)) return;
    }
}

}  // namespace

void REPO025() {
    areas::OpenIfNeeded m("MASTER", "mce");
    Kept& k = keptStockStatement();
    body::Frame frame("H003");
    if (k.runs.empty()) {
        printStatement(frame, k.rows, k.options, k.bills);
    } else {
        // Each statement of the run on its own pages.
        const std::vector<StatementOptions> runs = std::move(k.runs);
        k.runs.clear();
        eachStatement(
            runs, k.charges, [&frame] { frame.newPage(); },
            [&frame](const std::vector<StatementRow>& rows, const StatementOptions& o, const StatementBills& bills) {
                printStatement(frame, rows, o, bills);
                return true;
            });
    }
    setStatementRows({}, k.options);
}

namespace {

// The built-in layout's line of an activity of a statement row.
struct LayoutLine {
    std::string activity, text;  // activity code ("s", "p", a voucher's), its text
    double receipts = 0, issues = 0;
};

// The activities of a row as the built-in layout lists them: purchases, the stock-voucher
// activities in code order, then sales (with their amount).
std::vector<LayoutLine> layoutLines(const StatementRow& r, const std::string& shortName) {
    std::vector<LayoutLine> out;
    if (r.purchases != 0) out.push_back({"p", "PURCHASE(" + shortName + ")", r.purchases, 0});
    for (size_t i = 0; i < r.activity.size(); ++i) {
        const double q = r.activity[i];
        if (q == 0) continue;
        const std::string code(1, kActivityCodes[i]);
        out.push_back({code, body::codeBookName("5" + code), q > 0 ? q : 0, q < 0 ? -q : 0});
    }
    if (r.sales != 0 || r.saleAmount != 0)
        out.push_back(
            {"s", "SALES(" + xb::alltrim(amountTextStockStatement(r.saleAmount)) + ")" + shortName, 0, r.sales});
    return out;
}

}  // namespace

void printStatementLayout(const std::vector<StatementOptions>& runs) {
    areas::OpenIfNeeded m("MASTER", "mce");
    const bool laser = xb::alltrim(rs::PRNTYPE.text()) == "1" || xb::alltrim(rs::PCONTROL.text()) == "3";
    const int breakAt = 60 - (laser ? 10 : 0);
    std::string font = "A";
    double row = 0;
    bool abort = false;
    auto section = [&](const char* key) {
        xb::Var("HDR").setPublic(Value::str(key));
        PHEAD(false, font, 80, row, abort);
        return !abort;
    };
    auto text = [&](int col, const std::string& t) {
        xb::printerPos(int(row), col);
        xb::printerOut(t);
        row += 1;
    };
    prs::PG.setPublic(Value::num(1));
    eachStatement(
        runs, false,
        [&] {
            xb::eject();
            prs::PG.set(Value::num(prs::PG.number() + 1));
            row = 0;
        },
        [&](const std::vector<StatementRow>& rows, const StatementOptions& o, const StatementBills&) {
            body::setVar("HD1", "STOCK STATEMENT FROM " + xb::alltrim(body::slashedDate(o.start)) + " TO " +
                                    xb::alltrim(body::slashedDate(o.last)) +
                                    (o.godownName.empty() ? std::string() : " (" + o.godownName + ")"));
            if (!section("X04")) return false;
            double totalSales = 0;
            long serial = 0;
            std::string lastItem;
            for (const StatementRow& r : rows) {
                const ItemFacts& f = r.facts;
                const double factor = f.factor(o.unit);
                const std::string shortName = xb::alltrim(seekText("MASTER", r.head, "BREIF"));
                std::vector<LayoutLine> lines = layoutLines(r, shortName);
                totalSales += r.saleAmount;
                std::string title;
                if (r.item != lastItem) {
                    title = std::to_string(++serial) + "." + xb::alltrim(f.name);
                    if (r.head != "00000") title += "--" + headNameStockStatement(r.head);
                }
                lastItem = r.item;
                double balance = r.opening;
                bool shown = false;
                auto put = [&](const LayoutLine& l, bool last) {
                    const double opening = balance;
                    balance += l.receipts - l.issues;
                    if (o.hidden.count(l.activity)) return true;
                    // The closing in the first unit, and in the reporting unit (whole units and
                    // remainder for "Mixed unit").
                    const double closing = last ? r.closing() : balance;
                    body::setVar("P1", shown || title.empty() ? "--do--" : xb::left(title, 20));
                    body::setVar("P2", xb::left(l.text, 15));
                    body::setVar("P3", MAKESTR(opening / factor, 8, f.decimals));
                    body::setVar("P5", MAKESTR(l.receipts / factor, 8, f.decimals));
                    body::setVar("P6", MAKESTR(l.issues / factor, 8, f.decimals));
                    body::setVar("P7", MAKESTR(closing / factor, 8, f.decimals));
                    body::setVar("P8", o.unit == 4 ? UNIT1XX(closing, f.bulk) : MAKESTR(closing, 8, f.decimals));
                    shown = true;
                    if (!section("Y04")) return false;
                    if (row > breakAt) {
                        xb::printerPos(int(row), 74);
                        xb::printerOut("Contd.");
                        xb::eject();
                        prs::PG.set(Value::num(prs::PG.number() + 1));
                        row = 0;
                        if (!section("X04")) return false;
                    }
                    return true;
                };
                for (size_t i = 0; i < lines.size(); ++i)
                    if (!put(lines[i], i + 1 == lines.size())) return false;
                // An item without a line shown still shows its opening and closing.
                if (!shown && !put(LayoutLine{}, true)) return false;
            }
            text(0, std::string(80, '-'));
            text(0, "Total sales of above period:" + MAKESTR(totalSales, 12, 2));
            return true;
        });
}

namespace {

const xb::ProcDef kStockStatementProcDefs[] = {
    {"REPO025", xb::adapt<REPO025>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kStockStatementProcs = kStockStatementProcDefs;

}  // namespace kx::stock
