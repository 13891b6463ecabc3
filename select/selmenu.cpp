// The selection menus, the date-range box and the marking passes over the sale bills.
#include "select/selmenu.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "core/dates_text.h"
#include "core/fields.h"
#include "core/libstate.h"
#include "core/longtext.h"
#include "core/narration.h"
#include "core/runstate.h"
#include "core/split.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "select/gstsection.h"
#include "select/procs.h"
#include "select/selection.h"
#include "ui/picklist.h"
#include "ui/ui.h"
#include "ui/ui_runstate.h"

namespace kx {

using xb::Value;

namespace {

// --- the memory ------------------------------------------------------------------------------------

void put(const char* name, Value v) {
    // Declaring the name public before assigning it makes the value outlive the procedure that set
    // it, so the builders and VR00 can read or empty it later.
    xb::declarePublic(name, v);
    xb::assignMemvar(name, std::move(v));
}
void putText(const char* name, const std::string& s) { put(name, Value::str(s)); }
// Gives a selection variable's text with blanks trimmed. A missing variable, or one holding a
// number, date or array, reads as an empty text, which the callers take as "not chosen".
std::string text(const char* name) {
    const Value* v = xb::findMemvar(name);
    return v && v->isStr() ? xb::alltrim(v->s()) : std::string();
}
// Turns a date or a date text into the text form that DRANGE and the passes compare. A date goes
// through DTC0 with mode 1, a text is trimmed, and anything else gives an empty text.
std::string ymdOf(const Value& v) { return v.isDate() ? DTC0(v, 1).s() : xb::alltrim(v.isStr() ? v.s() : ""); }

// Every refusal and error of the menus goes through here: the message shows on row 23 with the
// text of rs::GM after it.
void acknowledge(const std::string& message) { BWARN(23, message + rs::GM.text()); }
void notBuilt() { acknowledge("Incomplete Module :"); }

// --- small inputs --------------------------------------------------------------------------------

// A box of rows with a prompt on row 23; each field is asked in turn. False after Esc.
struct Field {
    const char* label;
    Value value;
    // The GETS mode of the field: "x" unless a picture such as '9999999' is given for a number.
    std::string mode = "x";
};
// The box is drawn from row 14, with labels at column 22 and inputs at column 40. Fields are asked
// in order, and the walk stops at the first Esc. Values typed before the Esc stay in the vector,
// but the false return tells callers to store none of them. The screen under the box and the
// prompt row are restored either way.
bool askFields(const char* prompt, std::vector<Field>& fields) {
    // The box has one row per field plus its two borders, so two fields give rows 14 to 17.
    const int top = 14, bottom = top + int(fields.size()) + 1;
    const std::string saved = xb::saveScreen(top, 20, bottom, 60);
    BOX(top, 20, bottom, 60, "N", "Y");
    for (size_t i = 0; i < fields.size(); ++i) xb::dispOutAt(top + 1 + int(i), 22, fields[i].label);
    bool ok = true;
    for (size_t i = 0; i < fields.size() && ok; ++i) {
        WARN(23, prompt);
        GetsField f;
        f.row = top + 1 + int(i);
        f.col = 40;
        f.mode = fields[i].mode;
        GETS(fields[i].value, f);
        ok = !f.esc;
    }
    xb::restScreen(top, 20, bottom, 60, saved);
    WARN(23, "");
    return ok;
}

// A text typed into the option's variable (blank leaves it as it was).
void askText(const char* var, const char* label, int width) {
    // The input is prefilled with the variable's current text, padded to the width so that it can
    // be lengthened. For example, width 15 and "ABC" give "ABC" followed by twelve blanks.
    std::vector<Field> f{{label, Value::str(xb::padr(text(var), size_t(width)))}};
    if (!askFields("Enter the text to select by", f)) return;
    const std::string t = xb::alltrim(f[0].value.s());
    // A blank input keeps the earlier choice rather than clearing it; only VR00 ("Cancel
    // selection") empties the variable.
    if (t.empty()) return;
    putText(var, t);
}

// A number range: the series into BR_1 (a fixed text when given), the first and last numbers.
void askNumbers(const char* series) {
    std::vector<Field> f;
    // Without a fixed series, the first field asks for a one-character series prefilled from BR_1.
    // With one, such as "*****", the box has only the two number fields.
    if (!series) f.push_back({"Series        ", Value::str(xb::padr(text("BR_1"), 1))});
    f.push_back({"From number   ", Value::num(0), "'9999999'"});
    f.push_back({"To number     ", Value::num(0), "'9999999'"});
    if (!askFields("Enter the number range", f)) return;
    // The range fields are always the last two, whether or not the series field came first.
    const double from = f[f.size() - 2].value.n(), to = f.back().value.n();
    // A reversed range is refused and the variables keep their earlier values. An equal pair such
    // as 15 to 15 is allowed and selects one number.
    if (to < from) {
        acknowledge("Last number is less than the first");
        return;
    }
    // All three variables are written together, and only after the range passes the check, so
    // BR_1, BR_2 and BR_3 never mix an old series with a new range.
    putText("BR_1", series ? std::string(series) : xb::alltrim(f[0].value.s()));
    put("BR_2", Value::num(from));
    put("BR_3", Value::num(to));
}

// An amount range into two number variables.
void askAmounts(const char* first, const char* last) {
    std::vector<Field> f{{"From amount   ", Value::num(0), "'9999999999.99'"},
                         {"To amount     ", Value::num(0), "'9999999999.99'"}};
    if (!askFields("Enter the amount range", f)) return;
    if (f[1].value.n() < f[0].value.n()) {
        acknowledge("Last amount is less than the first");
        return;
    }
    // The amounts are stored with two decimals, matching the '9999999999.99' picture of the
    // inputs.
    put(first, Value::num(f[0].value.n(), 2));
    put(last, Value::num(f[1].value.n(), 2));
}

// A date range into two variables; MINVD takes the variant's letter when one is given.
void askDates(const char* first, const char* last, const char* minvd = nullptr, bool fromYearStart = true) {
    // DRANGE starts from the dates already chosen when they are full eight-character texts, so
    // reopening the box shows the last range instead of the defaults.
    std::string a = text(first), b = text(last);
    if (!DRANGE(a, b, fromYearStart)) return;
    putText(first, a);
    putText(last, b);
    // MINVD is written only for a variant, such as "L" for the last-updation date or "Y" for the
    // supplier's date. A plain entry-date range leaves whatever MINVD held.
    if (minvd) putText("MINVD", minvd);
}

// --- pick lists ----------------------------------------------------------------------------------

// The code of the record the listed table stands on.
std::string codeOfRecord() {
    // The code is read by the alias of the table the pick list left selected, so each list table
    // needs its own branch here. An alias not named gives an empty code.
    const std::string alias = xb::upper(xb::aliasName(xb::currentArea()));
    if (alias == "MASTER") return ftextRtrim("MCE");
    if (alias == "PRODUCT") return ftextRtrim("IIC");
    if (alias == "AREA" || alias == "AREA1") return ftextRtrim("ACE");
    // For the code-book tables the code is the one character that substr takes from VN at position
    // 2, after VN's trailing blanks are removed.
    if (alias == "SYSFIRM" || alias == "SYSMAIN") return xb::substr(ftextRtrim("VN"), 2, 1, true);
    return {};
}

// Area groups: an area whose code ends in "0000" stands for every code of its letter and digit.
void expandAreaGroups(std::vector<std::string>& codes) {
    std::vector<std::string> out;
    const int area = xb::currentArea();
    for (const std::string& c : codes) {
        // Only five-character codes whose last three characters are "000" are groups, and their
        // first two characters are the prefix searched. For example, a pick of "A1000" also brings
        // in every ACE of the list table beginning "A1", such as "A1203" and "A1510".
        if (c.size() == 5 && c.substr(2) == "000") {
            const std::string prefix = c.substr(0, 2);
            const int order = xb::indexOrd();
            const uint32_t rec = xb::recNo();
            xb::dbSetOrder(1);
            // A soft seek on the prefix in order 1 lands on the first code at or after it, and the
            // walk stops at the first code with another prefix. The order and record are put back
            // after each group, so the next group's seek starts from the list's own state.
            for (xb::dbSeek(Value::str(prefix), 1); !xb::eof() && xb::left(ftext("ACE"), 2) == prefix; xb::dbSkip())
                if (ftextRtrim("ACE") != c) out.push_back(ftextRtrim("ACE"));
            xb::dbSetOrder(order);
            xb::dbGoTo(rec);
        }
        // The group code itself is kept as well as its members, so a clause testing the list still
        // matches records coded to the group.
        out.push_back(c);
    }
    // Sorting and then removing equal neighbours leaves each code once, even when two picked
    // groups overlap or a member was also picked by hand.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    codes = std::move(out);
    xb::dbSelectArea(area);
}

// Opens the pick list of a code (WIND) with multiple selection; the picked codes joined by ",".
// Nothing comes back after Esc, when all was chosen (not supported) or when nothing was picked.
// A filter narrows the listed table to the rows that may be picked while the list is open.
std::optional<std::string> pickCodes(const char* fl, const char* ystart, bool groups = false,
                                     const char* filter = nullptr) {
    // Keep puts the areas back when pickCodes returns. This includes the list table, whose area is
    // added to it once SAREA has selected it.
    areas::Keep keep;
    const std::string screen = xb::saveScreen();
    std::optional<std::string> out;
    // Running the body in a lambda lets each failure return early while the lines below still
    // empty vcash2 and restore the screen on every path.
    [&] {
        // vcash2 receives the ticks of the list. It is opened when not yet open, and the pick
        // gives nothing when that fails.
        if (xb::areaOf("vcash2") == 0 && !openVcash2()) return;
        // vcash2 is emptied before the list opens, so only the rows ticked in this list are read
        // back below. It is emptied again after the list, so a later list starts empty.
        if (xb::dbSelectArea("vcash2")) xb::dbZap();
        rs::WIND_YSTART.setPublic(Value::str(ystart));
        rs::WIND_AREA.setPublic(Value::num(0));
        WindCall c;
        c.fl = fl;
        c.ystart = ystart;
        // A non-empty ystart marks the list as bound to that code class; an empty one, as for the
        // party list "2", leaves it unbound.
        c.hard = *ystart != '\0';
        if (!SAREA(fl)) {
            acknowledge("List table is not open");
            return;
        }
        keep.keep(xb::currentArea());
        // The filter narrows only the rows WIND shows; it stays on the list table until Keep puts
        // that area back.
        if (filter) xb::dbSetFilter(filter);
        WIND(c);
        xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
        if (c.k == xb::K_ESC) return;
        if (c.alll) {
            acknowledge("All option not supported");
            return;
        }
        // WIND leaves the record numbers of the ticked rows in vcash2's NU field; rows with NU 0
        // are skipped.
        std::vector<uint32_t> recs;
        if (xb::dbSelectArea("vcash2"))
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                if (xb::fieldGet("NU").n() != 0) recs.push_back(uint32_t(xb::fieldGet("NU").n()));
        // The record numbers belong to the list table, so it is selected again before the codes
        // are read from them.
        SAREA(fl);
        std::vector<std::string> codes;
        for (uint32_t r : recs) {
            xb::dbGoTo(r);
            // A ticked row that is deleted, or is gone since it was listed, is dropped rather than
            // giving a code.
            if (!xb::eof() && !xb::deleted()) codes.push_back(codeOfRecord());
        }
        if (groups) expandAreaGroups(codes);
        if (codes.empty()) {
            acknowledge("Nothing selected");
            return;
        }
        std::string joined;
        // The codes are joined in the order the rows were ticked, for example "A1203,A1510", with
        // no blanks around the commas. Group lists are sorted first.
        for (const std::string& s : codes) joined += (joined.empty() ? "" : ",") + s;
        out = joined;
    }();
    if (xb::dbSelectArea("vcash2")) xb::dbZap();
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
    return out;
}

// A list option: the picked codes (with a prefix) into the variable.
void pickInto(const char* var, const char* fl, const char* ystart, const char* prefix = "", bool groups = false) {
    // The prefix goes before the whole joined list, so prefix "a" and codes "C01,C02" store
    // "aC01,C02".
    if (auto codes = pickCodes(fl, ystart, groups)) putText(var, prefix + *codes);
}

// The trucks of one owner type picked into P_TRK: a truck's row keeps its owner after its user
// code ("1" self, else an outsider's).
void trucksOf(bool self) {
    // The filter reads the seventh character of ANE1: "1" for the firm's own trucks, any other
    // character for outsiders'. This lets one list serve both menu rows.
    if (auto codes = pickCodes("9", "E", false, self ? "SUBSTR(ANE1,7,1)==\"1\"" : "SUBSTR(ANE1,7,1)<>\"1\""))
        putText("P_TRK", *codes);
}

// A list option that marks the sale (or purchase) bills: the picked codes, then the pass over the
// lines.
void pickAndMark(const char* var, const char* fl, const char* ystart, std::string (*field)(const MarkLine&),
                 bool purchases = false) {
    const auto codes = pickCodes(fl, ystart);
    if (!codes) return;
    const std::vector<std::string> list = split(*codes, ',');
    // The codes are stored before the pass, so the option's variable is set even when the pass
    // marks no bill.
    putText(var, *codes);
    const auto matches = [&](const MarkLine& l) {
        const std::string v = field(l);
        // A line with a blank field never matches, even when a blank code is in the list.
        return !v.empty() && std::find(list.begin(), list.end(), v) != list.end();
    };
    // Either pass walks only the bills of the period (DR_1 and DR_2, else the firm's year), so a
    // date range chosen first narrows the pass.
    if (purchases)
        markPurchaseLines(var, matches);
    else
        markSaleLines(var, matches);
}

// Parties by a property of their accounts: the property's codes are picked from their list, and
// the accounts holding one of them become the party list CS_1.
void partiesBy(const char* fl, const char* ystart, std::string (*property)()) {
    const auto codes = pickCodes(fl, ystart);
    if (!codes) return;
    const std::vector<std::string> list = split(*codes, ',');
    std::string parties;
    {
        areas::Keep keep;
        // Without the accounts table open, nothing is stored and no message shows.
        if (!keep.select("master")) return;
        // The filter of master is cleared so that every account is tested, not only those an
        // earlier selection left visible; Keep restores the filter afterwards.
        xb::dbClearFilter();
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (std::find(list.begin(), list.end(), property()) != list.end())
                parties += (parties.empty() ? "" : ",") + ftextRtrim("MCE");
    }
    if (parties.empty()) {
        acknowledge("No party has the chosen codes");
        return;
    }
    // The result replaces any earlier CS_1, so a party list picked by hand and one built from a
    // property never combine.
    putText("CS_1", parties);
}
std::string dealerType() { return ftextTrim("CA7"); }
std::string stateLetter() { return ftextTrim("DIST"); }
std::string scheduleLetter() { return xb::left(ftext("MCE"), 1); }
std::string additionalGroup() { return ftextRtrim("ADLG"); }
std::string specialGroup() { return ftextRtrim("SCH1"); }

// Codes or text typed for an option whose clause tests the record's field against them. With a
// marker (SR_1: "*****" users, "#####" LAN nodes) the variable holds the marker followed by them.
void askList(const char* var, const char* label, const std::string& marker = "") {
    // With a marker the box starts blank, since the variable then holds the marker and the codes
    // together. For example, typing "U1,U2" under the user-wise row stores "*****U1,U2".
    std::vector<Field> f{{label, Value::str(xb::padr(marker.empty() ? text(var) : std::string(), 20))}};
    if (!askFields("Enter the codes to select, separated by \",\"", f)) return;
    const std::string t = xb::alltrim(f[0].value.s());
    if (!t.empty()) putText(var, marker + t);
}

// The job-date range of the workshop: the dates, and the date clause then reads the job's date.
void jobDates() {
    std::string a = text("DR_1"), b = text("DR_2");
    if (!DRANGE(a, b, true)) return;
    putText("DR_1", a);
    putText("DR_2", b);
    putText("P_JOBDT", "Y");
}

// Tax forms still to come (FMD "1") or received: every form row is marked or unmarked.
void markForms(bool pending) {
    {
        areas::Keep keep;
        if (!keep.select("forms")) {
            acknowledge("Tax forms are not open");
            return;
        }
        xb::dbClearFilter();
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            setMark("forms", xb::recNo(), "UNP_B", (ftextTrim("FMD") == "1") == pending);
    }
    putText("UNP_B", "Y");
}

// A walk-in party's name typed in: the bills written to that name.
void cashParty() {
    std::vector<Field> f{{"Party name    ", Value::str(std::string(35, ' '))}};
    if (!askFields("Enter the name the bills were made to", f)) return;
    const std::string t = xb::alltrim(f[0].value.s());
    // A blank name keeps the earlier CUST_S.
    if (!t.empty()) putText("CUST_S", t);
}

// --- marks over the masters -------------------------------------------------------------------

// Walks every record of a table, unfiltered, marking it for the option when keep() holds for it
// and unmarking it otherwise; the table's filter, order and record are put back. Returns the
// records marked, or -1 when the table is not open.
int markRecords(const char* alias, const char* option, const std::function<bool()>& keep) {
    // Keep restores the area's filter, order and record at return, which is why the walk may clear
    // the filter.
    areas::Keep guard;
    if (!guard.select(alias)) return -1;
    xb::dbClearFilter();
    int marked = 0;
    const int area = xb::currentArea();
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const uint32_t rec = xb::recNo();
        // Deleted records are always unmarked, and keep() is not called for them.
        const bool on = !xb::deleted() && keep();
        // keep() may select other areas, as partyField and CHKTRANS do, so the walked table is
        // selected again before the next skip.
        xb::dbSelectArea(area);
        setMark(alias, rec, option, on);
        if (on) ++marked;
    }
    // The count is of marked records only. 0 means the walk ran but none qualified; -1 means the
    // table was not open.
    return marked;
}

// The account classes of the party groups (debtors and creditors: code-book "g" rows of type "3").
std::string partyClasses() {
    std::string out;
    const areas::OpenIfNeeded book("sysfirm", "sysfirm");
    areas::Keep keep;
    if (!keep.select("sysfirm")) return out;
    xb::dbClearFilter();
    xb::dbSetOrder(1);
    // The code-book rows of class "g" are found by a soft seek on "g" in order 1 and read until VN
    // starts with another letter. Each undeleted row of type "3" with more than one VN character
    // adds its second character, so rows "gD" and "gC" give "DC".
    for (xb::dbSeek(Value::str("g"), 1); !xb::eof() && xb::left(ftext("VN"), 1) == "g"; xb::dbSkip())
        if (!xb::deleted() && ftextTrim("CH1") == "3" && ftextRtrim("VN").size() > 1) out += ftext("VN")[1];
    return out;
}
bool isParty(const std::string& classes, const std::string& code) {
    // An account is a party when its code's first character is one of the classes. With classes
    // "DC", "D0012" is a party and "B0001" is not; an empty code never is.
    return !code.empty() && classes.find(code[0]) != std::string::npos;
}

// A field of the party row (customer) of an account; blank when it has none.
std::string partyField(const std::string& code, const char* field) {
    areas::Keep keep;
    if (!keep.select("customer")) return {};
    // The "ccc" tag is used when the customer table has it; otherwise order 1 is taken as the key
    // order.
    xb::ordSetFocus("ccc");
    if (xb::indexOrd() == 0) xb::dbSetOrder(1);
    // The code is padded to five characters to match the key. An account without a customer row
    // gives an empty text, which blankText counts as having no GSTIN.
    return xb::dbSeek(Value::str(xb::padr(code, 5)), 0) ? ftextTrim(field) : std::string();
}

// Whether a phone text holds a mobile number: ten digits beginning 6 to 9, written alone or after
// "0" or "91".
bool hasMobile(const std::string& phones) {
    std::string run;
    // A run of digits counts after dropping a leading "91" from twelve digits or a leading "0"
    // from eleven. For example, "09876543210" becomes "9876543210" and counts, while "0123456789"
    // does not, since it begins with 0.
    const auto mobile = [](const std::string& d) {
        std::string n = d;
        if (n.size() == 12 && n.compare(0, 2, "91") == 0) n = n.substr(2);
        if (n.size() == 11 && n[0] == '0') n = n.substr(1);
        return n.size() == 10 && n[0] >= '6' && n[0] <= '9';
    };
    // Any character other than a digit ends a run, so "98765 43210" is seen as two short runs and
    // does not count. The blank added at the end closes the last run.
    for (const char ch : phones + " ") {
        if (ch >= '0' && ch <= '9') {
            run += ch;
            continue;
        }
        if (mobile(run)) return true;
        run.clear();
    }
    return false;
}

// Parties by their party row: marked for PAT_S when the test holds for the row's field.
void partiesByDetail(const char* field, bool (*holds)(const std::string&)) {
    const std::string classes = partyClasses();
    // The customer table is opened with its "ccc" order, when needed, before the walk, so that
    // partyField finds it for each account.
    const areas::OpenIfNeeded parties("customer", "ccc");
    const int n = markRecords("master", "PAT_S", [&] {
        const std::string code = ftextRtrim("MCE");
        // Only party accounts can be marked; every other account is unmarked for PAT_S.
        return isParty(classes, code) && holds(partyField(code, field));
    });
    if (n < 0) {
        acknowledge("Accounts are not open");
        return;
    }
    putText("PAT_S", "Y");
}
bool blankText(const std::string& s) { return xb::alltrim(s).empty(); }

// The accounts (or items) with or without dealings in a date range: marked for the option, whose
// variable keeps "Y" (active) or "N". An account's opening balance counts when the range begins
// on the year's first date.
void activeAccounts(bool active) {
    std::string from, to;
    if (!DRANGE(from, to, true)) return;
    // The opening balance counts only when the range starts on or before the first date of the
    // firm's year, the two compared as date texts.
    const bool opening = from <= ymdOf(rs::DATE1.value());
    const areas::OpenIfNeeded totals("cash1", "cde1");
    const int n = markRecords("master", "ACT_C",
                              [&] { return (CHKTRANS(ftextRtrim("MCE"), opening, from, to) == "Y") == active; });
    if (n < 0) return acknowledge("Accounts are not open");
    putText("ACT_C", active ? "Y" : "N");
}
void activeItems(bool active) {
    std::string from, to;
    if (!DRANGE(from, to, true)) return;
    const areas::OpenIfNeeded totals("stock1", "cde3");
    const int n =
        markRecords("product", "ACT_I", [&] { return (CHKITEM(ftextRtrim("IIC"), from, to) == "Y") == active; });
    if (n < 0) return acknowledge("Items are not open");
    putText("ACT_I", active ? "Y" : "N");
}
// Items without an HSN code take the same item flag.
void itemsWithoutHsn() {
    // This shares ACT_I with the active-item rows, so choosing one replaces the marks of the
    // other.
    if (markRecords("product", "ACT_I", [] { return ftextTrim("HSNCODE").empty(); }) < 0)
        return acknowledge("Items are not open");
    putText("ACT_I", "Y");
}

// --- items of groups -----------------------------------------------------------------------------

std::string joinCodes(const std::vector<std::string>& codes) {
    std::string out;
    for (const std::string& c : codes) out += (out.empty() ? "" : ",") + c;
    return out;
}
Value arrayOfCodes(const std::vector<std::string>& codes) {
    Value a = Value::array();
    // Each code is padded to five characters before it goes into the array.
    for (const std::string& c : codes) a.a().items.push_back(Value::str(xb::padr(c, 5)));
    return a;
}

// The items whose field holds one of the codes.
std::vector<std::string> itemsOfGroups(const char* field, const std::vector<std::string>& codes) {
    std::vector<std::string> out;
    areas::Keep keep;
    if (!keep.select("product")) return out;
    xb::dbClearFilter();
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && std::find(codes.begin(), codes.end(), ftextTrim(field)) != codes.end())
            out.push_back(ftextRtrim("IIC"));
    return out;
}

