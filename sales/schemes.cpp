// Schemes on bill lines.
#include "sales/schemes.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "accounts/settlement.h"
#include "billing/charges.h"
#include "core/fields.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "sales/lines.h"
#include "ui/picklist.h"
#include "ui/ui.h"

namespace kx {

namespace {

using xb::Value;

constexpr std::string_view kAllDealers = "C0000";

// True when the scheme table has a row (live) of side + scope.
bool hasRows(std::string_view side, std::string_view scope) {
    if (xb::alltrim(scope).empty()) return false;
    // A blank scope never matches any row, so a party with a blank code or a blank area is not
    // taken as having rows of its own. The key is the one-character side plus the scope padded to
    // 5, e.g. side "0" and scope "AB" give "0AB   ", compared with SSC + SCC of each row after the
    // seek.
    const std::string key = std::string(side) + xb::padr(scope, 5);
    // Order 1 is set on the current area, which must be the scheme table; the loop stops at the
    // first row whose SSC + SCC differs from the key and returns on the first row not deleted.
    xb::dbSetOrder(1);
    for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("SSC") + ftext("SCC") == key; xb::dbSkip())
        if (!xb::deleted()) return true;
    return false;
}

// The bulk units of one unit of item (product IGP6; 0 counts 1).
double bulkFactor(const std::string& item) {
    // An IGP6 of 0 makes bulk equal the quantity.
    const double f = seekNumber("product", item, "IGP6");
    return f == 0 ? 1 : f;
}

// A line of the bill as the schemes read it.
struct BillLine {
    uint32_t rec = 0;
    std::string item;
    double qty = 0, rate = 0;
    // The amount is rounded to 2 decimals with std::round, so halves go away from zero.
    double amount() const { return std::round(qty * rate * 100) / 100; }
};

// The free lines already on the bill (rate 0) by item and quantity, each taken once: a scheme run
// again (F9 pressed twice) finds the line it gave before and adds none.
class FreeLinesGiven {
public:
    // Only lines at rate 0 count as free lines already given. Two identical free lines are both
    // kept, so they can answer two schemes.
    explicit FreeLinesGiven(const std::vector<BillLine>& lines) {
        for (const BillLine& l : lines)
            if (l.rate == 0) given_.push_back({l.item, l.qty});
    }
    bool take(const std::string& item, double qty) {
        const auto it = std::find_if(given_.begin(), given_.end(), [&](const auto& g) {
            // The 0.0005 tolerance matches quantities stored with 3 decimals, as addFreeLine
            // writes BQY.
            return g.first == item && std::abs(g.second - qty) < 0.0005;
        });
        if (it == given_.end()) return false;
        // An entry is erased once matched, so each existing free line answers one scheme row at
        // most.
        given_.erase(it);
        return true;
    }

private:
    std::vector<std::pair<std::string, double>> given_;
};

// Returns the lines of the bill SBBN (padded to 7) in tbill in natural order by a full scan, not a
// seek. Deleted rows are skipped.
std::vector<BillLine> schemedLines() {
    std::vector<BillLine> out;
    areas::Keep keep;
    if (!keep.select("tbill")) return out;
    keep.keep(xb::currentArea());
    const std::string key = xb::padr(rs::SBBN.text(), 7);
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && ftext("BBN") == key)
            out.push_back({xb::recNo(), ftextTrim("BIC"), fnum("BQY"), fnum("BPE")});
    return out;
}

// The free quantity qty rounded by the row's rounding: "3" to the nearest unit, "2" down, "1" up.
double roundFree(double qty, const std::string& how) {
    const double q = std::round(qty * 1000) / 1000;  // 0.1 x 25 is 2.5, not 2.5000000001
    // With the example above, 2.5 gives 3 here, 2 with "2" and 3 with "1". Any other code keeps
    // the 3-decimal quantity unrounded.
    if (how == "3") return std::floor(q + 0.5);
    if (how == "2") return std::floor(q);
    if (how == "1") return std::ceil(q);
    return q;
}

