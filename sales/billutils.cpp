/*
 * Shared helpers of bill and voucher entry. FINAL checks that the user is the administrator and
 * lets them mark records of the current bill or voucher list in the VCASH2 picker. It then either
 * flags those records through setFinalFlag or, given a target series, renames the vouchers' series
 * through moveVouchers; both reach every row of a voucher through voucherRows. askWithKey and
 * askTextWithKey bind a key to the FIELDKEY procedure, which sets a static flag and ends the
 * field. A question can therefore tell that key from Enter, and run a pick list such as
 * codeBookListKey before asking again.
 */
#include "sales/billutils.h"

#include <algorithm>

#include "core/dates_text.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/numbering.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "masters/areas_kit.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "ui/pickers.h"
#include "ui/picklist.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

std::string codeName(const char* alias, const char* order, const std::string& code, const char* field) {
    // A blank code returns "" without selecting any table.
    if (xb::alltrim(code).empty()) return {};
    areas::Keep keep;
    if (!keep.select(alias)) return {};
    SETORDER(order);
    // Only a hit on the order returns the field, trimmed.
    return xb::dbSeek(Value::str(code), 0) ? xb::alltrim(ftext(field)) : std::string();
}

std::string finaliseRefusal() {
    // User code "0" is the administrator; any other user gets the refusal text.
    if (xb::alltrim(rs::MUCODE.text()) != "0") return "Only administrator has right to execute this option";
    return {};
}

namespace {

// The records of every row of the voucher tvr in the selected trans, whatever the list's filter.
std::vector<uint32_t> voucherRows(const std::string& tvr) {
    std::vector<uint32_t> rows;
    areas::Keep keep;
    keep.keep(xb::currentArea());
    // The list's filter is cleared so that rows it hides are still collected, and it is put back
    // afterwards.
    const std::string filter = xb::dbFilter();
    xb::dbClearFilter();
    SETORDER("TVR");
    // Rows of one voucher share TVR and sit together on that order, so the scan stops at the first
    // different TVR.
    for (xb::dbSeek(Value::str(tvr), 0); !xb::eof() && ftext("TVR") == tvr; xb::dbSkip()) rows.push_back(xb::recNo());
    if (!filter.empty()) xb::dbSetFilter(filter);
    return rows;
}

}  // namespace

std::vector<std::string> moveVouchers(const std::vector<uint32_t>& records, const std::string& target) {
    std::vector<std::string> left;
    const std::string to = xb::alltrim(target);
    for (uint32_t r : records) {
        xb::dbGoTo(r);
        if (xb::eof() || xb::deleted()) continue;
        const std::string tvr = ftext("TVR"), from = xb::alltrim(ftext("VTYPE")), date = xb::alltrim(ftext("TDE"));
        const double number = fnum("VNO");
        const std::string shown = xb::alltrim(MAKESTR(number, 10, 0));
        // A voucher already in the target series is skipped without a message.
        if (from == to) continue;
        WARN(23, "Changing voucher series! Please do not interrupt " + from + "-" + shown);
        // The number's check and the move under the table's lock: no other node moves or saves a
        // voucher of that number into the series meanwhile.
        FILELOCK();
        uint32_t taken = 0;
        // When CHKNUM finds the number in the target series, taken names a record; if that record
        // belongs to this same voucher, the move goes on.
        if (CHKNUM(to, date, "k", number, &taken) && taken != 0) {
            xb::dbGoTo(taken);
            const bool itself = ftext("TVR") == tvr;
            // Example: moving J-12 to series K when K-12 is another voucher leaves it in place and
            // reports "... series K-12"; the lock is released before the next record.
            if (!itself) {
                UN_LOCK();
                left.push_back("Voucher no. already exists in series " + to + "-" + shown);
                continue;
            }
        }
        // Every row gets the new series, not only the first row that was passed in.
        for (uint32_t v : voucherRows(tvr)) {
            xb::dbGoTo(v);
            xb::fieldPut("VTYPE", Value::str(to));
        }
        xb::dbCommit();
        UN_LOCK();
    }
    return left;
}

void setFinalFlag(const std::vector<uint32_t>& records, bool clear) {
    // Voucher rows are recognised by the selected alias TRANS; anything else is treated as a bill
    // header table whose series field is BTI.
    const bool vouchers = xb::upper(xb::aliasName()) == "TRANS";
    const std::string series = vouchers ? "VTYPE" : "BTI";
    // An empty text removes the flag, and "Y" sets it.
    const Value flag = Value::str(clear ? "" : "Y");
    for (uint32_t r : records) {
        xb::dbGoTo(r);
        if (xb::eof() || xb::deleted()) continue;
        const std::string number = vouchers ? xb::alltrim(MAKESTR(fnum("VNO"), 10, 0)) : xb::alltrim(ftext("BNK"));
        WARN(23, "Replacing finalisation flag! Please do not interrupt " + xb::alltrim(ftext(series)) + "-" + number);
        // A bill is one record, locked and committed on its own.
        if (!vouchers) {
            RECLOCK();
            xb::fieldPut("O_FLG", flag);
            xb::dbCommit();
            UN_LOCK();
            continue;
        }
        // Every row of the voucher carries the flag.
        for (uint32_t v : voucherRows(ftext("TVR"))) {
            xb::dbGoTo(v);
            RECLOCK();
            xb::fieldPut("O_FLG", flag);
            xb::dbCommit();
            UN_LOCK();
        }
    }
}

