// The option picker, code-book fields and lists, the item picker, the numbered option forms and
// the hidden password field.
#include "ui/pickers.h"

#include <algorithm>
#include <cmath>

#include "core/runstate.h"
#include "core/runstate_main.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/get.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/numbers.h"
#include "runtime/value/settings.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "ui/browse.h"
#include "ui/pickers_internal.h"
#include "ui/ui.h"
#include "ui/ui_internal.h"
#include "ui/ui_runstate.h"

namespace kx {

namespace pk {

// When the code book's table is open, selects it and keeps its index order. Otherwise open stays
// false and the area is left alone.
CodeBook::CodeBook(std::string_view kind) {
    const int area = xb::areaOf(codeBookTable(kind));
    if (area > 0) {
        xb::dbSelectArea(area);
        open = true;
        order = xb::indexOrd();
    }
}
CodeBook::~CodeBook() {
    if (open) xb::dbSetOrder(order);
    xb::dbSelectArea(caller);
}

// Looks up kind + code under order 1, then checks that VN starts with kind, so a hit in another
// group counts as not found.
bool CodeBook::seek(std::string_view kind, std::string_view code) {
    if (!open) return false;
    const std::string key = std::string(kind) + std::string(code);
    xb::dbSetOrder(1);
    if (!xb::dbSeek(xb::Value::str(key), 0)) return false;
    const xb::Value vn = xb::fieldGet("VN");
    return vn.isStr() && xb::left(vn.s(), long(kind.size())) == kind;
}

// Returns an empty string when the book is not open, the field is missing or its value is not a
// string.
std::string CodeBook::text(const char* field) const {
    if (!open || xb::fieldPos(field) == 0) return {};
    const xb::Value v = xb::fieldGet(std::string_view(field));
    return v.isStr() ? v.s() : std::string();
}

}  // namespace pk

namespace {

using xb::Value;

// Restores key bindings, colour and cursor shape on leaving.
struct KitScope {
    // Both are captured at construction and written back in the destructor, so every return from a
    // picker undoes its setKey and setColor changes.
    xb::KeyBindings keys = xb::saveKeyBindings();
    std::string colour = xb::getColor();
    ~KitScope() {
        xb::restoreKeyBindings(keys);
        xb::setColor(colour);
    }
};

int digitOf(const std::string& choice) {
    const std::string t = xb::alltrim(choice);
    // Only a single digit 0..8 after trimming counts: " 3 " gives 3, while "9", "12" and "" all
    // give 0.
    if (t.size() == 1 && t[0] >= '0' && t[0] <= '8') return t[0] - '0';
    return 0;
}

// The light-bar choice of the option picker with the mark "\x1A" at markCol beside the highlighted
// option (the first at row first): the arrow keys end the menu for a moment so that the mark can
// follow the highlight, and the menu goes on from the new row. The caller's exit keys end it as
// before. The option chosen (1..n), 0 after Esc.
int chooseMarked(const Value& prompts, int start, int first, int markCol) {
    const int n = int(prompts.a().items.size());
    const Value callerKeys = rs::EXITKEYS.exists() ? rs::EXITKEYS.get() : Value::array();
    const Value procKey = rs::PROCKEY.exists() ? rs::PROCKEY.get() : Value::num(0);
    const std::vector<int> theirs = ui::keyList(callerKeys);
    // An arrow moves the mark only when the caller has not made it an exit key; such an arrow
    // keeps the caller's meaning.
    const auto moves = [&](int key) {
        return (key == xb::K_UP || key == xb::K_DOWN || key == xb::K_LEFT || key == xb::K_RIGHT) &&
               std::find(theirs.begin(), theirs.end(), key) == theirs.end();
    };
    // Holds the caller's exit keys plus the free arrows, so that MENUCH returns on an arrow and
    // the mark can be moved.
    Value armed = Value::array();
    if (callerKeys.isArray()) armed.a().items = callerKeys.a().items;
    for (const int k : {xb::K_UP, xb::K_DOWN, xb::K_LEFT, xb::K_RIGHT})
        if (moves(k)) armed.a().items.push_back(Value::num(k));
    int at = std::clamp(start, 1, std::max(n, 1));
    for (;;) {
        const int row = first + at - 1;
        const bool markOn = markCol >= 0 && row >= 0 && row < xb::kRows;
        // The cell under the mark is kept and put back after MENUCH, so the mark leaves nothing
        // behind when it moves or the menu ends.
        const xb::Cell under = markOn ? xb::screen().at(row, markCol) : xb::Cell{};
        if (markOn) xb::dispOutAt(row, markCol, "\x1A", rs::COLR4.text());
        // EXITKEYS holds the widened set only while MENUCH runs; the caller's value is set back
        // right after it.
        rs::EXITKEYS.setPublic(armed);
        const int ch = MENUCH(prompts, at, false);
        const int key = xb::lastKey();
        rs::EXITKEYS.set(callerKeys);
        if (markOn) {
            xb::screen().at(row, markCol) = under;
            xb::screen().touched();
        }
        // Esc (0 or less) or any key that is not a free arrow ends the picker with the menu's
        // result.
        if (ch <= 0 || !moves(key)) return ch;
        rs::PROCKEY.setPublic(procKey);
        // Down and Right move one option on, and Up and Left one option back, from the option the
        // menu returned, clamped at the ends. With 5 options, Down on option 5 stays on 5.
        at = key == xb::K_DOWN || key == xb::K_RIGHT ? std::min(n, ch + 1) : std::max(1, ch - 1);
    }
}

}  // namespace

// --- option picker ------------------------------------------------------------------------------

void SPC(SpcCall& c) {
    // Picks one of up to nine options and writes its index as a single digit into c.choice, or
    // sets c.esc. Blank options are never offered.
    KitScope scope;
    // Keeping indexes in 0..8 means the choice stays a single digit that digitOf can read back.
    const int count = std::clamp(c.count, 0, 9);
    // The vector is grown to count but never shrunk, so the indexing below stays in range.
    c.options.resize(size_t(std::max(count, int(c.options.size()))));
    int width = c.width;
    if (width <= 0)
        for (int i = 0; i < count; ++i) width = std::max(width, int(xb::alltrim(c.options[size_t(i)]).size()));
    for (int i = 0; i < count; ++i) c.options[size_t(i)] = xb::padr(xb::alltrim(c.options[size_t(i)]), width);
    c.esc = false;
    // The options that are offered (blank ones are passed over).
    std::vector<int> shown;
    for (int i = 0; i < count; ++i)
        if (!xb::alltrim(c.options[size_t(i)]).empty()) shown.push_back(i);
    if (shown.empty()) {
        c.esc = true;
        return;
    }
    int cur = digitOf(c.choice);
    // A choice that names a blank or missing option falls back to the first offered one.
    if (std::find(shown.begin(), shown.end(), cur) == shown.end()) cur = shown.front();
    // The KitScope restores the key bindings, so this binding lasts only for the pick.
    xb::setKey(xb::K_CTRL_ENTER, Value::str("K_10"));
    const std::string colr1 = rs::COLR1.text(), colr3d = rs::COLR3D.text();

    // A list that would run past row 24 is edited in place instead. For example, row 20 with 6
    // options gives 26, so it stays in place.
    if (c.row + count > 25) {
        // In place: Space steps through the options.
        const int markCol = c.col + width;
        const bool markOn = c.row >= 0 && c.row < xb::kRows && markCol >= 0 && markCol < xb::kCols;
        const xb::Cell under = markOn ? xb::screen().at(c.row, markCol) : xb::Cell{};
        auto unmark = [&] {
            if (!markOn) return;
            xb::screen().at(c.row, markCol) = under;
            xb::screen().touched();
        };
        auto show = [&](const std::string& col) {
            xb::dispOutAt(c.row, c.col, c.options[size_t(cur)], col);
            // The mark shows only with the highlight colour, so the final redraw in COLR1 has
            // none.
            if (col == colr3d && markOn) xb::dispOutAt(c.row, markCol, "\x11", col);
        };
        // Keys other than Space, Enter, Esc and F12 are ignored.
        for (;;) {
            show(colr3d);
            const int k = xb::inkey(0);
            if (k == xb::K_SPACE) {
                // shown is in ascending order, so upper_bound finds the next offered option,
                // wrapping past the last one. With shown {0, 2, 5}, Space on 5 goes to 0.
                auto it = std::upper_bound(shown.begin(), shown.end(), cur);
                cur = it == shown.end() ? shown.front() : *it;
            } else if (k == xb::K_ENTER) {
                unmark();
                show(colr1);
                c.choice = std::string(1, char('0' + cur));
                return;
            } else if (k == xb::K_ESC) {
                unmark();
                c.esc = true;
                return;
            } else if (k == xb::K_F12) {
                F12();
            }
        }
    }

    WARN(23, c.help.empty() ? "Move highlighter to pickup value/option, Select by <Enter>" : c.help);
    xb::dispOutAt(c.row, c.col, c.options[size_t(cur)], colr3d);
    const int n = int(shown.size());
    // The box sits one row above the first option and one row below the last, three columns to the
    // left and one to the right, clamped to the screen's columns.
    const int top = c.row - 1, bottom = c.row + n, left = std::max(0, c.col - 3),
              right = std::min(xb::kCols - 1, c.col + width + 1);
    const int saveTop = std::max(0, top), saveBottom = std::min(xb::kRows - 1, bottom + 1);
    const std::string saved = xb::saveScreen(saveTop, 0, saveBottom, xb::kCols - 1);
    // The box is drawn only when it fits in rows 0..24; the menu is shown either way.
    if (top >= 0 && bottom < 25) BOX(top, left, bottom, right);
    Value prompts = Value::array();
    int start = 1;
    for (int i = 0; i < n; ++i) {
        // Each prompt is "row|col|text" with one offered option per row, so menu position i stands
        // for shown[i-1]. With shown {0, 2, 5} and cur 2, start is 2.
        prompts.a().items.push_back(Value::str(std::to_string(c.row + i) + "|" + std::to_string(c.col) + "|" +
                                               c.options[size_t(shown[size_t(i)])]));
        if (shown[size_t(i)] == cur) start = i + 1;
    }
    const int ch = chooseMarked(prompts, start, c.row, c.col - 2);
    xb::restScreen(saveTop, 0, saveBottom, xb::kCols - 1, saved);
    if (ch <= 0) {
        c.esc = true;
        return;
    }
    cur = shown[size_t(ch - 1)];
    c.choice = std::string(1, char('0' + cur));
    xb::dispOutAt(c.row, c.col, c.options[size_t(cur)], colr1);
}

// --- code-book fields ---------------------------------------------------------------------------

std::string codeBookTable(std::string_view kind) {
    const std::string k = xb::alltrim(kind);
    // A blank kind, "c", "u", "q" or the listed one-byte kind use sysmain; every other kind uses
    // sysfirm.
    if (k.empty() || k == "c" || k == "u" || k == "q" || k == "\xA1") return "sysmain";
    return "sysfirm";
}

// Lists the code-book entries of kind in VIEW and sets code to the letter after the kind in the
// chosen row's VN. esc is set when the book is closed or the list is left without a choice.
void F1(std::string_view title, std::string_view exitText, std::string_view kind, std::string& code, bool& esc,
        bool& back, std::string_view startAt) {
    esc = back = false;
    pk::CodeBook book(kind);
    if (!book.open) {
        WARN(23, "Code book is not open");
        esc = true;
        return;
    }
    const std::string prefix(kind.empty() ? std::string_view(" ") : kind);
    xb::dbSetOrder(1);
    int rows = 0;
    // Counts the group's rows so the window can be sized to them.
    for (xb::dbSeek(Value::str(prefix), 1); !xb::eof() && book.text("VN").compare(0, prefix.size(), prefix) == 0;
         xb::dbSkip())
        ++rows;
    // Starts on prefix + startAt when that exact key exists, otherwise at the start of the group.
    if (startAt.empty() || !xb::dbSeek(Value::str(prefix + std::string(startAt)), 0)) xb::dbSeek(Value::str(prefix), 1);
    ViewCall v;
    v.fl = "3";
    v.mes1 = std::string(title);
    v.mes2 = std::string(exitText);
    v.mcl = 2;
    v.mcr = 57;
    v.v1 = Value::str(prefix);
    v.v2 = prefix;
    v.co = "LEFT(VN," + std::to_string(prefix.size()) + ")";
    // The height is rows + 6, up to 22: 10 rows give 16, and 30 rows give 22.
    v.mbr = std::min(rows + 6, 22);
    VIEW(v);
    if (v.prg == "E" || v.prg == "N" || v.prg == "O" || xb::eof()) {
        esc = true;
        return;
    }
    const std::string vn = book.text("VN");
    // Only the single character after the prefix is taken. A VN that is too short or belongs to
    // another group sets esc.
    if (vn.size() >= prefix.size() + 1 && vn.compare(0, prefix.size(), prefix) == 0)
        code = vn.substr(prefix.size(), 1);
    else
        esc = true;
}

// Reads a one-letter code-book code at row, col, from a key or from the F1 list. It checks the
// code in the code book and shows it as code-name.
void F10(int row, int col, std::string_view title, std::string_view exitText, std::string_view kind, std::string& code,
         bool& esc, bool& back, int nameWidth) {
    KitScope scope;
    esc = back = false;
    const std::string mvlx = rs::MVLX.text(), mvlx1 = rs::MVLX1.text(), ipass = rs::IPASS.text();
    auto in = [&](std::initializer_list<std::string_view> set) {
        return std::find(set.begin(), set.end(), kind) != set.end();
    };
    // The MVLX, MVLX1 and IPASS settings can take the field as it stands without a key, unless the
    // last key was Esc. For example, IPASS "3" with kind "0" is accepted at once.
    const bool accept =
        xb::lastKey() != xb::K_ESC &&
        ((mvlx == "Y" && kind == "7") ||
         ((mvlx == "p" || mvlx1 == "c" || mvlx1 == "D" || mvlx1 == "h") && in({"1", "7"})) ||
         (ipass == "1" && kind == "7") || (ipass == "2" && in({"1", "7"})) || (ipass == "3" && in({"0", "1", "7"})));
    const std::string colr1 = rs::COLR1.text();
    if (code.empty()) code = " ";
    int key = 0;
    if (accept) {
        key = xb::K_ENTER;
    } else {
        xb::dispOutAt(row, col, code, rs::COLR3D.text());
        xb::setPos(row, col);
        for (;;) {
            key = xb::inkey(0);
            if (key == xb::K_F12) {
                F12();
                continue;
            }
            if (key == xb::K_TAB) key = xb::K_ENTER;
            // F1, Esc, Enter and codes 48..255 end the wait. F12 is served in place, Tab acts as
            // Enter, and anything else, space included, is ignored.
            if (key == xb::K_F1 || key == xb::K_ESC || key == xb::K_ENTER || (key > 47 && key <= 255)) break;
        }
    }
    // Enter on a blank code opens the list, just as F1 does.
    if (key == xb::K_ENTER && xb::alltrim(code).empty()) key = xb::K_F1;
    if (key == xb::K_ESC) {
        esc = true;
        return;
    }
    if (key == xb::K_F1) {
        bool listBack = false;
        F1(title, exitText, kind, code, esc, listBack);
        if (esc) return;
    } else if (key != xb::K_ENTER) {
        // A typed key becomes the new code, upper-cased: a gives "A".
        code = xb::upper(std::string(1, char(key)));
    }
    pk::CodeBook book(kind);
    // A code missing from the code book sets back and resets code to a space.
    if (!book.seek(kind, xb::left(code, 1))) {
        back = true;
        code = " ";
        return;
    }
    // The name is cut to nameWidth: code A with name Cash and width 3 shows "A-Cas".
    xb::dispOutAt(row, col, xb::left(code, 1) + "-" + xb::left(book.text("VV"), nameWidth), colr1);
}

// --- item picker --------------------------------------------------------------------------------

void SITEM(int row, int col, Value& code, bool& found, bool kindK) {
    // Reads an item code into code, asking for a publisher group first when MVL0 is "8". It sets
    // found when the item exists and passes the GST_HSN check.
    KitScope scope;
    found = false;
    const std::string saved = xb::saveScreen();
    const std::string mvl0 = rs::MVL0.text(), mvlx = rs::MVLX.text();
    const int itemArea = xb::currentArea();
    // The destructor runs on every return from the loop, reselecting the item area, clearing its
    // filter and restoring the whole screen.
    struct Restore {
        std::string saved;
        int area;
        ~Restore() {
            xb::dbSelectArea(area);
            xb::dbClearFilter();
            xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
        }
    } restore{saved, itemArea};
    std::string group = rs::PROD_TYPE.text();
    for (;;) {
        // 1. The publisher group.
        if (mvl0 == "8") {
            // If area1 is not open, the picker ends with found false.
            const int area1 = xb::areaOf("area1");
            if (area1 == 0) return;
            xb::dbSelectArea(area1);
            xb::dispOutAt(row - 1, std::max(0, col - 12), "Publisher:", rs::COLR1.text());
            WARN(23, "Enter the publisher group  name");
            Value pub = Value::str(xb::padr(rs::COMP_S.text(), 5));
            GetsField g;
            g.row = row - 1;
            g.col = col;
            g.seek = true;
            g.cond6 = ".not. found()";
            g.msg6 = "Such stock group does not exists" + rs::GM.text();
            g.lookup = "Y";
            g.kind = "f";
            g.group = "C";
            GETS(pub, g);
            if (g.esc) return;
            if (g.back) continue;
            const std::string ace = xb::fieldPos("ACE") ? xb::rtrim(xb::fieldGet("ACE").s()) : std::string();
            const std::string ane = xb::fieldPos("ANE") ? xb::rtrim(xb::fieldGet("ANE").s()) : std::string();
            xb::dispOutAt(row - 1, col, ace + ":" + ane, rs::COLR1.text());
            // The group found becomes COMP_S, the default for the next time, and is the group the
            // item is asked in.
            rs::COMP_S.setPublic(Value::str(ace));
            group = ace;
            xb::dbSelectArea(itemArea);
        }
        // 2. The item filter of the selection screens.
        if (mvl0 != "8") {
            // MIGP0_ gets one of two filter expressions, picked by O_PRG, before MRP5F runs when
            // it is defined.
            if (rs::MFCODE.text() == "d")
                rs::MIGP0_.setPublic(Value::str(
                    rs::O_PRG.text() == "1" ? " (booked $ 'N' .and. pbase='0') .or. pbase # '0' " : " pbase # '0' "));
            if (xb::findProc("MRP5F")) xb::callProc("MRP5F");
            xb::dbSelectArea(itemArea);
        }
        // 3. The item.
        WARN(23, mvlx == "E" ? "Enter part no or initial letters followed by <*>"
                             : "Enter Initial letter of item ,or item code,List follwed by <*>");
        // The field width is base plus widen. MVL "K" with MVLX "E" gives 10 + 15 = 25; otherwise
        // the width is at most 20 + 15.
        const int widen = (mvlx == "Y" || mvlx == "E") ? 15 : 5;
        const std::string mvl = rs::MVL.text();
        const int base = mvl == "K" ? 10 : 20;
        code = Value::str(xb::padr(code.isStr() ? code.s() : std::string(), base + widen));
        xb::dbSelectArea(itemArea);
        GetsField g;
        g.row = row;
        g.col = col;
        g.lookup = "Y";
        g.kind = kindK ? "K" : "I";
        g.group = mvl0 == "8" ? group : rs::PROD_TYPE.text();
        g.seek = true;
        g.cond6 = ".not. found()";
        g.msg6 = "Such Item does not exist" + rs::GM.text();
        GETS(code, g);
        if (mvl == "A" && code.isStr()) code = Value::str(xb::left(code.s(), 5));
        // 4. Esc goes back to the publisher, or leaves.
        if (g.esc) {
            // Esc goes back to the publisher step when there is one; otherwise it ends with found
            // false.
            if (mvl0 == "8") continue;
            return;
        }
        if (g.back) continue;
        // 5. The item found.
        xb::dbSelectArea(itemArea);
        xb::dbSetOrder(1);
        // An exact seek on the trimmed code under order 1; a miss asks again.
        found = xb::dbSeek(Value::str(xb::rtrim(code.isStr() ? code.s() : std::string())), 0);
        if (!found) continue;
        if (xb::fieldPos("SIZERULE")) rs::MSIZERULE.setPublic(xb::fieldGet("SIZERULE"));
        const bool selling = rs::O_PRG.text() == "1";
        const std::string iic = xb::fieldPos("IIC") ? xb::fieldGet("IIC").s() : std::string();
        const char* head = selling ? "ITEMSALEHD" : "ITEMPURHD";
        // The sale or purchase hook gets IIC and MPVAT, plus MDOCTYPE when selling. A string
        // result becomes MBGC.
        if (xb::findProc(head)) {
            xb::ArgList a{Value::str(iic), Value::str(rs::MPVAT.text())};
            if (selling) a.add(Value::str(rs::MDOCTYPE.text()));
            const Value r = xb::callProc(head, std::move(a));
            xb::dbSelectArea(itemArea);
            if (r.isStr()) rs::MBGC.setPublic(r);
        }
        if (!kindK && xb::findProc("GST_HSN")) {
            // MBGC is created if it is missing so that it can be passed by reference.
            if (!rs::MBGC.exists()) rs::MBGC.setPublic(Value::str(""));
            const Value hsn = xb::fieldPos("HSNCODE") ? xb::fieldGet("HSNCODE") : Value::str("");
            Value passed = Value::logic(false);
            xb::ArgList a{hsn};
            a.addRef(rs::MBGC.ref());
            a.add(Value::str(selling ? "1" : "2"));
            a.addRef(passed);
            xb::callProc("GST_HSN", std::move(a));
            xb::dbSelectArea(itemArea);
            // Unless GST_HSN sets its last argument to true, the item is refused and asked for
            // again.
            if (!(passed.isLogic() && passed.l())) {
                found = false;
                continue;
            }
        }
        return;
    }
}

// --- numbered option forms ----------------------------------------------------------------------

namespace {

// var points into the caller's vector, which must not be resized while the form is read.
struct FormField {
    int row, col;
    Value* var;
    std::string picture;
};

// One pass over the fields; true when it ended with Esc.
bool readForm(std::vector<FormField>& fields) {
    KitScope scope;
    xb::setColor(rs::COLR3.text() + "," + rs::COLR3.text());
    std::vector<xb::Get> gets;
    gets.reserve(fields.size());
    for (FormField& f : fields) gets.emplace_back(f.row, f.col, *f.var, f.picture);
    for (xb::Get& g : gets) g.display();
    // Esc is allowed to end the read while it runs, and the old setting is put back afterwards.
    const bool escape = xb::settings().escape;
    xb::settings().escape = true;
    xb::readModal(gets);
    xb::settings().escape = escape;
    return xb::lastKey() == xb::K_ESC;
}

std::string labelRow(size_t i, const std::string& label, int width) {
    // With i 0, label "Rate" and width 6, this gives "1.Rate  :".
    return std::to_string(i + 1) + "." + xb::padr(label, width) + ":";
}

// The field picture of an option value of a type.
std::string pictureFor(std::string_view type, std::string_view picture) {
    // Character options take one upper-cased letter, dates an empty picture, and all others the
    // caller's picture.
    if (type == "C") return "!";
    if (type == "D") return {};
    return std::string(picture);
}

// Lays numbered labels out in columns of up to 22 rows, then reads every field in one pass. Each
// label gets one field, or two when values2 is given and type is neither C nor D.
void columnsForm(int row, int col, const std::vector<std::string>& labels, std::vector<Value>& values,
                 std::vector<Value>* values2, int width, std::string_view type, std::string_view help,
                 std::string_view picture, bool* esc) {
    const int count = int(std::min(labels.size(), values.size()));
    if (esc) *esc = false;
    if (count == 0) return;
    // The column count is count / 22 rounded, then raised until the columns hold every option: 30
    // options give 1, raised to 2; 50 options give 2, raised to 3.
    int ncols = int(std::floor(double(count) / 22.0 + 0.5));
    if (ncols * 22 < count) ++ncols;
    ncols = std::max(ncols, 1);
    const int nrows = std::min(count, 22);
    const bool two = values2 && type != "C" && type != "D";
    const std::string pic = pictureFor(type, picture);
    const int fieldW = type == "D" ? 10 : std::max(1, int(pic.size()));
    // The digits of the count plus the point: 30 options give 3.
    const int numW = int(std::to_string(count).size()) + 1;
    // Two fields take max(8, 4 + fieldW) plus a space; one field takes fieldW plus a space.
    const int fieldsW = two ? std::max(8, 4 + fieldW) + 1 : fieldW + 1;
    const int colSpan = 78 / ncols;
    // The label width shrinks so each row fits the 78 / ncols columns it is given, and never drops
    // below 1.
    width = std::max(1, std::min(width, colSpan - numW - 1 - fieldsW));
    const int rowW = numW + width + 1 + fieldsW;
    // The block is shifted left so every column ends by column 78, and up so the rows end by row
    // 22. With 30 options there are 22 rows, so top is 1.
    int left = std::max(0, std::min(col, 78 - ncols * rowW));
    int top = std::max(1, std::min(row, 22 - nrows + 1));
    const std::string colr1 = rs::COLR1.text();
    std::vector<FormField> fields;
    for (int i = 0; i < count; ++i) {
        // Fields run down one column of 22 rows, then carry on in the next column, rowW further
        // right.
        const int r = top + i % 22, c = left + (i / 22) * rowW;
        const std::string lab = labelRow(size_t(i), xb::left(labels[size_t(i)], width), width);
        xb::dispOutAt(r, c, xb::padl(lab, long(numW + width + 1)), colr1);
        const int fc = c + numW + width + 1;
        // Character values are cut to their first letter to match the "!" picture.
        if (type == "C" && values[size_t(i)].isStr())
            values[size_t(i)] = Value::str(xb::left(values[size_t(i)].s(), 1));
        if (two) {
            fields.push_back({r, fc, &values[size_t(i)], pic});
            // A second field is added only where values2 has an entry for that row.
            if (size_t(i) < values2->size())
                fields.push_back({r, fc + std::max(4, fieldW + 1), &(*values2)[size_t(i)], pic});
        } else {
            fields.push_back({r, fc, &values[size_t(i)], pic});
        }
    }
    if (!help.empty()) {
        // The help text is cut to 80 characters and ends at column 79 on row 24.
        const std::string h = xb::left(help, 80);
        xb::dispOutAt(24, 80 - int(h.size()), h, colr1);
    }
    const bool e = readForm(fields);
    if (esc) *esc = e;
}

}  // namespace

// Builds one column of numbered one-character fields. It returns false only when there are more
// than 23 options; Esc is reported through esc.
bool MLT_OPT(int row, int col, const std::vector<std::string>& labels, std::vector<Value>& values, int width,
             std::string_view type, bool* esc) {
    if (esc) *esc = false;
    const int count = int(std::min(labels.size(), values.size()));
    if (count > 23) {
        BWARN(23, "Too much options");
        return false;
    }
    if (count == 0) return true;
    // Pulled up so the last option sits on row 24 at most: row 22 with 5 options starts at row 20.
    if (row + count - 1 > 24) row = 24 - count + 1;
    const std::string pic = type == "C" ? "!" : "9";
    const int numW = int(std::to_string(count).size()) + 1;
    const std::string colr1 = rs::COLR1.text();
    std::vector<FormField> fields;
    for (int i = 0; i < count; ++i) {
        const std::string lab = labelRow(size_t(i), xb::left(labels[size_t(i)], width), width);
        xb::dispOutAt(row + i, col, xb::padl(lab, long(numW + width + 1)), colr1);
        Value& v = values[size_t(i)];
        // String values become exactly one character, blank-padded: "" gives " " and "Yes" gives
        // "Y".
        if (v.isStr()) v = Value::str(xb::left(xb::padr(v.s(), 1), 1));
        fields.push_back({row + i, col + numW + width + 1, &v, pic});
    }
    const bool e = readForm(fields);
    if (esc) *esc = e;
    return true;
}

void MLT_OPT0(int row, int col, const std::vector<std::string>& labels, std::vector<Value>& values, int width,
              std::string_view type, std::string_view help, std::string_view picture, bool* esc) {
    columnsForm(row, col, labels, values, nullptr, width, type, help, picture, esc);
}

void MULTY_OP(int row, int col, const std::vector<std::string>& labels, std::vector<Value>& values,
              std::vector<Value>& values2, int width, std::string_view type, std::string_view help,
              std::string_view picture, bool* esc) {
    columnsForm(row, col, labels, values, &values2, width, type, help, picture, esc);
}

// --- password -----------------------------------------------------------------------------------

bool PASSWD(std::string& password, int row, int col, int width) {
    // Reads a hidden password of up to width characters, or 10 when width is 0 or less, echoing a
    // star for each character.
    const int kWidth = width > 0 ? width : 10;
    xb::dispOutAt(row, col, std::string(size_t(kWidth), ' '));
    const int oldCursor = xb::setCursor(1);
    std::string typed;
    bool esc = false;
    for (;;) {
        xb::setPos(row, col + int(typed.size()));
        const int k = xb::inkey(0);
        if (k == xb::K_ESC) {
            esc = true;
            break;
        }
        if (k == xb::K_ENTER) break;
        // Backspace and Left erase the last character; on an empty entry they do nothing.
        if (k == xb::K_BS || k == xb::K_LEFT) {
            if (!typed.empty()) {
                typed.pop_back();
                xb::dispOutAt(row, col + int(typed.size()), " ");
            }
            continue;
        }
        // Only codes 32 to 124 are taken. Reaching the width ends input as Enter would.
        if (k >= 32 && k <= 124) {
            typed += char(k);
            xb::dispOutAt(row, col + int(typed.size()) - 1, "*");
            if (typed.size() >= size_t(kWidth)) break;
        }
    }
    xb::setCursor(oldCursor);
    // On Esc the password is left as it was and false is returned.
    if (!esc) password = typed;
    return !esc;
}

}  // namespace kx
