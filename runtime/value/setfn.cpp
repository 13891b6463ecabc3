/*
 * Maps each SET number onto one field of the Settings block through slotOf, which returns a typed
 * pointer to that field, so setGet and setPut share one table and differ only in reading or
 * writing through it. setPut first reads the old value with setGet, then writes only when the new
 * value has the setting's type. After each accepted write it calls the registered listeners in the
 * order they were added. Listeners live in a function-local static vector that only grows.
 */
#include "runtime/value/setfn.h"

#include <vector>

#include "runtime/value/dates.h"

namespace xb {

namespace {

// A function-local static, constructed on its first call.
std::vector<SetListener>& listeners() {
    static std::vector<SetListener> l;
    return l;
}

// None marks a SET number slotOf does not know; setGet gives NIL for it and setPut changes
// nothing.
enum class Kind { None, Bool, Int, Text };

// Only the pointer matching kind is set; the others stay null.
struct Slot {
    Kind kind = Kind::None;
    bool* b = nullptr;
    int* i = nullptr;
    std::string* s = nullptr;
};

// The lambdas capture r by reference and fill it in. century has no case here, so it is reached
// only through setCentury and SET_DATEFORMAT.
Slot slotOf(int id) {
    Settings& s = settings();
    Slot r;
    auto B = [&](bool& v) {
        r.kind = Kind::Bool;
        r.b = &v;
    };
    auto I = [&](int& v) {
        r.kind = Kind::Int;
        r.i = &v;
    };
    auto T = [&](std::string& v) {
        r.kind = Kind::Text;
        r.s = &v;
    };
    switch (id) {
    case SET_EXACT:
        B(s.exact);
        break;
    case SET_FIXED:
        B(s.fixed);
        break;
    case SET_DECIMALS:
        I(s.decimals);
        break;
    case SET_DATEFORMAT:
        T(s.dateFormat);
        break;
    case SET_EPOCH:
        I(s.epoch);
        break;
    case SET_PATH:
        T(s.path);
        break;
    case SET_DEFAULT:
        T(s.defaultDir);
        break;
    case SET_EXCLUSIVE:
        B(s.exclusive);
        break;
    case SET_SOFTSEEK:
        B(s.softseek);
        break;
    case SET_UNIQUE:
        B(s.unique);
        break;
    case SET_DELETED:
        B(s.deleted);
        break;
    case SET_CANCEL:
        B(s.cancel);
        break;
    case SET_DEBUG:
        B(s.debug);
        break;
    case SET_TYPEAHEAD:
        I(s.typeahead);
        break;
    case SET_COLOR:
        T(s.color);
        break;
    case SET_CURSOR:
        I(s.cursor);
        break;
    case SET_CONSOLE:
        B(s.console);
        break;
    case SET_ALTERNATE:
        B(s.alternate);
        break;
    case SET_ALTFILE:
        T(s.altFile);
        break;
    case SET_DEVICE:
        T(s.device);
        break;
    case SET_EXTRA:
        B(s.extra);
        break;
    case SET_EXTRAFILE:
        T(s.extraFile);
        break;
    case SET_PRINTER:
        B(s.printer);
        break;
    case SET_PRINTFILE:
        T(s.printFile);
        break;
    case SET_MARGIN:
        I(s.margin);
        break;
    case SET_BELL:
        B(s.bell);
        break;
    case SET_CONFIRM:
        B(s.confirm);
        break;
    case SET_ESCAPE:
        B(s.escape);
        break;
    case SET_INSERT:
        B(s.insert);
        break;
    case SET_EXIT:
        B(s.exitKeys);
        break;
    case SET_INTENSITY:
        B(s.intensity);
        break;
    case SET_SCOREBOARD:
        B(s.scoreboard);
        break;
    case SET_DELIMITERS:
        B(s.delimiters);
        break;
    case SET_DELIMCHARS:
        T(s.delimChars);
        break;
    case SET_WRAP:
        B(s.wrap);
        break;
    case SET_MESSAGE:
        I(s.message);
        break;
    case SET_MCENTER:
        B(s.mcenter);
        break;
    case SET_SCROLLBREAK:
        B(s.scrollbreak);
        break;
    case SET_EVENTMASK:
        I(s.eventMask);
        break;
    default:
        break;
    }
    return r;
}

// True when t equals word once the blanks around it are ignored and lower-case ASCII letters are
// raised; word must be upper case. Both " on " and "On" match "ON".
bool upperIs(const std::string& t, const char* word) {
    size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    size_t k = 0;
    for (; word[k]; ++k, ++i) {
        if (i >= t.size()) return false;
        char c = t[i];
        if (c >= 'a' && c <= 'z') c = char(c - 32);
        if (c != word[k]) return false;
    }
    while (i < t.size() && t[i] == ' ') ++i;
    return i == t.size();
}

}  // namespace

Value setGet(int id) {
    Slot s = slotOf(id);
    switch (s.kind) {
    case Kind::Bool:
        return Value::logic(*s.b);
    case Kind::Int:
        return Value::num(*s.i, 0);
    case Kind::Text:
        // SET_DATEFORMAT reports the format with its year widened or cut to match SET CENTURY, not
        // the stored text.
        if (id == SET_DATEFORMAT) return Value::str(effectiveDateFormat());
        return Value::str(*s.s);
    case Kind::None:
        break;
    }
    return Value();
}

Value setPut(int id, const Value& v, const Value& extra) {
    // Read before writing, so the returned old value is the one in force; for SET_DATEFORMAT that
    // is the effective format.
    Value old = setGet(id);
    Slot s = slotOf(id);
    bool changed = false;
    switch (s.kind) {
    case Kind::Bool:
        if (v.isLogic()) {
            *s.b = v.l();
            // changed marks that a write happened, not that the value differs; setting ON again
            // still calls the listeners.
            changed = true;
        } else if (v.isStr() && upperIs(v.s(), "ON")) {
            *s.b = true;
            changed = true;
        } else if (v.isStr() && upperIs(v.s(), "OFF")) {
            *s.b = false;
            changed = true;
        }
        break;
    case Kind::Int:
        if (v.isNum()) {
            double d = v.n();
            // A SET DECIMALS below 0 or above 30 is ignored. Other numbers are truncated toward
            // zero by int(d), so 2.9 stores 2.
            if (id == SET_DECIMALS && (d < 0 || d > 30)) break;
            *s.i = int(d);
            changed = true;
        }
        break;
    case Kind::Text:
        if (v.isStr()) {
            *s.s = v.s();
            if (id == SET_DATEFORMAT) {
                // Counts y and Y letters: "dd/mm/yyyy" has four and turns century on, while
                // "mm/dd/yy" has two and turns it off.
                int ys = 0;
                for (char c : v.s()) ys += (c == 'y' || c == 'Y');
                settings().century = ys >= 4;
            }
            changed = true;
        }
        break;
    case Kind::None:
        break;
    }
    // Listeners get the SET number and extra, not the value, and read the new state from
    // settings().
    if (changed)
        for (SetListener fn : listeners()) fn(id, extra);
    return old;
}

bool setChoosesFiles(int id) {
    // SET_ALTERNATE through SET_PRINTFILE is the range 18 to 24, which also takes in SET_ALTFILE,
    // SET_DEVICE, SET_EXTRA and SET_EXTRAFILE.
    return id == SET_PATH || id == SET_DEFAULT || (id >= SET_ALTERNATE && id <= SET_PRINTFILE);
}

bool setCentury(bool on) {
    // Century has no SET number, so it has this accessor of its own; no listener is called.
    bool old = settings().century;
    settings().century = on;
    return old;
}

void addSetListener(SetListener fn) {
    // A null pointer is dropped, so setPut's loop never calls one.
    if (fn) listeners().push_back(fn);
}

}  // namespace xb