void FINAL(const std::string& target) {
    // Non-administrators are stopped before any table is touched.
    if (const std::string why = finaliseRefusal(); !why.empty()) {
        BWARN(23, why);
        return;
    }
    // The list it is called from: purchase bills, vouchers, else sales bills.
    std::string alias = xb::upper(xb::aliasName());
    // Any other list counts as sales bills.
    if (alias != "PBTEMP" && alias != "TRANS") alias = "BTEMP";
    areas::Keep keep;
    if (!keep.select(alias) || !openVcash2()) return;
    // The table is selected again, since opening VCASH2 may change the current area.
    keep.select(alias);
    const bool vouchers = alias == "TRANS";
    // The list's own selection stays; vouchers are offered once, by their first row.
    const std::string listFilter = xb::dbFilter();
    if (vouchers) {
        // Each voucher is offered once, by its first row only (TVR beginning with "T" and ENT
        // "001"), and this condition is added to the list's own filter.
        const std::string first = "LEFT(TVR,1)==\"T\" .and. ENT==\"001\"";
        xb::dbSetFilter(listFilter.empty() ? first : "(" + listFilter + ") .and. " + first);
    }
    const std::string screen = xb::saveScreen();
    xb::dbGoTop();
    WindCall w;
    w.fl = vouchers ? "Z" : (alias == "PBTEMP" ? "Y" : "X");
    WIND(w);
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
    keep.select(alias);
    std::vector<uint32_t> picked;
    if (w.k != xb::K_ESC) {
        // Records marked in the picker come from VCASH2, whose NU field holds their record
        // numbers.
        if (!w.alll) {
            areas::Keep marks;
            if (marks.select("VCASH2"))
                for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                    if (!xb::deleted() && fnum("NU") > 0) picked.push_back(uint32_t(fnum("NU")));
        }
        // Choosing all, or marking nothing, takes every undeleted record visible under the filter.
        if (w.alll || picked.empty())
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                if (!xb::deleted()) picked.push_back(xb::recNo());
    }
    // The voucher list's own filter is restored on every path that reaches here, Esc included.
    if (vouchers) listFilter.empty() ? void(xb::dbClearFilter()) : void(xb::dbSetFilter(listFilter));
    if (w.k == xb::K_ESC || picked.empty()) return;
    // With a target series, the vouchers are moved instead of flagged, and each refusal is shown
    // in turn.
    if (vouchers && !xb::alltrim(target).empty()) {
        for (const std::string& why : moveVouchers(picked, target)) BWARN(23, why);
        WARN(23, "");
        return;
    }
    // Y removes the flag; any other key sets it.
    const bool clear = xb::upper(BWARN(23, "Press Any key to finalise,<Y> to remove finalization flag")) == "Y";
    setFinalFlag(picked, clear);
    WARN(23, "");
}

namespace {

// NARA1(mode, key, @text): "1" writes the text, "0" reads it into the slot; a receiving text
// longer than 10 characters keeps its length.
Value nara1Proc(xb::Args& a) {
    const std::string mode = a.text(0), key = a.text(1);
    // Mode "1" stores the text; any other mode reads it.
    if (mode == "1") {
        writeLongText(key, a.text(2));
        return Value::logic(true);
    }
    std::string t = readLongText(key);
    const size_t was = a.text(2).size();
    // Example: a receiving slot of 30 characters gets the read text padded to 30, while a slot of
    // 10 or fewer gets it at its own length.
    if (was > 10) t = xb::padr(t, was);
    a[2] = Value::str(t);
    return Value::logic(true);
}

// Shared between fieldKeyProc and askWithKey through a function-local static.
bool& fieldKeyPressed() {
    static bool pressed = false;
    return pressed;
}

// The key bound by askTextWithKey: noted, and the field ends as Enter ends it.
Value fieldKeyProc(xb::Args&) {
    fieldKeyPressed() = true;
    // Pushing Enter makes the field end normally, keeping what was typed.
    xb::keyPut(xb::K_ENTER);
    return Value();
}

const xb::ProcDef kBillUtilProcDefs[] = {
    {"NARA1", nara1Proc, xb::PROC_NOT_FROM_TEXT},
    {"FIELDKEY", fieldKeyProc, xb::PROC_NOT_FROM_TEXT},
    {"FINAL", [](xb::Args& a) { return FINAL(a.text(0)), Value(); }, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

bool askWithKey(int key, bool& pressed, const std::function<bool()>& ask) {
    // The flag is reset first so that a press left over from an earlier question is not reported.
    fieldKeyPressed() = false;
    const Value was = xb::setKey(key, Value::str("FIELDKEY"));
    const bool ok = ask();
    // The key's previous binding is put back whatever ask returned.
    xb::setKey(key, was);
    pressed = fieldKeyPressed();
    fieldKeyPressed() = false;
    return ok;
}

bool askTextWithKey(int row, std::string_view label, std::string_view help, std::string& text, int width, bool& back,
                    int key, const std::function<void(std::string&)>& onKey) {
    for (;;) {
        bool pressed = false;
        // Each press of the key runs onKey on the text and asks again from the result; the loop
        // ends only when the field ends some other way, returning that answer.
        const bool ok = askWithKey(key, pressed, [&] { return kit::askText(row, label, help, text, width, back); });
        if (!pressed) return ok;
        onKey(text);
    }
}

std::function<void(std::string&)> codeBookListKey(std::string title, std::string kind) {
    return [title = std::move(title), kind = std::move(kind)](std::string& text) {
        // The whole screen is saved because the list draws over it.
        const std::string under = xb::saveScreen(0, 0, xb::kRows - 1, xb::kCols - 1);
        std::string code = xb::upper(xb::alltrim(text));
        bool esc = false, back = false;
        // The list opens at the first letter of the code typed.
        F1(title, "<ESC>=Exit", kind, code, esc, back, xb::left(code, 1));
        xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, under);
        // Esc or back from the list leaves the text as it was.
        if (!esc && !back) text = code;
    };
}

const xb::ProcTable kBillUtilProcs = kBillUtilProcDefs;

}  // namespace kx
