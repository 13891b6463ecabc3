// The statement of account deals' figures and the group tree.
#include "reports/deals.h"

#include <algorithm>
#include <cmath>

#include "core/fields.h"
#include "core/formulas_areas.h"
#include "core/runstate_firm.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "reports/balances.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/picklist.h"

namespace kx::deals {

using xb::Value;

namespace {

// Builds the rows of the statement of account deals. build lists the accounts and gets each one's
// opening and period credit and debit sums from figuresOf, which reads CASH2 month rows before the
// from month and CASH1 day rows from it to the to date. It keeps rows in scope and, when asked,
// adds the cash and bank flows that flows gathers from sale bills, purchase bills, NARA1 rows and
// TRANS vouchers. In summary mode the rows are summed per group. With a group tree, GRPLVL writes
// the chosen groups and their descendants into the tgroup work table, and VALGRP adds each
// account's sums up its chain of groups. The public PACE and AX0 carry the current top group and
// the group prefix into treeLevel.
const xb::Var PACE{"PACE"}, AX0{"AX0"};

// Trims, then pads to five, so codes match however they were stored.
std::string code5(std::string_view c) { return xb::padr(xb::alltrim(c), 5); }
double r2(double v) { return areas::round(v, 2); }

// Selects alias and the order whose key is keyExpr; false when it cannot.
bool selectOrder(areas::Keep& keep, const char* alias, const char* keyExpr) {
    if (!keep.select(alias)) return false;
    const int ord = GETORDER(keyExpr, true);
    if (ord == 0) return false;
    xb::dbSetOrder(ord);
    return true;
}

// The bank accounts: of a bank class (M_BS) and GP1 "1".
std::set<std::string> bankAccounts() {
    std::set<std::string> banks;
    const std::string classes = xb::alltrim(rs::M_BS.text());
    areas::Keep keep;
    if (classes.empty() || !keep.select("MASTER")) return banks;
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string c = ftext("MCE");
        if (!c.empty() && classes.find(c[0]) != std::string::npos && ftext("GP1") == "1") banks.insert(code5(c));
    }
    return banks;
}

// Adds a signed amount to cash received (positive) or paid (negative) of the head.
void cash(std::map<std::string, Flow>& m, const std::string& head, double amount) {
    if (xb::alltrim(head).empty() || amount == 0) return;
    Flow& f = m[code5(head)];
    (amount > 0 ? f.cashRecd : f.cashPaid) += std::fabs(amount);
}

// Bills dated from..to with BCE "1", ACTS not "1" and a number not starting with "*" are collected
// first. Then each bill's lines are read in BBN+ENT order, followed by its NARA1 rows.
void cashBills(std::map<std::string, Flow>& m, bool purchase, const std::string& from, const std::string& to) {
    const char* headAlias = purchase ? "PBTEMP" : "BTEMP";
    const char* lineAlias = purchase ? "PBILLS" : "BILLS";
    areas::OpenIfNeeded h(headAlias, purchase ? "pbde" : "bde"), l(lineAlias, purchase ? "pbbn" : "bbn"),
        n("NARA1", "nara1");
    std::vector<std::string> keys;
    {
        areas::Keep keep;
        if (!selectOrder(keep, headAlias, "BDE")) return;
        for (xb::dbSeek(Value::str(from), 1); !xb::eof() && xb::rtrim(ftext("BDE")) <= to; xb::dbSkip())
            if (ftext("BCE") == "1" && ftext("ACTS") != "1" && xb::left(ftext("BBN"), 1) != "*")
                keys.push_back(ftext("BBN"));
    }
    const std::string letter = purchase ? std::string("x") : xb::alltrim(xb::Var("CCH1").text());
    // Purchases are negated, so their amounts land in cash paid and sales in cash received.
    const double sign = purchase ? -1 : 1;
    for (const std::string& key : keys) {
        {
            areas::Keep keep;
            if (selectOrder(keep, lineAlias, "BBN+ENT"))
                for (xb::dbSeek(Value::str(key), 1); !xb::eof() && ftext("BBN") == key; xb::dbSkip()) {
                    cash(m, ftext("BGC"), sign * fnum("BAT"));
                    if (!purchase) {
                        // Sale lines also add BAX to BTC and BAX1 to BTC1, unsigned.
                        cash(m, ftext("BTC"), fnum("BAX"));
                        cash(m, ftext("BTC1"), fnum("BAX1"));
                    }
                }
        }
        areas::Keep keep;
        if (!keep.select("NARA1")) continue;
        xb::dbSetOrder(1);
        // The NARA1 key is the letter ("x" for purchases, CCH1 for sales) plus the bill number,
        // padded to 8, then "2" for purchases or "3" for sales. For example, "S" and "12" give
        // "S12     3", which is matched against the first 9 characters of BBN+BDC.
        const std::string k = xb::padr(letter + xb::rtrim(key), 8) + (purchase ? "2" : "3");
        for (xb::dbSeek(Value::str(k), 1); !xb::eof() && xb::left(ftext("BBN") + ftext("BDC"), 9) == k; xb::dbSkip()) {
            const char boa = xb::substr(ftext("BOA"), 11, 1, true)[0];
            // Rows with CHARGX "1" are skipped. Purchases keep only BOA '4'; sales keep '0' or
            // '4'.
            if (ftext("CHARGX") == "1" || (purchase ? boa != '4' : (boa != '0' && boa != '4'))) continue;
            cash(m, xb::left(ftext("BGC"), 5), sign * fnum("BNET"));
        }
    }
}

}  // namespace