// Adds a line of the free item to the bill, quantity qty at rate 0, with the accounts, taxes,
// form, godown and line type of the line at rec.
void addFreeLine(uint32_t rec, const std::string& item, double qty) {
    areas::Keep keep;
    if (!keep.select("tbill")) return;
    keep.keep(xb::currentArea());
    // The source line is made current so its fields can be read before ADDREC moves to the new
    // record.
    xb::dbGoTo(rec);
    static const char* const kCopied[] = {"BBN", "BGC",   "BTC",  "BTC1", "BOD", "BOD1", "BIL",
                                          "GOD", "PTYPE", "TAXT", "BDE",  "BSC", "BCE1", "STOCK"};
    std::vector<std::pair<const char*, Value>> from;
    // Fields this table lacks (fieldPos 0) are skipped. ENT is not copied: the new line gets its
    // own entry number.
    for (const char* f : kCopied)
        if (xb::fieldPos(f) > 0) from.emplace_back(f, xb::fieldGet(f));
    const std::string ent = nextLineEntry();
    // After ADDREC the new line is current: the copied values go in first, then its own entry, the
    // free item, the quantity and a zero rate, and the record is committed and unlocked.
    ADDREC();
    for (const auto& [f, v] : from) xb::fieldPut(f, v);
    xb::fieldPut("ENT", Value::str(ent));
    xb::fieldPut("BIC", Value::str(item));
    xb::fieldPut("BQY", Value::num(qty, 3));
    xb::fieldPut("BPE", Value::num(0, 2));
    xb::dbCommit();
    xb::dbUnlock();
}

// Applies row to the line; false when the row changes nothing (the next row is tried). A free line
// the bill already has is not added again.
bool applyRow(const SchemeRow& row, const BillLine& l, FreeLinesGiven& given) {
    areas::Keep keep;
    if (!keep.select("tbill")) return false;
    keep.keep(xb::currentArea());
    // Maps the scheme type SST to the discount kind written to BSD1. Any of these three types
    // writes the row's rate to BSD on the line itself and always counts as applied.
    static const std::map<std::string, std::string> kDiscountKind = {{"0", "2"}, {"1", "0"}, {"3", "3"}};
    if (const auto kind = kDiscountKind.find(row.sst); kind != kDiscountKind.end()) {
        xb::dbGoTo(l.rec);
        RECLOCK();
        xb::fieldPut("BSD", Value::num(row.sre, 2));
        xb::fieldPut("BSD1", Value::str(kind->second));
        xb::dbCommit();
        xb::dbUnlock();
        return true;
    }
    // Types other than the three discount types and "2" (free goods) change nothing, so the caller
    // tries the next row.
    if (row.sst != "2") return false;
    const std::string pfree = xb::alltrim(rs::PFREE.text());
    const std::string free = xb::alltrim(row.figc);
    // With PFREE "1", free goods of the line's own item are recorded in the line's FREE field as
    // SRE x quantity, e.g. 0.1 x 25 gives 2.5, without SRE1 rounding.
    if (pfree == "1" && free == l.item) {
        xb::dbGoTo(l.rec);
        RECLOCK();
        xb::fieldPut("FREE", Value::num(row.sre * l.qty, 1));
        xb::dbCommit();
        xb::dbUnlock();
        return true;
    }
    // Free goods of the same item become a separate line only when PFREE is "0"; with any other
    // PFREE value the row does not apply.
    if (pfree != "0" && free == l.item) return false;
    if (free.empty()) return false;
    // Rounding can give 0, e.g. 0.1 x 4 = 0.4 rounded down by "2", and then the row does not
    // apply.
    const double qty = roundFree(row.sre * l.qty, row.sre1);
    if (qty == 0) return false;
    // The row counts as applied even when the matching free line was already on the bill, so
    // running it again adds nothing.
    if (!given.take(free, qty)) addFreeLine(l.rec, free, qty);
    return true;
}

}  // namespace

