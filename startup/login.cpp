// Users, log-in and rights.
#include "startup/login.h"
#include "core/formulas_areas.h"
#include "core/runstate_main.h"
#include "startup/firm_open.h"

#include "core/conv.h"
#include "core/firm_internal.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/sys/files.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "startup/mainprog.h"
#include "startup/procs.h"
#include "ui/pickers.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace {

// Work area numbers: sysmain opens in area 36 for the log-in, and the rights table opens in area
// 18.
constexpr int kSysmainAreaLogin = 36;
constexpr int kAreaArea = 18;
// Stored and typed passwords are both padded to this width before the comparison in step 10.
constexpr int kPasswordWidth = 10;

// Set through setHandOverTrusted; PASS2A skips its prompts only when this is true and the command
// line is not blank.
bool g_trusted = false;

// The user's code as one character ("" when blank).
std::string codeOf(std::string_view userCode) {
    // Keeps the first non-blank character: " 5x" gives "5", and a blank code gives "".
    const std::string c = xb::alltrim(userCode);
    return c.empty() ? std::string() : c.substr(0, 1);
}

// The password through the screen kit's hidden field (false after Esc).
std::string readPassword(int row, int col, bool& esc) {
    std::string pw;
    // PASSWD returns false on Esc, and any text typed so far is then discarded.
    esc = !PASSWD(pw, row, col);
    return esc ? std::string() : pw;
}

// The one-character user code through the one-field input of the screen kit; esc on Esc.
std::string readUserCode(bool& esc) {
    // Starts as a single blank; a non-string result comes back as "", which PASS2A treats as blank
    // and answers with the user list.
    Value code = Value::str(" ");
    GetsField f;
    f.row = 11;
    f.col = 35;
    // No checks and no look-up: any character is taken.
    for (int i = 0; i < 5; ++i) f.cond[i] = f.msg[i] = "";
    f.msg6.clear();
    f.lookup.clear();
    GETS(code, f);
    esc = f.esc;
    return code.isStr() ? code.s() : std::string();
}

// The list of users (all rows "u" + code but the administrator's) in the record browser under
// view code "3"; the chosen code, "" when none.
std::string pickUser() {
    int count = 0;
    // Expects sysmain to be the selected area. The count comes first, so an empty list returns ""
    // without opening the browser, and the browser is told how many rows to expect.
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string vn = ftext("VN");
        // Skips rows that are not user rows, rows with a blank code and the administrator's "u0".
        if (vn.size() < 2 || vn[0] != 'u' || vn[1] == ' ' || xb::rtrim(vn) == "u0") continue;
        ++count;
    }
    if (count == 0) return {};
    xb::dbSetFilter("LEFT(VN,1)==\"u\" .AND. !(RTRIM(VN)==\"u0\")");
    const std::string vn = listSysmainRows("3", "Select user ", count);
    // The chosen key is "u" plus the code, so "u5" gives "5".
    return vn.size() > 1 ? vn.substr(1, 1) : std::string();
}

// The stored text of a user's firm slots, joined from their fields.
std::string slotText() {
    std::string s;
    // Each slot field is padded to its own width, so slot n starts at (n - 1) * kSlotWidth in the
    // joined text.
    for (const SlotField& f : kSlotFields) s += xb::padr(ftext(f.name), f.width);
    return s;
}

std::string slotOf(const std::string& slots, char letter) {
    // A letter without a slot number, or text too short to hold its slot, gives a blank slot,
    // which callers read as no access to that firm.
    const int n = firmSlotNumber(letter);
    if (n < 1 || size_t(n * kSlotWidth) > slots.size()) return std::string(kSlotWidth, ' ');
    return slots.substr(size_t((n - 1) * kSlotWidth), kSlotWidth);
}

// Dates become their dtos form so that step 3 of PASS2C can compare them as strings with the
// eight-character limits; any other value gives "".
std::string dtos(const Value& v) {
    if (v.isDate()) return xb::dateToDtos(v.j());
    return v.isStr() ? xb::alltrim(v.s()) : std::string();
}

