// The lexer and parser of xBase expressions: text to a tree of nodes.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "runtime/expr/nodes.h"
#include "runtime/expr/secret.h"
#include "runtime/sys/paths.h"

namespace xb {

namespace {

// Macro is a name with "&var" parts, and MacroParen is the "&" of "&(", with the "(" lexed as its
// own LParen token.
enum class Tok {
    End,
    Num,
    Str,
    Ident,
    Macro,
    MacroParen,
    Logic,
    LParen,
    RParen,
    LBracket,
    RBracket,
    LBrace,
    RBrace,
    Comma,
    Pipe,
    At,
    Colon,
    Semicolon,
    Plus,
    Minus,
    Star,
    Slash,
    Percent,
    Pow,
    Assign,
    PlusAssign,
    MinusAssign,
    StarAssign,
    SlashAssign,
    PercentAssign,
    PowAssign,
    Inc,
    Dec,
    Arrow,
    Eq,
    ExactEq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    Dollar,
    Not,
    And,
    Or,
};

// One piece of a macro name. "A&X.B" gives literal "A", then var "X", then literal "B". Literal
// pieces keep their case; only variable names are upper-cased.
struct MacroPart {
    std::string literal;
    std::string var;  // non-empty: a variable part
};

// pos is the byte offset in the text, and messages report it as column pos+1. For a Num, dec
// counts the digits after the decimal point.
struct Token {
    Tok kind = Tok::End;
    size_t pos = 0;
    std::string text;  // identifier (upper case) or string contents
    double num = 0;
    int dec = 0;
    bool logic = false;
    std::vector<MacroPart> parts;
};

// Every lexer and parser error leaves through this throw, so callers never see a partial token
// list or tree.
[[noreturn]] void fail(std::string msg) { throw detail::SyntaxError{std::move(msg)}; }

bool identStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Upper-cases byte by byte with std::toupper, so "fld_1" becomes "FLD_1".
std::string identUpper(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = char(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

// Turns the whole text into tokens before parsing starts; Parser then walks the vector by index.
class Lexer {
public:
    explicit Lexer(std::string_view s) : s_(s) {}

    // Each call to next receives the previous token's kind, which decides whether "[" indexes or
    // opens a text. The vector always ends with one End token, so blank text gives a single
    // element.
    std::vector<Token> run() {
        std::vector<Token> out;
        for (;;) {
            Token t = next(out.empty() ? Tok::End : out.back().kind);
            out.push_back(std::move(t));
            if (out.back().kind == Tok::End) break;
        }
        return out;
    }

private:
    std::string_view s_;
    size_t i_ = 0;

    // Returns '\0' past the end, so look-ahead such as peek(1) needs no separate bounds checks.
    char peek(size_t k = 0) const { return i_ + k < s_.size() ? s_[i_ + k] : '\0'; }

    // After an operand, "[" indexes; elsewhere it opens a text.
    static bool endsOperand(Tok k) {
        switch (k) {
        case Tok::Num:
        case Tok::Str:
        case Tok::Ident:
        case Tok::Macro:
        case Tok::Logic:
        case Tok::RParen:
        case Tok::RBracket:
        case Tok::RBrace:
        case Tok::Inc:
        case Tok::Dec:
            return true;
        default:
            return false;
        }
    }

    // w must already be upper case, because only the input is upper-cased before comparing;
    // ".and." matches ".AND.". i_ moves only on a full match.
    bool matchWord(const char* w) {  // ".AND." etc., case-insensitive, at i_
        size_t n = std::strlen(w);
        if (i_ + n > s_.size()) return false;
        for (size_t k = 0; k < n; ++k)
            if (std::toupper(static_cast<unsigned char>(s_[i_ + k])) != w[k]) return false;
        i_ += n;
        return true;
    }

    // Skips blanks, then dispatches in order. A digit, or "." followed by a digit, starts a
    // number, which is why ".5" is a number and not a dot word. Texts, names and macros come next,
    // then dot words, then the operator table.
    Token next(Tok prev) {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n')) ++i_;
        Token t;
        t.pos = i_;
        if (i_ >= s_.size()) return t;
        char c = s_[i_];
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && std::isdigit(static_cast<unsigned char>(peek(1)))))
            return number(t);
        // In "a[1]" the previous token is an Ident, so "[" is LBracket. In "x = [abc]" it follows
        // Eq, so this is the text "abc".
        if (c == '"' || c == '\'' || (c == '[' && !endsOperand(prev))) {
            char close = c == '[' ? ']' : c;
            // There are no escapes: a text runs to the first matching close character, so it
            // cannot contain its own delimiter.
            size_t end = s_.find(close, i_ + 1);
            if (end == std::string_view::npos) fail("unterminated text");
            t.kind = Tok::Str;
            t.text = std::string(s_.substr(i_ + 1, end - i_ - 1));
            i_ = end + 1;
            return t;
        }
        // "&name" and "name&x" both go to identOrMacro. "&(" is handled just below. Any other "&"
        // reaches the operator table, which has no "&", and fails.
        if (identStart(c) || (c == '&' && (identStart(peek(1))))) return identOrMacro(t);
        if (c == '&' && peek(1) == '(') {
            // Only the "&" is consumed here; primary then expects the "(" as the next token.
            ++i_;
            t.kind = Tok::MacroParen;
            return t;
        }
        if (c == '.') {
            // Only these seven words may follow a "." that is not the start of a number; anything
            // else is a syntax error.
            static const struct {
                const char* w;
                Tok k;
                bool v;
            } words[] = {
                {".T.", Tok::Logic, true},  {".F.", Tok::Logic, false}, {".Y.", Tok::Logic, true},
                {".N.", Tok::Logic, false}, {".AND.", Tok::And, false}, {".OR.", Tok::Or, false},
                {".NOT.", Tok::Not, false},
            };
            for (auto& w : words)
                if (matchWord(w.w)) {
                    t.kind = w.k;
                    t.logic = w.v;
                    return t;
                }
            fail("unexpected '.'");
        }
        static const struct {
            const char* op;
            Tok k;
        } ops[] = {
            {"**=", Tok::PowAssign},
            {":=", Tok::Assign},
            {"+=", Tok::PlusAssign},
            {"-=", Tok::MinusAssign},
            {"*=", Tok::StarAssign},
            {"/=", Tok::SlashAssign},
            {"%=", Tok::PercentAssign},
            {"^=", Tok::PowAssign},
            {"**", Tok::Pow},
            {"++", Tok::Inc},
            {"--", Tok::Dec},
            {"->", Tok::Arrow},
            {"==", Tok::ExactEq},
            {"!=", Tok::Ne},
            {"<>", Tok::Ne},
            {"<=", Tok::Le},
            {">=", Tok::Ge},
            {"=", Tok::Eq},
            {"<", Tok::Lt},
            {">", Tok::Gt},
            {"#", Tok::Ne},
            {"$", Tok::Dollar},
            {"!", Tok::Not},
            {"+", Tok::Plus},
            {"-", Tok::Minus},
            {"*", Tok::Star},
            {"/", Tok::Slash},
            {"%", Tok::Percent},
            {"^", Tok::Pow},
            {"(", Tok::LParen},
            {")", Tok::RParen},
            {"[", Tok::LBracket},
            {"]", Tok::RBracket},
            {"{", Tok::LBrace},
            {"}", Tok::RBrace},
            {",", Tok::Comma},
            {"|", Tok::Pipe},
            {"@", Tok::At},
            {":", Tok::Colon},
            {";", Tok::Semicolon},
        };
        // The first match in the table wins, so longer operators are listed before their prefixes:
        // "**=" before "**" before "*", ":=" before ":", "==" before "=". Reordering the table
        // would split ":=" into ":" and "=".
        for (auto& o : ops) {
            size_t n = std::strlen(o.op);
            if (s_.substr(i_, n) == o.op) {
                i_ += n;
                t.kind = o.k;
                return t;
            }
        }
        fail(std::string("unexpected character '") + c + "'");
    }

    // Reads the integer digits, then a fraction only when "." is followed by a digit. "12.50"
    // gives num 12.5, dec 2 and text "12.50". A name character right after the number fails, so
    // "12abc" reports "bad number '12a'".
    Token& number(Token& t) {
        size_t start = i_;
        while (std::isdigit(static_cast<unsigned char>(peek()))) ++i_;
        int dec = 0;
        if (peek() == '.' && std::isdigit(static_cast<unsigned char>(peek(1)))) {
            ++i_;
            while (std::isdigit(static_cast<unsigned char>(peek()))) {
                ++i_;
                ++dec;
            }
        }
        std::string txt(s_.substr(start, i_ - start));
        t.kind = Tok::Num;
        t.num = std::strtod(txt.c_str(), nullptr);
        t.dec = dec;
        t.text = txt;
        if (identChar(peek())) fail("bad number '" + txt + std::string(1, peek()) + "'");
        return t;
    }

    // Collects name characters into literal runs, and each "&name" into a variable part. A "."
    // right after a macro variable ends it and is dropped. With no "&" the result is a plain
    // upper-cased Ident. For example, "FLD&N.X" gives the parts "FLD", N and "X".
    Token& identOrMacro(Token& t) {
        std::vector<MacroPart> parts;
        std::string lit;
        bool macro = false;
        for (;;) {
            char c = peek();
            if (identChar(c)) {
                lit += c;
                ++i_;
            } else if (c == '&' && identStart(peek(1))) {
                macro = true;
                if (!lit.empty()) parts.push_back({std::move(lit), ""});
                lit.clear();
                ++i_;
                std::string var;
                while (identChar(peek())) var += s_[i_++];
                parts.push_back({"", identUpper(var)});
                if (peek() == '.') ++i_;  // "&name." ends the name
            } else {
                break;
            }
        }
        if (!macro) {
            t.kind = Tok::Ident;
            t.text = identUpper(lit);
            return t;
        }
        if (!lit.empty()) parts.push_back({std::move(lit), ""});
        t.kind = Tok::Macro;
        t.parts = std::move(parts);
        return t;
    }
};

// Names an expression may not call (they run programs or write, rename or erase files), whether
// or not their registration marks them.
const char* const kDenied[] = {
    // programs
    "RUN",
    "__RUN",
    "SWPRUNCMD",
    "HB_RUN",
    "HB_PROCESSRUN",
    "HB_PROCESSOPEN",
    "SHELLEXECUTE",
    "__QUIT",
    "QUIT",
    // files written, renamed or erased
    "FERASE",
    "FRENAME",
    "FCREATE",
    "FWRITE",
    "MEMOWRIT",
    "HB_MEMOWRIT",
    "STRFILE",
    "DIRREMOVE",
    "DIRDELETE",
    "MAKEDIR",
    "DIRMAKE",
    "__COPYFILE",
    "COPYFILE",
    "FILECOPY",
    "FILEMOVE",
    "FILEDELETE",
    "ERASE",
    "RENAME",
    "DELETEFILE",
    // tables and indexes made as new files
    "DBCREATE",
    "__DBCOPY",
    "__DBCOPYSTRUCT",
    "__DBCOPYXSTRUCT",
    "__DBSDF",
    "__DBDELIM",
    "DBCREATEINDEX",
    "ORDCREATE",
    // tables and indexes emptied, packed, filled from other files or rewritten
    "DBZAP",
    "__DBZAP",
    "DBPACK",
    "__DBPACK",
    "__DBAPP",
    "DBREINDEX",
    "ORDLISTREBUILD",
};

// One entry per code block whose body is being parsed, innermost last. names holds the parameters
// in order, and body and def point at the nodes under construction so that nameNode can flag them.
struct BlockCtx {
    std::vector<std::string> names;
    BlockBody* body;
    BlockDefNode* def;
};

// Recursive descent by precedence, from low to high: list, assignment (right-associative), .OR.,
// .AND., .NOT., comparisons and $, + and -, *, / and %, power, unary, postfix, primary. script_ is
// copied onto the field and call nodes it builds.
class Parser {
public:
    Parser(std::string_view text, std::vector<Token> toks, bool script)
        : text_(text), t_(std::move(toks)), script_(script) {}