// Picks the groups of a list and gives the items in them: by an item field, or, without one, the
// members of the special groups. Nothing after Esc or when no item is in the groups.
std::optional<std::vector<std::string>> pickGroupItems(const char* fl, const char* ystart, const char* field) {
    const auto codes = pickCodes(fl, ystart);
    if (!codes) return std::nullopt;
    const std::vector<std::string> groups = split(*codes, ',');
    // With a field, items are found by that column of the product table. Without one, the codes
    // are special groups and their members come from bprod through specialGroupItems.
    std::vector<std::string> items = field ? itemsOfGroups(field, groups) : specialGroupItems(groups);
    if (items.empty()) {
        acknowledge("No item in the chosen groups");
        return std::nullopt;
    }
    return items;
}

// The group rows of the items, the orders and the stock vouchers: the list of each and the item
// field that holds its code (none: the special groups).
struct GroupList {
    const char *fl, *ystart, *field;
};
// Each fl and ystart pair names a pick list, and field is the item column holding that list's
// code. For example, the company list ("9","C") matches items by IGP3, while kSpecialGroups has no
// field.
constexpr GroupList kCompanies{"9", "C", "IGP3"}, kOtherGroups{"9", "L", "IGP5"}, kGroup0{"0", "0", "IVC"},
    kGroup1{"0", "2", "IGP1"}, kGroup2{"0", "7", "IGP2"}, kSpecialGroups{"9", "W", nullptr};