// A date limit: written "bde>= z_date1" when it stands first, " .and. bde >= z_date1" after.
void joinDate(std::string& filter, const char* field, const char* op, const char* var, bool has) {
    if (!has) return;
    if (filter.empty())
        filter = std::string(field) + op + " " + var;
    else
        filter += std::string(" .and. ") + field + " " + op + " " + var;
}

}  // namespace

void setHandOverTrusted(bool trusted) { g_trusted = trusted; }
bool handOverTrusted() { return g_trusted; }

void PASS2A(std::string& userCode, bool& ok, std::string& firms, int& tries) {
    areas::Keep keep;
    ok = false;
    // Both conditions are needed: a hand-over line whose seal did not hold still gets the full
    // prompts.
    const bool handOver = !xb::alltrim(rs::C_LINE.text()).empty() && g_trusted;
    const std::string saved = xb::saveScreen();
    // Every return except the quit in step 4 runs finish, so the log-in box never stays on screen.
    auto finish = [&] { xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved); };

    // 1. sysmain with its index made afresh, when no other copy has the table open (another
    // copy's open index is never made again under it; a missing one is made all the same).
    xb::dbSelectArea(kSysmainAreaLogin);
    // The log-in area is closed first, so the open below starts from nothing.
    if (xb::used()) xb::dbCloseArea();
    const std::string root = folders::zdi();
    // When the first open fails but sysmain.ntx is missing, a second open with the default
    // arguments gets the table, so the index can still be built.
    bool fresh = openTable(kSysmainAreaLogin, root + "\\sysmain", "sysmain", {}, false);
    if (!fresh && !xb::fileExists(root + "\\sysmain.ntx"))
        fresh = openTable(kSysmainAreaLogin, root + "\\sysmain", "sysmain");
    if (fresh) {
        // The index is on VN, the key every seek below uses ("u" + code, "u0"); the area is then
        // closed so that openSysmain reopens it with the new index.
        xb::dbCreateIndex(root + "\\sysmain", "VN");
        xb::dbCloseArea();
    }
    // On failure ok stays false and the code comes back unchanged.
    if (!openSysmain(kSysmainAreaLogin)) {
        ask(23, "Unable to open " + root + "\\SYSMAIN.DBF");
        finish();
        return;
    }

    // 2, 3. The user code.
    if (!handOver) {
        xb::dispBox(10, 20, 13, 60, 2, rs::COLR1.text());
        xb::clearArea(11, 21, 12, 59);
        xb::dispOutAt(11, 24, "User-code: ");
        xb::dispOutAt(12, 24, "Pass-word: ");
    }
    // A code handed in, from the hand-over line or an earlier try, skips the prompt. Esc leaves ok
    // false, and a blank entry opens the user list; an empty answer from the list also ends the
    // log-in.
    if (codeOf(userCode).empty()) {
        say(23, "Enter user code");
        bool esc = false;
        std::string c = readUserCode(esc);
        if (esc) {
            finish();
            return;
        }
        if (codeOf(c).empty()) {
            c = pickUser();
            if (c.empty()) {
                finish();
                return;
            }
        }
        userCode = codeOf(c);
    }
    const std::string code = codeOf(userCode);

    // 4. The administrator's password must be defined; every log-in marks the "u0" row.
    if (xb::dbSeek(Value::str("u0"), 0)) {
        // The mark is written only under a record lock; when the lock fails, the log-in goes on
        // without it.
        if (xb::rLock()) {
            xb::fieldPut("MCN12", Value::str("1"));
            xb::dbCommit();
            xb::dbRUnlock(xb::recNo());
        }
        const std::string adm = unscramble(xb::left(ftext("MCN7"), 10), kConvKeyPassword);
        // This runs for every user, not only the administrator: while the administrator's stored
        // password still begins with the no-password text, the program quits here for all of them.
        if (adm.compare(0, kNoAdminPassword.size(), kNoAdminPassword) == 0) {
            ask(23, "Define administrator pass-word at first in USERS MGMT. of DORVU.EXE");
            xb::dbCloseAll();
            xb::quit();
        }
    }

    // 5, 6. The user's row.
    if (!xb::dbSeek(Value::str("u" + code), 0)) {
        ask(23, "Invalid user code:");
        finish();
        return;
    }
    // Name and password are stored scrambled in the first ten characters of VV and MCN7, each with
    // its own key.
    const std::string name = xb::rtrim(unscramble(xb::left(ftext("VV"), 10), kConvKeyName));
    const std::string password = xb::padr(unscramble(xb::left(ftext("MCN7"), 10), kConvKeyPassword), kPasswordWidth);
    if (!handOver) xb::dispOutAt(11, 35, xb::padr(name, 10));

    // 7. The firms the user may open.
    firms.clear();
    // The administrator gets an empty list here; PASS2B gives code "0" every right whatever the
    // firm.
    if (code != "0") {
        const std::string slots = slotText();
        const uint32_t userRec = xb::recNo();
        // Each "c" row names a firm letter, which is added once and only when the user's slot for
        // it is not blank: filled slots for A and C give firms "AC".
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            const std::string vn = ftext("VN");
            if (vn.size() < 2 || vn[0] != 'c' || vn[1] == ' ') continue;
            if (!xb::alltrim(slotOf(slots, vn[1])).empty() && firms.find(vn[1]) == std::string::npos) firms += vn[1];
        }
        // The scan leaves the table at end of file; this puts it back on the user's row.
        xb::dbGoTo(userRec);
    }

    // 8. The answer.
    std::string answer;
    if (!handOver) {
        say(23, code == "0" ? "Enter administrator pass-word" : "Enter user's pass-word");
        bool esc = false;
        answer = readPassword(12, 35, esc);
        if (esc) {
            finish();
            return;
        }
    } else {
        // A trusted hand-over answers with the stored password itself, adding "!" to carry the
        // quantity-less mode across when that mode is already on.
        answer = xb::rtrim(password) + (xb::alltrim(rs::ZQTYFLG.text()) == "noqty" ? "!" : "");
    }

    // 9. The try; the quantity-less mode of edition K.
    ++tries;
    // Only edition K reads the marker. One leading and one trailing "!" are stripped, so "!abc!"
    // and "abc!" both give "abc", and "noqty" is switched on before the comparison, whatever its
    // outcome.
    if (xb::upper(xb::alltrim(rs::MVL.text())) == "K") {
        std::string a = xb::rtrim(answer);
        bool noqty = false;
        if (!a.empty() && a.front() == '!') {
            a.erase(0, 1);
            noqty = true;
        }
        if (!a.empty() && a.back() == '!') {
            a.pop_back();
            noqty = true;
        }
        if (noqty) {
            rs::ZQTYFLG.set(xb::Value::str("noqty"));
            answer = a;
        }
    }

    // 10. The comparison.
    if (xb::padr(answer, kPasswordWidth) == password) {
        ok = true;
    } else {
        xb::bell();
        ask(23, "Invalid password" + rs::GM.text());
    }
    // 11.
    finish();
}

