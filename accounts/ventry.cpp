// Voucher entry: saving and cancelling a voucher, the narration number and the Alt-key phrases.
#include "accounts/ventry.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "accounts/adjust.h"
#include "accounts/books_util.h"
#include "accounts/procs.h"
#include "accounts/vouchers.h"
#include "billing/spotpay.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/formulas_areas.h"
#include "core/locking.h"
#include "core/runstate_main.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/value/strings.h"
#include "ui/ui.h"

namespace kx {

namespace {

using books::put;
using xb::Value;

// The bills the voucher's settlement rows name, as kind letter + key joined by ",".
std::string billsOf(const std::string& key) {
    // The list is empty when BPAID cannot be selected. Otherwise the seek lands on the first row
    // for the key and the loop stops at the first row with another TVR. Only kinds A and B are
    // kept, each followed by a comma; for example, rows A/123, C/9 and B/45 give "A123,B45,".
    areas::Keep keep;
    if (!keep.select("BPAID")) return {};
    SETORDER("TVR");
    std::string list;
    for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("TVR") == key; xb::dbSkip(1)) {
        const std::string code = ftext("BILLCODE");
        if (code == "A" || code == "B") list += code + ftext("BBN") + ",";
    }
    return list;
}

}  // namespace

// A new voucher goes straight to TTRANS with XCW "n". An edited one pads its key to 8 and adds its
// current bills to AA_BBN before RTRANS(key, false) is called. It then sets XCW "O", puts the
// padded key back into STVR and runs TTRANS.
void saveVoucher(bool edit) {
    if (!edit) {
        put(rs::XCW, Value::str("n"));
        TTRANS();
        // The hundi due dates are written once the voucher and its key exist.
        storeDueDates(rs::STVR.text());
        return;
    }
    const std::string key = xb::padr(rs::STVR.text(), 8);
    // The bills the voucher settled before are recomputed with the ones it settles now.
    const std::string before = xb::alltrim(rs::AA_BBN.text());
    put(rs::AA_BBN, Value::str(before + billsOf(key)));
    RTRANS(key, false);
    put(rs::XCW, Value::str("O"));
    put(rs::STVR, Value::str(key));
    TTRANS();
    storeDueDates(rs::STVR.text());
}

// The first buffer that cannot be emptied is named in the warning and stops the rest. Later steps,
// including the index, are then not reached.
bool emptyVoucherBuffers() {
    for (const char* t : {"trans2", "tbpaid", "tbpaid2"})
        if (!emptyBuffer(t)) {
            BWARN(23, std::string("Unable to open ") + t);
            return false;
        }
    if (!openDueDateBuffer()) return false;
    // The window finds the line's rows by line, kind and bill: the index stays the controlling
    // order of the buffer after this returns.
    const int caller = xb::currentArea();
    if (!areas::select("TBPAID")) return false;
    // The old indexes are cleared first, so the new key becomes the only open order.
    xb::dbClearIndex();
    const bool made = xb::dbCreateIndex(folders::ydi() + "\\tbpaidk", "ENT+BILLCODE+BBN");
    // The caller's work area is restored whether or not the index was made.
    xb::dbSelectArea(caller);
    return made;
}

// The list is empty when MASTER cannot be ordered by MCE.
std::vector<std::pair<std::string, std::string>> chequeHeads() {
    areas::Keep keep;
    std::vector<std::pair<std::string, std::string>> out;
    if (!books::selectOrder(keep, "MASTER", "MCE")) return out;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) {
        const std::string code = ftext("MCE");
        const char first = code.empty() ? ' ' : code[0];
        // A code starting with E always qualifies. Any other code needs GP1 equal to "1" and a
        // first letter other than G, 0 or T. An empty code counts as a blank first letter, so only
        // GP1 can admit it.
        if (first == 'E' || (ftextTrim("GP1") == "1" && first != 'G' && first != '0' && first != 'T'))
            out.emplace_back(code, xb::rtrim(ftext("MNE")));
    }
    return out;
}

namespace {

using Fields = std::vector<std::pair<std::string, Value>>;

Fields readFields() {
    Fields f;
    // Field numbers run from 1, so each pair keeps the buffer's own field order.
    for (int i = 1; i <= xb::fieldCount(); ++i) f.emplace_back(xb::fieldName(i), xb::fieldGet(i));
    return f;
}

// The rows of a buffer in record order, with their record numbers.
std::vector<std::pair<uint32_t, Fields>> bufferRows(const char* alias) {
    areas::Keep keep;
    std::vector<std::pair<uint32_t, Fields>> out;
    if (!keep.select(alias)) return out;
    // Order 0 walks in record number order, and deleted rows are skipped.
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
        if (!xb::deleted()) out.emplace_back(xb::recNo(), readFields());
    return out;
}

// The stored name is upper-cased before comparing, so the name asked for must be given in
// capitals. A missing field gives an empty Value.
Value fieldOf(const Fields& f, std::string_view name) {
    for (const auto& [n, v] : f)
        if (xb::upper(n) == name) return v;
    return Value();
}

// Appends a row to the buffer under alias with the fields, then the changes over them.
uint32_t appendRow(const char* alias, const Fields& f, const Fields& changes) {
    areas::Keep keep;
    keep.select(alias);
    xb::dbAppend();
    // The changes are written after the copied fields, so they win on shared names. Names the
    // buffer lacks are skipped.
    for (const Fields* list : {&f, &changes})
        for (const auto& [n, v] : *list)
            if (xb::fieldPos(n) > 0) xb::fieldPut(n, v);
    const uint32_t rec = xb::recNo();
    xb::dbCommit();
    return rec;
}

}  // namespace

