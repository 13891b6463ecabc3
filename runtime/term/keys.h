// Keys: the xBase runtime's INKEY codes, the type-ahead buffer, SET KEY bindings, the shift state
// of the last key, mouse events, the text clipboard and the bell.
#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace xb {

// Key codes as the xBase runtime stores them.
enum KeyCode : int {
    K_HOME = 1,
    K_CTRL_RIGHT = 2,
    K_PGDN = 3,
    K_RIGHT = 4,
    K_UP = 5,
    K_END = 6,
    K_DEL = 7,
    K_BS = 8,
    K_TAB = 9,
    K_CTRL_ENTER = 10,
    K_ENTER = 13,
    K_INS = 22,
    K_CTRL_END = 23,
    K_DOWN = 24,
    K_ESC = 27,
    K_F1 = 28,
    K_CTRL_PGDN = 30,
    K_CTRL_PGUP = 31,
    K_CTRL_HOME = 29,
    K_PGUP = 18,
    K_LEFT = 19,
    K_CTRL_LEFT = 26,
    K_SPACE = 32,
    K_CTRL_BS = 127,
    K_CTRL_A = 1,
    K_CTRL_C = 3,
    K_CTRL_T = 20,
    K_CTRL_U = 21,
    K_CTRL_V = 22,
    K_CTRL_W = 23,
    K_CTRL_Y = 25,
    K_F2 = -1,
    K_F3 = -2,
    K_F4 = -3,
    K_F5 = -4,
    K_F6 = -5,
    K_F7 = -6,
    K_F8 = -7,
    K_F9 = -8,
    K_F10 = -9,
    K_F11 = -40,
    K_F12 = -41,
    K_SH_F1 = -10,
    K_SH_F10 = -19,
    K_CTRL_F1 = -20,
    K_CTRL_F10 = -29,
    K_ALT_F1 = -30,
    K_ALT_F10 = -39,
    K_SH_F11 = -42,
    K_SH_F12 = -43,
    K_CTRL_F11 = -44,
    K_CTRL_F12 = -45,
    K_ALT_F11 = -46,
    K_ALT_F12 = -47,
    K_SH_TAB = 271,
    K_ALT_ENTER = 284,
    K_ALT_ESC = 257,
    K_ALT_BS = 270,
    K_ALT_A = 286,
    K_ALT_B = 304,
    K_ALT_H = 291,
    K_ALT_0 = 385,
    K_ALT_1 = 376,
    K_CTRL_UP = 397,
    K_CTRL_DOWN = 401,
    K_CTRL_INS = 402,
    K_CTRL_DEL = 403,
    K_CTRL_TAB = 404,
    K_ALT_HOME = 407,
    K_ALT_UP = 408,
    K_ALT_PGUP = 409,
    K_ALT_LEFT = 411,
    K_ALT_RIGHT = 413,
    K_ALT_END = 415,
    K_ALT_DOWN = 416,
    K_ALT_PGDN = 417,
    K_ALT_INS = 418,
    K_ALT_DEL = 419,
    K_SH_INS = 22,
    K_SH_DEL = 7,
    // Mouse events.
    K_MOUSEMOVE = 1001,
    K_LBUTTONDOWN = 1002,
    K_LBUTTONUP = 1003,
    K_RBUTTONDOWN = 1004,
    K_RBUTTONUP = 1005,
    K_LDBLCLK = 1006,
    K_RDBLCLK = 1007,
    K_MBUTTONDOWN = 1008,
    K_MBUTTONUP = 1009,
    K_MWFORWARD = 1014,
    K_MWBACKWARD = 1015,
    K_NCMOUSEMOVE = 1016,
};

// Event mask bits (SET EVENTMASK, INKEY's second argument).
enum EventMask : int {
    INKEY_MOVE = 1,
    INKEY_LDOWN = 2,
    INKEY_LUP = 4,
    INKEY_RDOWN = 8,
    INKEY_RUP = 16,
    INKEY_MMIDDLE = 32,
    INKEY_MWHEEL = 64,
    INKEY_KEYBOARD = 128,
    INKEY_ALL = 255,
};

