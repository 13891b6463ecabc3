// GETS: one field read with its checks, the code look-up, time spans and the arithmetic pop-up.
#include <cctype>
#include <cmath>
#include <span>

#include "core/runstate.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/expr/expr.h"
#include "runtime/term/get.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/settings.h"
#include "runtime/value/strings.h"
#include "runtime/value/transform.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "ui/browse.h"
#include "ui/entry.h"
#include "ui/pickers.h"
#include "ui/ui.h"
#include "ui/ui_internal.h"
#include "ui/ui_runstate.h"

namespace kx {

namespace {

using xb::Value;

// The field being read, for the copy key.
xb::Get* g_active = nullptr;

bool isIn(std::string_view s, std::initializer_list<std::string_view> set) {
    for (auto v : set)
        if (s == v) return true;
    return false;
}
bool isAccountKind(std::string_view k) { return isIn(k, {"1", "B", "E"}); }
bool isItemKind(std::string_view k) { return isIn(k, {"2", "8", "I", "i", "s", "^", "K"}); }
// An empty prefix matches anything, so VALD1 accepts every code when the group is blank.
bool beginsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// A picture argument: a quoted picture or the name of a variable holding one.
std::string pictureOf(const std::string& mode) {
    // A quoted picture is unquoted, e.g. "'99.99'" gives 99.99; an unquoted name is compiled and
    // evaluated with errors turned into NIL, and a result that is no string leaves the text itself
    // as the picture.
    std::string t = xb::alltrim(mode);
    if (t.empty()) return t;
    std::string pic;
    if ((t.front() == '\'' || t.front() == '"') && t.size() >= 2 && t.back() == t.front()) {
        pic = t.substr(1, t.size() - 2);
    } else {
        std::string err;
        xb::Expr e = xb::tryCompile(t, &err);
        Value v;
        if (e.valid()) {
            xb::ErrorBlockScope scope([](xb::Error&) { return xb::ErrorAnswer::substitute(Value()); });
            v = e.eval();
        }
        pic = v.isStr() ? v.s() : t;
    }
    pic = xb::alltrim(pic);
    // A variable holding a quoted picture is unquoted here as well.
    if (pic.size() >= 2 && (pic.front() == '\'' || pic.front() == '"') && pic.back() == pic.front())
        pic = pic.substr(1, pic.size() - 2);
    return pic;
}

// Evaluates a condition over mvar; true when the value is wrong.
bool conditionFails(const std::string& cond, const Value& value) {
    // The frame makes value visible to cond under the MVAR name as a private; only a logical true
    // fails, so a condition giving any other type lets the value pass.
    xb::ProcFrame frame("VALD");
    xb::declarePrivate(rs::MVAR.name(), value);
    Value r = xb::evalText(cond);
    return r.isLogic() && r.l();
}

bool failWith(const std::string& msg, GetsField& f) {
    // F_BEEP, or 0 when it does not exist, goes to BWARN as its beep setting; back is set so the
    // caller asks again, and the result is always true.
    BWARN(23, expandMacros(msg), kNoArg, int(rs::F_BEEP.exists() ? rs::F_BEEP.number() : 0));
    f.back = true;
    xb::setCursor(0);
    return true;
}

// Restores what GETS changes for the time of one read.
struct ReadScope {
    // Each member takes its setting when GETS builds the scope; the destructor puts all of them
    // back on every return of GETS, the time-span path included.
    Value tabKey = xb::getKey(xb::K_TAB);
    Value rightKey = xb::getKey(xb::K_RBUTTONDOWN);
    std::string colour = xb::getColor();
    bool escape = xb::settings().escape;
    bool century = xb::settings().century;
    ~ReadScope() {
        xb::setKey(xb::K_TAB, tabKey);
        xb::setKey(xb::K_RBUTTONDOWN, rightKey);
        xb::setColor(colour);
        xb::settings().escape = escape;
        xb::settings().century = century;
    }
};

enum class ReadEnd { Enter, Back, Esc, Page };

// Reads one field: bound keys run, armed exit keys end it as Enter (PROCKEY tells which),
// PgUp/PgDn end it as Page.
ReadEnd readField(xb::Get& g) {
    // g_active lets the Ctrl+C filter copy this field's buffer; the Clear guard resets it on every
    // return.
    g_active = &g;
    struct Clear {
        ~Clear() { g_active = nullptr; }
    } clear;
    g.setFocus();
    for (;;) {
        int key = xb::inkey(0);
        if (ui::isArmed(key)) {
            // Before an armed or bound key acts, a changed value is stored unless its date text is
            // invalid, so PROCKEY handlers and bindings see the typed value.
            if (g.changed() && !g.badDate()) g.assign();
            rs::PROCKEY.set(Value::num(key));
            g.killFocus();
            return ReadEnd::Enter;  // an armed exit key leaves the field as Enter does
        }
        if (!xb::getKey(key).isNil()) {
            if (g.changed() && !g.badDate()) g.assign();
            xb::runKeyBinding(key);
            // The binding may change the variable, so the buffer is refreshed from it.
            g.updateBuffer();
            continue;
        }
        g.applyKey(key);
        int st = g.exitState();
        if (st == xb::GE_NOEXIT) continue;
        if (st == xb::GE_ESCAPE) {
            g.killFocus();
            return ReadEnd::Esc;
        }
        if (g.badDate()) {
            // A text that is no date is refused with its reason; the field stays to be corrected.
            g.setExitState(xb::GE_NOEXIT);
            g.applyKey(xb::K_HOME);
            xb::bell();
            WARN(23, "Invalid date");
            continue;
        }
        if (g.changed()) g.assign();
        g.killFocus();
        // Enter or Down ends as Enter; PgUp/PgDn seen as a write exit end as Page; any other exit,
        // such as Up, ends as Back.
        if (st == xb::GE_ENTER || st == xb::GE_DOWN) return ReadEnd::Enter;
        if (st == xb::GE_WRITE && (key == xb::K_PGUP || key == xb::K_PGDN)) return ReadEnd::Page;
        return ReadEnd::Back;
    }
}

// --- the code look-up ----------------------------------------------------------------------

struct ListKind {
    const char* kind;
    const char* title;
    const char* insProc;
};

// Example: group '5' outside area1 gives "<Select department>"; a group in neither table gives
// "<Select code>".
std::string areaTitle(char group, bool area1) {
    struct G {
        char g;
        const char* name;
    };
    static const G kArea[] = {{'1', "subject of work"},
                              {'2', "handling person"},
                              {'3', "maintenance/tasks name"},
                              {'4', "post"},
                              {'5', "department"},
                              {'6', "leave"},
                              {'7', "salary head"},
                              {'8', "range/division/collectorate"},
                              {'9', "id proof type"},
                              {'A', "town"},
                              {'B', "battery make"},
                              {'C', "tyre make"},
                              {'D', "region"},
                              {'E', "truck/cost-centre no."},
                              {'F', "machine activity"},
                              {'G', "location"},
                              {'H', "duty-credit head"},
                              {'I', "marketing person"},
                              {'J', "phrase"},
                              {'Q', "phrase"},
                              {'K', "phrase"},
                              {'O', "bank"},
                              {'P', "schedule 1"},
                              {'S', "name"},
                              {'T', "tax form book"},
                              {'Y', "additional group"},
                              {'Z', "country"},
                              {'!', "vehicle type"},
                              {'@', "goods type"},
                              {'#', "formula"}};
    static const G kArea1[] = {{'B', "transport"},
                               {'C', "stock group"},
                               {'D', "godown/shop/branch"},
                               {'E', "heading"},
                               {'G', "delivery-order no."},
                               {'H', "footer"},
                               {'K', "discount"},
                               {'L', "other group"},
                               {'M', "policy no."},
                               {'N', "form-18 book"},
                               {'O', "bank"},
                               {'R', "time slab"},
                               {'U', "VAT group"},
                               {'V', "district"},
                               {'W', "special group"},
                               {'X', "letter body"}};
    // '%' and '^' outside area1, and 'A' in area1, have titles of their own, checked before the
    // tables.
    if (!area1 && group == '%') return "<ENTER>=Select HSN Code";
    if (!area1 && group == '^') return "<ENTER>=Select UQC Code";
    if (area1 && group == 'A') return "<Select City name >";
    for (const G& g : area1 ? std::span<const G>(kArea1) : std::span<const G>(kArea))
        if (g.g == group) return std::string("<Select ") + g.name + ">";
    return "<Select code>";
}

// VIEW1: the look-up list of a kind over the selected table. False after Esc. nameLetters: the
// list runs in name order over the rows whose names begin with them (the group's rows being
// those the table's filter lets through).
bool VIEW1(const std::string& kind, const std::string& group, Value& value, const std::string* nameLetters = nullptr) {
    const std::string oprg = rs::O_PRG.text();
    const std::string mvl = rs::MVL.text();
    const bool item = isItemKind(kind), account = isAccountKind(kind);
    // codeField is the field whose leading characters hold the group; account kinds use MCE, items
    // IIC (set below), the rest ACE.
    std::string title, line2, ins, codeField = "ACE";
    if (kind == "1") {
        title = "<Select Account Head> or add new";
        line2 = "<New Account Head>";
        ins = "MAPRG1";
        codeField = "MCE";
    } else if (kind == "E") {
        title = "<Select Account Head> or add NEW>";
        codeField = "MCE";
    } else if (kind == "B") {
        title = std::string("<Select ") + (oprg == "M" ? "Employee" : "Party") + " Name or add New>";
        ins = oprg == "M" ? "MEPRG1" : rs::MVLX.text() == "0" ? "MCPRG1A" : "MCPRG1";
        codeField = "MCE";
    } else if (kind == "\xD2") {
        title = "<Select customer name or add new";
        ins = "CUSTOMER";
        codeField = "MCE";
    } else if (kind == "2") {
        title = "<Select Parts>";
        ins = mvl == "K" ? "KIPRG1" : "AIPRG1";
    } else if (kind == "8" || kind == "I" || kind == "^") {
        title = "<Select Product or add New>";
        ins = mvl == "K" ? "KIPRG1" : "AIPRG1";
    } else if (kind == "i") {
        title = "<Select Project/Machine>";
        ins = "OIPRG1";
    } else if (kind == "s") {
        title = "<Select Machine>";
    } else if (kind == "K") {
        title = "<Select Product>";
    } else if (kind == "e") {
        title = areaTitle(group.empty() ? ' ' : group[0], false);
        ins = "AREA";
    } else if (kind == "f") {
        title = areaTitle(group.empty() ? ' ' : group[0], true) + "<F2=Edit>";
        ins = "AREA";
    } else if (kind == "@") {
        title = group == "E" ? "<ENTER>=Select Issue type" : "<ENTER>=Select Business type";
        ins = "XMASTER";
    } else {
        title = "<Select>";
    }
    if (item) codeField = "IIC";
    // An O_PRG of "9" replaces the insert procedure for every kind.
    if (oprg == "9") ins = "DTIMPO1";

    // Only records of the group are listed where the code carries the group.
    std::string prefix, keyExpr;
    // Given letters, the list is bound to names (ANE) starting with them; blank letters bind
    // nothing.
    if (nameLetters) {
        prefix = *nameLetters;
        keyExpr = prefix.empty() ? std::string() : "ANE";
    } else if (!group.empty() && (isIn(kind, {"e", "f", "@"}) || (account && group != "A"))) {
        prefix = group;
        keyExpr = "LEFT(" + codeField + "," + std::to_string(group.size()) + ")";
    }

    if (account || item) {
        std::vector<std::string> names;
        // Account and item lists publish in GFLDLIST the field names set to 5 for their screens.
        FLDLIST(account ? "jjd0A" : "jji0A", names);
        Value list = Value::array();
        for (const std::string& n : names) list.a().items.push_back(Value::str(n));
        rs::GFLDLIST.set(list);
    }
    Value prompts = Value::array();
    prompts.a().items.push_back(Value::str("-6|<F7>=Selective"));
    prompts.a().items.push_back(Value::str("22|<Ins>=To Insert"));
    rs::YPROMPT.set(prompts);

    // Each pass arms F7 again, since EXITKEYS is emptied after the list.
    for (;;) {
        ADDKEYS(std::vector<int>{xb::K_F7});
        ViewCall list;
        list.fl = kind;
        list.mes1 = title;
        list.mes2 = line2;
        list.prg = ins;
        list.v1 = value;
        list.v2 = prefix;
        list.co = keyExpr;
        lookupView(list);
        const int pressed = int(rs::PROCKEY.number());
        rs::EXITKEYS.set(Value::array());
        rs::PROCKEY.set(Value::num(0));
        // F7 on an account or item list runs the selection procedure of its kind, then the filter
        // builder when one exists, and shows the list again from the top.
        if (pressed == xb::K_F7 && (account || item)) {
            xb::callProc(item ? "MRP5E" : oprg == "M" ? "MRP5_C" : "MRP5C");
            // The choices narrow the list through the filter builder of its kind.
            if (const char* b = item ? "MRP5F" : oprg == "M" ? nullptr : "MRP5D"; b && xb::findProc(b)) xb::callProc(b);
            xb::dbGoTop();
            continue;
        }
        rs::YPROMPT.set(Value::array());
        // lookupView leaves prg as "E" when the list is left with Esc.
        return list.prg != "E";
    }
}

// Places a code list of area1 for its look-up at the typed letters: the list runs in code order,
// where the rows of a group stand together (the name order mixes the groups, so a list bound to
// the group would stop at the first name of another one). It starts at the group's first row whose
// name begins with the letters, else at the group's first row.
// False when letters were given and no name of the group begins with them.
bool startAtGroupName(const std::string& group, const std::string& letters) {
    // Code order keeps a group's rows together: the scan starts at the first code beginning with
    // the group and stops at the first that does not; deleted rows are passed over.
    xb::dbSetOrder(1);
    const std::string want = xb::upper(xb::rtrim(letters));
    if (!want.empty()) {
        for (xb::dbSeek(Value::str(group), 1); !xb::eof(); xb::dbSkip()) {
            const Value ace = xb::fieldGet("ACE"), ane = xb::fieldGet("ANE");
            if (!ace.isStr() || ace.s().compare(0, group.size(), group) != 0) break;
            if (!xb::deleted() && ane.isStr() && xb::upper(ane.s()).compare(0, want.size(), want) == 0) return true;
        }
    }
    // With no name matching, the list starts at the group's first row; true only when no letters
    // were typed.
    xb::dbSeek(Value::str(group), 1);
    return want.empty();
}

// The code lists whose look-up runs in code order from the group's first row whose name begins
// with the letters: the lists of area1 and, of area, the HSN codes and the parent groups (schedule
// and additional groups), whose third order does not hold their names.
bool listedByName(const std::string& kind, const std::string& group) {
    return (kind == "f" && !group.empty()) || (kind == "e" && isIn(group, {"%", "Y", "P"}));
}

// The filter keeping a code list to the rows of its group ("" without a group, or when the group
// is not a plain code prefix).
std::string groupFilter(const std::string& group) {
    // Example: group "E" gives LEFT(ACE,1)=="E"; a group holding any non-alphanumeric character
    // gives no filter.
    if (group.empty()) return {};
    for (char c : group)
        if (!std::isalnum(static_cast<unsigned char>(c))) return {};
    return "LEFT(ACE," + std::to_string(group.size()) + ")==\"" + group + "\"";
}

// Places the help-desk types of xmaster (kind "@", whose name order mixes the business and issue
// types) for their look-up: the table keeps to the group's rows, in name order, at the first whose
// name begins with the letters; letters becomes "" (the whole group listed) when no name of the
// group begins with them. False in that case when letters were given.
bool startAtTypeName(const std::string& group, std::string& letters) {
    // Name order within the filtered group: letters are trimmed and uppercased in place, and the
    // row reached by the seek is kept only if its name begins with them; otherwise the whole group
    // is shown from its top.
    xb::dbSetFilter(groupFilter(group));
    xb::dbSetOrder(2);
    letters = xb::upper(xb::rtrim(letters));
    if (!letters.empty()) {
        xb::dbSeek(Value::str(letters), 1);
        const Value ane = xb::eof() ? Value() : xb::fieldGet("ANE");
        if (ane.isStr() && xb::upper(ane.s()).compare(0, letters.size(), letters) == 0) return true;
    }
    letters.clear();
    xb::dbGoTop();
    return false;
}

// Set when the look-up list was shown for the last code resolved.
bool g_listShown = false;

// The HSN list (area rows of group "%") names each row by the HSN code itself: the row whose
// name is the typed code, sought in code order within the group; false when none is.
bool seekGroupName(const std::string& group, const std::string& name) {
    // Whole trimmed names are compared in upper case, skipping deleted rows, within the rows whose
    // codes begin with the group.
    xb::dbSetOrder(1);
    const std::string want = xb::upper(xb::rtrim(name));
    for (xb::dbSeek(Value::str(group), 1); !xb::eof(); xb::dbSkip()) {
        const Value ace = xb::fieldGet("ACE"), ane = xb::fieldGet("ANE");
        if (!ace.isStr() || ace.s().compare(0, group.size(), group) != 0) break;
        if (!xb::deleted() && ane.isStr() && xb::upper(xb::rtrim(ane.s())) == want) return true;
    }
    return false;
}

// Resolves a typed code or name on the selected table; true when GETS is done with the field.
// With pastEndUnknown, letters beyond the last name of the list (or, in a code list, letters no
// name of the group begins with) resolve nothing (false) rather than open the list.
bool resolveCode(Value& value, GetsField& f, bool pastEndUnknown = false) {
    // g_listShown lets LOOKUP tell an Esc from the list apart from a code that VALD1 refused.
    g_listShown = false;
    const std::string& kind = f.kind;
    const std::string& group = f.group;
    const bool account = isAccountKind(kind), item = isItemKind(kind);
    const std::string mvl = rs::MVL.text(), mvlx = rs::MVLX.text(), mvlx1 = rs::MVLX1.text();
    std::string v = ui::textOf(value);
    std::string trimmed = xb::rtrim(v);

    // 1. A full code.
    if (trimmed.size() == 5) {
        // Five characters are sought as a code in order 1; VALD1 then takes or refuses the row for
        // the group.
        xb::dbSetOrder(1);
        if (xb::dbSeek(Value::str(trimmed), 0)) {
            VALD1(value, group, kind, f.back);
            return true;
        }
    }
    // 2. A name (or user code) that identifies one entry.
    if (!trimmed.empty()) {
        bool sought = false, hit = false;
        if (kind == "e" && group == "%") {
            hit = seekGroupName(group, v);
            sought = true;
        } else if (kind == "e" && isIn(group, {"E", "F", "H"})) {
            // Groups E, F and H are sought in order 3 by the group followed by the first six
            // characters.
            xb::dbSetOrder(3);
            hit = xb::dbSeek(Value::str(group + xb::left(v, 6)), 0);
            sought = true;
        } else if (account) {
            // Accounts are sought in order 6 with the text padded to 10.
            xb::dbSetOrder(6);
            hit = xb::dbSeek(Value::str(xb::padr(v, 10)), 0);
            sought = true;
        } else if (item) {
            // Items are sought in order 5 (MVL "A", MVLX1 "L"), 4 (MVL "A" otherwise) or 3.
            xb::dbSetOrder(mvl == "A" ? (mvlx1 == "L" ? 5 : 4) : 3);
            hit = xb::dbSeek(Value::str(v), 0);
            sought = true;
        }
        // With MVLX "E" a hit by name is not taken directly; the list is shown instead.
        if (sought && hit && mvlx != "E") {
            VALD1(value, group, kind, f.back);
            return true;
        }
    }
    // 3. The list.
    const bool partial = v.empty() || v.back() == ' ';
    const bool always = kind == "f" || kind == "4" || (kind == "I" && (isIn(mvlx, {"Y", "k", "e"}) || mvlx1 == "Y"));
    if (!partial && !always) return false;
    // Later rules override earlier ones: an item with MVL "A" and MVLX1 "L" takes 3 and then 5.
    int order = 2;
    if (item && mvl == "A") order = 3;
    if (isIn(kind, {"e", "i", "s", "^"})) order = 3;
    if (kind == "f") order = 2;
    if (item && (rs::MVL0.text() == "8" || (mvl == "A" && mvlx1 == "L"))) order = 5;
    if (kind == "B" && group == "A") order = 4;
    if (item && rs::MFCODE.text() == "g" && rs::PROD_TYPE.text() == "0") order = 2;
    std::string text = trimmed;
    // A trailing '*' on an item text seeks the rest in the order used for names in step 2: "BOLT*"
    // seeks "BOLT" in order 3 when MVL is not "A".
    if (item && !text.empty() && text.back() == '*') {
        text.pop_back();
        order = mvl == "A" ? (mvlx1 == "L" ? 5 : 4) : 3;
    }
    const bool typeList = kind == "@" && !groupFilter(group).empty();
    // The filter the table had, put back however the list ends.
    struct KeepFilter {
        bool on;
        std::string before;
        ~KeepFilter() {
            if (on) xb::dbSetFilter(before);
        }
    } keepFilter{typeList, typeList ? xb::dbFilter() : std::string()};
    if (typeList) {
        if (!startAtTypeName(group, text) && !trimmed.empty() && pastEndUnknown) return false;
    } else if (listedByName(kind, group)) {
        if (!startAtGroupName(group, text) && pastEndUnknown) return false;
    } else {
        xb::dbSetOrder(order);
        // The list starts at the row the seek reaches for the group followed by the text; with
        // pastEndUnknown, reaching the end of the table with letters typed resolves nothing.
        xb::dbSeek(Value::str(group + text), 1);
        if (pastEndUnknown && !text.empty() && xb::eof()) return false;
    }
    WARN(23, "");
    g_listShown = true;
    // Esc from the list sets back yet counts as done, so GETS skips VALD and the caller asks
    // again.
    if (!VIEW1(kind, group, value, typeList ? &text : nullptr)) {
        f.back = true;
        return true;
    }
    VALD1(value, group, kind, f.back);
    return true;
}

// --- time spans ----------------------------------------------------------------------------

// Reads one time (hours.minutes) with its checks; false on Esc (esc set) or when the operator
// left it backwards.
bool readTime(int row, int col, const std::string& prompt, const std::string& cond, Value& t, bool& esc) {
    // The loop asks again after each refused time.
    const std::string gm = rs::GM.text();
    const int beeps = int(rs::F_BEEP.exists() ? rs::F_BEEP.number() : 0);
    for (;;) {
        WARN(23, prompt);
        GetsField f;
        f.row = row;
        f.col = col;
        f.mode = "'99.99'";
        GETS(t, f);
        if (f.esc) {
            esc = true;
            return false;
        }
        if (f.back) {
            rs::PROCKEY.set(Value::num(0));
            return false;
        }
        double v = t.n();
        // The small addition lets a whole hour stored just below its value, such as 9.00 held as
        // 8.9999999999, count as 9 hours; 8.30 gives 8 hours and 30 minutes.
        double hours = std::floor(v + 1e-9);
        double minutes = std::round((v - hours) * 100.0);
        std::string msg;
        // cond is a refusal test over mvar; the checks come in this order, so a failed condition
        // hides the hour and minute checks, and 8.75 gives "Invalid minutes".
        if (conditionFails(cond, t))
            msg = "Invalid time" + gm;
        else if (hours > 24)
            msg = "Invalid hrs." + gm;
        else if (minutes > 59)
            msg = "Invalid minutes" + gm;
        if (msg.empty()) return true;
        BWARN(23, msg, kNoArg, beeps);
    }
}

// Hours.minutes to minutes of the day: 8.30 gives 510.
int toMinutes(double t) {
    double hours = std::floor(t + 1e-9);
    return int(hours) * 60 + int(std::lround((t - hours) * 100.0));
}

// Five columns with two decimals, e.g. 8.3 as " 8.30".
std::string five(double v) { return xb::strNum(v, 5, 2); }

// value holds three five-character numbers, start, end and duration, each read back from the old
// text when it is long enough.
void timeSpan(Value& value, GetsField& f) {
    const int row = f.row, col = f.col;
    std::string old = ui::textOf(value);
    Value start = Value::numw(old.size() >= 5 ? xb::valText(old.substr(0, 5)).n() : 0, 5, 2);
    Value end = Value::numw(old.size() >= 10 ? xb::valText(old.substr(5, 5)).n() : 0, 5, 2);
    const std::string colour = rs::COLR1.text();
    // Mode "u" asks for the duration alone and stores start 0 and the duration as both end and
    // duration: 2.30 gives " 0.00 2.30 2.30".
    if (f.mode == "u") {
        Value dur = Value::numw(old.size() >= 15 ? xb::valText(old.substr(10, 5)).n() : 0, 5, 2);
        bool esc = false;
        if (!readTime(row, col, "Enter time duration using 0-24 hrs convention of the day", " mvar < 0.00 ", dur,
                      esc)) {
            if (esc)
                f.esc = true;
            else
                f.back = true;
            return;
        }
        value = Value::str(five(0) + five(dur.n()) + five(dur.n()));
        f.valid = true;
        return;
    }
    xb::dispOutAt(row, col - 12, "From:", colour);
    xb::dispOutAt(row, col, "UpTo:", colour);
    xb::dispOutAt(row, col + 12, "Dur.:", colour);
    // step 0 reads the start, step 1 the end; backing out of the end returns to the start, and
    // backing out of the start ends the field as Back.
    int step = 0;
    for (;;) {
        bool esc = false;
        if (step == 0) {
            if (!readTime(row, col - 7, "Enter starting time using 0-24 hrs convention of the day",
                          " mvar < 0.00 .or. mvar > 24.00 ", start, esc)) {
                if (esc)
                    f.esc = true;
                else
                    f.back = true;
                return;
            }
            step = 1;
            continue;
        }
        if (!readTime(row, col + 5, "Enter ending time using 0-24 hrs convention of the day",
                      " mvar < 0.00 .or. mvar > 24.00 ", end, esc)) {
            if (esc) {
                f.esc = true;
                return;
            }
            step = 0;
            continue;
        }
        int s = toMinutes(start.n()), e = toMinutes(end.n());
        int minutes;
        // An end before the start is taken as passing midnight only on Y; otherwise the end is
        // asked again. 22.30 to 1.15 gives 1440 - 1350 + 75 = 165 minutes.
        if (e < s) {
            std::string ans = BWARN(23, "Is it a date change?,Press <Y> to confirm");
            if (xb::upper(ans) != "Y") continue;
            minutes = 1440 - s + e;
        } else {
            minutes = e - s;
        }
        // Minutes turn back into hours.minutes by integer division: 165 gives 2 + 45/100 = 2.45.
        double dur = minutes / 60 + (minutes % 60) / 100.0;
        xb::dispOutAt(row, col + 17, xb::transform(Value::numw(dur, 5, 2), "99.99"), colour);
        value = Value::str(five(start.n()) + five(end.n()) + five(dur));
        f.valid = true;
        WARN(23, "");
        return;
    }
}

// --- the arithmetic pop-up -------------------------------------------------------------------

double leadingNumber(const std::string& t) { return xb::valText(t).n(); }

// Asks for an expression; true with the text and its value when a valid one was given.
bool askExpression(const std::string& prefill, std::string& text, Value& result) {
    const std::string gm = rs::GM.text();
    std::string current = prefill;
    for (;;) {
        // A 70-wide buffer at row 2, column 2, inside the box the pop-up draws; with a prefill the
        // cursor goes to its end so typing continues after it.
        Value buf = Value::str(xb::padr(current, 70));
        xb::Get g(2, 2, buf, "");
        g.setFocus();
        if (!current.empty()) g.applyKey(xb::K_END);
        int key = 0;
        for (;;) {
            key = xb::inkey(0);
            // Esc, PgUp and PgDn leave at once and the pop-up gives nothing.
            if (key == xb::K_ESC || key == xb::K_PGUP || key == xb::K_PGDN) break;
            g.applyKey(key);
            // Exits other than Enter or typing past the end are cancelled so the operator keeps
            // editing.
            if (g.exitState() != xb::GE_NOEXIT) {
                g.setExitState(xb::GE_NOEXIT);
                if (key == xb::K_ENTER || g.typeOut()) break;
            }
        }
        if (g.changed()) g.assign();
        g.killFocus();
        if (key == xb::K_ESC || key == xb::K_PGUP || key == xb::K_PGDN) return false;
        std::string t = xb::alltrim(ui::textOf(buf));
        // A blank text, or one whose leading number reads as 0 (such as "0+5"), ends the pop-up
        // with nothing taken and no warning.
        if (t.find_first_not_of(' ') == std::string::npos || leadingNumber(xb::alltrim(t)) == 0) return false;
        // The text must first pass arithmeticTextOk; it is then compiled and evaluated with errors
        // caught, and only a finite number is taken.
        bool ok = arithmeticTextOk(t);
        if (ok) {
            bool failed = false;
            xb::ErrorBlockScope scope([&failed](xb::Error&) {
                failed = true;
                return xb::ErrorAnswer::substitute(Value());
            });
            std::string err;
            xb::Expr e = xb::tryCompile(t, &err);
            Value r = e.valid() ? e.eval() : Value();
            if (!failed && r.isNum() && std::isfinite(r.n())) {
                text = t;
                result = r;
                return true;
            }
            ok = false;
        }
        BWARN(23, "Wrong arithmetic expression" + gm);
        // After the warning the expression is offered again as typed.
        current = t;
    }
}

// True when the number n can be shown in the field's picture, or without one in the width and
// decimals of the field's value.
bool fitsField(const Value& n, const std::string& pic, const Value& field) {
    if (!n.isNum() || !std::isfinite(n.n())) return false;
    // Without a picture, xb::strNum filling the width with '*' means the number does not fit.
    if (pic.empty()) return xb::strNum(n.n(), field.width(), field.dec()).find('*') == std::string::npos;
    // With a picture, a number whose transform equals that of an infinite value is taken as
    // overflowing it.
    return xb::transform(n, pic) != xb::transform(Value::num(HUGE_VAL), pic);
}

struct PopScreen {
    // Rows 1 to 3 (the box) and row 23 (the message) are saved on entry and restored when the
    // pop-up's scope ends.
    std::string top = xb::saveScreen(1, 0, 3, 79);
    std::string msg = xb::saveScreen(23, 0, 23, 79);
    ~PopScreen() {
        xb::restScreen(1, 0, 3, 79, top);
        xb::restScreen(23, 0, 23, 79, msg);
    }
};

}  // namespace

// The text may hold only digits, '.', brackets and the four operators; spaces are refused.
// "2*(3+4)" passes; "2(3)", "(2)3", "3+-2", "2**3" and "1..2" fail.
bool arithmeticTextOk(std::string_view t) {
    static const std::string_view allowed = "+-*/.()0123456789";
    auto isOp = [](char c) { return c == '+' || c == '-' || c == '*' || c == '/'; };
    auto isDig = [](char c) { return c >= '0' && c <= '9'; };
    if (t.empty()) return false;
    // depth counts open brackets: a ')' without a '(' before it fails at once, and any bracket
    // left open fails after the scan.
    int depth = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (allowed.find(c) == std::string_view::npos) return false;
        if (c == '(') ++depth;
        if (c == ')' && --depth < 0) return false;
        if (i == 0) continue;
        char p = t[i - 1];
        if (isDig(c) && p == ')') return false;
        if (isOp(c) && isOp(p)) return false;
        if (c == '(' && (isDig(p) || p == ')' || p == '.')) return false;
        if (c == ')' && (isOp(p) || p == '(' || p == ')' || p == '.')) return false;
        if (c == '.' && p == '.') return false;
    }
    if (depth != 0) return false;
    char last = t.back(), first = t.front();
    // The last character cannot be an operator, '.' or '('; the first cannot be '*', '/', '.' or
    // ')', so a leading '-' or '+' is allowed: "-5*2" passes.
    if (isIn(std::string_view(&last, 1), {"*", "-", "/", "+", ".", "("})) return false;
    if (isIn(std::string_view(&first, 1), {"*", "/", ".", ")"})) return false;
    return true;
}

