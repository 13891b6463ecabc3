/*
 * Holds the name registry of ProcEntry rows and a call stack of frame records. callEntry runs a
 * row's function inside a CallGuard, which pushes a frame recording the current private mark and,
 * on return or exception, releases the privates declared since before popping it. A row with no
 * function raises EG_NOFUNC and retries while the error block asks. ArgList assembles the pointer
 * array behind Args, mixing its own copies with the caller's variables.
 */
#include "runtime/vars/procs.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <unordered_map>

#include "runtime/err/error.h"
#include "runtime/vars/memvar_internal.h"

namespace xb {

namespace {

std::string upperProcs(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = char(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

// Rows are heap-held and never erased, so a ProcEntry* stays valid for the whole run.
std::unordered_map<std::string, std::unique_ptr<ProcEntry>>& registry() {
    static std::unordered_map<std::string, std::unique_ptr<ProcEntry>> r;
    return r;
}

struct FrameRec {
    std::string name;
    int line = 0;
    int argCount = 0;
    size_t privMark = 0;
    bool fromText = false;
};

std::vector<FrameRec>& stack() {
    static std::vector<FrameRec> s;
    return s;
}

void pushFrame(std::string name, int argCount, bool fromText = false) {
    // The private mark is taken now, so only privates declared during this call are released
    // later.
    stack().push_back({std::move(name), 0, argCount, privateMark(), fromText});
}

void popFrame() {
    auto& s = stack();
    // Privates are released first, down to the mark this frame recorded, then the frame goes.
    releasePrivatesTo(s.back().privMark);
    s.pop_back();
}

// Pops the frame of one call, releasing the privates it declared, also when the call throws.
struct CallGuard {
    CallGuard(const std::string& name, int argCount, bool fromText) { pushFrame(name, argCount, fromText); }
    ~CallGuard() { popFrame(); }
    CallGuard(const CallGuard&) = delete;
    CallGuard& operator=(const CallGuard&) = delete;
};

}  // namespace

ArgList::ArgList(std::initializer_list<Value> vals) {
    for (const Value& v : vals) add(v);
}

void ArgList::add(Value v) {
    vals_.push_back(std::move(v));
    refIndex_.push_back(-1);
}

void ArgList::addRef(Value& slot) {
    // A placeholder keeps vals_ and refIndex_ the same length, so index i in both refers to
    // argument i; args() never points at the placeholder.
    vals_.emplace_back();
    refIndex_.push_back(int(refs_.size()));
    refs_.push_back(&slot);
}

Args ArgList::args() {
    ptrs_.resize(vals_.size());
    // Example: add(a), addRef(x), add(b) gives refIndex_ {-1, 0, -1} and pointers {&vals_[0], &x,
    // &vals_[2]}. Pointers into vals_ move if a later add() grows the vector, so an Args made
    // before such an add must not be used.
    for (size_t i = 0; i < vals_.size(); ++i) ptrs_[i] = refIndex_[i] < 0 ? &vals_[i] : refs_[size_t(refIndex_[i])];
    return Args(ptrs_.data(), ptrs_.size());
}

ProcEntry* procEntry(std::string_view name) {
    auto& r = registry();
    std::string key = upperProcs(name);
    auto it = r.find(key);
    // An unregistered name still gets a row, with a null function, which a later registerProc
    // fills in.
    if (it != r.end()) return it->second.get();
    auto e = std::make_unique<ProcEntry>();
    e->name = key;
    ProcEntry* p = e.get();
    r.emplace(std::move(key), std::move(e));
    return p;
}

void registerProc(std::string_view name, ProcFn fn) { registerProc(name, fn, PROC_NONE); }

void registerProc(std::string_view name, ProcFn fn, unsigned flags) {
    ProcEntry* e = procEntry(name);
    e->fn = fn;
    e->flags = flags;
}

void registerProcs(ProcTable table) {
    for (const ProcDef& d : table) registerProc(d.name, d.fn, d.flags);
}

ProcFn findProc(std::string_view name) {
    auto& r = registry();
    auto it = r.find(upperProcs(name));
    return it == r.end() ? nullptr : it->second->fn;
}

Value callEntry(ProcEntry* entry, Args& args, bool fromStoredText) {
    // A registered function runs at once, without building an error.
    if (ProcFn fn = entry->fn) {
        CallGuard frame(entry->name, int(args.count()), fromStoredText);
        return fn(args);
    }
    Error e;  // one error for all the tries, so that e.tries counts them
    e.genCode = EG_NOFUNC;
    e.subCode = 1001;
    e.operation = entry->name;
    e.canRetry = true;
    e.canDefault = true;
    for (;;) {
        // Re-checked on each pass because the error block may register the function before
        // answering Retry.
        if (ProcFn fn = entry->fn) {
            CallGuard frame(entry->name, int(args.count()), fromStoredText);
            return fn(args);
        }
        ErrorAnswer a = raise(e);
        if (a.kind == ErrorAnswer::Retry) continue;
        return a.kind == ErrorAnswer::Substitute ? a.value : Value();
    }
}

Value callProc(std::string_view name, Args& args) { return callEntry(procEntry(name), args); }

Value callProc(std::string_view name, ArgList args) {
    // The list is a by-value parameter, so the pointers Args holds into it stay valid until
    // callProc returns.
    Args a = args.args();
    return callProc(name, a);
}

std::vector<std::string> procNames() {
    std::vector<std::string> names;
    for (auto& [k, v] : registry())
        if (v->fn) names.push_back(k);
    std::sort(names.begin(), names.end());
    return names;
}

ProcFrame::ProcFrame(std::string_view name) { pushFrame(upperProcs(name), 0); }

ProcFrame::~ProcFrame() { popFrame(); }

void setProcLine(int line) {
    if (!stack().empty()) stack().back().line = line;
}

std::string procName(int level) {
    auto& s = stack();
    if (level < 0 || size_t(level) >= s.size()) return "";
    // Level 0 is the top frame; with three frames, level 1 reads s[1], the caller.
    return s[s.size() - 1 - size_t(level)].name;
}

int procLine(int level) {
    auto& s = stack();
    if (level < 0 || size_t(level) >= s.size()) return 0;
    return s[s.size() - 1 - size_t(level)].line;
}

int procArgCount(int level) {
    auto& s = stack();
    if (level < 0 || size_t(level) >= s.size()) return 0;
    return s[s.size() - 1 - size_t(level)].argCount;
}

int callDepth() { return int(stack().size()); }

// Only the top frame's flag counts: a procedure it calls through callProc gets a frame with the
// flag false.
bool calledFromStoredText() { return !stack().empty() && stack().back().fromText; }

}  // namespace xb