// Scopes are tried in this order: the party's own trimmed code, then its area, then the
// all-dealers scope. The first that has a live row wins.
std::string schemeScope(std::string_view side, std::string_view party) {
    areas::Keep keep;
    if (!keep.select("scheme")) return {};
    keep.keep(xb::currentArea());
    const std::string code = xb::alltrim(party);
    if (hasRows(side, code)) return code;
    const std::string area = seekText("master", code, "CA3");
    // The scheme table is selected again after the master lookup because hasRows works on whatever
    // area is current.
    keep.select("scheme");
    if (hasRows(side, area)) return area;
    if (hasRows(side, kAllDealers)) return std::string(kAllDealers);
    return {};
}

std::vector<SchemeRow> scopeRows(std::string_view side, std::string_view scope) {
    std::vector<SchemeRow> out;
    areas::Keep keep;
    if (!keep.select("scheme")) return out;
    keep.keep(xb::currentArea());
    const std::string key = std::string(side) + xb::padr(scope, 5);
    xb::dbSetOrder(1);
    for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("SSC") + ftext("SCC") == key; xb::dbSkip()) {
        if (xb::deleted()) continue;
        SchemeRow r;
        const std::pair<std::string*, const char*> texts[] = {
            {&r.sigf, "SIGF"},   {&r.sigc, "SIGC"}, {&r.sst, "SST"},       {&r.sre1, "SRE1"}, {&r.figc, "FIGC"},
            {&r.fbase, "FBASE"}, {&r.sah, "SAH"},   {&r.san, "SAN"},       {&r.smv1, "SMV1"}, {&r.iin, "IIN"},
            {&r.svy, "SVY"},     {&r.svy0, "SVY0"}, {&r.mincal, "MINCAL"}, {&r.per1, "PER1"}, {&r.per2, "PER2"}};
        for (const auto& [v, f] : texts) *v = ftextTrim(f);
        r.sre = fnum("SRE");
        r.smv = fnum("SMV");
        r.lsre = fnum("LSRE");
        r.spp = fnum("SPP");
        // ENT is the row's numeric key, which links it to its minimum items in scheme0.
        r.ent = fnum("ENT");
        out.push_back(std::move(r));
    }
    if (keep.select("scheme0")) {
        keep.keep(xb::currentArea());
        xb::dbSetOrder(1);
        for (SchemeRow& r : out) {
            // The key is ENT formatted 8 wide with no decimals, and each scheme0 row's ENT is
            // formatted the same way for the comparison. Blank SITC values are ignored. When
            // scheme0 cannot be selected, items stay empty, so a row with a minimum measures 0 and
            // never reaches that minimum.
            const std::string ent = xb::strNum(r.ent, 8, 0);
            for (xb::dbSeek(Value::str(ent), 0); !xb::eof() && xb::strNum(fnum("ENT"), 8, 0) == ent; xb::dbSkip())
                if (!xb::deleted() && !ftextTrim("SITC").empty()) r.items.insert(ftextTrim("SITC"));
        }
    }
    return out;
}

std::vector<SchemeRow> schemeRows(std::string_view side, std::string_view scope, std::string_view date,
                                  std::string_view mode) {
    std::vector<SchemeRow> out = scopeRows(side, scope);
    // Bounds are compared as "yyyymmdd" text and both are inclusive; a blank SVY or SVY0 leaves
    // that side open.
    std::erase_if(out, [&](const SchemeRow& r) {
        return r.san != mode || r.sre == 0 || (!r.svy.empty() && date < std::string_view(r.svy)) ||
               (!r.svy0.empty() && date > std::string_view(r.svy0));
    });
    // The stable sort keeps table order among rows with equal SMV. Because the appliers stop at
    // the first row that applies, the highest minimum that is reached wins.
    std::stable_sort(out.begin(), out.end(), [](const SchemeRow& a, const SchemeRow& b) { return a.smv > b.smv; });
    return out;
}

