// The bill numbers of a series checked and missing ones cancelled.
#include "backoffice/billnos.h"

#include "accounts/settlement_list.h"
#include "accounts/stock.h"
#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_main.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "ui/pickers.h"
#include "ui/picklist.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace {

// BOA of a cancelled number: STR(1000000+n,7).
std::string cancelledNumber(long n) { return std::to_string(1000000 + n); }

// The key of the bill of the series and number ("" when there is none).
std::string billWithNumber(const std::string& series, long n) {
    // Looks in btemp for the number's bill. The seek key is the series cut or padded to one
    // character, followed by 10000000+n. For example, series "A" and n 42 give "A10000042". An
    // empty result means either no bill or that btemp could not be selected.
    areas::Keep keep;
    if (!keep.select("btemp")) return {};
    SETORDER("BTI+STR");
    if (!xb::dbSeek(Value::str(xb::padr(series, 1) + std::to_string(10000000 + n)), 0)) return {};
    return ftext("BBN");
}

// Whether the number of the series is recorded as cancelled.
bool isCancelled(const std::string& series, long n) {
    areas::Keep keep;
    if (!keep.select("nara1")) return false;
    SETORDER("BDC+BOA");
    const std::string boa = cancelledNumber(n);
    // Walks every nara1 row under BDC "99" whose BOA is cancelledNumber(n); n 42 gives "1000042".
    // A row counts only if it is not deleted, its BBN is "CAN" and its BGC equals the series, so a
    // cancellation in one series never marks another.
    for (xb::dbSeek(Value::str("99" + boa), 0); !xb::eof() && ftext("BDC") == "99" && ftextTrim("BOA") == boa;
         xb::dbSkip())
        if (!xb::deleted() && ftextTrim("BBN") == "CAN" && ftextTrim("BGC") == series) return true;
    return false;
}

// A bill key found in btemp wins over a cancellation record. Only a number with neither shows
// "NOT".
std::string statusOf(const std::string& series, long n) {
    if (std::string key = billWithNumber(series, n); !key.empty()) return key;
    return isCancelled(series, n) ? "CAN" : "NOT";
}

// Uses BBN for the status (8 wide) and BOA for the number (12 wide), ordered on BOA. markListRow
// pads to 12 to hit that order.
bool openNumberList() { return openWorkTable("temp", {{"BBN", 'C', 8, 0}, {"BOA", 'C', 12, 0}}, "temp", "BOA"); }

// The list row of the number in temp marked with status.
void markListRow(long n, const std::string& status) {
    areas::Keep keep;
    if (!keep.select("temp")) return;
    // A number with no row in temp is left unmarked.
    if (xb::dbSeek(Value::str(xb::padr(std::to_string(n), 12)), 0)) {
        xb::fieldPut("BBN", Value::str(status));
        xb::dbCommit();
    }
}

// Right-aligns the number in 8 columns before the status; 42 with "NOT" gives "      42   NOT".
std::string listLine(const BillNumberRow& r) { return xb::padl(std::to_string(r.number), 8) + "   " + r.status; }

}  // namespace

std::vector<BillNumberRow> billNumbersOf(const std::string& series, long first, long last) {
    std::vector<BillNumberRow> rows;
    // If temp cannot be opened, the rows are still built and returned; only the work-table copy is
    // skipped.
    const bool listed = openNumberList();
    for (long n = first; n <= last; ++n) {
        rows.push_back({n, statusOf(series, n)});
        if (!listed) continue;
        areas::Keep keep;
        keep.select("temp");
        // One temp row per number, committed once after the loop.
        xb::dbAppend();
        xb::fieldPut("BOA", Value::str(std::to_string(n)));
        xb::fieldPut("BBN", Value::str(rows.back().status));
    }
    if (listed) {
        areas::Keep keep;
        keep.select("temp");
        xb::dbCommit();
    }
    return rows;
}

std::string cancelBillNumber(const std::string& series, long number) {
    areas::Keep keep;
    if (!keep.select("nara1")) return "Bill no. not cancelled";
    SETORDER("BBN+BDC");
    // The lock is held until UN_LOCK below. Nothing returns between the two, so a refusal releases
    // it too.
    FILELOCK();
    // Looked at again under the lock: another node may have cancelled it or billed it since.
    std::string why;
    if (isCancelled(series, number))
        why = "Bill no. already cancelled";
    else if (!billWithNumber(series, number).empty())
        why = "Bill no. already exists";
    if (why.empty()) {
        GHOST2();
        // A reused row carries nothing of what it held.
        for (int i = 1; i <= xb::fieldCount(); ++i) {
            const Value v = xb::fieldGet(i);
            xb::fieldPut(xb::fieldName(i), v.isNum()     ? Value::num(0)
                                           : v.isLogic() ? Value::logic(false)
                                                         : Value::str(""));
        }
        // These four fields are exactly what isCancelled matches, so later checks by any node see
        // this number as cancelled.
        xb::fieldPut("BBN", Value::str("CAN"));
        xb::fieldPut("BDC", Value::str("99"));
        xb::fieldPut("BOA", Value::str(cancelledNumber(number)));
        xb::fieldPut("BGC", Value::str(series));
        xb::dbCommit();
    }
    UN_LOCK();
    return why;
}