bool POP(Value& number) {
    xb::KeyBindings keys = xb::saveKeyBindings();
    // These keys are unbound for the pop-up so they type into the expression rather than running
    // their bindings; all bindings are restored afterwards.
    for (int k : {'*', '+', ',', '/'}) xb::setKey(k, Value());
    bool taken = false;
    {
        PopScreen screenGuard;
        BOX(1, 0, 3, 79);
        WARN(23, "Enter arithmetic expression,<SPACE> not allowed");
        std::string prefill;
        // A non-zero number is offered followed by '*': 12.5 starts the text as "12.5*".
        if (number.isNum() && number.n() != 0) prefill = xb::alltrim(xb::strValue(number)) + "*";
        std::string text;
        Value result;
        if (askExpression(prefill, text, result)) {
            // number changes only when a valid expression was given.
            number = result;
            taken = true;
        }
    }
    xb::restoreKeyBindings(keys);
    return taken;
}

void POP_() {
    xb::KeyBindings keys = xb::saveKeyBindings();
    for (int k : {'*', '+', ',', '/'}) xb::setKey(k, Value());
    {
        PopScreen screenGuard;
        BOX(1, 0, 3, 79);
        WARN(23, "Enter arithmetic expression,<SPACE> not allowed");
        std::string text;
        Value result;
        if (askExpression("", text, result)) {
            // The result row is blanked and shows the text (up to 65 characters), " = " and the
            // value in 11 columns with 2 decimals until a key is pressed; nothing is assigned.
            xb::screen().fill(2, 1, 2, 78, ' ', xb::colorStringAttr(rs::COLR4.text(), xb::CLR_STANDARD));
            xb::dispOutAt(2, 1, xb::left(text, 65) + " = " + xb::strNum(result.n(), 11, 2), rs::COLR4.text());
            xb::inkey(0);
        }
    }
    xb::restoreKeyBindings(keys);
}