// All four buffers are read into memory first, because each pass empties them to build one voucher
// per line. If emptying fails, the loop stops and the keys made so far are returned.
std::vector<std::string> postCheques(std::string_view bankHeadArg) {
    const std::string bankHead = books::key5(bankHeadArg);
    const auto lines = bufferRows("TRANS2");
    const auto paid = bufferRows("TBPAID");
    const auto shares = bufferRows("TBPAID2");
    const auto dueDates = bufferRows(kDueDateBuffer);
    const DiscountHeads heads = discountHeads();
    std::vector<std::string> keys;
    double number = 0;
    for (const auto& [rec, line] : lines) {
        const std::string hid = fieldOf(line, "HID").s();
        if (hid == "Y" || hid == "S" || hid == "I") continue;  // made again with the line
        if (!emptyVoucherBuffers()) break;
        const std::string ent = fieldOf(line, "ENT").s();
        const std::string text = fieldOf(line, "DES").isStr() ? fieldOf(line, "DES").s() : std::string();
        // The line is copied as entry 001 with a blank voucher key. The bank row follows as 002,
        // carrying the line's description and IRATE 2.
        const uint32_t at = appendRow("TRANS2", line, {{"TVR", Value::str("")}, {"ENT", Value::str("001")}});
        const uint32_t bank = appendRow("TRANS2", {},
                                        {{"ENT", Value::str("002")},
                                         {"TCE", Value::str(bankHead)},
                                         {"DES", Value::str(text)},
                                         {"IRATE", Value::num(2)},
                                         {"HID", Value::str(" ")}});
        refreshGeneratedLines(at, heads, deductionHeadOf(fieldOf(line, "TCE").s()));
        {
            // The bank head takes what the line and the lines made from it come to.
            areas::Keep keep;
            keep.select("TRANS2");
            xb::dbSetOrder(0);
            double sum = 0;
            // Every row except the bank row is summed, including rows made by
            // refreshGeneratedLines. For example, a line of 1000 and a made row of -50 sum to 950,
            // so the bank gets -950.
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
                if (xb::recNo() != bank) sum += fnum("TAT");
            xb::dbGoTo(bank);
            xb::fieldPut("TAT", Value::num(areas::round(-sum, 2)));
            xb::dbCommit();
        }
        for (const auto& [r, row] : paid)
            if (fieldOf(row, "ENT").s() == ent) appendRow("TBPAID", row, {{"ENT", Value::str("001")}});
        for (const auto& [r, row] : shares)
            if (fieldOf(row, "BTOT1").isNum() && fieldOf(row, "BTOT1").n() == double(rec))
                appendRow("TBPAID2", row, {{"BTOT1", Value::num(at)}});
        const std::string serial = dueDateLineKey(int(fieldOf(line, "IRATE").n()));
        for (const auto& [r, row] : dueDates)
            if (fieldOf(row, "TVRN").s() == serial) appendRow(kDueDateBuffer, row, {});
        // The first voucher is saved with number 0. Each later one takes the number left after the
        // previous save plus one.
        put(rs::MVNO, Value::num(number));
        saveVoucher(false);
        keys.push_back(rs::STVR.text());
        number = rs::MVNO.number() + 1;
    }
    // This leaves the buffers empty after the last voucher, or after a failed pass.
    emptyVoucherBuffers();
    return keys;
}

void cancelVoucher(std::string_view key) {
    // RTRANS takes the key padded to 8, while dropDueDates takes it as given.
    RTRANS(xb::padr(key, 8), true);
    dropDueDates(key);
}

std::string INCR_NO(std::string_view narrationArg) {
    // Trailing spaces are ignored, but the narration is returned exactly as given when it does not
    // end in digits then a full stop.
    const std::string text = xb::rtrim(narrationArg);
    if (text.size() < 2 || text.back() != '.') return std::string(narrationArg);
    size_t end = text.size() - 1, start = end;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1]))) --start;
    if (start == end) return std::string(narrationArg);
    std::string digits = text.substr(start, end - start);
    // Raised by one, keeping its width when it has leading zeros.
    int carry = 1;
    // The carry runs from the last digit leftward. For example, "0099" becomes "0100" and "99"
    // becomes "100" through the inserted 1.
    for (size_t i = digits.size(); i-- > 0 && carry;) {
        const int d = digits[i] - '0' + carry;
        digits[i] = char('0' + d % 10);
        carry = d / 10;
    }
    if (carry) digits.insert(digits.begin(), '1');
    std::string out = text.substr(0, start) + digits;
    // The text is cut to 39 characters before the full stop is added back, so the result is at
    // most 40 long.
    if (out.size() > 39) out.resize(39);
    return out + ".";
}