void PASS2B(std::string_view userCode, std::string_view firmLetter) {
    areas::Keep keep;
    const std::string code = codeOf(userCode);
    // The administrator needs no slot: TRIGHT "0" is the all-rights value that PASS2C looks for.
    if (code == "0") {
        rs::TRIGHT.set(xb::Value::str("0"));
        rs::TENTRY.set(xb::Value::str("   "));
        return;
    }
    xb::dbSelectArea(kSysmainAreaLogin);
    // When sysmain cannot be opened, TRIGHT and TENTRY keep their earlier values.
    if (!xb::used() && !openSysmain(kSysmainAreaLogin)) return;
    std::string slot(kSlotWidth, ' ');
    const std::string letter = xb::alltrim(firmLetter);
    if (!code.empty() && !letter.empty() && xb::dbSeek(Value::str("u" + code), 0)) {
        const std::string stored = slotOf(slotText(), letter[0]);
        // A blank stored slot stays blank without unscrambling, giving TRIGHT " " and TENTRY "
        // ", so PASS2C neither grants every right nor reads a rights row.
        if (!xb::alltrim(stored).empty()) slot = unscramble(stored, kConvKeySlot);
    }
    // The slot's second character feeds TRIGHT and its third to fifth feed TENTRY.
    rs::TRIGHT.set(xb::Value::str(slot.substr(1, 1)));
    rs::TENTRY.set(xb::Value::str(slot.substr(2, 3)));
}