// Scans the whole table for a live row with SSC "0", SAN "1" and an SCC other than "00000".
bool invoiceSchemesKept() {
    areas::Keep keep;
    if (!keep.select("scheme")) return false;
    keep.keep(xb::currentArea());
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && ftext("SSC") == "0" && ftext("SAN") == "1" && ftext("SCC") != "00000") return true;
    return false;
}

void HIKE1() {
    const std::string scope = schemeScope("0", rs::MBSC.text());
    if (scope.empty()) {
        // The warning is suppressed when MVLX1 is "%".
        if (xb::alltrim(rs::MVLX1.text()) != "%") BWARN(23, "No scheme table found for this customer");
        return;
    }
    const std::vector<SchemeRow> rows = schemeRows("0", scope, xb::alltrim(rs::MBDE.text()), "1");
    const std::vector<BillLine> lines = schemedLines();
    FreeLinesGiven given(lines);
    struct Groups {
        std::string igp3, igp5, ivc;
    };
    // Group codes are looked up once per distinct item.
    std::map<std::string, Groups> groups;
    for (const BillLine& l : lines)
        if (!groups.count(l.item))
            groups[l.item] = {seekText("product", l.item, "IGP3"), seekText("product", l.item, "IGP5"),
                              seekText("product", l.item, "IVC")};
    for (const BillLine& l : lines) {
        // Free lines (rate 0) earn no schemes of their own, but they still count in the minimums
        // below.
        if (l.rate == 0) continue;
        const Groups& g = groups[l.item];
        // Levels are tried in this order: item, IGP3, IGP5, IVC, and blank codes are skipped. The
        // first level with any rows is the only one used, even when none of its rows applies.
        const std::pair<const char*, std::string> levels[] = {
            {"0", l.item}, {"1", g.igp3}, {"4", g.igp5}, {"3", g.ivc}};
        std::vector<const SchemeRow*> level;
        bool itemLevel = true;
        for (const auto& [sigf, code] : levels) {
            if (code.empty()) continue;
            for (const SchemeRow& r : rows)
                if (r.sigf == sigf && r.sigc == code) level.push_back(&r);
            if (!level.empty()) {
                itemLevel = std::string_view(sigf) == "0";
                break;
            }
        }
        for (const SchemeRow* r : level) {
            // An SMV of 0 or less means the row has no minimum.
            bool applies = r->smv <= 0;
            if (!applies) {
                // What the row is measured in: at the item level its minimum base, at the group levels its type.
                const std::string measure = itemLevel ? r->smv1 : (r->sst == "2" ? "0" : r->sst);
                double value = 0;
                // The value is summed over every bill line whose item is among the row's minimum
                // items, free lines included (their amount is 0). E.g. with quantity measure,
                // lines of 10 and 15 against SMV 20 give 25, so the row applies. Bulk uses each
                // line's own factor at the item level but the current line's factor at the group
                // levels.
                for (const BillLine& o : lines) {
                    if (!r->items.count(o.item)) continue;
                    if (measure == "0")
                        value += o.qty;
                    else if (measure == "1")
                        value += o.amount();
                    else
                        value += o.qty * bulkFactor(itemLevel ? o.item : l.item);
                }
                applies = value >= r->smv;
            }
            // The first row that applies and also changes the line ends this line. A row that
            // changes nothing falls through to the next lower minimum.
            if (applies && applyRow(*r, l, given)) break;
        }
    }
    // The bill is recalculated once, after all lines.
    ECALC1();
}

namespace {

double r2(double v) { return std::round(v * 100) / 100; }

// The days from one "yyyymmdd" date to another, not below 0.
double daysBetween(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty()) return 0;
    // A payment dated before the bill counts 0 days.
    return std::max(0, xb::dateFromDtos(to) - xb::dateFromDtos(from));
}

