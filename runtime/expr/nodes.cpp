// The nodes of compiled expressions and how each one evaluates.
#include "runtime/expr/nodes.h"

#include <pthread.h>

#include <cmath>

#include "runtime/err/error.h"
#include "runtime/sys/paths.h"
#include "runtime/value/ops.h"
#include "runtime/value/setfn.h"
#include "runtime/value/settings.h"
#include "runtime/vars/memvar.h"

namespace xb {

namespace detail {
// Names reach the fields of open tables through this hook. While it is null, bare names read only
// memvars, and textMayWriteArea allows every write.
AreaHook* g_areaHook = nullptr;
// The parameter frame of the block now running, or null outside any block. EnvScope sets it for
// each BlockValue::call and puts it back afterwards. ParamNode walks outer links from it.
const BlockEnv* g_env = nullptr;
// The owner of the running block's frame when that frame lives on the heap. BlockDefNode captures
// it, so an inner block keeps the frame alive after the block that made it returns.
std::shared_ptr<HeapBlockEnv> g_envHeap;
}  // namespace detail

using detail::g_areaHook;

// Logical nodes return these shared constants by reference, so a comparison or .AND. fills no
// temporary.
const Value kExprTrue = Value::logic(true);
const Value kExprFalse = Value::logic(false);
const Value kExprNil;

// This default is for nodes not marked logical. It evaluates into a local temporary and takes the
// l() of the result.
bool ExprNode::cond() const {
    Value t;
    return eval(t).l();
}

// Assigning to a node that cannot take a value raises the compile-time syntax error BASE/1449 with
// ":=" as the operation. The error block's answer is not used.
void ExprNode::store(const Value&) const {
    Error e;
    e.genCode = EG_SYNTAX;
    e.subCode = 1449;
    e.description = "Syntax error";
    e.operation = ":=";
    e.canDefault = true;
    raise(e);
}

// Raises an error of an operation and gives the value the operation yields instead: the error
// block's substitute, NIL on a default.
static const Value& exprFail(Error& e, Value& tmp) {
    // Any answer other than a substitute leaves NIL. The result goes into tmp so the node can
    // return it as its own value.
    ErrorAnswer a = raise(e);
    tmp = a.kind == ErrorAnswer::Substitute ? std::move(a.value) : Value();
    return tmp;
}

namespace {

// The refusal of a call (or a field assignment) stored text may not make.
const Value& notAllowed(const std::string& name, Value& tmp) {
    // EG_NOFUNC allows a default, so a handler that takes the default leaves the refused call's
    // value NIL and evaluation continues.
    Error e;
    e.genCode = EG_NOFUNC;
    e.subCode = 1001;
    e.description = "Function not allowed in an expression";
    e.operation = name;
    e.canDefault = true;
    return exprFail(e, tmp);
}

// Whether stored text may write the table of an area: only a table of the node's own work folder
// (an area that holds no file has nothing on disk to keep).
bool textMayWriteArea(int area) {
    // With no hook, or with area 0 or less, there is no table to protect. An area whose path is
    // empty holds no file. Any other table is judged by storedTextMayWrite.
    AreaHook* h = g_areaHook;
    if (!h || area <= 0) return true;
    const std::filesystem::path table = h->tablePath(area);
    return table.empty() || storedTextMayWrite(table);
}

}  // namespace

// This is the argument error of an operator. A substitute is allowed but a retry is not, so the
// handler's substitute becomes the operator's value. args is moved into the error.
const Value& exprArgError(int subCode, const char* op, std::vector<Value> args, Value& tmp) {
    Error e;
    e.genCode = EG_ARG;
    e.subCode = subCode;
    e.operation = op;
    e.args = std::move(args);
    e.canSubstitute = true;
    return exprFail(e, tmp);
}

// A logical operand of .AND. .OR. .NOT. or a condition; anything else raises EG_ARG.
bool condOperand(const ExprNode& n, int subCode, const char* op) {
    // A node marked logical skips the temporary by going through cond(). A non-logical operand
    // raises EG_ARG, and the substitute's logical then decides. For example, a substitute of .T.
    // for `1 .AND. x` makes the left side true.
    if (n.logical) return n.cond();
    Value t;
    const Value& v = n.eval(t);
    if (v.isLogic()) return v.l();
    Value s;
    return exprArgError(subCode, op, {v}, s).l();
}

// --- names ------------------------------------------------------------------------------------

static const Value& undefinedName(const std::string& name, Value& tmp) {
    // BASE/1003 names the variable. A substitute stands in for its value.
    Error e;
    e.genCode = EG_NOVAR;
    e.subCode = 1003;
    e.operation = name;
    e.canSubstitute = true;
    return exprFail(e, tmp);
}

// The visible memvar is the last slot on the symbol's stack, which is the innermost PRIVATE or
// PUBLIC. An empty stack means there is no such variable. The slot is returned by reference,
// without copying.
const Value& MemvarNode::eval(Value& tmp) const {
    if (!sym->slots.empty()) return *sym->slots.back();
    return undefinedName(sym->name, tmp);
}

// Writing to a name that has no memvar first declares a private of that name, then writes the
// innermost slot.
void MemvarNode::store(const Value& v) const {
    if (sym->slots.empty()) declarePrivate(sym->name);
    *sym->slots.back() = v;
}

// For @name this returns the variable's own slot, so the callee writes the caller's variable. When
// it returns nullptr, CallNode evaluates the name as an ordinary argument instead.
Value* MemvarNode::slot() const { return sym->slots.empty() ? nullptr : sym->slots.back().get(); }

// A block's parameters always exist in its frame (missing ones are NIL), so reading one never
// raises.
const Value& ParamNode::eval(Value&) const { return *slot(); }

// depth counts how many blocks outward the parameter was declared. For example, in {|a| {|b|
// a+b}}, a has depth 1 inside the inner block and is read through the inner frame's outer link.
Value* ParamNode::slot() const {
    const BlockEnv* e = detail::g_env;
    for (int d = depth; d > 0; --d) e = e->outer;
    return &e->slots[index];
}

void ParamNode::store(const Value& v) const { *slot() = v; }

// Remembers the field index for each node. It looks the index up again only when the area, that
// area's layout stamp or the hook changes, so a table reopened with another structure is resolved
// afresh. A negative index means there is no such field.
int FieldCache::index(AreaHook* h, int area, const std::string& name) const {
    uint64_t st = h->layoutStamp(area);
    if (area != area_ || st != stamp_ || h != hook_) {
        idx_ = h->fieldIndex(area, name);
        hook_ = h;
        area_ = area;
        stamp_ = st;
    }
    return idx_;
}

// A bare name is a field of the current area first. It falls back to the memvar only when there is
// no hook, no area is selected (0), or the area has no such field. Field values are copied into
// tmp.
const Value& BareNameNode::eval(Value& tmp) const {
    if (AreaHook* h = g_areaHook) {
        int area = h->currentArea();
        if (area > 0) {
            int idx = cache.index(h, area, sym->name);
            if (idx >= 0) {
                tmp = h->getField(area, idx);
                return tmp;
            }
        }
    }
    if (!sym->slots.empty()) return *sym->slots.back();
    return undefinedName(sym->name, tmp);
}

// Assignment to a bare name writes the memvar (fields are written through FIELD-> or an alias).
void BareNameNode::store(const Value& v) const {
    // Even when the name is also a field of the current area, the assignment goes to the memvar; a
    // private is created if none exists.
    if (sym->slots.empty()) declarePrivate(sym->name);
    *sym->slots.back() = v;
}

Value* BareNameNode::slot() const { return sym->slots.empty() ? nullptr : sym->slots.back().get(); }

// Finds the area for FIELD->, alias-> or (n)->. FIELD-> takes the selected area and a named alias
// is looked up. An expression may give a number, used as the area itself, or a text alias; any
// other type leaves 0.
int FieldNode::area(Value& tmp, bool* failed) const {
    AreaHook* h = g_areaHook;
    int a = 0;
    std::string shown = alias;
    if (kind == Current) {
        a = h ? h->currentArea() : 0;
    } else if (kind == Named) {
        a = h ? h->areaOf(alias) : 0;
    } else {
        Value t;
        const Value& v = aliasNode->eval(t);
        if (v.isNum()) {
            a = int(v.n());
            shown = std::to_string(a);
        } else if (v.isStr()) {
            shown = v.s();
            a = h ? h->areaOf(shown) : 0;
        }
    }
    // EG_NOVAR names the field for FIELD->, and EG_NOALIAS names the alias as shown (for example
    // "3" for (3)->). The substitute is left in tmp and *failed is set.
    if (a <= 0) {
        Error e;
        e.genCode = kind == Current ? EG_NOVAR : EG_NOALIAS;
        e.subCode = kind == Current ? 1003 : 1002;
        e.operation = kind == Current ? name : shown;
        e.canSubstitute = true;
        exprFail(e, tmp);
        *failed = true;
    }
    return a;
}

// When the area resolves but the field is missing, it raises EG_NOVAR like an unknown name. The
// field value is copied into tmp.
const Value& FieldNode::eval(Value& tmp) const {
    bool failed = false;
    int a = area(tmp, &failed);
    if (failed) return tmp;
    AreaHook* h = g_areaHook;
    int idx = cache.index(h, a, name);
    if (idx < 0) return undefinedName(name, tmp);
    tmp = h->getField(a, idx);
    return tmp;
}

// Every failure path drops the error block's answer, so a failed assignment stores nothing.
void FieldNode::store(const Value& v) const {
    Value tmp;
    bool failed = false;
    int a = area(tmp, &failed);
    if (failed) return;
    // FIELD->name := value is stored text's REPLACE: the same tables are refused as for FIELDPUT.
    if (!script && !textMayWriteArea(a)) {
        notAllowed("FIELD->" + name, tmp);
        return;
    }
    // The permission check comes before the field lookup, so a refused write raises only the
    // refusal.
    AreaHook* h = g_areaHook;
    int idx = cache.index(h, a, name);
    if (idx < 0) {
        undefinedName(name, tmp);
        return;
    }
    h->putField(a, idx, v);
}

namespace {
// Selects the previously current area again on leaving, also when the inner expression throws.
struct AreaRestore {
    AreaHook* h;
    int prev;
    ~AreaRestore() { h->selectArea(prev); }
};
}  // namespace

// For alias->(expr), the inner expression is evaluated with the alias's area selected. The result
// always ends in tmp before the destructor selects the old area back.
const Value& AliasExprNode::eval(Value& tmp) const {
    bool failed = false;
    int a = alias->area(tmp, &failed);
    if (failed) return tmp;
    AreaHook* h = g_areaHook;
    AreaRestore r{h, h->currentArea()};
    h->selectArea(a);
    const Value& v = inner->eval(tmp);
    if (&v != &tmp) tmp = v;
    return tmp;
}

// --- macros -----------------------------------------------------------------------------------

bool MacroNode::text(std::string& out) const {
    // For &(expr), the expression must give text. For &name., and for pre&name.post, the literal
    // parts are joined with the text of each variable part; for example, with "pre", x holding
    // "A", and "post", the result is "preApost". A non-text value raises BASE/1065 and text()
    // returns false.
    Value t;
    if (exprNode) {
        const Value& v = exprNode->eval(t);
        if (!v.isStr()) {
            Value s;
            exprArgError(1065, "&", {v}, s);
            return false;
        }
        out = v.s();
        return true;
    }
    out.clear();
    for (const Part& p : parts) {
        if (!p.var) {
            out += p.literal;
            continue;
        }
        Value pt;
        const Value& v = p.var->eval(pt);
        if (!v.isStr()) {
            Value s;
            exprArgError(1065, "&", {v}, s);
            return false;
        }
        out += v.s();
    }
    return true;
}

// The expanded text goes through compile(), so it shares the text cache and the stored-text rules.
// Bad expanded text raises EG_SYNTAX there.
Expr MacroNode::expand(bool* ok) const {
    std::string t;
    *ok = text(t);
    return *ok ? compile(t) : Expr();
}

// With asText set, the expanded text is itself the value. Otherwise DepthGuard counts the
// expansion, so a macro that expands to itself stops with EG_LIMIT. A failed expansion gives NIL.
const Value& MacroNode::eval(Value& tmp) const {
    if (asText) {
        std::string t;
        tmp = text(t) ? Value::str(std::move(t)) : Value();
        return tmp;
    }
    DepthGuard depth;
    bool ok = false;
    Expr e = expand(&ok);
    tmp = ok ? e.eval() : Value();
    return tmp;
}

// Stores through the root of the expanded expression. For example, &name := 5 with name holding
// "x" writes x, and a root that cannot be assigned raises as ExprNode::store does.
void MacroNode::store(const Value& v) const {
    bool ok = false;
    Expr e = expand(&ok);
    if (!ok || !e.valid()) return;
    ExprAccess::root(e)->store(v);
}

// --- operators --------------------------------------------------------------------------------

// Reads the left operand; when the right one may change it, keeps a copy.
#define KX_OPERANDS                    \
    Value lt;                          \
    const Value* lp = &left->eval(lt); \
    if (!right->pure && lp != &lt) {   \
        lt = *lp;                      \
        lp = &lt;                      \
    }                                  \
    Value rt;                          \
    const Value& r = right->eval(rt);  \
    const Value& l = *lp;

// Only dispatches; the value layer's add, sub and the rest apply the type rules.
Value applyArith(ArithOp op, const Value& l, const Value& r) {
    switch (op) {
    case ArithOp::Add:
        return add(l, r);
    case ArithOp::Sub:
        return sub(l, r);
    case ArithOp::Mul:
        return mul(l, r);
    case ArithOp::Div:
        return div(l, r);
    case ArithOp::Mod:
        return mod(l, r);
    case ArithOp::Pow:
        return power(l, r);
    }
    return Value();
}

// KX_OPERANDS copies the left value only when it is a reference and the right side is not pure.
// For example, x + (x := 2) adds the old x, not the slot as rewritten by the right side.
const Value& ArithNode::eval(Value& tmp) const {
    KX_OPERANDS
    tmp = applyArith(op, l, r);
    return tmp;
}

const Value& NegNode::eval(Value& tmp) const {
    Value t;
    const Value& v = operand->eval(t);
    tmp = negate(v);
    return tmp;
}

// Returns numbers and dates as they are. The operand is copied before raising because v may be tmp
// itself, which exprFail overwrites with the substitute.
const Value& PlusNode::eval(Value& tmp) const {
    const Value& v = operand->eval(tmp);
    if (v.isNum() || v.isDate()) return v;
    Value arg = v;
    return exprArgError(1080, "+", {arg}, tmp);
}

// NotNode, AndNode and OrNode compute through cond() and hand back a shared constant.
const Value& NotNode::eval(Value&) const { return cond() ? kExprTrue : kExprFalse; }
bool NotNode::cond() const { return !condOperand(*operand, 1077, ".NOT."); }

const Value& AndNode::eval(Value&) const { return cond() ? kExprTrue : kExprFalse; }
// Short-circuits: the right operand is not evaluated when the left is .F. Each non-logical operand
// raises BASE/1078.
bool AndNode::cond() const { return condOperand(*left, 1078, ".AND.") && condOperand(*right, 1078, ".AND."); }

const Value& OrNode::eval(Value&) const { return cond() ? kExprTrue : kExprFalse; }
bool OrNode::cond() const { return condOperand(*left, 1079, ".OR.") || condOperand(*right, 1079, ".OR."); }

// Dates, numbers and logicals of the same type give c as -1, 0 or 1, and op then picks the answer.
// Texts use the value layer's equal, exactEqual and compare. Mixed types are left to compareOp,
// and the logical of its result is used.
bool CompareNode::cond() const {
    KX_OPERANDS
    int c;
    Type tl = l.type(), tr = r.type();
    if (tl == Type::Date && tr == Type::Date) {
        c = l.j() < r.j() ? -1 : l.j() > r.j() ? 1 : 0;
    } else if (tl == Type::Num && tr == Type::Num) {
        c = l.n() < r.n() ? -1 : l.n() > r.n() ? 1 : 0;
    } else if (l.isStr() && r.isStr()) {
        // text follows SET EXACT and the right operand's length: the value layer's rules
        switch (op) {
        case CmpOp::Eq:
            return equal(l, r);
        case CmpOp::ExactEq:
            return exactEqual(l, r);
        case CmpOp::Ne:
            return !equal(l, r);
        default:
            c = compare(l, r);
        }
    } else if (tl == Type::Logic && tr == Type::Logic) {
        // .F. orders before .T., so .T. against .F. gives c = 1.
        c = int(l.l()) - int(r.l());
    } else {
        return compareOp(op, l, r).l();
    }
    switch (op) {
    case CmpOp::Eq:
    case CmpOp::ExactEq:
        return c == 0;
    case CmpOp::Ne:
        return c != 0;
    case CmpOp::Lt:
        return c < 0;
    case CmpOp::Le:
        return c <= 0;
    case CmpOp::Gt:
        return c > 0;
    case CmpOp::Ge:
        return c >= 0;
    }
    return false;
}

const Value& CompareNode::eval(Value&) const { return cond() ? kExprTrue : kExprFalse; }

// Both operands must be text; otherwise BASE/1109 is raised and the substitute's logical is used.
// For example, "b" $ "abc" is .T. and "" $ "abc" is .F.
bool ContainsNode::cond() const {
    KX_OPERANDS
    if (!l.isStr() || !r.isStr()) {
        Value s;
        return exprArgError(1109, "$", {l, r}, s).l();
    }
    // An empty left text is found nowhere, as in the xBase runtime.
    const std::string& a = l.s();
    return !a.empty() && r.s().find(a) != std::string::npos;
}

const Value& ContainsNode::eval(Value&) const { return cond() ? kExprTrue : kExprFalse; }

// Only the chosen branch is evaluated. A non-logical test raises BASE/1066.
const Value& IifNode::eval(Value& tmp) const {
    return condOperand(*test, 1066, "IIF") ? yes->eval(tmp) : no->eval(tmp);
}

bool IifNode::cond() const { return condOperand(*test, 1066, "IIF") ? yes->cond() : no->cond(); }

// The items before the last are evaluated only for their effects. The last one gives the value and
// may return a reference.
const Value& ListNode::eval(Value& tmp) const {
    for (size_t i = 0; i + 1 < items.size(); ++i) {
        Value t;
        items[i]->eval(t);
    }
    return items.back()->eval(tmp);
}

// A null item is an empty position, as in {1,,3}, and becomes NIL. Temporaries are moved into the
// array and referenced values are copied.
const Value& ArrayLitNode::eval(Value& tmp) const {
    std::vector<Value> v;
    v.reserve(items.size());
    for (const auto& it : items) {
        if (!it) {
            v.emplace_back();
            continue;
        }
        Value t;
        const Value& x = it->eval(t);
        v.push_back(&x == &t ? std::move(t) : x);
    }
    tmp = Value::array(std::move(v));
    return tmp;
}

// --- arrays -----------------------------------------------------------------------------------

// Walks base[i1, ..., ik] and returns the element, or nullptr after raising (tmp then holds
// the substitute). holder keeps the array alive.
Value* IndexNode::element(Value& holder, Value& tmp, size_t upto, bool assign) const {
    {
        // Keeps the base in holder, so the array being walked stays alive even when it came from a
        // temporary.
        Value t;
        const Value& b = base->eval(t);
        holder = &b == &t ? std::move(t) : b;
    }
    Value* cur = &holder;
    for (size_t k = 0; k < upto; ++k) {
        Value it;
        const Value& iv = index[k]->eval(it);
        // Each step needs an array and a numeric index; otherwise it raises BASE/1068 when reading
        // or 1069 when assigning. An index is valid when 1 <= d < size+1, so 2.7 in a 3-element
        // array takes element 2, while 0 or 4 raise EG_BOUND 1132 or 1133.
        if (!cur->isArray() || !iv.isNum()) {
            exprArgError(assign ? 1069 : 1068, assign ? "array assign" : "array access", {*cur, iv}, tmp);
            return nullptr;
        }
        auto& items = cur->a().items;
        double d = iv.n();
        if (d < 1 || d >= double(items.size()) + 1) {
            Error e;
            e.genCode = EG_BOUND;
            e.subCode = assign ? 1133 : 1132;
            e.operation = assign ? "array assign" : "array access";
            e.args = {*cur, iv};
            e.canSubstitute = true;
            exprFail(e, tmp);
            return nullptr;
        }
        // size_t(d) drops the fraction, so the index is truncated toward zero.
        cur = &items[size_t(d) - 1];
    }
    return cur;
}

const Value& IndexNode::eval(Value& tmp) const {
    Value holder;
    Value* el = element(holder, tmp, index.size(), false);
    if (!el) return tmp;
    // The element is copied into tmp because holder, which may own the array, ends with this call.
    tmp = *el;
    return tmp;
}

void IndexNode::store(const Value& v) const {
    Value holder, tmp;
    Value* el = element(holder, tmp, index.size(), true);
    // After a failed walk nothing is stored, and the substitute left in tmp is dropped.
    if (el) *el = v;
}

// --- assignment -------------------------------------------------------------------------------

const Value& AssignNode::eval(Value& tmp) const {
    // A plain := evaluates the value and stores it. A compound form reads the target first and
    // keeps a copy, because the value may change the target, then combines the two with
    // applyArith. For example, x += 2 with x = 3 stores and yields 5.
    Value nv;
    if (!compound) {
        Value t;
        const Value& v = value->eval(t);
        nv = &v == &t ? std::move(t) : v;
    } else {
        Value ct;
        const Value& cur0 = target->eval(ct);
        Value cur = &cur0 == &ct ? std::move(ct) : cur0;
        Value t;
        const Value& v = value->eval(t);
        nv = applyArith(op, cur, v);
    }
    target->store(nv);
    tmp = std::move(nv);
    return tmp;
}

// Prefix yields the new value and postfix the old one. For example, x++ with x = 3 stores 4 and
// yields 3.
const Value& IncDecNode::eval(Value& tmp) const {
    Value ct;
    const Value& cur0 = target->eval(ct);
    Value cur = &cur0 == &ct ? std::move(ct) : cur0;
    Value one = Value::num(1);
    Value nv = increment ? add(cur, one) : sub(cur, one);
    target->store(nv);
    tmp = prefix ? std::move(nv) : std::move(cur);
    return tmp;
}

// --- calls ------------------------------------------------------------------------------------

namespace {

// SET() of a setting that chooses files: the folders where names are looked for and made, or
// the alternate, extra or printer file or switch, or the device, which would create, empty or
// append to a file that stored text never names. The values looked at are the ones passed, by
// reference or not; the setting number is read as SET() reads it.
bool choosesFiles(const ProcEntry* entry, Args& args) {
    // Only SET with a numeric setting and a non-NIL new value is checked, so reading a setting
    // always passes. The range check keeps negative or huge numbers from reaching the int
    // conversion.
    if (entry->name != "SET" || args.count() < 2 || args[1].isNil() || !args[0].isNum()) return false;
    double id = args[0].n();
    return id > -1 && id < 1e9 && setChoosesFiles(int(id));
}

// A call that writes a row of the selected table (appends, changes, deletes or recalls one), or
// opens a table alone, where stored text may not write: every table but the node's work tables.
bool writesTable(const ProcEntry* entry, Args& args) {
    // For these row writes, only the table of the currently selected area is judged.
    static const char* const kRowWrites[] = {"FIELDPUT", "DBAPPEND", "DBDELETE", "DBRECALL", "DELETE", "RECALL",
                                             "DBZAP",    "__DBZAP",  "DBPACK",   "__DBPACK", "__DBAPP"};
    for (const char* w : kRowWrites)
        if (entry->name == w) return !textMayWriteArea(g_areaHook ? g_areaHook->currentArea() : 0);
    if (entry->name != "DBUSEAREA") return false;
    // A shared or read-only open lets others on; one alone (lShared false, or left to SET
    // EXCLUSIVE) is refused outside the work folder.
    const bool readOnly = args.count() > 5 && args[5].isLogic() && args[5].l();
    // For example, DBUSEAREA(.F., , "t", , .T.) opens the table shared and passes without the
    // folder check.
    const bool shared = args.count() > 4 && args[4].isLogic() && args[4].l();
    if (readOnly || shared) return false;
    // A file argument that is not text leaves an empty name; hostPath maps the name to the path
    // that is judged.
    const std::string file = args.count() > 2 && args[2].isStr() ? args[2].s() : std::string();
    return !storedTextMayWrite(hostPath(file, true));
}

}  // namespace

// Refuses, in this order: names denied to text, procedures flagged PROC_NOT_FROM_TEXT, SET of
// file-choosing settings, and table writes. Each refusal raises EG_NOFUNC and yields the error
// block's answer.
const Value& callFromText(ProcEntry* entry, bool denied, Args& args, Value& tmp) {
    if (denied || (entry->flags & PROC_NOT_FROM_TEXT) || choosesFiles(entry, args) || writesTable(entry, args))
        return notAllowed(entry->name, tmp);
    tmp = callEntry(entry, args, true);
    return tmp;
}

// Trailing blanks are dropped before the name is looked up. The result is copied out of tmp
// because tmp ends with this call.
Value callNameFromText(std::string_view name, Args& args) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    ProcEntry* entry = procEntry(name);
    Value tmp;
    const Value& r = callFromText(entry, detail::deniedFromText(entry->name), args, tmp);
    return &r == &tmp ? tmp : r;
}