    // The tokens must all be used; anything left before End is reported as an unexpected symbol.
    NodeP parseAll() {
        NodeP n = exprList();
        if (cur().kind != Tok::End) unexpected();
        return n;
    }

private:
    std::string_view text_;
    std::vector<Token> t_;
    size_t p_ = 0;
    std::vector<BlockCtx> blocks_;
    bool script_ = false;
    // The parser recurses once per nesting level, and a compiled tree is evaluated (and freed)
    // by recursing once per level of its height, so both are bounded: nesting by kMaxDepth,
    // and the height by kMaxHeight, counted as the nesting plus every operator built along the
    // way (an operator chain without parentheses, "1+1+...", is one level deeper per operator).
    int depth_ = 0;
    // Number of operator nodes counted on the current path. expr restores it on return, so sibling
    // subexpressions do not add to each other.
    int ops_ = 0;
    static constexpr int kMaxDepth = 200;
    static constexpr int kMaxHeight = 1000;

    void nest() {
        if (++depth_ > kMaxDepth) fail("expression too complex");
    }
    // Counts one operator node about to be built on the current path.
    void oneMore() {
        // For example, in "1+1+..." depth_ is 1 while addExpr runs. The 1000th "+" makes ops_ +
        // depth_ equal 1001, so 999 plus signs parse and one more fails.
        if (++ops_ + depth_ > kMaxHeight) fail("expression too complex");
    }