// The value of the row's minimum items over the lines: quantity, amount or bulk by SMV1.
double measuredOver(const SchemeRow& r, const std::vector<CreditedLine>& lines) {
    double v = 0;
    for (const CreditedLine& l : lines) {
        if (!r.items.count(l.item)) continue;
        // SMV1 "0" measures quantity, "1" the rounded amount, and any other value the quantity
        // times the line's bulk factor.
        v += r.smv1 == "0" ? l.qty : r.smv1 == "1" ? r2(l.qty * l.rate) : l.qty * l.bulk;
    }
    return v;
}

SchemeCredit creditOf(const char* kind, const SchemeRow& r, double base, double amount, double qty, double bulk,
                      double value) {
    SchemeCredit c;
    c.kind = kind;
    c.name = r.iin;
    c.sst = r.sst;
    c.account = r.sah;
    c.rate = r.sre;
    c.base = base;
    c.amount = amount;
    c.qty = qty;
    c.bulk = bulk;
    c.measured = value;
    c.freeDays = r.spp;
    return c;
}

}  // namespace

std::vector<SchemeCredit> schemeCredits(
    std::string_view side, const std::string& party, const std::string& date, double total,
    const std::vector<CreditedLine>& lines, const std::vector<CreditPayment>& payments,
    const std::function<std::vector<CreditedLine>(const std::string& from, const std::string& to)>& period) {
    std::vector<SchemeCredit> out;
    const std::string scope = schemeScope(side, party);
    if (scope.empty()) return out;
    const std::vector<SchemeRow> rows = schemeRows(side, scope, date, "0");
    auto measured = [&](const SchemeRow& r) {
        // With MINCAL "1" and a period function given, the minimum is measured over the side's
        // bills dated PER1..PER2; otherwise over this bill's lines.
        return measuredOver(r, r.mincal == "1" && period ? period(r.per1, r.per2) : lines);
    };
    // Item pass: the first level with rows for the item, the first row whose minimum is reached.
    for (const CreditedLine& l : lines) {
        if (l.rate == 0) continue;
        // A blank group code gives a one-character key, which is skipped.
        const std::string levels[] = {"0" + l.item, "1" + seekText("product", l.item, "IGP3"),
                                      "4" + seekText("product", l.item, "IGP5"),
                                      "3" + seekText("product", l.item, "IVC")};
        std::vector<const SchemeRow*> level;
        for (const std::string& key : levels) {
            if (key.size() < 2) continue;
            // The item pass takes only rows with SST "1" on FBASE "0" or "1", or rows with SST "0"
            // or "3" on FBASE "0".
            for (const SchemeRow& r : rows)
                if (r.sigf + r.sigc == key && (((r.fbase == "0" || r.fbase == "1") && r.sst == "1") ||
                                               ((r.sst == "0" || r.sst == "3") && r.fbase == "0")))
                    level.push_back(&r);
            if (!level.empty()) break;
        }
        const double a = r2(l.qty * l.rate), bulk = l.qty * l.bulk;
        for (const SchemeRow* r : level) {
            const double v = r->smv > 0 ? measured(*r) : 0;
            if (r->smv > 0 && v < r->smv) continue;
            // The base is the quantity for SST "0", the amount (FBASE "0") or the line's BAT for
            // SST "1", and bulk otherwise. SST "1" rates are percentages, e.g. amount 500 at SRE 2
            // gives 10.00; the others are per unit, e.g. quantity 10 at 1.5 gives 15.
            const double base = r->sst == "0" ? l.qty : r->sst == "1" ? (r->fbase == "0" ? a : l.bat) : bulk;
            out.push_back(creditOf("A", *r, base, r2(base * r->sre * (r->sst == "1" ? 0.01 : 1)), l.qty, bulk, v));
            break;
        }
    }
    // Payment pass: each settlement against the payment rows, highest minimum first. The paid
    // shares of quantity and bulk are taken of a positive bill total only.
    double qty = 0, bulk = 0;
    // The totals run over every line, free lines included, and give the paid shares below.
    for (const CreditedLine& l : lines) {
        qty += l.qty;
        bulk += l.qty * l.bulk;
    }
    for (const CreditPayment& p : payments) {
        // A total of 0 or less stops the pass, which keeps the shares from dividing by it.
        if (total <= 0) break;
        const double days = daysBetween(date, p.date);
        for (const SchemeRow& r : rows) {
            // Payment rows need SIGF "2" and either SST "1" on FBASE "2", or SST "0"/"3" on FBASE
            // "1".
            if (r.sigf != "2" ||
                !((r.fbase == "2" && r.sst == "1") || ((r.sst == "0" || r.sst == "3") && r.fbase == "1")))
                continue;
            // SMV1 "3" measures the payment amount and "4" the days. Any other SMV1 measures 0, so
            // a positive minimum is never reached.
            const double v = r.smv1 == "3" ? p.amount : r.smv1 == "4" ? days : 0;
            if (r.smv > 0 && v < r.smv) continue;
            const double rate = paymentRate(r, days);
            // The shares split in proportion to the payment, e.g. 500 paid of a 1000 bill with 20
            // units gives q 10.
            const double q = p.amount * qty / total, b = p.amount * bulk / total;
            const double amount = r2(r.sst == "1" ? p.amount * rate * 0.01 : r.sst == "0" ? q * rate : b * rate);
            SchemeCredit c = creditOf("P", r, p.amount, amount, q, b, v);
            // The reduced rate replaces SRE in rate, while rowRate keeps SRE.
            c.rate = rate;
            c.days = days;
            c.paidOn = p.date;
            c.voucher = p.voucher;
            c.entry = p.entry;
            c.rowRate = r.sre;
            c.lessPerDay = r.lsre;
            out.push_back(std::move(c));
            // Each payment earns from one row at most, the highest minimum it reaches.
            break;
        }
    }
    // Bill pass: the bill total against the bill rows.
    for (const SchemeRow& r : rows) {
        // Bill rows need FBASE "3", SST "1" and SIGF "3". The first one whose minimum the total
        // reaches gives SRE percent of the total.
        if (r.fbase != "3" || r.sst != "1" || r.sigf != "3") continue;
        if (r.smv > 0 && total < r.smv) continue;
        out.push_back(creditOf("C", r, total, r2(total * r.sre * 0.01), 0, 0, total));
        break;
    }
    return out;
}