// For &name(..), the name is evaluated at every call and stripped of trailing blanks, and the
// denial is checked again for the procedure it names.
const Value& CallNode::eval(Value& tmp) const {
    ProcEntry* callee = this->entry;
    bool refused = this->denied;
    if (nameMacro) {
        Value nt;
        std::string name = nameMacro->eval(nt).s();
        while (!name.empty() && name.back() == ' ') name.pop_back();
        callee = procEntry(name);
        refused = detail::deniedFromText(callee->name);
    }
    const size_t n = args.size();
    // Up to six arguments use stack arrays and more use vectors. Each pointer refers to its value
    // unless the argument is passed by reference and has a slot; then it refers to the caller's
    // variable. Null argument nodes, the skipped ones in f(1,,3), stay NIL.
    constexpr size_t kSmall = 6;
    Value smallVals[kSmall];
    Value* smallPtrs[kSmall];
    std::vector<Value> bigVals;
    std::vector<Value*> bigPtrs;
    Value* vals = smallVals;
    Value** ptrs = smallPtrs;
    if (n > kSmall) {
        bigVals.resize(n);
        bigPtrs.resize(n);
        vals = bigVals.data();
        ptrs = bigPtrs.data();
    }
    for (size_t i = 0; i < n; ++i) {
        ptrs[i] = &vals[i];
        const ExprNode* a = args[i].get();
        if (!a) continue;
        if (byRef[i]) {
            if (Value* s = a->slot()) {
                ptrs[i] = s;
                continue;
            }
        }
        Value t;
        const Value& v = a->eval(t);
        vals[i] = &v == &t ? std::move(t) : v;
    }
    Args av(ptrs, n);
    // A script line's call bypasses every check on stored text.
    if (script) {  // the operator's own script calls as C++ code does
        tmp = callEntry(callee, av);
        return tmp;
    }
    return callFromText(callee, refused, av, tmp);
}

