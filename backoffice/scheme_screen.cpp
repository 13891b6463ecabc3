// The scheme structure screens.
#include "backoffice/scheme_screen.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "backoffice/schemes.h"
#include "core/fields.h"
#include "core/libstate.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/diskf.h"
#include "print/format.h"
#include "reports/analysis_work.h"
#include "reports/engine.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/multipick.h"
#include "ui/steps.h"
#include "ui/ui.h"

namespace kx {

namespace {

using analysis::CodeKind;
using steps::Step;
using xb::Value;

// Edits the scheme and discount structures of one side. AIPRG5 opens the scheme tables and the
// masters, asks whether the schemes are for sale bills (side "0") or purchase bills (side "1"),
// and hands that side to scopeList. scopeList rereads the scopes from the scheme table on every
// pass. Del, F8 and F3 act on the scope under the bar. Enter, Ins or the add line leads to
// editRows, which keeps one scope's rows in memory and edits each through rowForm. Nothing reaches
// the table except through saveSchemeScope, which replaces a whole scope at a time. The caller's
// screen is saved first and restored at the end.
constexpr int kListTop = 5, kListRows = 16, kLeft = 2;
constexpr std::string_view kAllDealers = "C0000";

// A scope of one side: its code and name and its rows.
struct Scope {
    std::string code, name;
    size_t rows = 0;
};

// The scopes of side with live rows, in code order.
std::vector<Scope> scopesOf(const std::string& side) {
    // Each scope's name comes from its first row in the table, and a scope is counted once for
    // each run of adjacent rows with the same SCC, so order 1 must keep a scope's rows together.
    // If the scheme area cannot be selected, the result is empty.
    std::vector<Scope> out;
    areas::Keep keep;
    if (!keep.select("scheme")) return out;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(1);
    for (xb::dbSeek(Value::str(side), 1); !xb::eof() && ftext("SSC") == side; xb::dbSkip()) {
        // Scope "00000" marks rows that schemes.cpp has freed for reuse, so such rows are skipped
        // along with deleted ones.
        if (xb::deleted() || ftext("SCC") == "00000") continue;
        const std::string code = ftextTrim("SCC");
        if (out.empty() || out.back().code != code) out.push_back({code, ftextTrim("SCN"), 0});
        ++out.back().rows;
    }
    return out;
}

// What a list returned: the line chosen (0 the first, "add" line) and the exit key pressed (0 for
// Enter); line -1 after Esc.
struct Picked {
    int line = -1, key = 0;
};

// A list of lines on rows kListTop.. with the title on row 3 and the key help on row 24, paged by
// PgUp and PgDn; the bar starts on line at.
Picked pickLine(const std::string& title, const std::string& help, const std::vector<std::string>& lines,
                const std::vector<int>& keys, int at) {
    // top is the first line of the page that holds at. For example, at 37 gives 37 - 37 % 16 = 32.
    // It is clamped to the last line, so it never passes the end. Every caller gives at least one
    // line (the add line), so shown below is at least 1.
    int top = std::clamp(at - at % kListRows, 0, std::max(0, int(lines.size()) - 1));
    for (;;) {
        xb::clearArea(3, 0, 22, 79);
        xb::dispOutAt(3, kLeft, title);
        xb::clearArea(24, 0, 24, 79);
        xb::dispOutAt(24, 0, help);
        const int shown = std::min(kListRows, int(lines.size()) - top);
        Value prompts = Value::array();
        for (int i = 0; i < shown; ++i)
            prompts.a().items.push_back(Value::str(std::to_string(kListTop + i) + "|" + std::to_string(kLeft) + "|" +
                                                   xb::padr(lines[size_t(top + i)], 74) + "|" + title));
        // The extra exit keys apply only to this MENUCH call and are cleared right after it, so
        // later menus do not return them. PROCKEY tells which one ended the menu, or 0 for Enter.
        ADDKEYS(keys);
        const int choice = MENUCH(prompts, std::clamp(at - top, 0, shown - 1) + 1, false);
        const int key = int(rs::PROCKEY.number());
        ADDKEYS(std::vector<int>{});
        // A choice of 0 is Esc, which returns the default Picked: line -1, key 0.
        if (choice == 0) return {};
        const int last = xb::lastKey();
        // PgDn moves only when another page exists, but the bar still goes to the top of the
        // current page. Both page keys redraw without returning.
        if (key == 0 && last == xb::K_PGDN) {
            if (top + kListRows < int(lines.size())) top += kListRows;
            at = top;
            continue;
        }
        if (key == 0 && last == xb::K_PGUP) {
            top = std::max(0, top - kListRows);
            at = top;
            continue;
        }
        return {top + choice - 1, key};
    }
}

// The answer must be Y in either case; any other key counts as No.
bool yes(const std::string& question) { return xb::upper(BWARN(23, question)) == "Y"; }

std::string pick(const std::string& code, std::initializer_list<const char*> texts) {
    // A one-character digit code picks its text, so "2" gives the third text. An empty code, a
    // longer code or a digit past the list gives "".
    const size_t i = code.size() == 1 && code[0] >= '0' ? size_t(code[0] - '0') : texts.size();
    return i < texts.size() ? *(texts.begin() + i) : std::string();
}

// The option texts, indexed by the digit code each row field stores.
const std::vector<std::string> kModes = {"Cr-Dr note", "Invoices  "};
const std::vector<std::string> kMeasures = {"Item-wise ", "Stock-Group", "Others    ", "Item-Group", "Other-Group"};
const std::vector<std::string> kTypes = {"Disc per qty", "Disc percent", "Free item   ", "In bulk unit"};
const std::vector<std::string> kRoundings = {"None", "Upper", "Lower", "As usual"};
const std::vector<std::string> kPercentBases = {"Base amt", "Sale amt", "Paid amt", "Bill amt"};
const std::vector<std::string> kQtyBases = {"Sold qty", "Paid qty"};
const std::vector<std::string> kMinimumBases = {"Unit qty", "Amount  ", "Bulk Qty", "Paid amount", "Payment days"};
const std::vector<std::string> kMinimumWhere = {"From current bill", "Define a period"};

// The name of a row's code: the item's, the stock group's or the other group's.
std::string codeNameSchemeScreen(const SchemeRow& r) {
    // A blank code has no name. Measure "0" names an item and "1" a stock group; every other
    // measure, including "Item-Group" ("3"), is looked up as an other group.
    if (r.sigc.empty()) return {};
    if (r.sigf == "0") return analysis::nameOf(CodeKind::Item, r.sigc);
    return analysis::nameOf(r.sigf == "1" ? CodeKind::Group : CodeKind::OtherGroup, r.sigc);
}

// One list line holds the description (30 characters), the type, the rate with 4 decimals, the
// mode and the minimum target.
std::string rowLine(const SchemeRow& r) {
    return xb::padr(r.iin, 30) + " " +
           xb::padr(pick(r.sst, {"Disc per qty", "Disc percent", "Free item   ", "In bulk unit"}), 12) + " " +
           xb::strNum(r.sre, 9, 4) + " " + pick(r.san, {"Cr-Dr note", "Invoices  "}) + " " + xb::strNum(r.smv, 6, 0);
}

// Dates are held in the rows as DTOS text (YYYYMMDD). A blank date or a value that is not a date
// gives "", and "" gives a blank date.
std::string ymdSchemeScreen(const Value& v) { return v.isDate() && v.j() != 0 ? xb::dateToDtos(v.j()) : std::string(); }
Value dateOfSchemeScreen(const std::string& s) { return Value::date(s.empty() ? 0 : xb::dateFromDtos(s)); }

std::string today() { return xb::dateToDtos(xb::today()); }
std::string yearEndSchemeScreen() {
    // The default last date of a scheme is the end of the financial year (DATE2), or today when
    // that is blank.
    const Value& d = rs::DATE2.value();
    return d.isDate() && d.j() != 0 ? xb::dateToDtos(d.j()) : today();
}

// A number asked at row with the picture; refused below 0 with "Negative value not allowed".
Step askNumber(int row, const std::string& caption, const std::string& prompt, const std::string& picture,
               double& value) {
    xb::dispOutAt(row, kLeft + 2, caption);
    // The field works on a copy, so Esc or going back leaves value as it was; value is written
    // only when a figure of 0 or more is accepted.
    Value v = Value::num(value, 4);
    for (;;) {
        WARN(23, prompt);
        GetsField f;
        f.row = row;
        f.col = 36;
        f.mode = picture;
        GETS(v, f);
        if (f.esc || f.back) return Step::Back;
        if (v.n() < 0) {
            BWARN(23, "Negative value not allowed" + rs::GM.text());
            continue;
        }
        value = v.n();
        return Step::Next;
    }
}

// Asks a date that must be set and fall within DATE1..DATE2 (either bound is skipped when it is
// blank). With notBefore, the date may not come before it. DTOS text compares like dates, so a
// plain string compare is enough. date is written only on Next.
Step askDateSchemeScreen(int row, const std::string& caption, const std::string& prompt, std::string& date,
                         const std::string& notBefore = {}) {
    xb::dispOutAt(row, kLeft + 2, caption);
    Value v = dateOfSchemeScreen(date);
    for (;;) {
        WARN(23, prompt);
        if (steps::dateField(row, 36, v)) return Step::Back;
        const std::string d = ymdSchemeScreen(v);
        const Value &first = rs::DATE1.value(), &last = rs::DATE2.value();
        if (d.empty() || (first.isDate() && first.j() != 0 && v.j() < first.j()) ||
            (last.isDate() && last.j() != 0 && v.j() > last.j())) {
            BWARN(23, " Beyond the financial year" + rs::GM.text());
            continue;
        }
        if (!notBefore.empty() && d < notBefore) {
            BWARN(23, "Last date exceeds the start date" + rs::GM.text());
            continue;
        }
        date = d;
        return Step::Next;
    }
}

// An option of texts at row; code holds the digit chosen.
Step askOption(int row, const std::string& caption, const std::string& prompt, const std::vector<std::string>& texts,
               std::string& code) {
    // The bar starts on the option the code holds, or on the first option when the code does not
    // fit this list. This happens after a type change, where the same fbase digit is read against
    // the other base list.
    int choice = code.size() == 1 && code[0] >= '0' && code[0] - '0' < int(texts.size()) ? code[0] - '0' : 0;
    const Step s = steps::choose(row, kLeft + 2, 36, caption, prompt + ",To select= " + rs::E.text(), texts, choice);
    // choose's index becomes the stored digit, so the third option is stored as "2".
    if (s == Step::Next) code = std::string(1, char('0' + choice));
    return s;
}

// The items whose sales count towards the row's minimum, picked in the item list.
Step askMinimumItems(SchemeRow& r) {
    BWARN(23, "Press any key to select items for minimum value");
    std::vector<PickMember> picked;
    // The row's current items come pre-picked in the list.
    for (const std::string& item : r.items) picked.push_back({item, {}, {}});
    areas::OpenIfNeeded p("product", "xiic");
    // Esc in the list, or an empty pick, returns Back with the old items kept. Only a non-empty
    // pick replaces them. The codes are trimmed, and a code picked twice is stored once.
    if (!WIND3(picked, "5", "")) return Step::Back;
    if (picked.empty()) {
        BWARN(23, "No items selected for minimum value" + rs::GM.text());
        return Step::Back;
    }
    r.items.clear();
    for (const PickMember& m : picked) r.items.insert(xb::alltrim(m.code));
    return Step::Next;
}

// The fields of one row, in order; false after Esc at the first field or No at the confirmation.
bool rowForm(SchemeRow& r) {
    // The fields take screen rows 5 to 21 in the order they are asked, one row each. The two
    // period dates share one row.
    BOX(4, 0, 22, 79);
    xb::clearArea(24, 0, 24, 79);
    int row = 5;
    auto next = [&] { return row++; };
    const int rMode = next(), rMeasure = next(), rCode = next(), rName = next(), rType = next(), rAccount = next(),
              rRate = next(), rFree = next(), rBase = next(), rFrom = next(), rTo = next(), rMinimum = next(),
              rMinBase = next(), rWhere = next(), rPeriod = next(), rLess = next(), rDays = next();
    // Each step returns Next, Back, Skip or End, and steps::run drives them in this order.
    std::vector<std::function<Step()>> s;
    s.push_back([&] { return askOption(rMode, "Mode           :", "Pickup mode of scheme", kModes, r.san); });
    s.push_back([&] {
        const std::string was = r.sigf;
        const Step st = askOption(rMeasure, "Base of discount:", "Pickup base of discount", kMeasures, r.sigf);
        // A code belongs to the master of its measure, so changing the measure drops the old code.
        if (st == Step::Next && r.sigf != was) r.sigc.clear();
        return st;
    });
    s.push_back([&] {
        xb::dispOutAt(rCode, kLeft + 2, "Code           :");
        std::string code = r.sigc;
        // The code is checked against the master the measure picks: "0" items, "1" stock groups,
        // any other measure the other groups.
        const bool ok =
            r.sigf == "0" ? analysis::askCode(CodeKind::Item, rCode, 36, "Enter item code or search letters",
                                              " Item code does not exist", code)
            : r.sigf == "1"
                ? analysis::askCode(CodeKind::Group, rCode, 36, "Enter the stock group  name",
                                    " Invalid stock group name", code)
                : analysis::askCode(CodeKind::OtherGroup, rCode, 36, "Enter the other charging/discount/scheme head",
                                    " Invalid other group name", code);
        if (!ok) return Step::Back;
        r.sigc = code;
        xb::dispOutAt(rCode, 44, xb::padr(codeNameSchemeScreen(r), 30));
        return Step::Next;
    });
    s.push_back([&] {
        xb::dispOutAt(rName, kLeft + 2, "Description    :");
        // A blank description starts as the code's name. A description that is blank once trimmed
        // is refused.
        if (xb::alltrim(r.iin).empty()) r.iin = codeNameSchemeScreen(r);
        Value v = Value::str(xb::padr(r.iin, 40));
        for (;;) {
            WARN(23, "Enter description of scheme ");
            GetsField f;
            f.row = rName;
            f.col = 36;
            GETS(v, f);
            if (f.esc || f.back) return Step::Back;
            if (xb::alltrim(v.s()).empty()) {
                BWARN(23, "Invalid description" + rs::GM.text());
                continue;
            }
            r.iin = xb::alltrim(v.s());
            return Step::Next;
        }
    });
    s.push_back([&] { return askOption(rType, "Type           :", "Pickup type of scheme", kTypes, r.sst); });
    s.push_back([&] {
        xb::dispOutAt(rAccount, kLeft + 2, "Ledger a/c     :");
        std::string code = r.sah;
        if (!analysis::askCode(CodeKind::Account, rAccount, 36, "Enter ledger a/c attached to scheme/discount",
                               " Account code does not exist", code))
            return Step::Back;
        r.sah = code;
        xb::dispOutAt(rAccount, 44, xb::padr(analysis::nameOf(CodeKind::Account, code), 30));
        return Step::Next;
    });
    s.push_back([&] {
        // The rate's meaning follows the type: "1" is a percent, "2" a ratio of free quantity to
        // quantity sold, "3" an amount per bulk unit, and any other type an amount per unit.
        const std::string prompt =
            r.sst == "1"   ? "Enter percent rate of scheme/discount"
            : r.sst == "2" ? "Enter ratio of free qty/qty sold of item"
                           : std::string("Enter amount per ") + (r.sst == "3" ? "bulk" : "unit") + " quantity of item ";
        return askNumber(rRate, "Rate           :", prompt, "'9999.9999'", r.sre);
    });
    s.push_back([&] {
        // The free item is asked only for type "2" (free item). It defaults to the scheme's own
        // item when the measure is item-wise, and the rounding of the free quantity is kept in
        // sre1.
        if (r.sst != "2") return Step::Skip;
        xb::dispOutAt(rFree, kLeft + 2, "Free item      :");
        std::string code = r.figc.empty() ? (r.sigf == "0" ? r.sigc : std::string()) : r.figc;
        if (!analysis::askCode(CodeKind::Item, rFree, 36, "Enter free item code or search letters",
                               " Item code does not exist", code))
            return Step::Back;
        r.figc = code;
        return askOption(rFree, "Free item      :", "Pickup rounding of free quantity", kRoundings, r.sre1);
    });
    s.push_back([&] {
        // fbase picks from the percent bases for type "1" and from the quantity bases for every
        // other type, so the same digit means different things.
        return askOption(rBase, "Base           :", "Pickup amount/qty base of discount",
                         r.sst == "1" ? kPercentBases : kQtyBases, r.fbase);
    });
    s.push_back(
        [&] { return askDateSchemeScreen(rFrom, "Start date     :", "Enter first effective date of scheme", r.svy); });
    s.push_back([&] {
        // The start date is passed as the lower bound, so the last date may not come before it.
        return askDateSchemeScreen(rTo, "Last date      :", "Enter last effective date of scheme", r.svy0, r.svy);
    });
    s.push_back([&] {
        return askNumber(rMinimum, "Minimum target :", "Enter minimum target on which scheme will be applicable",
                         "'999999'", r.smv);
    });
    s.push_back([&] {
        // A minimum of 0 means no target, so the minimum items are dropped and the base is not
        // asked. Otherwise the base is asked first and then the items.
        if (r.smv == 0) {
            r.items.clear();
            return Step::Skip;
        }
        const Step st = askOption(rMinBase, "Minimum base   :", "Pickup base of minimum target", kMinimumBases, r.smv1);
        return st == Step::Next ? askMinimumItems(r) : st;
    });
    s.push_back([&] {
        if (r.smv == 0) return Step::Skip;
        const Step st =
            askOption(rWhere, "Minimum from   :", "Pickup where minimum is calculated", kMinimumWhere, r.mincal);
        // Only "1" (Define a period) asks the period, whose end may not come before its start.
        // Going back from the start date backs out of the whole step.
        if (st != Step::Next || r.mincal != "1") return st;
        if (askDateSchemeScreen(rPeriod, "Period from    :", "Enter start date for minimum value calculation",
                                r.per1) != Step::Next)
            return Step::Back;
        return askDateSchemeScreen(rPeriod, "Period upto    :", "Enter last date for minimum target calculation",
                                   r.per2, r.per1);
    });
    s.push_back([&] {
        return askNumber(rLess, "Less per day   :", "Enter less rebate per day accoarding to payment days",
                         "'9999.9999'", r.lsre);
    });
    s.push_back([&] { return askNumber(rDays, "Free days      :", "Enter no. of free days", "'999'", r.spp); });
    // No ends the form without keeping the row.
    s.push_back([&] { return yes("Confirm discount/scheme informations") ? Step::Next : Step::End; });
    return steps::run(s);
}

// A new row with the defaults of the side.
SchemeRow newRow() {
    SchemeRow r;
    // Every digit option starts on its first text; the mode and measure are "0", except the type,
    // which starts on "1" (Disc percent). Free days default to 21.
    r.san = "0";
    r.sigf = "0";
    r.sst = "1";
    r.sre1 = "0";
    r.fbase = "0";
    r.smv1 = "0";
    r.mincal = "0";
    r.svy = today();
    r.svy0 = yearEndSchemeScreen();
    r.per1 = r.per2 = today();
    r.spp = 21;
    return r;
}

// The rows of one scope edited in memory; F3 saves them as a whole, Esc asks before leaving them.
void editRows(const std::string& side, const std::string& code, const std::string& name) {
    // The rows come sorted by description. Edits stay in this copy until F3, so Esc throws them
    // all away.
    std::vector<SchemeRow> rows = storedScope(side, code);
    for (SchemeRow& r : rows)
        if (xb::alltrim(r.iin).empty()) r.iin = codeNameSchemeScreen(r);
    int at = 0;
    for (;;) {
        std::vector<std::string> lines = {"<Add scheme/discount row>"};
        for (const SchemeRow& r : rows) lines.push_back(rowLine(r));
        const Picked p =
            pickLine("Scheme/discount rows of " + name + " (" + code + ")",
                     "<Ins>=Add <Del>=Delete <F3>=Proceed <Esc>=Exit", lines, {xb::K_INS, xb::K_DEL, xb::K_F3}, at);
        if (p.line < 0) {
            // Answering anything but Y goes back to the list with the edits still held.
            if (yes("Press <Y> to exit without save")) return;
            continue;
        }
        at = p.line;
        if (p.key == xb::K_F3) {
            // F3 writes the whole list in place of the scope's stored rows, which also drops any
            // row deleted here.
            saveSchemeScope(side, code, name, rows);
            return;
        }
        if (p.key == xb::K_DEL) {
            // Del on the add line does nothing. After a delete the bar is clamped to the last
            // line, which is at index rows.size() because the add line comes first.
            if (p.line > 0 && yes("Press <Y> to confirm deletion")) {
                rows.erase(rows.begin() + (p.line - 1));
                at = std::min(at, int(rows.size()));
            }
            continue;
        }
        // Ins adds a new row from any line, as does Enter on the add line. The new row is appended
        // and the bar is put on it.
        if (p.line == 0 || p.key == xb::K_INS) {
            SchemeRow r = newRow();
            if (rowForm(r)) {
                rows.push_back(r);
                at = int(rows.size());
            }
            continue;
        }
        // The form works on a copy, so a row left with Esc or No stays as it was.
        SchemeRow r = rows[size_t(p.line - 1)];
        if (rowForm(r)) rows[size_t(p.line - 1)] = r;
    }
}

// The scope of a new structure: all dealers, a dealer or an area. False after Esc.
bool askScope(std::string& code, std::string& name) {
    BOX(9, 25, 13, 54);
    // Option 1 means all dealers, stored under scope C0000 with the name "ALL". Options 2 and 3
    // ask a dealer account or an area code. Esc at either prompt returns false.
    const int kind = chooseOption(10, 27, "Pickup scope of scheme,To select= " + rs::E.text(),
                                  {"All Dealers", "Dealer-wise", "Area-wise  "}, 1);
    if (kind == 0) return false;
    if (kind == 1) {
        code = std::string(kAllDealers);
        name = "ALL";
        return true;
    }
    BOX(14, 10, 16, 69);
    xb::dispOutAt(15, 12, kind == 2 ? "Dealer:" : "Area  :");
    std::string c;
    if (kind == 2 ? !analysis::askCode(CodeKind::Account, 15, 20, "Enter begining letters of dealer head",
                                       " Account code does not exist", c)
                  : !analysis::askCode(CodeKind::Area, 15, 20, "Enter Area code or search letters",
                                       " Such Area does not exists", c))
        return false;
    code = c;
    // The stored name is cut to 10 characters, as repeatScope cuts it too.
    name = xb::left(analysis::nameOf(kind == 2 ? CodeKind::Account : CodeKind::Area, c), 10);
    return true;
}

// F8: the scope's rows copied onto dealers picked in the account list; each dealer's old rows go.
void repeatScope(const std::string& side, const Scope& from) {
    // The rows copied are the stored ones, read before the pick.
    const std::vector<SchemeRow> rows = storedScope(side, from.code);
    std::vector<PickMember> picked;
    const bool all = [&] {
        areas::OpenIfNeeded m("master", "mce");
        // WIND3 returning false leaves the copy undone.
        return !WIND3(picked, "2", "", true);
    }();
    if (all) return;
    for (const PickMember& m : picked) {
        const std::string code = xb::alltrim(m.code);
        // The source scope is skipped. Every other dealer picked has its stored rows replaced by
        // the copy.
        if (code == from.code) continue;
        saveSchemeScope(side, code, xb::left(xb::alltrim(m.name), 10), rows);
    }
}

// The scopes of one side until Esc.
void scopeList(const std::string& side) {
    int at = 0;
    for (;;) {
        // The scopes are reread on every pass, so cancels, copies and saves show at once.
        const std::vector<Scope> scopes = scopesOf(side);
        std::vector<std::string> lines = {"<Add scheme/discount structure>"};
        for (const Scope& s : scopes)
            lines.push_back(xb::padr(s.name, 12) + " " + xb::padr(s.code, 6) + " " + xb::strNum(double(s.rows), 4, 0) +
                            " rows");
        const Picked p = pickLine("Specify scheme/discount rates structure",
                                  "<Ins>=Add <Del>=Cancel <F8>=Repeat <F3>=Print <Esc>=Exit", lines,
                                  {xb::K_INS, xb::K_DEL, xb::K_F8, xb::K_F3}, at);
        if (p.line < 0) return;
        at = p.line;
        // The add line maps to no scope. On that line Del and F8 do nothing, and F3 prints every
        // scope.
        const Scope* chosen = p.line > 0 ? &scopes[size_t(p.line - 1)] : nullptr;
        switch (p.key) {
        case xb::K_DEL:
            if (chosen && yes("Press <Y> to confirm cancellation"))
                saveSchemeScope(side, chosen->code, chosen->name, {});
            continue;
        case xb::K_F8:
            if (chosen) repeatScope(side, *chosen);
            continue;
        case xb::K_F3:
            // PIPRG5 reads its selection from XPARTY: side + scope code for one scope, "ALL" for
            // all.
            xb::assignMemvar("XPARTY", Value::str(chosen ? side + chosen->code : std::string("ALL")));
            PIPRG5();
            continue;
        default:
            break;
        }
        // A new scope whose code already exists is not refused: editRows loads its stored rows,
        // and saving replaces them.
        if (!chosen || p.key == xb::K_INS) {
            std::string code, name;
            if (askScope(code, name)) editRows(side, code, name);
            continue;
        }
        editRows(side, chosen->code, chosen->name);
    }
}

}  // namespace

void AIPRG5() {
    // Nothing is shown when the scheme tables cannot be opened. The masters are opened, when
    // needed, for the code prompts and names.
    if (!openSchemeTables()) return;
    areas::OpenIfNeeded m("master", "mce"), p("product", "xiic"), a("area", "ace"), a1("area1", "ace1");
    const std::string screen = xb::saveScreen();
    xb::clearArea(3, 0, 22, 79);
    BOX(9, 25, 12, 50);
    const int side = chooseOption(10, 27, "Pickup bills of scheme,To select= " + rs::E.text(),
                                  {"In Sale bills    ", "In Purchase bills"}, 1);
    // Option 1 (sale bills) is side "0" and option 2 (purchase bills) is side "1"; Esc (0) shows
    // no list.
    if (side != 0) scopeList(side == 1 ? "0" : "1");
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
}

void PIPRG5() {
    const std::string screen = xb::saveScreen();
    BOX(9, 30, 12, 50);
    const int output =
        chooseOption(10, 32, "Pickup output option,To select= " + rs::E.text(), {"PRINTER", "DISK   "}, 1);
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
    if (output == 0) return;
    std::string key = "030";
    // RFORMAT leaves in key the format to print with, starting from "030". A blank key means
    // nothing was chosen.
    RFORMAT(key, false);
    key = xb::alltrim(key);
    if (key.empty()) return;
    if (key == "DEF" || key == "DEFAULT") {
        // The structure list has no built-in layout: it prints only through a user format.
        BWARN(23, "No print format of report 030 defined" + rs::GM.text());
        return;
    }
    // SCN1 is reset for printer output and set only once DISKF has given a file, whose name then
    // goes into MFNAME.
    rs::SCN1.set(Value::logic(false));
    if (output == 2) {
        std::string file, control = xb::alltrim(rs::PCONTROL.text()), pdf;
        bool disk = true;
        DISKF(file, disk, control, pdf);
        if (!disk || file.empty()) return;
        rs::SCN1.set(Value::logic(true));
        rs::MFNAME.set(Value::str(file));
    }
    // PIPRG5 can be called without a scope set, in which case every scope is listed.
    if (!xb::findMemvar("XPARTY")) xb::assignMemvar("XPARTY", Value::str("ALL"));
    A_PRINT2(key);
}

namespace {

// Both procedures are registered but cannot be called from text.
const xb::ProcDef kSchemeScreenProcDefs[] = {
    {"AIPRG5", xb::adapt<AIPRG5>, xb::PROC_NOT_FROM_TEXT},
    {"PIPRG5", xb::adapt<PIPRG5>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kSchemeScreenProcs = kSchemeScreenProcDefs;

}  // namespace kx