double paymentRate(const SchemeRow& row, double days) {
    // E.g. SRE 2, LSRE 0.1, SMV1 "4", SMV 30 and 40 days give 2 - 0.1 x 10 = 1. With another SMV1,
    // days count from the bill date: 40 days give -2, clamped to 0.
    return std::max(0.0, row.sre - row.lsre * (days - (row.smv1 == "4" ? row.smv : 0)));
}

namespace {

// A line of the current record of a bill-line table as the credit-note rows read it.
CreditedLine creditedLine() {
    const std::string item = ftextTrim("BIC");
    // bulk here holds the item's factor per unit; the credit passes multiply it by the quantity.
    return {item, fnum("BQY"), fnum("BPE"), fnum("BAT"), bulkFactor(item)};
}

// The lines of bill bbn in the bill-line table ("bills" sale side, "pbills" purchase side).
std::vector<CreditedLine> creditedLines(const char* table, const std::string& bbn) {
    std::vector<CreditedLine> out;
    areas::Keep keep;
    if (!keep.select(table)) return out;
    keep.keep(xb::currentArea());
    // bbn must already be padded to 7 for the seek and the comparison.
    SETORDER("BBN");
    for (xb::dbSeek(Value::str(bbn), 0); !xb::eof() && ftext("BBN") == bbn; xb::dbSkip())
        if (!xb::deleted()) out.push_back(creditedLine());
    return out;
}

// The lines of the live bills of the bill-line table dated from..to (freed rows, key "0000000",
// and opening rows, key "*", left out).
std::vector<CreditedLine> creditedLinesDated(const char* table, const std::string& from, const std::string& to) {
    std::vector<CreditedLine> out;
    areas::Keep keep;
    if (!keep.select(table)) return out;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string d = ftextTrim("BDE"), key = ftext("BBN");
        // This is a full scan. Dates are compared as trimmed text, and both bounds are inclusive.
        if (!xb::deleted() && d >= from && d <= to && key != "0000000" && xb::left(key, 1) != "*")
            out.push_back(creditedLine());
    }
    return out;
}

