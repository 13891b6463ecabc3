// The account master: the entry screen MAPRG1 and its checks, the next code of a group, the
// uniqueness test of ACCFIND and STRJOIN.
#include "masters/accounts.h"
#include "core/formulas_areas.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "masters/gsttax.h"
#include "masters/owntables.h"
#include "masters/party.h"
#include "masters/removal.h"
#include "masters/screenfields.h"

#include <cmath>

#include "core/locking.h"
#include "core/split.h"
#include "masters/procs.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "ui/entry.h"
#include "ui/pickers.h"
#include "ui/picklist.h"
#include "ui/ui.h"

namespace kx {

namespace {

using xb::Value;

// The two codes that the name step won't let anyone rename and that deletion refuses.
bool isSpecial(std::string_view code) { return code == "ACASH" || code == "EZ100"; }

// The group kind CH1 of code-book row "g" + letter; false when the group is not defined.
bool groupKind(std::string_view letter, std::string& kind) {
    // Keep puts SYSFIRM's order, record and filter back and reselects the caller's area on return,
    // so the seek leaves the caller undisturbed.
    areas::Keep keep;
    if (!keep.select("SYSFIRM")) return false;
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str("g" + std::string(letter)), 0)) return false;
    kind = ftextRtrim("CH1");
    return true;
}

// Works in the current area, which callers keep on MASTER. It sets order 1 and leaves the record
// pointer where the seek stopped. Several callers use it only to position on an account.
bool codeExists(std::string_view code) {
    xb::dbSetOrder(1);
    return xb::dbSeek(Value::str(xb::padr(code, 5)), 0);
}

// Pads to four digits. four(7) is "0007"; a number of five or more digits comes back whole, such
// as four(12345) "12345".
std::string four(long n) {
    std::string s = std::to_string(n);
    return std::string(4 - std::min<size_t>(4, s.size()), '0') + s;
}

}  // namespace

// --- LASTCODE, ACCFIND, STRJOIN -----------------------------------------------------------------

std::string LASTCODE(std::string_view letter) {
    // Only the first character counts, upper-cased: "g12" gives "G".
    const std::string l = xb::upper(xb::left(letter, 1));
    // The seek and codeExists move the current area's order and record, so both are put back at
    // the end.
    const uint32_t rec = xb::recNo();
    const int order = xb::indexOrd();
    xb::dbSetOrder(1);
    std::string code;
    // A soft seek on the letter alone. When it fails, the group starts at letter + "0001".
    if (!xb::dbSeek(Value::str(l), 0, true)) {
        code = l + "0001";
    } else {
        const std::string last = ftextRtrim("MCE");
        // Takes the four characters after the letter of the code the seek stands on. For "G0041"
        // that is "0041", so n is 41 and the result is "G0042". For "GA12" the digits read "A12",
        // which stop at once with n = 0.
        const std::string digits = last.size() >= 5 ? last.substr(1, 4) : last.substr(std::min<size_t>(1, last.size()));
        long n = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') break;
            n = n * 10 + (c - '0');
        }
        // Only 1 to 9998 can count on. A code without leading digits, or 9999, falls through to
        // the letter search.
        if (n > 0 && n < 9999) {
            code = l + four(n + 1);
        } else {
            // Tries letter + A..Z + three digits from 001 to 999, skipping multiples of ten:
            // "GA001" to "GA009", then "GA011". The first one not on file is taken. The result is
            // empty when every one of them exists.
            for (char a = 'A'; a <= 'Z' && code.empty(); ++a)
                for (int d = 1; d <= 999 && code.empty(); ++d) {
                    if (d % 10 == 0) continue;
                    std::string c = l + std::string(1, a) + four(d).substr(1);
                    if (!codeExists(c)) code = c;
                }
        }
    }
    // The order goes back before the record, which the seeks of codeExists also moved.
    xb::dbSetOrder(order);
    xb::dbGoTo(rec);
    return code;
}

// Looks in the area holding the alias table for a record other than the current one whose keyField
// starts with prefix and whose field equals value. It returns true with that record's key in code.
// Keep restores the area's order, record and filter on every return.
bool ACCFIND(std::string_view prefix, std::string& code, const Value& value, std::string_view field,
             std::string_view filter, std::string_view table, std::string_view keyField) {
    areas::Keep keep;
    if (!keep.select(table)) return false;
    // The record current on entry is the one being checked, so it is skipped. At eof nothing is
    // skipped: briefRefusal and serialRefusal go past the last record for a new account.
    const uint32_t self = xb::recNo();
    const bool selfLive = !xb::eof();
    // The filter stays in force only until Keep's destructor puts the remembered one back.
    xb::dbSetFilter(filter);
    // Through the index of the key field when it has one: only the keys of the prefix are read.
    int order = 0;
    // Looks for the first of orders 1 to 10 whose key expression is exactly keyField, ignoring
    // case, and stops at the first empty key. An empty prefix leaves order 0, which reads the
    // whole table in natural order.
    for (int n = 1; n <= 10 && order == 0 && !prefix.empty(); ++n) {
        const std::string key = xb::upper(xb::alltrim(xb::indexKey(n)));
        if (key.empty()) break;
        if (key == xb::upper(keyField)) order = n;
    }
    xb::dbSetOrder(order);
    // With the order, the soft seek lands on the first key at or past the prefix. The keys of the
    // prefix follow one another, so the loop can stop at the first key without it. Without the
    // order, every record is read and non-matching ones are skipped.
    if (order > 0)
        xb::dbSeek(Value::str(std::string(prefix)), 1);
    else
        xb::dbGoTop();
    for (; !xb::eof(); xb::dbSkip()) {
        if (selfLive && xb::recNo() == self) continue;
        Value k = xb::fieldGet(keyField);
        if (order > 0 && (!k.isStr() || k.s().compare(0, prefix.size(), prefix) != 0)) break;
        if (!k.isStr() || k.s().compare(0, prefix.size(), prefix) != 0) continue;
        Value f = xb::fieldGet(field);
        // Strings compare with trailing blanks removed and numbers compare exactly. A string
        // against a number, or any other type, is never equal.
        bool eq = f.isStr() && value.isStr() ? xb::rtrim(f.s()) == xb::rtrim(value.s())
                                             : (f.isNum() && value.isNum() && f.n() == value.n());
        if (eq) {
            code = xb::rtrim(k.s());
            return true;
        }
    }
    return false;
}

// Joins values of any type. For {"A", 3, true} with "," the result is "A,3.00,Y". Nil or array
// items add nothing, but their separators still stand, so {"A", nil, "B"} gives "A,,B".
std::string STRJOIN(const std::vector<Value>& items, std::string_view sep) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += sep;
        const Value& v = items[i];
        if (v.isStr())
            out += v.s();
        else if (v.isNum())
            out += xb::alltrim(xb::strNum(v.n(), 20, 2));
        else if (v.isDate())
            out += xb::dateToDtos(v.j());
        else if (v.isLogic())
            out += v.l() ? "Y" : "N";
    }
    return out;
}

// --- checks and saving --------------------------------------------------------------------------

std::string accountDeleteRefusal() {
    // MCE and MOB are read from the current master record before Keep selects CASH2, where those
    // names would read another table.
    const std::string code = ftextRtrim("MCE");
    const double opening = fnum("MOB");
    {
        areas::Keep keep;
        if (keep.select("CASH2")) {
            xb::dbSetOrder(1);
            // Walks the CASH2 rows whose CTE followed by padded CDE equals "0" plus the padded
            // code. The first row with a nonzero CRAT or DRAT refuses. When no area holds CASH2,
            // this check is passed.
            const std::string key = "0" + xb::padr(code, 5);
            for (xb::dbSeek(Value::str(key), 0);
                 !xb::eof() && ftextRtrim("CTE") + xb::padr(ftextRtrim("CDE"), 5) == key; xb::dbSkip())
                if (fnum("CRAT") != 0 || fnum("DRAT") != 0)
                    return "A/c code can't be deleted due to the voucher operations";
        }
    }
    // Any balance of half a paisa or more refuses, so one that rounds to 0.00 passes. Vouchers are
    // checked first, then the balance, then the special codes.
    if (std::fabs(opening) >= 0.005) return "Not a zero balances Account code :";
    if (isSpecial(code)) return "Special Account code :can't be deleted:";
    return {};
}