// Orders: the items of the groups into SPL_I. Stock vouchers: into IW_1.
void orderGroups(const GroupList& g) {
    // Orders keep the items as an array in SPL_I; stockGroups instead keeps them as a comma-joined
    // text in IW_1.
    if (auto items = pickGroupItems(g.fl, g.ystart, g.field)) put("SPL_I", arrayOfCodes(*items));
}
void stockGroups(const GroupList& g) {
    if (auto items = pickGroupItems(g.fl, g.ystart, g.field)) putText("IW_1", joinCodes(*items));
}
// Items: the special groups into SPL_G and their members into SPL_I.
void itemSpecialGroups() {
    const auto codes = pickCodes(kSpecialGroups.fl, kSpecialGroups.ystart);
    if (!codes) return;
    const std::vector<std::string> groups = split(*codes, ',');
    const std::vector<std::string> items = specialGroupItems(groups);
    if (items.empty()) return acknowledge("No item in the chosen groups");
    // SPL_G and SPL_I are written only when the groups hold items, so an empty pick leaves the
    // earlier group choice.
    put("SPL_G", arrayOfCodes(groups));
    put("SPL_I", arrayOfCodes(items));
}

// Orders whose status lines (the entry's long texts 25 to 28) hold the words typed: marked for
// COMP_G.
void wordsInStatus() {
    std::vector<Field> f{{"Words         ", Value::str(std::string(30, ' '))}};
    if (!askFields("Enter the words to search in the status", f)) return;
    const std::string want = xb::upper(xb::alltrim(f[0].value.s()));
    if (want.empty()) return;
    // Several order rows can share one OEN. The map reads each entry's four status texts once and
    // gives the cached answer to its other rows.
    std::map<std::string, bool> entries;
    if (markRecords("order", "COMP_G", [&] {
            const std::string key = ftext("OEN");
            auto it = entries.find(key);
            if (it == entries.end()) {
                std::string status;
                // The long texts are keyed by the entry number followed by the line number. They
                // are joined with blanks so that no word runs across two lines, and case is
                // ignored since both sides are upper-cased.
                for (int line = 25; line <= 28; ++line) status += " " + readLongText(key + std::to_string(line));
                it = entries.emplace(key, xb::upper(status).find(want) != std::string::npos).first;
            }
            return it->second;
        }) < 0)
        return acknowledge("Orders are not open");
    // COMP_G keeps the upper-cased words typed, not "Y".
    putText("COMP_G", want);
}

// --- postings ------------------------------------------------------------------------------------

// Narrations holding the pattern: their postings are marked for JC_1.
void narrationPattern() {
    std::vector<Field> f{{"Pattern       ", Value::str(std::string(30, ' '))}};
    if (!askFields("Enter the text to search in narrations", f)) return;
    const std::string want = xb::upper(xb::alltrim(f[0].value.s()));
    if (want.empty()) return;
    if (markRecords("trans", "JC_1", [&] {
            // The narration of a posting is found by its voucher (TVR) and entry (ENT), and the
            // pattern is matched anywhere in it, ignoring case.
            return xb::upper(readNarration(ftext("TVR"), ftext("ENT"))).find(want) != std::string::npos;
        }) < 0)
        return acknowledge("Vouchers are not open");
    putText("JC_1", want);
}

// Postings of vouchers to parties that settle no bill (no settlement row of a bill for the line):
// marked for TR_C.
void withoutBillReference() {
    const std::string classes = partyClasses();
    const areas::OpenIfNeeded settlements("bpaid", "bpaid1");
    const int n = markRecords("trans", "TR_C", [&] {
        // Only postings of vouchers whose TVR begins with "T" and whose account is a party can be
        // marked; every other posting is unmarked.
        if (xb::left(ftext("TVR"), 1) != "T" || !isParty(classes, ftextRtrim("TCE"))) return false;
        const std::string key = ftext("TVR") + ftext("ENT");
        areas::Keep keep;
        // When bpaid is not open, no settlement can be found, so each such posting is marked.
        if (!keep.select("bpaid")) return true;
        xb::dbSetOrder(1);
        // The settlement rows of a posting are those whose TVR and ENT equal its own. One whose
        // BILLCODE begins with A, B, X or Y counts as a bill settled and leaves the posting
        // unmarked.
        for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("TVR") + ftext("ENT") == key; xb::dbSkip())
            if (!xb::deleted() && std::string("ABXY").find(xb::left(ftext("BILLCODE"), 1)) != std::string::npos)
                return false;
        return true;
    });
    if (n < 0) return acknowledge("Vouchers are not open");
    putText("TR_C", "Y");
}

// The postings of vouchers that post to a TDS head (an account of GST group "B"): marked for AR_1.
void tdsDeductions() {
    std::set<std::string> heads, vouchers;
    {
        areas::Keep keep;
        if (keep.select("master")) {
            xb::dbClearFilter();
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                if (!xb::deleted() && ftextTrim("GSTHEAD") == "B") heads.insert(ftextRtrim("MCE"));
        }
    }
    // The first pass only gathers the vouchers that post to a TDS head; it marks nothing, so every
    // posting starts unmarked. The second pass then marks all postings of those vouchers. For
    // example, a voucher posting to a supplier, a bank and a TDS head has all three postings
    // marked.
    if (markRecords("trans", "AR_1", [&] {
            if (heads.count(ftextRtrim("TCE"))) vouchers.insert(ftext("TVR"));
            return false;
        }) < 0)
        return acknowledge("Vouchers are not open");
    markRecords("trans", "AR_1", [&] { return vouchers.count(ftext("TVR")) > 0; });
    putText("AR_1", "Y");
}

// The cheques issued from one bank: the bank into P_TRK.
void chequeIssues() {
    const auto codes = pickCodes("2", "");
    if (!codes) return;
    // Picking several banks is refused, since P_TRK holds one bank's code here.
    if (codes->find(',') != std::string::npos) return acknowledge("Select one bank only");
    putText("P_TRK", *codes);
}

// --- processed bills -----------------------------------------------------------------------------

// A number range: the first and last numbers; nothing after Esc or a last number before the first.
std::optional<std::pair<double, double>> askRange(const char* prompt) {
    std::vector<Field> f{{"From number   ", Value::num(0), "'9999999'"},
                         {"To number     ", Value::num(0), "'9999999'"}};
    if (!askFields(prompt, f)) return std::nullopt;
    if (f[1].value.n() < f[0].value.n()) {
        acknowledge("Last number is less than the first");
        return std::nullopt;
    }
    return std::make_pair(f[0].value.n(), f[1].value.n());
}