// --- GETS ----------------------------------------------------------------------------------

void GETS(Value& value, GetsField& f) {
    // Del is unbound for the read; ReadScope, built after this, does not save or restore that key.
    xb::setKey(xb::K_DEL, Value());
    ReadScope scope;
    MKEYB(rs::MKEYB.ref());
    // Unless TABFLAG is true, Tab is bound to ENTER_ for the read.
    if (!(rs::TABFLAG.exists() && rs::TABFLAG.isTrue())) xb::setKey(xb::K_TAB, Value::str("ENTER_"));
    ACTCOPYPASTE();
    xb::setCursor(1);
    f.back = f.esc = f.valid = false;
    xb::settings().escape = true;
    xb::setColor(rs::COLR3.text());
    xb::setKey(xb::K_RBUTTONDOWN, Value::str("_HOTMENU"));

    // Time modes "t" and "u" read through timeSpan instead of a single field.
    if (f.mode == "t" || f.mode == "u") {
        timeSpan(value, f);
        return;
    }

    int row = f.row, col = f.col;
    std::string pic;
    int markCol;
    const bool number = value.isNum();
    if (number) {
        // Modes that are not pictures ("x", "X", "d", "t", "u", "") leave a number without a
        // picture, so its own width is used.
        if (!isIn(f.mode, {"x", "X", "d", "t", "u", ""})) pic = pictureOf(f.mode);
        int width = pic.empty() ? value.width() : int(pic.size());
        // For these O_PRG values a number narrower than 11 moves right to end where an 11-wide one
        // would: width 8 starts at col + 3.
        if (isIn(rs::O_PRG.text(), {"1", "2", "7", "6", "5", "O"}) && width < 11) col += 11 - width;
        WARN(24, "'ESC'= Previous field   " + rs::E.text() + " = Proceed  'PGUP/PGDN'= Arithmetic expression", "/w");
        markCol = col + width;
    } else {
        // Lookup codes are padded to the full code width (10, or 20 for items unless MVL is "K")
        // so a shorter typed text ends in a space and resolveCode treats it as partial.
        if (f.lookup == "Y" && value.isStr()) {
            if (isAccountKind(f.kind))
                value = Value::str(xb::padr(value.s(), 10));
            else if (isItemKind(f.kind))
                value = Value::str(xb::padr(value.s(), rs::MVL.text() == "K" ? 10 : 20));
        }
        if (f.mode == "d")
            xb::settings().century = true;
        else if (!isIn(f.mode, {"x", "X", ""}))
            pic = pictureOf(f.mode);
        // In mode "x" the marker follows the text at its length; otherwise it stands 10 columns
        // right of the field.
        markCol = f.mode == "x" && value.isStr() ? col + int(value.s().size()) : col + 10;
    }
    // Ctrl+Enter is armed as an exit key; readField ends on it as on Enter.
    ADDKEYS(std::vector<int>{xb::K_CTRL_ENTER});

    ReadEnd end;
    for (;;) {
        xb::Cell under{};
        // The marker is drawn before each read and its cell put back after it, so a refused pop-up
        // result draws it again for the next read.
        const bool markOn = markCol >= 0 && markCol < xb::kCols;
        if (markOn) {
            under = xb::screen().at(row, markCol);
            xb::dispOutAt(row, markCol, "\x11", rs::COLR3B.text());
        }
        xb::Get g(row, col, value, pic);
        end = readField(g);
        if (markOn) {
            xb::screen().at(row, markCol) = under;
            xb::screen().touched();
        }
        if (end == ReadEnd::Page) {
            if (number) {
                Value worked = value;
                // PgUp/PgDn on a number open the pop-up on a copy; an accepted figure that fits
                // ends the field as Enter, and a cancelled pop-up reads the field again.
                if (POP(worked)) {
                    // A figure the field cannot hold is refused; the field keeps its value.
                    if (!fitsField(worked, pic, value)) {
                        BWARN(23, "Figure too large for the field" + rs::GM.text());
                        continue;
                    }
                    value = worked;
                    end = ReadEnd::Enter;
                    break;
                }
                continue;
            }
            // On a field that is not a number, PgUp/PgDn end it as Back.
            end = ReadEnd::Back;
        }
        break;
    }
    rs::EXITKEYS.set(Value::array());

    // The value as it now stands, in the normal colour.
    std::string shown;
    // The field is shown again in COLR1: through the picture, as text, as a date, or through an
    // empty picture.
    if (!pic.empty())
        shown = xb::transform(value, pic);
    else if (value.isStr())
        shown = value.s();
    else if (value.isDate())
        shown = xb::dtoc(value.j());
    else
        shown = xb::transform(value, "");
    xb::dispOutAt(row, col, shown, rs::COLR1.text());

    if (end == ReadEnd::Esc) {
        f.esc = true;
        return;
    }
    if (end == ReadEnd::Back) {
        f.back = true;
        return;
    }
    if (f.mode == "x" && value.isStr()) {
        // A blank "x" field whose first condition is "T1B" rewrites it to "TBL" and returns
        // without validation, so f.valid stays false.
        if (xb::isEmpty(value) && f.cond[0] == "T1B") {
            f.cond[0] = "TBL";
            return;
        }
        value = Value::str(xb::upper(value.s()));
    }
    // A code resolved or listed is done; a text that resolves nothing falls through to VALD, which
    // runs unless the last key was Esc.
    if (f.lookup == "Y" && !(f.blankOk && xb::isEmpty(value)) && resolveCode(value, f)) return;
    if (xb::lastKey() != xb::K_ESC) VALD(value, f);
}