// Shift state of a key.
enum KeyShift : int { KS_SHIFT = 1, KS_CTRL = 2, KS_ALT = 4 };

struct KeyEvent {
    int code = 0;
    int shift = 0;             // KeyShift bits
    int mrow = -1, mcol = -1;  // mouse position for mouse events
};

// Alt + letter ('A'..'Z') or digit ('0'..'9'): the code, 0 for other characters.
int altKeyCode(char c);
// The letter or digit of an Alt key code, 0 when it is none.
char altKeyChar(int code);

// Thrown when a read waits for ever and no key can ever come: no key source is installed, or a
// headless key script has run out (its option chooses between this and a stand-in key).
struct KeysExhausted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Where keys come from: the real terminal or a key script.
class KeySource {
public:
    virtual ~KeySource() = default;
    // The next event within timeoutMs (< 0 waits for ever, 0 does not wait); false when none came.
    virtual bool poll(int timeoutMs, KeyEvent& ev) = 0;
    // CLEAR TYPEAHEAD also drops what the terminal holds (a key script keeps its keys).
    virtual void flushInput() {}
};
void setKeySource(KeySource* src);
KeySource* keySource();

// INKEY: t < 0 does not wait, t == 0 waits for ever, t > 0 waits up to t seconds. Only events of
// the mask (default SET EVENTMASK) are returned; others are dropped. SET KEY bindings are not run
// (as in the xBase runtime, INKEY() is not a wait state).
constexpr double kNoWait = -1.0;
int inkey(double seconds = kNoWait, int mask = 0);
// The same read as a wait state: a key bound with SET KEY runs its procedure (with the procedure
// name, line and READVAR as arguments) and the wait goes on for the next key.
int inkeyWait(double seconds = 0.0, int mask = 0);
int lastKey();
int setLastKey(int key);    // returns the old one
int lastKeyShift();         // KeyShift bits of the last key (tells Ctrl-V from Ins)
int nextKey(int mask = 0);  // the next key without taking it; 0 when none waits

// The type-ahead buffer (SET TYPEAHEAD keys, at least 50).
void keyboard(std::string_view text);     // KEYBOARD: clears the buffer, then puts the text's bytes
void keyboardAdd(std::string_view text);  // puts bytes after what waits
void keyPut(int code, int shift = 0);     // puts one key code after what waits
void clearTypeahead();                    // CLEAR TYPEAHEAD
int typeaheadCount();

// Mouse.
int mRow();
int mCol();
int setEventMask(int mask);  // returns the old mask

// SET KEY: a binding is a procedure name (text) or a code block; NIL removes it. A name bound by
// stored text (fromStoredText) is called under the rules of stored text when its key fires.
Value setKey(int key, Value binding, bool fromStoredText = false);  // returns the old binding
Value getKey(int key);
struct KeyBinding {
    Value action;
    bool fromStoredText = false;
};
using KeyBindings = std::map<int, KeyBinding>;
KeyBindings saveKeyBindings();
void restoreKeyBindings(const KeyBindings& b);
// Runs the binding of key when there is one (not while that same key's procedure runs);
// true when something ran.
bool runKeyBinding(int key);

// A filter over every key taken by INKEY (copy and paste): it may change the event or swallow it
// (return true). An empty function removes it.
using KeyFilter = std::function<bool(KeyEvent&)>;
KeyFilter setKeyFilter(KeyFilter f);

// The text clipboard of the process.
std::string clipboardText();
void setClipboardText(std::string text);

// The bell (the console's beep).
void bell();

// The name a key script writes for a code ("{F2}", "{Alt-B}"), and the other way round.
std::string keyName(int code);
// Parses a script such as "ABC{Enter}{F2}{Alt-B}{Down 3}{Ctrl-V}{LClick 5,10}" into events.
// Throws std::invalid_argument on an unknown name.
std::vector<KeyEvent> parseKeyScript(std::string_view script);

}  // namespace xb
