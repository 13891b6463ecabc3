// The expression engine: compiles xBase expression text once (cached by text) and evaluates it.
//
// The language: texts "..", '..', [..]; numbers that keep their decimals; .T. .F. .Y. .N. NIL;
// arrays {..} and blocks {|a, b| e1, e2}; a bare name is a field of the current area, else a
// memvar (assignment to a bare name always writes the memvar); M->, MEMVAR->, FIELD->, alias->,
// (n)->, alias->(expr); operators + - * / % ** ^ = == != <> # < > <= >= $ .AND. .OR. .NOT. !
// := += -= *= /= %= ^= ++ -- a[i, j] and (e1, e2); IIF/IF; calls by name through the procedure
// registry (@name passes by reference); macros &name, &name., pre&name.post, &(expr), &name(..).
// Errors go through the error block with the xBase runtime's codes; those of operators, names
// and syntax may be substituted but never retried, so the handler's "retry" makes the failed
// value .T. (and its "default" .F.), while a missing function may be retried once registered.
// Functions that run programs or write, rename or erase files cannot be called from text, nor
// SET() of the settings that choose files (SET PATH, SET DEFAULT, and where output goes).
#pragma once

#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "runtime/value/value.h"

namespace xb {

struct ExprNode;  // the compiled form, private to the engine
class Args;       // runtime/vars/procs.h

// A compiled expression; cheap to copy. An invalid (default) Expr evaluates to NIL.
class Expr {
public:
    Expr() = default;
    bool valid() const { return bool(root_); }
    const std::string& text() const;
    Value eval() const;
    // For filters: evaluates and takes a logical (a non-logical result counts as false).
    bool test() const;

private:
    friend struct ExprAccess;
    std::shared_ptr<const ExprNode> root_;
    std::shared_ptr<const std::string> text_;
};

// Compiles text (cached by text). Bad text raises EG_SYNTAX through the error system; when the
// error block takes the default, the result is an invalid Expr.
Expr compile(std::string_view text);
// Compiles without raising: on bad text returns an invalid Expr and sets *error to a description.
Expr tryCompile(std::string_view text, std::string* error = nullptr);
// Compiles without looking in or filling the cache (for one-off texts and measurements); on bad
// text returns an invalid Expr and sets *error.
Expr compileUncached(std::string_view text, std::string* error = nullptr);
// compile(text).eval(), the form of `&(text)`.
Value evalText(std::string_view text);
// TYPE(text): "U" undefined (a name or function that is not there), "UE" a syntax error or an
// error in evaluation, else the type letter.
std::string typeOfText(std::string_view text);
// Wraps a compiled block text such as "{|a| a+1}" as a Value of type B. Text that is not a block
// ("x + 1") is taken as the body of a block without parameters.
Value compileBlock(std::string_view text);
// A block with the given parameters around body, e.g. a stored formula over i_0..i_7:
// compileBlock(formula, {"i_0", "i_1", "i_2", "i_3", "i_4", "i_5", "i_6", "i_7"}).
Value compileBlock(std::string_view body, std::initializer_list<std::string_view> params);

// Calls a block (EVAL()): parameters bound to args, missing ones NIL. Anything but a block raises
// EG_NOMETHOD (BASE/1004) and yields the error block's substitute.
Value evalBlock(const Value& block, std::span<Value> args);
Value evalBlock(const Value& block, std::initializer_list<Value> args = {});

// Calls a procedure by name under the rules of stored text, as a compiled call to it would (for
// names that stored text handed over, such as a key binding it made): a name denied to text, or
// SET() of a setting that chooses files, raise EG_NOFUNC and yield the error block's answer.
Value callNameFromText(std::string_view name, Args& args);

// Whether stored text may call the procedure of that name (any case): it is registered and is none
// of the functions denied to text (those that write, run programs or redirect output).
bool textMayCall(std::string_view name);

}  // namespace xb