LookUp LOOKUP(std::string& code, const std::string& kind, const std::string& group, int width) {
    // keep restores the selected area on return; the whole screen is saved and restored around the
    // look-up.
    areas::Keep keep;
    keep.keep(xb::currentArea());
    const std::string under = xb::saveScreen(0, 0, xb::kRows - 1, xb::kCols - 1);
    // The code is uppercased and padded to width, so a code shorter than width ends in a space and
    // can open the list.
    Value v = Value::str(xb::padr(xb::upper(xb::rtrim(code)), size_t(std::max(width, 1))));
    GetsField f;
    f.kind = kind;
    f.group = group;
    const bool done = resolveCode(v, f, true);
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, under);
    const std::string got = xb::rtrim(ui::textOf(v));
    // Not done, or back set without a list shown (VALD1 refused the row), is Unknown; back after
    // the list (its Esc) or a blank result is Left.
    if (!done || (f.back && !g_listShown)) return LookUp::Unknown;
    if (f.back || got.empty()) return LookUp::Left;
    code = got;
    return LookUp::Taken;
}

bool getsWithList(Value& value, GetsField& f) {
    const Value f1 = xb::getKey(xb::K_F1);
    // ZNW is "N" during the read; a ZNW of "1" afterwards is read as F1 having ended it, and it is
    // set back to "N" either way.
    rs::ZNW.set(Value::str("N"));
    xb::setKey(xb::K_F1, Value::str("F1_"));
    GETS(value, f);
    xb::setKey(xb::K_F1, f1);
    const bool listAsked = rs::ZNW.text() == "1";
    rs::ZNW.set(Value::str("N"));
    return listAsked;
}

