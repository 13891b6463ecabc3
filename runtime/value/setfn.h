// SET(n [, value]) on the runtime's settings, and the century switch.
#pragma once

#include "runtime/value/settings.h"
#include "runtime/value/value.h"

namespace xb {

// SET(n): the current value of setting n as a Value (logical, number or text); NIL for an
// unknown number.
Value setGet(int id);
// SET(n, value): stores the value and returns the old one. A logical setting also takes "ON" and
// "OFF"; a value of the wrong type leaves the setting as it was. extra is SET's third argument
// (the additive flag of the file settings), passed on to the listeners.
Value setPut(int id, const Value& value, const Value& extra = Value());

// Whether setting id chooses where files are looked for or made (SET PATH, SET DEFAULT) or where
// output goes (SET ALTERNATE, EXTRA, PRINTER and their files, SET DEVICE): settings that stored
// text may read but never change.
bool setChoosesFiles(int id);

// SET CENTURY on or off; returns the old state. SET(_SET_DATEFORMAT, f) also sets the century
// switch from the number of year letters in f.
bool setCentury(bool on);

// Called after SET(n, value) has changed setting n (the output layer opens and closes the
// alternate and printer files this way). Listeners are kept for the life of the process.
using SetListener = void (*)(int id, const Value& extra);
void addSetListener(SetListener fn);

}  // namespace xb
