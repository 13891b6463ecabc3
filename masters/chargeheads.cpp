// Charge heads: their settings, their entry screen with the change of saved bills and the
// conversion of a head into another letter, and the builders of a bill's bottom rows.
#include "masters/chargeheads.h"

#include <cstdlib>
#include <vector>

#include "core/copies.h"
#include "core/exit.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "masters/areas_kit.h"
#include "masters/codebook.h"
#include "masters/procs.h"
#include "masters/recordsave.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/procs.h"
#include "ui/pickers.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

// --- sides and settings ---------------------------------------------------------------------------

ChargeSide chargeSideOfKind(char kind) {
    // Any kind other than '2' or 'w' falls to the '3' side, so an unknown or blank kind reads and
    // writes the '3' side's settings and group rows.
    if (kind == '2') return {'2', "bbbbbbbb", "bbbb", 'm'};
    if (kind == 'w') return {'w', "cccccccc", "cccc", 'n'};
    return {'3', "aaaaaaaa", "aaaa", 'h'};
}

// Only the first character of the prefix decides the side: 'x' or 'b' gives the '2' side, 'z' the
// 'w' side, and anything else, an empty prefix included, the '3' side. For example "b01" maps to
// kind '2' and "s" to kind '3'.
ChargeSide chargeSideOfPrefix(std::string_view cch) {
    const char c = cch.empty() ? ' ' : cch[0];
    if (c == 'x' || c == 'b') return chargeSideOfKind('2');
    if (c == 'z') return chargeSideOfKind('w');
    return chargeSideOfKind('3');
}

namespace {

// Reading past the end gives dflt instead of throwing, so a packed settings string that is shorter
// than expected reads as blank (or defaulted) flags.
char at(const std::string& s, size_t pos, char dflt = ' ') { return pos < s.size() ? s[pos] : dflt; }
// The result is always exactly n characters: a short tail is padded and a start past the end gives
// n blanks. For example piece("AB", 0, 5) is "AB   " and piece("AB", 9, 3) is "   ".
std::string piece(const std::string& s, size_t pos, size_t n) {
    return pos < s.size() ? xb::padr(s.substr(pos, n), long(n)) : std::string(n, ' ');
}
// strtod skips the leading blanks and reads an all-blank piece as 0, so a missing rate or
// percentage unpacks as zero.
double number(const std::string& s, size_t pos, size_t n) { return std::strtod(piece(s, pos, n).c_str(), nullptr); }
std::string one(char c) { return std::string(1, c); }
// A flag that reads "0" when blank.
char flag(char c) { return c == ' ' || c == 0 ? '0' : c; }

}  // namespace

// Packs the first settings string at fixed offsets: account 0-4, rate 5-14 (four decimals for unit
// '1', two otherwise), then one character each for unit, status, base and declaration at 15-18,
// lessPct at 19-28, and gst to costing at 29-34. These offsets are exactly the ones unpack reads
// back, so any change here must be made in both places.
std::string ChargeHead::ca4() const {
    return xb::padr(account, 5) + xb::strNum(rate, 10, unit == '1' ? 4 : 2) + one(unit) + one(status) + one(base) +
           one(declaration) + xb::strNum(lessPct, 10, 4) + one(gst) + one(freeQty) + one(chargeable) + one(nature) +
           one(rounding) + one(costing);
}

// Packs the second settings string: correction 0-4, printed 5, other 6, cumDisplay 7, showDate
// 8-15, columnSerial right-aligned in 16-17, items 18, cumulative 19, less 20, initial 21-30, then
// adjustedIn, voucherSeries, groupType and adjustingHead at 31-34. These match unpack's offsets.
std::string ChargeHead::ca5() const {
    return xb::padr(correction, 5) + one(printed) + one(other) + one(cumDisplay) + xb::padr(showDate, 8) +
           xb::padl(xb::alltrim(columnSerial), 2) + one(items) + one(cumulative) + one(less) +
           xb::strNum(initial, 10, 2) + one(adjustedIn) + one(voucherSeries) + one(groupType) + one(adjustingHead);
}

// The formula takes 30 columns, so excisable lands at offset 30 and vatGroup at 31, where unpack
// looks for them.
std::string ChargeHead::ca6() const { return xb::padr(formula, 30) + one(excisable) + one(vatGroup); }

// With base '3' (another head) the code is kind plus other, which is the code-book key of a head
// on the same side. Any other base prefixes 'v', the same prefix the group-type rows use. For
// example, kind '3' with other 'B' gives "3B" when base is '3' and "vB" when base is '6'.
std::string ChargeHead::otherCode() const { return base == '3' ? one(kind) + one(other) : "v" + one(other); }

// Inverts ca4, ca5 and ca6. Fields read through flag turn a blank or missing character into '0'.
// declaration, gst, costing, voucherSeries, adjustingHead and vatGroup are read raw and keep a
// blank.
void ChargeHead::unpack(const std::string& a4, const std::string& a5, const std::string& a6) {
    account = piece(a4, 0, 5);
    rate = number(a4, 5, 10);
    unit = flag(at(a4, 15));
    status = flag(at(a4, 16));
    base = flag(at(a4, 17));
    declaration = at(a4, 18);
    lessPct = number(a4, 19, 10);
    gst = at(a4, 29);
    freeQty = flag(at(a4, 30));
    chargeable = flag(at(a4, 31));
    nature = flag(at(a4, 32));
    rounding = flag(at(a4, 33));
    costing = at(a4, 34);
    correction = piece(a5, 0, 5);
    printed = flag(at(a5, 5));
    // A blank or missing other character both become 'z', the value the screen stores when no
    // other head is asked for.
    other = at(a5, 6, 'z') == ' ' ? 'z' : at(a5, 6, 'z');
    // The 'N' default applies only when the string is too short; a stored blank stays a blank.
    cumDisplay = at(a5, 7, 'N');
    showDate = piece(a5, 8, 8);
    columnSerial = piece(a5, 16, 2);
    items = flag(at(a5, 18));
    cumulative = at(a5, 19, 'N');
    less = flag(at(a5, 20));
    initial = number(a5, 21, 10);
    adjustedIn = flag(at(a5, 31));
    voucherSeries = at(a5, 32);
    groupType = flag(at(a5, 33));
    adjustingHead = at(a5, 34);
    // Trailing blanks are trimmed, so a head without a formula unpacks with an empty formula.
    formula = xb::rtrim(piece(a6, 0, 30));
    excisable = flag(at(a6, 30));
    vatGroup = at(a6, 31);
}

namespace {

// The side's settings prefix plus the head letter is the CCC key of the head's row in customer.
// readChargeHead, storeChargeHead and convertChargeHead all build it this way.
std::string settingsKey(const ChargeSide& s, char letter) { return std::string(s.settings) + letter; }

// Stands on the settings row of key in customer (order 1, CCC); false when missing.
bool seekSettings(const std::string& key) {
    // The order is set on every call because callers may have left another order in control.
    xb::dbSetOrder(1);
    return xb::dbSeek(Value::str(key), 0);
}

}  // namespace

// A head lives in two rows, and either may be missing. The code-book row in sysfirm, keyed kind +
// letter, sets found and gives the names and sequence. The settings row in customer sets settled
// and gives the packed settings. A deleted row counts as missing, and a missing row leaves the
// fields it would have filled untouched.
ChargeHead readChargeHead(char kind, char letter) {
    ChargeHead h;
    h.kind = kind;
    h.letter = letter;
    const ChargeSide side = chargeSideOfKind(kind);
    areas::Keep keep;
    if (keep.select("sysfirm")) {
        keep.keep(xb::currentArea());
        xb::dbSetOrder(1);
        if (xb::dbSeek(Value::str(one(kind) + letter), 0) && !xb::deleted()) {
            h.found = true;
            h.name = ftextRtrim("VV");
            h.brief = ftextRtrim("MCN2");
            // A blank CH2 reads as "A", so a head with no stored add/less flag comes back as "A".
            h.addLessFlag = ftext("CH2") == " " ? "A" : ftext("CH2");
            h.cumFlag = ftextRtrim("MCN10");
            // An empty MCN10 reads as "N".
            if (h.cumFlag.empty()) h.cumFlag = "N";
            h.accountType = ftext("CH4");
            h.expenseGroups = ftextRtrim("MCN9");
            h.seq = fnum("SEQ");
            h.column = fnum("CHA");
        }
    }
    if (keep.select("customer")) {
        keep.keep(xb::currentArea());
        if (seekSettings(settingsKey(side, letter)) && !xb::deleted()) {
            h.settled = true;
            // The three packed strings go to unpack whole; all splitting into fields happens
            // there.
            h.unpack(ftext("CA4"), ftext("CA5"), ftext("CA6"));
        }
    }
    return h;
}