BookRead bookLetter(GetsField& f, std::string_view kind, std::string_view title, std::string& code) {
    // The code's first character, padded to one, is the field's value.
    Value letter = Value::str(xb::padr(xb::left(code, 1), 1));
    const bool listAsked = getsWithList(letter, f);
    if (f.esc) return BookRead::Left;
    // back without a valid value (a step back out of the field or a refused condition) is Back.
    if (f.back && !f.valid) return BookRead::Back;
    std::string got = xb::upper(xb::rtrim(letter.s()));
    if (listAsked || !got.empty()) {
        areas::Keep keep;
        bool found = false;
        // A typed letter is sought as kind plus the letter in order 1 of the code book table, a
        // deleted row counting as not found; F1 skips the seek and goes to the list.
        if (!listAsked && keep.select(codeBookTable(kind))) {
            xb::dbSetOrder(1);
            found = xb::dbSeek(Value::str(std::string(kind) + got), 0) && !xb::deleted();
        }
        if (!found) {
            const std::string under = xb::saveScreen(0, 0, xb::kRows - 1, xb::kCols - 1);
            bool esc = false, listBack = false;
            got.clear();
            F1(title, "<ESC>=Exit", kind, got, esc, listBack);
            xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, under);
            // Esc in the list, or a blank choice, asks the field again.
            if (esc || xb::rtrim(got).empty()) return BookRead::Again;
        }
    }
    // A blank letter without F1 is taken as blank.
    code = got;
    return BookRead::Taken;
}