// The filter texts name the memory variables rather than their values, so they follow z_bil,
// z_date1 and the rest when evaluated later. For example, zBil "AB" with zDate1 set and zDate2
// blank gives sal "bti $ z_bil .and. bde >= z_date1".
RowFilters rowFilters(std::string_view zBil, std::string_view zPur, std::string_view zVou, std::string_view zSvou,
                      std::string_view zDate1, std::string_view zDate2) {
    RowFilters r;
    const bool d1 = !xb::alltrim(zDate1).empty(), d2 = !xb::alltrim(zDate2).empty();
    // The bill list needs more than one character and the other type lists only need to be
    // non-blank; orders and collections get date limits only.
    if (xb::alltrim(zBil).size() > 1) r.sal = "bti $ z_bil";
    joinDate(r.sal, "bde", ">=", "z_date1", d1);
    joinDate(r.sal, "bde", "<=", "z_date2", d2);
    if (!xb::alltrim(zPur).empty()) r.pur = "vtype $ z_pur";
    joinDate(r.pur, "bde", ">=", "z_date1", d1);
    joinDate(r.pur, "bde", "<=", "z_date2", d2);
    if (!xb::alltrim(zVou).empty()) r.vou = "vtype $ z_vou";
    joinDate(r.vou, "tde", ">=", "z_date1", d1);
    joinDate(r.vou, "tde", "<=", "z_date2", d2);
    if (!xb::alltrim(zSvou).empty()) r.stk = "vtype $ z_svou";
    joinDate(r.stk, "gde", ">=", "z_date1", d1);
    joinDate(r.stk, "gde", "<=", "z_date2", d2);
    joinDate(r.ord, "tde", ">=", "z_date1", d1);
    joinDate(r.ord, "tde", "<=", "z_date2", d2);
    joinDate(r.col, "odt", ">=", "z_date1", d1);
    joinDate(r.col, "odt", "<=", "z_date2", d2);
    return r;
}