// --- code blocks ------------------------------------------------------------------------------

namespace {

// Blocks and macros that call themselves without end would exhaust the stack: past this depth,
// or with less than kStackReserve of the thread's stack left (each level may hold an expression
// as tall as the compiler allows), the run stops with an error that cannot be substituted.
int g_depth = 0;
constexpr int kMaxDepth = 1000;
constexpr size_t kStackReserve = size_t(1) << 20;

// Reads the lowest address of the thread's stack once per thread. When the thread's attributes
// cannot be read, the stack is never reported full.
bool stackNearlyFull() {
    thread_local const char* low = nullptr;
    thread_local bool known = false;
    if (!known) {
        known = true;
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void* addr = nullptr;
            size_t size = 0;
            if (pthread_attr_getstack(&attr, &addr, &size) == 0) low = static_cast<const char*>(addr);
            pthread_attr_destroy(&attr);
        }
    }
    const char* sp = static_cast<const char*>(__builtin_frame_address(0));
    return low && sp > low && size_t(sp - low) < kStackReserve;
}
}  // namespace

// Each guard counts one level. Past the limit it takes the count back, raises through the error
// block so the handler sees the error, then throws whatever the answer, so evaluation never
// continues at that depth.
DepthGuard::DepthGuard() {
    if (++g_depth > kMaxDepth || stackNearlyFull()) {
        --g_depth;
        Error e;
        e.genCode = EG_LIMIT;
        e.subCode = 1000;
        e.description = "Blocks or macros nested too deep";
        raise(e);
        throw RuntimeError(e);
    }
}
DepthGuard::~DepthGuard() { --g_depth; }