// Asks before checking rights, then checks the refusals, and only then deletes the current master
// record and the CUSTOMER row of the same code, each under its own lock and commit.
void deleteCurrentAccount() {
    if (xb::upper(BWARN(23, "Are you sure for deletion <Y>")) != "Y") return;
    if (!hasRight(rs::Z_DEL)) {
        BWARN(23, kUnauthorised);
        return;
    }
    std::string msg = accountDeleteRefusal();
    if (!msg.empty()) {
        BWARN(23, msg);
        return;
    }
    // Read before CUSTOMER is selected, since after the delete the code is still needed for that
    // seek.
    const std::string code = ftextRtrim("MCE");
    RECLOCK();
    xb::dbDelete();
    xb::dbCommit();
    UN_LOCK();
    // A party's details row goes with its account, whichever master removed it.
    {
        areas::Keep keep;
        if (keep.select("CUSTOMER")) {
            xb::dbSetOrder(1);
            if (xb::dbSeek(Value::str(xb::padr(code, 5)), 0)) {
                RECLOCK();
                xb::dbDelete();
                xb::dbCommit();
                UN_LOCK();
            }
        }
    }
    BWARN(23, "Account code successfully deleted");
}

// Hands PENDB the party, "1" for a debtor, the unsigned balance and the hundi flag. Keep puts back
// whatever areas the procedure moves.
void openingBillsDialog(const std::string& party, bool debtor, double balance, const char* hundi) {
    if (!xb::findProc("PENDB")) {
        BWARN(23, "Incomplete Module :PENDB");
        return;
    }
    areas::Keep keep;
    xb::callProc("PENDB", {Value::str(party), Value::str(debtor ? "1" : "0"), Value::num(std::fabs(balance), 2),
                           Value::str(hundi)});
}

// A blank user code is free. A five-character one that is another account's code is refused,
// naming the account found. A changed one is then sought under order 6, padded to 10, and refused
// when a different account holds it. The caller's order and record are put back either way.
std::string userCodeRefusal(std::string_view userCode, std::string_view self, std::string_view oldUserCode) {
    const std::string uc = xb::alltrim(userCode);
    if (uc.empty()) return {};
    const uint32_t rec = xb::recNo();
    const int order = xb::indexOrd();
    std::string msg;
    if (uc.size() == 5 && uc != self && codeExists(uc))
        msg = "Reserve code for " + ftextRtrim("MNE") + " specify new one";
    if (msg.empty() && uc != xb::alltrim(oldUserCode)) {
        xb::dbSetOrder(6);
        if (xb::dbSeek(Value::str(xb::padr(uc, 10)), 0) && ftextRtrim("MCE") != self)
            msg = "Code already defined for " + ftextRtrim("MNE") + " specify new one";
    }
    xb::dbSetOrder(order);
    xb::dbGoTo(rec);
    return msg;
}

// Starts from LASTCODE and steps the code forward while it is on file. saveAccount calls this
// after FILELOCK and before ADDREC. It needs a code of at least five characters, and stops after
// 100000 steps even if the code still exists.
std::string newAccountCode(std::string_view letter) {
    std::string code = LASTCODE(letter);
    // Count on past codes that exist (as after a row written by another node).
    for (int guard = 0; guard < 100000 && codeExists(code); ++guard) {
        std::string next = code;
        int i = 4;
        while (i >= 1) {
            // Counts positions 4 down to 1 like an odometer. A digit below 9 goes up by one;
            // anything else becomes '0' and carries left. So "G0019" gives "G0020", and "GA009"
            // gives "GA010". Position 0, the letter, never changes.
            if (next[size_t(i)] >= '0' && next[size_t(i)] < '9') {
                ++next[size_t(i)];
                break;
            }
            next[size_t(i)] = '0';
            --i;
        }
        code = next;
    }
    return code;
}

// The fields read into AccountEntry::seen after each save and read from the record, and compared
// by changedSince on the next save. Their order matches accountValues.
const std::vector<std::string>& accountFields() {
    static const std::vector<std::string> f = {
        "MNE",     "CUCODE",   "MOB",      "GP1",    "TAXSYSTEM", "MTR",     "BREIF",  "MCE1",    "TAXV",    "MTR2",
        "GSTHEAD", "BOTTCHRG", "TAXHEADS", "TFIN",   "MODV",      "ADLG",    "SCH1",   "TAXHEAD", "STKHEAD", "SALFORM",
        "PURFORM", "INCL",     "CA2",      "PDEBIT", "PCREDIT",   "POLDDPR", "CDEBIT", "CCREDIT", "COLDDPR"};
    return f;
}

// The layout of CA2 depends on the first letter of the code, or of the group for a new account.
// Under "2", the net profit takes the first twelve characters and the old text after them is kept.
// Under "G", the fields below are packed. Any other letter keeps CA2 as it is.
std::string packedCa2(const AccountEntry& a) {
    const std::string letter = xb::left(a.code.empty() ? a.group : a.code, 1);
    if (letter == "2") return xb::rtrim(xb::strNum(a.netProfit, 12, 2) + xb::substr(xb::padr(a.ca2, 35), 13));
    if (letter != "G") return a.ca2;
    std::string c = xb::padr(a.ca2, 35);
    // The goods layout is tax account 0-4, sales form 5, liability 6-10, stock account 11-15 and
    // purchase form 16. On VAT, tax "T0003", form "C", liability 4, stock "00002" and purchase "D"
    // pack as "T0003C 4.0000002D". On GST both forms are "0" and the liability is blank.
    const bool gst = a.taxSystem == "1";
    const std::string form = gst || a.salesForm.empty() ? std::string("0") : a.salesForm;
    // A goods account on GST keeps the head it holds there (bills dated before GST read it), and
    // takes "TZ001" when it holds none.
    const std::string held = xb::alltrim(c.substr(0, 5));
    c.replace(0, 5, xb::padr(!gst ? a.taxAccount : held.empty() ? std::string("TZ001") : held, 5));
    c.replace(5, 1, form);
    // A five-wide liability, such as " 4.00", is written only beside a form. The form "0" leaves
    // five blanks.
    c.replace(6, 5, form == "0" ? std::string(5, ' ') : xb::strNum(a.liability, 5, 2));
    c.replace(11, 5, xb::padr(a.stockAccount, 5));
    c.replace(16, 1, gst || a.purchaseForm.empty() ? std::string("0") : a.purchaseForm);
    return xb::rtrim(c);
}

namespace {

// The values the save writes, in the order of accountFields().
FieldValues accountValues(const AccountEntry& a) {
    // Name and user code are saved upper-cased, and the declaration flag as "1" or "0". The widths
    // given are the ones fitRefusal checks the values against.
    return {{"MNE", Value::str(xb::upper(a.name))},
            {"CUCODE", Value::str(xb::upper(a.userCode))},
            {"MOB", Value::numw(a.opening, 13, 2)},
            {"GP1", Value::str(a.type)},
            {"TAXSYSTEM", Value::str(a.taxSystem)},
            {"MTR", Value::numw(a.rate, 12, 4)},
            {"BREIF", Value::str(a.brief)},
            {"MCE1", Value::numw(a.serial, 5, 0)},
            {"TAXV", Value::str(a.method)},
            {"MTR2", Value::numw(a.abatement, 10, 4)},
            {"GSTHEAD", Value::str(a.gstGroup)},
            {"BOTTCHRG", Value::str(a.bottomCharges)},
            {"TAXHEADS", Value::str(a.taxHeads)},
            {"TFIN", Value::str(a.carry)},
            {"MODV", Value::str(a.modvat)},
            {"ADLG", Value::str(a.adlg)},
            {"SCH1", Value::str(a.sch1)},
            {"TAXHEAD", Value::str(a.taxAccount)},
            {"STKHEAD", Value::str(a.stockAccount)},
            {"SALFORM", Value::str(a.salesForm)},
            {"PURFORM", Value::str(a.purchaseForm)},
            {"INCL", Value::str(a.declared ? "1" : "0")},
            {"CA2", Value::str(packedCa2(a))},
            {"PDEBIT", Value::numw(a.pdebit, 13, 2)},
            {"PCREDIT", Value::numw(a.pcredit, 13, 2)},
            {"POLDDPR", Value::numw(a.polddpr, 13, 2)},
            {"CDEBIT", Value::numw(a.cdebit, 13, 2)},
            {"CCREDIT", Value::numw(a.ccredit, 13, 2)},
            {"COLDDPR", Value::numw(a.colddpr, 13, 2)}};
}

// The values of the account, with a charging head's deduction fields (other accounts use those
// fields for other things and keep them).
FieldValues accountValuesOf(const AccountEntry& a) {
    // Only a charging head writes its deduction fields. With the deduction off, the rate, minimum
    // and TDS account are written as zero or blank, so turning it off clears them.
    FieldValues v = accountValues(a);
    if (a.charging) {
        v.emplace_back("GDISC", Value::str(a.deduct ? "1" : "0"));
        v.emplace_back("WDISC", Value::numw(a.deduct ? a.deductRate : 0, 6, 2));
        v.emplace_back("ODDAYS", Value::numw(a.deduct ? a.minExpense : 0, 10, 0));
        v.emplace_back("TDS_AC", Value::str(a.deduct ? a.tdsAccount : std::string()));
    }
    return v;
}

// Decided by the first letter of the code, or of the group for a new account.
bool gstTaxAccount(const AccountEntry& a) {
    return xb::left(a.code.empty() ? a.group : a.code, 1) == "T" && a.taxSystem == "1";
}

// The letters start from the account's own bottom charges; writeGstHeadRows may change them in h.
GstTaxHead gstHeadOf(const AccountEntry& a, const std::string& code) {
    return {code, xb::upper(a.name), a.brief, a.gstGroup, a.method, a.rate, a.abatement, a.bottomCharges};
}

// Writes the bottom-charge heads of a GST tax account standing locked in master and its letters
// into the record; "" when done.
std::string putGstHeads(AccountEntry& a, const std::string& code) {
    // The letters writeGstHeadRows settles go both into a and into BOTTCHRG of the current record,
    // which the caller has positioned and locked.
    GstTaxHead h = gstHeadOf(a, code);
    const std::string msg = writeGstHeadRows(h);
    if (!msg.empty()) return msg;
    a.bottomCharges = h.letters;
    xb::fieldPut("BOTTCHRG", Value::str(h.letters));
    return {};
}

}  // namespace