void TSPRG2() {
    const std::string screen = xb::saveScreen();
    std::string why;
    if (!openSaleTables(&why)) {
        BWARN(23, "Unable to open " + why + rs::GM.text());
        xb::dbCloseAll();
        xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
        return;
    }
    xb::clearArea(3, 0, 22, 79);
    BOX(8, 14, 12, 66);
    xb::dispOutAt(9, 16, "Bill No:-1");
    xb::dispOutAt(10, 16, "Bill No:-2");
    xb::dispOutAt(11, 16, "Bill Book:");
    // Step 0 asks the start, 1 the end, 2 the bill book. Step 3 means all are given; -1 means Esc.
    Value first = Value::num(1), last = Value::num(1);
    std::string series;
    int step = 0;
    while (step >= 0 && step < 3) {
        bool back = false;
        if (step == 0) {
            if (!askStockField(9, 28, "Enter starting Bill no.", first, back, "'999999'"))
                step = -1;
            else if (first.n() < 0)
                BWARN(23, "Bill no. can not be negative");
            else {
                // Keeps the end from falling below a new start; start 50 with end 1 makes the end
                // 50.
                if (last.n() < first.n()) last = first;
                step = 1;
            }
        } else if (step == 1) {
            // Back from the end goes to the start. An end below the start warns and asks again.
            if (!askStockField(10, 28, "Enter ending Bill no.", last, back, "'999999'"))
                step = -1;
            else if (back)
                step = 0;
            else if (last.n() < first.n())
                BWARN(23, "Ending Bill no. can not be less than starting Bill no.");
            else
                step = 2;
        } else {
            bool esc = false;
            WARN(23, "Press <F1> for Bill book code list");
            F10(11, 28, "<Select bill book>", "<New bill-book>", "8", series, esc, back);
            // An empty bill book code counts as going back to the ending number.
            if (esc)
                step = -1;
            else if (back || xb::alltrim(series).empty())
                step = 1;
            else
                step = 3;
        }
    }
    if (step == 3) {
        // Only the first character is kept, the same single character billWithNumber and the nara1
        // BGC use.
        series = xb::left(xb::alltrim(series), 1);
        WARN(23, "Loading files,Please wait!");
        xb::clearArea(3, 0, 22, 79);
        std::vector<BillNumberRow> rows = billNumbersOf(series, long(first.n()), long(last.n()));
        std::vector<std::string> lines;
        for (const BillNumberRow& r : rows) lines.push_back(listLine(r));
        const LineList l{
            .top = 3,
            .left = 20,
            .bottom = 21,
            .right = 59,
            .title = "Select Bill no. for cancellation ",
            .first = " Bill no.   Bill/Status",
            .heading = "Bills stmt: " + std::to_string(long(first.n())) + " To " + std::to_string(long(last.n())),
            .footer = {},
            .keys = {}};
        int at = 0;
        for (;;) {
            const LineChoice c = chooseLine(l, lines, at);
            if (c.key == xb::K_ESC) break;
            // A choice without a row index is ignored and the list shown again.
            if (c.index < 0) continue;
            at = c.index;
            BillNumberRow& r = rows[size_t(c.index)];
            // Only missing numbers can be cancelled. Rows showing a bill key or "CAN" are passed
            // over.
            if (r.status != "NOT") continue;
            if (xb::upper(BWARN(23, "Press <Y> if Bill no. will be treated as cancelled")) != "Y") continue;
            if (const std::string refused = cancelBillNumber(series, r.number); !refused.empty()) {
                BWARN(23, refused);
                // After a refusal the status is read again, so the row shows what another node
                // wrote meanwhile.
                r.status = statusOf(series, r.number);
            } else {
                r.status = "CAN";
            }
            // temp and the shown line both follow the new status, so the list stays in step with
            // the table.
            markListRow(r.number, r.status);
            lines[size_t(c.index)] = listLine(r);
        }
    }
    // Reached on Esc at any step as well as after the list, so the tables are closed and the
    // screen restored either way.
    xb::dbCloseAll();
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
}

namespace {

// Registers TSPRG2 under its own name with the PROC_NOT_FROM_TEXT flag.
const xb::ProcDef kBillNumberProcDefs[] = {{"TSPRG2", xb::adapt<TSPRG2>, xb::PROC_NOT_FROM_TEXT}};

}  // namespace

const xb::ProcTable kBillNumberProcs = kBillNumberProcDefs;

}  // namespace kx
