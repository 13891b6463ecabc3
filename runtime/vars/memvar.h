// Memvars: public variables and private frames, looked up by upper-case name.
// A name shows its most recent private (the newest frame that declared it), else its public.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace xb {

struct MemvarSymbol;

// A handle to a variable name, resolved once (e.g. `static xb::Var MVL{"MVL"};`). It always shows
// the slot that is visible now, so a private that shadows the public is seen while it lives.
class Var {
public:
    explicit Var(std::string_view name);
    bool exists() const;  // is any slot (public or private) visible?
    Value& ref() const;   // the visible slot; raises EG_NOVAR when none exists
    const Value& get() const { return ref(); }
    void set(Value v) const;        // assigns; creates a private of the current frame when none
    void setPublic(Value v) const;  // assigns; declares the public first when none is visible
    const std::string& name() const;
    // Conveniences for C++ code; like ref(), they raise EG_NOVAR when no slot is visible.
    const std::string& str() const { return ref().s(); }
    double num() const { return ref().n(); }
    bool logic() const { return ref().l(); }
    // The same without the error, for a variable that may not be made yet: NIL, "", 0 and .F.
    // when none is visible (and "" or 0 when the value is of another type).
    const Value& value() const;
    const std::string& text() const { return value().s(); }
    double number() const { return value().n(); }
    bool isTrue() const { return value().l(); }

private:
    MemvarSymbol* sym_;
};

// PUBLIC name: creates the public (initial value .F. as in the xBase runtime unless given);
// an existing public keeps its value.
void declarePublic(std::string_view name, Value init = Value::logic(false));
// PRIVATE name: a new slot in the current procedure's frame, hiding any older one until the frame
// returns. Initial value NIL unless given.
void declarePrivate(std::string_view name, Value init = Value());
// The visible slot of name, or nullptr.
Value* findMemvar(std::string_view name);
// Writes the visible slot of name, or makes a public of it when none is visible (a report
// variable that no routine made yet).
void setPublic(std::string_view name, Value v);
// Assignment by a name known only at run time: an existing visible slot is written, else a
// private of the current frame is created (the xBase rule for assignment to an undeclared name).
Value& assignMemvar(std::string_view name, Value v);
// Reads a variable by a name known only at run time; raises EG_NOVAR (BASE/1003) when none is
// visible, giving NIL when the error block takes the default.
Value getMemvar(std::string_view name);
bool memvarExists(std::string_view name);
// The names that Var handles were made for so far, sorted.
std::vector<std::string> memvarHandleNames();
// Releases every public and private (used between tests and at program end).
void clearMemvars();

}  // namespace xb
