// The outstanding list's figures.
#include "reports/outstanding.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/fields.h"
#include "core/formulas_areas.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "reports/balances.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"

namespace kx::outstanding {

using xb::Value;

namespace {

// Trims, then right-pads to five characters, so " 12" and "12" both seek as "12   " against the
// five-character code keys of MASTER, CASH1, CASH2 and AREA.
std::string code5(std::string_view c) { return xb::padr(xb::alltrim(c), 5); }
// Every money figure is rounded to two places after each step, so a running remainder such as
// ageSlabs' left reaches exactly zero instead of a tiny residue.
double r2(double v) { return areas::round(v, 2); }

// One CASH1 row reduced to its "yyyymmdd" date and the credit and debit sides that totalsRowNet
// fills in.
struct DayTotal {
    std::string date;
    double credit = 0, debit = 0;
};

// The account's kind "0" day totals dated up to last, in date order.
std::vector<DayTotal> dayTotals(const std::string& account, const std::string& last) {
    std::vector<DayTotal> out;
    areas::Keep keep;
    // When CASH1 cannot be selected there are no days, so ageSlabs then places the whole balance
    // in the sixth slab.
    if (!keep.select("CASH1")) return out;
    xb::dbSetOrder(1);
    // Rows are read from the seek while CTE+CDE still equals "0" plus the padded code, so only
    // this account's kind "0" rows are taken.
    const std::string key = "0" + code5(account);
    for (xb::dbSeek(Value::str(key), 1); !xb::eof() && ftext("CTE") + ftext("CDE") == key; xb::dbSkip()) {
        const std::string d = xb::rtrim(ftext("DTE"));
        // Dates are "yyyymmdd" text, so string comparison orders them, and the break depends on
        // the account's rows coming in ascending date order.
        if (d > last) break;
        DayTotal t;
        t.date = d;
        totalsRowNet(&t.credit, &t.debit);
        out.push_back(t);
    }
    return out;
}

// The name of an area, an additional or special group, or (in area1) a district.
std::string areaName(const std::string& code, bool district = false) {
    // A blank code names nothing, so no table is opened or sought.
    if (xb::alltrim(code).empty()) return {};
    const char* table = district ? "AREA1" : "AREA";
    areas::Keep keep;
    areas::OpenIfNeeded a(table, district ? "ace1" : "ace");
    if (!keep.select(table)) return {};
    xb::dbSetOrder(1);
    // A failed seek gives an empty name, not the name of a neighbouring record.
    return xb::dbSeek(Value::str(code5(code)), 0) ? xb::rtrim(ftext("ANE")) : std::string();
}

}  // namespace

// Example: name "Northern", code "N1" gives "NorthN1". An empty name gives five spaces and then
// the code, so unnamed groups sort ahead of named ones.
std::string named5(const std::string& name, const std::string& code) { return xb::padr(xb::left(name, 5), 5) + code; }

// Zeros are skipped wherever they stand, so {7,0,30,0,0,0} passes. {7,15,15,...} fails on the
// repeat, {30,15,...} fails on the drop, and any negative fails.
bool limitsValid(const Limits& l) {
    int before = 0;
    for (int x : l) {
        if (x < 0) return false;
        if (x == 0) continue;
        if (x <= before) return false;
        before = x;
    }
    return true;
}

double balanceOn(const std::string& account, const std::string& debitDate, const std::string& creditDate) {
    areas::Keep keep;
    areas::OpenIfNeeded m("MASTER", "mce"), c1("CASH1", "cde1"), c2("CASH2", "cde2");
    // The account starts from its MASTER opening balance MOB.
    double bal = seekNumber("MASTER", code5(account), "MOB");
    const std::string key = "0" + code5(account);
    // From CASH2, each row dated before the debit date's yyyymm is added whole (credits less
    // debits). The loop stops at the first row whose date is not below that month.
    if (keep.select("CASH2")) {
        xb::dbSetOrder(1);
        for (xb::dbSeek(Value::str(key), 1); !xb::eof() && ftext("CTE") + ftext("CDE") == key; xb::dbSkip()) {
            if (xb::rtrim(ftext("DTE")) >= debitDate.substr(0, 6)) break;
            bal += totalsRowNet();
        }
    }
    if (keep.select("CASH1")) {
        xb::dbSetOrder(1);
        // CASH1 is read from day 01 of the debit date's month onward.
        for (xb::dbSeek(Value::str(key + debitDate.substr(0, 6) + "01"), 1);
             !xb::eof() && ftext("CTE") + ftext("CDE") == key; xb::dbSkip()) {
            const std::string d = xb::rtrim(ftext("DTE"));
            double cr = 0, dr = 0;
            const double net = totalsRowNet(&cr, &dr);
            // Up to the debit date a row counts whole. After it, up to the credit date, only its
            // credits count, so later receipts lower a debit balance while later bills do not
            // raise it. Example: debit 20240310, credit 20240320, a 20240315 row with cr 500 and
            // dr 200 adds 500.
            if (d <= debitDate)
                bal += net;
            else if (d <= creditDate)
                bal += cr;
            else
                break;
        }
    }
    return r2(bal);
}

Slabs ageSlabs(const std::string& account, double balance, const std::string& debitDate, const std::string& creditDate,
               const Limits& limits) {
    Slabs s{};
    // Works on the absolute balance. A balance that rounds to zero gives all-zero slabs.
    double left = r2(std::fabs(balance));
    if (left == 0) return s;
    // The sign is credit-positive, so a negative balance is a debit balance matched against day
    // debits, and a positive one against day credits.
    const bool debit = balance < 0;
    const int32_t end = xb::dateFromDtos(creditDate);
    const std::vector<DayTotal> days = dayTotals(account, creditDate);
    // Days are taken newest first, so the latest bills make up the balance and older ones take
    // only what remains. Example: 1000 Dr with debits of 700 on 03-10 and 600 on 03-01, credit
    // date 03-20 and limits 7,15,30: 700 at age 10 goes to slab 2 and 300 at age 19 goes to slab
    // 3.
    for (auto it = days.rbegin(); it != days.rend() && left > 0; ++it) {
        // A debit balance counts no bill dated after the debit date.
        if (debit && it->date > debitDate) continue;
        // A day can give no more than what is still unplaced.
        const double amount = std::min(left, r2(debit ? it->debit : it->credit));
        if (amount <= 0) continue;
        const int age = int(end - xb::dateFromDtos(it->date));
        // The sixth slab is the default for ages beyond every positive limit. Zero limits are
        // skipped, so they never catch an age.
        size_t slab = 5;
        for (size_t i = 0; i < 6; ++i)
            if (limits[i] > 0 && age <= limits[i]) {
                slab = i;
                break;
            }
        s[slab] = r2(s[slab] + amount);
        left = r2(left - amount);
    }
    // Whatever the day totals cannot cover, such as balance from MOB or from CASH2 rows, goes to
    // the sixth slab.
    s[5] = r2(s[5] + left);
    return s;
}

// Keys with priority zero or below are dropped. Pairs compare by priority and then key index, so
// ties keep the enum order. Example: priorities {2,0,1,0,...} give [kDistrict, kName]. All zeros
// give no keys.
std::vector<Key> sortKeys(const std::array<int, 9>& priorities) {
    std::vector<std::pair<int, int>> p;
    for (int i = 0; i < 9; ++i)
        if (priorities[size_t(i)] > 0) p.emplace_back(priorities[size_t(i)], i);
    std::stable_sort(p.begin(), p.end());
    std::vector<Key> keys;
    for (const auto& [prio, k] : p) keys.push_back(Key(k));
    return keys;
}

// Reads the current record, so MASTER must already be selected and positioned on the account, as
// build does. A schedule is the first character of the account code MCE.
std::string groupCode(Base b) {
    switch (b) {
    case Base::Area:
        return ftext("CA3");
    case Base::District:
        return ftext("DISTRICT");
    case Base::AdditionalGroup:
        return ftext("ADLG");
    case Base::SpecialGroup:
        return ftext("SCH1");
    case Base::Schedule:
        return xb::left(ftext("MCE"), 1);
    }
    return {};
}

std::string groupName(Base b, const std::string& code) {
    // A schedule's name comes from balances::groupOf on its single character. An empty code gives
    // an empty name.
    if (b == Base::Schedule) return code.empty() ? std::string() : balances::groupOf(code[0]).name;
    return areaName(code, b == Base::District);
}

namespace {

// The sort text of one key for the account master stands on.
std::string keyText(Key k, double balance) {
    switch (k) {
    case kName:
        return xb::padr(xb::left(ftext("MNE"), 10), 10);
    case kArea:
        return named5(areaName(ftext("CA3")), ftext("CA3"));
    case kDistrict:
        return named5(areaName(ftext("DISTRICT"), true), ftext("DISTRICT"));
    case kPartyCode:
        return xb::padr(ftext("CUCODE"), 10);
    case kSchedule:
        return named5(groupName(Base::Schedule, xb::left(ftext("MCE"), 1)), xb::left(ftext("MCE"), 1));
    case kBalance: {
        // Larger balances must sort first, so the rounded absolute amount is subtracted from
        // 9999999999 and zero-padded to ten digits. Example: -1234.56 rounds to 1235 and gives
        // "9999998764". The sign is ignored, so Dr and Cr balances order together by size.
        const long long v = 9999999999LL - std::llround(std::fabs(balance));
        return xb::padl(std::to_string(std::max(0LL, v)), 10, '0');
    }
    case kAdditional:
        return named5(areaName(ftext("ADLG")), ftext("ADLG"));
    case kSpecial:
        return named5(areaName(ftext("SCH1")), ftext("SCH1"));
    case kAreaRoute:
        // The route number MCE1 is rounded and zero-padded to five digits after the area text, so
        // accounts order by route within an area.
        return named5(areaName(ftext("CA3")), ftext("CA3")) +
               xb::padl(std::to_string(std::lround(fnum("MCE1"))), 5, '0');
    }
    return {};
}

// The group the first key heads by, when it is a group key.
bool headingBase(Key k, Base& b) {
    switch (k) {
    case kArea:
    // Area+route heads by area, because its text begins with the area's text.
    case kAreaRoute:
        b = Base::Area;
        return true;
    case kDistrict:
        b = Base::District;
        return true;
    case kSchedule:
        b = Base::Schedule;
        return true;
    case kAdditional:
        b = Base::AdditionalGroup;
        return true;
    case kSpecial:
        b = Base::SpecialGroup;
        return true;
    // Name, party code and balance are not groups. For these, b is left as it was.
    default:
        return false;
    }
}

}  // namespace

bool groupKeyFirst(const std::array<int, 9>& priorities, Base& base) {
    const std::vector<Key> keys = sortKeys(priorities);
    // Only the first key decides. A group key in a later place never heads.
    return !keys.empty() && headingBase(keys.front(), base);
}

bool groupKeyFirst(const std::array<int, 9>& priorities) {
    Base b;
    // Used where only the yes/no answer matters. The base found is discarded.
    return groupKeyFirst(priorities, b);
}

std::string sortText(const std::vector<Key>& keys, double balance) {
    std::string t;
    // The key texts are joined in priority order, and build sorts rows on this joined text.
    for (Key k : keys) t += keyText(k, balance);
    return t;
}

std::vector<Account> accountsByName() {
    std::vector<Account> accounts;
    areas::Keep keep;
    if (!keep.select("MASTER")) return accounts;
    // Order 0 walks MASTER in record order. Accounts with a blank code are left out.
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::alltrim(ftext("MCE")).empty())
            accounts.push_back({ftext("MCE"), xb::upper(ftext("MNE")), xb::recNo()});
    std::stable_sort(accounts.begin(), accounts.end(),
                     [](const Account& a, const Account& b) { return a.name < b.name; });
    return accounts;
}

