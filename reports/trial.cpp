// The trial balance figures.
#include "reports/trial.h"

#include <algorithm>
#include <map>

#include "core/formulas_areas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "runtime/value/value.h"

namespace kx::trial {

using areas::Keep;
using areas::OpenIfNeeded;

namespace {

// The area's name is trimmed, but its second text is kept whole, since its eleventh character
// gives the pre-defined flag.
struct AreaText {
    std::string name, second;
};

// Seeks the code in AREA by its first order; an empty code, an AREA that cannot be selected or a
// code not found gives two empty texts.
AreaText areaRow(const std::string& code) {
    Keep keep;
    OpenIfNeeded a("AREA", "ace");
    if (code.empty() || !keep.select("AREA")) return {};
    xb::dbSetOrder(1);
    if (!xb::dbSeek(xb::Value::str(code), 0)) return {};
    return {xb::rtrim(ftext("ANE")), ftext("ANE1")};
}

}  // namespace

std::string reservedWarning(const std::string& code, const std::string& name) {
    return "A/c " + code + " " + name + " has reserverd group(1), transfer it to other group";
}

// Walks MASTER by its first order and makes one row per account that has an opening or a closing
// balance. Each row's figures are added into its group and into the totals. The rows are then
// stable-sorted by sortKey, and the groups only for a summary by special or additional group.
Result build(const Options& o, const std::function<void(const std::string&)>& warn) {
    Result res;
    res.date = balances::slashed(o.end);
    res.from = balances::slashed(o.start);
    const std::string beforeStart = balances::dayBefore(o.start);
    const std::string beforeYear = balances::dayBefore(o.yearStart);
    // Maps each group key to its index in res.groups, so each group is made once, in the order its
    // first account comes.
    std::map<std::string, size_t> groupAt;
    std::map<std::string, AreaText> areaCache;
    // One AREA lookup per code; the reference stays valid, since adding to a map moves no element.
    auto area = [&](const std::string& code) -> const AreaText& {
        auto it = areaCache.find(code);
        if (it == areaCache.end()) it = areaCache.emplace(code, areaRow(code)).first;
        return it->second;
    };

    Keep keep;
    const balances::TotalsOpen totals;
    OpenIfNeeded m("MASTER", "mce");
    // Without MASTER the result carries only the two dates.
    if (!keep.select("MASTER")) return res;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(1);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        Row r{xb::rtrim(ftext("MCE")),
              xb::rtrim(ftext("MNE")),
              xb::rtrim(ftext("CA2")),
              xb::rtrim(ftext("SCH1")),
              xb::rtrim(ftext("ADLG")),
              {},
              {},
              '#',
              {}};
        // Records with a blank code are skipped.
        if (r.code.empty()) continue;
        const char cls = r.code[0];
        const uint32_t rec = xb::recNo();
        // Class '0' accounts open at their stock of the day before the year start; the others open
        // at MOB.
        double opening = cls == '0' ? balances::stockValue(r.code, beforeYear) : fnum("MOB");
        balances::Figures& f = r.f;
        if (o.series) {
            // The chosen series' movements; with no list at all the opening is only what they
            // moved before the start.
            const auto it = o.series->find(xb::padr(r.code, 5));
            const Movements mv = it == o.series->end() ? Movements{} : it->second;
            if (!o.anyList && cls != '0') opening = 0;
            // Credits raise the balance: opening 100, credits 30 and debits 50 before the start
            // give 80.
            f.opening = areas::round(opening + mv.crBefore - mv.drBefore, 2);
            f.periodDr = areas::round(mv.dr, 2);
            f.periodCr = areas::round(mv.cr, 2);
        } else {
            // The opening is the balance on the day before the start; the period runs from the start.
            const balances::Posted before = balances::postedThrough('0', r.code, beforeStart);
            const balances::Posted through = balances::postedThrough('0', r.code, o.end);
            f.opening = areas::round(opening + before.credit - before.debit, 2);
            // The period is the difference of the two posted totals: debits of 500 through the end
            // and 200 before the start give 300.
            f.periodDr = areas::round(through.debit - before.debit, 2);
            f.periodCr = areas::round(through.credit - before.credit, 2);
        }
        // Goes back to the account's record before the loop skips, in case the lookups above moved
        // the pointer.
        xb::dbGoTo(rec);
        // An opening of 80 with credits of 40 and debits of 10 closes at 110.
        f.closing = areas::round(f.opening + f.periodCr - f.periodDr, 2);
        // An account that opens and closes at zero is dropped, even when the period moved it by
        // equal debits and credits.
        if (areas::countsAsZero(f.opening) && areas::countsAsZero(f.closing)) continue;
        // The reserved class is only warned of; the row stays, so debits and credits still agree.
        if (cls == '1' && warn) warn(reservedWarning(r.code, r.name));
        balances::split(f.opening, f.openDr, f.openCr);
        balances::split(f.closing, f.closeDr, f.closeCr);

        std::string groupKey, name, sortKey;
        switch (o.sequence) {
        case Sequence::GroupWise:
        case Sequence::Alphabetic:
            // The key is the class followed by "0000", e.g. "30000". The name is used only when
            // the group is first made, so "Cash in hand" names it only when ACASH comes first in
            // its class.
            groupKey = std::string(1, cls) + "0000";
            name = r.code == "ACASH" ? "Cash in hand" : balances::groupOf(cls).name;
            // Group-wise: the class and the first nine characters of the name, so "Ram" of class
            // '3' gives "3Ram      ". Alphabetic: the first ten characters of the name.
            r.sortKey = o.sequence == Sequence::GroupWise ? cls + xb::padr(r.name, 9).substr(0, 9)
                                                          : xb::padr(r.name, 10).substr(0, 10);
            break;
        case Sequence::SpecialGroup:
        case Sequence::AdditionalGroup: {
            // The key is the account's SCH1 or ADLG code; the first five characters of the area's
            // name and then the key order both the row and its group.
            groupKey = o.sequence == Sequence::SpecialGroup ? r.sch1 : r.adlg;
            const AreaText& a = area(groupKey);
            name = a.name;
            sortKey = xb::padr(a.name, 5).substr(0, 5) + groupKey;
            r.sortKey = sortKey;
            // The eleventh character of the area's second text becomes the flag of the row and of
            // a group made by it.
            if (o.type == Type::PreDefined && a.second.size() >= 11) r.flag = a.second[10];
            break;
        }
        }
        r.group = groupKey;
        // A key already there keeps its index; a new key gets the index the group is about to
        // take.
        auto [it, fresh] = groupAt.emplace(groupKey, res.groups.size());
        if (fresh) res.groups.push_back({groupKey, name, sortKey, r.flag, {}});
        res.groups[it->second].f.add(f);
        res.totals.add(f);
        res.rows.push_back(std::move(r));
    }
    // A stable sort, so accounts with equal keys keep MASTER's order.
    std::stable_sort(res.rows.begin(), res.rows.end(),
                     [](const Row& a, const Row& b) { return a.sortKey < b.sortKey; });
    // Class groups are left in the order they were first met.
    if (o.type == Type::Summary && o.sequence != Sequence::GroupWise && o.sequence != Sequence::Alphabetic)
        std::stable_sort(res.groups.begin(), res.groups.end(),
                         [](const Group& a, const Group& b) { return a.sortKey < b.sortKey; });
    return res;
}

}  // namespace kx::trial