LookUp lookUpIn(std::string_view alias, const std::string& kind, std::string& code, int width,
                const std::string& group) {
    areas::Keep keep;
    // An alias that is not open gives Unknown without reading anything.
    if (!keep.select(alias)) return LookUp::Unknown;
    return LOOKUP(code, kind, group, width);
}

void VALD(const Value& value, GetsField& f) {
    // Up to five conditions are tried in order; empty ones and those beginning with 'T' are
    // skipped, and the first that fails shows its message and sets back.
    for (int i = 0; i < 5; ++i) {
        const std::string& c = f.cond[i];
        if (c.empty() || c[0] == 'T') continue;
        if (conditionFails(c, value)) {
            failWith(f.msg[i], f);
            return;
        }
    }
    // With f.seek, a non-empty value is sought in order 1 before cond6 is checked, so cond6 can
    // test where the seek landed; the seek result alone refuses nothing.
    if (f.seek && !xb::isEmpty(value)) {
        xb::dbSetOrder(1);
        xb::dbSeek(value, 0);
        if (!f.cond6.empty() && f.cond6[0] != 'T' && conditionFails(f.cond6, value)) {
            failWith(f.msg6, f);
            return;
        }
    }
    // valid is set only when every check passed.
    f.valid = true;
}

void VALD1(Value& code, std::string_view group, std::string_view kind, bool& back) {
    // A refused code becomes five blanks with back set.
    auto blank = [&] {
        code = Value::str("     ");
        back = true;
    };
    if (xb::eof()) {
        blank();
        return;
    }
    auto field = [](const char* name) {
        Value v = xb::fieldGet(std::string_view(name));
        return v.isStr() ? v.s() : std::string();
    };
    if (isAccountKind(kind)) {
        std::string mce = field("MCE");
        // An account is taken when MCE begins with the group, or in group "A" when GP1 is "A".
        if (beginsWith(mce, group) || (group == "A" && field("GP1") == "A"))
            code = Value::str(mce);
        else
            blank();
    } else if (kind == "\xD2") {
        code = Value::str(field("MCE"));
    } else if (isItemKind(kind)) {
        bool ok = true;
        // Items are checked against IGP3 when MVL0 is "8", against PBASE1 when MFCODE is "g", and
        // taken without a group check otherwise.
        if (rs::MVL0.text() == "8")
            ok = beginsWith(field("IGP3"), group);
        else if (rs::MFCODE.text() == "g")
            ok = beginsWith(field("PBASE1"), group);
        if (ok)
            code = Value::str(field("IIC"));
        else
            blank();
    } else if (kind == "e" || kind == "f" || kind == "@") {
        std::string ace = field("ACE");
        if (beginsWith(ace, group))
            code = Value::str(ace);
        else
            blank();
    } else if (kind == "4") {
        // Kinds "4" and "O" take their code field without a group check; any other kind leaves
        // code unchanged.
        code = Value::str(field("IIN1"));
    } else if (kind == "O") {
        code = Value::str(field("JCE"));
    }
}