// The settlements of kind ("A" sale side, "B" purchase side) of bill bbn in date order: a paid
// part without a document ("x"/"y" + the date's last 7 characters) on its own date, a posting or
// a note used as the credit on the document's date; a row whose date cannot be read is left out.
std::vector<CreditPayment> billPayments(std::string_view kind, const std::string& bbn) {
    std::vector<CreditPayment> out;
    for (const SettlementRow& r : billRows(kind, bbn)) {
        // The date starts blank and is filled below.
        CreditPayment p{"", xb::rtrim(r.tvr), xb::rtrim(r.ent), r.amount};
        if (!p.voucher.empty() && (p.voucher[0] == 'x' || p.voucher[0] == 'y'))
            p.date = "2" + p.voucher.substr(1);
        else
            p.date = xb::alltrim(documentInfo(r.tvr, r.ent).date);
        // Only dates of exactly 8 characters are kept, so a blank date from the document lookup
        // drops the row.
        if (p.date.size() == 8) out.push_back(std::move(p));
    }
    // The stable sort keeps same-day settlements in the order billRows gives them.
    std::stable_sort(out.begin(), out.end(),
                     [](const CreditPayment& a, const CreditPayment& b) { return a.date < b.date; });
    return out;
}

// Layout of the tcbills work table; putSchemeCredit fills these fields.
const WorkField kTcbills[] = {{"BBN", 'C', 7, 0},   {"SCHT", 'C', 1, 0},  {"SCHN", 'C', 40, 0}, {"SCHR", 'N', 9, 4},
                              {"SCHB", 'N', 13, 2}, {"SCHA", 'N', 13, 2}, {"SCHM", 'C', 1, 0},  {"SCHQ", 'N', 12, 3},
                              {"BULK", 'N', 12, 3}, {"SCHH", 'C', 5, 0},  {"TVAL", 'N', 13, 2}, {"SMV", 'N', 3, 0},
                              {"PDY", 'N', 4, 0},   {"DPAY", 'C', 8, 0},  {"TVR", 'C', 8, 0},   {"ENT", 'C', 3, 0},
                              {"SRE", 'N', 9, 4},   {"LSRE", 'N', 9, 4}};

}  // namespace

std::vector<SchemeCredit> billSchemeCredits(std::string_view side, const std::string& party, const std::string& date,
                                            const std::string& bbn, double total) {
    // Any side other than "0" is the purchase side.
    const bool sale = side == "0";
    const char* table = sale ? "bills" : "pbills";
    areas::OpenIfNeeded scheme("scheme", "sch1"), scheme0("scheme0", "ent"), master("master", "mce"),
        product("product", "xiic"), lines(table, sale ? "bbn" : "pbbn");
    // The same padded key serves the line seek and the settlements.
    const std::string key = xb::padr(bbn, 7);
    return schemeCredits(side, xb::alltrim(party), xb::alltrim(date), total, creditedLines(table, key),
                         billPayments(sale ? "A" : "B", key), [table](const std::string& from, const std::string& to) {
                             return creditedLinesDated(table, from, to);
                         });
}

void putSchemeCredit(const std::string& bbn, const SchemeCredit& c) {
    const std::pair<const char*, std::string> texts[] = {{"BBN", bbn},       {"SCHT", c.kind},    {"SCHN", c.name},
                                                         {"SCHM", c.sst},    {"SCHH", c.account}, {"DPAY", c.paidOn},
                                                         {"TVR", c.voucher}, {"ENT", c.entry}};
    for (const auto& [f, v] : texts) xb::fieldPut(f, Value::str(v));
    const std::pair<const char*, double> nums[] = {
        {"SCHR", c.rate},     {"SCHB", c.base},    {"SCHA", c.amount}, {"SCHQ", c.qty},    {"BULK", c.bulk},
        {"TVAL", c.measured}, {"SMV", c.freeDays}, {"PDY", c.days},    {"SRE", c.rowRate}, {"LSRE", c.lessPerDay}};
    // Every number is written with 4 decimals, whatever the field's own width and decimals (SMV
    // and PDY have none).
    for (const auto& [f, v] : nums) xb::fieldPut(f, Value::num(v, 4));
}