    const Token& cur() const { return t_[p_]; }
    const Token& ahead(size_t k) const { return t_[std::min(p_ + k, t_.size() - 1)]; }
    bool is(Tok k) const { return cur().kind == k; }
    bool accept(Tok k) {
        if (!is(k)) return false;
        ++p_;
        return true;
    }
    // Consumes the token when it matches; otherwise reports the column of the token actually
    // found.
    void expect(Tok k, const char* what) {
        if (!accept(k)) fail(std::string("expected ") + what + " at column " + std::to_string(cur().pos + 1));
    }
    // At End the input stopped too soon, as in "1 +", so the message says "incomplete expression"
    // rather than giving a column.
    [[noreturn]] void unexpected() {
        if (is(Tok::End)) fail("incomplete expression");
        fail("unexpected symbol at column " + std::to_string(cur().pos + 1));
    }

    // e1, e2, ...: a list node when more than one.
    NodeP exprList() {
        std::vector<NodeP> items;
        items.push_back(expr());
        while (accept(Tok::Comma)) items.push_back(expr());
        if (items.size() == 1) return std::move(items[0]);
        return std::make_unique<ListNode>(std::move(items));
    }

    NodeP expr() {
        // Deep nesting would exhaust the stack; no real expression comes near this.
        nest();
        const int opsBefore = ops_;
        NodeP n = assignment();
        // The tree's height is the deepest branch, not the sum of all branches. Operators counted
        // inside this subexpression are forgotten once it is finished, so a list of long sums does
        // not add up.
        ops_ = opsBefore;
        --depth_;
        return n;
    }

