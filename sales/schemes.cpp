// Schemes on bill lines.
#include "sales/schemes.h"

#include <algorithm>
#include <cmath>
#include <map>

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
#include "ui/ui.h"

namespace kx {

namespace {

using xb::Value;

constexpr std::string_view kAllDealers = "C0000";

// True when the scheme table has a row (live) of side + scope.
bool hasRows(std::string_view side, std::string_view scope) {
    if (xb::alltrim(scope).empty()) return false;
    const std::string key = std::string(side) + xb::padr(scope, 5);
    xb::dbSetOrder(1);
    for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("SSC") + ftext("SCC") == key; xb::dbSkip())
        if (!xb::deleted()) return true;
    return false;
}

// The bulk units of one unit of item (product IGP6; 0 counts 1).
double bulkFactor(const std::string& item) {
    const double f = seekNumber("product", item, "IGP6");
    return f == 0 ? 1 : f;
}

// A line of the bill as the schemes read it.
struct BillLine {
    uint32_t rec = 0;
    std::string item;
    double qty = 0, rate = 0;
    double amount() const { return std::round(qty * rate * 100) / 100; }
};

// The free lines already on the bill (rate 0) by item and quantity, each taken once: a scheme run
// again (F9 pressed twice) finds the line it gave before and adds none.
class FreeLinesGiven {
public:
    explicit FreeLinesGiven(const std::vector<BillLine>& lines) {
        for (const BillLine& l : lines)
            if (l.rate == 0) given_.push_back({l.item, l.qty});
    }
    bool take(const std::string& item, double qty) {
        const auto it = std::find_if(given_.begin(), given_.end(), [&](const auto& g) {
            return g.first == item && std::abs(g.second - qty) < 0.0005;
        });
        if (it == given_.end()) return false;
        given_.erase(it);
        return true;
    }

private:
    std::vector<std::pair<std::string, double>> given_;
};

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
    xb::dbGoTo(rec);
    static const char* const kCopied[] = {"BBN", "BGC",   "BTC",  "BTC1", "BOD", "BOD1", "BIL",
                                          "GOD", "PTYPE", "TAXT", "BDE",  "BSC", "BCE1", "STOCK"};
    std::vector<std::pair<const char*, Value>> from;
    for (const char* f : kCopied)
        if (xb::fieldPos(f) > 0) from.emplace_back(f, xb::fieldGet(f));
    const std::string ent = nextLineEntry();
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
    if (row.sst != "2") return false;
    const std::string pfree = xb::alltrim(rs::PFREE.text());
    const std::string free = xb::alltrim(row.figc);
    if (pfree == "1" && free == l.item) {
        xb::dbGoTo(l.rec);
        RECLOCK();
        xb::fieldPut("FREE", Value::num(row.sre * l.qty, 1));
        xb::dbCommit();
        xb::dbUnlock();
        return true;
    }
    if (pfree != "0" && free == l.item) return false;
    if (free.empty()) return false;
    const double qty = roundFree(row.sre * l.qty, row.sre1);
    if (qty == 0) return false;
    if (!given.take(free, qty)) addFreeLine(l.rec, free, qty);
    return true;
}

}  // namespace

std::string schemeScope(std::string_view side, std::string_view party) {
    areas::Keep keep;
    if (!keep.select("scheme")) return {};
    keep.keep(xb::currentArea());
    const std::string code = xb::alltrim(party);
    if (hasRows(side, code)) return code;
    const std::string area = seekText("master", code, "CA3");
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
        r.ent = fnum("ENT");
        out.push_back(std::move(r));
    }
    if (keep.select("scheme0")) {
        keep.keep(xb::currentArea());
        xb::dbSetOrder(1);
        for (SchemeRow& r : out) {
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
    std::erase_if(out, [&](const SchemeRow& r) {
        return r.san != mode || r.sre == 0 || (!r.svy.empty() && date < std::string_view(r.svy)) ||
               (!r.svy0.empty() && date > std::string_view(r.svy0));
    });
    std::stable_sort(out.begin(), out.end(), [](const SchemeRow& a, const SchemeRow& b) { return a.smv > b.smv; });
    return out;
}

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
        if (xb::alltrim(rs::MVLX1.text()) != "%") BWARN(23, "No scheme table found for this customer");
        return;
    }
    const std::vector<SchemeRow> rows = schemeRows("0", scope, xb::alltrim(rs::MBDE.text()), "1");
    const std::vector<BillLine> lines = schemedLines();
    FreeLinesGiven given(lines);
    struct Groups {
        std::string igp3, igp5, ivc;
    };
    std::map<std::string, Groups> groups;
    for (const BillLine& l : lines)
        if (!groups.count(l.item))
            groups[l.item] = {seekText("product", l.item, "IGP3"), seekText("product", l.item, "IGP5"),
                              seekText("product", l.item, "IVC")};
    for (const BillLine& l : lines) {
        if (l.rate == 0) continue;
        const Groups& g = groups[l.item];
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
            bool applies = r->smv <= 0;
            if (!applies) {
                // What the row is measured in: at the item level its minimum base, at the group levels its type.
                const std::string measure = itemLevel ? r->smv1 : (r->sst == "2" ? "0" : r->sst);
                double value = 0;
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
            if (applies && applyRow(*r, l, given)) break;
        }
    }
    ECALC1();
}

void askSchemes() {
    if (invoiceSchemesKept() && xb::upper(BWARN(23, "Press <Y> to activate scheme table")) == "Y") HIKE1();
}

namespace {

Value hike1Proc(xb::Args&) {
    HIKE1();
    return Value();
}

const xb::ProcDef kProcs[] = {
    {"HIKE1", hike1Proc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kSchemeLineProcs = kProcs;

}  // namespace kx