// The flow of each account is summed over from..to and keyed by its five-character code.
std::map<std::string, Flow> flows(const std::string& from, const std::string& to) {
    std::map<std::string, Flow> m;
    areas::OpenIfNeeded t("TRANS", "tde1"), ms("MASTER", "mce");
    cashBills(m, false, from, to);
    cashBills(m, true, from, to);
    const std::set<std::string> banks = bankAccounts();
    struct Line {
        std::string account, kind;
        double amount;
    };
    std::map<std::string, std::vector<Line>> vouchers;
    std::vector<std::string> order;
    {
        areas::Keep keep;
        if (selectOrder(keep, "TRANS", "TDE"))
            for (xb::dbSeek(Value::str(from), 1); !xb::eof() && xb::rtrim(ftext("TDE")) <= to; xb::dbSkip()) {
                const std::string tvr = ftext("TVR");
                if (xb::left(tvr, 1) == "*") continue;
                // Lines are grouped per voucher number, with vouchers kept in the order first met;
                // numbers starting with "*" are skipped.
                if (!vouchers.count(tvr)) order.push_back(tvr);
                vouchers[tvr].push_back({code5(ftext("TCE")), xb::alltrim(ftext("TTE1")), fnum("TAT")});
            }
    }
    for (const std::string& tvr : order) {
        const std::vector<Line>& v = vouchers[tvr];
        // When a voucher touches any bank account, each nonzero line in it counts as bank received
        // or paid for its own account, the bank's line included. Lines of kind "1" also count as
        // cash.
        const bool bank = std::any_of(v.begin(), v.end(), [&](const Line& l) { return banks.count(l.account) > 0; });
        for (const Line& l : v) {
            if (l.kind == "1") cash(m, l.account, l.amount);
            if (bank && l.amount != 0) {
                Flow& f = m[l.account];
                (l.amount > 0 ? f.bankRecd : f.bankPaid) += std::fabs(l.amount);
            }
        }
    }
    // The braces must follow Flow's field order (cashPaid, cashRecd, bankPaid, bankRecd), since
    // aggregate assignment is positional.
    for (auto& [code, f] : m) f = {r2(f.cashPaid), r2(f.cashRecd), r2(f.bankPaid), r2(f.bankRecd)};
    return m;
}