    // The left side is parsed at .OR. level and must be an lvalue before an assignment token is
    // consumed. The right side recurses into assignment, so "a := b := 1" becomes a := (b := 1).
    // op is ignored when compound is false.
    NodeP assignment() {
        NodeP lhs = orExpr();
        Tok k = cur().kind;
        ArithOp op = ArithOp::Add;
        bool compound = true;
        switch (k) {
        case Tok::Assign:
            compound = false;
            break;
        case Tok::PlusAssign:
            op = ArithOp::Add;
            break;
        case Tok::MinusAssign:
            op = ArithOp::Sub;
            break;
        case Tok::StarAssign:
            op = ArithOp::Mul;
            break;
        case Tok::SlashAssign:
            op = ArithOp::Div;
            break;
        case Tok::PercentAssign:
            op = ArithOp::Mod;
            break;
        case Tok::PowAssign:
            op = ArithOp::Pow;
            break;
        default:
            return lhs;
        }
        if (!lhs->isLvalue()) fail("cannot assign at column " + std::to_string(cur().pos + 1));
        ++p_;
        // Right-associative chains such as "a:=b:=c:=..." recurse here without passing through
        // expr, so they are nested and bounded here.
        nest();
        NodeP rhs = assignment();
        --depth_;
        auto a = std::make_unique<AssignNode>(std::move(lhs), std::move(rhs));
        a->compound = compound;
        a->op = op;
        return a;
    }

    NodeP orExpr() {
        NodeP l = andExpr();
        while (accept(Tok::Or)) {
            oneMore();
            l = std::make_unique<OrNode>(std::move(l), andExpr());
        }
        return l;
    }

    NodeP andExpr() {
        NodeP l = notExpr();
        while (accept(Tok::And)) {
            oneMore();
            l = std::make_unique<AndNode>(std::move(l), notExpr());
        }
        return l;
    }

