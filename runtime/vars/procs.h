// Procedures by name: the registry that menu rows, stored expressions, hot keys and print formats
// call through, the argument slots, and the call stack of PROCNAME()/PROCLINE().
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/value/value.h"

namespace xb {

// The arguments of one call. Each slot is either the caller's own variable (passed by reference:
// writing it writes the caller's variable) or a copy. Reading past the passed count gives NIL;
// writing past it writes a scratch slot.
class Args {
public:
    Args() = default;
    Args(Value** slots, size_t count) : slots_(slots), n_(count) {}
    size_t count() const { return n_; }  // PCOUNT()
    // Slot i itself: a by-reference slot is written through this.
    Value& operator[](size_t i) { return i < n_ && slots_[i] ? *slots_[i] : scratch_; }
    const Value& operator[](size_t i) const { return i < n_ && slots_[i] ? *slots_[i] : nil_; }
    bool has(size_t i) const { return i < n_ && slots_[i] && !slots_[i]->isNil(); }

    // Typed reads of slot i: its value when the slot holds that type, else dflt (so an argument
    // not passed, or of another type, reads as the default). Text comes back as stored, untrimmed.
    std::string text(size_t i, std::string_view dflt = {}) const {
        const Value& v = (*this)[i];
        return v.isStr() ? v.s() : std::string(dflt);
    }
    double num(size_t i, double dflt = 0) const {
        const Value& v = (*this)[i];
        return v.isNum() ? v.n() : dflt;
    }
    // A number as an int (truncated toward zero).
    int integer(size_t i, int dflt = 0) const {
        const Value& v = (*this)[i];
        return v.isNum() ? int(v.n()) : dflt;
    }
    bool logic(size_t i, bool dflt = false) const {
        const Value& v = (*this)[i];
        return v.isLogic() ? v.l() : dflt;
    }

private:
    Value** slots_ = nullptr;
    size_t n_ = 0;
    Value scratch_;
    Value nil_;
};

// Builds an Args from values held by the caller (all by value unless the caller passes pointers
// to its own variables).
class ArgList {
public:
    ArgList() = default;
    ArgList(std::initializer_list<Value> vals);
    void add(Value v);         // by value
    void addRef(Value& slot);  // by reference
    Args args();
    std::vector<Value>& values() { return vals_; }

private:
    std::vector<Value> vals_;
    std::vector<Value*> ptrs_;
    std::vector<int> refIndex_;  // -1 by value, else index into refs_
    std::vector<Value*> refs_;
};

using ProcFn = Value (*)(Args& args);

// Flags of a registered procedure.
enum ProcFlags : unsigned {
    PROC_NONE = 0,
    // Runs programs or writes, renames or erases files: callable from C++ only, never from text
    // that the expression engine compiles (stored filters, formulas, formats, macros).
    PROC_NOT_FROM_TEXT = 1,
};

// One registry row. Rows live for the whole run (a name's row is kept when its function is
// replaced), so the expression engine resolves a call's row once at compile time.
struct ProcEntry {
    std::string name;     // upper case
    ProcFn fn = nullptr;  // nullptr: the name is not (yet) registered
    unsigned flags = PROC_NONE;
};

// Registers fn under name (upper-cased). Registering a name again replaces the function.
void registerProc(std::string_view name, ProcFn fn);
void registerProc(std::string_view name, ProcFn fn, unsigned flags);

// One row of a file's procedure table: the name, the adapter that reads its argument slots, and
// its flags. Each file of the system ends with the table of the procedures it defines.
struct ProcDef {
    std::string_view name;
    ProcFn fn = nullptr;
    unsigned flags = PROC_NONE;
};
using ProcTable = std::span<const ProcDef>;
// The adapter of a C++ function whose parameters are read from the slots in order, each through
// the accessor of its type with the accessor's default (bool: logic, int: integer, double: num,
// text: text), and whose result comes back as a value (void: NIL). By-reference slots and other
// defaults need a hand-written adapter.
template <auto F>
Value adapt(Args& a);

namespace detail {

template <class P>
auto readSlot(const Args& a, size_t i) {
    using T = std::remove_cvref_t<P>;
    if constexpr (std::is_same_v<T, bool>)
        return a.logic(i);
    else if constexpr (std::is_same_v<T, int>)
        return a.integer(i);
    else if constexpr (std::is_same_v<T, double>)
        return a.num(i);
    else {
        static_assert(std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>,
                      "adapt reads bool, int, double and text parameters");
        return a.text(i);
    }
}

template <class R>
Value result(R r) {
    if constexpr (std::is_same_v<R, bool>)
        return Value::logic(r);
    else if constexpr (std::is_arithmetic_v<R>)
        return Value::num(r);
    else
        return Value::str(std::move(r));
}

template <auto F, class R, class... Ps, size_t... I>
Value call(Args& a, R (*)(Ps...), std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
        F(readSlot<Ps>(a, I)...);
        return {};
    } else {
        return result(F(readSlot<Ps>(a, I)...));
    }
}

template <auto F, class R, class... Ps>
Value call(Args& a, R (*fn)(Ps...)) {
    return call<F>(a, fn, std::index_sequence_for<Ps...>{});
}

}  // namespace detail

template <auto F>
Value adapt(Args& a) {
    return detail::call<F>(a, F);
}
// Registers every row of a table (registerProc for each).
void registerProcs(ProcTable table);
// The row of name, created empty when the name is not registered.
ProcEntry* procEntry(std::string_view name);
// callProc through a row resolved earlier. fromStoredText marks the call as made by stored text
// (the expression engine's calls, which have passed its checks): see calledFromStoredText().
Value callEntry(ProcEntry* entry, Args& args, bool fromStoredText = false);
// The function registered under name (any case), or nullptr.
ProcFn findProc(std::string_view name);
// Calls a procedure by name with a frame on the call stack; an unknown name raises
// EG_NOFUNC ("Undefined function") through the error system.
Value callProc(std::string_view name, Args& args);
Value callProc(std::string_view name, ArgList args = {});
// Every registered name, sorted (for tools and checks).
std::vector<std::string> procNames();

// The call stack. A ProcFrame is pushed for the life of one procedure call; privates declared while
// it is the top frame are released when it is destroyed.
class ProcFrame {
public:
    explicit ProcFrame(std::string_view name);
    ~ProcFrame();
    ProcFrame(const ProcFrame&) = delete;
    ProcFrame& operator=(const ProcFrame&) = delete;
};
// Sets the line number of the top frame (for PROCLINE and the error report).
void setProcLine(int line);
// PROCNAME(n) / PROCLINE(n): n = 0 the current procedure, 1 its caller; "" / 0 beyond the stack.
std::string procName(int level = 0);
int procLine(int level = 0);
int callDepth();
// The number of arguments passed to the procedure at the given level (PCOUNT()).
int procArgCount(int level = 0);
// Whether the running procedure was called by stored text (a compiled expression, or a key
// binding that stored text made). What it does directly acts for stored text (its paths stay in
// the data tree, see paths.h); a procedure it calls by name runs as the program's own.
bool calledFromStoredText();

}  // namespace xb