namespace {
// The phrase keys: Alt and these letters and digits, in keyboard order, with their key codes (the
// keyboard's scan codes + 256).
constexpr char kPhraseLetters[] = "QWERTYUIOPASFGHJKLZXVBNM1234567890";
// Both arrays hold 34 entries and pair by position. kPhraseLetters has one more element for its
// terminator, so the loops size by kPhraseKeys.
constexpr int kPhraseKeys[] = {272, 273, 274, 275, 276, 277, 278, 279, 280, 281, 286, 287, 289, 290, 291, 292, 293,
                               294, 300, 301, 303, 304, 305, 306, 376, 377, 378, 379, 380, 381, 382, 383, 384, 385};
}  // namespace

// A matching key gives the kind followed by its letter, so 272 with kind "V" gives "VQ". Any other
// key gives a single space.
std::string altKeyCode(int key, std::string_view kind) {
    for (size_t i = 0; i < std::size(kPhraseKeys); ++i)
        if (kPhraseKeys[i] == key) return std::string(kind) + kPhraseLetters[i];
    return " ";
}

void bindPhraseKeys(bool on) {
    // Turning off sets each key back to an empty Value instead of ALTKEY1.
    for (int k : kPhraseKeys) xb::setKey(k, on ? Value::str("ALTKEY1") : Value());
}

// A selects the add right and C the change right; every other action is checked against the delete
// right.
std::string voucherRefusal(char action, std::string_view dateArg, std::string_view lockFlag) {
    const xb::Var& right = action == 'A' ? rs::Z_ADD : action == 'C' ? rs::Z_CHG : rs::Z_DEL;
    const std::string date = xb::alltrim(dateArg);
    const std::string from = xb::alltrim(rs::Z_DATE1.text()), to = xb::alltrim(rs::Z_DATE2.text());
    // Dates are compared as text, so the range holds only where text order is date order. An empty
    // bound leaves that side open. A locked voucher also needs Z_STK set to "Y".
    const bool allowed = xb::alltrim(right.text()) == "Y" && (from.empty() || date >= from) &&
                         (to.empty() || date <= to) &&
                         (xb::alltrim(lockFlag) != "Y" || xb::alltrim(rs::Z_STK.text()) == "Y");
    // An empty string means the action is permitted.
    return allowed ? std::string() : "Un-authorised handling";
}

std::string seriesRefusal(std::string_view series) {
    const std::string allowed = xb::alltrim(rs::Z_VOU.text());
    const std::string s = xb::alltrim(series);
    // A series must be one character. With no allowed list set, any single character passes;
    // otherwise it must occur in Z_VOU.
    if (allowed.empty()) return s.size() == 1 ? std::string() : "Voucher series not allowed";
    return s.size() == 1 && allowed.find(s) != std::string::npos ? std::string() : "Voucher series not allowed";
}

namespace {

Value incrNoProc(xb::Args& a) {
    // The result is written back into the first argument as well as returned.
    a[0] = Value::str(INCR_NO(a.text(0)));
    return a[0];
}

// ALTKEY(mode, @code, kind): "0" binds the phrase keys, "1" unbinds them, "2" puts the code-book
// key of the last key into code.
Value altkeyProc(xb::Args& a) {
    const std::string mode = xb::alltrim(a.text(0));
    if (mode == "0" || mode == "1") {
        bindPhraseKeys(mode == "0");
        return Value();
    }
    if (mode == "2") a[1] = Value::str(altKeyCode(xb::lastKey(), a.text(2)));
    // Any other mode changes nothing and returns the code argument if one was passed.
    return a.has(1) ? a[1] : Value();
}

Value ktprg1Proc(xb::Args&) {
    KTPRG1();
    return Value();
}

// DISCHEAD(@rate receipts, @discount receipts, @rate payments, @discount payments)
Value discheadProc(xb::Args& a) {
    // DISCHEAD runs before the heads are read, and the four results are written into the
    // by-reference arguments.
    DISCHEAD();
    const DiscountHeads h = discountHeads();
    a[0] = Value::str(h.rateReceipts);
    a[1] = Value::str(h.discReceipts);
    a[2] = Value::str(h.ratePayments);
    a[3] = Value::str(h.discPayments);
    return Value();
}

// INCR_NO is the only entry registered without PROC_NOT_FROM_TEXT.
const xb::ProcDef kVoucherEntryProcDefs[] = {
    {"INCR_NO", incrNoProc},
    {"DISCHEAD", discheadProc, xb::PROC_NOT_FROM_TEXT},
    {"ALTKEY", altkeyProc, xb::PROC_NOT_FROM_TEXT},
    {"KTPRG1", ktprg1Proc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kVoucherEntryProcs = kVoucherEntryProcDefs;

}  // namespace kx
