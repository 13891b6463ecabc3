// Light-bar menus, the exit-key protocol, the global hot keys and the hot-key stubs.
#include <algorithm>

#include "core/runstate.h"
#include "core/split.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "ui/ui.h"
#include "ui/ui_internal.h"

namespace kx {

namespace ui {

// Collects the numeric items of an array value as ints, truncating any fraction and skipping
// non-numbers; a non-array value gives an empty list.
std::vector<int> keyList(const xb::Value& arr) {
    std::vector<int> out;
    if (arr.isArray())
        for (const xb::Value& v : arr.a().items)
            if (v.isNum()) out.push_back(int(v.n()));
    return out;
}

// Reports whether the key is listed in EXITKEYS, treating a missing EXITKEYS variable as an empty
// list.
bool isArmed(int key) {
    if (!rs::EXITKEYS.exists()) return false;
    std::vector<int> keys = keyList(rs::EXITKEYS.get());
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace ui

namespace {

// Serves both as the key of the extra pop-up prompt below and as an exit key armed in pop-up mode,
// so selecting that entry opens HOTMENU instead of returning.
constexpr int kHotOptionsKey = 297;
const char kHotOptionsPrompt[] = "297|<Mix>=HotOptions";

// Bar-menu entries fill row, col, text and help from "row|col|text|help"; pop-up entries fill key
// and text from "key|text" and get their position from MENUCH.
struct Prompt {
    int row = 0, col = 0;
    std::string text, help;
    bool hasHelp = false;
    int key = 0;  // pop-up prompts
};

}  // namespace

// Rearranges "label>=name" into the name padded to 25, a space, then the label with its ">"; e.g.
// "<Mix>=HotOptions" gives "HotOptions" padded to 25, then " <Mix>". Text without ">=" is returned
// unchanged.
std::string GETOPTION(std::string_view text) {
    size_t p = text.find(">=");
    if (p == std::string_view::npos) return std::string(text);
    std::string after(text.substr(p + 2));
    std::string upto(text.substr(0, p + 1));
    return xb::padr(after, 25) + " " + upto;
}

// Runs a light-bar menu: in bar mode it returns the 1-based position chosen, in pop-up mode the
// chosen entry's key; Esc, a non-array or an empty list gives 0. Pop-up mode edits the caller's
// prompt array and EXITKEYS in place.
int MENUCH(const xb::Value& prompts, int choice, bool popup, int messageRow) {
    if (!prompts.isArray()) return 0;
    std::vector<Prompt> list;
    int top = 0, bottom = 0;
    std::string saved;
    if (popup) {
        auto& items = prompts.a().items;
        bool has = false;
        for (const xb::Value& v : items)
            if (v.isStr() && xb::alltrim(split(v.s(), '|')[0]) == "297") has = true;
        if (!has) items.push_back(xb::Value::str(kHotOptionsPrompt));
        if (!ui::isArmed(kHotOptionsKey)) {
            if (!rs::EXITKEYS.get().isArray()) rs::EXITKEYS.set(xb::Value::array());
            rs::EXITKEYS.get().a().items.push_back(xb::Value::num(kHotOptionsKey));
        }
        const int count = int(items.size());
        // Centres the box with one row above and below the items, nudged up one row; e.g. 25 rows
        // and 5 items give top 9, items on rows 10 to 14 and bottom 15.
        top = (xb::kRows - count) / 2;
        if (top > 0) --top;
        bottom = top + count + 1;
        for (int i = 0; i < count; ++i) {
            Prompt p;
            std::string s = ui::textOf(items[size_t(i)]);
            size_t bar = s.find('|');
            p.key = int(xb::valText(s.substr(0, bar)).n());
            p.text = GETOPTION(bar == std::string::npos ? std::string() : s.substr(bar + 1));
            p.row = top + 1 + i;
            p.col = 43;
            list.push_back(p);
        }
        // The saved area's bottom is clamped to the last screen row, and finish restores the same
        // area, so both calls must keep matching coordinates.
        saved = xb::saveScreen(top, 40, std::min(bottom, xb::kRows - 1), 79);
        BOX(top, 40, bottom, 79);
    } else {
        for (const xb::Value& v : prompts.a().items) {
            std::vector<std::string> parts = split(ui::textOf(v), '|');
            Prompt p;
            p.row = parts.size() > 0 ? int(xb::valText(parts[0]).n()) : 0;
            p.col = parts.size() > 1 ? int(xb::valText(parts[1]).n()) : 0;
            p.text = parts.size() > 2 ? parts[2] : std::string();
            p.help = parts.size() > 3 ? parts[3] : std::string();
            p.hasHelp = parts.size() > 3;
            list.push_back(p);
        }
    }
    const int n = int(list.size());
    if (n == 0) return 0;
    // Bounding area of all prompts, passed to EXITBOX; pop-up mode replaces it with the box
    // itself.
    int fcol = xb::kCols, lcol = 0, frow = xb::kRows, lrow = 0;
    for (const Prompt& p : list) {
        fcol = std::min(fcol, p.col);
        lcol = std::max(lcol, p.col + int(p.text.size()) + 2);
        frow = std::min(frow, p.row - 1);
        lrow = std::max(lrow, p.row + 1);
    }
    if (popup) fcol = 40, lcol = 79, frow = top, lrow = bottom;

    const std::string normal = rs::COLR1.text(), bar = rs::COLR4R.text();
    auto draw = [&](int i, bool lit) {
        const Prompt& p = list[size_t(i)];
        xb::dispOutAt(p.row, p.col, p.text, lit ? bar : normal);
    };
    // A choice below 1 starts on the first entry and one past the end starts on the last; cur is
    // 0-based from here on.
    int cur = std::clamp(choice < 1 ? 1 : choice, 1, n) - 1;
    auto drawAll = [&] {
        for (int i = 0; i < n; ++i) draw(i, i == cur);
        if (!popup && list[size_t(cur)].hasHelp) WARN(messageRow, list[size_t(cur)].help, "");
    };
    drawAll();
    // Every return goes through finish so the pop-up's saved screen is put back on each exit path,
    // Esc included.
    auto finish = [&](int result) {
        if (popup) xb::restScreen(top, 40, std::min(bottom, xb::kRows - 1), 79, saved);
        return result;
    };
    for (;;) {
        const Prompt& p = list[size_t(cur)];
        int key = xb::inkey(0);
        key = EXITBOX(key, p.col, p.row, p.col + int(p.text.size()) - 1, p.row, "both", fcol, lcol, frow, lrow, popup);
        // A zero from EXITBOX means no action; the loop waits for the next key.
        if (key == 0) continue;
        if (key == xb::K_ESC) return finish(0);
        const bool armed = ui::isArmed(key);
        if (key == xb::K_ENTER || key == xb::K_PGUP || key == xb::K_PGDN || armed) {
            // Records which armed key ended the menu so GETKEYS can turn it into a code later.
            if (armed) rs::PROCKEY.set(xb::Value::num(key));
            // Bar mode returns the position whatever key ended it; the caller tells Enter from an
            // armed key through PROCKEY.
            if (!popup) return finish(cur + 1);
            // Choosing the hot-options entry keeps the menu open; if a hot key actually ran, the
            // bar returns to the first entry.
            if (p.key == kHotOptionsKey) {
                int hk = HOTMENU();
                if (HOTOPTIONS(hk)) cur = 0;
                drawAll();
                continue;
            }
            return finish(p.key);
        }
        // In bar mode a key that selects nothing is tried as a global hot key, and the menu is
        // redrawn in case it painted over it.
        if (!popup && HOTOPTIONS(key)) {
            drawAll();
            continue;
        }
        // Movement stops at both ends instead of wrapping.
        int next = cur;
        if (key == xb::K_DOWN || key == xb::K_RIGHT)
            next = std::min(n - 1, cur + 1);
        else if (key == xb::K_UP || key == xb::K_LEFT)
            next = std::max(0, cur - 1);
        if (next != cur) {
            draw(cur, false);
            cur = next;
            draw(cur, true);
            if (!popup && list[size_t(cur)].hasHelp) WARN(messageRow, list[size_t(cur)].help, "");
        }
    }
}

// Lays the options out one per row from the given row in one column, each carrying the prompt as
// its help text, and returns MENUCH's 1-based result.
int chooseOption(int row, int col, std::string_view prompt, const std::vector<std::string>& options, int first) {
    WARN(23, prompt);
    std::vector<xb::Value> prompts;
    for (size_t i = 0; i < options.size(); ++i)
        prompts.push_back(xb::Value::str(std::to_string(row + int(i)) + "|" + std::to_string(col) + "|" + options[i] +
                                         "|" + std::string(prompt)));
    return MENUCH(xb::Value::array(prompts), first, false);
}

// Replaces EXITKEYS with a copy of the list (non-arrays give an empty one) and clears PROCKEY so a
// key from an earlier menu isn't read again.
void ADDKEYS(const xb::Value& keys) {
    xb::Value copy = xb::Value::array();
    if (keys.isArray()) copy.a().items = keys.a().items;
    rs::EXITKEYS.set(copy);
    rs::PROCKEY.set(xb::Value::num(0));
}

void ADDKEYS(const std::vector<int>& keys) {
    xb::Value arr = xb::Value::array();
    for (int k : keys) arr.a().items.push_back(xb::Value::num(k));
    ADDKEYS(arr);
}

// Turns the armed key last recorded in PROCKEY into one-letter codes, all "N" when nothing
// applies. A KEYCASE value at the same index as the key in EXITKEYS picks a variant; e.g. EXITKEYS
// {F3, F7}, KEYCASE {0, 1} and PROCKEY F7 give variant 1, so znw3 becomes "X" and znw stays "N".
void GETKEYS(std::string& znw, std::string& znw1, std::string& znw2, std::string& znw3, bool& acted) {
    const int key = rs::PROCKEY.exists() ? int(rs::PROCKEY.number()) : 0;
    znw = znw1 = znw2 = znw3 = "N";
    int variant = 0;
    if (key != 0) {
        std::vector<int> keys = ui::keyList(rs::EXITKEYS.get());
        auto it = std::find(keys.begin(), keys.end(), key);
        const xb::Value& kc = rs::KEYCASE.get();
        if (it != keys.end() && kc.isArray()) {
            size_t i = size_t(it - keys.begin());
            if (i < kc.a().items.size()) variant = int(kc.a().items[i].n());
        }
    }
    switch (key) {
    case xb::K_F1:
        znw = "1";
        break;
    case xb::K_F2:
        znw = "2";
        break;
    case xb::K_F3:
        znw = variant == 1 ? "F" : "3";
        break;
    case xb::K_F4:
        znw = "4";
        break;
    case xb::K_F5:
        znw = "5";
        break;
    case xb::K_F6:
        znw = "6";
        break;
    case xb::K_F7:
        if (variant == 1)
            znw3 = "X";
        else
            znw = "7";
        break;
    case xb::K_F8:
        znw = "8";
        break;
    case xb::K_F9:
        znw = "9";
        break;
    case xb::K_F10:
        znw = "a";
        break;
    case xb::K_F11:
        znw = "b";
        break;
    case xb::K_DEL:
        znw = "D";
        break;
    case xb::K_TAB:
        znw = "s";
        break;
    case xb::K_INS:
        znw = "I";
        break;
    case '!':
        znw = variant == 1 ? "R" : "a";
        break;
    case '#':
        znw = "#";
        break;
    case '$':
        znw = "$";
        break;
    case '*':
        znw2 = "R";
        break;
    case '+':
        znw = "4";
        // Only when MVL0 is "A" does '+' also set znw1.
        if (rs::MVL0.text() == "A") znw1 = "+";
        break;
    case '-':
        znw = "F";
        break;
    case '/':
        znw = "/";
        break;
    case '\\':
        znw = "\\";
        break;
    case '@':
        znw = "@";
        break;
    default:
        break;  // Ctrl-J and unarmed keys leave no code
    }
    // A key can both yield a code and run a hot procedure (F5 does both); acted keeps a later call
    // from running one again. The three lists are then cleared, so each armed round is read once.
    if (!acted && key != 0 && HOTOPTIONS(key)) acted = true;
    rs::KEYCASE.set(xb::Value::array());
    rs::EXITKEYS.set(xb::Value::array());
    rs::PROCKEY.set(xb::Value::num(0));
}

// Same decoding, with the four codes stored in ZNW, ZNW1, ZNW2 and ZNW3.
void GETKEYS(bool& acted) {
    std::string a, b, c, d;
    GETKEYS(a, b, c, d, acted);
    rs::ZNW.set(xb::Value::str(a));
    rs::ZNW1.set(xb::Value::str(b));
    rs::ZNW2.set(xb::Value::str(c));
    rs::ZNW3.set(xb::Value::str(d));
}

namespace {

// Runs a hot key's procedure; one this installation lacks is told as an unfinished module.
void runHotProc(const char* name) {
    if (xb::findProc(name))
        xb::callProc(name);
    else
        BWARN(23, "Incomplete Module :" + rs::GM.text());
}

}  // namespace

// Returns true when the key was handled; F5 is declined while O_PRG is "F", leaving the key to the
// caller.
bool HOTOPTIONS(int key) {
    switch (key) {
    case xb::K_F5:
        if (rs::O_PRG.text() == "F") return false;
        runHotProc("MRP5A");
        return true;
    case xb::K_F12:
        F12();
        return true;
    case xb::K_ALT_H:
        runHotProc("HELPDESK");
        return true;
    case xb::K_ALT_B:
        runHotProc("AUTOBACK");
        return true;
    default:
        return false;
    }
}

// Offers the four hot keys as a small bar menu and returns the chosen key, or 0 on Esc. Key
// bindings are saved and restored around MENUCH so any changed during it don't persist.
int HOTMENU() {
    static const int kKeys[] = {xb::K_F5, xb::K_F12, xb::K_ALT_H, xb::K_ALT_B};
    std::string saved = xb::saveScreen(8, 50, 13, 79);
    BOX(8, 50, 13, 79);
    xb::Value prompts = xb::Value::array();
    const char* const texts[] = {"Ledgers  (F5)", "Calculate Expression (F12)", "Register for Help  (Alt-H)",
                                 "Backup (Alt-B)"};
    for (int i = 0; i < 4; ++i) prompts.a().items.push_back(xb::Value::str(std::to_string(9 + i) + "|52|" + texts[i]));
    xb::KeyBindings keys = xb::saveKeyBindings();
    int ch = MENUCH(prompts, 1, false);
    xb::restoreKeyBindings(keys);
    xb::restScreen(8, 50, 13, 79, saved);
    return ch >= 1 && ch <= 4 ? kKeys[ch - 1] : 0;
}

void _HOTMENU() { HOTOPTIONS(HOTMENU()); }

void ALTKEY1() {
    xb::keyboard("\r");
    // A zero from altKeyChar (not an Alt letter) also sets MX to a single space.
    char c = xb::altKeyChar(xb::lastKey());
    // The phrase codes: every letter but C and D, and the digits.
    if (c && c != 'C' && c != 'D')
        rs::MX.set(xb::Value::str(rs::MVN.text() + c));
    else
        rs::MX.set(xb::Value::str(" "));
}

// Restores the colour afterwards so whatever POP_ leaves set doesn't carry over to the caller's
// screen.
void F12() {
    std::string colour = xb::getColor();
    POP_();
    xb::setColor(colour);
}

// --- hot-key stubs -----------------------------------------------------------------------------

namespace {
// Queues an Enter to end the pending input, then sets the code.
void stub(const xb::Var& var, const char* code) {
    xb::keyboard("\r");
    var.set(xb::Value::str(code));
}
// Queues Esc then Enter and always writes ZNW.
void stubEscEnter(const char* code) {
    xb::keyboard("\x1B\r");
    rs::ZNW.set(xb::Value::str(code));
}
}  // namespace

void F1_() { stub(rs::ZNW, "1"); }
void F2_() { stub(rs::ZNW, "2"); }
void F3_() { stub(rs::ZNW, "3"); }
void F4_() { stub(rs::ZNW, "4"); }
void F5_() { stub(rs::ZNW, "5"); }
void F6_() { stub(rs::ZNW, "6"); }
void F7_() { stub(rs::ZNW, "7"); }
void F8_() { stub(rs::ZNW, "8"); }
void F9_() { stub(rs::ZNW, "9"); }
void F10_() { stub(rs::ZNW, "a"); }
void F11_() { stub(rs::ZNW, "b"); }
void F22_() { stub(rs::ZNW3, "i"); }
void F33_() { stub(rs::ZNW, "R"); }
void F35_() { stub(rs::ZNW, "#"); }
void F47_() { stub(rs::ZNW, "/"); }
void F64_() { stub(rs::ZNW, "@"); }
void F92_() { stub(rs::ZNW, "\\"); }
void TAB_() { stub(rs::ZNW, "S"); }
// Unlike DELS_, first clears the Del binding.
void DELS() {
    xb::setKey(xb::K_DEL, xb::Value());
    stub(rs::ZNW, "D");
}
void DELS_() { stub(rs::ZNW, "D"); }
// Unbinds whichever key invoked it before queuing its code.
void CBILL() {
    xb::setKey(xb::lastKey(), xb::Value());
    stub(rs::ZNW, "F");
}
void K_43() { stubEscEnter("4"); }
void K_45() { stubEscEnter("3"); }
void K_F1() { stubEscEnter("1"); }
void K_F6() { stubEscEnter("6"); }
void ENTER_() { xb::keyboard("\r"); }
// Queues twenty Enters at once.
void K_10() { xb::keyboard(std::string(20, '\r')); }

// Moves CHOICE up one, never below 1, and leaves the key in K for the caller's loop.
void K_UP() {
    rs::CHOICE.set(xb::Value::num(std::max(1.0, rs::CHOICE.number() - 1)));
    rs::K.set(xb::Value::num(xb::K_UP));
}
void K_DN() {
    // The lower limit is 21 minus MBR0; e.g. MBR0 5 caps CHOICE at 16, and a limit under 1 still
    // leaves CHOICE at 1.
    double last = 21 - rs::MBR0.number();
    rs::CHOICE.set(xb::Value::num(std::max(1.0, std::min(last, rs::CHOICE.number() + 1))));
    rs::K.set(xb::Value::num(xb::K_DOWN));
}
void K_LEFT() {
    rs::PT00.set(xb::Value::num(std::max(1.0, rs::PT00.number() - 1)));
    rs::K.set(xb::Value::num(xb::K_LEFT));
}
void K_RIGHT() {
    // PT00 moves right, capped at PT0 but never below 1.
    rs::PT00.set(xb::Value::num(std::max(1.0, std::min(rs::PT0.number(), rs::PT00.number() + 1))));
    rs::K.set(xb::Value::num(xb::K_RIGHT));
}
void K_ESC() { rs::K.set(xb::Value::num(xb::K_ESC)); }

}  // namespace kx
