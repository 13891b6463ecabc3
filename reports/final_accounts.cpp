// The trading account, the profit and loss account and the balance sheet: their figures.
#include "reports/final_accounts.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

#include "core/copies.h"
#include "core/dates_text.h"
#include "core/formulas_areas.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "reports/balances.h"
#include "reports/closing.h"
#include "reports/trial.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "select/selection.h"

namespace kx::finals {

using areas::Keep;
using areas::OpenIfNeeded;
using xb::Value;

// Headings and blank lines give their text alone; a member line appends one space and its amount
// as MAKESTR(amount, 12, 2) makes it, so the amounts line up only when the member texts share one
// width, which indented() gives them.
std::string Entry::particulars() const {
    if (!member) return text;
    return text + " " + MAKESTR(amount, 12, 2);
}

// Fits a member line into width: the trimmed amount ends the line and the text is cut or padded to
// the room left before it. With width 20 and amount "1234.50" (7 characters), room is 12, so 12
// characters of text, a space and the amount make 20. When the amount and its space need the whole
// width, the text is dropped.
std::string Entry::particularsIn(size_t width) const {
    if (!member) return text;
    const std::string amt = xb::alltrim(MAKESTR(amount, 12, 2));
    if (amt.size() + 1 >= width) return xb::padl(amt, static_cast<long>(width));
    const size_t room = width - amt.size() - 1;
    return xb::padr(text.substr(0, room), static_cast<long>(room)) + " " + amt;
}

// Returns the first heading on the chosen side whose text matches exactly; the pointer points into
// left or right, so it is valid only until that vector grows.
const Entry* TwoColumns::heading(bool leftSide, const std::string& t) const {
    for (const Entry& e : leftSide ? left : right)
        if (!e.member && !e.blank && e.text == t) return &e;
    return nullptr;
}

// Each heading switches collection on when its text equals h and off otherwise, while blank lines
// change nothing. The result is the member lines under the matching heading, and under every
// heading with that text when several share it.
std::vector<Entry> TwoColumns::members(bool leftSide, const std::string& h) const {
    std::vector<Entry> out;
    bool in = false;
    for (const Entry& e : leftSide ? left : right) {
        if (!e.member && !e.blank) in = e.text == h;
        if (in && e.member) out.push_back(e);
    }
    return out;
}

namespace {

// Trims and pads to five characters, so "G1" and " G1 " both give "G1   "; every code used as a
// map or set key below is in this form.
std::string code5(std::string_view c) { return xb::padr(xb::alltrim(c), 5); }

// An account group of the code book.
struct CodeGroup {
    // The class is the second character of the VN key, the first being the "g" all group rows
    // start with.
    char cls = ' ';
    std::string name;
    // The first characters of CH1 and CH2, or ' ' when the field is blank.
    char type = ' ', ch2 = ' ';
};

// Seeks the first VN beginning with "g" under order 1 and stops at the first row that does not, so
// it finds only a run that order keeps together. Deleted rows and one-character keys are skipped.
// The result is in index order, the code-book order the trading and balance-sheet groups keep.
std::vector<CodeGroup> codeBookGroups() {
    std::vector<CodeGroup> out;
    Keep keep;
    if (!keep.select("SYSFIRM")) return out;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(1);
    for (xb::dbSeek(Value::str("g"), 1); !xb::eof() && ftext("VN").substr(0, 1) == "g"; xb::dbSkip()) {
        const std::string vn = ftext("VN"), t = ftextTrim("CH1"), c2 = ftextTrim("CH2");
        if (vn.size() < 2 || xb::deleted()) continue;
        out.push_back({vn[1], ftextRtrim("VV"), t.empty() ? ' ' : t[0], c2.empty() ? ' ' : c2[0]});
    }
    return out;
}

// A class with several groups gives the first; null when no group has the class.
const CodeGroup* groupOf(const std::vector<CodeGroup>& groups, char cls) {
    for (const CodeGroup& g : groups)
        if (g.cls == cls) return &g;
    return nullptr;
}

// Types '0', '2', '3' and '4' are the trading, balance-sheet and party groups built below; any
// other type, including ' ' from a blank CH1, counts as profit and loss.
bool profitAndLossType(char t) { return t != '0' && t != '2' && t != '3' && t != '4'; }

// code is padded to five characters and never empty, so code[0] is always the class. city is CA2
// right-trimmed and ca2 is CA2 as stored. mob is the opening balance that balanceOn adds
// credit-positive, mtr the percentage of the net result given to a class '2' account, and rec the
// record that writeShare writes back to.
struct Account {
    std::string code, name, city, ca2;
    double mob = 0, mtr = 0;
    uint32_t rec = 0;
};

// Every MASTER row that is not deleted and has a non-blank MCE, in order 1; OpenIfNeeded opens the
// table when it is not open.
std::vector<Account> accounts() {
    std::vector<Account> out;
    Keep keep;
    OpenIfNeeded m("MASTER", "mce");
    if (!keep.select("MASTER")) return out;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(1);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string code = ftextTrim("MCE");
        if (code.empty() || xb::deleted()) continue;
        out.push_back(
            {code5(code), ftextRtrim("MNE"), ftextRtrim("CA2"), ftext("CA2"), fnum("MOB"), fnum("MTR"), xb::recNo()});
    }
    return out;
}

// Credit-positive balance on the date.
double balanceOn(const Account& a, const std::string& date) {
    // Opening balance plus credit less debit of kind '0' posted through the date. For example, mob
    // 100, credit 50 and debit 80 give 70.
    const balances::Posted p = balances::postedThrough('0', a.code, date);
    return areas::round(a.mob + p.credit - p.debit, 2);
}

// Credit less debit of a kind from start through end.
double periodOf(char kind, const std::string& code, const std::string& start, const std::string& end) {
    // Cumulative postings through end, less those through the day before start. If through end
    // credit 500 and debit 200 (300), and through the day before start credit 120 and debit 20
    // (100), the period gives 200.
    const balances::Posted to = balances::postedThrough(kind, code, end);
    const balances::Posted before = balances::postedThrough(kind, code, balances::dayBefore(start));
    return areas::round((to.credit - to.debit) - (before.credit - before.debit), 2);
}

double stockOn(const std::string& head, const std::string& date) { return -balances::stockValue(head, date); }

// Fills a column with an account as the two-column accounts build them.
struct Side {
    std::vector<Entry>& lines;
    double& total;
    void heading(const std::string& text, double amount) {
        if (!lines.empty()) lines.push_back({{}, 0, false, true});
        lines.push_back({text, amount, false, false});
        total = areas::round(total + amount, 2);
    }
    void member(const std::string& text, double amount) { lines.push_back({text, amount, true, false}); }
};

// Three spaces, then the name padded to width.
std::string indented(const std::string& name, int width) { return "   " + xb::padr(name, size_t(width)); }

// Writes the firm's row of sysmain under its record lock.
void writeFirm(const std::function<void()>& fn) {
    onFirmRow([&] {
        fn();
        xb::dbCommit();
    });
}

// The stored gross result: CHA and CHB when every account was picked, else CHB blank.
void storeGross(const TradingChoice& c, double gross) {
    writeFirm([&] {
        if (c.allPicked) {
            xb::fieldPut("CHA", Value::num(gross, 2));
            xb::fieldPut("CHB", Value::str(balances::slashed(c.end)));
        } else {
            xb::fieldPut("CHB", Value::str("  "));
        }
    });
}

// Positions again after RECLOCK so that CA2 is read from the locked record. The share replaces the
// first 12 characters of CA2 and keeps the rest; buildBalanceSheet reads it back from there. When
// CA2 has 12 characters or fewer, only the share is stored.
void writeShare(const Account& a, double share) {
    Keep keep;
    OpenIfNeeded m("MASTER", "mce");
    if (!keep.select("MASTER")) return;
    keep.keep(xb::currentArea());
    xb::dbGoTo(a.rec);
    RECLOCK();
    xb::dbGoTo(a.rec);
    const std::string ca2 = ftext("CA2");
    xb::fieldPut("CA2", Value::str(MAKESTR(share, 12, 2) + (ca2.size() > 12 ? ca2.substr(12) : std::string())));
    xb::dbCommit();
    UN_LOCK();
}

// The profit-and-loss heads of a date and the net result divided among the partners; writes the
// shares into the partners' accounts and the net result into the firm's row.
double profitAndLossPart(TwoColumns& t, Side& left, Side& right, const std::vector<Account>& all,
                         const std::vector<CodeGroup>& groups, const std::string& date,
                         const std::set<std::string>* picked) {
    struct Sum {
        double total = 0;
        std::vector<std::pair<std::string, double>> accounts;
    };
    // Debit groups first, then credit groups, each in class order (the key GP1 + class).
    std::map<std::pair<int, size_t>, std::pair<std::string, Sum>> heads;
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        const CodeGroup& g = groups[gi];
        // Skips groups that are not profit and loss, and the capital ('2'), goods ('G'), stock
        // ('0') and '1' classes, which are handled elsewhere.
        if (!profitAndLossType(g.type) || g.cls == '2' || g.cls == 'G' || g.cls == '0' || g.cls == '1') continue;
        for (const Account& a : all) {
            // A null picked set means every account.
            if (a.code[0] != g.cls || (picked && !picked->count(a.code))) continue;
            const double b = balanceOn(a, date);
            if (areas::countsAsZero(b)) continue;
            // A group whose accounts have balances of both signs becomes two heads, one on each
            // side.
            auto& [name, sum] = heads[{b < 0 ? 1 : 2, gi}];
            name = g.name;
            sum.total += std::abs(b);
            sum.accounts.push_back({a.name, std::abs(b)});
        }
    }
    for (auto& [key, h] : heads) {
        Side& side = key.first == 1 ? left : right;
        side.heading((key.first == 1 ? "To " : "By ") + h.first, areas::round(h.second.total, 2));
        for (const auto& [name, amount] : h.second.accounts) side.member(indented(name, 33), amount);
    }
    // The caller's gross row is already in t's totals. For example, right 1000 (gross profit 800
    // and income 200) against left 300 gives net 700. Net 700 goes on the left as a heading, so
    // both sides then total 1000.
    const double net = areas::round(t.rightTotal - t.leftTotal, 2);
    Side& side = net >= 0 ? left : right;
    side.heading(net >= 0 ? "To  Net Profit divisible" : "By  Net  Loss ", std::abs(net));
    double shares = 0;
    // Each class '2' account gets net × mtr / 100, rounded; net 700 at mtr 40 gives 280. The share
    // is written to CA2 on every build, even when it is zero.
    for (const Account& a : all) {
        if (a.code[0] != '2') continue;
        const double share = areas::round(net * a.mtr / 100, 2);
        writeShare(a, share);
        side.member(indented(a.name, 33), std::abs(share));
        shares += share;
    }
    shares = areas::round(shares, 2);
    // When the rounded shares differ from net, a line carries the difference: shares less net for
    // a profit, the absolute net less the absolute shares for a loss. Like every member line, it
    // leaves the side totals unchanged.
    if (net >= 0 && shares != net) side.member(indented("PROFIT  & LOSS A/C ", 33), areas::round(shares - net, 2));
    if (net < 0 && std::abs(shares) != std::abs(net))
        side.member(indented("PROFIT & LOSS A/C ", 33), areas::round(std::abs(net) - std::abs(shares), 2));
    // CHC keeps the net result for storedResults.
    writeFirm([&] { xb::fieldPut("CHC", Value::num(net, 2)); });
    return net;
}

}  // namespace