    // Counts the leading .NOT. or "!" tokens, then wraps the relation once per token, so "!!a"
    // becomes NotNode(NotNode(a)).
    NodeP notExpr() {
        int nots = 0;
        while (accept(Tok::Not)) {
            oneMore();
            ++nots;
        }
        NodeP n = relExpr();
        for (; nots > 0; --nots) n = std::make_unique<NotNode>(std::move(n));
        return n;
    }

    // Comparisons and "$" share one left-associative level, so "a < b = c" is (a < b) = c.
    NodeP relExpr() {
        NodeP l = addExpr();
        for (;;) {
            Tok k = cur().kind;
            CmpOp op;
            switch (k) {
            case Tok::Eq:
                op = CmpOp::Eq;
                break;
            case Tok::ExactEq:
                op = CmpOp::ExactEq;
                break;
            case Tok::Ne:
                op = CmpOp::Ne;
                break;
            case Tok::Lt:
                op = CmpOp::Lt;
                break;
            case Tok::Le:
                op = CmpOp::Le;
                break;
            case Tok::Gt:
                op = CmpOp::Gt;
                break;
            case Tok::Ge:
                op = CmpOp::Ge;
                break;
            case Tok::Dollar:
                ++p_;
                oneMore();
                l = std::make_unique<ContainsNode>(std::move(l), addExpr());
                continue;
            default:
                return l;
            }
            ++p_;
            oneMore();
            l = std::make_unique<CompareNode>(op, std::move(l), addExpr());
        }
    }

    NodeP addExpr() {
        NodeP l = mulExpr();
        for (;;) {
            // The operator is counted before it is consumed, so the height check fails before the
            // deeper operand is parsed. Chains are left-associative: "1-2-3" is (1-2)-3.
            if (is(Tok::Plus) || is(Tok::Minus)) oneMore();
            if (accept(Tok::Plus))
                l = std::make_unique<ArithNode>(ArithOp::Add, std::move(l), mulExpr());
            else if (accept(Tok::Minus))
                l = std::make_unique<ArithNode>(ArithOp::Sub, std::move(l), mulExpr());
            else
                return l;
        }
    }

    NodeP mulExpr() {
        NodeP l = powExpr();
        for (;;) {
            if (is(Tok::Star) || is(Tok::Slash) || is(Tok::Percent)) oneMore();
            if (accept(Tok::Star))
                l = std::make_unique<ArithNode>(ArithOp::Mul, std::move(l), powExpr());
            else if (accept(Tok::Slash))
                l = std::make_unique<ArithNode>(ArithOp::Div, std::move(l), powExpr());
            else if (accept(Tok::Percent))
                l = std::make_unique<ArithNode>(ArithOp::Mod, std::move(l), powExpr());
            else
                return l;
        }
    }

    // Left-associative and below unary. "2^3^2" is (2^3)^2 = 64, and "-2^2" folds to the constant
    // -2 first, giving 4.
    NodeP powExpr() {
        NodeP l = unary();
        while (accept(Tok::Pow)) {
            oneMore();
            l = std::make_unique<ArithNode>(ArithOp::Pow, std::move(l), unary());
        }
        return l;
    }

    // Prefix chains such as "- - - x" recurse through here without passing through expr, so they
    // need their own depth bound.
    NodeP unary() {
        nest();
        NodeP n = unaryInner();
        --depth_;
        return n;
    }

    NodeP unaryInner() {
        if (accept(Tok::Minus)) {
            NodeP o = unary();
            // A minus before a number literal is part of the literal.
            if (auto* c = dynamic_cast<ConstNode*>(o.get()); c && c->v.isNum()) {
                // The number of decimals is kept. "-(5)" folds too, because a parenthesised single
                // expression is returned as its own node.
                c->v = Value::num(-c->v.n(), c->v.dec());
                return o;
            }
            return std::make_unique<NegNode>(std::move(o));
        }
        if (accept(Tok::Plus)) return std::make_unique<PlusNode>(unary());
        // A .NOT. where an operand stands ("a == !b") takes the comparison that follows.
        if (accept(Tok::Not)) return std::make_unique<NotNode>(notExpr());
        if (is(Tok::Inc) || is(Tok::Dec)) {
            bool inc = is(Tok::Inc);
            // The position of the "++" or "--" is saved before advancing, so the error names the
            // operator's column, not the operand's.
            size_t pos = cur().pos;
            ++p_;
            NodeP o = unary();
            if (!o->isLvalue()) fail("cannot increment at column " + std::to_string(pos + 1));
            return std::make_unique<IncDecNode>(std::move(o), inc, true);
        }
        return postfix();
    }

