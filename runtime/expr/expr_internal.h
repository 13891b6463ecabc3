// Inside the expression engine: the compiled node, the block frames, and the parser's entry.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "runtime/expr/area_hook.h"
#include "runtime/expr/expr.h"

namespace xb {

// One node of a compiled expression. eval() returns either tmp (filled) or a reference to a value
// that lives elsewhere (a constant, a variable's slot) and stays valid until the next evaluation
// step that may have side effects, so reading a variable copies nothing.
struct ExprNode {
    virtual ~ExprNode() = default;
    virtual const Value& eval(Value& tmp) const = 0;
    // The value as a filter reads it: a logical, anything else counts as false.
    virtual bool cond() const;
    // Assignable nodes (variables, fields, array elements, macros).
    virtual bool isLvalue() const { return false; }
    virtual void store(const Value& v) const;
    // The slot of a variable, for passing by reference; nullptr when the node has none.
    virtual Value* slot() const { return nullptr; }

    bool pure = true;      // evaluating it changes nothing (no calls, assignments or macros)
    bool logical = false;  // always yields a logical (comparisons, .AND., .OR., .NOT., .T.)
};

// The parameters of the running code block. Frames of blocks whose parameters an inner block
// refers to live on the heap, so the inner block keeps them after the outer one returns.
struct BlockEnv {
    Value* slots = nullptr;
    const BlockEnv* outer = nullptr;
};
struct HeapBlockEnv {
    std::unique_ptr<Value[]> store;
    BlockEnv env;
    std::shared_ptr<HeapBlockEnv> keepOuter;
};

namespace detail {
extern AreaHook* g_areaHook;
extern const BlockEnv* g_env;
extern std::shared_ptr<HeapBlockEnv> g_envHeap;

// Parses text into a tree; throws SyntaxError on bad text.
struct SyntaxError {
    std::string message;
};
// script: the text is an operator's own script line, whose calls keep none of the stored-text
// rules; such a tree is never put in the cache that stored text is compiled through.
std::shared_ptr<const ExprNode> parse(std::string_view text, bool script = false);
// Compiles a line of an operator's own script (every function callable), bypassing the cache;
// bad text raises EG_SYNTAX as compile() does.
Expr compileScript(std::string_view text);
// True when a procedure of that name may not be called from compiled text.
bool deniedFromText(std::string_view upperName);
// Keeps the installation secret out of stored text's reach; done before any text is compiled.
void hideTheSecret();
}  // namespace detail

struct ExprAccess {
    static Expr make(std::shared_ptr<const ExprNode> root, std::shared_ptr<const std::string> text) {
        Expr e;
        e.root_ = std::move(root);
        e.text_ = std::move(text);
        return e;
    }
    static const ExprNode* root(const Expr& e) { return e.root_.get(); }
};

}  // namespace xb