// Processed bills whose bill number (or voucher number) is in the range: marked for BR_1, the
// range kept in BR_2 and BR_3.
void processedRange(bool vouchers) {
    const auto r = askRange("Enter the number range");
    if (!r) return;
    const auto number = [&] {
        // The voucher number is the seven characters of TVR from position 2, and the bill number
        // is BBN; either is then read as a number.
        const std::string key = vouchers ? xb::substr(ftextTrim("TVR"), 2, 7, true) : ftextTrim("BBN");
        // A blank key gives -1, and the test below also needs a number above zero. Rows without a
        // number are therefore never marked, even when the range starts at 0.
        return key.empty() ? -1.0 : xb::valText(key).n();
    };
    if (markRecords("cbtemp", "BR_1", [&] {
            const double n = number();
            return n >= r->first && n <= r->second && n > 0;
        }) < 0)
        return acknowledge("Processed bills are not open");
    // Unlike askNumbers, this does not write BR_1 itself; BR_1 only names the marks.
    put("BR_2", Value::num(r->first));
    put("BR_3", Value::num(r->second));
}
// Processed bills still without their voucher (pending) or with it (completed): marked for UNP_B.
void processedState(bool pending) {
    if (markRecords("cbtemp", "UNP_B", [&] { return ftextTrim("TVR").empty() == pending; }) < 0)
        return acknowledge("Processed bills are not open");
    putText("UNP_B", "Y");
}

// --- bills by rate -------------------------------------------------------------------------------

// Sale bills with a line of the rate typed: marked for IW_1.
void specificRate() {
    std::vector<Field> f{{"Rate          ", Value::num(0), "'9999999.99'"}};
    if (!askFields("Enter the rate to select", f)) return;
    const double rate = f[0].value.n();
    if (rate <= 0) return acknowledge("Invalid rate");
    // Both rates are compared in paise after rounding, so a line rate of 10.004 matches a typed
    // 10.00, while 10.01 does not.
    markSaleLines("IW_1", [rate](const MarkLine& l) { return std::llround(l.rate * 100) == std::llround(rate * 100); });
    // IW_1 keeps the rate as a text with two decimals, for example "12.50".
    putText("IW_1", xb::alltrim(xb::strNum(rate, 10, 2)));
}

// --- the menus -------------------------------------------------------------------------------------

struct Row {
    std::string text;
    // act receives the screen row of the chosen line, so that a sub-menu can open level with it.
    std::function<void(int row)> act;
};

// The row chosen last in a menu, kept in the run state (<menu>_REC) so that VR00 forgets it.
int lastChoice(const std::string& name) {
    // The variable is named after the menu, for example "MRP5X_REC" for the sales menu. A missing
    // or non-number value gives 0, which runMenu turns into the first row.
    const Value* v = xb::findMemvar(name + "_REC");
    return v && v->isNum() ? int(v->n()) : 0;
}
void rememberChoice(const std::string& name, int choice) { put((name + "_REC").c_str(), Value::num(choice)); }

// A second menu at column 52 beside the row; the chosen variant (1..n), 0 after Esc.
int variants(int row, const std::vector<std::string>& texts) {
    const int n = int(texts.size());
    // The box is moved up so that its n rows and two borders fit above the screen's last row, and
    // it never starts above row 0.
    int top = std::min(row, xb::kRows - 2 - n);
    top = std::max(top, 0);
    int width = 0;
    for (const std::string& t : texts) width = std::max(width, int(t.size()));
    // The width is the longest text plus room for the border and a margin, held within the
    // screen's last column.
    const int right = std::min(xb::kCols - 1, 52 + width + 3);
    const std::string saved = xb::saveScreen(top, 52, top + n + 1, right);
    BOX(top, 52, top + n + 1, right, "N", "Y");
    Value prompts = Value::array();
    for (int i = 0; i < n; ++i)
        prompts.a().items.push_back(Value::str(std::to_string(top + 1 + i) + "|54|" + texts[size_t(i)]));
    // MENUCH starts on the first variant every time; the choice made in a sub-menu is not
    // remembered.
    const int c = MENUCH(prompts, 1, false);
    xb::restScreen(top, 52, top + n + 1, right, saved);
    return c;
}

Row sub(std::string text, std::vector<std::pair<std::string, std::function<void()>>> options) {
    // The option list is moved into the closure, so the row keeps it for as long as the menu
    // lives.
    return {std::move(text), [options = std::move(options)](int row) {
                std::vector<std::string> texts;
                for (const auto& o : options) texts.push_back(o.first);
                const int c = variants(row, texts);
                // Esc (0) runs nothing; variant c runs option c-1.
                if (c > 0) options[size_t(c - 1)].second();
            }};
}
Row row(std::string text, std::function<void()> act) {
    return {std::move(text), [act = std::move(act)](int) { act(); }};
}
Row later(std::string text) { return row(std::move(text), notBuilt); }
Row fixed(std::string text, const char* var, const char* value) {
    return row(std::move(text), [var, value] { putText(var, value); });
}
Row cancel(std::string text) {
    return row(std::move(text), [] { VR00(); });
}
// A row whose variants are the choices of an entry field: the position of the one chosen ("0"
// first) into the variable.
Row choice(std::string text, const char* var, std::vector<std::string> options) {
    std::vector<std::pair<std::string, std::function<void()>>> v;
    for (size_t i = 0; i < options.size(); ++i)
        v.push_back({std::string(1, char('A' + i)) + ". " + options[i], [var, i] { putText(var, std::to_string(i)); }});
    return sub(std::move(text), std::move(v));
}

// The rows inside the box (rows 1 to 23); a longer menu scrolls: Up and Down past the window's edge
// move it by a row, PgUp and PgDn by a window.
constexpr int kMenuRows = 23;

// One light-bar choice over the rows from top (0-based) that fit the box; the row chosen (1..n), 0
// after Esc, or the new cursor when the window must move.
int chooseInWindow(const std::vector<Row>& rows, int top, int cursor, bool& moved) {
    // At most kMenuRows rows are shown, starting at top; prompt i goes on screen row 1+i at column
    // 31.
    const int n = int(rows.size()), shown = std::min(n - top, kMenuRows);
    Value prompts = Value::array();
    for (int i = 0; i < shown; ++i)
        prompts.a().items.push_back(Value::str(std::to_string(1 + i) + "|31|" + rows[size_t(top + i)].text));
    moved = false;
    // A menu that fits the box needs no scrolling, so MENUCH runs with the exit keys as they are
    // and moved stays false.
    if (n <= kMenuRows) return MENUCH(prompts, cursor + 1, false);
    // Up and Down end the choice too, so that the window can follow the cursor.
    const Value keys = rs::EXITKEYS.exists() ? rs::EXITKEYS.get() : Value::array();
    const Value procKey = rs::PROCKEY.exists() ? rs::PROCKEY.get() : Value::num(0);
    Value armed = Value::array();
    for (const int k : {xb::K_UP, xb::K_DOWN}) armed.a().items.push_back(Value::num(k));
    rs::EXITKEYS.setPublic(armed);
    const int c = MENUCH(prompts, cursor - top + 1, false);
    const int key = xb::lastKey();
    rs::EXITKEYS.set(keys);
    rs::PROCKEY.setPublic(procKey);
    if (c <= 0) return 0;
    const int at = top + c - 1;
    moved = true;
    // The new cursor is one row past the bar, held within the menu. In a 30-row menu shown from
    // top 0, Down on screen row 23 gives 24, and runMenu then moves top to 1.
    if (key == xb::K_DOWN) return std::min(n - 1, at + 1) + 1;
    if (key == xb::K_UP) return std::max(0, at - 1) + 1;
    if (key == xb::K_PGDN) return std::min(n - 1, at + kMenuRows) + 1;
    if (key == xb::K_PGUP) return std::max(0, at - kMenuRows) + 1;
    // Any other ending key, such as Enter, is a real choice, and the row is returned as chosen.
    moved = false;
    return at + 1;
}

void runMenu(const std::string& name, const std::vector<Row>& rows) {
    const std::string screen = xb::saveScreen();
    const int n = int(rows.size());
    int choice = lastChoice(name);
    // A remembered row outside the menu, or none at all, starts the menu on the first row.
    if (choice < 1 || choice > n) choice = 1;
    // top is set so that the starting row is inside the window; starting on row 30 of a long menu
    // gives top 7, showing rows 8 to 30.
    int top = std::max(0, choice - kMenuRows);
    for (;;) {
        BOX(0, 29, 24, 57, "N", "Y");
        bool moved = false;
        const int c = chooseInWindow(rows, top, choice - 1, moved);
        if (c <= 0 || c > n) break;
        choice = c;
        // These two lines keep the chosen row in view: above the window it moves up to start on
        // the row, below the window it moves down to end on it.
        if (choice - 1 < top) top = choice - 1;
        if (choice - 1 >= top + kMenuRows) top = choice - kMenuRows;
        // A cursor move only redraws; the row is neither remembered nor run.
        if (moved) continue;
        // The choice is remembered before the action runs, so a selection that fails still reopens
        // on its row.
        rememberChoice(name, c);
        // The row passed is the chosen line's screen row, since the window's first line is drawn
        // on screen row 1.
        rows[size_t(c - 1)].act(1 + c - 1 - top);
        WARN(23, "");
    }
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
}

std::string business() { return xb::alltrim(rs::MFCODE.text()); }
// Several menus swap rows by this edition letter, for example Lot-wise in place of Company-wise.
bool editionK() { return xb::upper(xb::alltrim(rs::MVL.text())) == "K"; }

std::string lineItem(const MarkLine& l) { return l.item; }
std::string lineHead(const MarkLine& l) { return l.head; }
std::string lineGodown(const MarkLine& l) { return l.godown; }
std::string lineSalesman(const MarkLine& l) { return l.salesman; }

void gstSections() {
    std::vector<std::string> texts;
    for (const std::string& s : sectionNames()) texts.push_back(s + "-Section");
    // The section menu opens at screen row 2, whatever row of the main menu chose it.
    const int c = variants(2, texts);
    if (c <= 0) return;
    // GSTSECTION is given the section's name, not its position.
    GSTSECTION(sectionNames()[size_t(c - 1)]);
    putText("GST_SEC", "Y");
}

// The workshop's bills with a line under warranty (the line's WARRANTY "1").
void underWarranty() {
    markSaleLines("P_WARR", [](const MarkLine& l) { return l.warranty; });
    putText("P_WARR", "Y");
}

void otherItemDetail(bool purchases) {
    askText("I_DTL", "Item detail   ", 15);
    // askText leaves I_DTL as it was on Esc or a blank input, so the pass then runs with the
    // earlier detail text. When I_DTL is empty, nothing is marked.
    const std::string want = xb::upper(text("I_DTL"));
    if (want.empty()) return;
    // The detail matches anywhere in BBH followed by BBH1, ignoring case, so "steel" finds "MS
    // STEEL PIPE".
    const auto inDetail = [&](const MarkLine& l) { return xb::upper(l.detail).find(want) != std::string::npos; };
    if (purchases)
        markPurchaseLines("I_DTL", inDetail);
    else
        markSaleLines("I_DTL", inDetail);
}

