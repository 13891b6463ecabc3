// The kitchen order ticket of the bill being entered: its lines, the built-in layout and the
// print from the grid.
#include "print/kot.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/bodies.h"
#include "print/format.h"
#include "print/output.h"
#include "print/report_driver.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"

namespace kx {

using body::codeBookName;
using body::memText;

// Restores the selected work area on return and yields an empty ticket with KOT 0 when tbill
// cannot be selected; it scans every undeleted tbill record once, then keeps the lines whose KOT
// equals the chosen number.
KotTicket currentKotLines() {
    KotTicket t;
    areas::Keep keep;
    if (!keep.select("tbill")) return t;
    keep.keep(xb::currentArea());
    // The filter and order are dropped so the scan sees every record in record-number order, which
    // is the order of the ticket's lines.
    xb::dbClearFilter();
    xb::dbSetOrder(0);
    std::vector<std::pair<uint32_t, int>> kots;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted()) kots.emplace_back(xb::recNo(), static_cast<int>(fnum("KOT")));
    const xb::Value* typed = xb::findMemvar("MKOT");
    // A typed MKOT of 1 or more wins; otherwise the highest KOT of the lines is used, e.g. lines
    // with KOT 1, 2, 2 give KOT 2 and two lines.
    if (typed && typed->isNum() && typed->n() >= 1) {
        t.kot = static_cast<int>(typed->n());
    } else {
        for (const auto& [rec, kot] : kots) t.kot = std::max(t.kot, kot);
    }
    for (const auto& [rec, k] : kots) {
        if (k != t.kot) continue;
        xb::dbGoTo(rec);
        // The bill key comes from the first matching line only.
        if (t.billKey.empty()) t.billKey = ftextTrim("BBN");
        t.lines.push_back({rec, ftextTrim("BIC"), ftextTrim("BGQ"), fnum("BQY")});
    }
    return t;
}

// The series is MBTI, else the first character of the bill key; with a code-book name N, MBNK
// "125" and KOT 3 the number is "N-125/3".
std::string kotTicketNumber(const KotTicket& t) {
    std::string series = memText("MBTI");
    if (series.empty() && !t.billKey.empty()) series = t.billKey.substr(0, 1);
    const std::string name = codeBookName("8" + xb::left(series, 1));
    return name + "-" + memText("MBNK") + "/" + std::to_string(t.kot);
}

// Does nothing when tbill cannot be selected; the flag is written, committed and unlocked before
// the previous area comes back.
void markKotPrinted(uint32_t rec) {
    areas::Keep keep;
    if (!keep.select("tbill")) return;
    keep.keep(xb::currentArea());
    xb::dbGoTo(rec);
    RECLOCK();
    xb::fieldPut("PFLAG", xb::Value::str("A"));
    xb::dbCommit();
    xb::dbUnlock();
}

void ASPRG0() {
    const KotTicket t = currentKotLines();
    const std::string party = memText("MBSC"), cashName = memText("MCNAME");
    const bool cash = memText("MBCE") == "1";
    // The cash name is shown for a cash bill or party "*" only when it is filled; otherwise the
    // party's MNE is read from master.
    const std::string shown = (cash || party == "*") && !cashName.empty() ? cashName : seekText("master", party, "MNE");
    std::string waiter;
    if (!t.lines.empty()) waiter = t.lines.front().waiter;
    // Each put writes at the next row and column 0, so the ticket's lines are consecutive from row
    // 0.
    int row = 0;
    const auto put = [&](const std::string& text) {
        xb::printerPos(row++, 0);
        xb::printerOut(xb::rtrim(text));
    };
    put(xb::alltrim(rs::CN.text()));
    put("K.O.T. No.: " + kotTicketNumber(t));
    put("Date      : " + body::slashedDate(memText("MBDE")));
    put("Party     : " + xb::alltrim(shown));
    // The waiter's code is the first character of the first line's waiter, "0" when blank.
    put("Waiter    : " + codeBookName("a" + (waiter.empty() ? std::string("0") : waiter.substr(0, 1))));
    put(std::string(40, '-'));
    put("Sno Description                  Quantity");
    put(std::string(40, '-'));
    int serial = 0;
    for (const KotLine& l : t.lines) {
        const int decimals = std::clamp(static_cast<int>(seekNumber("product", l.item, "NODC")), 0, 3);
        put(xb::padl(std::to_string(++serial), 3) + " " + xb::padr(seekText("product", l.item, "IIN"), 25) +
            xb::strNum(l.qty, 11, decimals));
        // Each line is marked printed right after it is put out.
        markKotPrinted(l.rec);
    }
    put(std::string(40, '-'));
}

bool printKot() {
    std::string key = "062";
    RFORMAT(key);
    // A blank key means the format choice was left, and nothing is printed.
    if (key.empty()) return false;
    if (key == "DEF" || key == "DEFAULT") {
        OPRINT("0");
        ASPRG0();
        OPRINT("1");
        return true;
    }
    A_PRINT1(key);
    return true;
}

namespace {

const xb::ProcDef kKotProcDefs[] = {
    {"ASPRG0", xb::adapt<ASPRG0>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kKotProcs = kKotProcDefs;

}  // namespace kx