// --- keyboard helpers --------------------------------------------------------------------------

void ACTCOPYPASTE() {
    xb::setKeyFilter([](xb::KeyEvent& ev) {
        // Ctrl+V types the clipboard by queueing its characters, dropping control characters such
        // as line ends; returning true consumes the key.
        if (ev.code == xb::K_CTRL_V && (ev.shift & xb::KS_CTRL)) {
            std::string clip = xb::clipboardText();
            for (char c : clip)
                if (static_cast<unsigned char>(c) >= 32) xb::keyPut(static_cast<unsigned char>(c));
            return true;
        }
        // Ctrl+C copies the trimmed buffer of the field being read, and only while one is
        // (g_active set).
        if (ev.code == xb::K_CTRL_C && (ev.shift & xb::KS_CTRL) && g_active) {
            Value v = g_active->bufferValue();
            xb::setClipboardText(xb::alltrim(v.isStr() ? v.s() : xb::padText(v)));
            return true;
        }
        return false;
    });
}

void MKEYB(Value& setting) {
    // The setting may be a number or numeric text; 1 or 2 queue an Enter when no key is waiting
    // and the last key was not Esc, 9 queues an Esc, and the setting then returns to 0 (text "0"
    // when U_BX is true).
    int s = setting.isNum() ? int(setting.n()) : setting.isStr() ? int(xb::valText(setting.s()).n()) : 0;
    if ((s == 1 || s == 2) && xb::lastKey() != xb::K_ESC && xb::nextKey() == 0)
        xb::keyPut(xb::K_ENTER);
    else if (s == 9 && xb::lastKey() != xb::K_ESC)
        xb::keyPut(xb::K_ESC);
    setting = rs::U_BX.exists() && rs::U_BX.isTrue() ? Value::str("0") : Value::num(0);
}