std::vector<SchemeCredit> purchaseCredits(const std::string& bbn) {
    // The inner block ends before billSchemeCredits runs, so its area selection is put back first.
    areas::OpenIfNeeded headers("pbtemp", "pbbn1");
    std::string party, date;
    double total = 0;
    {
        areas::Keep keep;
        if (!keep.select("pbtemp")) return {};
        keep.keep(xb::currentArea());
        SETORDER("BBN");
        // A bill not found in pbtemp earns no lines.
        if (!xb::dbSeek(Value::str(xb::padr(bbn, 7)), 0)) return {};
        party = ftextTrim("BSC");
        date = ftextTrim("BDE");
        total = fnum("BTOT");
    }
    return billSchemeCredits("1", party, date, bbn, total);
}

void HIKE1E(std::string& party, std::string& date, std::string& bbn, double& total) {
    // The pbtemp row is read only when the area can be selected and is not at eof. Blank arguments
    // are filled from it and others kept, while BTOT always comes from the row (0 otherwise).
    double billTotal = 0;
    {
        areas::Keep keep;
        if (keep.select("pbtemp") && !xb::eof()) {
            if (xb::alltrim(party).empty()) party = ftextTrim("BSC");
            if (xb::alltrim(date).empty()) date = ftextTrim("BDE");
            if (xb::alltrim(bbn).empty()) bbn = ftext("BBN");
            billTotal = fnum("BTOT");
        }
    }
    const std::string key = xb::padr(bbn, 7);
    const std::vector<SchemeCredit> credits = billSchemeCredits("1", party, date, key, billTotal);
    // The passed total is never used: it is reset before the work table opens, so it stays 0 when
    // opening fails.
    total = 0;
    areas::Keep keep;
    if (!openWorkTable("tcbills", std::vector<WorkField>(std::begin(kTcbills), std::end(kTcbills)), "tcbills", "BBN"))
        return;
    keep.keep(xb::currentArea());
    for (const SchemeCredit& c : credits) {
        // One row is appended for each credit, in the order schemeCredits gives them.
        xb::dbAppend();
        putSchemeCredit(key, c);
        total += c.amount;
    }
    xb::dbCommit();
    total = r2(total);
}

void askSchemes() {
    // The question is asked only when such a row exists, and only the answer Y (in either case)
    // runs HIKE1.
    if (invoiceSchemesKept() && xb::upper(BWARN(23, "Press <Y> to activate scheme table")) == "Y") HIKE1();
}

namespace {

Value hike1Proc(xb::Args&) {
    HIKE1();
    return Value();
}

// HIKE1E with its four arguments by reference (blank ones are taken from the pbtemp row).
Value hike1eProc(xb::Args& a) {
    // The total passed in is ignored by HIKE1E; only the result is written back.
    std::string party = a.text(0), date = a.text(1), bbn = a.text(2);
    double total = a.num(3, 0);
    HIKE1E(party, date, bbn, total);
    // The arguments are assigned back, so the blank ones come back filled from the pbtemp row.
    a[0] = Value::str(party);
    a[1] = Value::str(date);
    a[2] = Value::str(bbn);
    a[3] = Value::num(total, 2);
    return Value::num(total, 2);
}

// Both procedures are flagged PROC_NOT_FROM_TEXT.
const xb::ProcDef kSchemeLineProcDefs[] = {
    {"HIKE1", hike1Proc, xb::PROC_NOT_FROM_TEXT},
    {"HIKE1E", hike1eProc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kSchemeLineProcs = kSchemeLineProcDefs;

}  // namespace kx
