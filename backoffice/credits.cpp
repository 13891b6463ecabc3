// Scheme credit notes per bill.
#include "backoffice/credits.h"

#include <cmath>
#include <map>

#include "backoffice/schemes.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/locking.h"
#include "core/numbering.h"
#include "core/tables.h"
#include "core/workareas.h"
#include "print/bodies.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "sales/schemes.h"

namespace kx {

namespace {

using xb::Value;

double r2(double v) { return std::round(v * 100) / 100; }

struct SoldLine {
    std::string item, date;
    double qty = 0, rate = 0, bat = 0, bulk = 1;
};

std::vector<SoldLine> linesOf(const std::string& bbn) {
    std::vector<SoldLine> out;
    areas::Keep keep;
    if (!keep.select("bills")) return out;
    keep.keep(xb::currentArea());
    SETORDER("BBN");
    for (xb::dbSeek(Value::str(bbn), 0); !xb::eof() && ftext("BBN") == bbn; xb::dbSkip()) {
        if (xb::deleted()) continue;
        const double f = seekNumber("product", ftextTrim("BIC"), "IGP6");
        out.push_back({ftextTrim("BIC"), ftextTrim("BDE"), fnum("BQY"), fnum("BPE"), fnum("BAT"), f == 0 ? 1 : f});
    }
    return out;
}

// The sale lines of every bill dated from to to (a row measured over a period).
std::vector<SoldLine> linesDated(const std::string& from, const std::string& to) {
    std::vector<SoldLine> out;
    areas::Keep keep;
    if (!keep.select("bills")) return out;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string d = ftextTrim("BDE");
        if (xb::deleted() || d < from || d > to) continue;
        const double f = seekNumber("product", ftextTrim("BIC"), "IGP6");
        out.push_back({ftextTrim("BIC"), d, fnum("BQY"), fnum("BPE"), fnum("BAT"), f == 0 ? 1 : f});
    }
    return out;
}

double measured(const SchemeRow& r, const std::vector<SoldLine>& bill) {
    const std::vector<SoldLine> period = r.mincal == "1" ? linesDated(r.per1, r.per2) : std::vector<SoldLine>();
    double v = 0;
    for (const SoldLine& l : r.mincal == "1" ? period : bill) {
        if (!r.items.count(l.item)) continue;
        v += r.smv1 == "0" ? l.qty : r.smv1 == "1" ? r2(l.qty * l.rate) : l.qty * l.bulk;
    }
    return v;
}

CreditLine lineOf(const char* kind, const SchemeRow& r, double base, double amount, double qty, double bulk,
                  double value) {
    return {kind, r.iin, r.sst, r.sah, r.sre, base, amount, qty, bulk, value, r.spp};
}

// The header fields of the saved sale bill bbn (btemp in key order); "" when not found.
struct BillHead {
    std::string party, date, number;
    double total = 0;
};
BillHead headOf(const std::string& bbn) {
    areas::Keep keep;
    if (!keep.select("btemp")) return {};
    keep.keep(xb::currentArea());
    SETORDER("BBN");
    if (!xb::dbSeek(Value::str(bbn), 0)) return {};
    return {ftextTrim("BSC"), ftextTrim("BDE"), GETBILLNO(ftextTrim("BTI"), xb::fieldGet("BNK")), fnum("BTOT")};
}

}  // namespace

bool openCreditTables() {
    const std::string folder = folders::xdi() + "\\";
    areas::Keep keep;
    bool ok = openSchemeTables();
    if (xb::areaOf("cbtemp") == 0)
        ok &= openTable(0, folder + "cbtemp", "cbtemp", {folder + "cbde1", folder + "cbbn1"});
    if (xb::areaOf("cbills") == 0) ok &= openTable(0, folder + "cbills", "cbills", {folder + "cbbn"});
    return ok;
}