void PASS2C(std::string_view userCode, std::string_view menuLetter, std::string_view rowLetter,
            std::string_view subOption) {
    static const xb::Var* const kBlock1[] = {&rs::Z_ADD,  &rs::Z_DEL,  &rs::Z_PRN,  &rs::Z_RATE, &rs::Z_STK,
                                             &rs::Z_NEXT, &rs::Z_CHAL, &rs::Z_CRED, &rs::Z_ACC,  &rs::Z_ITM};
    static const xb::Var* const kAll[] = {&rs::Z_ADD,  &rs::Z_DEL,   &rs::Z_PRN,  &rs::Z_RATE, &rs::Z_STK,
                                          &rs::Z_NEXT, &rs::Z_CHAL,  &rs::Z_CRED, &rs::Z_ACC,  &rs::Z_ITM,
                                          &rs::Z_DLR,  &rs::Z_CHG,   &rs::Z_PROF, &rs::Z_COST, &rs::Z_DIS,
                                          &rs::Z_PAID, &rs::Z_ALLOW, &rs::Q_ALLOW};
    static const xb::Var* const kFilters[] = {&rs::SAL_F, &rs::PUR_F, &rs::VOU_F, &rs::STK_F,
                                              &rs::COL_F, &rs::ORD_F, &rs::HIDE_F};
    areas::Keep keep;
    const std::string code = codeOf(userCode);
    const bool admin = code == "0";
    const std::string tright = xb::alltrim(rs::TRIGHT.text());

    // 1. Every right.
    if (tright == "0" || admin) {
        for (const xb::Var* v : kAll) v->set(Value::str("Y"));
        for (const xb::Var* v : {&rs::Z_BIL, &rs::Z_PUR, &rs::Z_VOU, &rs::Z_SVOU, &rs::Z_HIDE})
            v->set(Value::str("     "));
        for (const xb::Var* v : kFilters) v->set(Value::str(""));
        rs::Z_DATE1.set(xb::Value::str(""));
        rs::Z_DATE2.set(xb::Value::str(""));
        rs::TRIGHT.set(xb::Value::str("0"));
        rs::YES.set(Value::logic(true));
    }
    // 2. The rights row.
    if (!(tright == "1" || (tright == "0" && !admin))) return;
    say(23, "Checking user's authorisation for the option");
    xb::dbSelectArea(kAreaArea);
    // Only a table opened here is closed at the end; one that was already open stays open.
    const bool opened = !xb::used();
    if (opened) {
        const std::string x = folders::xdi();
        if (!openTable(kAreaArea, x + "\\area", "area", {x + "\\ace"})) {
            // Without the table, "0" keeps the rights that step 1 gave, and any other level is
            // refused.
            rs::YES.set(Value::logic(tright == "0"));
            return;
        }
    }
    const char m = menuLetter.empty() ? ' ' : menuLetter[0];
    const char r = rowLetter.empty() ? ' ' : rowLetter[0];
    // Blank letters become spaces in the key, and a missing sub-option becomes "0".
    const char s = subOption.empty() ? '0' : subOption[0];
    const std::string key = rightsRowKey(code.empty() ? ' ' : code[0], m, r, s);
    if (xb::dbSeek(Value::str(key), 0)) {
        // 3. The six blocks.
        const std::string ane = xb::padr(ftext("ANE"), 40), ane1 = xb::padr(ftext("ANE1"), 20);
        auto block = [](const std::string& f, size_t n) { return unscramble(f.substr(n * 10, 10), kConvKeyRights); };
        const std::string b1 = block(ane, 0), b2 = block(ane, 1), b3 = block(ane, 2), b4 = block(ane, 3);
        const std::string b5 = block(ane1, 0), b6 = block(ane1, 1);
        // The first block gives one flag per right, in kBlock1's order.
        for (int i = 0; i < 10; ++i) kBlock1[i]->set(Value::str(b1.substr(size_t(i), 1)));
        // Blocks 2 and 3 each hold an eight-character date limit followed by two rights flags.
        std::string d1 = b2.substr(0, 8), d2 = b3.substr(0, 8);
        rs::Z_DLR.set(xb::Value::str(b2.substr(8, 1)));
        rs::Z_CHG.set(xb::Value::str(b2.substr(9, 1)));
        rs::Z_PROF.set(xb::Value::str(b3.substr(8, 1)));
        rs::Z_COST.set(xb::Value::str(b3.substr(9, 1)));
        rs::Z_BIL.set(xb::Value::str(xb::alltrim(b4.substr(0, 5))));
        rs::Z_PUR.set(xb::Value::str(xb::alltrim(b4.substr(5, 5))));
        rs::Z_VOU.set(xb::Value::str(xb::alltrim(b5.substr(0, 5))));
        rs::Z_SVOU.set(xb::Value::str(xb::alltrim(b5.substr(5, 5))));
        rs::Z_HIDE.set(xb::Value::str(b6.substr(0, 5)));
        // Any value but "N" grants the discount and paid rights; the two allow flags are copied as
        // stored.
        rs::Z_DIS.set(xb::Value::str(b6.substr(5, 1) == "N" ? "N" : "Y"));
        rs::Z_PAID.set(xb::Value::str(b6.substr(6, 1) == "N" ? "N" : "Y"));
        rs::Z_ALLOW.set(xb::Value::str(b6.substr(7, 1)));
        rs::Q_ALLOW.set(xb::Value::str(b6.substr(8, 1)));
        const Value* f1 = rs::DATE1.exists() ? &rs::DATE1.get() : nullptr;
        const Value* f2 = rs::DATE2.exists() ? &rs::DATE2.get() : nullptr;
        const std::string firm1 = f1 ? dtos(*f1) : std::string(), firm2 = f2 ? dtos(*f2) : std::string();
        // A lower limit is kept only when it lies after the firm's DATE1, and an upper limit only
        // when the firm has a DATE2 and the limit lies before it. A limit that adds nothing is
        // cleared and builds no filter term.
        if (xb::alltrim(d1).empty() || !(d1 > firm1)) d1.clear();
        if (xb::alltrim(d2).empty() || firm2.empty() || !(d2 < firm2)) d2.clear();
        rs::Z_DATE1.set(xb::Value::str(d1));
        rs::Z_DATE2.set(xb::Value::str(d2));
        // The filters are built from the values just set, so they match the rights row; HIDE_F is
        // not rebuilt here.
        const RowFilters rf =
            rowFilters(rs::Z_BIL.text(), rs::Z_PUR.text(), rs::Z_VOU.text(), rs::Z_SVOU.text(), d1, d2);
        rs::SAL_F.set(xb::Value::str(rf.sal));
        rs::PUR_F.set(xb::Value::str(rf.pur));
        rs::VOU_F.set(xb::Value::str(rf.vou));
        rs::STK_F.set(xb::Value::str(rf.stk));
        rs::ORD_F.set(xb::Value::str(rf.ord));
        rs::COL_F.set(xb::Value::str(rf.col));
        rs::YES.set(Value::logic(true));
    } else {
        // 4.
        rs::YES.set(Value::logic(tright == "0"));
    }
    // 6.
    if (opened) xb::dbCloseArea();
}