    // Takes any number of "[...]" subscripts and postfix "++"/"--". A postfix "++" after a
    // non-lvalue ends the loop and leaves the token for the caller.
    NodeP postfix() {
        NodeP n = primary();
        for (;;) {
            if (accept(Tok::LBracket)) {
                std::vector<NodeP> ix;
                ix.push_back(expr());
                while (accept(Tok::Comma)) ix.push_back(expr());
                expect(Tok::RBracket, "']'");
                // a[i][j] and a[i, j] give the same node, with one IndexNode holding both
                // subscripts.
                if (auto* in = dynamic_cast<IndexNode*>(n.get())) {
                    // a[i][j] is a[i, j]; only the new subscripts can change its purity
                    for (auto& x : ix) {
                        in->pure = in->pure && x->pure;
                        in->index.push_back(std::move(x));
                    }
                } else {
                    n = std::make_unique<IndexNode>(std::move(n), std::move(ix));
                }
            } else if ((is(Tok::Inc) || is(Tok::Dec)) && n->isLvalue()) {
                bool inc = is(Tok::Inc);
                ++p_;
                n = std::make_unique<IncDecNode>(std::move(n), inc, false);
            } else {
                return n;
            }
        }
    }

    // A name inside a block may be one of its parameters (or an enclosing block's).
    NodeP nameNode(const std::string& name) {
        for (size_t b = blocks_.size(); b-- > 0;) {
            auto& names = blocks_[b].names;
            for (size_t i = 0; i < names.size(); ++i) {
                if (names[i] != name) continue;
                int depth = int(blocks_.size() - 1 - b);
                if (depth > 0) {
                    blocks_[b].body->heapFrame = true;
                    for (size_t m = b + 1; m < blocks_.size(); ++m) {
                        blocks_[m].def->refsOuter = true;
                        if (m + 1 < blocks_.size()) blocks_[m].body->heapFrame = true;
                    }
                }
                return std::make_unique<ParamNode>(depth, int(i));
            }
        }
        return std::make_unique<BareNameNode>(memvarSymbol(name));
    }

    // Variable parts are resolved like any other name, so a block parameter may supply a piece of
    // a macro.
    std::unique_ptr<MacroNode> macroNode(const Token& t) {
        auto m = std::make_unique<MacroNode>();
        for (const MacroPart& p : t.parts) {
            MacroNode::Part part;
            if (p.var.empty())
                part.literal = p.literal;
            else
                part.var = nameNode(p.var);
            m->parts.push_back(std::move(part));
        }
        return m;
    }

    // After "->": the field or the (expression) of an alias.
    NodeP aliased(std::unique_ptr<FieldNode> f) {
        if (accept(Tok::LParen)) {
            auto a = std::make_unique<AliasExprNode>();
            a->inner = exprList();
            expect(Tok::RParen, "')'");
            a->pure = a->inner->pure;
            a->alias = std::move(f);
            return a;
        }
        if (!is(Tok::Ident)) fail("expected a field name at column " + std::to_string(cur().pos + 1));
        f->name = cur().text;
        f->script = script_;
        ++p_;
        return f;
    }