// The accounts offered for the trading account. Stock heads are offered unless withoutStockHeads,
// and capital only with withPL. Goods are always offered, as are trading-type groups except class
// '1' and classes whose group is profit and loss. A class with no group is offered only when it is
// '0', 'G' or '2'.
std::vector<ListAccount> tradingList(bool withoutStockHeads, bool withPL) {
    std::vector<ListAccount> out;
    const std::vector<CodeGroup> groups = codeBookGroups();
    for (const Account& a : accounts()) {
        const char cls = a.code[0];
        const CodeGroup* g = groupOf(groups, cls);
        const char type = g ? g->type : ' ';
        bool take = false;
        if (cls == '0')
            take = !withoutStockHeads;
        else if (cls == 'G' || (type == '0' && cls != '1'))
            take = true;
        else if (cls == '2')
            take = withPL;
        else if (g && profitAndLossType(type))
            take = true;
        if (take) out.push_back({a.code, a.name});
    }
    return out;
}

// With an empty filter the choice stays as it is. Otherwise the choice is cut to the accounts that
// both are already picked and pass the MASTER filter; codes are padded so they match the list's
// codes. allPicked becomes true only when every list code survives. For example, 10 listed, all
// picked and 7 passing leave allPicked false and 7 picked.
void applyAccountSelection(const std::vector<ListAccount>& list, TradingChoice& c) {
    const std::string filter = buildAccountFilter().header;
    if (filter.empty()) return;
    std::set<std::string> passing;
    {
        areas::Keep keep;
        areas::OpenIfNeeded m("MASTER", "mce");
        if (!keep.select("MASTER")) return;
        keep.keep(xb::currentArea());
        // The filter is cleared before the block ends, so later MASTER reads see every row.
        xb::dbSetFilter(filter);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) passing.insert(xb::padr(ftextTrim("MCE"), 5));
        xb::dbClearFilter();
    }
    std::set<std::string> kept;
    for (const ListAccount& a : list)
        if ((c.allPicked || c.picked.count(a.code)) && passing.count(a.code)) kept.insert(a.code);
    c.allPicked = kept.size() == list.size();
    c.picked = std::move(kept);
}