void billCharges(bool purchases) {
    // The charge heads come from list "A" of class "E". The pass then marks the matching charge
    // rows and their bills (see markCharges).
    if (auto codes = pickCodes("A", "E")) {
        putText("SE_1", *codes);
        if (purchases)
            markPurchaseCharges("SE_1", *codes);
        else
            markSaleCharges("SE_1", *codes);
    }
}

std::vector<Row> salesRows() {
    // The rows are built afresh for each call, so the business code and edition in force when the
    // menu opens decide its labels and rows.
    const std::string mf = business();
    std::vector<Row> r;
    r.push_back(
        sub("Bill-Range      ", {{"A. Bill range", [] { askNumbers(nullptr); }},
                                 {mf == "F" ? "B. Rawanna nos." : "B. Gate pass ", [] { askNumbers("*****"); }}}));
    r.push_back(sub("Date-Range      ", {{"A. Entry date range  ", [] { askDates("DR_1", "DR_2"); }},
                                         {"B. Last updation date", [] { askDates("DR_1", "DR_2", "L"); }}}));
    r.push_back(sub("Series-wise     ", {{"A. Series wise   ", [] { pickInto("SR_1", "0", "8"); }},
                                         {"B. User wise     ", [] { askList("SR_1", "User codes    ", "*****"); }},
                                         {"C. Node wise     ", [] { askList("SR_1", "Node names    ", "#####"); }}}));
    r.push_back(row("Area-wise       ", [] { pickInto("AR_1", "9", "0", "", true); }));
    std::vector<std::pair<std::string, std::function<void()>>> customer = {
        {"A. Customer-wise", [] { pickInto("CS_1", "2", ""); }},
        {"B. Dealer type ", [] { partiesBy("0", "f", dealerType); }},
        {"C. State       ", [] { partiesBy("0", "x", stateLetter); }},
        {"D. District    ", [] { pickInto("DISTR_C", "9", "V"); }},
        {"E. Schedule    ", [] { partiesBy("0", "g", scheduleLetter); }},
        {"F. Addl.Group  ", [] { partiesBy("9", "Y", additionalGroup); }},
        {"G. Splg.Group  ", [] { partiesBy("9", "P", specialGroup); }},
        {"H. Cash-Parties", cashParty}};
    // Business code "i" adds four consignment rows, each storing CS_1 with its own one-letter
    // prefix before the picked parties.
    if (mf == "i") {
        customer.push_back({"I. Consignee  ", [] { pickInto("CS_1", "2", "", "a"); }});
        customer.push_back({"J. Consignor  ", [] { pickInto("CS_1", "2", "", "b"); }});
        customer.push_back({"K. Truck No.  ", [] { pickInto("CS_1", "2", "", "c"); }});
        customer.push_back({"L. Delivered at ", [] { pickInto("CS_1", "2", "", "d"); }});
    }
    r.push_back(sub("Customer-wise   ", std::move(customer)));
    r.push_back(row("Bill amount wise", [] { askAmounts("BA_1", "BA_2"); }));
    r.push_back(row("Sale exp. wise  ", [] { billCharges(false); }));
    r.push_back(sub("Transport wise  ",
                    {{"A. Transport-wise", [] { pickInto("TW_1", "9", "B"); }},
                     {mf == "i" ? "B. Truck wise    " : "B. Vehicle wise  ", [] { pickInto("P_TRUCK", "9", "E"); }},
                     {"C. Trucks (self)", [] { trucksOf(true); }},
                     {"D. Trucks (Outside)", [] { trucksOf(false); }}}));
    r.push_back(row("Godown wise     ", [] { pickAndMark("GW_1", "9", "D", lineGodown); }));
    r.push_back(row("Sale head wise  ", [] { pickAndMark("SHW_1", "A", "G", lineHead); }));
    r.push_back(sub("Item  wise      ", {{"A. Other Item detail", [] { pickAndMark("IW_1", "5", "", lineItem); }},
                                         {"B. Specific Rate    ", specificRate},
                                         {"C. Specific Lot     ", notBuilt},
                                         {"D. Missing Lots     ", notBuilt}}));
    r.push_back(row("Dalal wise      ", [] { pickInto("DW_1", "A", "H"); }));
    if (editionK())
        r.push_back(later("Gross wt/Net wt"));
    else
        r.push_back(row("Sales man wise  ", [] { pickAndMark("SM_1", "0", "a", lineSalesman); }));
    r.push_back(row("Other Item detail", [] { otherItemDetail(false); }));
    r.push_back(row("GR No. wise      ", [] { askText("I_GRN", "G/R number    ", 20); }));
    r.push_back(
        sub(mf == "g" ? "Job type        " : "Cash/Credit     ", {{"A. Cash    ", [] { putText("CCP_1", "1"); }},
                                                                  {"B. Credit  ", [] { putText("CCP_1", "0"); }},
                                                                  {"C. Pending ", [] { putText("CCP_1", "2"); }}}));
    r.push_back(fixed("Unpaid/Paid bills", "UNP_B", "Y"));
    r.push_back(row("Due-date range", [] { askDates("DD_1", "DD_2"); }));
    r.push_back(sub("Unprinted bills", {{"A. Unprinted", [] { putText("N_PRN", "U"); }},
                                        {"B. Printed  ", [] { putText("N_PRN", "P"); }}}));
    r.push_back(row("Destination wise", [] { pickInto("P_TOCITY", "9", "A"); }));
    // The comma runs the pass and then sets COMP_G to "Y", whatever number the pass returns.
    r.push_back(row("JV differs", [] { markJvDiffers("COMP_G"), putText("COMP_G", "Y"); }));
    r.push_back(cancel("Cancel selections"));
    // The last row depends on the business code: "g", "i" and "b" each get their own filter
    // sub-menu, and every other code gets the GST sections.
    if (mf == "g")
        r.push_back(sub("Advance Filters", {{"I.Mechanic wise", [] { askList("P_MECH", "Mechanics     "); }},
                                            {"J.Vehicle type ", [] { askList("P_TVEH", "Vehicle type  "); }},
                                            {"K.Job wise     ", [] { askList("P_JOB", "Jobs          "); }},
                                            {"L.Vehicle no.  ", [] { askList("P_VEHNO", "Vehicle no.   "); }},
                                            {"M.Chassis no.  ", [] { askList("P_CHASS", "Chassis no.   "); }},
                                            {"N.Warranty     ", underWarranty},
                                            {"O.Job Date wise", jobDates}}));
    else if (mf == "i")
        r.push_back(sub("Advance Filters", {{"I.Driver wise  ", [] { askList("P_DRIV", "Drivers       "); }},
                                            {"J.From city    ", notBuilt},
                                            {"K.To city      ", [] { pickInto("P_TOCITY", "9", "A"); }},
                                            {"L.Kanta hall   ", [] { askList("P_KHALL", "Halls         "); }},
                                            {"M.Challan no.  ", notBuilt},
                                            {"N.Vehicle slip ", notBuilt},
                                            {"O.DriverSlip   ", notBuilt}}));
    else if (mf == "b")
        r.push_back(sub("Advance Filters",
                        {{"A.BookingCity", notBuilt}, {"B.To City", [] { pickInto("P_TOCITY", "9", "A"); }}}));
    else
        r.push_back(row("Advance Filters", gstSections));
    return r;
}

std::vector<Row> purchaseRows() {
    std::vector<Row> r;
    r.push_back(row("Bill-Range      ", [] { askNumbers(nullptr); }));
    r.push_back(sub("Date-Range      ", {{"A. Entry date range  ", [] { askDates("DR_1", "DR_2"); }},
                                         {"B. Last updation date", [] { askDates("DR_1", "DR_2", "L"); }},
                                         {"C. Supplier's date   ", [] { askDates("DR_1", "DR_2", "Y"); }}}));
    r.push_back(row("Series-wise     ", [] { pickInto("SR_1", "0", "j"); }));
    r.push_back(row("Area-wise       ", [] { pickInto("AR_1", "9", "0", "", true); }));
    r.push_back(row("Supplier-wise   ", [] { pickInto("CS_1", "2", ""); }));
    r.push_back(row("Bill amount wise", [] { askAmounts("BA_1", "BA_2"); }));
    r.push_back(row("Pur exp. wise  ", [] { billCharges(true); }));
    r.push_back(row("Transport wise  ", [] { pickInto("TW_1", "9", "B"); }));
    r.push_back(row("Godown wise   ", [] { pickAndMark("GW_1", "9", "D", lineGodown, true); }));
    r.push_back(row("Purchase head wise", [] { pickAndMark("SHW_1", "A", "G", lineHead, true); }));
    r.push_back(row("Item  wise", [] { pickAndMark("IW_1", "5", "", lineItem, true); }));
    r.push_back(row("Dalal wise      ", [] { pickInto("DW_1", "A", "H"); }));
    r.push_back(row("Other Item detail", [] { otherItemDetail(true); }));
    r.push_back(row("GR No. /Book ST-18", [] { askText("I_GRN", "G/R number    ", 20); }));
    r.push_back(later(editionK() ? "Lot wise        " : "Excise wise     "));
    r.push_back(later(editionK() ? "Bag wise        " : "Form wise       "));
    r.push_back(sub("Cash/Credit/GSTR2A", {{"A. Credit", [] { putText("CCP_1", "0"); }},
                                           {"B. Cash  ", [] { putText("CCP_1", "1"); }},
                                           {"C. Pending", [] { putText("CCP_1", "2"); }}}));
    // Here UNP_B holds "0", "1" or "2" for the three variants, whereas the sales menu stores "Y".
    r.push_back(sub("Paid/Unpaid/ReverseChg", {{"A. Unpaid bills   ", [] { putText("UNP_B", "0"); }},
                                               {"B. Paid bills     ", [] { putText("UNP_B", "1"); }},
                                               {"C. Reverse charge ", [] { putText("UNP_B", "2"); }}}));
    r.push_back(row("Due date wise", [] { askDates("DD_1", "DD_2"); }));
    r.push_back(fixed(editionK() ? "Bills without no." : "Invoice pending ", "INV_P", "Y"));
    r.push_back(row("JV differs", [] { markPurchaseJvDiffers("COMP_G"), putText("COMP_G", "Y"); }));
    r.push_back(cancel("Cancel selection"));
    return r;
}