namespace {

// Puts the frame of the calling block back on leaving, also when the block throws.
struct EnvScope {
    // Saves the caller's frame and moves out its heap owner, so the caller's frame stays alive
    // while the block runs and is put back afterwards.
    const BlockEnv* env;
    std::shared_ptr<HeapBlockEnv> heap;
    EnvScope(const BlockEnv* e, std::shared_ptr<HeapBlockEnv> h)
        : env(detail::g_env), heap(std::move(detail::g_envHeap)) {
        detail::g_env = e;
        detail::g_envHeap = std::move(h);
    }
    ~EnvScope() {
        detail::g_env = env;
        detail::g_envHeap = std::move(heap);
    }
};

// An empty body gives NIL. Every expression but the last is evaluated only for its effects.
Value runBody(const BlockBody& b) {
    if (b.exprs.empty()) return Value();
    for (size_t i = 0; i + 1 < b.exprs.size(); ++i) {
        Value t;
        b.exprs[i]->eval(t);
    }
    Value t;
    const Value& v = b.exprs.back()->eval(t);
    if (&v == &t) return t;
    return v;
}

}  // namespace

// Arguments beyond the block's parameters are dropped and missing ones stay NIL. A body whose
// parameters inner blocks refer to gets a shared heap frame linked to the captured one, and
// keepOuter holds the captured frame alive. Other bodies use up to eight stack slots.
Value BlockValue::call(std::span<Value> args) {
    DepthGuard depth;
    const BlockBody& b = *body;
    const size_t n = b.params;
    const size_t given = args.size() < n ? args.size() : n;
    if (b.heapFrame) {
        auto h = std::make_shared<HeapBlockEnv>();
        // At least one slot is allocated, even for a block without parameters.
        h->store.reset(new Value[n ? n : 1]);
        for (size_t i = 0; i < given; ++i) h->store[i] = args[i];
        h->env.slots = h->store.get();
        h->env.outer = captured ? &captured->env : nullptr;
        h->keepOuter = captured;
        const BlockEnv* e = &h->env;
        EnvScope scope(e, std::move(h));
        return runBody(b);
    }
    constexpr size_t kSmall = 8;
    Value small[kSmall];
    std::unique_ptr<Value[]> big;
    Value* slots = small;
    if (n > kSmall) {
        big.reset(new Value[n]);
        slots = big.get();
    }
    for (size_t i = 0; i < given; ++i) slots[i] = args[i];
    BlockEnv e{slots, captured ? &captured->env : nullptr};
    EnvScope scope(&e, nullptr);
    return runBody(b);
}

std::string BlockValue::text() const { return body->text; }

// A block that refers to no outer parameter is built once and then reused. Otherwise each
// evaluation makes a new BlockValue capturing the current heap frame; for example, in {|a| {|| a}}
// each inner block keeps the a of its own call.
const Value& BlockDefNode::eval(Value& tmp) const {
    if (!refsOuter) {
        if (cached.isNil()) cached = Value::block(std::make_shared<BlockValue>(body, nullptr));
        return cached;
    }
    tmp = Value::block(std::make_shared<BlockValue>(body, detail::g_envHeap));
    return tmp;
}

}  // namespace xb