// Credits are positive. The balance is all credits minus all debits over the opening and the
// period.
Sums figuresOf(const std::string& account, const Options& o, double& balance) {
    Sums s{};
    areas::Keep keep;
    areas::OpenIfNeeded m("MASTER", "mce"), c1("CASH1", "cde1"), c2("CASH2", "cde2");
    // A stock head (class "0") opens with its closing stock on the day before the year start.
    const double mob = xb::left(account, 1) == "0" ? -balances::stockValue(account, balances::dayBefore(o.yearStart))
                                                   : seekNumber("MASTER", code5(account), "MOB");
    // A positive opening goes to credit before the period and a negative one to debit.
    s[kBeforeCr] = mob > 0 ? mob : 0;
    s[kBeforeDr] = mob < 0 ? -mob : 0;
    const std::string key = "0" + code5(account);
    // Month rows are compared by year and month only, day rows by the full date.
    auto add = [&](const std::string& d, bool month) {
        double cr = 0, dr = 0;
        totalsRowNet(&cr, &dr);
        const bool before = month ? d < o.from.substr(0, 6) : d < o.from;
        s[before ? kBeforeCr : kPeriodCr] += cr;
        s[before ? kBeforeDr : kPeriodDr] += dr;
    };
    if (keep.select("CASH2")) {
        xb::dbSetOrder(1);
        for (xb::dbSeek(Value::str(key), 1); !xb::eof() && ftext("CTE") + ftext("CDE") == key; xb::dbSkip()) {
            const std::string d = xb::rtrim(ftext("DTE"));
            // CASH2 stops at the from month. CASH1 starts at day 01 of that month, so its days
            // before from still count as before. For example, with from on day 15, CASH1 rows for
            // days 01 to 14 go to the before sums.
            if (d >= o.from.substr(0, 6)) break;
            add(d, true);
        }
    }
    if (keep.select("CASH1")) {
        xb::dbSetOrder(1);
        for (xb::dbSeek(Value::str(key + o.from.substr(0, 6) + "01"), 1);
             !xb::eof() && ftext("CTE") + ftext("CDE") == key; xb::dbSkip()) {
            const std::string d = xb::rtrim(ftext("DTE"));
            if (d > o.to) break;
            add(d, false);
        }
    }
    for (double& v : s) v = r2(v);
    balance = r2(s[kBeforeCr] + s[kPeriodCr] - s[kBeforeDr] - s[kPeriodDr]);
    if (o.ageWise) {
        // The six age slabs use the to date as both dates.
        const outstanding::Slabs slabs = outstanding::ageSlabs(account, balance, o.to, o.to, o.limits);
        for (size_t i = 0; i < 6; ++i) s[kSlab1 + i] = slabs[i];
    }
    return s;
}

bool inScope(Scope s, const Sums& f, double balance) {
    // A balance counts as zero when adding it to 9999999999.99 leaves that number.
    const bool zero = 9999999999.99 + balance == 9999999999.99;
    switch (s) {
    case Scope::Transactions:
        // Any nonzero figure counts, the opening included.
        return f[kPeriodCr] != 0 || f[kPeriodDr] != 0 || f[kBeforeCr] != 0 || f[kBeforeDr] != 0;
    case Scope::NonZeroDr:
        return !zero && balance < 0;
    case Scope::NonZeroCr:
        return !zero && balance > 0;
    case Scope::NonZeroBoth:
        return !zero;
    case Scope::All:
        return true;
    }
    return true;
}

// Returns the first five characters of UNDER, trimmed, or empty when the group is not found.
std::string parentOf(const std::string& group) {
    areas::OpenIfNeeded a("AREA", "ace");
    areas::Keep keep;
    if (!keep.select("AREA")) return {};
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str(code5(group)), 0)) return {};
    return xb::alltrim(xb::left(ftext("UNDER"), 5));
}

bool openTree() {
    // The layout is built once: three key fields, then one 13.2 number per sum field.
    static const std::vector<WorkField> layout = [] {
        std::vector<WorkField> l = {{"SCH1", 'C', 5, 0}, {"ADLG", 'C', 5, 0}, {"MCE1", 'N', 5, 0}};
        for (const char* f : kSumFields) l.push_back({f, 'N', 13, 2});
        return l;
    }();
    // An open tgroup is closed so the table is created afresh for each build.
    if (xb::areaOf("tgroup") > 0 && xb::dbSelectArea("tgroup")) xb::dbCloseArea();
    return openWorkTable("tgroup", layout, "tgroup", "ADLG");
}