void FIRSTV(Value& value, std::string_view prefix, std::string_view field) {
    const Value& mk = rs::MKEYB.get();
    int s = mk.isNum() ? int(mk.n()) : mk.isStr() ? int(xb::valText(mk.s()).n()) : 0;
    // Only an empty value with a non-zero MKEYB is filled, from the first record or the first one
    // matching the prefix; at end of file it stays empty.
    if (!xb::isEmpty(value) || s == 0) return;
    if (prefix.empty())
        xb::dbGoTop();
    else
        xb::dbSeek(Value::str(std::string(prefix)), 0);
    if (!xb::eof()) value = xb::fieldGet(field);
}

void SEARCH(Value& text) { xb::dbSeek(text, 1); }

void PICT_DEC(int dec, int size, std::string& pic, std::string& quoted) {
    // Example: dec 2, size 8 gives "99999.99" and "'99999.99'"; dec 0, size 5 gives "99999".
    int whole = dec > 0 ? size - dec - 1 : size;
    pic = std::string(size_t(std::max(whole, 0)), '9');
    if (dec > 0) pic += "." + std::string(size_t(dec), '9');
    quoted = "'" + pic + "'";
}

void PIC_AMT(Value& amount, double maximum) {
    // The width is the length of maximum with two decimals: 99999.99 gives 8; an amount beyond
    // maximum is written without decimals in that width.
    int width = int(xb::alltrim(xb::strNum(maximum, 20, 2)).size());
    double a = amount.n();
    if (std::fabs(a) > maximum)
        amount = Value::str(xb::strNum(a, width, 0));
    else
        amount = Value::str(xb::strNum(a, width, 2));
}

void SPLCHAR(Value& code, bool& found, std::string_view kind, std::string_view answer, int first) {
    std::string ans(answer);
    // Unless answer is Y, the operator is asked; anything but Y leaves found false.
    if (xb::upper(ans) != "Y") ans = BWARN(23, "Press <Y> to pick code automatically");
    found = false;
    if (xb::upper(ans) != "Y") return;
    int area = xb::areaOf("sysfirm");
    // Without an open sysfirm nothing is sought and found stays false.
    if (area == 0) return;
    const int saved = xb::currentArea();
    xb::dbSelectArea(area);
    // Characters from first up to 255, except '0', quotes and square brackets, are tried; the
    // first whose uppercased form makes a key (kind plus it) missing from sysfirm becomes the
    // code.
    for (int c = first; c <= 255; ++c) {
        if (c == '0' || c == '"' || c == '[' || c == ']' || c == '\'') continue;
        std::string key = std::string(kind) + xb::upper(std::string(1, char(c)));
        if (!xb::dbSeek(Value::str(key), 0)) {
            code = Value::str(xb::upper(std::string(1, char(c))));
            found = true;
            break;
        }
    }
    // The caller's area is selected again, whether or not a code was found.
    xb::dbSelectArea(saved);
}

}  // namespace kx
