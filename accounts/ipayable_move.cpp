// A saved sale bill moved to the second book.
#include "accounts/ipayable.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "ui/pickers.h"
#include "ui/ui.h"

namespace kx {

namespace {

using xb::Value;

}  // namespace

std::string moveToSecondBook(std::string_view bbnArg, std::string_view series) {
    // The number is padded to 7 characters so that it matches the BBN key, and below it matches
    // each posting's INVNO, which is padded the same way.
    const std::string bbn = xb::padr(std::string(bbnArg), 7);
    areas::Keep keep;
    if (!keep.select("btemp")) return "Such bill does not exist";
    SETORDER("BBN");
    // A deleted header counts as no bill.
    if (!xb::dbSeek(Value::str(bbn), 0) || xb::deleted()) return "Such bill does not exist";
    if (ftext("EFLAG") == "2") return "Bill already in second book";
    // The header's record number is kept because the header is needed again after ADDNUM; btemp is
    // reselected and repositioned before its fields are written.
    const uint32_t rec = xb::recNo();
    FILELOCK();
    // This is declared after keep, so it is destroyed first: on every return after FILELOCK it
    // reselects btemp and unlocks before keep restores the earlier area.
    struct Unlock {
        ~Unlock() {
            areas::select("btemp");
            UN_LOCK();
        }
    } unlock;
    xb::dbGoTo(rec);
    // The new series number is taken while btemp's file lock is held.
    const double number = ADDNUM(series, ftextTrim("BDE"), "8");
    xb::dbSelectArea(std::string_view("btemp"));
    xb::dbGoTo(rec);
    xb::fieldPut("BTI", Value::str(std::string(series)));
    xb::fieldPut("BNK", Value::num(number));
    xb::fieldPut("EFLAG", Value::str("2"));
    xb::dbCommit();
    if (keep.select("trans")) {
        // The whole table is scanned in natural order and the record numbers are gathered first;
        // then each posting is locked, flagged and unlocked on its own.
        std::vector<uint32_t> rows;
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && xb::padr(ftextTrim("INVNO"), 7) == bbn) rows.push_back(xb::recNo());
        for (uint32_t r : rows) {
            xb::dbGoTo(r);
            RECLOCK();
            xb::fieldPut("EFLAG", Value::str("2"));
            xb::dbCommit();
            UN_LOCK();
        }
    }
    return {};
}

void ETBILL0() {
    std::string bbn;
    {
        areas::Keep keep;
        // Nothing is done when btemp cannot be selected or has no current bill.
        if (!keep.select("btemp") || xb::eof()) return;
        bbn = ftext("BBN");
    }
    std::string series = " ";
    bool esc = false, back = false;
    // Back asks for the series again; Esc abandons the move.
    for (;;) {
        xb::dispOutAt(23, 0, xb::padr("Series of the second book :", 79));
        F10(23, 29, "Bill series", "", "8", series, esc, back);
        if (esc) return;
        if (!back) break;
    }
    if (xb::upper(BWARN(23, "Press <Y> to move bill to the second book")) != "Y") return;
    // The series is passed trimmed; a refusal is shown with GM appended.
    if (const std::string why = moveToSecondBook(bbn, xb::alltrim(series)); !why.empty())
        BWARN(23, why + rs::GM.text());
}

namespace {

Value etbill0Proc(xb::Args&) {
    ETBILL0();
    return Value();
}

const xb::ProcDef kBillMoveProcDefs[] = {
    {"ETBILL0", etbill0Proc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kBillMoveProcs = kBillMoveProcDefs;

}  // namespace kx
