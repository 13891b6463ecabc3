// The expression engine's API: compiling with a cache by text, evaluation, TYPE() and blocks.
#include "runtime/expr/expr.h"

#include <unordered_map>

#include "runtime/err/error.h"
#include "runtime/expr/nodes.h"

namespace xb {

void setAreaHook(AreaHook* hook) { detail::g_areaHook = hook; }
AreaHook* areaHook() { return detail::g_areaHook; }

namespace {

struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct Compiled {
    std::shared_ptr<const ExprNode> root;
    std::shared_ptr<const std::string> text;
};

// Programs build many texts (filters with values in them); the cache is emptied when it grows
// past this many entries. Compiled trees stay alive while an Expr holds them.
constexpr size_t kCacheMax = 20000;

std::unordered_map<std::string, Compiled, TextHash, std::equal_to<>>& cache() {
    static std::unordered_map<std::string, Compiled, TextHash, std::equal_to<>> c;
    return c;
}

const std::string& emptyText() {
    static const std::string e;
    return e;
}

// Parses (or finds) text; on bad text fills *error and returns false.
bool lookup(std::string_view text, Compiled& out, std::string* error) {
    auto& c = cache();
    auto it = c.find(text);
    if (it != c.end()) {
        out = it->second;
        return true;
    }
    try {
        out.root = detail::parse(text);
    } catch (const detail::SyntaxError& e) {
        if (error) *error = e.message;
        return false;
    }
    out.text = std::make_shared<const std::string>(text);
    if (c.size() >= kCacheMax) c.clear();
    c.emplace(std::string(text), out);
    return true;
}

// The xBase runtime answers a syntax error in compiled text with BASE/1449; a substitute (the
// error block's answer as a value) becomes the value of the whole expression.
Expr syntaxError(std::string_view text, const std::string& why) {
    Error e;
    e.genCode = EG_SYNTAX;
    e.subCode = 1449;
    e.operation = "&";
    e.args = {Value::str(text), Value::str(why)};
    e.canDefault = true;
    e.canSubstitute = true;
    ErrorAnswer a = raise(e);
    if (a.kind == ErrorAnswer::Substitute)
        return ExprAccess::make(std::make_shared<ConstNode>(a.value), std::make_shared<const std::string>(text));
    return Expr();
}

}  // namespace

const std::string& Expr::text() const { return text_ ? *text_ : emptyText(); }

Value Expr::eval() const {
    if (!root_) return Value();
    Value t;
    const Value& r = root_->eval(t);
    if (&r == &t) return t;
    return r;
}

bool Expr::test() const { return root_ && root_->cond(); }

Expr compile(std::string_view text) {
    Compiled c;
    std::string why;
    if (!lookup(text, c, &why)) return syntaxError(text, why);
    return ExprAccess::make(std::move(c.root), std::move(c.text));
}

Expr tryCompile(std::string_view text, std::string* error) {
    Compiled c;
    if (!lookup(text, c, error)) return Expr();
    return ExprAccess::make(std::move(c.root), std::move(c.text));
}

Expr compileUncached(std::string_view text, std::string* error) {
    try {
        auto root = detail::parse(text);
        return ExprAccess::make(std::move(root), std::make_shared<const std::string>(text));
    } catch (const detail::SyntaxError& e) {
        if (error) *error = e.message;
        return Expr();
    }
}

Value evalText(std::string_view text) { return compile(text).eval(); }

namespace detail {
Expr compileScript(std::string_view text) {
    std::shared_ptr<const ExprNode> root;
    try {
        root = parse(text, true);
    } catch (const SyntaxError& e) {
        return syntaxError(text, e.message);
    }
    return ExprAccess::make(std::move(root), std::make_shared<const std::string>(text));
}
}  // namespace detail

namespace {
struct TypeAbort {
    int genCode;
    bool canRetry;
};
}  // namespace

std::string typeOfText(std::string_view text) {
    Compiled c;
    if (!lookup(text, c, nullptr)) return "UE";
    Value v;
    try {
        ErrorBlockScope scope([](Error& e) -> ErrorAnswer { throw TypeAbort{e.genCode, e.canRetry}; });
        Value t;
        const Value& r = c.root->eval(t);
        v = &r == &t ? std::move(t) : r;
    } catch (const TypeAbort& a) {
        // A name that is not there (a variable, an alias, a function never registered) leaves
        // the type undefined; any other failure of the evaluation is an error in the text.
        if (a.genCode == EG_NOVAR || a.genCode == EG_NOALIAS) return "U";
        if (a.genCode == EG_NOFUNC && a.canRetry) return "U";
        return "UE";
    }
    return std::string(1, v.typeLetter());
}

Value compileBlock(std::string_view text) {
    size_t b = text.find_first_not_of(" \t");
    bool isBlock = b != std::string_view::npos && text.substr(b, 2) == "{|";
    Value v = isBlock ? evalText(text) : evalText("{||" + std::string(text) + "}");
    return v;
}

Value compileBlock(std::string_view body, std::initializer_list<std::string_view> params) {
    std::string t = "{|";
    bool first = true;
    for (std::string_view p : params) {
        if (!first) t += ",";
        t += p;
        first = false;
    }
    t += "| ";
    t += body;
    t += "}";
    return evalText(t);
}

Value evalBlock(const Value& block, std::span<Value> args) {
    if (!block.isBlock()) {
        Error e;
        e.genCode = EG_NOMETHOD;
        e.subCode = 1004;
        e.operation = "EVAL";
        e.args = {block};
        e.canSubstitute = true;
        ErrorAnswer a = raise(e);
        return a.kind == ErrorAnswer::Substitute ? a.value : Value();
    }
    // Keep the block alive while it runs (it may replace the variable that holds it).
    std::shared_ptr<CodeBlock> b = block.blk();
    return b->call(args);
}

Value evalBlock(const Value& block, std::initializer_list<Value> args) {
    std::vector<Value> v(args);
    return evalBlock(block, std::span<Value>(v));
}

}  // namespace xb