namespace {

// The code-book fields, mirroring what readChargeHead reads from sysfirm, so storing and reading
// round-trip.
FieldValues codeBookValues(const ChargeHead& h) {
    return {{"VV", Value::str(h.name)},
            {"CH2", Value::str(h.addLessFlag)},
            {"MCN10", Value::str(h.cumFlag)},
            {"MCN2", Value::str(h.brief)},
            {"CHA", Value::num(h.column)},
            {"CH4", Value::str(h.accountType)},
            {"MCN9", Value::str(h.expenseGroups)},
            {"SEQ", Value::num(h.seq)}};
}

// Besides the three packed strings, the settings row carries some values in fields of their own:
// the account, the group-type code 'v' + groupType, the other head's code and the adjusting head's
// code kind + adjustingHead.
FieldValues settingsValues(const ChargeHead& h) {
    return {{"CA4", Value::str(h.ca4())},
            {"CA5", Value::str(h.ca5())},
            {"CA6", Value::str(h.ca6())},
            {"CHGHEAD", Value::str(h.account)},
            {"GRPCODE", Value::str("v" + one(h.groupType))},
            {"OTHRCODE", Value::str(h.otherCode())},
            {"ADJHEAD", Value::str(one(h.kind) + one(h.adjustingHead))}};
}

}  // namespace

// The settings flags a bill's bottom row carries. rewriteSavedRows uses this for saved rows and
// putHeadFlags for new ones, so both kinds of row get the same field set. gst goes through flag,
// so a blank GST setting is written as '0'.
FieldValues headRowFields(const ChargeHead& h) {
    return {{"BVL", Value::str(one(h.base))},          {"LESS", Value::num(h.lessPct, 4)},
            {"AFORM", Value::str(one(h.declaration))}, {"ATAX", Value::str(one(flag(h.gst)))},
            {"FREX", Value::str(one(h.freeQty))},      {"CHARGX", Value::str(one(h.chargeable))},
            {"FEXCISE", Value::str(one(h.nature))},    {"FCORR", Value::str(h.correction)},
            {"FPRINT", Value::str(one(h.printed))},    {"EXRATE", Value::num(h.rate, 4)},
            {"EXMTH", Value::str(one(h.unit))},        {"SURC", Value::str(one(h.other))},
            {"XVOU", Value::str(one(h.adjustedIn))},   {"RO", Value::str(one(h.rounding))},
            {"ICOST", Value::str(one(h.costing))},     {"BGC0", Value::str(one(h.less))}};
}

namespace {

// Seeks key in the selected table (order 1) and stands on it locked, appending it when missing.
void lockOrAppend(const std::string& key, const char* keyField) {
    // On a found row the record is locked for the update. A missing row is added and gets its key
    // field written, so the later putFields lands on a row that the next seek of the same key
    // finds.
    xb::dbSetOrder(1);
    if (xb::dbSeek(Value::str(key), 0)) {
        RECLOCK();
    } else {
        ADDREC();
        xb::fieldPut(keyField, Value::str(key));
    }
}

}  // namespace

// Returns false, with the reason in why when why is given, if either table cannot be selected or
// fitRefusal refuses either row; nothing is written in that case. Otherwise it writes the
// code-book row and then the settings row, committing and unlocking each before the next.
bool storeChargeHead(const ChargeHead& h, std::string* why) {
    const ChargeSide side = chargeSideOfKind(h.kind);
    const FieldValues book = codeBookValues(h), settings = settingsValues(h);
    areas::Keep keep;
    if (!keep.select("sysfirm") || !keep.select("customer")) {
        if (why) *why = "Tables not open";
        return false;
    }
    // Both rows are checked before either is written.
    keep.select("sysfirm");
    keep.keep(xb::currentArea());
    // fitRefusal is run with sysfirm selected because the code-book values belong to its fields.
    std::string refusal = fitRefusal(book);
    keep.select("customer");
    keep.keep(xb::currentArea());
    // The settings row is checked only when the code-book row passed, so only the first refusal is
    // reported.
    if (refusal.empty()) refusal = fitRefusal(settings);
    if (!refusal.empty()) {
        if (why) *why = refusal;
        return false;
    }
    keep.select("sysfirm");
    // The code-book key is kind + letter and goes into VN; the settings row below is keyed through
    // CCC.
    lockOrAppend(one(h.kind) + h.letter, "VN");
    putFields(book);
    xb::dbCommit();
    xb::dbUnlock();
    keep.select("customer");
    lockOrAppend(settingsKey(side, h.letter), "CCC");
    putFields(settings);
    xb::dbCommit();
    xb::dbUnlock();
    // Group totals are shown from the date of the head that asks for them.
    if ((h.cumulative == 'G' || h.cumulative == 'g') && h.groupType > '0') {
        keep.select("sysfirm");
        xb::dbSetOrder(1);
        // The group-type row is the code-book row 'v' + groupType. When it is missing the date is
        // dropped without a message. The screen upper-cases its answer, so a lower-case 'g' can
        // only come from stored data.
        if (xb::dbSeek(Value::str("v" + one(h.groupType)), 0)) {
            RECLOCK();
            xb::fieldPut("CHB", Value::str(h.showDate));
            xb::dbCommit();
            xb::dbUnlock();
        }
    }
    return true;
}

namespace {

// The record numbers of the rows of the selected table whose field starts with value and for
// which keepRow is true, read before any is changed (a changed key does not move the walk): by
// the first order keyed on field from value on, else (no such order open) over every row.
template <class Keep>
std::vector<uint32_t> rowsFrom(const char* field, const std::string& value, Keep keepRow) {
    // The record numbers are gathered first and the rows are changed afterwards. A change to the
    // walked key therefore cannot move the walk onto other rows or make it skip any.
    std::vector<uint32_t> recs;
    auto inRange = [&] { return ftext(field).starts_with(value); };
    SETORDER(field);
    // The walk counts as keyed only when the key of the order now in control, upper-cased, begins
    // with the field name. For example, "BDC+BOA" counts as keyed for field "BDC".
    const bool keyed = xb::upper(xb::indexKey(0)).starts_with(field);
    // A keyed walk starts with a soft seek, which lands on the first key at or after value.
    if (keyed)
        xb::dbSeek(Value::str(value), 1);
    else
        xb::dbGoTop();
    // A keyed walk stops at the first row outside the prefix. An unkeyed walk reads to the end of
    // the table and filters each row on the next line.
    for (; !xb::eof() && (!keyed || inRange()); xb::dbSkip())
        if ((keyed || inRange()) && keepRow()) recs.push_back(xb::recNo());
    return recs;
}

// Group-membership rows share nara1 with saved bill rows. They are told apart by a BBN that begins
// with one of the three group prefixes that chargeSideOfKind hands out.
bool isGroupKey(const std::string& bbn) {
    return bbn.starts_with("aaaaaaaa") || bbn.starts_with("bbbbbbbb") || bbn.starts_with("cccccccc");
}

// The saved bottom rows of side letter + head in nara1 (order BDC + BOA), group rows left out.
std::vector<uint32_t> savedRows(char kind, char letter) {
    // A saved row belongs to the head when its BDC starts with kind + letter.
    return rowsFrom("BDC", one(kind) + letter, [] { return !isGroupKey(ftext("BBN")); });
}

}  // namespace

// Returns the number of rows rewritten, or 0 when nara1 cannot be selected. Each row is locked,
// written and unlocked on its own.
int rewriteSavedRows(const ChargeHead& h) {
    areas::Keep keep;
    if (!keep.select("nara1")) return 0;
    keep.keep(xb::currentArea());
    const std::vector<uint32_t> recs = savedRows(h.kind, h.letter);
    // A stored unit '6' is written to rows as '5', the same folding the screen uses for its unit
    // picker.
    const char unit = h.unit == '6' ? '5' : h.unit;
    for (uint32_t rec : recs) {
        xb::dbGoTo(rec);
        RECLOCK();
        WARN(23, "Transfering entry: " + ftext("BBN"));
        const std::string boa = xb::padr(ftext("BOA"), 12);
        // BOA is read as 12 characters: ten of amount, then status, then unit. The amount is kept,
        // and status and unit are replaced, except that a row whose unit is '0' keeps '0'. For
        // example, "     12.50" + "01" with status '0' and unit '6' becomes "     12.50" + "05".
        const char rowUnit = boa[11] == '0' ? '0' : unit;
        xb::fieldPut("BOA", Value::str(boa.substr(0, 10) + one(h.status) + one(rowUnit)));
        xb::fieldPut("BGC", Value::str(h.account));
        putFields(headRowFields(h));
        xb::fieldPut("SITEM", Value::str(one(h.items)));
        xb::dbCommit();
        xb::dbUnlock();
    }
    return int(recs.size());
}

namespace {

// Puts each record of recs locked through change, one at a time.
template <class Change>
void underRecordLocks(const std::vector<uint32_t>& recs, Change change) {
    // A record number that lands at end of file is passed over, and no lock is taken for it.
    for (uint32_t rec : recs) {
        xb::dbGoTo(rec);
        if (xb::eof()) continue;
        RECLOCK();
        change();
        xb::dbCommit();
        xb::dbUnlock();
    }
}

// The predefined charges of the side: the old letter becomes the new one (dropped where the
// row names the new one already).
void convertFixedCharges(char kind, char from, char to) {
    // The side digit that ENTTYPE starts with: '0' for kind '3', '1' for kind '2' and '2' for any
    // other kind.
    const char side = kind == '3' ? '0' : kind == '2' ? '1' : '2';
    areas::OpenIfNeeded open("fixchrg", "enttype");
    areas::Keep keep;
    if (!keep.select("fixchrg")) return;
    keep.keep(xb::currentArea());
    // Only rows whose CHRGCODE contains the old letter anywhere are changed.
    const std::vector<uint32_t> recs =
        rowsFrom("ENTTYPE", one(side), [&] { return ftext("CHRGCODE").find(from) != std::string::npos; });
    underRecordLocks(recs, [&] {
        std::string letters = ftext("CHRGCODE"), out;
        // hasNew is decided on the whole string before the loop starts. For example, "ABC" with B
        // changed to C gives "AC", and with B changed to D gives "ADC".
        const bool hasNew = letters.find(to) != std::string::npos;
        for (char c : letters)
            if (c != from)
                out += c;
            else if (!hasNew)
                out += to;
        xb::fieldPut("CHRGCODE", Value::str(out));
    });
}

}  // namespace

