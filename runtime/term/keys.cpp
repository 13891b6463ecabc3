/*
 * Keeps all keyboard state in one process-wide KeyState and implements reads on top of it. Every
 * read goes through takeRaw, which takes events from the type-ahead, then from an event peeked by
 * nextKey, then from the installed KeySource. inkey applies the event mask and the key filter and
 * records the last key; inkeyWait adds SET KEY bindings on top of it. The second half maps script
 * names to codes both ways: parseKeyScript turns text into events, and keyName writes the name for
 * a code.
 */
#include "runtime/term/keys.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <deque>
#include <optional>
#include <set>

#include "runtime/expr/expr.h"
#include "runtime/term/get.h"
#include "runtime/term/screen.h"
#include "runtime/value/settings.h"
#include "runtime/vars/procs.h"

namespace xb {

namespace {

// Alt + letter codes in alphabetical order.
const int kAltLetters[26] = {286, 304, 302, 288, 274, 289, 290, 291, 279, 292, 293, 294, 306,
                             305, 280, 281, 272, 275, 287, 276, 278, 303, 273, 301, 277, 300};

// pending holds one event that nextKey polled from the source; takeRaw returns it only after the
// type-ahead is empty. running holds the keys whose bindings are executing, so a binding cannot
// fire again from inside itself.
struct KeyState {
    std::deque<KeyEvent> typeahead;
    std::optional<KeyEvent> pending;  // taken from the source by NEXTKEY, not yet read
    KeySource* source = nullptr;
    int lastKey = 0;
    int lastShift = 0;
    int mrow = 0, mcol = 0;
    KeyBindings bindings;
    std::set<int> running;
    KeyFilter filter;
    std::string clipboard;
};

// A function-local static, built on first use.
KeyState& ks() {
    static KeyState s;
    return s;
}

int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Any code that is not listed here, including the negative function-key codes, counts as keyboard
// input.
int maskBit(int code) {
    switch (code) {
    case K_MOUSEMOVE:
    case K_NCMOUSEMOVE:
        return INKEY_MOVE;
    case K_LBUTTONDOWN:
    case K_LDBLCLK:
        return INKEY_LDOWN;
    case K_LBUTTONUP:
        return INKEY_LUP;
    case K_RBUTTONDOWN:
    case K_RDBLCLK:
        return INKEY_RDOWN;
    case K_RBUTTONUP:
        return INKEY_RUP;
    case K_MBUTTONDOWN:
    case K_MBUTTONUP:
        return INKEY_MMIDDLE;
    case K_MWFORWARD:
    case K_MWBACKWARD:
        return INKEY_MWHEEL;
    default:
        return INKEY_KEYBOARD;
    }
}

bool isMouse(int code) { return code >= 1001 && code <= 1016; }

// SET TYPEAHEAD is raised to at least 50 keys, so a setting of 20 still allows 50.
size_t capacity() { return size_t(std::max(settings().typeahead, 50)); }

// Takes one raw event: the type-ahead first, then a key peeked earlier, then the source.
bool takeRaw(int timeoutMs, KeyEvent& ev) {
    KeyState& s = ks();
    if (!s.typeahead.empty()) {
        ev = s.typeahead.front();
        s.typeahead.pop_front();
        return true;
    }
    if (s.pending) {
        ev = *s.pending;
        s.pending.reset();
        return true;
    }
    if (!s.source) {
        // A wait for ever with no source installed could never end, so it throws; a timed or
        // no-wait read just reports no event.
        if (timeoutMs < 0) throw KeysExhausted("a read waits for a key and no key source is installed");
        return false;
    }
    return s.source->poll(timeoutMs, ev);
}

}  // namespace

int altKeyCode(char c) {
    // The character is uppercased first, so 'b' maps through kAltLetters[1] to 304 (K_ALT_B).
    unsigned char u = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
    if (u >= 'A' && u <= 'Z') return kAltLetters[u - 'A'];
    // Alt-1 to Alt-9 are the consecutive codes 376 to 384, while Alt-0 is 385.
    if (u >= '1' && u <= '9') return K_ALT_1 + (u - '1');
    if (u == '0') return K_ALT_0;
    return 0;
}

char altKeyChar(int code) {
    for (int i = 0; i < 26; ++i)
        if (kAltLetters[i] == code) return char('A' + i);
    // K_ALT_1 + 8 is 384, the code of Alt-9.
    if (code >= K_ALT_1 && code <= K_ALT_1 + 8) return char('1' + (code - K_ALT_1));
    if (code == K_ALT_0) return '0';
    return 0;
}

void setKeySource(KeySource* src) {
    ks().source = src;
    // An event peeked from the old source is dropped with it.
    ks().pending.reset();
}
KeySource* keySource() { return ks().source; }

int inkey(double seconds, int mask) {
    KeyState& s = ks();
    // A mask of 0 means the current SET EVENTMASK.
    if (mask == 0) mask = settings().eventMask;
    const bool forever = seconds == 0.0;
    screen().flush(forever);
    // Seconds are rounded to the nearest millisecond: 0.1 gives a deadline 100 ms away.
    const int64_t deadline = seconds > 0 ? nowMs() + int64_t(seconds * 1000.0 + 0.5) : 0;
    for (;;) {
        // The timeout is -1 for a wait for ever and 0 for a no-wait read. A timed read gets the
        // remaining milliseconds, clamped at 0, so each pass through the loop waits only for what
        // is left.
        int timeout = forever ? -1 : seconds < 0 ? 0 : int(std::max<int64_t>(0, deadline - nowMs()));
        KeyEvent ev;
        if (!takeRaw(timeout, ev)) {
            // When a wait for ever finds no event, it polls again instead of returning.
            if (forever) continue;
            return 0;
        }
        if (ev.code == 0) {  // an idle tick: a timed read sees no key
            if (forever) continue;
            return 0;
        }
        // The mouse position is updated before the mask test, so mRow and mCol follow events that
        // the mask then drops. Events whose row is below 0 carry no position.
        if (isMouse(ev.code) && ev.mrow >= 0) {
            s.mrow = ev.mrow;
            s.mcol = ev.mcol;
        }
        if (!(mask & maskBit(ev.code))) {
            // A dropped event does not count as a key. A timed read gives up once it is past the
            // deadline, and a no-wait read tries the next raw event.
            if (!forever && seconds > 0 && nowMs() >= deadline) return 0;
            continue;
        }
        if (s.filter && s.filter(ev)) {
            if (!forever && seconds > 0 && nowMs() >= deadline) return 0;
            // A swallowed event ends a no-wait read once the type-ahead is empty.
            if (seconds < 0 && s.typeahead.empty()) return 0;
            continue;
        }
        s.lastKey = ev.code;
        s.lastShift = ev.shift;
        return ev.code;
    }
}

int inkeyWait(double seconds, int mask) {
    // The deadline is fixed once, so time spent in bound procedures counts against the timeout. A
    // 2-second read after 1.5 seconds in a binding has 0.5 seconds left.
    const int64_t deadline = seconds > 0 ? nowMs() + int64_t(seconds * 1000.0 + 0.5) : 0;
    for (;;) {
        // When seconds is 0, left stays 0, so inkey waits for ever on every pass.
        double left = seconds;
        if (seconds > 0) {
            int64_t ms = deadline - nowMs();
            if (ms <= 0) return 0;
            left = double(ms) / 1000.0;
        }
        int k = inkey(left, mask);
        if (k == 0) return 0;
        if (!runKeyBinding(k)) return k;
        // After a binding runs, a no-wait read returns 0 instead of reading again.
        if (seconds < 0) return 0;
    }
}

int lastKey() { return ks().lastKey; }
int setLastKey(int key) {
    int old = ks().lastKey;
    ks().lastKey = key;
    // The shift state is cleared together with the code, because it describes only a key that was
    // actually read.
    ks().lastShift = 0;
    return old;
}
int lastKeyShift() { return ks().lastShift; }

int nextKey(int mask) {
    KeyState& s = ks();
    if (mask == 0) mask = settings().eventMask;
    for (;;) {
        if (!s.typeahead.empty()) {
            // Events that the mask rejects are removed from the type-ahead for good, not just
            // skipped.
            if (mask & maskBit(s.typeahead.front().code)) return s.typeahead.front().code;
            s.typeahead.pop_front();
            continue;
        }
        if (s.pending) {
            if (s.pending->code != 0 && (mask & maskBit(s.pending->code))) return s.pending->code;
            s.pending.reset();
            continue;
        }
        KeyEvent ev;
        // The source is polled without waiting. The event is kept in pending, so the next takeRaw
        // returns it instead of losing it.
        if (!s.source || !s.source->poll(0, ev)) return 0;
        // An idle event is not stored and reads as no key.
        if (ev.code == 0) return 0;
        s.pending = ev;
    }
}

void keyboard(std::string_view text) {
    ks().typeahead.clear();
    keyboardAdd(text);
}

void keyboardAdd(std::string_view text) {
    // Bytes go in as unsigned values, so bytes above 127 become codes 128 to 255 and do not land
    // among the negative function-key codes.
    for (char c : text) keyPut(static_cast<unsigned char>(c));
}

void keyPut(int code, int shift) {
    KeyState& s = ks();
    // Keys beyond capacity() are dropped without any error.
    if (s.typeahead.size() >= capacity()) return;
    KeyEvent ev;
    ev.code = code;
    ev.shift = shift;
    s.typeahead.push_back(ev);
}

void clearTypeahead() {
    ks().typeahead.clear();
    if (ks().source) ks().source->flushInput();
}

int typeaheadCount() { return int(ks().typeahead.size()); }

int mRow() { return ks().mrow; }
int mCol() { return ks().mcol; }
int setEventMask(int mask) {
    int old = settings().eventMask;
    // A mask of 0 or below changes nothing, so the call can be used just to read the mask.
    if (mask > 0) settings().eventMask = mask;
    return old;
}

Value setKey(int key, Value binding, bool fromStoredText) {
    KeyState& s = ks();
    Value old;
    auto it = s.bindings.find(key);
    if (it != s.bindings.end()) old = it->second.action;
    // NIL, an empty string or an all-blank string removes the binding. The old action is returned,
    // or NIL when there was none.
    if (binding.isNil() || (binding.isStr() && binding.s().find_first_not_of(' ') == std::string::npos))
        s.bindings.erase(key);
    else
        s.bindings[key] = KeyBinding{std::move(binding), fromStoredText};
    return old;
}

Value getKey(int key) {
    auto it = ks().bindings.find(key);
    return it == ks().bindings.end() ? Value() : it->second.action;
}

KeyBindings saveKeyBindings() { return ks().bindings; }
void restoreKeyBindings(const KeyBindings& b) { ks().bindings = b; }

bool runKeyBinding(int key) {
    KeyState& s = ks();
    auto it = s.bindings.find(key);
    if (it == s.bindings.end() || s.running.count(key)) return false;
    // The binding is copied, so the call does not depend on the map entry, which the bound code
    // may change or erase through setKey.
    KeyBinding b = it->second;
    s.running.insert(key);
    // The guard takes the key out of running even when the call throws.
    struct Guard {
        int key;
        ~Guard() { ks().running.erase(key); }
    } guard{key};
    // Each kind of binding gets three arguments: the current procedure name, its line and READVAR.
    std::vector<Value> v{Value::str(procName(0)), Value::num(procLine(0)), Value::str(readVar())};
    if (b.action.isBlock()) {
        b.action.blk()->call(v);
    } else if (b.action.isStr()) {
        std::string name = b.action.s();
        while (!name.empty() && name.back() == ' ') name.pop_back();
        Value* slots[] = {&v[0], &v[1], &v[2]};
        Args args(slots, 3);
        if (b.fromStoredText)
            callNameFromText(name, args);
        else
            callEntry(procEntry(name), args);
    }
    // An action that is neither a block nor a string calls nothing, yet the result is still true.
    return true;
}

KeyFilter setKeyFilter(KeyFilter f) {
    KeyFilter old = std::move(ks().filter);
    ks().filter = std::move(f);
    return old;
}

std::string clipboardText() { return ks().clipboard; }
void setClipboardText(std::string text) { ks().clipboard = std::move(text); }

void bell() {
    if (Backend* b = screen().backend()) b->beep();
}

// --- key names of scripts --------------------------------------------------------------------

namespace {

struct Named {
    const char* name;
    int code;
    int shift;
};

// Entries are searched in order, and the first match wins in both directions. Code 8 is written
// "{BS}", while both "BS" and "Backspace" parse to 8.
const Named kNames[] = {
    {"Enter", K_ENTER, 0},
    {"Esc", K_ESC, 0},
    {"Tab", K_TAB, 0},
    {"Shift-Tab", K_SH_TAB, KS_SHIFT},
    {"BS", K_BS, 0},
    {"Backspace", K_BS, 0},
    {"Del", K_DEL, 0},
    {"Ins", K_INS, 0},
    {"Home", K_HOME, 0},
    {"End", K_END, 0},
    {"PgUp", K_PGUP, 0},
    {"PgDn", K_PGDN, 0},
    {"Up", K_UP, 0},
    {"Down", K_DOWN, 0},
    {"Left", K_LEFT, 0},
    {"Right", K_RIGHT, 0},
    {"Space", ' ', 0},
    {"Ctrl-Left", K_CTRL_LEFT, KS_CTRL},
    {"Ctrl-Right", K_CTRL_RIGHT, KS_CTRL},
    {"Ctrl-Home", K_CTRL_HOME, KS_CTRL},
    {"Ctrl-End", K_CTRL_END, KS_CTRL},
    {"Ctrl-PgUp", K_CTRL_PGUP, KS_CTRL},
    {"Ctrl-PgDn", K_CTRL_PGDN, KS_CTRL},
    {"Ctrl-Enter", K_CTRL_ENTER, KS_CTRL},
    {"Ctrl-Up", K_CTRL_UP, KS_CTRL},
    {"Ctrl-Down", K_CTRL_DOWN, KS_CTRL},
    {"Ctrl-Ins", K_CTRL_INS, KS_CTRL},
    {"Ctrl-Del", K_CTRL_DEL, KS_CTRL},
    {"Ctrl-Tab", K_CTRL_TAB, KS_CTRL},
    {"Ctrl-BS", K_CTRL_BS, KS_CTRL},
    {"Shift-Ins", K_INS, KS_SHIFT},
    {"Shift-Del", K_DEL, KS_SHIFT},
    {"Alt-Enter", K_ALT_ENTER, KS_ALT},
    {"Alt-Esc", K_ALT_ESC, KS_ALT},
    {"Alt-BS", K_ALT_BS, KS_ALT},
    {"Alt-Up", K_ALT_UP, KS_ALT},
    {"Alt-Down", K_ALT_DOWN, KS_ALT},
    {"Alt-Left", K_ALT_LEFT, KS_ALT},
    {"Alt-Right", K_ALT_RIGHT, KS_ALT},
    {"Alt-Home", K_ALT_HOME, KS_ALT},
    {"Alt-End", K_ALT_END, KS_ALT},
    {"Alt-PgUp", K_ALT_PGUP, KS_ALT},
    {"Alt-PgDn", K_ALT_PGDN, KS_ALT},
    {"Alt-Ins", K_ALT_INS, KS_ALT},
    {"Alt-Del", K_ALT_DEL, KS_ALT},
    {"Alt-`", 297, KS_ALT},
};

// Compares ASCII text case-insensitively, so "enter" matches "Enter".
bool ieq(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Function keys: base codes of F1..F10 for each modifier, then F11 and F12.
int fkeyCode(int n, int mod) {
    // mod indexes none, Shift, Ctrl and Alt, in that order.
    static const int f11[4] = {K_F11, K_SH_F11, K_CTRL_F11, K_ALT_F11};
    static const int f12[4] = {K_F12, K_SH_F12, K_CTRL_F12, K_ALT_F12};
    if (n == 11) return f11[mod];
    if (n == 12) return f12[mod];
    // F1 itself is 28, but modified F1 starts each block of ten: Shift gives -10, Ctrl -20 and Alt
    // -30.
    if (n == 1) return mod == 0 ? K_F1 : -10 * mod;
    // For F2 to F10 the code is -(n-1) without a modifier, so F2 is -1. With a modifier it is
    // -(10*mod + n-1), so Ctrl-F4 is -(20 + 3) = -23.
    return mod == 0 ? -(n - 1) : -(10 * mod + n - 1);
}

bool lookupName(std::string_view name, KeyEvent& ev) {
    for (const Named& n : kNames)
        if (ieq(name, n.name)) {
            ev.code = n.code;
            ev.shift = n.shift;
            return true;
        }
    static const char* const mods[4] = {"", "Shift-", "Ctrl-", "Alt-"};
    static const int modShift[4] = {0, KS_SHIFT, KS_CTRL, KS_ALT};
    // Each modifier prefix is tried in turn, with the empty prefix first. A name is taken as a
    // function key only when a single F is followed by the number 1 to 12, so "F13" and "Fx" fall
    // through.
    for (int m = 0; m < 4; ++m) {
        std::string_view pre = mods[m];
        if (name.size() > pre.size() && ieq(name.substr(0, pre.size()), pre)) {
            std::string_view rest = name.substr(pre.size());
            if (rest.size() >= 2 && (rest[0] == 'F' || rest[0] == 'f')) {
                int n = 0;
                bool digits = true;
                for (char c : rest.substr(1)) {
                    if (!std::isdigit(static_cast<unsigned char>(c))) {
                        digits = false;
                        break;
                    }
                    n = n * 10 + (c - '0');
                }
                if (digits && n >= 1 && n <= 12) {
                    ev.code = fkeyCode(n, m);
                    ev.shift = modShift[m];
                    return true;
                }
            }
        }
    }
    // Alt followed by one letter or digit gives the Alt code, for example "Alt-B" gives 304.
    if (name.size() == 5 && ieq(name.substr(0, 4), "Alt-") && altKeyCode(name[4])) {
        ev.code = altKeyCode(name[4]);
        ev.shift = KS_ALT;
        return true;
    }
    if (name.size() == 6 && ieq(name.substr(0, 5), "Ctrl-") && std::isalpha(static_cast<unsigned char>(name[5]))) {
        // Ctrl followed by a letter maps 'A' to 'Z' onto 1 to 26, so "Ctrl-V" gives 22. Longer
        // names such as "Ctrl-Left" were already matched in the table.
        ev.code = std::toupper(static_cast<unsigned char>(name[5])) - 'A' + 1;
        ev.shift = KS_CTRL;
        return true;
    }
    return false;
}

// A name produces up to two events, and 0 marks an unused slot, so LClick gives a press followed
// by a release.
struct MouseName {
    const char* name;
    int codes[2];
};
const MouseName kMouse[] = {
    {"LClick", {K_LBUTTONDOWN, K_LBUTTONUP}},
    {"RClick", {K_RBUTTONDOWN, K_RBUTTONUP}},
    {"LDown", {K_LBUTTONDOWN, 0}},
    {"LUp", {K_LBUTTONUP, 0}},
    {"RDown", {K_RBUTTONDOWN, 0}},
    {"RUp", {K_RBUTTONUP, 0}},
    {"DblClick", {K_LDBLCLK, 0}},
    {"RDblClick", {K_RDBLCLK, 0}},
    {"Move", {K_MOUSEMOVE, 0}},
    {"MDown", {K_MBUTTONDOWN, 0}},
    {"MUp", {K_MBUTTONUP, 0}},
    {"WheelUp", {K_MWFORWARD, 0}},
    {"WheelDown", {K_MWBACKWARD, 0}},
    {"MoveOut", {K_NCMOUSEMOVE, 0}},
};

}  // namespace

std::string keyName(int code) {
    for (const Named& n : kNames)
        if (n.code == code && !(code == K_INS && n.shift) && !(code == K_DEL && n.shift))
            return std::string("{") + n.name + "}";
    // All 48 function-key combinations are tried, so each negative F-key code and 28 come back as
    // "{F…}" names.
    for (int m = 0; m < 4; ++m)
        for (int f = 1; f <= 12; ++f)
            if (fkeyCode(f, m) == code) {
                static const char* const mods[4] = {"", "Shift-", "Ctrl-", "Alt-"};
                return std::string("{") + mods[m] + "F" + std::to_string(f) + "}";
            }
    if (char c = altKeyChar(code)) return std::string("{Alt-") + c + "}";
    // Codes 1 to 26 that the table did not name come back as Ctrl letters, for example 17 gives
    // "{Ctrl-Q}".
    if (code >= 1 && code <= 26) return std::string("{Ctrl-") + char('A' + code - 1) + "}";
    // A '{' is written as "{{}" so that it parses back to itself; any other code from 32 to 255 is
    // a single byte.
    if (code >= 32 && code <= 255) return code == '{' ? "{{}" : std::string(1, char(code));
    // Every other code becomes "{Key n}", which parseKeyScript reads back as the same code.
    return "{Key " + std::to_string(code) + "}";
}

std::vector<KeyEvent> parseKeyScript(std::string_view script) {
    std::vector<KeyEvent> out;
    size_t i = 0;
    while (i < script.size()) {
        char ch = script[i];
        if (ch != '{') {
            KeyEvent ev;
            ev.code = static_cast<unsigned char>(ch);
            out.push_back(ev);
            ++i;
            continue;
        }
        // The search starts two characters on, so a body always has at least one character.
        size_t close = script.find('}', i + 2);
        if (script.substr(i, 3) == "{{}") close = i + 2;
        if (close == std::string_view::npos) throw std::invalid_argument("key script: unclosed '{'");
        std::string_view body = script.substr(i + 1, close - i - 1);
        i = close + 1;
        if (body == "{") {
            KeyEvent ev;
            ev.code = '{';
            out.push_back(ev);
            continue;
        }
        // The body splits at its first space: "Down 3" gives the name Down and the argument "3".
        std::string_view name = body, arg;
        size_t sp = body.find(' ');
        if (sp != std::string_view::npos) {
            name = body.substr(0, sp);
            arg = body.substr(sp + 1);
        }
        // Skips leading blanks, then reads an optional minus and digits. Whatever follows is
        // ignored, which lets "5,10" be read up to the comma. The result is true only when at
        // least one digit was read.
        auto number = [&](std::string_view t, int& n) {
            n = 0;
            bool neg = false, any = false;
            size_t k = 0;
            while (k < t.size() && t[k] == ' ') ++k;
            if (k < t.size() && t[k] == '-') {
                neg = true;
                ++k;
            }
            for (; k < t.size() && std::isdigit(static_cast<unsigned char>(t[k])); ++k) {
                n = n * 10 + (t[k] - '0');
                any = true;
            }
            if (neg) n = -n;
            return any;
        };
        if (ieq(name, "Idle")) {
            // An event with code 0 is one timed read that sees no key.
            out.push_back(KeyEvent{});
            continue;
        }
        if (ieq(name, "Key") || ieq(name, "Chr")) {
            KeyEvent ev;
            if (!number(arg, ev.code)) throw std::invalid_argument("key script: {Key n} needs a number");
            out.push_back(ev);
            continue;
        }
        bool mouse = false;
        for (const MouseName& m : kMouse) {
            if (!ieq(name, m.name)) continue;
            mouse = true;
            int r = 0, c = 0;
            size_t comma = arg.find(',');
            // A mouse name without an argument uses row 0 and column 0; "{LClick 5,10}" gives two
            // events at row 5, column 10.
            if (!arg.empty()) {
                if (comma == std::string_view::npos || !number(arg.substr(0, comma), r) ||
                    !number(arg.substr(comma + 1), c))
                    throw std::invalid_argument("key script: mouse events take row,col");
            }
            for (int code : m.codes) {
                if (!code) continue;
                KeyEvent ev;
                ev.code = code;
                ev.mrow = r;
                ev.mcol = c;
                out.push_back(ev);
            }
        }
        if (mouse) continue;
        KeyEvent ev;
        if (!lookupName(name, ev)) throw std::invalid_argument("key script: unknown key {" + std::string(body) + "}");
        int count = 1;
        if (!arg.empty() && !number(arg, count))
            throw std::invalid_argument("key script: bad count in {" + std::string(body) + "}");
        // "{Down 3}" adds three Down events, and a count of 0 or below adds none.
        for (int k = 0; k < count; ++k) out.push_back(ev);
    }
    return out;
}

}  // namespace xb