std::vector<Row> build(const Options& o) {
    areas::OpenIfNeeded m("MASTER", "mce"), c1("CASH1", "cde1"), c2("CASH2", "cde2");
    const std::vector<Account> accounts = accountsByName();
    const std::vector<Key> keys = sortKeys(o.priorities);
    Base heading = Base::Area;
    // Group headings apply only to an accounts-wise list whose first key is a group. headingBase
    // then sets heading to that group's base.
    const bool grouped = !o.summary && !keys.empty() && headingBase(keys.front(), heading);
    std::vector<Row> rows;
    // Maps each group code to the index of its row in rows, so a summary holds one row per group.
    std::map<std::string, size_t> groups;
    for (const Account& a : accounts) {
        std::string group;
        {
            areas::Keep keep;
            keep.select("MASTER");
            xb::dbGoTo(a.rec);
            // MASTER is positioned only so that groupCode can read the account's group.
            // Accounts-wise runs leave group empty here.
            group = o.summary ? groupCode(o.base) : std::string();
        }
        // In a summary the picked set holds group codes, and otherwise account codes, compared
        // after a right trim. A null set keeps every account.
        if (o.chosen && !o.chosen->count(xb::rtrim(o.summary ? group : a.code))) continue;
        const double bal = balanceOn(a.code, o.debitDate, o.creditDate);
        // Zero balances never list. Receivable keeps only negative (debit) balances and Payable
        // only positive (credit) ones.
        if (bal == 0 || (bal > 0 && o.list == List::Receivable) || (bal < 0 && o.list == List::Payable)) continue;
        // The minimum is compared with the absolute balance. A minimum of zero lists every amount.
        if (o.minimum > 0 && std::fabs(bal) < o.minimum) continue;
        Slabs slabs{};
        if (o.ageWise) slabs = ageSlabs(a.code, bal, o.debitDate, o.creditDate, o.limits);
        areas::Keep keep;
        // balanceOn and ageSlabs select the cash tables, so MASTER is selected and repositioned
        // again before ftext reads its fields.
        keep.select("MASTER");
        xb::dbGoTo(a.rec);
        if (o.summary) {
            // emplace adds a group only on its first account and points it at the index the new
            // row will take. Later accounts of that group add into the same row.
            auto [it, fresh] = groups.emplace(group, rows.size());
            if (fresh) {
                Row r;
                r.code = group;
                r.name = groupName(o.base, group);
                // Summary rows sort by the first five characters of the group name and then the
                // code.
                r.sortKey = named5(r.name, group);
                rows.push_back(r);
            }
            Row& r = rows[it->second];
            r.balance = r2(r.balance + bal);
            for (size_t i = 0; i < 6; ++i) r.slabs[i] = r2(r.slabs[i] + slabs[i]);
            ++r.count;
            continue;
        }
        Row r;
        r.code = a.code;
        r.name = xb::rtrim(ftext("MNE"));
        r.sortKey = sortText(keys, bal);
        if (grouped) {
            r.group = groupCode(heading);
            r.groupName = groupName(heading, r.group);
        }
        r.balance = bal;
        r.slabs = slabs;
        r.count = 1;
        rows.push_back(r);
    }
    // The sort is stable, so accounts with equal sort text keep the name order from
    // accountsByName.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.sortKey < b.sortKey; });
    return rows;
}

}  // namespace kx::outstanding