// Rewrites every reference to letter from, in this order: saved bill rows and group memberships in
// nara1, fixed charges, the settings row and the code-book row. Saved rows are re-keyed to the new
// letter both on a merge and on a rename. Only the settings and code-book rows of the old letter
// differ: they are deleted on a merge and renamed otherwise.
void convertChargeHead(char kind, char from, char to, bool merge) {
    const ChargeSide side = chargeSideOfKind(kind);
    areas::Keep keep;
    // Saved bills and group memberships.
    if (keep.select("nara1")) {
        keep.keep(xb::currentArea());
        // BDC is part of the walked key. savedRows has already collected the record numbers, so
        // renaming the rows one by one does not disturb the walk.
        underRecordLocks(savedRows(kind, from), [&] { xb::fieldPut("BDC", Value::str(one(kind) + to)); });
        const std::vector<uint32_t> members =
            rowsFrom("BBN", side.groups, [&] { return ftext("BGC").substr(0, 1) == one(from); });
        underRecordLocks(members, [&] { xb::fieldPut("BGC", Value::str(one(to))); });
    }
    convertFixedCharges(kind, from, to);
    // The settings row and the code-book row: freed on a merge, renamed otherwise.
    if (keep.select("customer")) {
        keep.keep(xb::currentArea());
        // This seek does not test for deleted rows, which is why a merged settings row has its key
        // overwritten before it is deleted.
        if (seekSettings(settingsKey(side, from)))
            underRecordLocks({xb::recNo()}, [&] {
                if (merge) {
                    // "00000" moves the deleted row out of the side's settings keys, so a later
                    // seek on the old or the new key cannot land on it.
                    xb::fieldPut("CCC", Value::str("00000"));
                    xb::dbDelete();
                } else {
                    xb::fieldPut("CCC", Value::str(settingsKey(side, to)));
                }
            });
    }
    if (keep.select("sysfirm")) {
        keep.keep(xb::currentArea());
        xb::dbSetOrder(1);
        // On a merge the code-book row is only deleted and keeps its key. readChargeHead and
        // storeChargeHead still pass over it, because they test for deleted rows or seek the new
        // key.
        if (xb::dbSeek(Value::str(one(kind) + from), 0))
            underRecordLocks({xb::recNo()}, [&] {
                if (merge)
                    xb::dbDelete();
                else
                    xb::fieldPut("VN", Value::str(one(kind) + to));
            });
    }
}

void endForRebuild(std::string_view msg) {
    // All tables are closed before the rebuild is marked, the message is shown and the program
    // exits.
    xb::dbCloseAll();
    markRebuildNeeded();
    BWARN(23, msg);
    exitProgram();
}

// --- the charge-head screen ---------------------------------------------------------------------

namespace {

using namespace kit;

// Any kind other than '3' or '2' is named "Parta".
const char* sideWord(char kind) { return kind == '3' ? "Sales" : kind == '2' ? "Purchase" : "Parta"; }

// One character typed at row, its case kept; false after Esc (esc set) or back.
bool typeChar(int row, const std::string& label, const std::string& help, char& c, bool* esc = nullptr) {
    xb::dispOutAt(row, kLabel, label);
    WARN(23, help);
    // A zero character is shown as a blank, so the field always opens with one character.
    Value v = Value::str(one(c == 0 ? ' ' : c));
    GetsField f;
    f.row = row;
    f.col = kField;
    f.mode = "X";
    GETS(v, f);
    if (esc) *esc = f.esc;
    if (f.back || f.esc) return false;
    // An answer cleared to nothing reads back as a blank.
    c = v.s().empty() ? ' ' : v.s()[0];
    return true;
}

// The one-character code question of a head, a group or a group type: F1 lists the rows of the
// kind. allowNone takes "0" (and blank) as no code. False after Esc or back.
bool askKindCode(int row, const std::string& label, const std::string& help, char kind, char& code, bool allowNone,
                 const std::string& title, const std::string& refusal) {
    // Asks until a code is accepted, or until Esc or back. A blank opens the F1 list, and a code
    // that has no code-book row is refused and asked again.
    for (;;) {
        char c = code;
        if (!typeChar(row, label, help, c)) return false;
        // With allowNone, a blank and "0" are both stored as '0' and are not looked up.
        if (allowNone && (c == ' ' || c == '0')) {
            code = '0';
            return true;
        }
        if (c == ' ') {
            std::string picked = " ";
            bool esc = false, back = false;
            F1(title, "", one(kind), picked, esc, back);
            // Leaving the list, or picking a blank, asks the question again instead of giving up.
            if (esc || picked.empty() || picked[0] == ' ') continue;
            c = picked[0];
        }
        areas::Keep keep;
        bool known = false;
        if (keep.select("sysfirm")) {
            keep.keep(xb::currentArea());
            xb::dbSetOrder(1);
            // A code is known when the code-book row kind + c exists; deleted rows are not tested
            // here. For example, group type '3' is looked up as "v3".
            known = xb::dbSeek(Value::str(one(kind) + c), 0);
        }
        if (!known) {
            refuse(refusal);
            continue;
        }
        code = c;
        return true;
    }
}

// An account of the master by code; false (with the refusal shown) when there is none.
bool accountKnown(const std::string& code, std::string& name) {
    areas::Keep keep;
    if (!keep.select("master")) return false;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(1);
    const std::string c = xb::upper(xb::alltrim(code));
    // The seek alone is not taken as proof: the row's MCE, trimmed, must equal the upper-cased,
    // trimmed code. An empty code is refused at once.
    if (c.empty() || !xb::dbSeek(Value::str(c), 0) || xb::rtrim(ftext("MCE")) != c) return false;
    name = ftextRtrim("MNE");
    return true;
}

// The formula's names: the bottom heads of the side at 0 (E_ + letter, or E_ASC + code) and the
// bill heads I_0 to I_7.
std::vector<std::string> formulaNames(char kind) {
    // I_0 to I_7 always come first. The E_ names follow in code-book order for each row of the
    // kind. A letter or digit gives "E_" + itself, and any other character its decimal value, so
    // '{' gives "E_ASC123".
    std::vector<std::string> names;
    for (int i = 0; i <= 7; ++i) names.push_back("I_" + std::to_string(i));
    areas::Keep keep;
    if (!keep.select("sysfirm")) return names;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(1);
    // A soft seek on the one-character kind lands on the first code-book row of that kind.
    xb::dbSeek(Value::str(one(kind)), 1);
    for (; !xb::eof() && ftext("VN").substr(0, 1) == one(kind); xb::dbSkip()) {
        const char c = at(ftext("VN"), 1);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        names.push_back(plain ? "E_" + one(c) : "E_ASC" + std::to_string(int(static_cast<unsigned char>(c))));
    }
    return names;
}

// The code question of the screen: a letter, or "?" and a character code of 50 or more.
bool askHeadLetter(char& code) {
    // Back on the code asks it again, and only Esc leaves. A blank is also asked again. "?"
    // switches to a number between 50 and 255, so for example 65 gives 'A', shown as "A(65)".
    // Leaving the number question keeps c at '?', which goes back to the code.
    for (;;) {
        char c = code;
        bool esc = false;
        if (!typeChar(kTop + 1, "Code :", "Enter alphabet code for Misc.charging/Discount,? for asc-value", c, &esc)) {
            if (esc) return false;
            continue;
        }
        if (c == ' ') continue;
        if (c == '?') {
            double ascii = 50;
            for (;;) {
                bool back = false;
                if (!askNumber(kTop + 1, "Code :", "Enter asc value of charging character >= 50 ", ascii, "'999'",
                               back))
                    break;
                if (ascii < 50 || ascii > 255) {
                    refuse("Invalid no.");
                    continue;
                }
                c = char(int(ascii));
                break;
            }
            if (c == '?') continue;
        }
        code = c;
        xb::dispOutAt(kTop + 1, kField,
                      xb::padr(one(code) + "(" + std::to_string(int(static_cast<unsigned char>(code))) + ")", 12));
        return true;
    }
}

// The caution of a change to a saved head: the typed answer (ACCEPT rewrites the saved bills).
std::string askCaution() {
    // Returns the answer trimmed and upper-cased, or an empty string after Esc. The screen is
    // restored in both cases. Only "ACCEPT" is acted on, by headEntry.
    const std::string saved = xb::saveScreen();
    BOX(9, 10, 15, 70, "R");
    xb::dispOutAt(10, 12, "Caution !");
    xb::dispOutAt(11, 12, "If you want to activate the change in previously prepared bills");
    xb::dispOutAt(12, 12, "Type <ACCEPT> ,and recalculate bills in REWRITE of ZEB.EXE ");
    xb::dispOutAt(13, 12, "Otherwise press <enter> to ignore");
    Value v = Value::str(std::string(6, ' '));
    GetsField f;
    f.row = 14;
    f.col = 12;
    f.mode = "X";
    GETS(v, f);
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
    return f.esc ? std::string() : xb::upper(xb::alltrim(v.s()));
}

// The labels of the unit picker: NET, PERCENT, the bulk unit, per quantity, final round-off and
// rate difference.
std::vector<std::string> unitOptions(const ChargeHead& h) {
    // The bulk label depends first on edition K, then on the client and business codes. The list
    // is cut to 6 options for edition K, to 5 for the '2' and 'w' sides with status '0' or '2',
    // and to 4 otherwise. So "Rate diff" is offered only in edition K.
    const std::string client = rs::MVLX.text(), business = rs::MFCODE.text();
    const bool editionK = rs::MVL.text() == "K";
    std::string bulk = "BulkUnit";
    if (editionK)
        bulk = "PER BAG ";
    else if (client == "k" || client == "I" || business == "2")
        bulk = "PER LTR ";
    else if (business == "F")
        bulk = "PER TON";
    std::vector<std::string> all = {"NET     ", "PERCENT ", bulk, "PER QTY ", "Final R/O", "Rate diff"};
    size_t n = 4;
    if (editionK)
        n = 6;
    else if ((h.kind == '2' || h.kind == 'w') && (h.status == '0' || h.status == '2'))
        n = 5;
    all.resize(n);
    return all;
}

// The screen's questions over one head; the answers go into h.
class HeadScreen {
public:
    // Turns stored codes back into picker positions. Base '7' (formula) becomes Other head with
    // single_ '1'. Bases '8' and '9' become Final value with finalOn_ '1' or '2'. Unit '6' becomes
    // Rate diff with amtKind_ '1'. A gst other than '0' or '1' is blanked so that the GST question
    // works out its default. Heads that are not sales have their status capped at '2'.
    explicit HeadScreen(ChargeHead& h) : h_(h), sales_(h.kind == '3'), purchase_(h.kind == '2') {
        // What the pickers start from.
        if (!sales_ && h_.status > '2') h_.status = '2';
        basePick_ = h_.base == '7' ? '3' : (h_.base == '8' || h_.base == '9') ? '2' : h_.base;
        single_ = h_.base == '7' ? '1' : '0';
        finalOn_ = h_.base == '8' ? '1' : h_.base == '9' ? '2' : '0';
        unitPick_ = h_.unit == '6' ? '5' : h_.unit;
        amtKind_ = h_.unit == '6' ? '1' : '0';
        natureFromStored();
        if (h_.gst != '0' && h_.gst != '1') h_.gst = ' ';
    }
    // Runs the questions; false when the first one goes back.
    bool run() { return runChain(questions()) == kNext; }

private:
    // Esc or back returns kBack. Only the first character of the picked choice is stored, and only
    // on kNext.
    Step pick(int row, const char* label, const char* help, const std::vector<std::string>& options, char& c) {
        std::string choice = one(c);
        bool back = false;
        if (!askOption(row, label, help, options, choice, back)) return kBack;
        c = choice[0];
        return kNext;
    }
    // Undoes the folding the nature question applies: stored '6' is pick '1' with sub-choice '1',
    // '7' is pick '2' with sub-choice '1', '8' is pick '6', and any other value is its own pick.
    void natureFromStored() {
        switch (h_.nature) {
        case '6':
            naturePick_ = '1', natureSub_ = '1';
            break;
        case '7':
            naturePick_ = '2', natureSub_ = '1';
            break;
        case '8':
            naturePick_ = '6';
            break;
        default:
            naturePick_ = h_.nature;
        }
    }
    // Unit '1' is the PERCENT option, second in the unit list.
    bool percent() const { return h_.unit == '1'; }
    // The screen row of the question at position i of a page (below the code).
    static int line(int i) { return kTop + 2 + i; }
    // Blanks the inside of the box from the first question row down, leaving the code row as it
    // is.
    static void clearPage() {
        for (int r = line(0); r < kBottom; ++r)
            xb::dispOutAt(r, kLeft + 1, std::string(size_t(kRight - kLeft - 1), ' '));
    }
    // The other head or group is asked for only on percentage heads whose base is Other head as a
    // single head, or Other Hd-Group ('6').
    bool otherHead() const { return percent() && ((basePick_ == '3' && single_ == '0') || basePick_ == '6'); }
    std::vector<Question> questions();