std::vector<Row> voucherRows() {
    std::vector<Row> r;
    r.push_back(row("Voucher-Range   ", [] { askNumbers(nullptr); }));
    r.push_back(sub("Date-Range      ", {{"A. Entry date range  ", [] { askDates("DR_1", "DR_2"); }},
                                         {"B. Last updation date", [] { askDates("DR_1", "DR_2", "L"); }}}));
    r.push_back(row("Series-wise     ", [] { pickInto("SR_1", "0", "k"); }));
    r.push_back(row("A/c head-wise   ", [] { pickInto("CS_1", "2", ""); }));
    r.push_back(row("Voucher Value-wise", [] { askAmounts("BV_1", "BV_2"); }));
    // Each of these rows stores a fixed "Y" every time it is chosen; only VR00 undoes them.
    r.push_back(fixed("Only Debits", "SM_1", "Y"));
    r.push_back(fixed("Only Credits", "SG_1", "Y"));
    r.push_back(fixed("Cash Vouchers", "CW_1", "Y"));
    r.push_back(fixed("Journal Vouchers", "GR_1", "Y"));
    r.push_back(fixed("Sale Vouchers", "GR_2", "Y"));
    r.push_back(fixed("Purchase by Vouchers", "IT_1", "Y"));
    r.push_back(fixed("Purchase by Invoice", "SH_1", "Y"));
    r.push_back(row("Pattern in Narration", narrationPattern));
    r.push_back(row("Receipt no.", [] { askText("N_RNO", "Receipt no.   ", 10); }));
    r.push_back(row("Without bill ref.", withoutBillReference));
    r.push_back(row("TDS deduction ", tdsDeductions));
    r.push_back(cancel("Cancel selection"));
    r.push_back(row("Cheque Issues", chequeIssues));
    return r;
}

std::vector<Row> stockRows() {
    std::vector<Row> r;
    // In edition K the first row is a lot-wise row that only says the module is incomplete.
    r.push_back(editionK() ? later("Lot-wise") : row("Company-wise", [] { stockGroups(kCompanies); }));
    r.push_back(row("Other group-wise", [] { stockGroups(kOtherGroups); }));
    r.push_back(row("Group-0-wise", [] { stockGroups(kGroup0); }));
    r.push_back(row("Product wise", [] { pickInto("IW_1", "5", ""); }));
    r.push_back(later("Group-3-wise"));
    r.push_back(row("Group-2-wise", [] { stockGroups(kGroup2); }));
    r.push_back(row("Group-1-wise", [] { stockGroups(kGroup1); }));
    r.push_back(row("Items listed", [] { pickInto("IW_1", "5", ""); }));
    r.push_back(row("Stock head wise", [] { pickInto("SHW_1", "2", ""); }));
    r.push_back(row("Account wise", [] { pickInto("CS_1", "2", ""); }));
    r.push_back(row("Godown wise", [] { pickInto("GW_1", "9", "D"); }));
    r.push_back(row("Activity wise", [] { pickInto("SE_1", "0", "5"); }));
    r.push_back(row("Entry-Range  ", [] { askNumbers(nullptr); }));
    r.push_back(row("Date-Range  ", [] { askDates("DR_1", "DR_2"); }));
    r.push_back(row("Series wise ", [] { pickInto("SR_1", "0", "l"); }));
    r.push_back(row("Pattern in description", [] { askText("I_DTL", "Description   ", 15); }));
    for (const char* t : {"Stk vouchers with lots", "Lots not despatched", "Search a single Lot"})
        r.push_back(later(t));
    r.push_back(cancel("Cancel selection "));
    r.push_back(later("Cost centres "));
    return r;
}

std::vector<Row> accountRows() {
    std::vector<Row> r;
    r.push_back(row("Area-wise       ", [] { pickInto("AREA_S", "9", "0", "", true); }));
    r.push_back(row("Schedule-wise   ", [] { pickInto("SCHD_S", "0", "g"); }));
    r.push_back(row("Accounts  listed", [] { pickInto("CUST_S", "2", ""); }));
    r.push_back(row("State-wise      ", [] { pickInto("DIST_C", "0", "x"); }));
    r.push_back(row("Dealer-Type-wise", [] { pickInto("TYPE_C", "0", "f"); }));
    r.push_back(row("Agent wise      ", [] { pickInto("AGENT_C", "A", "H"); }));
    r.push_back(row("Bank wise       ", [] { pickInto("BANK_C", "9", "O"); }));
    r.push_back(row("Transport wise  ", [] { pickInto("TRANS_C", "9", "B"); }));
    r.push_back(row("District  wise  ", [] { pickInto("DISTR_C", "9", "V"); }));
    r.push_back(fixed("Employee list   ", "EMP_C", "Y"));
    r.push_back(row("Additional group", [] { pickInto("ADDL_C", "9", "Y"); }));
    r.push_back(row("Special  group  ", [] { pickInto("SPLG_C", "9", "P"); }));
    r.push_back(fixed("Holding accounts", "HOLD_C", "Y"));
    r.push_back(sub("Active-Non active", {{"A. Active     ", [] { activeAccounts(true); }},
                                          {"B. Non active ", [] { activeAccounts(false); }}}));
    r.push_back(row("Date of creation", [] { askDates("NEW1_C", "NEW2_C"); }));
    r.push_back(row("Date of last deal", [] { askDates("ACT1_C", "ACT2_C"); }));
    r.push_back(row("GST_DealerType", [] { askText("MCTY_S", "Dealer types  ", 16); }));
    r.push_back(cancel("Cancel selection"));
    r.push_back(sub("TaxSystem       ",
                    {{"A. VAT", [] { putText("A_COSTC", "0"); }}, {"B. GST", [] { putText("A_COSTC", "1"); }}}));
    // A party account is marked when its customer row's CDL is blank, or when it has no customer
    // row.
    r.push_back(row("Without GSTIN   ", [] { partiesByDetail("CDL", blankText); }));
    r.push_back(row("Mobile nos", [] { partiesByDetail("CPE", hasMobile); }));
    r.push_back(row("TDS/TCS Parties", [] { pickInto("SM_1", "2", "T"); }));
    return r;
}

std::vector<Row> itemRows() {
    std::vector<Row> r;
    r.push_back(editionK() ? later("Lot-wise") : row("Company-wise", [] { pickInto("COMP_S", "9", "C"); }));
    r.push_back(row("Other group-wise", [] { pickInto("COMP_G", "9", "L"); }));
    r.push_back(row("Group-0-wise", [] { pickInto("COMP_I", "0", "0"); }));
    r.push_back(row("Items listed", [] { pickInto("ITEM_S", "5", ""); }));
    r.push_back(row("Group-1-wise", [] { pickInto("GRP1_S", "0", "2"); }));
    r.push_back(row("Group-2-wise", [] { pickInto("GRP2_S", "0", "7"); }));
    r.push_back(row("Items listed", [] { pickInto("ITEM_S", "5", ""); }));
    r.push_back(later("Group-3-wise"));
    r.push_back(row("Spl. Group  ", itemSpecialGroups));
    r.push_back(sub("Active/Non active",
                    {{"A. Active     ", [] { activeItems(true); }}, {"B. Non active ", [] { activeItems(false); }}}));
    r.push_back(row("Date of creation", [] { askDates("NEW1_I", "NEW2_I"); }));
    r.push_back(row("Date of last deal", [] { askDates("ACT1_I", "ACT2_I"); }));
    r.push_back(row("Pattern search", [] { askText("PAT_S", "Pattern       ", 20); }));
    r.push_back(cancel("Cancel selection"));
    r.push_back(row("Sale-Heads", [] { pickInto("P_SALEF", "A", "T"); }));
    r.push_back(row("Purchase-Heads", [] { pickInto("P_PURF", "A", "T"); }));
    // The HSN codes are typed into EMP_C, the same variable the accounts menu sets for its
    // employee list.
    r.push_back(row("HSN-Wise", [] { askText("EMP_C", "HSN codes     ", 20); }));
    r.push_back(row("Without HSN", itemsWithoutHsn));
    return r;
}

std::vector<Row> formRows() {
    std::vector<Row> r;
    r.push_back(row("Form type     ", [] { askText("COMP_S", "Form types    ", 10); }));
    r.push_back(row("Only pending  ", [] { markForms(true); }));
    r.push_back(row("Only completed", [] { markForms(false); }));
    r.push_back(row("Book nos.     ", [] { askText("COMP_G", "Book numbers  ", 20); }));
    r.push_back(fixed("Tax forms (Sales)", "ITEM_S", "0"));
    r.push_back(fixed("Tax forms (Purch)", "ITEM_S", "1"));
    r.push_back(row("Party wise     ", [] { pickInto("CS_1", "2", ""); }));
    r.push_back(row("Date Range (Invoice)", [] { askDates("DR_1", "DR_2"); }));
    r.push_back(row("Date Range (Forms)", [] { askDates("DD_1", "DD_2"); }));
    r.push_back(cancel("Cancel selection"));
    return r;
}

std::vector<Row> orderRows() {
    std::vector<Row> r;
    r.push_back(editionK() ? later("Lot-wise") : row("Company-wise", [] { orderGroups(kCompanies); }));
    r.push_back(row("Other group-wise", [] { orderGroups(kOtherGroups); }));
    r.push_back(row("Group-0-wise", [] { orderGroups(kGroup0); }));
    r.push_back(row("Items listed", [] { pickInto("ITEM_S", "5", ""); }));
    r.push_back(row("Group-1-wise   ", [] { orderGroups(kGroup1); }));
    r.push_back(row("Group-2-wise   ", [] { orderGroups(kGroup2); }));
    r.push_back(row("Items listed   ", [] { pickInto("ITEM_S", "5", ""); }));
    r.push_back(later("Group-3-wise   "));
    r.push_back(row("Spl. Group     ", [] { orderGroups(kSpecialGroups); }));
    r.push_back(row("Date-Range     ", [] { askDates("DR_1", "DR_2"); }));
    r.push_back(row("Agent-wise     ", [] { pickInto("DW_1", "A", "H"); }));
    r.push_back(row("Series-wise    ", [] { pickInto("SR_1", "0", "j"); }));
    // For example, "Through Tender" stores "1" in TW_1.
    r.push_back(choice("Type of contract", "TW_1", {"Direct", "Through Tender", "Through Agent", "Bulk Unit"}));
    r.push_back(choice("Price type      ", "IW_1", {"Fixed price", "Conversion", "Variable price", "Bulk Unit"}));
    r.push_back(row("Inspection party", [] { pickInto("GN_1", "2", ""); }));
    r.push_back(choice("Penalty clause  ", "SM_1", {"No", "Yes"}));
    r.push_back(row("Delivery date   ", [] { askDates("DD_1", "DD_2"); }));
    r.push_back(choice("Payment terms   ", "BR_1",
                       {"Direct", "Letter of credit", "Through Bank", "Against advance", "Profarma invoice"}));
    r.push_back(choice("Inspection type ", "GW_1", {"Internal", "Customer", "Third party", "Bulk Unit"}));
    r.push_back(row("Destination wise", [] { pickInto("BANK_C", "9", "A"); }));
    r.push_back(row("Supplier-wise", [] { pickInto("CUST_S", "2", ""); }));
    r.push_back(row("Marketing person", [] { pickInto("MKTG_S", "9", "I"); }));
    r.push_back(row("Words in status", wordsInStatus));
    r.push_back(cancel("Cancel selections"));
    return r;
}

