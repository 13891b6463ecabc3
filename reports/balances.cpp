// Balances as on a date from the day and month totals.
#include "reports/balances.h"

#include <cmath>
#include <map>
#include <set>

#include "core/formulas_areas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "runtime/value/value.h"

namespace kx::balances {

using areas::Keep;
using areas::OpenIfNeeded;

// Sums every field of o into this one, the split sides included, so a group or firm row adds its
// accounts' sides rather than splitting the summed balance again. For example, closings of -100
// and +40 give closeDr 100 and closeCr 40, while closing sums to -60.
void Figures::add(const Figures& o) {
    opening += o.opening;
    closing += o.closing;
    openDr += o.openDr;
    openCr += o.openCr;
    periodDr += o.periodDr;
    periodCr += o.periodCr;
    closeDr += o.closeDr;
    closeCr += o.closeCr;
    pdebit += o.pdebit;
    pcredit += o.pcredit;
    polddpr += o.polddpr;
}

namespace {

// Trims, then pads to 5 characters ("AB" becomes "AB   "), so that keys built from it line up with
// the 5-character account codes the tables are sought on.
std::string code5(std::string_view code) { return xb::padr(xb::alltrim(code), 5); }

// Adds DRAT and CRAT of the rows of key in the selected totals table from the seek position up to
// (before) or through the period.
void sumRows(const std::string& key, const std::string& period, bool through, Posted& p) {
    // The seek before this loop may land past the key, so each row is checked to still carry the
    // key in CTE+CDE. The loop relies on the order running by key and then by date.
    for (; !xb::eof() && ftext("CTE") + ftext("CDE") == key; xb::dbSkip()) {
        const std::string d = xb::rtrim(ftext("DTE"));
        // Month totals (through false) stop at the first row of the date's month. For period
        // "202403", row "202402" is added and "202403" stops. Day totals (through true) include
        // the date itself. For "20240315", that day is added and "20240316" stops.
        if (through ? d > period : d >= period) break;
        p.debit += fnum("DRAT");
        p.credit += fnum("CRAT");
    }
}

// Empty when AREA cannot be selected or the code is not found under order 1.
std::string areaName(std::string_view code) {
    Keep keep;
    OpenIfNeeded a("AREA", "ace");
    if (!keep.select("AREA")) return {};
    xb::dbSetOrder(1);
    return xb::dbSeek(xb::Value::str(std::string(code)), 0) ? xb::rtrim(ftext("ANE")) : std::string();
}

}  // namespace

// Zero gives 0 on both sides. For example, -250 gives dr 250 and cr 0, and +80 gives dr 0 and cr
// 80.
void split(double amount, double& dr, double& cr) {
    dr = amount < 0 ? -amount : 0;
    cr = amount > 0 ? amount : 0;
}

// When SYSFIRM cannot be selected or "g" + cls is not found, the name stays empty and the type
// stays ' '. A blank CH1 also leaves the type ' '.
Group groupOf(char cls) {
    Group g;
    Keep keep;
    if (!keep.select("SYSFIRM")) return g;
    xb::dbSetOrder(1);
    if (xb::dbSeek(xb::Value::str(std::string("g") + cls), 0)) {
        g.name = xb::rtrim(ftext("VV"));
        const std::string t = ftext("CH1");
        g.type = t.empty() ? ' ' : t[0];
    }
    return g;
}

// "20240315" gives "15/03/2024". Anything shorter than 8 characters gives an empty string.
std::string slashed(std::string_view ymd) {
    if (ymd.size() < 8) return {};
    return std::string(ymd.substr(6, 2)) + "/" + std::string(ymd.substr(4, 2)) + "/" + std::string(ymd.substr(0, 4));
}

// A trimmed date shorter than 8 characters returns zeros. Month totals (CASH2) are summed from the
// key's first row up to the date's month. Day totals (CASH1) are summed from the first day of that
// month through the date. Both sums are rounded to 2 places at the end.
Posted postedThrough(char kind, std::string_view account, std::string_view date) {
    Posted p;
    const std::string d = xb::alltrim(date);
    if (d.size() < 8) return p;
    Keep keep;
    OpenIfNeeded c1("CASH1", "cde1"), c2("CASH2", "cde2");
    const std::string key = std::string(1, kind) + code5(account);
    if (keep.select("CASH2")) {
        xb::dbSetOrder(1);
        xb::dbSeek(xb::Value::str(key), 1);
        sumRows(key, d.substr(0, 6), false, p);
    }
    if (keep.select("CASH1")) {
        xb::dbSetOrder(1);
        // Seeking key + "yyyymm01" starts at the date's month and skips the day rows of earlier
        // months, which the month totals already hold.
        xb::dbSeek(xb::Value::str(key + d.substr(0, 6) + "01"), 1);
        sumRows(key, d.substr(0, 8), true, p);
    }
    p.debit = areas::round(p.debit, 2);
    p.credit = areas::round(p.credit, 2);
    return p;
}

// Each member opens its table (with the index named) only when it is not open yet. The table is
// held for as long as this object lives.
TotalsOpen::TotalsOpen()
    : cash1_("CASH1", "cde1"), cash2_("CASH2", "cde2"), cstock_("CSTOCK", "cstock"), area_("AREA", "ace") {}

// The stock head is sought exactly on "100000" + its 5-character code + the date. found is set
// only on that hit, and the stored AMT is returned with its sign flipped.
double stockValue(std::string_view head, std::string_view date, bool* found) {
    if (found) *found = false;
    Keep keep;
    OpenIfNeeded c("CSTOCK", "cstock");
    if (!keep.select("CSTOCK")) return 0;
    xb::dbSetOrder(1);
    if (!xb::dbSeek(xb::Value::str("100000" + code5(head) + std::string(date)), 0)) return 0;
    if (found) *found = true;
    return -fnum("AMT");
}

// "20240301" gives "20240229". A date that does not parse (day number 0) gives an empty string.
std::string dayBefore(std::string_view date) {
    const int32_t j = xb::dateFromDtos(date);
    return j ? xb::dateToDtos(j - 1) : std::string();
}

// groups caches groupOf per class letter. groupRow maps a group key to its index in set.groups, so
// group rows appear in the order their first account meets them. wanted holds the selection's
// codes padded to 5 characters.
BalanceSet asOn(std::string_view date, std::string_view start, const std::vector<std::string>* only) {
    BalanceSet set;
    set.date = slashed(date);
    std::set<std::string> wanted;
    if (only)
        for (const std::string& c : *only) wanted.insert(code5(c));
    std::map<char, Group> groups;
    std::map<std::string, size_t> groupRow;
    // Adds f to the group row of key, creating the row with name the first time the key is met.
    // Later names for the same key are ignored.
    auto addTo = [&](const std::string& key, const std::string& name, const Figures& f) {
        auto [it, fresh] = groupRow.emplace(key, set.groups.size());
        if (fresh) set.groups.push_back({key, name, {}});
        set.groups[it->second].f.add(f);
    };
    // A stock head's opening is its stored value on the day before the period starts.
    const std::string openingDay = dayBefore(start);

    Keep keep;
    // Keeps the totals, stock and area tables open across the whole walk, so the calls made per
    // account do not open and close them each time.
    const TotalsOpen totals;
    OpenIfNeeded m("MASTER", "mce");
    if (!keep.select("MASTER")) return set;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(1);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        AccountRow row{xb::rtrim(ftext("MCE")),  xb::rtrim(ftext("MNE")),  xb::rtrim(ftext("CA2")),
                       xb::rtrim(ftext("SCH1")), xb::rtrim(ftext("ADLG")), {}};
        // Rows with a blank code are skipped. When only is given, codes absent from it are skipped
        // too.
        if (row.code.empty() || (only && !wanted.count(code5(row.code)))) continue;
        const char cls = row.code[0];
        auto [g, fresh] = groups.emplace(cls, Group{});
        // The group is read from SYSFIRM once per class letter and reused for later accounts of
        // that class.
        if (fresh) g->second = groupOf(cls);
        const Group& group = g->second;
        Figures& f = row.f;
        f.pdebit = fnum("PDEBIT");
        f.pcredit = fnum("PCREDIT");
        f.polddpr = fnum("POLDDPR");
        // These are read before any other table is touched. rec is saved because the calls below
        // select other tables, and the record is restored before the walk skips on.
        const double storedDr = fnum("CDEBIT"), storedCr = fnum("CCREDIT");
        f.opening = fnum("MOB");
        const uint32_t rec = xb::recNo();
        // A stock head (class '0') ignores MOB and is valued on both days from the closing-stock
        // table. A goods head ('G') gets its figures further down.
        if (cls == '0') {
            f.opening = stockValue(row.code, openingDay);
            f.closing = stockValue(row.code, date);
        } else if (cls != 'G') {
            const Posted p = postedThrough('0', row.code, date);
            f.periodDr = p.debit;
            f.periodCr = p.credit;
            // Credit-positive. For example, MOB 1000 with debits 300 and credits 50 gives a
            // closing of 750.
            f.closing = areas::round(f.opening + p.credit - p.debit, 2);
        }
        split(f.opening, f.openDr, f.openCr);
        split(f.closing, f.closeDr, f.closeCr);
        // For a group of type '1', the opening split shows PDEBIT and PCREDIT instead of the split
        // opening.
        if (group.type == '1') {
            f.openDr = f.pdebit;
            f.openCr = f.pcredit;
        }
        // Movement kinds '2' and '3' add debit minus credit to the debit side, and '1' and '4' add
        // credit minus debit to the credit side. The period equals the closing, and closing is
        // credit minus debit.
        if (cls == 'G') {
            // A goods head shows its purchase sides as debits and its sales sides as credits.
            f.closeDr = f.closeCr = 0;
            for (char kind : {'1', '2', '3', '4'}) {
                const Posted p = postedThrough(kind, row.code, date);
                if (kind == '2' || kind == '3')
                    f.closeDr += p.debit - p.credit;
                else
                    f.closeCr += p.credit - p.debit;
            }
            f.closeDr = areas::round(f.closeDr, 2);
            f.closeCr = areas::round(f.closeCr, 2);
            f.periodDr = f.closeDr;
            f.periodCr = f.closeCr;
            f.closing = f.closeCr - f.closeDr;
            f.openDr = f.pdebit;
            f.openCr = f.pcredit;
        }
        // For a group of type '4', the period's movements come from the master's stored CDEBIT and
        // CCREDIT, not from the totals.
        if (group.type == '4') {
            f.periodDr = storedDr;
            f.periodCr = storedCr;
        }
        xb::dbGoTo(rec);
        // Each account is added to its class row (class letter + "0000"), to its special group
        // when SCH1 is not blank, and to the firm's figures.
        addTo(std::string(1, cls) + "0000", group.name, f);
        if (!row.sch1.empty()) addTo(row.sch1, areaName(row.sch1), f);
        set.firm.add(f);
        set.accounts.push_back(std::move(row));
    }
    return set;
}

}  // namespace kx::balances