    // The answers are written straight into the caller's head.
    ChargeHead& h_;
    bool sales_, purchase_;
    // Picker positions that differ from what is stored, because one stored code can stand for a
    // picker choice plus a sub-choice.
    char basePick_ = '0', single_ = '0', finalOn_ = '0', unitPick_ = '0', amtKind_ = '0', naturePick_ = '0',
         natureSub_ = '0', confirm_ = 'Y';
    // Flipped on each pass through the page-break step, so it tells whether the chain is entering
    // the second page or leaving it.
    bool secondPage_ = false;
};

// The questions run in list order, and each one works out from the answers before it whether it
// applies. A question that does not apply returns kSkip, and some write a default into the head
// first so that stale settings are not stored. This is why reordering the list can change what is
// saved.
std::vector<Question> HeadScreen::questions() {
    std::vector<Question> qs;
    const bool editionA = rs::MVL.text() == "A", editionK = rs::MVL.text() == "K";
    // 3. column serial
    qs.push_back([this]() -> Step {
        bool back = false;
        if (!askNumber(line(0), "ColSno:", "Enter Serial no of charging code for reporting columns ", h_.column, "'99'",
                       back))
            return kBack;
        // Zero is accepted as a column serial; only negative numbers are refused.
        if (h_.column < 0) {
            refuse("Invalid no.");
            return kAgain;
        }
        return kNext;
    });
    // 4. name
    qs.push_back([this]() -> Step {
        bool back = false;
        if (!askText(line(1), "Name :", "Enter name of misc. head upto 30 letters", h_.name, 30, back)) return kBack;
        h_.name = xb::rtrim(h_.name);
        // Only the first character is checked, against the character range '0' to 'z'. An empty
        // name is refused.
        if (h_.name.empty() || h_.name[0] < '0' || h_.name[0] > 'z') {
            refuse("only ALPHABETS+NUMERALS permissible");
            return kAgain;
        }
        return kNext;
    });
    // 5. sequence
    qs.push_back([this]() -> Step {
        bool back = false;
        if (!askNumber(line(2), "SeqNo:", "Enter Sequence of charging code ", h_.seq, "'999'", back)) return kBack;
        // The sequence must be positive, since it is written to the bill rows' SEQ.
        if (h_.seq <= 0) {
            refuse("Invalid no.");
            return kAgain;
        }
        return kNext;
    });
    // 6. brief name
    qs.push_back([this]() -> Step {
        bool back = false;
        if (!askText(line(3), "Breif Name:", "Enter brief name of head", h_.brief, 12, back)) return kBack;
        h_.brief = xb::rtrim(h_.brief);
        return kNext;
    });
    // 7. status
    qs.push_back([this]() -> Step {
        // Sales heads get two statuses, heads of kind '2' three and any other kind two. The
        // constructor already caps a non-sales status at '2'.
        std::vector<std::string> options = sales_      ? std::vector<std::string>{"Excl-Sale", "Incl-Sale"}
                                           : purchase_ ? std::vector<std::string>{"Aft-Tax", "Bef-Tax", "Sep-Ledger"}
                                                       : std::vector<std::string>{"Aft-Tax", "Bef-Tax"};
        return pick(line(4), "Status:", "Define head's amount status, pickup by <Enter>", options, h_.status);
    });
    // 8. unit
    qs.push_back([this]() -> Step {
        const Step s = pick(line(5), "Unit:", "Pickup correct option,To select= &e ", unitOptions(h_), unitPick_);
        // The head's unit follows the picker only when the pick is confirmed, so going back keeps
        // the old unit.
        if (s == kNext) h_.unit = unitPick_;
        return s;
    });
    // 9. add or less
    qs.push_back([this] {
        return pick(line(6), "Add/Less:", "Pickup entry to change,To select= &e ", {"Add ", "Less"}, h_.less);
    });
    // 10. rate
    qs.push_back([this]() -> Step {
        bool back = false;
        // A percentage rate gets four decimals and any other rate two, matching the precision ca4
        // stores.
        return askNumber(line(7), "Rate:", "Enter rate of charging/discount", h_.rate,
                         percent() ? "'99999.9999'" : "'9999999.99'", back)
                   ? kNext
                   : kBack;
    });
    // 11. the kind of rate difference (edition K sales)
    qs.push_back([this, editionK]() -> Step {
        // Asked only for edition K sales heads whose unit is Rate diff. AMT-2 stores unit '6' and
        // AMT-1 keeps '5'.
        if (!(editionK && sales_ && unitPick_ == '5')) return kSkip;
        const Step s =
            pick(line(7), "Rate diff:", "(AMT-1=>Trade Amt-Base Amt) (AMT-2=>Farmers Amt-Sale Amt) To select= &e ",
                 {"AMT-1", "AMT-2"}, amtKind_);
        if (s == kNext) h_.unit = amtKind_ == '1' ? '6' : '5';
        return s;
    });
    // 12. cumulative figures and the date they are shown from
    qs.push_back([this]() -> Step {
        std::string c = one(h_.cumulative);
        bool back = false;
        if (!askText(line(8), "Cumulative:", "To display cumulative figures:press <Y> for this head,<G> for the group",
                     c, 1, back))
            return kBack;
        // A blank becomes 'N' and any other answer its upper-cased first character. Only 'Y' and
        // 'G' open the date question, and only 'G' updates the group type's date when the head is
        // stored.
        h_.cumulative = c.empty() || c[0] == ' ' ? 'N' : char(xb::upper(c)[0]);
        return kNext;
    });
    qs.push_back([this]() -> Step {
        if (!((sales_ || purchase_) && (h_.cumulative == 'Y' || h_.cumulative == 'G'))) return kSkip;
        Value d = Value::date(xb::dateFromDtos(h_.showDate));
        xb::dispOutAt(line(8), kLabel + 34, "From:");
        WARN(23, "Enter date after which head total will be displayed while invoice entry");
        GetsField f;
        f.row = line(8);
        f.col = kLabel + 40;
        f.mode = "d";
        GETS(d, f);
        if (f.back || f.esc) return kBack;
        // A cleared date is stored as eight blanks, the width ca5 gives it.
        h_.showDate = d.isDate() ? xb::dateToDtos(d.j()) : std::string(8, ' ');
        return kNext;
    });
    // 13. value base (PERCENT)
    qs.push_back([this]() -> Step {
        // A head that is not a percentage gets base '0', and the value-base questions that follow
        // are skipped.
        if (!percent()) {
            h_.base = '0';
            return kSkip;
        }
        // The sixth option's label changes with the settings, but its position, and so the base it
        // stores, does not.
        const bool excisable = rs::PMANF.text() == "Y" || rs::MFCODE.text() == "a";
        const Step s = pick(line(9), "Value base:", "Define invoice value on which HEAD is applicable ",
                            {"Successive Amt.", "Base Value", "Final Value", "Other head", "MRP Value",
                             excisable ? "Excisable amt" : "Qty*Rate", "Other Hd-Group"},
                            basePick_);
        if (s == kNext) h_.base = basePick_;
        return s;
    });
    // 14. other head or formula; the final value it is taken on
    qs.push_back([this]() -> Step {
        if (!percent() || !(sales_ || purchase_)) return kSkip;
        // Other head is refined into Single (base '3') or Formula (base '7'). Final value is
        // refined into base '2', '8' or '9' by the amount it is taken on.
        if (basePick_ == '3') {
            const Step s = pick(line(10), "Other :", "Define other head or formula", {"Single", "Formula"}, single_);
            if (s == kNext) h_.base = single_ == '1' ? '7' : '3';
            return s;
        }
        if (basePick_ == '2') {
            const Step s = pick(line(10), "Final on:", "Define amount on which charges applicable",
                                {"InvoiceAmt", "TaxableAmt", "GST-Amount"}, finalOn_);
            if (s == kNext) h_.base = finalOn_ == '1' ? '8' : finalOn_ == '2' ? '9' : '2';
            return s;
        }
        return kSkip;
    });
    // 15. formula
    qs.push_back([this]() -> Step {
        // Any base other than '7' clears the formula, so the formula of a head that is no longer a
        // formula head is not kept.
        if (h_.base != '7') {
            h_.formula.clear();
            return kSkip;
        }
        const std::string saved = xb::saveScreen();
        BOX(18, 2, 22, 77, "R");
        xb::dispOutAt(19, 4, "Bottom heads : e_A , e_B , e_C , e_D..or e_ascN....etc.");
        xb::dispOutAt(20, 4, "Bill heads   :i_0=Qty*Rate, i_1=Successive amt. , i_2=Base Value ");
        xb::dispOutAt(21, 4, "i_3=Final value ,i_4=MRP value ,i_5=Excisable Amt.,i_6=Extra Qty,i_7=Addl_Import");
        bool back = false;
        const bool ok =
            askText(line(11), "Formula:", "Enter formula of bottom heads,take amt eg. e_A , e_B , e_C, etc.",
                    h_.formula, 30, back);
        xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
        if (!ok) return kBack;
        h_.formula = xb::rtrim(h_.formula);
        // The formula is checked against the names of the bill heads and of this side's bottom
        // heads; a fault text is shown and the formula asked again.
        const std::string fault = formulaFault(h_.formula, formulaNames(h_.kind), 0);
        if (!fault.empty()) {
            refuse(fault);
            return kAgain;
        }
        return kNext;
    });
    // 16. items
    qs.push_back([this] {
        return pick(line(12), "Items:", "Define invoice items on which HEAD is applicable ", {"All", "Select"},
                    h_.items);
    });
    // The second page of questions: the rows below the code are cleared going forward, and going
    // back from its first question returns to the last question of the first page.
    qs.push_back([this]() -> Step {
        clearPage();
        // Going forward sets the flag and moves on. Coming back through this step clears it and
        // keeps going back, so the first page is reached again.
        secondPage_ = !secondPage_;
        return secondPage_ ? kNext : kBack;
    });
    // 17. account type and account
    qs.push_back([this]() -> Step {
        // An account is asked only for sales heads with status '0' and purchase heads with status
        // '2' to '4'. All other heads get account "TZ001".
        const bool asks = (sales_ && h_.status == '0') || (purchase_ && h_.status >= '2' && h_.status <= '4');
        if (!asks) {
            h_.account = "TZ001";
            return kSkip;
        }
        // Only a stored "0" counts as Fix; anything else opens the picker on NotFix, and NotFix
        // stores "TZ001".
        char type = h_.accountType == "0" ? '0' : '1';
        const Step s =
            pick(line(0), "A/c type:", "Define account head type for this charging head", {"Fix", "NotFix"}, type);
        if (s == kNext) {
            h_.accountType = one(type);
            if (type == '1') h_.account = "TZ001";
        }
        return s;
    });
    qs.push_back([this]() -> Step {
        const bool asks = (sales_ && h_.status == '0') || (purchase_ && h_.status >= '2' && h_.status <= '4');
        if (!asks || h_.accountType != "0") return kSkip;
        // "TZ001" is shown as empty, so a fixed account has to be typed afresh.
        std::string code = h_.account == "TZ001" ? std::string() : xb::rtrim(h_.account);
        bool back = false;
        if (!askText(line(0), "A/c code:", "Enter  A/c code for charging head", code, 5, back)) return kBack;
        std::string name;
        if (!accountKnown(code, name)) {
            refuse("Such account not exists");
            return kAgain;
        }
        // Stored upper-cased and padded to five characters, the width ca4 gives the account.
        h_.account = xb::padr(xb::upper(xb::alltrim(code)), 5);
        xb::dispOutAt(line(0), kField, xb::padr(xb::rtrim(h_.account) + ":" + name, kRight - kField - 1));
        return kNext;
    });
    // 18. less percentage
    qs.push_back([this]() -> Step {
        if (!percent()) return kSkip;
        bool back = false;
        return askNumber(line(1), "Less %:", "Enter Less % of amount on which charging/discounts is applicable",
                         h_.lessPct, "'99999.9999'", back)
                   ? kNext
                   : kBack;
    });
    // 19. declaration form
    qs.push_back([this]() -> Step {
        // Asked only for statuses '0' and '2'. Any answer other than Y is stored as a blank.
        if (h_.status != '0' && h_.status != '2') {
            h_.declaration = ' ';
            return kSkip;
        }
        std::string c = one(h_.declaration);
        bool back = false;
        if (!askText(line(2), "Decl.form:", "Press <Y> if the amount is included in ST Declaration form", c, 1, back))
            return kBack;
        h_.declaration = xb::upper(c)[0] == 'Y' ? 'Y' : ' ';
        return kNext;
    });
    // 20. GST
    qs.push_back([this]() -> Step {
        if (h_.gst != '0' && h_.gst != '1') {
            // The default when none is stored: purchase heads are chargeable with status '0' or
            // '1', and other heads unless status is '0'. For example, a sales head with status '1'
            // defaults to '1'.
            const bool chargeable = purchase_ ? (h_.status == '0' || h_.status == '1') : h_.status != '0';
            h_.gst = chargeable ? '1' : '0';
        }
        return pick(line(3), "ApplyGST:", "Define if GST tax is applicable on this head", {"Not charge", "Chargeable"},
                    h_.gst);
    });
    // 21. excisable value (purchase)
    qs.push_back([this]() -> Step {
        if (!purchase_) return kSkip;
        return pick(line(4), "Exciseable:", "Define if this head included into excisable value", {"No ", "Yes"},
                    h_.excisable);
    });
    // 22. free quantity (sales of a trader, edition A)
    qs.push_back([this, editionA]() -> Step {
        // Free quantity is asked only for sales heads when PMANF is "0" in edition A; every other
        // head gets '0'.
        if (!(sales_ && rs::PMANF.text() == "0" && editionA)) {
            h_.freeQty = '0';
            return kSkip;
        }
        return pick(line(4), "Free qty:", "Define wether free qty value is included to calculate this head",
                    {"No ", "Yes"}, h_.freeQty);
    });
    // 23. chargeable in the invoice
    qs.push_back([this] {
        return pick(line(5), "Chargeable:", "Define wether the amount is chargeable/adjusted in the invoice",
                    {"Yes", "No "}, h_.chargeable);
    });
    // 24. nature
    qs.push_back([this, editionA]() -> Step {
        std::vector<std::string> options = {
            "General",  "Excise",   "ED-cess",  rs::F_GSTSYS.text() == "1" ? "GST" : "VAT",
            "No-chrg1", "No-chrg2", "AD-Import"};
        // Purchase heads see all seven natures, sales heads with status '0' in edition A the first
        // four, and all others five.
        options.resize(purchase_ ? 7 : (sales_ && h_.status == '0' && editionA) ? 4 : 5);
        // A stored pick beyond the options offered falls back to '0', General.
        if (naturePick_ >= char('0' + options.size())) naturePick_ = '0';
        Step s = pick(line(6), "Nature:", "Define the nature of head", options, naturePick_);
        if (s != kNext) return s;
        if (naturePick_ == '1')
            s = pick(line(6), "Nature:", "Define the nature of modvat head", {"Normal", "Additional"}, natureSub_);
        else if (naturePick_ == '2')
            s = pick(line(6), "Nature:", "Define the nature of modvat head", {"M.Edcess", "H.Edcess"}, natureSub_);
        // Going back from the sub-choice asks the nature again instead of stepping back to the
        // previous question.
        if (s != kNext) return kAgain;
        // Folds pick and sub-choice into one stored code. For example, pick '1' with sub '1'
        // stores '6', pick '1' with sub '0' stores '1', and pick '6' stores '8'.
        h_.nature = naturePick_ == '1'   ? (natureSub_ == '1' ? '6' : '1')
                    : naturePick_ == '2' ? (natureSub_ == '1' ? '7' : '2')
                    : naturePick_ == '6' ? '8'
                                         : naturePick_;
        return kNext;
    });
    // 25. printed in the bill (sales)
    qs.push_back([this]() -> Step {
        if (!sales_) return kSkip;
        return pick(line(7), "Printing:", "Define wether the amount will be printed in sales bill or not",
                    {"Yes", "No "}, h_.printed);
    });
    // 26. group type
    qs.push_back([this]() -> Step {
        if (!(sales_ || purchase_)) {
            h_.groupType = '0';
            return kSkip;
        }
        // Group types are code-book rows of kind 'v'. "0" or a blank means no group type.
        return askKindCode(line(8), "Group type:", "<Press F1 for Group type list>", 'v', h_.groupType, true,
                           "<Group type>", "Such group type not exists")
                   ? kNext
                   : kBack;
    });
    // 27. the other head or group the head is computed on
    qs.push_back([this]() -> Step {
        if (!otherHead()) {
            // When the question is not asked, other is reset to 'z'. A formula head (Other head
            // with single_ '1') keeps its stored other.
            if (!(percent() && basePick_ == '3')) h_.other = 'z';
            return kSkip;
        }
        const bool group = basePick_ == '6';
        // 'z' is shown as a blank, and askKindCode answers a blank with the F1 list.
        if (h_.other == 'z') h_.other = ' ';
        return askKindCode(line(9), group ? "Other Hd-Grp:" : "Other head?: ",
                           "Enter other head/group code on which this head is calculated", group ? 'v' : h_.kind,
                           h_.other, false, "<Select head/group of others or create new head>", "Such code not exists")
                   ? kNext
                   : kBack;
    });
    // 28. the other head's amount the head starts at
    qs.push_back([this]() -> Step {
        // The starting amount is asked only where an other head is asked, and only on the sales
        // and purchase sides.
        if (!otherHead() || !(sales_ || purchase_)) return kSkip;
        bool back = false;
        return askNumber(line(10), "Initial:", "Enter cumulative amount of other head on which this head is started",
                         h_.initial, "'9999999.99'", back)
                   ? kNext
                   : kBack;
    });
    // 29. where the head is adjusted
    qs.push_back([this]() -> Step {
        // Asked for purchase heads with status '2' and sales heads with status '0'; all others get
        // '0'. Choosing Other head ('2') also asks for the adjusting head, and Esc there asks
        // "Adjusted in" again.
        if (!((purchase_ && h_.status == '2') || (sales_ && h_.status == '0'))) {
            h_.adjustedIn = '0';
            return kSkip;
        }
        Step s =
            pick(line(11),
                 "Adjusted in:", "Define this head adjusted in invoice or make separate voucher or adjusted in others",
                 {"Invoice amount", "Make Voucher  ", "Other head", "Other A/c"}, h_.adjustedIn);
        if (s != kNext || h_.adjustedIn != '2') return s;
        return askKindCode(line(11), "Adj head?:", "Enter adjusting head or create new head", h_.kind, h_.adjustingHead,
                           false, "<Select adjusting head or create new head>", "Such code not exists")
                   ? kNext
                   : kAgain;
    });
    // 30. item costing
    qs.push_back([this]() -> Step {
        // Costing is asked for purchase heads with status '2' or with Chargeable answered No
        // ('1'); all others get '0'. A stored value other than '0' or '1' opens the picker on No.
        if (!(purchase_ && (h_.status == '2' || h_.chargeable == '1'))) {
            h_.costing = '0';
            return kSkip;
        }
        if (h_.costing != '0' && h_.costing != '1') h_.costing = '1';
        return pick(line(12), "Item costing:", "Define wether the head amount will be used for item costing",
                    {"Yes", "No"}, h_.costing);
    });
    // 31. expense groups
    qs.push_back([this]() -> Step {
        bool back = false;
        if (!askText(line(13),
                     "Expense Groups:", "Comma separated letters to define expense groups to get values in outputs",
                     h_.expenseGroups, 10, back))
            return kBack;
        h_.expenseGroups = xb::rtrim(h_.expenseGroups);
        return kNext;
    });
    // 32. rounding
    qs.push_back([this] {
        return pick(line(14), "Rounding off:", "Define the rounding off status of this head", {"No ", "Yes"},
                    h_.rounding);
    });
    // 33. confirmation
    qs.push_back([this]() -> Step {
        std::string c = "Y";
        bool back = false;
        if (!askText(line(15), "Confirm informations,", "Confirm informations,", c, 1, back)) return kBack;
        confirm_ = c.empty() ? ' ' : char(xb::upper(c)[0]);
        // Any answer other than Y returns kLeave.
        return confirm_ == 'Y' ? kNext : kLeave;
    });
    return qs;
}

// The conversion of head h into another letter; a conversion that is carried out ends the
// program. True when the modify-or-convert question is to be asked again (a blank new code, Esc),
// false when the screen's questions follow (the new code not confirmed).
bool convertScreen(const ChargeHead& h) {
    // Each pass asks for a new code. The loop repeats only when the code is taken and merging is
    // declined. A conversion that is carried out ends the program through endForRebuild.
    for (;;) {
        char to = ' ';
        if (!typeChar(kTop + 2, "New code:", "Enter new charging/discount code", to)) return true;
        // A blank new code returns to the question.
        if (to == ' ' || to == h.letter) return true;
        if (xb::upper(BWARN(
                23, "<Y>= To confirm new code,It will change the all previous entries of this business unit")) != "Y")
            return false;
        const ChargeHead target = readChargeHead(h.kind, to);
        bool merge = false;
        // A code counts as taken when it has either a code-book row or a settings row. Only "M"
        // goes on, as a merge; any other answer asks for the new code again.
        if (target.found || target.settled) {
            if (xb::upper(BWARN(23, "Code already defined for " + target.name + " <M>=To merge codes")) != "M")
                continue;
            merge = true;
        }
        WARN(23, "Transfering code " + one(h.letter) + " into " + one(to));
        convertChargeHead(h.kind, h.letter, to, merge);
        endForRebuild(std::string("Recalculate ") + sideWord(h.kind) + " in ZEB->option.");
    }
}

// One head of the screen, from the code on. False after Esc on the code.
bool headEntry(char kind, char& code, bool askFirst) {
    // Returns false only after Esc on the code question; every other outcome returns true, so
    // GRO_HEAD asks for the next code.
    if (askFirst && !askHeadLetter(code)) return false;
    ChargeHead h = readChargeHead(kind, code);
    // The run-state amounts of the side's heads are 0 while a formula is tried (formulaFault).
    while (h.settled) {
        const std::string ans =
            xb::upper(BWARN(23, "<Enter>= To modify charging/discount head, <Y>=To convert in new code"));
        // BWARN is compared as the text of the pressed key, so Esc shows up as the single Esc
        // character.
        if (ans == std::string(1, char(xb::K_ESC))) return true;
        if (ans != "Y") break;
        if (!convertScreen(h)) break;
    }
    HeadScreen screen(h);
    // Backing out of the first question, or not confirming, stores nothing.
    if (!screen.run()) return true;
    std::string answer;
    // The caution is asked only for heads that already have a code-book row and are not of kind
    // 'w'. It is asked before storing, but acted on only after a store that succeeds.
    if (h.found && h.kind != 'w') answer = askCaution();
    // A head adjusted in Other A/c has its Add/Less answer replaced: less '1' on the sales side
    // and '0' on the others.
    if (h.adjustedIn == '3') h.less = h.kind == '3' ? '1' : '0';
    std::string why;
    if (!storeChargeHead(h, &why)) {
        refuse(why);
        return true;
    }
    // The saved bills are rewritten with the stored settings, and the program then ends so that
    // they can be recalculated.
    if (answer == "ACCEPT") {
        rewriteSavedRows(h);
        endForRebuild(std::string("Execute recalculate ") + (h.kind == '3' ? "Sales" : "Purchase") +
                      " option in REWRITE of ZEB.EXE");
    }
    return true;
}

}  // namespace