// A new account, with an empty code, is added under a file lock. A stored one is rewritten under a
// record lock, after checking that no other node changed it since AccountEntry::seen was read.
// Every refusal is checked before the lock where it can be, so a refused save writes nothing.
SaveResult saveAccount(AccountEntry& a, std::string* why) {
    FieldValues values = accountValuesOf(a);
    if (a.code.empty()) {
        // A new account's MCB starts equal to its opening balance.
        values.emplace_back("MCB", Value::numw(a.opening, 13, 2));
        std::string msg = fitRefusal(values);
        if (msg.empty() && gstTaxAccount(a)) msg = gstHeadLettersRefusal(gstHeadOf(a, {}));
        if (!msg.empty()) return saveEnds(why, msg, SaveResult::Refused);
        // The code is chosen after the lock is taken and the record added right after it, so the
        // code is free when it is written.
        FILELOCK();
        const std::string code = newAccountCode(a.group);
        ADDREC();
        putFields(
            {{"MCE", Value::str(code)}, {"GP", Value::str(a.gp)}, {"LEDT", Value::str(xb::dateToDtos(xb::today()))}});
        putFields(values);
        if (gstTaxAccount(a)) msg = putGstHeads(a, code);
        // If the heads fail after the record was added, the new record is deleted and committed.
        // a.code stays empty, so the next try saves as new again.
        if (!msg.empty()) xb::dbDelete();  // another node took the last free letter meanwhile
        xb::dbCommit();
        UN_LOCK();
        if (!msg.empty()) return saveEnds(why, msg, SaveResult::Refused);
        // The code is set only on success. seen is read from the record just written, so the next
        // save of this entry compares against it.
        a.code = code;
        a.seen = readFields(accountFields());
        return SaveResult::Saved;
    }
    std::string msg = fitRefusal(values);
    if (msg.empty() && gstTaxAccount(a)) msg = gstHeadLettersRefusal(gstHeadOf(a, a.code));
    if (!msg.empty()) return saveEnds(why, msg, SaveResult::Refused);
    // A missing code answers Changed, so editStored can report it. The seek also positions on the
    // record RECLOCK then locks.
    if (!codeExists(a.code)) return saveEnds(why, kChangedElsewhere, SaveResult::Changed);
    RECLOCK();  // reads the record again as it now stands
    // An empty seen skips the comparison.
    if (!a.seen.empty() && changedSince(a.seen)) {
        UN_LOCK();
        return saveEnds(why, kChangedElsewhere, SaveResult::Changed);
    }
    // The running balance as it now stands (bills of other nodes move it) moves by the change of
    // the opening balance.
    values.emplace_back("MCB", Value::numw(fnum("MCB") + (a.opening - fnum("MOB")), 13, 2));
    // Checked again because the new MCB may no longer fit its width.
    msg = fitRefusal(values);
    if (!msg.empty()) {
        UN_LOCK();
        return saveEnds(why, msg, SaveResult::Refused);
    }
    // The heads are written before the values, which release the lock on refusal.
    if (gstTaxAccount(a)) msg = putGstHeads(a, a.code);
    if (!msg.empty()) {
        UN_LOCK();
        return saveEnds(why, msg, SaveResult::Refused);
    }
    putFields(values);
    // putFields wrote BOTTCHRG from values built before putGstHeads settled the letters, so the
    // settled letters are written again.
    if (gstTaxAccount(a)) xb::fieldPut("BOTTCHRG", Value::str(a.bottomCharges));
    xb::dbCommit();
    UN_LOCK();
    a.seen = readFields(accountFields());
    return SaveResult::Saved;
}

// --- the entry screen ---------------------------------------------------------------------------

namespace {

// The steps in the order the chain asks them: each done step moves to the next by number. Back and
// Esc jumps go only to earlier steps. So kLiability follows kSalesForm, which it depends on, and
// every path to kConfirm passes kDeduct.
enum Step {
    kName,
    kGroup,
    kUser,
    kOpening,
    kSide,
    kCarry,
    kType,
    kModvat,
    kTaxSys,
    kAdlg,
    kSch1,
    kRate,
    kTaxAcc,
    kNetProfit,
    kStockAcc,
    kDeduct,
    kIncl,
    kSalesForm,
    kLiability,
    kPurchaseForm,
    kStockTable,
    kBrief,
    kSerial,
    kMethod,
    kAbate,
    kGstGroup,
    kHeads,
    kFigures,
    kConfirm,
    kDone
};

// The right-hand column of the account screen: captions at column 46, entries at column 62.
constexpr int kRightCol = 46;
// Fourteen characters plus ":" end at column 61, and the entries start at kRightCol + 16.
std::string rightCaption(const char* text) { return xb::padr(text, 14) + ":"; }

// The screen row of a step's field where the step does not place its own: the rows of the box,
// whatever steps are asked between.
int fieldRow(int step) {
    // Steps that place their own fields take the default row.
    switch (step) {
    case kName:
        return 6;
    case kGroup:
        return 7;
    case kUser:
        return 8;
    case kOpening:
        return 9;
    case kSide:
    case kType:
        return 10;
    case kTaxSys:
        return 11;
    case kRate:
        return 12;
    case kDeduct:
        return 13;
    case kBrief:
        return 14;
    case kSerial:
        return 15;
    case kMethod:
        return 16;
    case kAbate:
        return 17;
    case kGstGroup:
        return 18;
    case kHeads:
        return 19;
    default:
        return 20;
    }
}

// Draws the box and the left captions. The code line reads "(new)" until there is a code.
void frame(const AccountEntry& a) {
    BOX(4, 2, 21, 78, "R");
    xb::dispOutAt(5, 12, "Code        : " + (a.code.empty() ? std::string("(new)") : a.code));
    xb::dispOutAt(6, 12, "Name        :");
    xb::dispOutAt(7, 12, "Group       :");
    xb::dispOutAt(8, 12, "User code   :");
    xb::dispOutAt(9, 12, "Opening bal.:");
    xb::dispOutAt(10, 12, "Cr/Dr       :");
}

// The brief-name and serial checks of the account code self in group letter ("" when free).
std::string briefRefusal(std::string_view letter, std::string_view self, std::string_view brief) {
    // A blank brief name is free. The account's own record is made current so that ACCFIND skips
    // it; for a new account the pointer goes past the last record, to eof, where nothing is
    // skipped. The search covers MASTER codes beginning with the group letter. The record is put
    // back, but order 1 stays.
    if (xb::alltrim(brief).empty()) return {};
    const uint32_t rec = xb::recNo();
    if (self.empty())
        xb::dbGoTo(xb::lastRec() + 1);  // a new account is not on file
    else
        codeExists(self);
    std::string other;
    bool hit = ACCFIND(letter, other, Value::str(std::string(brief)), "BREIF", "", "MASTER", "MCE");
    xb::dbGoTo(rec);
    return hit ? "Breif name " + std::string(brief) + " is already defind previously" : std::string();
}

std::string serialRefusal(std::string_view self, int serial, std::string_view taxSystem) {
    // 0 means no serial and is free. Outside 0 to 30 is refused.
    if (serial < 0 || serial > 30) return "Invalid no.";
    if (serial == 0) return {};
    const uint32_t rec = xb::recNo();
    if (self.empty())
        xb::dbGoTo(xb::lastRec() + 1);
    else
        codeExists(self);
    std::string other;
    // Only tax accounts of the same system can clash. For GST the filter reads TAXSYSTEM = '1'.
    const std::string filter = "TAXSYSTEM = '" + xb::left(taxSystem, 1) + "'";
    bool hit = ACCFIND("T", other, Value::num(serial), "MCE1", filter, "MASTER", "MCE");
    xb::dbGoTo(rec);
    return hit ? other + " has the same entry" : std::string();
}

// The GST groups of a tax account: the picker's options, then the zero-tax and the TCS/TDS
// kinds asked after "Zero-Tax" and "TCS/TDS/SUBTax", with the GSTHEAD code of each.
const std::vector<std::string> kGstGroups = {"IGST-Group", "SGST-Group",  "CGST-Group", "CESS-ON-QTY",
                                             "Zero-Tax",   "CESS%-Group", "GST-REV",    "TCS/TDS/SUBTax"};
// Indexed by picker choice. "?" marks the two options whose code comes from a second picker:
// "Zero-Tax" at 4 and "TCS/TDS/SUBTax" at 7. Picking 2 gives "2"; picking 4 and then "Exempted"
// gives "8".
const char kGstGroupCodes[] = "0123?56?";
const std::vector<std::string> kZeroTax = {"Zero-Rated", "Nil-Rated", "Exempted", "Non-GST"};
const char kZeroTaxCodes[] = "4789";
const std::vector<std::string> kSubTax = {"TCS", "TDS", "Surcharge", "EDU-CESS"};
const char kSubTaxCodes[] = "ABCD";

// Ticks tax accounts (group "T") that pass filter, the present ones (codes joined by ",")
// marked; codes gets the marked ones joined by ",". False after Esc, or (with none shown) when
// no account passes.
bool tickTaxAccounts(const std::string& filter, std::string& codes, const char* none) {
    // Keep restores MASTER's filter, order and record and reselects the caller's area on every
    // return.
    areas::Keep keep;
    if (!keep.select("MASTER")) return false;
    const int master = xb::currentArea();
    xb::dbSetFilter(filter);
    xb::dbSetOrder(1);
    xb::dbSeek(Value::str("T"), 1);
    if (xb::eof() || xb::left(ftext("MCE"), 1) != "T") {
        BWARN(23, none);
        return false;
    }
    std::vector<uint32_t> marks;
    // Listed codes are turned into record numbers. Blank ones and ones not on file are dropped.
    for (const std::string& c : split(codes, ','))
        if (!xb::alltrim(c).empty() && codeExists(xb::alltrim(c))) marks.push_back(xb::recNo());
    // vcash2 is emptied and given one row per present account, holding its record number in NU.
    // WIND works on that list, and after it the rows of vcash2 are read back as the ticked
    // accounts.
    if (xb::areaOf("vcash2") == 0 && !openVcash2()) return false;
    xb::dbSelectArea("vcash2");
    xb::dbZap();
    for (uint32_t rec : marks) {
        xb::dbAppend();
        xb::fieldPut("NU", Value::num(double(rec)));
    }
    xb::dbSelectArea(master);
    // The filter and seek are set again in MASTER, since dbSelectArea back does not position it
    // for WIND.
    xb::dbSetFilter(filter);
    xb::dbSeek(Value::str("T"), 1);
    WindCall c;
    c.fl = "A";
    c.ystart = "T";
    c.hard = true;
    {
        const std::string saved = xb::saveScreen();
        WIND(c);
        xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
    }
    if (c.k == xb::K_ESC) return false;
    std::vector<uint32_t> recs;
    xb::dbSelectArea("vcash2");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) recs.push_back(uint32_t(xb::fieldGet("NU").n()));
    xb::dbSelectArea(master);
    // The filter is cleared so that dbGoTo reaches every ticked record. Deleted ones are still
    // left out.
    xb::dbClearFilter();
    std::vector<Value> picked;
    for (uint32_t rec : recs) {
        xb::dbGoTo(rec);
        if (!xb::eof() && !xb::deleted()) picked.push_back(Value::str(ftextRtrim("MCE")));
    }
    // codes changes only when the ticking ended without Esc.
    codes = STRJOIN(picked, ",");
    return true;
}

