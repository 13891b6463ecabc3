/*
 * Builds the two bottom-charge heads of a GST tax account: a code-book row in SYSFIRM, kind +
 * letter, for sales ("3") and for purchase ("2"), and a settings row "aaaa"/"bbbb" + letter in
 * CUSTOMER holding the texts from gstHeadCA4, CA5 and CA6. gstHeadLettersRefusal answers early
 * without locking. writeGstHeadRows then takes the letters again under the SYSFIRM table lock,
 * writes both tables and releases that lock last.
 */
#include "masters/gsttax.h"

#include "core/fields.h"
#include "core/locking.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"

namespace kx {

namespace {

using xb::Value;

// Searches the current area by its first index; a deleted row, or one whose trimmed VN differs
// from key, counts as absent, so its letter is free.
bool liveRow(const std::string& key) {
    xb::dbSetOrder(1);
    return xb::dbSeek(Value::str(key), 0) && !xb::deleted() && xb::rtrim(ftext("VN")) == key;
}

// Seeks the row of key in keyField and stands on it locked, appending it when missing. The
// caller holds the table lock or the row is taken under its own record lock.
void standOnRow(const std::string& key, const char* keyField, bool tableLocked) {
    // When the seek lands on a deleted row, that row is not reused: a new row is appended with the
    // key.
    xb::dbSetOrder(1);
    if (xb::dbSeek(Value::str(key), 0) && !xb::deleted()) {
        if (!tableLocked) RECLOCK();
        return;
    }
    ADDREC();
    xb::fieldPut(keyField, Value::str(key));
}

std::string letterOf(std::string_view letters, size_t i) {
    // A blank or missing position gives "", so letters "" and "  " both mean none taken yet.
    return letters.size() > i && letters[i] != ' ' ? std::string(1, letters[i]) : std::string();
}

const char* noLetter(char side) {
    return side == '3' ? "GST Tax phrase not available for sales" : "GST Tax phrase not available for purchase";
}

}  // namespace

std::string gstHeadCA4(const GstTaxHead& h, char side) {
    const bool sales = side == '3';
    const std::string& m = h.method;
    // GST group "5" gives '9' whatever the method; otherwise method "3"→'2', "4"→'3', "1"→'4', and
    // any other method (for example "0") gives '8'.
    const char basis = h.gstGroup == "5" ? '9' : m == "3" ? '2' : m == "4" ? '3' : m == "1" ? '4' : '8';
    return xb::padr(h.code, 5) + xb::strNum(h.rate, 10, 4) + (m == "2" ? "0" : "1") + (sales ? "0" : "2") +
           std::string(1, basis) + "N" + "    0.000000030" + (sales ? "0" : "1");
}

std::string gstHeadCA5(const GstTaxHead& h) {
    return "     0zN20160401 11N0" + xb::strNum(h.abatement, 10, 4) + "0 " + "00";
}

std::string gstHeadCA6() { return std::string(30, ' ') + "00"; }

std::string freeChargeLetter(char kind, std::string_view except) {
    areas::Keep keep;
    if (!keep.select("SYSFIRM")) return {};
    xb::dbClearFilter();
    // The first letter with no live row wins; with "3A" and "3B" live, kind '3' gives "C".
    for (char c = 'A'; c <= 'Z'; ++c) {
        if (except.find(c) != std::string_view::npos) continue;
        if (!liveRow(std::string(1, kind) + c)) return std::string(1, c);
    }
    return {};
}

std::string gstHeadLettersRefusal(const GstTaxHead& h) {
    if (letterOf(h.letters, 0).empty() && freeChargeLetter('3').empty()) return noLetter('3');
    if (letterOf(h.letters, 1).empty() && freeChargeLetter('2').empty()) return noLetter('2');
    return {};
}

std::string writeGstHeadRows(GstTaxHead& h) {
    areas::Keep keep;
    if (!keep.select("SYSFIRM") || !keep.keepAlias("CUSTOMER")) return "Code book is not open";
    xb::dbClearFilter();
    // The lock is taken on SYSFIRM, which keep.select made current, and is held through the writes
    // to both tables until the final UN_LOCK.
    FILELOCK();
    // The letters are taken again now that no other node can take one.
    std::string sales = letterOf(h.letters, 0), purchase = letterOf(h.letters, 1);
    if (sales.empty()) sales = freeChargeLetter('3');
    if (purchase.empty()) purchase = freeChargeLetter('2');
    xb::dbSelectArea("SYSFIRM");
    // When both letters are missing, the sales refusal is the one returned.
    if (sales.empty() || purchase.empty()) {
        UN_LOCK();
        return noLetter(sales.empty() ? '3' : '2');
    }
    for (const auto& [side, letter] : {std::pair{'3', sales}, std::pair{'2', purchase}}) {
        // The table lock already covers these rows, so no record lock is taken.
        standOnRow(std::string(1, side) + letter, "VN", true);
        xb::fieldPut("VV", Value::str(h.name));
        xb::fieldPut("MCN2", Value::str(h.brief));
        xb::fieldPut("MCN10", Value::str("N"));
        xb::fieldPut("CH1", Value::str(h.gstGroup));
    }
    xb::dbCommit();
    xb::dbSelectArea("CUSTOMER");
    xb::dbClearFilter();
    for (const auto& [side, letter] : {std::pair{'3', sales}, std::pair{'2', purchase}}) {
        // Each customer row is locked on its own, then committed and unlocked before the other
        // side's row.
        standOnRow((side == '3' ? "aaaa" : "bbbb") + letter, "CCC", false);
        xb::fieldPut("CA4", Value::str(gstHeadCA4(h, side)));
        xb::fieldPut("CA5", Value::str(gstHeadCA5(h)));
        xb::fieldPut("CA6", Value::str(gstHeadCA6()));
        xb::fieldPut("CHGHEAD", Value::str(h.code));
        xb::fieldPut("GRPCODE", Value::str("v0"));
        xb::fieldPut("OTHRCODE", Value::str("vz"));
        xb::fieldPut("ADJHEAD", Value::str(side == '3' ? "30" : "20"));
        xb::dbCommit();
        UN_LOCK();
    }
    xb::dbSelectArea("SYSFIRM");
    UN_LOCK();
    // Example: letters "B " keep B for sales and take the first free purchase letter, say A,
    // giving "BA".
    h.letters = sales + purchase;
    return {};
}

}  // namespace kx