    NodeP primary() {
        const Token& t = cur();
        switch (t.kind) {
        case Tok::Num: {
            ++p_;
            return std::make_unique<ConstNode>(Value::num(t.num, t.dec));
        }
        case Tok::Str: {
            ++p_;
            return std::make_unique<ConstNode>(Value::str(t.text));
        }
        case Tok::Logic: {
            ++p_;
            return std::make_unique<ConstNode>(Value::logic(t.logic));
        }
        case Tok::Ident:
            return identifier();
        case Tok::Macro: {
            ++p_;
            std::unique_ptr<MacroNode> m = macroNode(t_[p_ - 1]);
            // asText marks the macro as producing a name, here a function name; after "->" below
            // it is an alias.
            if (is(Tok::LParen)) {  // &name(...): a call of the function the text names
                m->asText = true;
                return call("", std::move(m));
            }
            if (accept(Tok::Arrow)) {
                m->asText = true;
                auto f = std::make_unique<FieldNode>();
                f->kind = FieldNode::ByNode;
                f->aliasNode = std::move(m);
                return aliased(std::move(f));
            }
            return NodeP(std::move(m));
        }
        // "&(expr)": the text to expand comes from evaluating the expression list, not from named
        // parts.
        case Tok::MacroParen: {
            ++p_;
            expect(Tok::LParen, "'('");
            auto m = std::make_unique<MacroNode>();
            m->exprNode = exprList();
            expect(Tok::RParen, "')'");
            return m;
        }
        case Tok::LParen: {
            ++p_;
            NodeP inner = exprList();
            expect(Tok::RParen, "')'");
            // "(expr)->field": the parenthesised expression supplies the alias.
            if (accept(Tok::Arrow)) {
                auto f = std::make_unique<FieldNode>();
                f->kind = FieldNode::ByNode;
                f->aliasNode = std::move(inner);
                return aliased(std::move(f));
            }
            return inner;
        }
        case Tok::LBrace:
            return braces();
        default:
            unexpected();
        }
    }

    // Checked in order: a call, then "->" after M or MEMVAR (a memvar), after FIELD or _FIELD (the
    // current area) or after another name (a named alias), then NIL, then a parameter or memvar.
    // Identifiers are upper-cased, so "nil" is NIL as well.
    NodeP identifier() {
        std::string name = cur().text;
        ++p_;
        if (is(Tok::LParen)) return call(name);
        if (accept(Tok::Arrow)) {
            if (name == "M" || name == "MEMVAR") {
                if (!is(Tok::Ident)) fail("expected a variable name at column " + std::to_string(cur().pos + 1));
                std::string v = cur().text;
                ++p_;
                return std::make_unique<MemvarNode>(memvarSymbol(v));
            }
            auto f = std::make_unique<FieldNode>();
            if (name == "FIELD" || name == "_FIELD") {
                f->kind = FieldNode::Current;
            } else {
                f->kind = FieldNode::Named;
                f->alias = name;
            }
            return aliased(std::move(f));
        }
        if (name == "NIL") return std::make_unique<ConstNode>(Value());
        return nameNode(name);
    }

    // Empty argument slots are kept as null nodes: "F(,2)" gives [null, 2], "F(1,)" gives [1,
    // null] and "F()" gives no arguments. "@" passes only a plain name by reference, resolved like
    // any other name.
    NodeP call(const std::string& name, std::unique_ptr<MacroNode> nameMacro = nullptr) {
        expect(Tok::LParen, "'('");
        std::vector<NodeP> args;
        std::vector<bool> byRef;
        if (!accept(Tok::RParen)) {
            for (;;) {
                if (is(Tok::Comma) || is(Tok::RParen)) {
                    args.push_back(nullptr);
                    byRef.push_back(false);
                } else if (accept(Tok::At)) {
                    if (!is(Tok::Ident))
                        fail("expected a variable after '@' at column " + std::to_string(cur().pos + 1));
                    std::string v = cur().text;
                    ++p_;
                    args.push_back(nameNode(v));
                    byRef.push_back(true);
                } else {
                    args.push_back(expr());
                    byRef.push_back(false);
                }
                if (accept(Tok::RParen)) break;
                expect(Tok::Comma, "',' or ')'");
            }
        }
        if (nameMacro) {
            auto c = std::make_unique<CallNode>(nullptr, false);
            c->script = script_;
            c->nameMacro = std::move(nameMacro);
            c->args = std::move(args);
            c->byRef = std::move(byRef);
            return c;
        }
        // IIF and IF become an IifNode and not a call, so neither procEntry nor the denied list
        // applies to them. "IIF(c, 1)" gets a NIL else branch; a missing condition or more than
        // three arguments fails.
        if (name == "IIF" || name == "IF") {
            if (args.size() < 2 || args.size() > 3 || !args[0]) fail(name + " needs a condition and two values");
            for (size_t i = 1; i < 3; ++i)
                if (i >= args.size() || !args[i]) {
                    if (i < args.size())
                        args[i] = std::make_unique<ConstNode>(Value());
                    else
                        args.push_back(std::make_unique<ConstNode>(Value()));
                }
            return std::make_unique<IifNode>(std::move(args[0]), std::move(args[1]), std::move(args[2]));
        }
        // The parser has already upper-cased name, so the exact match against kDenied works. The
        // flag is stored on the node next to the resolved procedure entry.
        bool denied = detail::deniedFromText(name);
        auto c = std::make_unique<CallNode>(procEntry(name), denied);
        c->script = script_;
        c->args = std::move(args);
        c->byRef = std::move(byRef);
        return c;
    }