namespace {

using xb::Args;

// Arguments go in and come back by reference, in order code, success, firm letters and tries; the
// success is also the return value.
Value pPASS2A(Args& a) {
    std::string code = a.text(0), firms;
    bool ok = false;
    int tries = int(a[3].n());
    PASS2A(code, ok, firms, tries);
    a[0] = Value::str(code);
    a[1] = Value::logic(ok);
    a[2] = Value::str(firms);
    a[3] = Value::num(tries);
    return Value::logic(ok);
}

// PASS2C(user, nn letter, nd letter, @rights in the documented order..., sub-option).
Value pPASS2C(Args& a) {
    static const xb::Var* const kRefs[] = {&rs::Z_ADD,  &rs::Z_DEL,   &rs::Z_PRN,   &rs::Z_RATE, &rs::Z_STK,
                                           &rs::Z_NEXT, &rs::Z_DATE1, &rs::Z_DATE2, &rs::Z_CHAL, &rs::Z_CRED,
                                           &rs::Z_ACC,  &rs::Z_ITM,   &rs::Z_DLR,   &rs::Z_BIL,  &rs::Z_PUR,
                                           &rs::Z_VOU,  &rs::Z_SVOU,  &rs::Z_HIDE,  &rs::Z_CHG,  &rs::Z_PROF};
    // Three leading arguments plus twenty references put the sub-option at index 23; it defaults
    // to "0" when missing or not text.
    constexpr size_t kSubArg = 3 + std::size(kRefs);
    const std::string sub = a.count() > kSubArg && a[kSubArg].isStr() ? a[kSubArg].s() : std::string("0");
    PASS2C(a.text(0), a.text(1), a.text(2), sub);
    // Copies back only as many references as the caller passed, and only variables that exist.
    for (size_t i = 0; i < std::size(kRefs) && 3 + i < a.count(); ++i) {
        if (kRefs[i]->exists()) a[3 + i] = kRefs[i]->get();
    }
    // Without YES the answer is a refusal.
    return rs::YES.exists() ? rs::YES.get() : Value::logic(false);
}

const xb::ProcDef kLoginProcDefs[] = {
    {"PASS2A", pPASS2A, xb::PROC_NOT_FROM_TEXT},
    {"PASS2B", xb::adapt<PASS2B>, xb::PROC_NOT_FROM_TEXT},
    {"PASS2C", pPASS2C, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kLoginProcs = kLoginProcDefs;

}  // namespace kx
