// SCRL: the one-line editor of long texts (narrations) in a narrow window, with stored phrases.
#include <algorithm>

#include "core/runstate.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/settings.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/pickers.h"
#include "ui/pickers_internal.h"
#include "ui/ui.h"
#include "ui/ui_internal.h"
#include "ui/ui_runstate.h"

namespace kx {

namespace {

using xb::Value;

// Accepts every code from 32 (space) to 122; of the extra characters tested, only '~' lies outside
// that range, so keys such as '{' or '|' are ignored rather than typed.
bool isTypable(int k) {
    if (k >= 32 && k <= 122) return true;
    return k == '~' || k == '!' || k == '%' || k == '+' || k == '>' || k == '=';
}

// The text being edited and where the window and cursor stand in it.
struct EditorLine {
    // Its length is the capacity of the edit: put and erase never change it, put in insert mode
    // dropping the last character and erase padding the end with a space.
    std::string text;
    int width = 1;
    int start = 0;  // first character shown in the window
    int pos = 0;    // cursor position in the text
    // When true, put shifts the rest of the text right before writing; when false, put overwrites
    // the character under the cursor.
    bool insert = false;

    int length() const { return int(text.size()); }
    // Scrolls the window so the cursor stays inside it, then keeps start within the text; e.g.
    // width 10, start 0, pos 12 gives start 3.
    void follow() {
        if (pos < start) start = pos;
        if (pos - start >= width) start = pos - width + 1;
        start = std::clamp(start, 0, std::max(0, length() - 1));
    }
    // Writes one character at the cursor and moves on; past the end the cursor returns to the
    // start.
    void put(char ch) {
        // An empty text has no place to write, so typing into it changes nothing.
        if (length() == 0) return;
        if (insert) {
            text.insert(size_t(pos), 1, ch);
            // Removing the last character after the insert keeps the length fixed, so text at the
            // end is pushed out.
            text.pop_back();
        } else {
            text[size_t(pos)] = ch;
        }
        ++pos;
        // Writing on the last character wraps: with length 40, a character put at 39 sends pos and
        // start to 0, and the next one overwrites the first.
        if (pos >= length()) pos = start = 0;
        follow();
    }
    // Deletes the character under the cursor, shifting the rest left and adding a space at the end
    // so the length stays the same; with the cursor past the end nothing happens.
    void erase() {
        if (pos >= length()) return;
        text.erase(size_t(pos), 1);
        text.push_back(' ');
    }
    // The text is all but full: editing ends.
    bool nearlyFull() const { return int(xb::rtrim(text).size()) >= length() - 1; }
};

// The phrase kind's settings of a bottom-charge head, copied into the run state for the caller.
void chargeSettings(const pk::CodeBook& book) {
    // The program kind decides which settings take values from the phrase; for kinds other than
    // "ss" and "yy" most of them are set to blank or "0".
    const std::string oprg = rs::O_PRG.text();
    const bool ssyy = oprg == "ss" || oprg == "yy";
    // Numbers are read by field name through xb::fieldPos and xb::fieldGet rather than from book;
    // a missing or non-numeric field gives 0.
    auto num = [&](const char* f) {
        if (xb::fieldPos(f) == 0) return Value::num(0);
        Value v = xb::fieldGet(std::string_view(f));
        return v.isNum() ? v : Value::num(0);
    };
    // The n-th character (1-based) of s, or a single space when s is shorter: ch("ABCDEFG", 7) is
    // "G", ch("ABC", 7) is " ".
    auto ch = [](const std::string& s, size_t n) { return s.size() >= n ? s.substr(n - 1, 1) : std::string(" "); };
    // A blank position counts as "0", so a VV1 shorter than 28 characters gives M_INCL "0".
    auto zeroIfBlank = [](std::string s) { return s == " " || s.empty() ? std::string("0") : s; };
    const std::string vv1 = book.text("VV1"), chb = book.text("CHB");
    rs::NSN_0.setPublic(ssyy ? num("CHA") : Value::num(0));
    const std::string mngc = ssyy ? xb::left(vv1, 5) : std::string();
    rs::MNGC_0.setPublic(Value::str(mngc));
    std::string mnex = book.text("CH2");
    // mngc is non-blank only for "ss" and "yy", so MNEX becomes "1" or "2" there, and keeps CH2
    // when the first five characters of VV1 are blank or for other kinds.
    if (!xb::alltrim(mngc).empty()) mnex = oprg == "ss" ? "1" : oprg == "yy" ? "2" : mnex;
    rs::MNEX_0.setPublic(Value::str(mnex));
    rs::MANRE7_0.setPublic(Value::str(book.text("CH1")));
    rs::MANRE3_0.setPublic(Value::str(oprg == "yy" ? book.text("CH4") : "0"));
    rs::MANRE_0.setPublic(Value::str(oprg == "yy" ? zeroIfBlank(ch(vv1, 7)) : "0"));
    rs::M_INCL.setPublic(Value::str(zeroIfBlank(ch(vv1, 28))));
    rs::M_NET1.setPublic(Value::str(ssyy ? ch(chb, 8) : "0"));
    rs::M_ANRE4.setPublic(Value::str(ssyy ? ch(chb, 9) : "0"));
    rs::M_ANRE4A.setPublic(Value::str(ssyy ? ch(chb, 10) : "0"));
    rs::M_NRE.setPublic(ssyy ? num("CHC") : Value::num(0));
    rs::MACCTG.setPublic(Value::str(book.text("ACCTG")));
    rs::MABATE.setPublic(Value::str(book.text("ABATE")));
    rs::APPLY_0.setPublic(Value::str(book.text("APPLYGST")));
}

}  // namespace

// The code book kind of phrases for the current O_PRG: "1" gives "7", "ss" and "yy" give "6", any
// other value "4"; phrase keys are this kind followed by the code.
std::string phraseKind() {
    const std::string oprg = rs::O_PRG.text();
    if (oprg == "1") return "7";
    if (oprg == "ss" || oprg == "yy") return "6";
    return "4";
}

std::string SCRL1(int key) {
    // Example: with O_PRG "ss", an Alt key whose character is P gives "6P", and one whose
    // character is C gives "6 ".
    const char c = xb::altKeyChar(key);
    // Every letter but C and D, and the digits, name a phrase.
    const std::string code = c && c != 'C' && c != 'D' ? std::string(1, c) : std::string(" ");
    return phraseKind() + code;
}

void SCRL(int row, int col, bool& accepted, bool& esc, int width, std::string& text) {
    accepted = esc = false;
    width = std::max(1, width);
    // MKEYB may queue an Enter or an Esc from the MKEYB setting and then resets it, so a preset
    // setting can end the edit at its first key.
    MKEYB(rs::MKEYB.ref());
    const int oldCursor = xb::setCursor(1);
    // Only keyboard events are read during the edit; the old mask is put back on leaving unless
    // M_DISABLE is "1".
    const int oldMask = xb::setEventMask(xb::INKEY_KEYBOARD);
    const std::string colr3d = rs::COLR3D.text(), colr1 = rs::COLR1.text();
    // A marker is drawn in the column just right of the window when that column is on screen; the
    // cell under it is kept and put back on leaving.
    const int markCol = col + width;
    const bool markOn = markCol < xb::kCols;
    xb::Cell underMark{};
    if (markOn) {
        underMark = xb::screen().at(row, markCol);
        xb::dispOutAt(row, markCol, "\x11", rs::COLR3B.text());
    }
    // Columns 75 to 77 of row 0 hold the INS sign while insert mode is on; their old contents are
    // kept to clear the sign again.
    const std::string underIns = xb::saveScreen(0, 75, 0, 77);
    const std::string kind = phraseKind();

    EditorLine ln;
    ln.text = text;
    ln.width = width;
    // Shows width characters from start, padded so a short tail blanks what was shown before;
    // xb::substr gets start + 1 as its position, and the cursor goes to its column within the
    // window.
    auto draw = [&] {
        xb::dispOutAt(row, col, xb::padr(xb::substr(ln.text, ln.start + 1, width, true), width), colr3d);
        xb::setPos(row, col + ln.pos - ln.start);
    };
    // Writes a phrase (or blanks) at the cursor; false when the text became all but full.
    auto putText = [&](const std::string& s) {
        // Each character goes through put, so a phrase longer than the room left wraps round and
        // overwrites the text from its start.
        for (char ch : s) ln.put(ch);
        return !ln.nearlyFull();
    };

    for (bool done = false; !done;) {
        draw();
        int k = xb::inkey(0);
        // Tab accepts the text as Enter does.
        if (k == xb::K_TAB) k = xb::K_ENTER;
        std::string phraseKey;
        switch (k) {
        case xb::K_ENTER:
            accepted = done = true;
            break;
        case xb::K_ESC:
            esc = done = true;
            break;
        case xb::K_INS:
            ln.insert = !ln.insert;
            if (ln.insert)
                xb::dispOutAt(0, 75, "INS", colr1);
            else
                xb::restScreen(0, 75, 0, 77, underIns);
            break;
        case xb::K_F1: {
            std::string code = " ";
            bool e = false, b = false;
            // The separator in the list's prompt line comes from V_1 when that variable exists.
            const std::string v1 = rs::V_1.exists() ? rs::V_1.text() : std::string("\xB3");
            const std::string saved = xb::saveScreen();
            F1("<Select Phrase>", "<New Phrase>" + v1 + "<F2>Edit" + v1 + "<Del>Remove", kind, code, e, b);
            xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
            // Only when F1 leaves e false does the chosen code become a phrase key; it is prefixed
            // with kind, which the handling after the switch strips off again.
            if (!e) phraseKey = kind + code;
            break;
        }
        case xb::K_CTRL_Y:
            // Ctrl+Y blanks from the cursor to the end; only up to 30 columns are cleared on
            // screen here, and the next draw shows the rest.
            for (int i = ln.pos; i < ln.length(); ++i) ln.text[size_t(i)] = ' ';
            xb::dispOutAt(row, col, std::string(size_t(std::min(width, 30)), ' '), colr3d);
            break;
        case xb::K_F2:
            HELPBOX();
            break;
        case xb::K_LEFT:
        case xb::K_BS:
            if (ln.pos > 0) {
                --ln.pos;
                ln.follow();
                // Backspace moves left first and then erases, so it removes the character before
                // the cursor; at position 0 neither key does anything.
                if (k == xb::K_BS) ln.erase();
            }
            break;
        case xb::K_RIGHT:
            // The cursor stops on the last character of the text; it never stands past it.
            if (ln.pos < ln.length() - 1) {
                ++ln.pos;
                ln.follow();
            }
            break;
        case xb::K_END:
            // End goes to the first blank after the trimmed text, but not past the last character:
            // a 40-character text holding "ABC" puts the cursor at 3, a full one at 39.
            ln.pos = std::min(int(xb::rtrim(ln.text).size()), std::max(0, ln.length() - 1));
            ln.follow();
            break;
        case xb::K_DEL:
            ln.erase();
            break;
        case xb::K_HOME:
            // A second Home, pressed with the window and cursor already at the start, blanks the
            // whole text.
            if (ln.pos == 0 && ln.start == 0) ln.text.assign(size_t(ln.length()), ' ');
            ln.pos = ln.start = 0;
            break;
        default:
            // Alt keys pick a phrase through SCRL1; other typable keys are written, and one that
            // leaves the text all but full ends the edit with neither accepted nor esc set.
            if (xb::altKeyChar(k))
                phraseKey = SCRL1(k);
            else if (isTypable(k) && !putText(std::string(1, char(k))))
                done = true;
            break;
        }
        if (!phraseKey.empty()) {
            pk::CodeBook book(kind);
            // phraseKey always begins with kind (from F1 or SCRL1), so removing kind.size()
            // characters leaves the code to seek.
            const std::string code = phraseKey.substr(kind.size());
            std::string phrase;
            if (book.seek(kind, code)) {
                phrase = xb::rtrim(book.text("VV"));
                if (kind == "6") chargeSettings(book);
            }
            // An unknown code writes just the trailing space; a found phrase is written trimmed
            // and followed by one space.
            if (!putText(phrase + " ")) done = true;
        }
    }

    // Leaving.
    xb::restScreen(0, 75, 0, 77, underIns);
    text = ln.text;
    // The text is shown again from its first character, whatever part had been scrolled into view.
    xb::dispOutAt(row, col, xb::padr(xb::left(text, width), width), colr1);
    if (markOn) {
        xb::screen().at(row, markCol) = underMark;
        xb::screen().touched();
    }
    xb::setEventMask(rs::M_DISABLE.text() == "1" ? xb::INKEY_KEYBOARD : oldMask);
    xb::setCursor(oldCursor);
}

}  // namespace kx
