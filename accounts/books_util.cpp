/*
 * Shared helpers: assigning run-state variables, calling registered procedures by name (the report
 * headings go through them), building stored account keys, choosing a table's index, and freeing a
 * bill's bpaid rows one record lock at a time.
 */
#include "accounts/books_util.h"

#include <utility>

#include "core/fields.h"
#include "core/locking.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "ui/ui.h"

namespace kx::books {

void put(const xb::Var& v, xb::Value x) {
    if (v.exists())
        v.set(std::move(x));
    else
        v.setPublic(std::move(x));
}

void ReportHeadings::operator()(const char* hdr) {
    xb::Var("HDR").setPublic(xb::Value::str(hdr));
    xb::ArgList a;
    xb::Value screen = xb::Value::logic(false), width = xb::Value::num(80);
    // PHEAD gets five values by reference. The screen flag (false) and width (80) are fresh each
    // call, while font, row and abort are members, so whatever PHEAD leaves in them carries over
    // to the next heading.
    for (xb::Value* v : {&screen, &font, &width, &row, &abort}) a.addRef(*v);
    runNamed("PHEAD", std::move(a));
}

bool runNamed(std::string_view proc, xb::ArgList args) {
    if (!xb::findProc(proc)) {
        BWARN(23, "Incomplete Module :" + std::string(proc));
        return false;
    }
    xb::callProc(proc, std::move(args));
    return true;
}

std::string key5(std::string_view code) { return xb::padr(xb::alltrim(code), 5); }

bool selectOrder(areas::Keep& keep, std::string_view alias, std::string_view key) {
    if (!keep.select(alias)) return false;
    if (key.empty()) return true;
    SETORDER(key);
    // The order counts only when the controlling index key starts with key, compared in upper
    // case; rfind at position 0 is the prefix test.
    return xb::upper(xb::indexKey(0)).rfind(xb::upper(key), 0) == 0;
}

void freeBillRows(areas::Keep& keep, const std::string& codeKey, char dated) {
    auto wanted = [&] {
        return ftext("BILLCODE") + ftext("BBN") == codeKey &&
               (!dated || (xb::left(ftext("TVR"), 1) == std::string(1, dated) && ftext("ENT") == "001"));
    };
    // Each pass seeks the bill again from its first row. A freed row's key has been zeroed, so it
    // no longer matches, and the loop ends when no wanted row is left.
    for (;;) {
        if (!selectOrder(keep, "BPAID", "BILLCODE") || !xb::dbSeek(xb::Value::str(codeKey), 0)) return;
        while (!xb::eof() && ftext("BILLCODE") + ftext("BBN") == codeKey && !wanted()) xb::dbSkip(1);
        if (xb::eof() || !wanted()) return;
        const uint32_t r = xb::recNo();
        RECLOCK();
        // After locking, the code returns to the record and tests it again, because the row may
        // have been deleted or changed before the lock was held.
        xb::dbGoTo(r);
        if (!xb::deleted() && wanted()) {
            xb::fieldPut("TVR", xb::Value::str("00000000"));
            xb::fieldPut("BBN", xb::Value::str("0000000"));
            xb::fieldPut("BILLCODE", xb::Value::str("0"));
            xb::dbDelete();
            xb::dbCommit();
        }
        UN_LOCK();
    }
}

}  // namespace kx::books