void GRO_HEAD(std::string_view kind, std::string_view code, std::string_view mode) {
    // An empty kind means the '3' side.
    const char k = kind.empty() ? '3' : kind[0];
    areas::Keep keep;
    if (!keep.select("sysfirm")) {
        BWARN(23, "Code book not open");
        return;
    }
    keep.keep(xb::currentArea());
    // With mode "2" or "D" and a non-blank code, the screen runs once for that code without asking
    // for it, and then returns. Otherwise codes are asked one after another until Esc.
    const bool given = (mode == "2" || mode == "D") && !code.empty() && code[0] != ' ';
    char c = given ? code[0] : ' ';
    bool askFirst = !given;
    for (;;) {
        BOX(kTop, kLeft, kBottom, kRight, "R");
        xb::dispOutAt(kTop, kLeft + 2, " Charging/Discount head ");
        // A code that is given is shown in the same "A(65)" form that askHeadLetter shows after a
        // typed code.
        if (!askFirst)
            xb::dispOutAt(kTop + 1, kLabel, "Code :"),
                xb::dispOutAt(kTop + 1, kField,
                              one(c) + "(" + std::to_string(int(static_cast<unsigned char>(c))) + ")");
        if (!headEntry(k, c, askFirst)) return;
        if (given) return;
        askFirst = true;
    }
}

