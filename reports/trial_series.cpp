// The trial balance by series: the movements of the saved sales, purchases and vouchers of the
// chosen series, taken from posting them again into a capture that writes nothing.
#include <set>

#include "billing/posting.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/workareas.h"
#include "reports/trial.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"

namespace kx::trial {

namespace {

bool inList(const std::string& list, const std::string& series) {
    return list.empty() || (!series.empty() && list.find(series[0]) != std::string::npos);
}

}  // namespace

MovementMap seriesMovements(const std::string& start, const std::string& end, const SeriesLists& lists) {
    MovementMap out;
    if (xb::areaOf("btemp") == 0 || xb::areaOf("pbtemp") == 0 || xb::areaOf("trans") == 0) {
        std::string why;
        openPurchaseTables(&why);
    }
    // A bill is taken by its date and series; one whose key begins with "*" posts nothing (an
    // erased bill, or the header a voucher made for a pending bill).
    auto take = [&](std::string_view alias) {
        if (alias == "trans") {
            const std::string date = ftextRtrim("TDE");
            return date <= end && inList(lists.vouchers, xb::alltrim(ftext("VTYPE")));
        }
        const std::string key = ftext("BBN"), date = ftextRtrim("BDE");
        if (key.empty() || key[0] == '*' || date > end) return false;
        return alias == "btemp" ? inList(lists.sales, xb::alltrim(ftext("BTI")))
                                : inList(lists.purchases, xb::alltrim(ftext("VTYPE")));
    };
    TotalsMap rows;
    {
        areas::Keep keep;
        PostingCapture replay(true);
        std::map<std::string, double> balances;
        replaySavedBooks(balances, take);
        rows = std::move(replay.rows);
    }
    for (const auto& [row, amounts] : rows) {
        if (row.alias != "CASH1" || row.kind != "0") continue;
        const std::string date = xb::alltrim(row.date);
        if (date > end) continue;
        Movements& m = out[xb::padr(row.code, 5)];
        if (date < start) {
            m.drBefore += amounts.drat;
            m.crBefore += amounts.crat;
        } else {
            m.dr += amounts.drat;
            m.cr += amounts.crat;
        }
    }
    return out;
}

}  // namespace kx::trial