// The number of codes in a list joined by ",".
size_t codeCount(const std::string& codes) {
    // Blank entries don't count: "T0001,,T0002" gives 2.
    size_t n = 0;
    for (const std::string& c : split(codes, ','))
        if (!xb::alltrim(c).empty()) ++n;
    return n;
}

// Reload means the save found the record changed or gone. Prev and Next come only in menu mode for
// stored accounts.
enum class Outcome { Left, Saved, Prev, Next, Reload };

// Runs the field chain over a: saved, left, or (menu mode) a move to the neighbouring account.
Outcome editAccount(AccountEntry a, bool menu) {
    // a is a copy, so entries that are not saved are lost, and a Reload starts again from the
    // record.
    const bool isNew = a.code.empty();
    const std::string oldName = a.name, oldUser = a.userCode;
    std::string kind = "0";
    // For a new account the kind stays "0" until the group step's groupKind sets it.
    if (!isNew) groupKind(xb::left(a.code, 1), kind);
    // The balance is asked unsigned, with the side apart; kConfirm signs it again. An opening of
    // -250 shows as 250 with side "1", debit.
    std::string side = a.opening < 0 ? "1" : "0";
    double amount = std::fabs(a.opening);
    frame(a);
    int step = kName;
    int dir = 1;
    // Goods accounts and kind "1" groups carry no opening balance, and kOpening sets theirs to 0.
    auto noOpening = [&] { return a.group == "G" || xb::left(a.code, 1) == "G" || kind == "1"; };
    auto letter = [&] { return isNew ? a.group : xb::left(a.code, 1); };
    auto stock = [&] { return letter() == "0"; };
    // The account types of the others' list (Others, Bank, Depreciation, TDS A/c, ModVat A/c).
    auto othersList = [&] {
        const std::string l = letter();
        return l != "G" && l != "0" && l != "T" && (kind == "1" || kind == "2" || kind == "3");
    };
    auto goodsOnVat = [&] { return letter() == "G" && a.taxSystem == "0"; };
    // The fixed groups (kind "4") of a firm on GST are sold like goods: their tax system and heads.
    auto fixedOnGst = [&] { return kind == "4" && xb::alltrim(rs::F_GSTSYS.text()) == "1"; };
    // Whether the step asks anything for this account (the steps after the tax system).
    auto applies = [&](int s) {
        const std::string l = letter();
        switch (s) {
        case kGroup:
            return isNew;
        case kOpening:
        case kSide:
            return !noOpening();
        case kCarry:
            // The carry question needs X_CL "@" and a kind of one character from "2" to "5".
            return xb::alltrim(rs::X_CL.text()) == "@" && kind.size() == 1 && kind[0] >= '2' && kind[0] <= '5';
        case kType:
            return l == "G" || l == "0" || l == "T" || kind == "1" || kind == "2" || kind == "3";
        case kModvat:
            return othersList() && a.type == "4";
        case kTaxSys:
            return l == "T" || l == "G" || fixedOnGst();
        case kTaxAcc:
        case kSalesForm:
        case kPurchaseForm:
            return goodsOnVat();
        case kLiability:
            return goodsOnVat() && a.salesForm != "0" && !a.salesForm.empty();
        case kNetProfit:
            return l == "2";
        case kStockAcc:
            return l == "G";
        case kIncl:
            return l == "T";
        case kStockTable:
            return l == "0" && !isNew;
        case kFigures:
            return l == "G" || l == "0" || kind == "4" || (kind == "1" && l != "T");
        default:
            return true;
        }
    };
    // The step before s that asks something (the name at least).
    auto back = [&](int s) {
        // Never goes below kName, so a back from any step lands on something that is asked.
        int b = s - 1;
        while (b > kName && !applies(b)) --b;
        return b;
    };
    // A case that breaks has its step done, and ++step moves on. A continue either asks the same
    // step again or jumps to the step it set.
    while (step != kDone) {
        // Reached only by a back from the name, which sets kName - 1.
        if (step < kName) return Outcome::Left;
        GetsField f;
        f.row = fieldRow(step);
        f.col = 26;
        switch (step) {
        case kName: {
            Value v = Value::str(xb::padr(a.name, 40));
            GETS(v, f);
            if (f.esc) return Outcome::Left;
            if (f.back) {
                step = kName - 1;
                continue;
            }
            std::string name = xb::alltrim(v.s());
            if (name.empty()) {
                BWARN(23, "Invalid name:");
                continue;
            }
            if (!isNew && isSpecial(a.code) && name != oldName) {
                BWARN(23, "Special accounts,Modification not allowed:");
                continue;
            }
            if (name != oldName) {
                // Names are sought under order 2, padded to 40, and the account's own record does
                // not count. Order 1 is back before the warning. A duplicate stands only when Y is
                // answered.
                xb::dbSetOrder(2);
                bool dup = xb::dbSeek(Value::str(xb::padr(name, 40)), 0) && ftextRtrim("MCE") != a.code;
                xb::dbSetOrder(1);
                if (dup && xb::upper(BWARN(23, "Duplicate account name:Press <Y> to accept any-way")) != "Y") continue;
            }
            a.name = name;
            dir = 1;
            break;
        }
        case kGroup: {
            if (!isNew) break;
            Value v = Value::str(xb::padr(a.group, 1));
            // A true answer means the list was asked for. A blank group opens the list as well.
            const bool listAsked = getsWithList(v, f);
            if (f.esc) return Outcome::Left;
            if (f.back) {
                step = kName;
                continue;
            }
            std::string g = xb::alltrim(v.s());
            if (listAsked || g.empty()) {
                // F1, or Enter on a blank group, shows the groups of the code book.
                const std::string under = xb::saveScreen(0, 0, xb::kRows - 1, xb::kCols - 1);
                bool esc = false, listBack = false;
                g.clear();
                F1("<Select Schedule>", "<ESC>=Exit", "g", g, esc, listBack);
                xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, under);
                // The list leaves another area selected.
                xb::dbSelectArea("MASTER");
                if (esc || g.empty()) continue;
            }
            const std::string sch = xb::alltrim(rs::ACC_SCH.text());
            // Group "1" is refused, as is any letter without a code-book row "g" + letter. When
            // ACC_SCH is set, any letter it lacks is refused too. On success groupKind has set
            // kind.
            if (g.empty() || g == "1" || !groupKind(g, kind) || (!sch.empty() && sch.find(g) == std::string::npos)) {
                BWARN(23, "Invalid Group name");
                continue;
            }
            a.group = g;
            xb::dbSelectArea("MASTER");
            // Shows the code LASTCODE gives now; the blanks clear what stood after it. The code
            // saved is chosen again under the lock and may differ.
            xb::dispOutAt(5, 26, LASTCODE(g) + "     ");
            break;
        }
        case kUser: {
            Value v = Value::str(xb::padr(a.userCode, 10));
            GETS(v, f);
            if (f.esc) return Outcome::Left;
            if (f.back) {
                step = isNew ? kGroup : kName;
                continue;
            }
            // Passing the old user code lets an unchanged one skip the uniqueness check.
            std::string msg = userCodeRefusal(v.s(), a.code, oldUser);
            if (!msg.empty()) {
                BWARN(23, msg);
                continue;
            }
            a.userCode = xb::alltrim(v.s());
            break;
        }
        case kOpening: {
            if (noOpening()) {
                a.opening = 0;
                break;
            }
            Value v = Value::numw(amount, 13, 2);
            f.mode = "'9999999999.99'";
            GETS(v, f);
            if (f.esc) return Outcome::Left;
            if (f.back) {
                step = kUser;
                continue;
            }
            // Kept unsigned; the side step gives it its sign.
            amount = std::fabs(v.n());
            break;
        }
        case kSide: {
            if (noOpening()) break;
            // Stock accounts are always debit, without asking.
            if (stock()) {
                side = "1";
                xb::dispOutAt(10, 26, "Debit ");
                break;
            }
            SpcCall c;
            // Choice "1", Debit, makes the opening negative at kConfirm. "0", Credit, and "2",
            // Others, both keep it positive.
            c.options = {"Credit", "Debit ", "Others    "};
            c.count = 3;
            c.row = 10;
            c.col = 26;
            c.choice = side;
            SPC(c);
            if (c.esc) {
                step = kOpening;
                continue;
            }
            side = c.choice;
            // A party group's opening balance may be spread over opening hundi vouchers (a new
            // account has no code to hold them before it is saved).
            if (!isNew && (kind == "2" || kind == "3") && amount >= 0.005 &&
                xb::upper(BWARN(23, "Press <Y> to define pending hundies/bills against opening bals")) == "Y")
                openingBillsDialog(a.code, side == "1", amount, "Y");
            break;
        }
        case kType: {
            // Account types by group: options and the GP1 code of each.
            std::vector<std::string> opts, codes;
            // codes maps option number to GP1. Goods have gaps, so "Import", option 4, is saved as
            // "6". The other lists save the option number itself.
            if (letter() == "G") {
                opts = {"Common goods a/c", "Sales A/c", "Purchase A/c", "Export", "Import"};
                codes = {"0", "1", "2", "5", "6"};
            } else if (letter() == "0") {
                opts = {"Trading stock", "Commission Stk", "Stock transfer"};
            } else if (letter() == "T") {
                opts = {"State ST/VAT", "Central Sales Tax", "Common"};
            } else if (kind == "1" || kind == "2" || kind == "3") {
                opts = {"Others", "Bank", "Depreciation", "TDS A/c", "ModVat A/c"};
            } else {
                break;
            }
            if (codes.empty())
                for (size_t i = 0; i < opts.size(); ++i) codes.push_back(std::to_string(i));
            xb::dispOutAt(15, 12, "Account type:");
            SpcCall c;
            c.options = opts;
            c.count = int(opts.size());
            c.row = 15;
            c.col = 26;
            c.choice = "0";
            // The present type is preselected; a type that is not in the list preselects option 0.
            for (size_t i = 0; i < codes.size(); ++i)
                if (codes[i] == a.type) c.choice = std::to_string(i);
            SPC(c);
            if (c.esc) {
                step = kOpening;
                continue;
            }
            // The choice is a single digit used as an index into codes.
            a.type = codes[size_t(c.choice[0] - '0')];
            break;
        }
        case kTaxSys: {
            // "0" is VAT and "1" is GST. Any other stored value preselects GST.
            if (!applies(step)) break;
            xb::dispOutAt(11, 12, "Tax system  :");
            SpcCall c;
            c.options = {"VAT", "GST"};
            c.count = 2;
            c.row = 11;
            c.col = 26;
            c.choice = a.taxSystem == "0" ? "0" : "1";
            SPC(c);
            if (c.esc) {
                step = kOpening;
                continue;
            }
            a.taxSystem = c.choice;
            break;
        }
        case kRate: {
            // Capital accounts (group "2") take their share of the net profit.
            const bool budget = kind == "1" && letter() != "T" && letter() != "2";
            // A composition firm's goods accounts carry the rate its sales are taxed at.
            const bool taxRate = letter() == "T" || (letter() == "G" && xb::alltrim(rs::F_COMP.text()) == "1");
            const char* caption = taxRate           ? "TAX RATE:"
                                  : letter() == "0" ? "GP RATIO:"
                                  : letter() == "2" ? "Ratio:"
                                  : budget          ? "BUDGET:"
                                                    : nullptr;
            if (!caption) break;
            xb::dispOutAt(12, 12, caption);
            WARN(23, taxRate  ? "Enter TAX rate of account head"
                     : budget ? "Enter BUDGET/TARGET figure of account head"
                              : "Enter RATIO % of net profit divisible");
            Value v = budget ? Value::numw(a.rate, 12, 2) : Value::numw(a.rate, 8, 4);
            GETS(v, f);
            if (f.esc) return Outcome::Left;
            if (f.back) {
                step = kOpening;
                continue;
            }
            a.rate = v.n();
            break;
        }
        case kDeduct: {
            // A charging head: tax deducted at source, its rate, the minimum cumulative expenses
            // and the tax account it goes to.
            a.charging = kind == "1" && letter() != "T" && letter() != "G" && letter() != "0";
            if (!a.charging) break;
            SpcCall c;
            c.options = {"No ", "Yes"};
            c.count = 2;
            c.row = 13;
            c.col = 26;
            c.choice = a.deduct ? "1" : "0";
            xb::dispOutAt(13, 12, "Deduction   :");
            SPC(c);
            if (c.esc) {
                step = kRate;
                continue;
            }
            a.deduct = c.choice == "1";
            if (!a.deduct) break;
            xb::dispOutAt(14, 12, "TDS rate    :");
            WARN(23, "Enter applicable rate of tds ");
            Value r = Value::numw(a.deductRate, 6, 2);
            f.mode = "'999.99'";
            GETS(r, f);
            if (f.esc) return Outcome::Left;
            // Back or a refusal inside the sub-fields starts the step again from the Yes/No
            // choice.
            if (f.back) continue;
            if (r.n() < 0) {
                BWARN(23, "Invalid rate");
                continue;
            }
            a.deductRate = r.n();
            xb::dispOutAt(15, 12, "Min.expenses:");
            Value m = Value::numw(a.minExpense, 10, 0);
            f.mode = "'9999999999'";
            GETS(m, f);
            if (f.esc) return Outcome::Left;
            if (f.back) continue;
            a.minExpense = m.n();
            xb::dispOutAt(16, 12, "TDS A/c     :");
            Value t = Value::str(xb::padr(a.tdsAccount, 5));
            f.mode = "x";
            GETS(t, f);
            if (f.esc) return Outcome::Left;
            if (f.back) continue;
            const std::string tds = xb::upper(xb::alltrim(t.s()));
            // The TDS account must be a "T" code on file.
            if (xb::left(tds, 1) != "T" || !codeExists(tds)) {
                BWARN(23, " Invalid TDS A/c");
                continue;
            }
            a.tdsAccount = tds;
            break;
        }
        case kBrief: {
            // Skipped for non-tax accounts of kind "0" or "1", so it never shares row 13 with the
            // deduction step.
            if (letter() != "T" && (kind == "0" || kind == "1")) break;
            xb::dispOutAt(13, 12, "Brief name  :");
            Value v = Value::str(xb::padr(a.brief, 10));
            GETS(v, f);
            if (f.esc) return Outcome::Left;
            if (f.back) {
                step = kOpening;
                continue;
            }
            std::string b = xb::alltrim(v.s());
            std::string msg = briefRefusal(letter(), a.code, b);
            if (!msg.empty()) {
                BWARN(23, msg);
                continue;
            }
            a.brief = b;
            break;
        }
        case kSerial: {
            if (letter() != "T") break;
            xb::dispOutAt(14, 12, "Serial      :");
            WARN(23, "Enter Tax head serial (permissible 1-30) ");
            Value v = Value::numw(a.serial, 2, 0);
            GETS(v, f);
            if (f.esc) return Outcome::Left;
            if (f.back) {
                step = kOpening;
                continue;
            }
            std::string msg = serialRefusal(a.code, int(v.n()), a.taxSystem);
            if (!msg.empty()) {
                BWARN(23, msg);
                continue;
            }
            a.serial = int(v.n());
            break;
        }
        case kMethod: {
            if (letter() != "T") break;
            xb::dispOutAt(16, 12, "Method      :");
            SpcCall c;
            c.options = {"Traditional value", "M.R.P. Value", "PerBulkQty", "FinalValue ", "OtherHead"};
            c.count = 5;
            c.row = 16;
            c.col = 26;
            // A method outside "0" to "4" preselects "0".
            c.choice = a.method.size() == 1 && a.method[0] >= '0' && a.method[0] <= '4' ? a.method : "0";
            SPC(c);
            if (c.esc) {
                step = kSerial;
                continue;
            }
            a.method = c.choice;
            break;
        }
        case kAbate: {
            if (letter() != "T") break;
            xb::dispOutAt(17, 12, "Abatement % :");
            Value v = Value::numw(a.abatement, 8, 4);
            f.row = 17;
            GETS(v, f);
            if (f.esc) return Outcome::Left;
            if (f.back) {
                step = kMethod;
                continue;
            }
            if (v.n() < 0) {
                BWARN(23, "Invalid rate");
                continue;
            }
            a.abatement = v.n();
            break;
        }
        case kGstGroup: {
            // Only tax accounts on GST have a GST group.
            if (letter() != "T" || a.taxSystem != "1") break;
            xb::dispOutAt(18, 12, "GST group   :");
            SpcCall c;
            c.options = kGstGroups;
            c.count = int(kGstGroups.size());
            c.row = 18;
            c.col = 26;
            // A blank group reads as "0". A zero-tax code preselects option 4 and a sub-tax code
            // option 7, so "8" shows "Zero-Tax" and "5" shows "CESS%-Group".
            const std::string g = a.gstGroup.empty() ? "0" : a.gstGroup;
            const auto main = std::string(kGstGroupCodes).find(g);
            c.choice = std::string(kZeroTaxCodes).find(g) != std::string::npos  ? "4"
                       : std::string(kSubTaxCodes).find(g) != std::string::npos ? "7"
                       : main != std::string::npos                              ? std::to_string(main)
                                                                                : "0";
            SPC(c);
            if (c.esc) {
                step = kAbate;
                continue;
            }
            const size_t pick = size_t(c.choice[0] - '0');
            std::string code(1, kGstGroupCodes[pick]);
            if (code == "?") {
                const bool zeroTax = pick == 4;
                SpcCall k;
                k.options = zeroTax ? kZeroTax : kSubTax;
                k.count = 4;
                k.row = 18;
                k.col = 45;
                const std::string codes = zeroTax ? kZeroTaxCodes : kSubTaxCodes;
                const auto at = codes.find(g);
                k.choice = at == std::string::npos ? "0" : std::to_string(at);
                SPC(k);
                // Esc in the second picker asks the group again.
                if (k.esc) continue;
                code = codes.substr(size_t(k.choice[0] - '0'), 1);
            }
            a.gstGroup = code;
            break;
        }
        case kHeads: {
            // Goods accounts on GST: their GST tax accounts; TCS and TDS accounts: their sub-taxes.
            const bool goods = (letter() == "G" || fixedOnGst()) && a.taxSystem == "1";
            const bool subTax = letter() == "T" && a.taxSystem == "1" && (a.gstGroup == "A" || a.gstGroup == "B");
            if (!goods && !subTax) break;
            std::string codes = a.taxHeads;
            const bool ok = goods ? tickTaxAccounts("TAXSYSTEM = '1' .AND. !(GSTHEAD $ 'AB')", codes,
                                                    "Taxheads of IGST/CGST/SGST must be defined first")
                                  : tickTaxAccounts("GP1 = '2' .AND. GSTHEAD $ 'CD'", codes,
                                                    "No sub-tax heads found in account master");
            xb::dbSelectArea("MASTER");
            if (!ok) {
                // Esc, or no account to tick, goes back to the step that chose the kind of heads.
                step = goods ? kTaxSys : kGstGroup;
                continue;
            }
            // Goods need one to four heads. Any other count asks the ticking again.
            if (goods && (codeCount(codes) < 1 || codeCount(codes) > 4)) {
                BWARN(23, "Atleast one tax head or maximum 4 taxheads allowed could be attached");
                continue;
            }
            a.taxHeads = codes;
            xb::dispOutAt(19, 12, "Tax heads   : " + xb::padr(codes, 23));
            break;
        }
        case kCarry: {
            if (!applies(step)) break;
            // As every field helper here, 2 leaves the screen, 1 steps back to the last step that
            // applies, and anything else keeps the answer.
            const int r = choiceField(7, kRightCol, rightCaption("Carry forward"), {"Yes", "No "}, a.carry);
            if (r == 2) return Outcome::Left;
            if (r == 1) {
                step = back(step);
                continue;
            }
            break;
        }
        case kModvat: {
            if (!applies(step)) break;
            xb::dispOutAt(8, kRightCol, rightCaption("Modvat type"));
            f.row = 8;
            f.col = kRightCol + 16;
            std::string m = a.modvat;
            // Again asks the same step once more.
            const BookRead got = bookLetter(f, "v", "<Select Modvat type>", m);
            xb::dbSelectArea("MASTER");
            if (got == BookRead::Left) return Outcome::Left;
            if (got == BookRead::Again) continue;
            if (got == BookRead::Back) {
                step = back(step);
                continue;
            }
            a.modvat = m;
            break;
        }
        case kAdlg:
        case kSch1: {
            const bool additional = step == kAdlg;
            std::string code = additional ? a.adlg : a.sch1;
            const int r =
                codeField(additional ? 9 : 10, kRightCol, rightCaption(additional ? "Addl. group" : "Special group"),
                          "AREA", "e", additional ? "Y" : "P", code);
            xb::dbSelectArea("MASTER");
            if (r == 2) return Outcome::Left;
            if (r == 1) {
                step = back(step);
                continue;
            }
            (additional ? a.adlg : a.sch1) = code;
            break;
        }
        case kTaxAcc:
        case kStockAcc: {
            // A goods account's tax account (on VAT) and stock account: a code or search letters.
            if (!applies(step)) break;
            const bool tax = step == kTaxAcc;
            const int row = tax ? 11 : 12;
            WARN(23, tax ? "Enter corresponding Tax A/c code or search letters"
                         : "Enter corresponding stock A/c code or search letters");
            std::string code = tax ? a.taxAccount : a.stockAccount;
            // The code field searches MASTER, so its area and order 1 are set again afterwards.
            const int r =
                codeField(row, kRightCol, rightCaption(tax ? "Tax A/c" : "Stock A/c"), "MASTER", "1", "", code);
            xb::dbSelectArea("MASTER");
            xb::dbSetOrder(1);
            if (r == 2) return Outcome::Left;
            if (r == 1) {
                step = back(step);
                continue;
            }
            code = xb::upper(code);
            const bool blankOk = !tax;  // a goods account need not keep a stock account
            // A tax account is required and must start with "T". A stock account may be blank, but
            // otherwise starts with "0".
            if ((code.empty() && !blankOk) || (!code.empty() && xb::left(code, 1) != (tax ? "T" : "0"))) {
                BWARN(23, tax ? " Invalid Tax A/c" : " Invalid stock A/c");
                continue;
            }
            (tax ? a.taxAccount : a.stockAccount) = code;
            break;
        }
        case kNetProfit: {
            if (!applies(step)) break;
            double v = a.netProfit;
            // Width 12 with 2 decimals, the same as the twelve characters packedCa2 packs for
            // group "2".
            const int r = numberField(11, kRightCol, rightCaption("Net profit"), v, 12, 2);
            if (r == 2) return Outcome::Left;
            if (r == 1) {
                step = back(step);
                continue;
            }
            a.netProfit = v;
            break;
        }
        case kIncl: {
            if (!applies(step)) break;
            std::string c = a.declared ? "1" : "0";
            // The answer goes back as "1" for Yes and "0" for No.
            const int r = choiceField(13, kRightCol, rightCaption("In decl. form"), {"No ", "Yes"}, c);
            if (r == 1) {
                step = back(step);
                continue;
            }
            a.declared = c == "1";
            break;
        }
        case kSalesForm:
        case kPurchaseForm: {
            // The tax forms of a goods account on VAT: a code-book letter of kind "6", "0" for none.
            if (!applies(step)) break;
            const bool sales = step == kSalesForm;
            WARN(23, "<0> to NONE");
            std::string form = sales ? a.salesForm : a.purchaseForm;
            const int r =
                textField(sales ? 13 : 15, rightCaption(sales ? "Sales form" : "Purch. form"), form, 1, kRightCol);
            if (r == 2) return Outcome::Left;
            if (r == 1) {
                step = back(step);
                continue;
            }
            form = xb::upper(form);
            // A blank form means none, "0". Any other letter must have a code-book row "6" +
            // letter under SYSFIRM's order 1.
            if (form.empty()) form = "0";
            if (form != "0") {
                bool known = false;
                {
                    areas::Keep keep;
                    if (keep.select("SYSFIRM")) {
                        xb::dbSetOrder(1);
                        known = xb::dbSeek(Value::str("6" + form), 0);
                    }
                }
                if (!known) {
                    // Letters the book does not hold open its list of the forms.
                    const std::string under = xb::saveScreen(0, 0, xb::kRows - 1, xb::kCols - 1);
                    bool esc = false, listBack = false;
                    form.clear();
                    F1("<Select Form>", "<ESC>=Exit", "6", form, esc, listBack);
                    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, under);
                    xb::dbSelectArea("MASTER");
                    // Esc or a blank pick in the list asks the form again.
                    if (esc || xb::alltrim(form).empty()) continue;
                    form = xb::alltrim(form);
                }
            }
            (sales ? a.salesForm : a.purchaseForm) = form;
            xb::dispOutAt(sales ? 13 : 15, kRightCol + 16, form);
            break;
        }
        case kLiability: {
            if (!applies(step)) break;
            double v = a.liability;
            // Width 5 with 2 decimals, as packed into CA2. A negative rate is refused.
            const int r = numberField(14, kRightCol, rightCaption("Liability %"), v, 5, 2);
            if (r == 2) return Outcome::Left;
            if (r == 1) {
                step = back(step);
                continue;
            }
            if (v < 0) {
                BWARN(23, "Invalid rate");
                continue;
            }
            a.liability = v;
            break;
        }
        case kStockTable: {
            // The opening and closing stock values of a stock account on file.
            if (!applies(step)) break;
            // STOCKTBL gets the code and a flag by reference. Unless it sets the flag true, the
            // chain steps back. Keep and the saved screen undo what it changes.
            if (!xb::findProc("STOCKTBL")) {
                BWARN(23, "Incomplete Module :STOCKTBL");
                break;
            }
            Value done = Value::logic(false);
            xb::ArgList args;
            args.add(Value::str(a.code));
            args.addRef(done);
            {
                areas::Keep keep;
                const std::string under = xb::saveScreen(0, 0, xb::kRows - 1, xb::kCols - 1);
                xb::callProc("STOCKTBL", args);
                xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, under);
            }
            xb::dbSelectArea("MASTER");
            xb::dbSetOrder(1);
            if (!(done.isLogic() && done.l())) {
                step = back(step);
                continue;
            }
            break;
        }
        case kFigures: {
            if (!applies(step)) break;
            // The figures of the kind, in a box of their own.
            struct Figure {
                const char* caption;
                double* value;
            };
            std::vector<Figure> figs;
            // The pointers edit a's figures in place. Kind "4" has six figures; other accounts
            // have two. The box grows with the count, rows 12 to 15 for two.
            if (kind == "4")
                figs = {{"Gross block upto Prev.Yr:", &a.pdebit},        {"Adj.in gross blk Prev.Yr:", &a.pcredit},
                        {"Depreciation upto previous  Yr:", &a.polddpr}, {"Adj.in gross blk This Yr:", &a.cdebit},
                        {"Depreciation debits of this Yr:", &a.ccredit}, {"Depreciation Adj. of this Yr:", &a.colddpr}};
            else if (letter() == "G" || letter() == "0")
                figs = {{"Prev.Year purchase :", &a.pdebit}, {"Prev.Year sales:", &a.pcredit}};
            else
                figs = {{"Prev.Year debits :", &a.pdebit}, {"Prev.Year credits:", &a.pcredit}};
            const std::string under = xb::saveScreen(0, 0, xb::kRows - 1, xb::kCols - 1);
            BOX(12, 20, 13 + int(figs.size()), 75, "R");
            for (size_t i = 0; i < figs.size(); ++i)
                xb::dispOutAt(12 + int(i) + 1, 22, xb::padr(figs[i].caption, 32) + xb::strNum(*figs[i].value, 13, 2));
            size_t i = 0;
            int r = 0;
            // Back on a later figure returns to the one before, and back on the first leaves the
            // box with a step back. Leave ends editing. Figures already entered stay in a either
            // way.
            while (i < figs.size()) {
                double v = *figs[i].value;
                r = numberField(13 + int(i), 22, xb::padr(figs[i].caption, 31), v, 13, 2);
                if (r == 2) break;
                if (r == 1) {
                    if (i == 0) break;
                    --i;
                    continue;
                }
                *figs[i].value = v;
                ++i;
            }
            xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, under);
            if (r == 2) return Outcome::Left;
            if (i < figs.size()) {
                step = back(step);
                continue;
            }
            break;
        }
        case kConfirm: {
            // The sign comes back here, so any return to the opening or side steps is counted
            // again at the next confirm.
            a.opening = side == "1" ? -amount : amount;
            std::string q = "Confirm Informations <Y>";
            if (menu) q += "  <U>=Prev.A/c  <D>=Next A/c";
            std::string ans = xb::upper(BWARN(23, q));
            // Esc comes back as the escape character. Other answers besides Y, U and D return to
            // the side step, or to the user code when there is no opening.
            if (ans == "\x1B") return Outcome::Left;
            if (menu && !isNew && ans == "U") return Outcome::Prev;
            if (menu && !isNew && ans == "D") return Outcome::Next;
            if (ans != "Y") {
                step = noOpening() ? kUser : kSide;
                continue;
            }
            std::string why;
            const SaveResult r = saveAccount(a, &why);
            // Changed goes up as Reload for editStored to read the record again. Refused starts
            // the chain again at the name, with every entry kept.
            if (r == SaveResult::Changed) {
                BWARN(23, why);
                return Outcome::Reload;
            }
            if (r == SaveResult::Refused) {
                BWARN(23, why);
                step = kName;
                continue;
            }
            return Outcome::Saved;
        }
        default:
            break;
        }
        (void)dir;
        ++step;
    }
    return Outcome::Left;
}

}  // namespace