// Returns false when stock4 is busy or a valuation does not finish; it is true when nothing needs
// valuing. The opening is valued from openingStock when the period starts on or before the year
// start, else from totals as of the day before the start. The closing is valued only when the
// opening is not Without.
bool valueStock(const TradingChoice& c, NegativeAsk ask) {
    const closing::RunOpen run;  // the opening's and the closing's valuation open their tables once
    const std::string yearStart = closing::yearStart();
    // Refused before anything is written while another node reviews stock4.
    const bool values = c.opening == StockOption::Calculate ||
                        (c.closing == StockOption::Calculate && c.opening != StockOption::Without);
    if (values && !closing::stock4Busy().empty()) return false;
    if (c.opening == StockOption::Calculate) {
        if (c.start <= yearStart)
            closing::openingStock();
        else if (closing::valueFromTotals(balances::dayBefore(c.start), c.method, c.pct, ask) !=
                 closing::RunResult::Done)
            return false;
    }
    if (c.closing == StockOption::Calculate && c.opening != StockOption::Without)
        return closing::valueFromTotals(c.end, c.method, c.pct, ask) == closing::RunResult::Done;
    return true;
}

// The left and right sides are built in this order: opening stock, purchases and sales, trading
// groups, closing stock, then the gross result that balances them. With withPL, the profit and
// loss part follows after a blank line.
TwoColumns buildTrading(const TradingChoice& c, double* grossOut) {
    TwoColumns t;
    const balances::TotalsOpen totals;  // the totals read for every account, opened once
    Side left{t.left, t.leftTotal}, right{t.right, t.rightTotal};
    const std::vector<CodeGroup> groups = codeBookGroups();
    const std::vector<Account> all = accounts();
    const bool withStock = c.opening != StockOption::Without;
    auto picked = [&](const Account& a) { return c.allPicked || c.picked.count(a.code); };
    trial::MovementMap series;
    // Series-wise figures come from the movements of the listed series instead of the posted
    // totals.
    if (c.seriesWise)
        series = trial::seriesMovements(c.start, c.end,
                                        trial::SeriesLists{c.sales, c.purchases, c.vouchers, c.stockVouchers});
    const std::string openingDay = balances::dayBefore(c.start);

    // Opening stock.
    std::vector<std::pair<std::string, double>> opening, closingStock;
    double openTotal = 0, closeTotal = 0;
    // Opening stock is taken on the day before the start and closing stock on the end date. The
    // headings appear even when the totals are zero; members appear only when non-zero. The
    // closing heading waits so that it follows the trading groups on the right.
    if (withStock) {
        for (const Account& a : all) {
            if (a.code[0] != '0' || !picked(a)) continue;
            const double o = stockOn(a.code, openingDay), cl = stockOn(a.code, c.end);
            openTotal += o;
            closeTotal += cl;
            if (o != 0) opening.push_back({a.name, o});
            if (cl != 0) closingStock.push_back({a.name, cl});
        }
        left.heading("To OPENING  STOCK", areas::round(openTotal, 2));
        for (const auto& [n, v] : opening) left.member(indented(n, 34), v);
    }
    // Goods heads.
    std::vector<std::pair<std::string, double>> buys, sells;
    double buyTotal = 0, sellTotal = 0;
    bool anyGoods = false;
    for (const Account& a : all) {
        if (a.code[0] != 'G' || !picked(a)) continue;
        anyGoods = true;
        // A positive opening balance counts as sales and a negative one as purchases. Then kinds
        // '1' and '4' add to sales, and kinds '2' and '3', which are credit-positive, are negated
        // into purchases. For example, mob -50 and a kind '2' debit of 400 give purchases 50 + 400
        // = 450.
        double sale = a.mob > 0 ? a.mob : 0, buy = a.mob < 0 ? -a.mob : 0;
        if (c.seriesWise) {
            auto m = series.find(a.code);
            if (m != series.end()) {
                sale += m->second.cr;
                buy += m->second.dr;
            }
        } else {
            sale += periodOf('1', a.code, c.start, c.end) + periodOf('4', a.code, c.start, c.end);
            buy -= periodOf('2', a.code, c.start, c.end) + periodOf('3', a.code, c.start, c.end);
        }
        sale = areas::round(sale, 2);
        buy = areas::round(buy, 2);
        if (buy != 0) buys.push_back({a.name, buy});
        if (sale != 0) sells.push_back({a.name, sale});
        buyTotal += buy;
        sellTotal += sale;
    }
    // These headings appear whenever any picked goods account exists, even with zero totals.
    if (anyGoods) {
        left.heading("To PURCHASE", areas::round(buyTotal, 2));
        for (const auto& [n, v] : buys) left.member(indented(n, 34), v);
        right.heading("By SALES", areas::round(sellTotal, 2));
        for (const auto& [n, v] : sells) right.member(indented(n, 34), v);
    }
    // Trading groups in code-book order.
    for (const CodeGroup& g : groups) {
        // Type '0' groups, except the goods, stock and '1' classes, which are handled elsewhere or
        // left out.
        if (g.type != '0' || g.cls == 'G' || g.cls == '0' || g.cls == '1') continue;
        std::vector<std::pair<std::string, double>> dr, cr;
        double drTotal = 0, crTotal = 0;
        for (const Account& a : all) {
            if (a.code[0] != g.cls || !picked(a)) continue;
            double v = 0;
            if (c.seriesWise) {
                auto m = series.find(a.code);
                if (m != series.end()) v = areas::round(m->second.cr - m->second.dr, 2);
            } else {
                v = periodOf('0', a.code, c.start, c.end);
            }
            // A net credit for the period goes to the right and a net debit to the left. For
            // example, -120 lists 120 under "To" plus the group's name.
            if (v > 0) {
                cr.push_back({a.name, v});
                crTotal += v;
            } else if (v < 0) {
                dr.push_back({a.name, -v});
                drTotal -= v;
            }
        }
        if (!cr.empty()) {
            right.heading("By " + g.name, areas::round(crTotal, 2));
            for (const auto& [n, v] : cr) right.member(indented(n, 33), v);
        }
        if (!dr.empty()) {
            left.heading("To " + g.name, areas::round(drTotal, 2));
            for (const auto& [n, v] : dr) left.member(indented(n, 33), v);
        }
    }
    if (withStock) {
        right.heading("By CLOSING  STOCK", areas::round(closeTotal, 2));
        for (const auto& [n, v] : closingStock) right.member(indented(n, 34), v);
    }
    // The gross result goes on the smaller side so that both sides balance. Right 5000 against
    // left 4200 gives 800 as "To GROSS PROFIT", and the left then also totals 5000.
    const double gross = areas::round(t.rightTotal - t.leftTotal, 2);
    if (gross >= 0)
        left.heading("To GROSS PROFIT", gross);
    else
        right.heading("By  GROSS LOSS", -gross);
    if (grossOut) *grossOut = gross;
    // The gross result is stored even when the profit and loss part is not wanted.
    storeGross(c, gross);
    if (c.withPL) {
        // The profit and loss part starts from the gross result carried down.
        TwoColumns pl;
        Side l{pl.left, pl.leftTotal}, r{pl.right, pl.rightTotal};
        if (gross >= 0)
            r.heading("By GROSS PROFIT", gross);
        else
            l.heading("To GROSS  LOSS", -gross);
        profitAndLossPart(pl, l, r, all, groups, c.end, c.allPicked ? nullptr : &c.picked);
        t.left.push_back({{}, 0, false, true});
        t.right.push_back({{}, 0, false, true});
        t.left.insert(t.left.end(), pl.left.begin(), pl.left.end());
        t.right.insert(t.right.end(), pl.right.begin(), pl.right.end());
        t.leftTotal = areas::round(t.leftTotal + pl.leftTotal, 2);
        t.rightTotal = areas::round(t.rightTotal + pl.rightTotal, 2);
    }
    return t;
}

