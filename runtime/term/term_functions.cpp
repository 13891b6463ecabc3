// The screen, key and field functions under their xBase names.
#include "runtime/runtime.h"
#include "runtime/term/format.h"
#include "runtime/term/get.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/vars/procs.h"

namespace xb {

namespace {

// Any non-numeric argument gives def; numbers are truncated to int, so 3.9 gives 3.
int argInt(const Args& a, size_t i, int def) { return a[i].isNum() ? int(a[i].n()) : def; }
// A non-string argument gives an empty string, which the colour and restore calls treat as not
// given.
std::string argStr(const Args& a, size_t i) { return a[i].isStr() ? a[i].s() : std::string(); }

Value fnSetColor(Args& a) {
    // A string argument sets the colour and returns the old one; any other argument only reads it.
    if (a[0].isStr()) return Value::str(setColor(a[0].s()));
    return Value::str(getColor());
}
Value fnSetPos(Args& a) {
    // A coordinate that is not a number keeps the cursor's current row or column.
    setPos(argInt(a, 0, row()), argInt(a, 1, col()));
    return {};
}
Value fnDevPos(Args& a) {
    devPos(argInt(a, 0, row()), argInt(a, 1, col()));
    return {};
}
Value fnDevOut(Args& a) {
    // The value's default display text, in the given colour or the standard one.
    devOut(termfmt::displayText(a[0], false), argStr(a, 1));
    return {};
}
Value fnDevOutPict(Args& a) {
    devOut(termfmt::transform(a[0], argStr(a, 1)), argStr(a, 2));
    return {};
}
Value fnRow(Args&) { return Value::num(row()); }
Value fnCol(Args&) { return Value::num(col()); }
Value fnMaxRow(Args&) { return Value::num(maxRow()); }
Value fnMaxCol(Args&) { return Value::num(maxCol()); }
Value fnDispOut(Args& a) {
    dispOut(termfmt::displayText(a[0], false), argStr(a, 1));
    return {};
}
Value fnDispBox(Args& a) {
    // Defaults cover the whole screen; a string fifth argument is a frame text, anything else a
    // frame number defaulting to 1.
    int t = argInt(a, 0, 0), l = argInt(a, 1, 0), b = argInt(a, 2, maxRow()), r = argInt(a, 3, maxCol());
    if (a[4].isStr())
        dispBox(t, l, b, r, std::string_view(a[4].s()), argStr(a, 5));
    else
        dispBox(t, l, b, r, argInt(a, 4, 1), argStr(a, 5));
    return {};
}
Value fnScroll(Args& a) {
    // With every argument left out this blanks the whole screen, since a zero shift clears.
    scroll(argInt(a, 0, 0), argInt(a, 1, 0), argInt(a, 2, maxRow()), argInt(a, 3, maxCol()), argInt(a, 4, 0),
           argInt(a, 5, 0));
    return {};
}
Value fnSaveScreen(Args& a) {
    return Value::str(saveScreen(argInt(a, 0, 0), argInt(a, 1, 0), argInt(a, 2, maxRow()), argInt(a, 3, maxCol())));
}
Value fnRestScreen(Args& a) {
    // A saved value that is not a string restores nothing.
    restScreen(argInt(a, 0, 0), argInt(a, 1, 0), argInt(a, 2, maxRow()), argInt(a, 3, maxCol()), argStr(a, 4));
    return {};
}
// Left out, the shape is -1, which only reads the current setting.
Value fnSetCursor(Args& a) { return Value::num(setCursor(argInt(a, 0, -1))); }
Value fnDispBegin(Args&) {
    dispBegin();
    return {};
}
Value fnDispEnd(Args&) {
    dispEnd();
    return {};
}
Value fnDispCount(Args&) { return Value::num(dispCount()); }

Value fnInkey(Args& a) {
    // A missing or negative wait becomes kNoWait; zero and positive waits pass through.
    double t = a[0].isNum() ? a[0].n() : kNoWait;
    if (a[0].isNum() && t < 0) t = kNoWait;
    return Value::num(inkey(t, argInt(a, 1, 0)));
}
Value fnLastKey(Args&) { return Value::num(lastKey()); }
Value fnNextKey(Args& a) { return Value::num(nextKey(argInt(a, 0, 0))); }
Value fnKeyboard(Args& a) {
    // A string is stuffed as keys; any other argument clears the typeahead.
    if (a[0].isStr())
        keyboard(a[0].s());
    else
        clearTypeahead();
    return {};
}
Value fnMRow(Args&) { return Value::num(mRow()); }
Value fnMCol(Args&) { return Value::num(mCol()); }
Value fnSetKey(Args& a) {
    int key = argInt(a, 0, 0);
    // With one argument the current binding is returned; with two it is set.
    if (a.count() < 2) return getKey(key);
    return setKey(key, a[1], calledFromStoredText());
}
// A logical argument is passed as 0 or 1, anything else as -1.
Value fnReadExit(Args& a) { return Value::logic(readExit(a[0].isLogic() ? int(a[0].l()) : -1)); }
Value fnReadInsert(Args& a) { return Value::logic(readInsert(a[0].isLogic() ? int(a[0].l()) : -1)); }
Value fnUpdated(Args&) { return Value::logic(updated()); }
Value fnReadVar(Args&) { return Value::str(readVar()); }
Value fnReadKill(Args&) {
    readKill();
    return {};
}
Value fnTone(Args&) {
    // Arguments are ignored; only the bell is rung.
    bell();
    return {};
}

}  // namespace

void registerTermFunctions() {
    registerProc("SETCOLOR", fnSetColor);
    registerProc("SETPOS", fnSetPos);
    registerProc("DEVPOS", fnDevPos);
    registerProc("DEVOUT", fnDevOut);
    registerProc("DEVOUTPICT", fnDevOutPict);
    registerProc("ROW", fnRow);
    registerProc("COL", fnCol);
    registerProc("MAXROW", fnMaxRow);
    registerProc("MAXCOL", fnMaxCol);
    registerProc("DISPOUT", fnDispOut);
    registerProc("DISPBOX", fnDispBox);
    registerProc("SCROLL", fnScroll);
    registerProc("SAVESCREEN", fnSaveScreen);
    registerProc("RESTSCREEN", fnRestScreen);
    registerProc("SETCURSOR", fnSetCursor);
    registerProc("DISPBEGIN", fnDispBegin);
    registerProc("DISPEND", fnDispEnd);
    registerProc("DISPCOUNT", fnDispCount);
    registerProc("INKEY", fnInkey);
    registerProc("LASTKEY", fnLastKey);
    registerProc("NEXTKEY", fnNextKey);
    registerProc("__KEYBOARD", fnKeyboard);
    registerProc("MROW", fnMRow);
    registerProc("MCOL", fnMCol);
    registerProc("SETKEY", fnSetKey);
    registerProc("READEXIT", fnReadExit);
    registerProc("READINSERT", fnReadInsert);
    registerProc("UPDATED", fnUpdated);
    registerProc("READVAR", fnReadVar);
    registerProc("READKILL", fnReadKill);
    registerProc("TONE", fnTone);
}

}  // namespace xb