    // "{|" starts a code block; anything else is an array literal. The parameters are on blocks_
    // only while the body is parsed. The block's text is the exact source slice from "{" through
    // "}", for example "{|x| x+1}". "{||}" gives a block with no expressions.
    NodeP braces() {
        size_t start = cur().pos;
        ++p_;  // {
        if (accept(Tok::Pipe)) {
            auto body = std::make_shared<BlockBody>();
            auto def = std::make_unique<BlockDefNode>();
            BlockCtx ctx{{}, body.get(), def.get()};
            if (!accept(Tok::Pipe)) {
                for (;;) {
                    if (!is(Tok::Ident)) fail("expected a parameter name at column " + std::to_string(cur().pos + 1));
                    ctx.names.push_back(cur().text);
                    ++p_;
                    if (accept(Tok::Pipe)) break;
                    expect(Tok::Comma, "',' or '|'");
                }
            }
            body->params = ctx.names.size();
            blocks_.push_back(std::move(ctx));
            if (!is(Tok::RBrace)) {
                body->exprs.push_back(expr());
                while (accept(Tok::Comma)) body->exprs.push_back(expr());
            }
            blocks_.pop_back();
            size_t end = cur().pos;
            expect(Tok::RBrace, "'}'");
            body->text = std::string(text_.substr(start, end + 1 - start));
            def->body = std::move(body);
            return def;
        }
        // Array literals keep empty slots as null items, as call arguments do: "{1,,3}" has three
        // items with a null in the middle, and "{}" has none.
        std::vector<NodeP> items;
        if (!accept(Tok::RBrace)) {
            for (;;) {
                if (is(Tok::Comma) || is(Tok::RBrace))
                    items.push_back(nullptr);
                else
                    items.push_back(expr());
                if (accept(Tok::RBrace)) break;
                expect(Tok::Comma, "',' or '}'");
            }
        }
        return std::make_unique<ArrayLitNode>(std::move(items));
    }
};

}  // namespace

// The environment variable wins when it is set and not empty; otherwise a path under HOME is used.
// The result is empty when neither is available.
std::string installationSecretPath() {
    if (const char* p = std::getenv("KX_SECRET_FILE"); p && *p) return p;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/kx/secret";
    return {};
}

namespace detail {

void hideTheSecret() {
    // Initialising a function-local static registers the lambda once per process, and C++ makes
    // that initialisation thread-safe. The path is computed each time the lambda is called, not at
    // registration.
    static const bool hidden =
        (hideFromStoredText([] { return std::filesystem::path(installationSecretPath()); }), true);
    (void)hidden;
}

// Matches exactly and is case-sensitive, so callers must pass an upper-case name.
bool deniedFromText(std::string_view name) {
    for (const char* d : kDenied)
        if (name == d) return true;
    return false;
}

}  // namespace detail

// Upper-cases ASCII letters only, then requires both a registered procedure and a name not on the
// denied list. "ferase" becomes "FERASE" and is refused.
bool textMayCall(std::string_view name) {
    std::string identUpper(name);
    for (char& c : identUpper)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return findProc(identUpper) != nullptr && !detail::deniedFromText(identUpper);
}

namespace detail {

// Lexes the whole text first. A single token can only be End, so blank text fails as an empty
// expression before the parser runs. The tree is returned as const and shared, so one parse can be
// used by several holders.
std::shared_ptr<const ExprNode> parse(std::string_view text, bool script) {
    hideTheSecret();
    Lexer lx(text);
    std::vector<Token> toks = lx.run();
    if (toks.size() == 1) fail("empty expression");
    Parser p(text, std::move(toks), script);
    return std::shared_ptr<const ExprNode>(p.parseAll());
}

}  // namespace detail

}  // namespace xb