namespace {

// The children of a group among the area rows of the prefix, in code order.
std::vector<std::string> childrenOf(const std::string& group, const std::string& prefix) {
    // Takes the rows whose ACE starts with the prefix and whose trimmed UNDER equals the group,
    // sorted by code.
    std::vector<std::string> out;
    areas::OpenIfNeeded a("AREA", "ace");
    areas::Keep keep;
    if (!keep.select("AREA")) return out;
    xb::dbSetOrder(1);
    for (xb::dbSeek(Value::str(prefix), 1); !xb::eof() && xb::left(ftext("ACE"), prefix.size()) == prefix; xb::dbSkip())
        if (xb::alltrim(xb::left(ftext("UNDER"), 5)) == xb::alltrim(group)) out.push_back(xb::alltrim(ftext("ACE")));
    std::sort(out.begin(), out.end());
    return out;
}

// Writes one tgroup row per pair of group and current top (PACE) at the given level, then recurses
// into the children under the AX0 prefix. path holds the groups on the current descent.
void treeLevel(const std::string& group, int level, std::vector<std::string>& path) {
    const std::string top = code5(PACE.text());
    {
        areas::Keep keep;
        if (!keep.select("tgroup")) return;
        xb::dbSetOrder(1);
        bool there = false;
        // Finds whether this group already has a row under the current top, so a shared group is
        // not added twice.
        for (xb::dbSeek(Value::str(code5(group)), 0); !xb::eof() && ftext("ADLG") == code5(group); xb::dbSkip())
            there = there || ftext("SCH1") == top;
        if (!there) {
            xb::dbAppend();
            xb::fieldPut("SCH1", Value::str(top));
            xb::fieldPut("ADLG", Value::str(code5(group)));
            xb::fieldPut("MCE1", Value::num(level));
            xb::dbCommit();
        }
    }
    path.push_back(xb::alltrim(group));
    for (const std::string& child : childrenOf(group, xb::alltrim(AX0.text()))) {
        // A group already on the path (a cycle in UNDER) is not entered again.
        if (std::find(path.begin(), path.end(), child) != path.end()) continue;
        treeLevel(child, level + 1, path);
    }
    path.pop_back();
}

}  // namespace

// The level is truncated to an int. The tree is built from this group down.
void GRPLVL(std::string& group, double& level) {
    std::vector<std::string> path;
    treeLevel(group, int(level), path);
}

// Adds the 14 sums to the group's tgroup row, then to each ancestor found through parentOf. A
// group without a row is skipped, but the walk goes on. The done set ends the walk at a repeated
// group.
void VALGRP(const std::string&, std::string& group, const Sums& sums) {
    areas::Keep keep;
    if (!keep.select("tgroup")) return;
    xb::dbSetOrder(1);
    std::set<std::string> done;
    std::string g = xb::alltrim(group);
    while (!g.empty() && done.insert(g).second) {
        if (xb::dbSeek(Value::str(code5(g)), 0)) {
            for (size_t i = 0; i < 14; ++i)
                xb::fieldPut(kSumFields[i], Value::num(r2(fnum(kSumFields[i]) + sums[i]), 2));
            xb::dbCommit();
        }
        g = parentOf(g);
    }
}