std::vector<Row> processedRows() {
    std::vector<Row> r;
    r.push_back(row("Process date  ", [] { askDates("DD_1", "DD_2"); }));
    r.push_back(row("Bill date     ", [] { askDates("DR_1", "DR_2"); }));
    r.push_back(row("Bill range    ", [] { processedRange(false); }));
    r.push_back(row("Voucher range ", [] { processedRange(true); }));
    r.push_back(row("Only pending  ", [] { processedState(true); }));
    r.push_back(row("Only completed", [] { processedState(false); }));
    r.push_back(row("Party wise     ", [] { pickInto("CS_1", "2", ""); }));
    r.push_back(cancel("Cancel selection"));
    return r;
}

std::vector<Row> employeeRows() {
    std::vector<Row> r;
    for (const char* t : {"Schedule        ", "Male/Female     ", "Posts           ", "Age-Group       ",
                          "Service period  ", "Home town       ", "Marital Status  ", "Caste           ",
                          "Relegion        ", "Nation          ", "Department      ", "Bank            "})
        r.push_back(later(t));
    r.push_back(cancel("Cancel selections"));
    return r;
}

std::vector<Row> rowsOf(std::string_view menu) {
    // The names are those of the procedures that open each menu. An unknown name gives no rows, so
    // selectionMenuRows returns an empty list for it.
    if (menu == "MRP5X") return salesRows();
    if (menu == "MRP5Y") return purchaseRows();
    if (menu == "MRP5Z") return voucherRows();
    if (menu == "MRP5N") return stockRows();
    if (menu == "MRP5C") return accountRows();
    if (menu == "MRP5E") return itemRows();
    if (menu == "MRP5J") return formRows();
    if (menu == "MRP5O") return orderRows();
    if (menu == "MRP5V") return processedRows();
    if (menu == "MRP5_C") return employeeRows();
    return {};
}

// --- the marking passes ----------------------------------------------------------------------------

// The period of a pass: the chosen dates, else the firm's year.
void period(std::string& from, std::string& to) {
    from = text("DR_1");
    to = text("DR_2");
    // The firm's year is used only when both dates are blank; a single chosen date is kept, with
    // the other left empty.
    if (from.empty() && to.empty()) {
        from = ymdOf(rs::DATE1.value());
        to = ymdOf(rs::DATE2.value());
    }
}

// The tables of a kind of bill: headers, lines and their date and key orders, and the key prefix
// and kind of its bottom-charge rows in the narrations.
struct BillKind {
    // chargeKey is the prefix put before the bill number to find its charge rows in nara1.
    // chargeKind is the first BDC character that makes a charge row count.
    const char *header, *lines, *dateOrder, *keyOrder, *chargeKey, *chargeKind;
};
constexpr BillKind kSaleBills{"btemp", "bills", "bde", "bbn", "s", "3"};
constexpr BillKind kPurchaseBills{"pbtemp", "pbills", "pbde", "pbbn", "x", "2"};

// Walks the headers of the period unfiltered; visit(rec, bbn) for each.
int walkBills(const BillKind& kind, const std::function<bool(uint32_t, const std::string&)>& visit) {
    areas::Keep keep;
    // With no header table open, the pass marks nothing and returns 0.
    if (!keep.select(kind.header)) return 0;
    // The filters of the lines and narrations are cleared, and their areas are added to Keep so
    // that they come back at the end; a table that is not open is skipped.
    for (const char* a : {kind.lines, "nara1"})
        if (const int n = keep.keepAlias(a)) {
            xb::dbSelectArea(n);
            xb::dbClearFilter();
        }
    xb::dbSelectArea(kind.header);
    xb::dbClearFilter();
    std::string from, to;
    period(from, to);
    xb::ordSetFocus(kind.dateOrder);
    // Without the named date tag, the pass falls back to order 1 for sale bills and order 2 for
    // purchase bills.
    if (xb::indexOrd() == 0) xb::dbSetOrder(&kind == &kSaleBills ? 1 : 2);
    int marked = 0;
    // A soft seek on the first date lands on the first bill on or after it, and the walk stops at
    // the first bill whose BDE is later than the last date.
    for (xb::dbSeek(Value::str(from), 1); !xb::eof() && ftextTrim("BDE") <= to; xb::dbSkip()) {
        if (xb::deleted()) continue;
        const uint32_t rec = xb::recNo();
        const bool on = visit(rec, ftext("BBN"));
        // visit moves to the lines and narrations, so the header area and record are set back
        // before the skip.
        xb::dbSelectArea(kind.header);
        xb::dbGoTo(rec);
        if (on) ++marked;
    }
    return marked;
}

std::vector<MarkLine> linesOf(const BillKind& kind, const std::string& bbn) {
    std::vector<MarkLine> out;
    // When the lines table is not open, or has no bill-number tag, the bill has no lines, so none
    // of its lines is marked.
    if (!xb::dbSelectArea(kind.lines) || !xb::used()) return out;
    xb::ordSetFocus(kind.keyOrder);
    if (xb::indexOrd() == 0) return out;
    // An exact seek on the bill number is followed by a walk that stops at the first line with
    // another BBN.
    for (xb::dbSeek(Value::str(bbn), 0); !xb::eof() && ftext("BBN") == bbn; xb::dbSkip()) {
        if (xb::deleted()) continue;
        MarkLine l;
        l.rec = xb::recNo();
        l.item = ftextRtrim("BIC");
        l.head = ftextRtrim("BGC");
        // Edition K keeps the godown in GOD; other editions keep it in BED.
        l.godown = ftextRtrim(editionK() ? "GOD" : "BED");
        l.salesman = ftextTrim("BGQ");
        l.detail = ftext("BBH") + ftext("BBH1");
        // A line's amount is BAT plus BAX plus BAX1; markDiffers adds these amounts to the
        // charges.
        l.amount = fnum("BAT") + fnum("BAX") + fnum("BAX1");
        l.rate = fnum("BPE");
        l.warranty = ftextTrim("WARRANTY") == "1";
        out.push_back(std::move(l));
    }
    return out;
}

// The counted charge rows (kind "3" of a sale, "2" of a purchase) of a bill: record, head and amount.
struct ChargeRow {
    uint32_t rec;
    std::string head;
    double amount;
};
std::vector<ChargeRow> chargesOf(const BillKind& kind, const std::string& bbn) {
    std::vector<ChargeRow> out;
    if (!xb::dbSelectArea("nara1") || !xb::used()) return out;
    xb::ordSetFocus("nara1");
    if (xb::indexOrd() == 0) return out;
    // For example, sale bill "1234" is looked for under "s1234" and a purchase bill under "x1234".
    // The match is on BBN with its trailing blanks removed.
    const std::string key = kind.chargeKey + bbn;
    for (xb::dbSeek(Value::str(key), 1); !xb::eof() && ftextRtrim("BBN") == key; xb::dbSkip())
        if (!xb::deleted() && xb::left(ftext("BDC"), 1) == kind.chargeKind && ftext("CHARGX") != "1")
            out.push_back({xb::recNo(), xb::left(ftext("BGC"), 5), fnum("BNET")});
    return out;
}

}  // namespace

namespace {

// Each line of each bill in the period is marked when matches holds and unmarked otherwise, which
// replaces the marks of an earlier pass of the same option. The header is marked when at least one
// line matched, and the count returned is of such bills.
int markLines(const BillKind& kind, std::string_view option, const std::function<bool(const MarkLine&)>& matches) {
    const std::string opt(option);
    return walkBills(kind, [&](uint32_t rec, const std::string& bbn) {
        bool any = false;
        for (const MarkLine& l : linesOf(kind, bbn)) {
            const bool m = matches(l);
            setMark(kind.lines, l.rec, opt, m);
            any = any || m;
        }
        setMark(kind.header, rec, opt, any);
        return any;
    });
}

int markDiffers(const BillKind& kind, std::string_view option) {
    const std::string opt(option);
    return walkBills(kind, [&](uint32_t rec, const std::string& bbn) {
        xb::dbSelectArea(kind.header);
        // BTOT is read from the header before linesOf selects the lines table.
        const double total = fnum("BTOT");
        const std::vector<MarkLine> lines = linesOf(kind, bbn);
        double sum = 0;
        for (const MarkLine& l : lines) sum += l.amount;
        // The bill's sum is its lines' amounts plus its counted charge rows; lines of 800.00 and
        // 150.00 with a 40.00 charge give 990.00 to compare with the total.
        for (const ChargeRow& c : chargesOf(kind, bbn)) sum += c.amount;
        // Compared in paise so that a difference of exactly one rupee is not taken.
        const bool differs = std::llround(std::fabs(total - sum) * 100) > 100;
        // Every line of a bill takes the bill's answer. With a total of 1000.00 and a sum of
        // 998.50, the gap is 150 paise and the bill is marked; with 999.00 the gap is 100 and it
        // is not.
        for (const MarkLine& l : lines) setMark(kind.lines, l.rec, opt, differs);
        setMark(kind.header, rec, opt, differs);
        return differs;
    });
}

}  // namespace

int markSaleLines(std::string_view option, const std::function<bool(const MarkLine&)>& matches) {
    return markLines(kSaleBills, option, matches);
}
int markPurchaseLines(std::string_view option, const std::function<bool(const MarkLine&)>& matches) {
    return markLines(kPurchaseBills, option, matches);
}
int markJvDiffers(std::string_view option) { return markDiffers(kSaleBills, option); }
int markPurchaseJvDiffers(std::string_view option) { return markDiffers(kPurchaseBills, option); }

namespace {

int markCharges(const BillKind& kind, std::string_view option, std::string_view heads) {
    const std::string opt(option);
    std::vector<std::string> list;
    // Each head is trimmed, so "C01, C02" gives "C01" and "C02"; the charge rows' heads are
    // trimmed the same way before they are compared.
    for (const std::string& s : split(heads, ',')) list.emplace_back(xb::alltrim(s));
    return walkBills(kind, [&](uint32_t rec, const std::string& bbn) {
        bool any = false;
        for (const ChargeRow& c : chargesOf(kind, bbn)) {
            const bool m = std::find(list.begin(), list.end(), xb::alltrim(c.head)) != list.end();
            // Charge rows are marked in nara1 by their own record numbers, and the bill is marked
            // when any of them matched.
            setMark("nara1", c.rec, opt, m);
            any = any || m;
        }
        setMark(kind.header, rec, opt, any);
        return any;
    });
}

}  // namespace