// Reads the current MASTER record. An empty type or method becomes "0", and carry is "1" only when
// TFIN holds "1". The deduction fields are read for every account.
AccountEntry accountFromRecord() {
    AccountEntry a;
    a.code = ftextRtrim("MCE");
    a.name = ftextRtrim("MNE");
    a.userCode = ftextRtrim("CUCODE");
    a.opening = fnum("MOB");
    a.gp = ftextRtrim("GP");
    a.taxSystem = ftextRtrim("TAXSYSTEM");
    a.type = ftextRtrim("GP1");
    if (a.type.empty()) a.type = "0";
    a.rate = fnum("MTR");
    a.brief = ftextRtrim("BREIF");
    a.serial = int(fnum("MCE1"));
    a.method = ftextRtrim("TAXV");
    if (a.method.empty()) a.method = "0";
    a.abatement = fnum("MTR2");
    a.gstGroup = ftextRtrim("GSTHEAD");
    a.bottomCharges = ftextRtrim("BOTTCHRG");
    a.taxHeads = ftextRtrim("TAXHEADS");
    a.deduct = ftextRtrim("GDISC") == "1";
    a.deductRate = fnum("WDISC");
    a.minExpense = fnum("ODDAYS");
    a.tdsAccount = ftextRtrim("TDS_AC");
    a.carry = ftextRtrim("TFIN") == "1" ? "1" : "0";
    a.modvat = ftextRtrim("MODV");
    a.adlg = ftextRtrim("ADLG");
    a.sch1 = ftextRtrim("SCH1");
    a.taxAccount = ftextRtrim("TAXHEAD");
    a.stockAccount = ftextRtrim("STKHEAD");
    a.salesForm = ftextRtrim("SALFORM");
    a.purchaseForm = ftextRtrim("PURFORM");
    a.declared = ftextRtrim("INCL") == "1";
    a.ca2 = ftextRtrim("CA2");
    // Padded to 24 so that every slice below stays inside the text, even when CA2 is short or
    // blank.
    const std::string ca2 = xb::padr(a.ca2, 24);
    if (xb::left(a.code, 1) == "G") {
        // What the packed text holds is read back from it where the fields are blank.
        if (a.taxAccount.empty() && a.taxSystem != "1") a.taxAccount = xb::alltrim(ca2.substr(0, 5));
        if (a.salesForm.empty()) a.salesForm = xb::alltrim(ca2.substr(5, 1));
        // The liability has no field of its own, so it is always read from the packed text.
        a.liability = std::atof(ca2.substr(6, 5).c_str());
        if (a.stockAccount.empty()) a.stockAccount = xb::alltrim(ca2.substr(11, 5));
        if (a.purchaseForm.empty()) a.purchaseForm = xb::alltrim(ca2.substr(16, 1));
    }
    // Blank forms mean none, "0", as the form steps write them.
    if (a.salesForm.empty()) a.salesForm = "0";
    if (a.purchaseForm.empty()) a.purchaseForm = "0";
    if (xb::left(a.code, 1) == "2") a.netProfit = std::atof(ca2.substr(0, 12).c_str());
    a.pdebit = fnum("PDEBIT");
    a.pcredit = fnum("PCREDIT");
    a.polddpr = fnum("POLDDPR");
    a.cdebit = fnum("CDEBIT");
    a.ccredit = fnum("CCREDIT");
    a.colddpr = fnum("COLDDPR");
    // The snapshot that changedSince compares with at the next save.
    a.seen = readFields(accountFields());
    return a;
}

