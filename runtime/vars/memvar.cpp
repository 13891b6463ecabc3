/*
 * Keeps one process-wide table of memvar symbols keyed by upper-cased name, each with a stack of
 * heap-held value slots whose last entry is the visible one. Publics go to the bottom of that
 * stack and privates to the top, and each private is also logged in declaration order so a frame
 * can pop back to a mark. Var caches a symbol pointer once; symbols are never erased, so those
 * pointers outlive clearMemvars. Reading a name with no slot raises EG_NOVAR and loops on Retry.
 */
#include "runtime/vars/memvar.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <unordered_map>

#include "runtime/err/error.h"
#include "runtime/vars/memvar_internal.h"

namespace xb {

namespace {

std::string nameUpper(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = char(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

struct Table {
    std::unordered_map<std::string, std::unique_ptr<MemvarSymbol>> symbols;
    std::vector<MemvarSymbol*> privates;  // declaration order; frames release from the end
};

Table& table() {
    static Table t;
    return t;
}

}  // namespace

MemvarSymbol* memvarSymbol(std::string_view name) {
    auto& t = table();
    std::string key = nameUpper(name);
    auto it = t.symbols.find(key);
    if (it != t.symbols.end()) return it->second.get();
    auto sym = std::make_unique<MemvarSymbol>();
    sym->name = key;
    MemvarSymbol* p = sym.get();
    t.symbols.emplace(std::move(key), std::move(sym));
    return p;
}

size_t privateMark() { return table().privates.size(); }

void releasePrivatesTo(size_t mark) {
    auto& p = table().privates;
    while (p.size() > mark) {
        MemvarSymbol* s = p.back();
        p.pop_back();
        // Publics sit at slot 0 and privates are pushed at the end, so the slot popped here is the
        // one this log entry pushed; a name declared twice in one frame is logged twice and loses
        // both.
        if (!s->slots.empty()) s->slots.pop_back();
    }
}

Var::Var(std::string_view name) : sym_(memvarSymbol(name)) { sym_->handle = true; }

bool Var::exists() const { return !sym_->slots.empty(); }

Value& Var::ref() const {
    if (!sym_->slots.empty()) return *sym_->slots.back();
    Error e;
    e.genCode = EG_NOVAR;
    e.subCode = 1003;
    e.operation = sym_->name;
    e.canRetry = true;
    e.canDefault = true;
    // Raises until a slot appears: Retry re-checks, and any other answer declares a private, so
    // the loop ends after the first non-Retry answer.
    while (sym_->slots.empty()) {
        ErrorAnswer a = raise(e);
        if (a.kind == ErrorAnswer::Retry) continue;  // the block may have created it
        // A default (or substitute) creates the variable as a private, so the caller has a slot.
        declarePrivate(sym_->name, a.kind == ErrorAnswer::Substitute ? a.value : Value());
    }
    return *sym_->slots.back();
}

void Var::set(Value v) const {
    if (sym_->slots.empty()) declarePrivate(sym_->name);
    *sym_->slots.back() = std::move(v);
}

void Var::setPublic(Value v) const {
    if (sym_->slots.empty()) declarePublic(sym_->name);
    *sym_->slots.back() = std::move(v);
}

const Value& Var::value() const {
    static const Value nil;
    return sym_->slots.empty() ? nil : *sym_->slots.back();
}

const std::string& Var::name() const { return sym_->name; }

void declarePublic(std::string_view name, Value init) {
    MemvarSymbol* s = memvarSymbol(name);
    if (s->hasPublic) return;
    // Inserted at the front so that private slots already live keep shadowing the public until
    // their frames release them.
    s->slots.insert(s->slots.begin(), std::make_unique<Value>(std::move(init)));
    s->hasPublic = true;
}

void setPublic(std::string_view name, Value v) {
    // The visible slot may be a private, which is then the one written.
    if (Value* slot = findMemvar(name))
        *slot = std::move(v);
    else
        declarePublic(name, std::move(v));
}

void declarePrivate(std::string_view name, Value init) {
    MemvarSymbol* s = memvarSymbol(name);
    s->slots.push_back(std::make_unique<Value>(std::move(init)));
    table().privates.push_back(s);
}

Value* findMemvar(std::string_view name) {
    auto& t = table();
    auto it = t.symbols.find(nameUpper(name));
    if (it == t.symbols.end() || it->second->slots.empty()) return nullptr;
    return it->second->slots.back().get();
}

Value& assignMemvar(std::string_view name, Value v) {
    MemvarSymbol* s = memvarSymbol(name);
    if (s->slots.empty()) declarePrivate(s->name);
    Value& slot = *s->slots.back();
    slot = std::move(v);
    return slot;
}

Value getMemvar(std::string_view name) {
    if (Value* v = findMemvar(name)) return *v;
    Error e;
    e.genCode = EG_NOVAR;
    e.subCode = 1003;
    e.operation = nameUpper(name);
    e.canRetry = true;
    e.canDefault = true;
    // Unlike Var::ref, this never creates a variable: Retry looks the name up again, Substitute
    // returns the error block's value, and any other answer gives NIL.
    for (;;) {
        if (Value* v = findMemvar(name)) return *v;
        ErrorAnswer a = raise(e);
        if (a.kind == ErrorAnswer::Retry) continue;
        return a.kind == ErrorAnswer::Substitute ? a.value : Value();
    }
}

bool memvarExists(std::string_view name) { return findMemvar(name) != nullptr; }

std::vector<std::string> memvarHandleNames() {
    std::vector<std::string> names;
    for (const auto& [k, s] : table().symbols)
        if (s->handle) names.push_back(k);
    std::sort(names.begin(), names.end());
    return names;
}

void clearMemvars() {
    auto& t = table();
    // Symbols stay in the map and only their slots go, so Var handles keep working and
    // memvarHandleNames still lists them.
    t.privates.clear();
    for (auto& [k, s] : t.symbols) {
        s->slots.clear();
        s->hasPublic = false;
    }
}

}  // namespace xb