std::vector<Row> build(const Options& o) {
    using outstanding::Base;
    areas::OpenIfNeeded m("MASTER", "mce"), c1("CASH1", "cde1"), c2("CASH2", "cde2"), a("AREA", "ace");
    std::map<std::string, Flow> flow;
    if (o.flows) flow = flows(o.from, o.to);
    const std::vector<outstanding::Account> accounts = outstanding::accountsByName();
    if (accounts.empty()) return {};
    // A tree is built only for a summary with groupTree on and an additional or special group
    // base.
    const bool tree = o.summary && o.groupTree && (o.base == Base::AdditionalGroup || o.base == Base::SpecialGroup);
    if (tree) {
        // The groups chosen (all of the prefix when none) and their descendants; each top group's
        // subtree built once.
        const std::string prefix = o.base == Base::SpecialGroup ? "P" : "Y";
        AX0.setPublic(Value::str(prefix));
        std::set<std::string> collected;
        std::vector<std::string> wave;
        {
            areas::Keep keep;
            keep.select("AREA");
            xb::dbSetOrder(1);
            for (xb::dbSeek(Value::str(prefix), 1); !xb::eof() && xb::left(ftext("ACE"), 1) == prefix; xb::dbSkip()) {
                const std::string g = xb::alltrim(ftext("ACE"));
                if (!o.chosen || o.chosen->count(g)) wave.push_back(g);
            }
        }
        // The collection runs breadth first. insert stops a group from being expanded twice.
        while (!wave.empty()) {
            std::vector<std::string> next;
            for (const std::string& g : wave)
                if (collected.insert(g).second)
                    for (const std::string& c : childrenOf(g, prefix)) next.push_back(c);
            wave = next;
        }
        std::vector<std::string> tops;
        // Each group climbs its parents while they stay collected, and the last one reached is its
        // top.
        for (const std::string& g : collected) {
            std::vector<std::string> seen{g};
            std::string top = g;
            for (std::string p = parentOf(g); !p.empty() && collected.count(p); p = parentOf(p)) {
                if (std::find(seen.begin(), seen.end(), p) != seen.end()) {
                    // A cycle: its least code stands as the top.
                    top = *std::min_element(seen.begin(), seen.end());
                    break;
                }
                seen.push_back(p);
                top = p;
            }
            if (std::find(tops.begin(), tops.end(), top) == tops.end()) tops.push_back(top);
        }
        std::sort(tops.begin(), tops.end());
        if (!openTree()) return {};
        for (std::string top : tops) {
            PACE.setPublic(Value::str(top));
            // Tops start at level 1000 and their children get 1001, 1002 and so on.
            double level = 1000;
            GRPLVL(top, level);
        }
    }
    std::vector<Row> rows;
    std::map<std::string, size_t> groups;
    const std::vector<outstanding::Key> keys = outstanding::sortKeys(o.priorities);
    for (const outstanding::Account& acc : accounts) {
        std::string group;
        {
            areas::Keep keep;
            keep.select("MASTER");
            xb::dbGoTo(acc.rec);
            if (o.summary) group = xb::alltrim(outstanding::groupCode(o.base));
        }
        // Outside tree mode, the chosen set filters by group in a summary and by account code
        // otherwise.
        if (o.chosen && !tree && !o.chosen->count(o.summary ? group : xb::rtrim(acc.code))) continue;
        double balance = 0;
        Sums s = figuresOf(acc.code, o, balance);
        if (!inScope(o.scope, s, balance)) continue;
        // Flows replace the four flow sums only for accounts that have an entry.
        if (o.flows) {
            const auto f = flow.find(code5(acc.code));
            if (f != flow.end()) {
                s[kCashPaid] = f->second.cashPaid;
                s[kCashRecd] = f->second.cashRecd;
                s[kBankPaid] = f->second.bankPaid;
                s[kBankRecd] = f->second.bankRecd;
            }
        }
        areas::Keep keep;
        keep.select("MASTER");
        xb::dbGoTo(acc.rec);
        // A summary without a tree keeps one row per group at its first position and adds every
        // member account into it.
        if (o.summary && !tree) {
            auto [it, fresh] = groups.emplace(group, rows.size());
            if (fresh) {
                Row r;
                r.code = group;
                r.name = outstanding::groupName(o.base, group);
                r.sortKey = outstanding::named5(r.name, group);
                rows.push_back(r);
            }
            Row& r = rows[it->second];
            for (size_t i = 0; i < 14; ++i) r.sums[i] = r2(r.sums[i] + s[i]);
            r.balance = r2(r.balance + balance);
            continue;
        }
        Row r;
        r.code = xb::rtrim(acc.code);
        r.name = xb::rtrim(ftext("MNE"));
        // In tree mode the key is the group's name key plus the first ten characters of the
        // account name; otherwise it comes from the priority keys and the balance.
        r.sortKey = tree ? outstanding::named5(outstanding::groupName(o.base, group), group) + xb::left(r.name, 10)
                         : outstanding::sortText(keys, balance);
        r.group = group;
        outstanding::Base heading;
        if (!o.summary && outstanding::groupKeyFirst(o.priorities, heading)) {
            // The group the built-in layout heads the account by.
            r.group = xb::alltrim(outstanding::groupCode(heading));
            r.groupName = outstanding::groupName(heading, r.group);
        }
        r.sums = s;
        r.balance = balance;
        rows.push_back(r);
        // The account's sums go into its group's tgroup row and every ancestor row.
        if (tree && !group.empty()) VALGRP(r.code, group, s);
    }
    // The stable sort keeps accounts in list order when their keys are equal.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& x, const Row& y) { return x.sortKey < y.sortKey; });
    return rows;
}

}  // namespace kx::deals
