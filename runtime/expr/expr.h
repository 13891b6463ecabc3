// The expression engine: compiles xBase expression text once (cached by text) and evaluates it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "runtime/value/value.h"

namespace xb {

struct ExprNode;  // the compiled form, private to the engine

// A compiled expression; cheap to copy. An invalid (default) Expr evaluates to NIL.
class Expr {
public:
    Expr() = default;
    bool valid() const { return bool(root_); }
    const std::string& text() const;
    Value eval() const;
    // For filters: evaluates and takes a logical (a non-logical result counts as false).
    bool test() const { return eval().l(); }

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
// compile(text).eval(), the form of `&(text)`.
Value evalText(std::string_view text);
// TYPE(text): "U" undefined, "UE" a syntax error, "UI" an error in evaluation, else the type letter.
std::string typeOfText(std::string_view text);
// Wraps a compiled block text such as "{|a| a+1}" as a Value of type B.
Value compileBlock(std::string_view text);

}  // namespace xb