namespace {

// A cstock head row's field on the day, 0 when there is none.
double headField(const std::string& head, const std::string& date, const char* field) {
    Keep keep;
    OpenIfNeeded cs("CSTOCK", "cstock");
    if (!keep.select("CSTOCK")) return 0;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(1);
    return xb::dbSeek(Value::str("100000" + code5(head) + date), 0) ? fnum(field) : 0;
}

}  // namespace

// Picked accounts are grouped into one row per stock head, in head-code order. A stock head ('0')
// is its own row. Any other account goes to the head named by five characters of CA2 at offset 11,
// or to "0Z999" when those are blank. Every picked account adds its period sales and purchases to
// its head's row.
std::vector<StockHeadRow> buildStockHeadWise(const TradingChoice& c, bool bulk, double* grossOut) {
    const balances::TotalsOpen totals;  // the totals read for every account, opened once
    std::map<std::string, StockHeadRow> rows;
    const std::vector<Account> all = accounts();
    std::map<std::string, std::string> names;
    for (const Account& a : all) names[a.code] = a.name;
    const std::string openingDay = balances::dayBefore(c.start);
    const std::map<std::string, double> factors = bulk ? closing::bulkFactors() : std::map<std::string, double>{};
    std::map<std::string, std::string> headOfGoods;
    for (const Account& a : all) {
        if (!(c.allPicked || c.picked.count(a.code))) continue;
        std::string head = a.code;
        if (a.code[0] != '0') {
            head = a.ca2.size() > 11 ? xb::alltrim(a.ca2.substr(11, 5)) : std::string();
            head = head.empty() ? std::string("0Z999") : code5(head);
        }
        StockHeadRow& r = rows[head];
        r.head = head;
        // A head with no account of its own is named by its code.
        r.name = names.count(head) ? names[head] : head;
        r.sales += periodOf('1', a.code, c.start, c.end) + periodOf('4', a.code, c.start, c.end);
        r.purchases -= periodOf('2', a.code, c.start, c.end) + periodOf('3', a.code, c.start, c.end);
        if (a.code[0] == '0') {
            // The values are assigned, not added, since each stock head is a single account.
            r.openValue = stockOn(a.code, openingDay);
            r.closeValue = stockOn(a.code, c.end);
            r.openQty = headField(a.code, openingDay, bulk ? "BQTY" : "QTY");
        } else if (a.code[0] == 'G') {
            headOfGoods[a.code] = head;
        }
    }
    // The goods heads' item quantities and the stock heads' godown entries of the period.
    {
        Keep keep;
        OpenIfNeeded s1("STOCK1", "cde3");
        if (keep.select("STOCK1")) {
            keep.keep(xb::currentArea());
            xb::dbSetOrder(0);
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
                const std::string d = ftextTrim("DTE");
                if (xb::deleted() || ftextTrim("CTE") != "0" || d < c.start || d > c.end) continue;
                auto g = headOfGoods.find(code5(ftext("CDE1")));
                if (g == headOfGoods.end()) continue;
                auto f = factors.find(code5(ftext("CDE")));
                const double factor = f == factors.end() ? 1 : f->second;
                rows[g->second].inQty += fnum("CRAT") * factor;
                rows[g->second].outQty += fnum("DRAT") * factor;
            }
        }
        // Godown entries reach only heads that already have a row. GOC "N" and GFLAG "P" are left
        // out. GAF "0" marks a receipt and anything else an issue.
        OpenIfNeeded gd("GODOWN", nullptr);
        if (keep.select("GODOWN")) {
            keep.keep(xb::currentArea());
            xb::dbSetOrder(0);
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
                const std::string d = ftextTrim("GDE"), head = code5(ftext("GSH"));
                if (xb::deleted() || d < c.start || d > c.end || ftextTrim("GOC") == "N" || ftextTrim("GFLAG") == "P")
                    continue;
                auto r = rows.find(head);
                if (r == rows.end()) continue;
                const double q = fnum("GQY");
                if (ftextTrim("GAF") == "0") {
                    r->second.receipts += q;
                    r->second.godownNet += q;
                } else {
                    r->second.issues += q;
                    r->second.godownNet -= q;
                }
            }
        }
    }
    std::vector<StockHeadRow> out;
    double gross = 0;
    for (auto& [head, r] : rows) {
        const bool amounts = r.openValue != 0 || r.closeValue != 0 || r.purchases != 0 || r.sales != 0;
        const bool quantities = r.openQty != 0 || r.inQty != 0 || r.outQty != 0 || r.godownNet != 0;
        // Rows with no amount and no quantity are left out.
        if (!amounts && !quantities) continue;
        // Open 100, out 30, in 20 and godown net 5 give 95.
        r.closeQty = r.openQty - r.outQty + r.inQty + r.godownNet;
        // Sales 900, closing 300, purchases 700 and opening 200 give a gross of 300; the rows'
        // gross results add up to the stored total.
        r.gross = areas::round(r.sales + r.closeValue - r.purchases - r.openValue, 2);
        gross += r.gross;
        out.push_back(r);
    }
    gross = areas::round(gross, 2);
    if (grossOut) *grossOut = gross;
    storeGross(c, gross);
    return out;
}

