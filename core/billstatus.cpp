// Settled amount and status of a bill.
#include "core/billstatus.h"

#include <utility>
#include <vector>

#include "core/formulas_areas.h"
#include "core/locking.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"

namespace kx {

double billSettled(std::string_view billCode, std::string_view keyArg) {
    areas::OpenIfNeeded bp("BPAID", "bpaid1", "bpaid2");
    areas::OpenIfNeeded tr("TRANS", "tvr");
    areas::Keep keep;
    // The seek key is billCode padded to one character, then the key padded to seven. For example
    // "A" and "123" give "A123    ". The scan runs while BILLCODE + BBN still equals it.
    const std::string codeKey = xb::padr(billCode, 1) + xb::padr(keyArg, 7);
    if (!keep.select("BPAID")) return 0;
    SETORDER("BILLCODE");
    // Rows are gathered first, so the BPAID scan ends before the area changes to TRANS.
    std::vector<std::pair<std::string, double>> rows;  // (TVR + ENT, TAT)
    for (xb::dbSeek(xb::Value::str(codeKey), 0); !xb::eof() && ftext("BILLCODE") + ftext("BBN") == codeKey;
         xb::dbSkip(1))
        rows.emplace_back(ftext("TVR") + ftext("ENT"), fnum("TAT"));
    if (rows.empty()) return 0;
    // When TRANS cannot be selected, lines is false and every "T" row is left out.
    const bool lines = keep.select("TRANS");
    if (lines) SETORDER("TVR");
    double settled = 0;
    for (const auto& [line, amount] : rows) {
        // An empty TVR + ENT has no kind, so it counts like any non-voucher row.
        const char k = line.empty() ? ' ' : line[0];
        if (k == 'T') {
            if (lines && xb::dbSeek(xb::Value::str(line), 0)) settled += amount;
        } else {
            settled += amount;
        }
    }
    return areas::round(settled, 2);
}

bool cashBill(std::string_view bce) {
    const std::string k = xb::alltrim(bce);
    return !k.empty() && k != "0";
}

BillState billState(double total, bool cash, double settled) {
    if (cash || total <= 0 || areas::countsAsZero(total)) return {"0", 0};
    if (areas::countsAsZero(settled)) return {"2", total};
    // For example, total 100 and settled 40 give rest 60 and "1"; settled 100 or 120 give rest 0
    // or -20, and so "0".
    const double rest = areas::round(total - settled, 2);
    if (rest > 0 && !areas::countsAsZero(rest)) return {"1", rest};
    return {"0", 0};
}

}  // namespace kx