namespace {

AccountEntry fromRecord() { return accountFromRecord(); }

// The entry screen over a, shown again from the stored record each time another node changed it
// meanwhile.
Outcome editStored(AccountEntry a, bool menu) {
    for (;;) {
        const Outcome o = editAccount(a, menu);
        if (o != Outcome::Reload) return o;
        xb::dbSelectArea("MASTER");
        if (!codeExists(a.code) || xb::deleted()) {
            BWARN(23, "Such head does not exist");
            return Outcome::Left;
        }
        a = fromRecord();
    }
}

// The search field: true with the record found (or a blank a for a new account).
bool search(AccountEntry& a, bool& leave) {
    // The last row inside the menu's frame, which the entry box uses only for a tax account's heads:
    // the row is cleared to the box's border when the search comes back over the box.
    constexpr int kRow = 19;
    // Row 19 inside the box, so the search text shares it only with a tax account's heads.
    GetsField f;
    f.row = kRow;
    f.col = 26;
    xb::dispOutAt(kRow, 12, xb::padr("Search      :", 66));
    Value v = Value::str(std::string(10, ' '));
    GETS(v, f);
    // The letters typed are a search, not a value: the field is clear again whatever they found.
    xb::dispOutAt(kRow, 26, std::string(10, ' '));
    // Esc or back sets leave, which ends MAPRG1's loop.
    if (f.esc || f.back) {
        leave = true;
        return false;
    }
    std::string s = xb::alltrim(v.s());
    a = AccountEntry{};
    // A blank search gives a blank entry, which editAccount treats as a new account and asks its
    // group.
    if (s.empty()) return true;
    if (codeExists(s)) {
        a = fromRecord();
        return true;
    }
    bool hasDigit = s.find_first_of("0123456789") != std::string::npos;
    // A five-character text with a digit that is not on file offers a new account in the group of
    // its first letter: "G0123" gives group "G". The code itself is chosen at save.
    if (hasDigit && s.size() == 5) {
        if (xb::upper(BWARN(23, "code " + s + " does not exist,press  <Y> to creat new")) != "Y") return false;
        a.group = s.substr(0, 1);
        return true;
    }
    // A user code names its head; other letters open the list of the heads at the first name
    // they begin (F7 there narrows it), where Esc asks again.
    const LookUp found = LOOKUP(s, "1", "", 10);
    // Left asks the search again. Unknown, or s not on file afterwards, warns and asks again.
    if (found == LookUp::Left) return false;
    if (found == LookUp::Unknown || !codeExists(s)) {
        BWARN(23, "Such head does not exist");
        return false;
    }
    a = fromRecord();
    return true;
}

}  // namespace

