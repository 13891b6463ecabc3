// The sold quantity of a purchase line (REPO12DD): the lots the line received are followed to
// their issues, and each issue counts when its sale (or stock voucher) is found in the firm year
// whose period holds the issue's date: the current folder's tables, or that year's opened shared
// and read-only under aliases of their own, closed again on every way out.
#include <memory>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/folders.h"
#include "core/locking.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/bodies.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "runtime/value/value.h"
#include "runtime/vars/memvar.h"

namespace kx {

namespace {

struct Year {
    std::string folder, first, last;
};

// The firm's years: the open year and the earlier ones (N_XVN), the later ones (F_XVN); each entry
// the folder (6), the first and the last date.
std::vector<Year> firmYears() {
    std::vector<Year> years;
    for (const xb::Var* chain : {&rs::N_XVN, &rs::F_XVN}) {
        const xb::Value* v = xb::findMemvar(chain->name());
        if (!v || !v->isArray()) continue;
        for (const xb::Value& e : v->a().items) {
            if (!e.isStr() || e.s().size() < 22) continue;
            years.push_back({xb::alltrim(e.s().substr(0, 6)), e.s().substr(6, 8), e.s().substr(14, 8)});
        }
    }
    return years;
}

// The tables of another year, open for the life of the guard.
class YearTables {
public:
    explicit YearTables(const std::string& folder) {
        areas::Keep keep;
        for (const char* t : {"bills", "btemp", "godown"}) {
            const std::string alias = std::string(t) + "_yr";
            if (!xb::dbUseArea(true, folder + "\\" + t, alias, 1, true) || !xb::used()) continue;
            areas_.push_back(xb::currentArea());
        }
    }
    ~YearTables() {
        areas::Keep keep;
        for (int a : areas_) {
            xb::dbSelectArea(a);
            xb::dbCloseArea();
        }
    }
    YearTables(const YearTables&) = delete;
    YearTables& operator=(const YearTables&) = delete;

private:
    std::vector<int> areas_;
};

// Whether the table under alias holds a live row whose key field is key and line field is line.
bool hasRow(const std::string& alias, const char* keyField, const std::string& key, const std::string& line) {
    areas::Keep keep;
    if (!keep.select(alias)) return false;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && ftextTrim(keyField) == key && ftextTrim("ENT") == line) return true;
    return false;
}

struct Issue {
    std::string owner, date;
    double qty = 0;
};

}  // namespace

double REPO12DD(const std::string& purchaseLine) {
    std::vector<Issue> issues;
    {
        areas::Keep keep;
        if (purchaseLine.empty() || !keep.select("packing")) return 0;
        keep.keep(xb::currentArea());
        xb::dbSetOrder(0);
        struct Receipt {
            uint32_t rec;
            std::string item, lot;
        };
        std::vector<Receipt> receipts;
        const std::string owner = "p" + purchaseLine;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && ftextTrim("ROEN") == owner && ftextTrim("ACT") == "R")
                receipts.push_back({xb::recNo(), ftextTrim("IIC"), ftextTrim("LOTDS")});
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            if (xb::deleted() || ftextTrim("ACT") != "I") continue;
            const auto from = static_cast<uint32_t>(fnum("P_REC"));
            for (const Receipt& r : receipts)
                if (from == r.rec || (from == 0 && ftextTrim("IIC") == r.item && ftextTrim("LOTDS") == r.lot)) {
                    issues.push_back({ftextTrim("ROEN"), ftextTrim("EDT"), fnum("IQY")});
                    break;
                }
        }
    }
    const std::vector<Year> years = firmYears();
    const std::string here = xb::upper(folders::xdi());
    double sold = 0;
    for (const Issue& i : issues) {
        const Year* year = nullptr;
        for (const Year& y : years)
            if (i.date >= y.first && i.date <= y.last) year = &y;
        if (!year || i.owner.size() < 11) continue;
        const std::string folder = folders::zdi() + "\\" + year->folder;
        const bool current = xb::upper(folder) == here;
        std::unique_ptr<YearTables> other;
        if (!current) other = std::make_unique<YearTables>(folder);
        const std::string suffix = current ? "" : "_yr";
        const std::string key = i.owner.substr(1, 7), line = i.owner.substr(8, 3);
        const bool found = i.owner[0] == 'q'   ? hasRow("bills" + suffix, "BBN", key, line)
                           : i.owner[0] == 's' ? hasRow("godown" + suffix, "GVR", i.owner.substr(0, 8), line)
                                               : false;
        if (found) sold += i.qty;
    }
    return sold;
}

namespace {

// REPO12DD(purchase key + line, @sold).
xb::Value repo12dd(xb::Args& args) {
    const double sold = REPO12DD(args.text(0));
    if (args.count() > 1) args[1] = xb::Value::num(sold, 3);
    return xb::Value::num(sold, 3);
}

const xb::ProcDef kSoldProcDefs[] = {
    {"REPO12DD", repo12dd, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kSoldProcs = kSoldProcDefs;

}  // namespace kx