int markSaleCharges(std::string_view option, std::string_view heads) { return markCharges(kSaleBills, option, heads); }
int markPurchaseCharges(std::string_view option, std::string_view heads) {
    return markCharges(kPurchaseBills, option, heads);
}

// The members are the bprod rows whose ACT0 is "d" and whose IIC is one of the groups; their IIC1
// is the member item. The walk goes in natural order, unfiltered. Each item is kept once, in the
// order first found, even when it belongs to two chosen groups.
std::vector<std::string> specialGroupItems(const std::vector<std::string>& groups) {
    std::vector<std::string> out, wanted;
    for (const std::string& g : groups) wanted.push_back(xb::alltrim(g));
    const areas::OpenIfNeeded members("bprod", "bprod");
    areas::Keep keep;
    if (!keep.select("bprod")) return out;
    xb::dbClearFilter();
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::deleted() || ftextTrim("ACT0") != "d") continue;
        if (std::find(wanted.begin(), wanted.end(), ftextTrim("IIC")) == wanted.end()) continue;
        const std::string item = ftextRtrim("IIC1");
        if (!item.empty() && std::find(out.begin(), out.end(), item) == out.end()) out.push_back(item);
    }
    return out;
}

// Gives only the row texts of a menu, built by the same rowsOf the menus use, so they follow the
// current business code and edition.
std::vector<std::string> selectionMenuRows(std::string_view menu) {
    std::vector<std::string> out;
    for (const Row& r : rowsOf(menu)) out.push_back(r.text);
    return out;
}

// Each procedure runs its menu under its own name, so the last row chosen is remembered for each
// menu separately.
void MRP5X() { runMenu("MRP5X", salesRows()); }
void MRP5Y() { runMenu("MRP5Y", purchaseRows()); }
void MRP5Z() { runMenu("MRP5Z", voucherRows()); }
void MRP5N() { runMenu("MRP5N", stockRows()); }
void MRP5C() { runMenu("MRP5C", accountRows()); }
void MRP5E() { runMenu("MRP5E", itemRows()); }
void MRP5J() { runMenu("MRP5J", formRows()); }
void MRP5O() { runMenu("MRP5O", orderRows()); }
void MRP5V() { runMenu("MRP5V", processedRows()); }
void MRP5_C() { runMenu("MRP5_C", employeeRows()); }

// --- the date range --------------------------------------------------------------------------------

bool DRANGE(std::string& first, std::string& last, bool fromYearStart) {
    const int32_t today = xb::today();
    const Value y1 = rs::DATE1.value(), y2 = rs::DATE2.value();
    // The year's end falls back to today when DATE2 is not a set date.
    const int32_t yearEnd = y2.isDate() && y2.j() ? y2.j() : today;
    // The start defaults to the year's first date only when fromYearStart holds and DATE1 is set;
    // otherwise it defaults to today. The end defaults to the earlier of today and the year's end.
    Value d1 = Value::date(fromYearStart && y1.isDate() && y1.j() ? y1.j() : today);
    Value d2 = Value::date(std::min(today, yearEnd));
    // Only a full eight-character text replaces a default, read as a DTOS date; a blank or shorter
    // text keeps the default.
    if (first.size() == 8) d1 = Value::date(xb::dateFromDtos(first));
    if (last.size() == 8) d2 = Value::date(xb::dateFromDtos(last));
    const std::string saved = xb::saveScreen(14, 20, 17, 60);
    BOX(14, 20, 17, 60, "N", "Y");
    xb::dispOutAt(15, 22, "Start Date");
    xb::dispOutAt(16, 22, "Last Date");
    bool ok = false;
    for (;;) {
        WARN(23, "Enter start date for date range");
        GetsField f;
        f.row = 15;
        f.col = 36;
        f.mode = "d";
        GETS(d1, f);
        // Esc on the start date leaves the box with nothing changed.
        if (f.esc) break;
        WARN(23, "Enter last date for date range");
        GetsField g;
        g.row = 16;
        g.col = 36;
        g.mode = "d";
        GETS(d2, g);
        // Esc on the last date goes back to the start date instead of leaving.
        if (g.esc) continue;
        // An empty date, or a last date before the start, is refused and asked again; equal dates
        // make a one-day range.
        if (d1.j() == 0 || d2.j() == 0 || d2.j() < d1.j()) {
            acknowledge("Last date exceeds than start date");
            continue;
        }
        ok = true;
        break;
    }
    xb::restScreen(14, 20, 17, 60, saved);
    WARN(23, "");
    if (!ok) return false;
    // The strings are written only after both dates are accepted, in the text form of DTC0 mode 1.
    first = DTC0(d1, 1).s();
    last = DTC0(d2, 1).s();
    return true;
}

// --- day totals ------------------------------------------------------------------------------------

std::string CHKTRANS(std::string_view account, bool withOpening, std::string_view first, std::string_view last) {
    // The account code is padded to five characters, the width of its key.
    const std::string code = xb::padr(std::string(account), 5);
    if (withOpening) {
        areas::Keep keep;
        if (keep.select("master")) {
            xb::dbSetOrder(1);
            // When the opening balance counts, an MOB of half a paisa or more, debit or credit,
            // makes the account active without looking at its day totals.
            if (xb::dbSeek(Value::str(code), 0) && std::fabs(fnum("MOB")) >= 0.005) return "Y";
        }
    }
    const areas::OpenIfNeeded totals("cash1", "cde1");
    areas::Keep keep;
    if (!keep.select("cash1")) return "N";
    xb::dbSetOrder(1);
    // The day-total key is "0" followed by the padded code, compared against CTE followed by CDE.
    const std::string key = "0" + code;
    // A soft seek with the first date appended lands on the account's first day total on or after
    // that date; only that one row is tested.
    xb::dbSeek(Value::str(key + std::string(first)), 1);
    // The row counts when it still belongs to the account and its DTE, compared as text, is not
    // past the last date.
    return !xb::eof() && ftext("CTE") + ftext("CDE") == key && ftextTrim("DTE") <= last ? "Y" : "N";
}

std::string CHKITEM(std::string_view item, std::string_view first, std::string_view last) {
    const areas::OpenIfNeeded totals("stock1", "cde3");
    areas::Keep keep;
    if (!keep.select("stock1")) return "N";
    xb::dbSetOrder(1);
    const std::string key = "0" + xb::padr(std::string(item), 5);
    // Unlike CHKTRANS, this walks every day-total row of the item, skipping deleted ones, until
    // one falls in the range.
    for (xb::dbSeek(Value::str(key), 1); !xb::eof() && ftext("CTE") + ftext("CDE") == key; xb::dbSkip()) {
        const std::string d = ftextTrim("DTE");
        if (!xb::deleted() && d >= first && d <= last) return "Y";
    }
    return "N";
}

namespace {

using xb::Args;

// A missing argument, or one that is not a text, reads as an empty text.
std::string argText(Args& a, size_t i) { return a.count() > i && a[i].isStr() ? a.text(i) : std::string(); }

// DRANGE(@first, @last[, from the year's start]).
Value pDRANGE(Args& a) {
    // Dates or date texts passed by reference are turned into texts for DRANGE.
    std::string f = a.count() > 0 ? ymdOf(a[0]) : std::string(), l = a.count() > 1 ? ymdOf(a[1]) : std::string();
    // Any third argument, whatever its value, starts the defaults at the year's first date.
    if (DRANGE(f, l, a.count() > 2)) {
        // The arguments are written back, as texts, only when the range is accepted; after Esc the
        // caller's variables keep their own values and types.
        if (a.count() > 0) a[0] = Value::str(f);
        if (a.count() > 1) a[1] = Value::str(l);
    }
    return Value();
}
// CHKTRANS(account, @answer, with opening, first, last); CHKITEM(item, @answer, first, last).
Value pCHKTRANS(Args& a) {
    // The opening flag may be a logical or the text "Y"; anything else, or a missing argument,
    // means no opening balance.
    const bool opening = a.count() > 2 && a[2].isLogic() ? a[2].l() : argText(a, 2) == "Y";
    const std::string r =
        CHKTRANS(argText(a, 0), opening, ymdOf(a.count() > 3 ? a[3] : Value()), ymdOf(a.count() > 4 ? a[4] : Value()));
    // The answer goes into the second argument, when one is given, and is also returned.
    if (a.count() > 1) a[1] = Value::str(r);
    return Value::str(r);
}
Value pCHKITEM(Args& a) {
    const std::string r =
        CHKITEM(argText(a, 0), ymdOf(a.count() > 2 ? a[2] : Value()), ymdOf(a.count() > 3 ? a[3] : Value()));
    if (a.count() > 1) a[1] = Value::str(r);
    return Value::str(r);
}
// The key handlers of the selection windows: the action letter, then Enter.
void keyAction(const char* letter) {
    // ZNW3 gets the action letter, and then Enter is queued with xb::keyboard.
    rs::ZNW3.setPublic(Value::str(letter));
    xb::keyboard("\r");
}
void MRP5CX() { keyAction("X"); }
void MRP5CD() { keyAction("D"); }

// The procedures this file registers. The menus and key handlers take no arguments and go through
// xb::adapt; DRANGE, CHKTRANS and CHKITEM take theirs through the wrappers above.
const xb::ProcDef kSelMenuProcDefs[] = {
    {"MRP5X", xb::adapt<MRP5X>, xb::PROC_NOT_FROM_TEXT},
    {"MRP5Y", xb::adapt<MRP5Y>, xb::PROC_NOT_FROM_TEXT},
    {"MRP5Z", xb::adapt<MRP5Z>, xb::PROC_NOT_FROM_TEXT},
    {"MRP5N", xb::adapt<MRP5N>, xb::PROC_NOT_FROM_TEXT},
    {"MRP5C", xb::adapt<MRP5C>, xb::PROC_NOT_FROM_TEXT},
    {"MRP5E", xb::adapt<MRP5E>, xb::PROC_NOT_FROM_TEXT},
    {"MRP5J", xb::adapt<MRP5J>, xb::PROC_NOT_FROM_TEXT},
    {"MRP5O", xb::adapt<MRP5O>, xb::PROC_NOT_FROM_TEXT},
    {"MRP5V", xb::adapt<MRP5V>, xb::PROC_NOT_FROM_TEXT},
    {"MRP5_C", xb::adapt<MRP5_C>, xb::PROC_NOT_FROM_TEXT},
    {"MRP5CX", xb::adapt<MRP5CX>, xb::PROC_NOT_FROM_TEXT},
    {"MRP5CD", xb::adapt<MRP5CD>, xb::PROC_NOT_FROM_TEXT},
    {"DRANGE", pDRANGE, xb::PROC_NOT_FROM_TEXT},
    {"CHKTRANS", pCHKTRANS},
    {"CHKITEM", pCHKITEM},
};

}  // namespace

const xb::ProcTable kSelMenuProcs = kSelMenuProcDefs;

}  // namespace kx