// Mode "Y" is the menu: it searches and edits accounts until it is left. Otherwise action "D"
// deletes the current account, "2" or "E" edits it, and any other action runs a single search and
// edit. Outside the menu, access and rights are checked first. The screen is put back at the end.
void MAPRG1(std::string_view mode, std::string_view action) {
    const bool menu = xb::upper(mode) == "Y";
    const std::string act = xb::upper(action);
    OwnTables own;
    // own is declared before keep, so keep's destructor, which puts the areas back, runs before
    // own's.
    if (menu) openAccountTables(own);
    areas::Keep keep;
    if (!keep.select("MASTER")) {
        BWARN(23, "Account master is not open");
        return;
    }
    // From a bill or voucher screen the accounts right and the user's dates come first.
    if (!menu && !entryAccessAllowed(rs::Z_ACC, true)) {
        BWARN(23, "Un-authorised accessing");
        return;
    }
    // From a look-up list: adding needs the add right, changing the change right.
    if (!menu && act != "D" && !hasRight(act == "2" || act == "E" ? rs::Z_CHG : rs::Z_ADD)) {
        BWARN(23, kUnauthorised);
        return;
    }
    const std::string saved = xb::saveScreen(0, 0, xb::kRows - 1, xb::kCols - 1);
    if (!menu && (act == "2" || act == "D" || act == "E")) {
        // Acts only on a live current record; at eof or on a deleted record nothing happens.
        if (!xb::eof() && !xb::deleted()) {
            xb::dbSetOrder(1);
            if (act == "D")
                deleteCurrentAccount();
            else
                editStored(fromRecord(), false);
        }
    } else {
        for (;;) {
            AccountEntry a;
            bool leave = false;
            xb::dbSetOrder(1);
            // false without leave asks the search again.
            if (!search(a, leave)) {
                if (leave) break;
                continue;
            }
            Outcome o = editStored(a, menu);
            // <U>/<D>: the neighbouring account in name order, until one is saved or left.
            while (o == Outcome::Prev || o == Outcome::Next) {
                codeExists(a.code);
                xb::dbSetOrder(2);
                xb::dbSkip(o == Outcome::Prev ? -1 : 1);
                if (xb::bof() || xb::eof()) {
                    codeExists(a.code);
                } else {
                    a = fromRecord();
                }
                xb::dbSetOrder(1);
                codeExists(a.code);
                o = editStored(a, menu);
            }
            // Outside the menu only one account is edited.
            if (!menu) break;
        }
    }
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
}