// --- bottom rows of the bill --------------------------------------------------------------------

bool selectBottomRows(const char* key) {
    // Returns false only when nara3 cannot be selected. Otherwise nara3 ends up ordered on key,
    // either by reusing the index that is open or by building it again in the YDI folder.
    if (!areas::select("nara3")) return false;
    // The work table is the node's own, open to this area alone: the index it has open is kept by
    // every write made here, so an index already on key is only put back in control.
    if (!xb::isShared() && xb::ordCount() == 1 && xb::upper(xb::indexKey(1)) == xb::upper(key) &&
        xb::upper(xb::ordBagName(1)) == xb::upper(std::string(kBottomRowIndex) + ".ntx")) {
        xb::dbSetOrder(1);
        xb::dbGoTop();
        return true;
    }
    // The index is built under the fixed name kBottomRowIndex, so a rebuild on a new key takes the
    // place of the index built on the previous one.
    xb::dbCreateIndex(rs::YDI.text() + "\\" + kBottomRowIndex, key);
    return true;
}

namespace {

// The side letter plus SBBN padded to seven characters. For example, prefix "s" with SBBN "123"
// gives "s123    ".
std::string billKey(std::string_view cch) { return xb::left(cch, 1) + xb::padr(rs::SBBN.text(), 7); }

// Rows whose BDC begins with "6" are tax-form rows. The removal and adjustment routines below
// leave them alone.
bool taxFormRow() { return ftext("BDC").substr(0, 1) == "6"; }

// Removes the rows of bill bbn (every bill's when blank) of the selected nara3, tax-form rows
// left, under the table lock.
void removeBottomRows(const std::string& bbn) {
    // The whole table is locked. Record numbers are gathered in a full walk and the rows deleted
    // afterwards. An empty bbn matches every bill.
    FILELOCK();
    std::vector<uint32_t> recs;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && (bbn.empty() || ftext("BBN") == bbn) && !taxFormRow()) recs.push_back(xb::recNo());
    for (uint32_t r : recs) {
        xb::dbGoTo(r);
        xb::dbDelete();
    }
    xb::dbCommit();
    xb::dbUnlock();
}

