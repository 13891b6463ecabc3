// The bill-adjustment mode of the pick-list window: Enter on a pending bill of the party (tempbill)
// adjusts part of the voucher entry's amount against it and keeps the amount in tbpaid under the
// entry, the bill's direction letter and its key.
#include <algorithm>
#include <tuple>

#include "core/billstatus.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/runstate.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "runtime/vars/procs.h"
#include "ui/pickers.h"
#include "ui/picklist.h"
#include "ui/picklist_internal.h"
#include "ui/ui.h"
#include "ui/ui_runstate.h"

namespace kx {

namespace {

constexpr double kQmax = 9999999999.99;
bool isZero(double v) { return v + kQmax == kQmax; }

std::string entry() { return xb::padr(rs::WIND_ENT.text(), 3); }

// The sum of what the entry has adjusted so far.
double adjustedOfEntry() {
    const int here = xb::currentArea();
    double sum = 0;
    if (xb::dbSelectArea("tbpaid")) {
        const std::string e = entry();
        if (xb::dbSeek(xb::Value::str(e), 0))
            while (!xb::eof() && xb::fieldGet("ENT").s() == e) {
                sum += xb::fieldGet("TAT").n();
                xb::dbSkip(1);
            }
    }
    xb::dbSelectArea(here);
    return sum;
}

// Finds the tbpaid row of the entry for the bill (tbpaid is left selected).
bool findRow(const std::string& kind, const std::string& bbn) {
    xb::dbSelectArea("tbpaid");
    return xb::dbSeek(xb::Value::str(entry() + xb::padr(kind, 1) + xb::padr(bbn, 7)), 0);
}

// The rate difference and cash discount the bill under the record pointer gives to the entry: asked
// when the caller set WIND_DIFF, kept in the list's RDIFF and CDISC, where the caller reads them.
bool keepsDifferences() { return xb::fieldPos("RDIFF") > 0 && xb::fieldPos("CDISC") > 0; }
bool asksDifferences() {
    const xb::Var ask{"WIND_DIFF"};
    return keepsDifferences() && ask.exists() && ask.get().isLogic() && ask.get().l();
}
void putDifferences(double rate, double discount) {
    if (!keepsDifferences()) return;
    xb::fieldPut("RDIFF", xb::Value::num(rate, 2));
    xb::fieldPut("CDISC", xb::Value::num(discount, 2));
}

void freeRow() {
    xb::fieldPut("BILLCODE", xb::Value::str("0"));
    xb::fieldPut("BBN", xb::Value::str("0000000"));
    xb::fieldPut("TAT", xb::Value::num(0));
    xb::dbDelete();
    xb::dbCommit();
}

}  // namespace

void pl::showAdjustLine() {
    const double adj = adjustedOfEntry();
    rs::WIND_ADJ.setPublic(xb::Value::num(adj, 2));
    xb::dispOutAt(
        0, 39,
        xb::padr(" (ENT:" + entry() + ":Amt:" + MAKESTR(rs::WIND_AMT.number(), 11, 2) + " Adj:" + MAKESTR(adj, 11, 2),
                 41));
}

bool WIND2() {
    const int bills = xb::currentArea();
    const uint32_t rec = xb::recNo();
    const std::string kind = ftextRtrim("PFLAG"), bbn = ftextRtrim("BBN");
    const double voucherAmt = rs::WIND_AMT.number();
    std::string shown = ftextRtrim("BTE");

    if (shown == "0" && findRow(kind, bbn)) freeRow();
    double amt = 0;
    std::string status;
    const bool hasRow = findRow(kind, bbn);
    if (hasRow) {
        amt = xb::fieldGet("TAT").n();
        status = shown;
    }
    xb::dbSelectArea(bills);
    xb::dbGoTo(rec);
    const double adjusted = adjustedOfEntry();
    if (!hasRow) {
        const double remainder = std::max(0.0, voucherAmt - adjusted);
        // The balance before this entry (BTOT1 may still hold an adjustment just undone).
        const double bal = fnum("BTOT") - fnum("ZDIFF");
        amt = std::min(bal, remainder);
        status = bal > remainder ? "1" : "0";
    }
    bool yes = false;
    if (status == "1") {
        yes = WIND3_(amt, adjusted - (hasRow ? amt : 0.0));
        xb::dbSelectArea(bills);
        xb::dbGoTo(rec);
        if (!yes) return false;
    }

    // The tbpaid row of the bill.
    if (findRow(kind, bbn)) {
        if (isZero(amt)) freeRow();
    } else if (!isZero(amt)) {
        xb::dbAppend();
        xb::fieldPut("BILLCODE", xb::Value::str(kind));
        xb::fieldPut("BBN", xb::Value::str(bbn));
        xb::fieldPut("ENT", xb::Value::str(entry()));
    }
    const bool rowLive = !isZero(amt);
    if (rowLive) xb::fieldPut("TAT", xb::Value::num(amt, 2));

    // The bill's balance and status; a bill left unpaid by the entry gives no differences.
    xb::dbSelectArea(bills);
    xb::dbGoTo(rec);
    if (!rowLive) putDifferences(0, 0);
    const BillState state = billState(fnum("BTOT"), false, fnum("ZDIFF") + amt);
    const std::string bte = state.status;
    xb::fieldPut("BTOT1", xb::Value::num(state.open, 2));
    xb::fieldPut("BTE", xb::Value::str(bte));
    xb::fieldPut("RO", xb::Value::num(amt, 2));
    xb::dbCommit();
    if (rowLive && findRow(kind, bbn)) {
        xb::fieldPut("BTE", xb::Value::str(bte));
        xb::dbCommit();
    }
    xb::dbSelectArea(bills);
    xb::dbGoTo(rec);

    const double total = adjustedOfEntry();
    rs::WIND_ADJ.setPublic(xb::Value::num(total, 2));
    return yes || isZero(voucherAmt - total);
}

bool WIND3_(double& amount, double adjusted) {
    const std::string saved = xb::saveScreen(0, 0, 24, 79);
    const std::string e = rs::E.text().empty() ? std::string("\x11\xD9") : rs::E.text();
    const double total = fnum("BTOT"), prev = fnum("ZDIFF");
    BOX(12, 20, 20, 65);
    xb::dispOutAt(1, 0,
                  xb::padr("Status of bill no: " + ftextRtrim("BBN") + "  Entry no.:" + entry() +
                               ":Amt: " + MAKESTR(rs::WIND_AMT.number(), 11, 2) + " Adj:" + MAKESTR(adjusted, 11, 2),
                           80));
    xb::dispOutAt(13, 22, "Bills total amount  :" + MAKESTR(total, 11, 2));
    xb::dispOutAt(14, 22, "Previous Paid       :" + MAKESTR(prev, 11, 2));
    xb::dispOutAt(16, 22, "Remaining balance   :" + MAKESTR(total - prev - amount, 11, 2));
    xb::dispOutAt(18, 22, "Proceed             :");
    xb::dispOutAt(15, 22, "Amount adjusted     :");
    // The bill's rate difference and cash discount, kept on the list's row when it has them.
    const bool differences = asksDifferences();
    if (differences) xb::dispOutAt(17, 22, "Rate diff./Discount :");
    xb::Value v = xb::Value::numw(amount, 10, 2);
    xb::Value rate = xb::Value::numw(differences ? fnum("RDIFF") : 0, 9, 2);
    xb::Value discount = xb::Value::numw(differences ? fnum("CDISC") : 0, 9, 2);
    bool yes = false;
    for (;;) {
        WARN(23, "Confirm adjusted amount of voucher entry in this bill");
        GetsField f;
        f.row = 15;
        f.col = 43;
        f.mode = "'9999999.99'";
        f.cond[0] = " mvar < 0";
        f.msg[0] = "Invalid amount:" + rs::GM.text();
        GETS(v, f);
        if (f.esc) break;
        if (f.back) continue;
        xb::dispOutAt(16, 22, "Remaining balance   :" + MAKESTR(total - prev - v.n(), 11, 2));
        if (differences) {
            bool left = false;
            for (auto [value, col, prompt] :
                 {std::tuple{&rate, 43, "Enter rate difference"}, std::tuple{&discount, 54, "Enter cash discount"}}) {
                WARN(23, prompt);
                GetsField d;
                d.row = 17;
                d.col = col;
                d.mode = "'999999.99'";
                d.cond[0] = " mvar < 0";
                d.msg[0] = "Invalid amount:" + rs::GM.text();
                GETS(*value, d);
                if (d.esc || d.back) {
                    left = true;
                    break;
                }
            }
            if (left) continue;
        }
        // Yes or no through the option picker.
        SpcCall yn;
        yn.options = {"Yes", "No "};
        yn.row = 18;
        yn.col = 43;
        yn.count = 2;
        yn.help = "Pickup to change status,To select= " + e + ",To Ignore=\"ESC\"";
        SPC(yn);
        if (yn.esc) continue;
        if (yn.choice == "0") {
            amount = v.n();
            putDifferences(rate.n(), discount.n());
            xb::dbCommit();
            yes = true;
        }
        break;
    }
    xb::restScreen(0, 0, 24, 79, saved);
    return yes;
}

}  // namespace kx