// The whole code book, with no pick, for the date. Through profitAndLossPart this also writes the
// partners' shares and CHC.
TwoColumns buildProfitAndLoss(const std::string& date, double gross, double* netOut) {
    TwoColumns t;
    const balances::TotalsOpen totals;  // the totals read for every account, opened once
    Side left{t.left, t.leftTotal}, right{t.right, t.rightTotal};
    if (gross < 0)
        left.heading("To GROSS  LOSS", -gross);
    else
        right.heading("By GROSS PROFIT", gross);
    const double net = profitAndLossPart(t, left, right, accounts(), codeBookGroups(), date, nullptr);
    if (netOut) *netOut = net;
    return t;
}

// Credit balances stand on the left and debit balances on the right. The capital shares are read
// from CA2 as profitAndLossPart last wrote them, so a profit and loss build for the same result
// must come first.
TwoColumns buildBalanceSheet(const std::string& date, double net) {
    TwoColumns t;
    const balances::TotalsOpen totals;  // the totals read for every account, opened once
    Side left{t.left, t.leftTotal}, right{t.right, t.rightTotal};
    const std::vector<CodeGroup> groups = codeBookGroups();
    const std::vector<Account> all = accounts();

    // Capital accounts: balance and share; what the shares leave of the net result goes to the
    // first one, or stands alone as the profit and loss account when there is none.
    struct Capital {
        const Account* a;
        double balance, share;
    };
    std::vector<Capital> capital;
    double shares = 0;
    for (const Account& a : all) {
        if (a.code[0] != '2') continue;
        const double share = areas::round(std::strtod(xb::left(a.ca2, 12).c_str(), nullptr), 2);
        capital.push_back({&a, balanceOn(a, date), share});
        shares += share;
    }
    // Net 1000 against shares of 990 leaves 10, which is added to the first capital account's
    // balance.
    const double rest = areas::round(net - shares, 2);
    if (!capital.empty()) capital.front().balance = areas::round(capital.front().balance + rest, 2);
    double plus = 0, minus = 0;
    for (const Capital& k : capital) {
        const double s = k.balance + k.share;
        if (s > 0) plus += s;
        if (s < 0) minus += s;
    }
    auto capitalLines = [&](Side& side, bool positive) {
        for (const Capital& k : capital) {
            const double s = k.balance + k.share;
            // An account whose balance and share sum to exactly zero passes both tests, so it is
            // listed under each capital heading that is printed.
            if (positive ? s < 0 : s > 0) continue;
            side.member("  " + xb::padr(k.a->name, 33), std::abs(k.balance));
            if (k.share != 0)
                side.member(std::string("  Net ") + (k.share > 0 ? "profit: " : "loss: ") + std::string(15, ' '),
                            std::abs(k.share));
        }
    };
    if (plus > 0) {
        left.heading("Capital A/c", areas::round(plus, 2));
        capitalLines(left, true);
    }
    if (minus < 0) {
        right.heading("Capital A/c", areas::round(-minus, 2));
        capitalLines(right, false);
    }
    // The profit and loss line stands alone only when there are no capital accounts; otherwise the
    // rest is already in the first capital balance.
    if (capital.empty() && !areas::countsAsZero(rest)) {
        if (rest > 0)
            left.heading("Profit & Loss A/c", rest);
        else
            right.heading("Profit & Loss A/c", -rest);
    }
    // Capital, class 'Z' and ACASH are printed in their own sections.
    auto skipped = [](const Account& a) {
        return a.code[0] == '2' || a.code[0] == 'Z' || xb::alltrim(a.code) == "ACASH";
    };
    // Balance-sheet groups, summed or itemised.
    for (const CodeGroup& g : groups) {
        // Balance-sheet types '2' and '4', with credit balances on the left and debit balances on
        // the right. CH2 '1' lists each account; otherwise one schedule line repeats the total.
        if ((g.type != '2' && g.type != '4') || g.cls == '2' || g.cls == 'Z') continue;
        std::vector<std::pair<std::string, double>> cr, dr;
        double crTotal = 0, drTotal = 0;
        for (const Account& a : all) {
            if (a.code[0] != g.cls || skipped(a)) continue;
            const double b = balanceOn(a, date);
            if (areas::countsAsZero(b)) continue;
            (b > 0 ? cr : dr).push_back({a.name, std::abs(b)});
            (b > 0 ? crTotal : drTotal) += std::abs(b);
        }
        const bool items = g.ch2 == '1';
        auto put = [&](Side& side, const std::vector<std::pair<std::string, double>>& list, double total) {
            if (list.empty()) return;
            side.heading(g.name, areas::round(total, 2));
            if (!items) return side.member("  As per schedule attached", areas::round(total, 2));
            for (const auto& [n, v] : list) side.member("  " + xb::padr(n, 40), v);
        };
        put(left, cr, crTotal);
        put(right, dr, drTotal);
    }
    // Party groups together: creditors left, debtors right, each party itemised by its own group.
    {
        struct Party {
            std::string text;
            double amount;
            bool items;
        };
        std::vector<Party> cr, dr;
        double crTotal = 0, drTotal = 0;
        // Type '3' parties from every such group are pooled under two headings. Each party is
        // listed when its own group has CH2 '1'; the rest go into one schedule line. The text "
        // name:city" is cut to 40 characters.
        for (const Account& a : all) {
            const CodeGroup* g = groupOf(groups, a.code[0]);
            if (!g || g->type != '3' || skipped(a)) continue;
            const double b = balanceOn(a, date);
            if (areas::countsAsZero(b)) continue;
            std::string text = xb::left("  " + a.name + ":" + a.city, 40);
            (b > 0 ? cr : dr).push_back({text, std::abs(b), g->ch2 == '1'});
            (b > 0 ? crTotal : drTotal) += std::abs(b);
        }
        auto put = [&](Side& side, const char* title, const std::vector<Party>& list, double total) {
            if (list.empty()) return;
            side.heading(title, areas::round(total, 2));
            double others = 0;
            for (const Party& p : list) {
                if (p.items)
                    side.member(xb::padr(p.text, 40), p.amount);
                else
                    others += p.amount;
            }
            if (others != 0) side.member("  As per schedule attached", areas::round(others, 2));
        };
        put(left, "SUNDRY CREDITORS", cr, crTotal);
        put(right, "SUNDRY DEBTORS", dr, drTotal);
    }
    // Cash and bank: class Z, then ACASH.
    {
        // Each class 'Z' account, then ACASH, gets its own heading with no members: a credit
        // balance goes on the left, a debit balance on the right.
        std::vector<const Account*> cash;
        for (const Account& a : all)
            if (a.code[0] == 'Z') cash.push_back(&a);
        for (const Account& a : all)
            if (xb::alltrim(a.code) == "ACASH") cash.push_back(&a);
        for (const Account* a : cash) {
            const double b = balanceOn(*a, date);
            if (areas::countsAsZero(b)) continue;
            (b > 0 ? left : right).heading(xb::left(a->name, 33), std::abs(b));
        }
    }
    // Closing stock.
    {
        std::vector<std::pair<std::string, double>> heads;
        double total = 0;
        // The total covers every stock head, but only non-zero heads are listed, and the heading
        // appears only when one is.
        for (const Account& a : all) {
            if (a.code[0] != '0') continue;
            const double v = stockOn(a.code, date);
            if (v != 0) heads.push_back({a.name, v});
            total += v;
        }
        if (!heads.empty()) {
            right.heading("Closing stock", areas::round(total, 2));
            for (const auto& [n, v] : heads) right.member(indented(n, 33), v);
        }
    }
    return t;
}

// Reads CHA, CHC and CHB through the locked firm row. CHB becomes YYYYMMDD only when it has ten
// characters, "DD/MM/YYYY" giving "YYYYMMDD". The "  " that storeGross writes for a partial pick
// leaves the date as Stored gives it.
Stored storedResults() {
    Stored s;
    writeFirm([&] {
        s.gross = fnum("CHA");
        s.net = fnum("CHC");
        const std::string d = ftextTrim("CHB");
        if (d.size() == 10) s.date = d.substr(6, 4) + d.substr(3, 2) + d.substr(0, 2);
    });
    return s;
}

}  // namespace kx::finals