// The flags of a head's bottom row, as the settings give them (CHARG3 step 3).
void putHeadFlags(const ChargeHead& h) {
    putFields(headRowFields(h));
    // SEQ comes from the code-book row, which is why putHeadFlags takes a whole head.
    xb::fieldPut("SEQ", Value::num(h.seq));
}

std::string rateText(double rate, const ChargeHead& h) {
    // Builds the 12-character BOA: the amount in ten columns, negated for Less heads, then status
    // and unit. For example, rate 5 with less '1', status '0' and unit '1' gives "     -5.00" +
    // "01".
    return xb::strNum(h.less == '1' ? -rate : rate, 10, 2) + one(h.status) + one(h.unit);
}

// Stands on the bottom row bbn + bdc (appended when missing) of nara3 indexed by key.
void seekOrAppend(const std::string& bbn, const std::string& bdc) {
    // A deleted row with the same key is recalled instead of getting a duplicate. The seek needs
    // nara3 ordered on BBN+BDC.
    if (xb::dbSeek(Value::str(bbn + bdc), 0) && xb::deleted()) xb::dbRecall();
    // found() still holds the result of the seek above, since recalling a row does not seek again.
    if (!xb::found()) {
        xb::dbAppend();
        xb::fieldPut("BBN", Value::str(bbn));
        xb::fieldPut("BDC", Value::str(bdc));
    }
}

// Writes head h's row for the bill (CHARG3 step 3) on the current record.
void putHeadRow(const ChargeHead& h, const std::string& bbn, bool selected) {
    xb::fieldPut("BOA", Value::str(rateText(h.rate, h)));
    xb::fieldPut("BBN", Value::str(bbn));
    std::string account = h.account;
    // With MVLX1 "b" and O_PRG "1", head 'N' takes its account from WBGC instead of from the
    // head's settings.
    if (rs::MVLX1.text() == "b" && rs::O_PRG.text() == "1" && h.letter == 'N') account = rs::WBGC.text();
    xb::fieldPut("BGC", Value::str(account));
    putHeadFlags(h);
    // Rows written while keeping the bill's rows are marked with SITEM "1"; otherwise they get the
    // head's Items setting.
    xb::fieldPut("SITEM", Value::str(selected ? std::string("1") : one(h.items)));
}

}  // namespace

// Reads the letters of the group from nara1, rebuilds the bill's bottom rows for each settled head
// and returns the letters actually written. If nara3 cannot be selected it returns every group
// letter and writes nothing. Without keep, the bill's non-tax-form rows are removed first.
std::string CHARG3(std::string_view cch, std::string_view group, bool keep) {
    const ChargeSide side = chargeSideOfPrefix(cch);
    const std::string bbn = billKey(cch);
    areas::Keep areasKept;
    std::string letters;
    // The group's heads, from nara1.
    if (areas::select("nara1")) {
        areasKept.keep(xb::currentArea());
        xb::dbSetOrder(1);
        const std::string key = std::string(side.groups) + xb::left(group, 1);
        xb::dbSeek(Value::str(key), 1);
        // A group row matches when its BBN plus the first character of BDC equals the group prefix
        // plus the group letter. The head letter is the first character of BGC.
        for (; !xb::eof() && ftext("BBN") + ftext("BDC").substr(0, 1) == key; xb::dbSkip())
            letters += ftext("BGC").substr(0, 1);
    }
    if (!selectBottomRows("BBN+BDC")) return letters;
    if (!keep) removeBottomRows(bbn);
    std::string listed;
    for (char letter : letters) {
        const ChargeHead h = readChargeHead(side.kind, letter);
        // Letters without a settings row are left out of both the bill and the returned list.
        if (!h.settled) continue;
        listed += letter;
        // readChargeHead moves to sysfirm and customer, so nara3 is selected again before each
        // write.
        areas::select("nara3");
        seekOrAppend(bbn, one(side.kind) + letter);
        putHeadRow(h, bbn, keep);
        // A head settled by a separate voucher gets the row that takes it back out of the bill.
        if (h.adjustedIn == '1') {
            xb::dbAppend();
            xb::fieldPut("BBN", Value::str(bbn));
            xb::fieldPut("BDC", Value::str(one(side.kind) + "p"));
            xb::fieldPut("TRUCK", Value::str(one(letter)));
            xb::fieldPut("BGC", Value::str(rs::MBCE.text() == "1" ? std::string("ACASH") : rs::MBSC.text()));
            xb::fieldPut("BOA", Value::str(rateText(-h.rate, h)));
            putHeadFlags(h);
            xb::fieldPut("SITEM", Value::str(keep ? std::string("1") : one(h.items)));
        }
    }
    xb::dbCommit();
    // After the rows are written, the table goes back to kBottomRowOrder; it sets FCHARG3 and ZNW
    // and queues an Enter key.
    selectBottomRows(kBottomRowOrder);
    xb::dbGoTop();
    rs::FCHARG3.set(Value::logic(true));
    rs::ZNW.set(Value::str("X"));
    xb::keyboard(std::string(1, char(xb::K_ENTER)));
    return listed;
}

void CHARG1() {
    const ChargeSide side = chargeSideOfPrefix(rs::CCH.text());
    const std::string saved = xb::saveScreen();
    BOX(10, 20, 12, 60, "R");
    xb::dispOutAt(11, 22, "Group :");
    WARN(23, "Press <F1> for expense Group list");
    std::string code = " ";
    bool esc = false, back = false;
    // The group list is the side's group-kind rows. Esc, back or a blank pick returns without
    // touching the bill.
    F10(11, 30, "<Select group code>", "<New group>", one(side.groupKind), code, esc, back);
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
    if (esc || back || code.empty() || code[0] == ' ') return;
    CHARG3(rs::CCH.text(), code);
}

void CHARG4() {
    areas::Keep keep;
    if (!selectBottomRows(kBottomRowOrder)) return;
    keep.keep(xb::currentArea());
    // An empty bill number removes the non-tax-form bottom rows of every bill in nara3.
    removeBottomRows({});
    rs::ZNW.set(Value::str("X"));
    xb::keyboard(std::string(1, char(xb::K_ENTER)));
}