std::vector<CreditLine> billCredits(const std::string& bbn) {
    std::vector<CreditLine> out;
    const BillHead head = headOf(bbn);
    const std::string &party = head.party, &date = head.date;
    const double total = head.total;
    const std::string scope = schemeScope("0", party);
    if (scope.empty()) return out;
    const std::vector<SchemeRow> rows = schemeRows("0", scope, date, "0");
    const std::vector<SoldLine> lines = linesOf(bbn);
    for (const SoldLine& l : lines) {
        if (l.rate == 0) continue;
        const std::string levels[] = {"0" + l.item, "1" + seekText("product", l.item, "IGP3"),
                                      "4" + seekText("product", l.item, "IGP5"),
                                      "3" + seekText("product", l.item, "IVC")};
        std::vector<const SchemeRow*> level;
        for (const std::string& key : levels) {
            if (key.size() < 2) continue;
            for (const SchemeRow& r : rows)
                if (r.sigf + r.sigc == key && (((r.fbase == "0" || r.fbase == "1") && r.sst == "1") ||
                                               ((r.sst == "0" || r.sst == "3") && r.fbase == "0")))
                    level.push_back(&r);
            if (!level.empty()) break;
        }
        const double a = r2(l.qty * l.rate), bulk = l.qty * l.bulk;
        for (const SchemeRow* r : level) {
            const double v = r->smv > 0 ? measured(*r, lines) : 0;
            if (r->smv > 0 && v < r->smv) continue;
            const double base = r->sst == "0" ? l.qty : r->sst == "1" ? (r->fbase == "0" ? a : l.bat) : bulk;
            out.push_back(lineOf("A", *r, base, r2(base * r->sre * (r->sst == "1" ? 0.01 : 1)), l.qty, bulk, v));
            break;
        }
    }
    for (const SchemeRow& r : rows) {
        if (r.fbase != "3" || r.sst != "1" || r.sigf != "3") continue;
        if (r.smv > 0 && total < r.smv) continue;
        out.push_back(lineOf("C", r, total, r2(total * r.sre * 0.01), 0, 0, total));
        break;
    }
    return out;
}

bool addBillCredit(const std::string& bbn, const std::string& date, std::string* told) {
    areas::Keep keep;
    keep.keepAlias("cbtemp");
    keep.keepAlias("cbills");
    for (const char* t : {"cbtemp", "cbills"}) {
        xb::dbSelectArea(std::string_view(t));
        FILELOCK();
    }
    struct Unlock {
        ~Unlock() {
            for (const char* t : {"cbtemp", "cbills"}) {
                xb::dbSelectArea(std::string_view(t));
                UN_LOCK();
            }
        }
    } unlock;
    xb::dbSelectArea(std::string_view("cbtemp"));
    SETORDER("BBN");
    for (xb::dbSeek(Value::str(bbn), 0); !xb::eof() && ftext("BBN") == bbn; xb::dbSkip()) {
        if (xb::deleted()) continue;
        if (told)
            *told = "Scheme already given on bill no:" + headOf(bbn).number + " on date " +
                    body::slashedDate(ftextTrim("BDE1"));
        return false;
    }
    const std::vector<CreditLine> lines = billCredits(bbn);
    double total = 0;
    for (const CreditLine& l : lines) total += l.amount;
    if (lines.empty() || r2(total) == 0) return false;
    xb::dbSelectArea(std::string_view("cbills"));
    for (const CreditLine& l : lines) {
        SETORDER("BBN");
        GHOST2();
        const std::pair<const char*, std::string> texts[] = {
            {"BBN", bbn}, {"SCHT", l.kind}, {"SCHN", l.name}, {"SCHM", l.sst}, {"SCHH", l.account}};
        for (const auto& [f, v] : texts) xb::fieldPut(f, Value::str(v));
        const std::pair<const char*, double> nums[] = {{"SCHR", l.rate},   {"SCHB", l.base}, {"SCHA", l.amount},
                                                       {"SCHQ", l.qty},    {"BULK", l.bulk}, {"TVAL", l.measured},
                                                       {"SMV", l.freeDays}};
        for (const auto& [f, v] : nums) xb::fieldPut(f, Value::num(v, 4));
        xb::dbCommit();
    }
    const BillHead head = headOf(bbn);
    xb::dbSelectArea(std::string_view("cbtemp"));
    SETORDER("BBN");
    GHOST2();
    const std::pair<const char*, std::string> texts[] = {{"BBN", bbn},
                                                         {"BSC", head.party},
                                                         {"BSN", seekText("master", head.party, "MNE").substr(0, 10)},
                                                         {"BDE", head.date},
                                                         {"BDE1", date}};
    for (const auto& [f, v] : texts) xb::fieldPut(f, Value::str(v));
    xb::fieldPut("BTOT", Value::num(r2(total), 2));
    xb::dbCommit();
    return true;
}

}  // namespace kx