// --- registration -------------------------------------------------------------------------------

namespace {

// With no arguments the menu mode "Y" is used.
Value pMAPRG1(xb::Args& a) {
    MAPRG1(a.has(0) ? a.text(0) : "Y", a.text(1));
    return Value();
}
// The letter is argument 1. The code is returned and also written into argument 0.
Value pLASTCODE(xb::Args& a) {
    std::string code = LASTCODE(a.text(1));
    a[0] = Value::str(code);
    return Value::str(code);
}
// The arguments are prefix, found flag out, code out (written only when found), value, field,
// filter, table and key field, in that order.
Value pACCFIND(xb::Args& a) {
    std::string code;
    bool found = ACCFIND(a.text(0), code, a[3], a.text(4), a.text(5), a.text(6), a.text(7));
    a[1] = Value::logic(found);
    if (found) a[2] = Value::str(code);
    return Value::logic(found);
}
// An argument that is not an array joins to "". The separator defaults to ",".
Value pSTRJOIN(xb::Args& a) {
    std::vector<Value> items;
    if (a[0].isArray()) items = a[0].a().items;
    return Value::str(STRJOIN(items, a.has(1) ? a.text(1) : ","));
}

// Only MAPRG1 carries xb::PROC_NOT_FROM_TEXT.
const xb::ProcDef kAccountProcDefs[] = {
    {"MAPRG1", pMAPRG1, xb::PROC_NOT_FROM_TEXT},
    {"LASTCODE", pLASTCODE},
    {"ACCFIND", pACCFIND},
    {"STRJOIN", pSTRJOIN},
};

}  // namespace

const xb::ProcTable kAccountProcs = kAccountProcDefs;

}  // namespace kx