// undefined works both ways. A true coming in, or a missing 'q' or 'r' head (each warned about),
// returns before any row is touched. Otherwise the bill's 'q' rows are rebuilt, one per adjustment
// account, and INV_AMT is corrected by the difference.
void ADJHEAD(bool& undefined) {
    const std::string cch = rs::CCH.text().empty() ? std::string("s") : rs::CCH.text();
    const ChargeSide side = chargeSideOfPrefix(cch);
    const char q = 'q', r = 'r';
    const ChargeHead adjust = readChargeHead(side.kind, q), cash = readChargeHead(side.kind, r);
    if (!adjust.settled) {
        BWARN(23, "Undefined adj code(q):Define it by press F1 ");
        undefined = true;
    }
    if (!cash.settled) {
        BWARN(23, "Undefined cash advance code(r):Define it by press F1 ");
        undefined = true;
    }
    if (undefined) return;
    areas::Keep keep;
    if (!areas::select("nara3")) return;
    keep.keep(xb::currentArea());
    const std::string bbn = billKey(cch);
    const std::string qBdc = one(side.kind) + q, rBdc = one(side.kind) + r;
    const bool transport = rs::MFCODE.text() == "i";
    const std::string fallback = rs::MBCE.text() == "1" ? std::string("ACASH") : rs::MBSC.text();
    // The adjustment rows are rebuilt from scratch: the old ones go, and what they took off the
    // invoice amount comes back.
    struct Target {
        std::string account;
        double sum = 0;
        uint32_t from = 0;  // the last row adjusted to it
    };
    std::vector<Target> targets;
    std::vector<uint32_t> old;
    double oldTotal = 0;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::deleted() || ftext("BBN") != bbn) continue;
        const std::string bdc = ftext("BDC");
        if (bdc == qBdc) {
            old.push_back(xb::recNo());
            oldTotal += fnum("BNET");
            continue;
        }
        // Only rows adjusted in Other A/c (XVOU "3") feed the targets. Cash-advance rows and
        // tax-form rows are passed over, and so, for transport businesses, are rows whose BDC
        // starts with '3'.
        if (bdc == rBdc || taxFormRow() || ftext("XVOU") != "3") continue;
        if (transport && bdc[0] == '3') continue;
        std::string account = xb::rtrim(ftext("ADJCODE"));
        if (account.empty()) account = fallback;
        // A blank ADJCODE falls back to ACASH or MBSC. Accounts are compared padded to six
        // characters.
        account = xb::padr(account, 6);
        Target* t = nullptr;
        for (Target& x : targets)
            if (x.account == account) t = &x;
        if (!t) t = &targets.emplace_back(Target{account});
        t->sum += fnum("BNET");
        t->from = xb::recNo();
    }
    // The old 'q' rows are deleted only after the walk, so deleting them cannot disturb it.
    for (uint32_t rec : old) {
        xb::dbGoTo(rec);
        xb::dbDelete();
    }
    double newTotal = 0;
    static const char* const kCopied[] = {"EXCFLAG", "BVL",    "LESS",   "AFORM", "ATAX", "FREX",  "CHARGX", "FEXCISE",
                                          "FCORR",   "FPRINT", "EXRATE", "EXMTH", "SURC", "SITEM", "BGC0",   "RO"};
    for (const Target& t : targets) {
        // Each new row copies its flags and its status character from the last row adjusted to
        // that account.
        xb::dbGoTo(t.from);
        std::vector<Value> copied;
        for (const char* f : kCopied) copied.push_back(xb::fieldGet(f));
        const std::string status = xb::padr(ftext("BOA"), 12).substr(10, 1);
        // The new row takes back what the adjusted rows added. For example, rows of 100 and 50 to
        // one account give a net of -150.
        const double net = xb::roundHalfAway(-t.sum, 2);
        xb::dbAppend();
        for (size_t i = 0; i < std::size(kCopied); ++i) xb::fieldPut(kCopied[i], copied[i]);
        xb::fieldPut("BBN", Value::str(bbn));
        xb::fieldPut("BDC", Value::str(qBdc));
        xb::fieldPut("BGC", Value::str(t.account));
        // The unit character of an adjustment row is always '0'.
        xb::fieldPut("BOA", Value::str(xb::strNum(net, 10, 2) + status + "0"));
        xb::fieldPut("BNET", Value::num(net, 2));
        xb::fieldPut("XVOU", Value::str("0"));
        xb::fieldPut("SEQ", Value::num(adjust.seq));
        newTotal += net;
    }
    xb::dbCommit();
    // The old rows' total is added back and the new total taken. For example, old 'q' rows
    // totalling -120 and a new total of -150 lower INV_AMT by 30.
    rs::INV_AMT.set(Value::num(xb::roundHalfAway(rs::INV_AMT.number() - oldTotal + newTotal, 2), 2));
}

void CASHADV() {
    const std::string cch = rs::CCH.text().empty() ? std::string("s") : rs::CCH.text();
    const ChargeSide side = chargeSideOfPrefix(cch);
    const std::string bbn = billKey(cch);
    areas::Keep keep;
    if (!areas::select("nara3")) return;
    keep.keep(xb::currentArea());
    uint32_t rowRec = 0;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && ftext("BBN") == bbn && xb::rtrim(ftext("BGC")) == "ACASH") {
            rowRec = xb::recNo();
            break;
        }
    // The walk broke on the found row, so fnum reads that row; when none was found the prompt
    // opens on 0.
    double amount = rowRec ? std::abs(fnum("BNET")) : 0;
    {
        const std::string saved = xb::saveScreen();
        BOX(10, 20, 12, 62, "R");
        xb::dispOutAt(11, 22, "Enter cash deposit amount :");
        bool back = false;
        Value v = Value::num(amount, 2);
        GetsField f;
        f.row = 11;
        f.col = 50;
        f.mode = "'9999999.99'";
        GETS(v, f);
        back = f.back || f.esc;
        xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
        // Esc or back leaves the bill unchanged.
        if (back) return;
        amount = v.n();
    }
    ChargeHead head;
    if (rowRec) {
        xb::dbGoTo(rowRec);
        // The head letter is the second character of the row's BDC.
        head = readChargeHead(side.kind, at(ftext("BDC"), 1));
    } else {
        // The first head of the side whose account is the cash account.
        areas::Keep k2;
        if (areas::select("customer")) {
            k2.keep(xb::currentArea());
            xb::dbSetOrder(1);
            xb::dbSeek(Value::str(side.settings), 1);
            // The side's settings rows share the four-character prefix, and the letter sits at
            // position 4 of CCC. The first one with account ACASH wins.
            for (; !xb::eof() && ftext("CCC").substr(0, 4) == side.settings; xb::dbSkip())
                if (xb::rtrim(ftext("CA4").substr(0, 5)) == "ACASH") {
                    head = readChargeHead(side.kind, at(ftext("CCC"), 4));
                    break;
                }
        }
        // The customer walk moved areas, so nara3 is selected again before appending.
        areas::select("nara3");
        if (!head.settled) {
            BWARN(23, "No phrase for cash deposit entry,define it first");
            return;
        }
        xb::dbAppend();
        xb::fieldPut("BDC", Value::str(one(side.kind) + head.letter));
        ChargeHead asRow = head;
        // Unit '6' is kept; any other blank unit is written as '0'.
        if (asRow.unit != '6') asRow.unit = flag(asRow.unit);
        putHeadRow(asRow, bbn, false);
        xb::fieldPut("BOA", Value::str(rateText(amount, asRow)));
        xb::fieldPut("WBOA", Value::num(rs::WBOA.number(), 2));
        rowRec = xb::recNo();
    }
    xb::dbGoTo(rowRec);
    // A found row keeps its BOA: only BNET, negated for Less heads, and SEQ are rewritten.
    xb::fieldPut("BNET", Value::num(head.less == '1' ? -amount : amount, 2));
    xb::fieldPut("SEQ", Value::num(head.seq));
    xb::dbCommit();
}

// --- procedures ---------------------------------------------------------------------------------

namespace {

Value charg3Proc(xb::Args& a) {
    // Any third argument, whatever its value, makes CHARG3 keep the bill's rows; a fourth argument
    // receives the letters written.
    const bool keep = a.count() >= 3;
    const std::string letters = CHARG3(a.text(0), a.text(1), keep);
    if (a.count() >= 4) a[3] = Value::str(letters);
    return Value();
}

Value adjheadProc(xb::Args& a) {
    // The first argument is read as the incoming undefined flag and receives the result back.
    bool undefined = a.logic(0);
    ADJHEAD(undefined);
    a[0] = Value::logic(undefined);
    return Value();
}

// Every procedure here is registered with PROC_NOT_FROM_TEXT.
const xb::ProcDef kChargeHeadProcDefs[] = {
    {"GRO_HEAD", xb::adapt<GRO_HEAD>, xb::PROC_NOT_FROM_TEXT}, {"CHARG3", charg3Proc, xb::PROC_NOT_FROM_TEXT},
    {"CHARG1", xb::adapt<CHARG1>, xb::PROC_NOT_FROM_TEXT},     {"CHARG4", xb::adapt<CHARG4>, xb::PROC_NOT_FROM_TEXT},
    {"ADJHEAD", adjheadProc, xb::PROC_NOT_FROM_TEXT},          {"CASHADV", xb::adapt<CASHADV>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kChargeHeadProcs = kChargeHeadProcDefs;

}  // namespace kx
