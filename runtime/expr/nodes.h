// The node kinds of compiled expressions (private to the engine).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/expr/expr_internal.h"
#include "runtime/value/ops.h"
#include "runtime/vars/memvar_internal.h"
#include "runtime/vars/procs.h"

namespace xb {

using NodeP = std::unique_ptr<ExprNode>;

extern const Value kExprTrue;
extern const Value kExprFalse;
extern const Value kExprNil;

// Counts the nesting of block calls and macro evaluations.
struct DepthGuard {
    DepthGuard();
    ~DepthGuard();
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

const Value& exprArgError(int subCode, const char* op, std::vector<Value> args, Value& tmp);
bool condOperand(const ExprNode& n, int subCode, const char* op);

struct ConstNode : ExprNode {
    Value v;
    explicit ConstNode(Value x) : v(std::move(x)) { logical = v.isLogic(); }
    const Value& eval(Value&) const override { return v; }
    bool cond() const override { return v.l(); }
};

struct MemvarNode : ExprNode {
    MemvarSymbol* sym;
    explicit MemvarNode(MemvarSymbol* s) : sym(s) {}
    const Value& eval(Value& tmp) const override;
    bool isLvalue() const override { return true; }
    void store(const Value& v) const override;
    Value* slot() const override;
};

struct ParamNode : ExprNode {
    int depth, index;
    ParamNode(int d, int i) : depth(d), index(i) {}
    const Value& eval(Value& tmp) const override;
    bool isLvalue() const override { return true; }
    void store(const Value& v) const override;
    Value* slot() const override;
};

// Field position of a name, kept between evaluations while the area's layout is unchanged.
struct FieldCache {
    int index(AreaHook* h, int area, const std::string& name) const;
    mutable const AreaHook* hook_ = nullptr;
    mutable int area_ = -1;
    mutable uint64_t stamp_ = 0;
    mutable int idx_ = -1;
};

// A bare name: a field of the current area first, then a memvar.
struct BareNameNode : ExprNode {
    MemvarSymbol* sym;
    FieldCache cache;
    explicit BareNameNode(MemvarSymbol* s) : sym(s) {}
    const Value& eval(Value& tmp) const override;
    bool isLvalue() const override { return true; }
    void store(const Value& v) const override;
    Value* slot() const override;
};

// FIELD->name, alias->name, (expr)->name.
struct FieldNode : ExprNode {
    enum Kind { Current, Named, ByNode } kind = Current;
    std::string alias;  // Named
    NodeP aliasNode;    // ByNode: a number (area) or a text (alias)
    std::string name;
    bool script = false;  // the operator's own script writes as C++ code does
    FieldCache cache;
    int area(Value& tmp, bool* failed) const;
    const Value& eval(Value& tmp) const override;
    bool isLvalue() const override { return true; }
    void store(const Value& v) const override;
};

// alias->(expr): evaluates expr with the alias's area selected.
struct AliasExprNode : ExprNode {
    std::unique_ptr<FieldNode> alias;  // only its area part is used
    NodeP inner;
    const Value& eval(Value& tmp) const override;
};

// &name, &name., pre&name.post, &(expr): the text is compiled (cached) and evaluated.
struct MacroNode : ExprNode {
    struct Part {
        std::string literal;
        NodeP var;  // the variable whose text is put in; null for a literal part
    };
    std::vector<Part> parts;
    NodeP exprNode;       // &(expr)
    bool asText = false;  // as an alias (&name->field) the text itself is the value
    MacroNode() { pure = false; }
    bool text(std::string& out) const;
    Expr expand(bool* ok) const;
    const Value& eval(Value& tmp) const override;
    bool isLvalue() const override { return true; }
    void store(const Value& v) const override;
};

enum class ArithOp { Add, Sub, Mul, Div, Mod, Pow };
Value applyArith(ArithOp op, const Value& l, const Value& r);

struct BinaryNode : ExprNode {
    NodeP left, right;
    BinaryNode(NodeP l, NodeP r) : left(std::move(l)), right(std::move(r)) { pure = left->pure && right->pure; }
};

struct ArithNode : BinaryNode {
    ArithOp op;
    ArithNode(ArithOp o, NodeP l, NodeP r) : BinaryNode(std::move(l), std::move(r)), op(o) {}
    const Value& eval(Value& tmp) const override;
};

struct CompareNode : BinaryNode {
    CmpOp op;
    CompareNode(CmpOp o, NodeP l, NodeP r) : BinaryNode(std::move(l), std::move(r)), op(o) { logical = true; }
    const Value& eval(Value& tmp) const override;
    bool cond() const override;
};

struct ContainsNode : BinaryNode {
    ContainsNode(NodeP l, NodeP r) : BinaryNode(std::move(l), std::move(r)) { logical = true; }
    const Value& eval(Value& tmp) const override;
    bool cond() const override;
};

struct AndNode : BinaryNode {
    AndNode(NodeP l, NodeP r) : BinaryNode(std::move(l), std::move(r)) { logical = true; }
    const Value& eval(Value& tmp) const override;
    bool cond() const override;
};

struct OrNode : BinaryNode {
    OrNode(NodeP l, NodeP r) : BinaryNode(std::move(l), std::move(r)) { logical = true; }
    const Value& eval(Value& tmp) const override;
    bool cond() const override;
};

struct UnaryNode : ExprNode {
    NodeP operand;
    explicit UnaryNode(NodeP o) : operand(std::move(o)) { pure = operand->pure; }
};

struct NegNode : UnaryNode {
    using UnaryNode::UnaryNode;
    const Value& eval(Value& tmp) const override;
};

struct PlusNode : UnaryNode {
    using UnaryNode::UnaryNode;
    const Value& eval(Value& tmp) const override;
};

struct NotNode : UnaryNode {
    explicit NotNode(NodeP o) : UnaryNode(std::move(o)) { logical = true; }
    const Value& eval(Value& tmp) const override;
    bool cond() const override;
};

struct IifNode : ExprNode {
    NodeP test, yes, no;
    IifNode(NodeP t, NodeP y, NodeP n) : test(std::move(t)), yes(std::move(y)), no(std::move(n)) {
        pure = test->pure && yes->pure && no->pure;
        logical = yes->logical && no->logical;
    }
    const Value& eval(Value& tmp) const override;
    bool cond() const override;
};

// (e1, e2, e3): the value of the last.
struct ListNode : ExprNode {
    std::vector<NodeP> items;
    explicit ListNode(std::vector<NodeP> v) : items(std::move(v)) {
        for (auto& i : items) pure = pure && i->pure;
        logical = items.back()->logical;
    }
    const Value& eval(Value& tmp) const override;
};

struct ArrayLitNode : ExprNode {
    std::vector<NodeP> items;  // null: an empty element (NIL)
    explicit ArrayLitNode(std::vector<NodeP> v) : items(std::move(v)) {
        for (auto& i : items) pure = pure && (!i || i->pure);
    }
    const Value& eval(Value& tmp) const override;
};

struct IndexNode : ExprNode {
    NodeP base;
    std::vector<NodeP> index;
    IndexNode(NodeP b, std::vector<NodeP> ix) : base(std::move(b)), index(std::move(ix)) {
        pure = base->pure;
        for (auto& i : index) pure = pure && i->pure;
    }
    Value* element(Value& holder, Value& tmp, size_t upto, bool assign) const;
    const Value& eval(Value& tmp) const override;
    bool isLvalue() const override { return true; }
    void store(const Value& v) const override;
};

struct AssignNode : ExprNode {
    NodeP target, value;
    bool compound = false;
    ArithOp op = ArithOp::Add;
    AssignNode(NodeP t, NodeP v) : target(std::move(t)), value(std::move(v)) { pure = false; }
    const Value& eval(Value& tmp) const override;
};

struct IncDecNode : ExprNode {
    NodeP target;
    bool increment, prefix;
    IncDecNode(NodeP t, bool inc, bool pre) : target(std::move(t)), increment(inc), prefix(pre) { pure = false; }
    const Value& eval(Value& tmp) const override;
};

// The one gate of every call that stored text makes (compiled calls, calls through a macro name,
// key bindings that stored text made): refuses names denied to text and SET() of the settings
// that choose files, then calls with the frame marked as stored text's. tmp as in ExprNode::eval.
const Value& callFromText(ProcEntry* entry, bool denied, Args& args, Value& tmp);

struct CallNode : ExprNode {
    ProcEntry* entry;  // null when a macro names the function
    bool denied;
    std::unique_ptr<MacroNode> nameMacro;
    std::vector<NodeP> args;  // null: an argument left out
    std::vector<bool> byRef;
    bool script = false;  // compiled from an operator's own script: the stored-text rules do not apply
    CallNode(ProcEntry* e, bool d) : entry(e), denied(d) { pure = false; }
    const Value& eval(Value& tmp) const override;
};

struct BlockBody {
    size_t params = 0;
    bool heapFrame = false;  // an inner block refers to these parameters
    std::vector<NodeP> exprs;
    std::string text;
};

class BlockValue : public CodeBlock {
public:
    BlockValue(std::shared_ptr<const BlockBody> b, std::shared_ptr<HeapBlockEnv> c)
        : body(std::move(b)), captured(std::move(c)) {}
    Value call(std::span<Value> args) override;
    std::string text() const override;

private:
    std::shared_ptr<const BlockBody> body;
    std::shared_ptr<HeapBlockEnv> captured;
};

struct BlockDefNode : ExprNode {
    std::shared_ptr<const BlockBody> body;
    bool refsOuter = false;  // refers to parameters of an enclosing block
    mutable Value cached;    // the block value when it captures nothing
    const Value& eval(Value& tmp) const override;
};

}  // namespace xb
