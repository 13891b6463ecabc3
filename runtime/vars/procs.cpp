#include "runtime/vars/procs.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "runtime/err/error.h"
#include "runtime/vars/memvar_internal.h"

namespace xb {

namespace {

std::string upper(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = char(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

std::unordered_map<std::string, ProcFn>& registry() {
    static std::unordered_map<std::string, ProcFn> r;
    return r;
}

struct FrameRec {
    std::string name;
    int line = 0;
    size_t privMark = 0;
};

std::vector<FrameRec>& stack() {
    static std::vector<FrameRec> s;
    return s;
}

}  // namespace

ArgList::ArgList(std::initializer_list<Value> vals) {
    for (const Value& v : vals) add(v);
}

void ArgList::add(Value v) {
    vals_.push_back(std::move(v));
    refIndex_.push_back(-1);
}

void ArgList::addRef(Value& slot) {
    vals_.emplace_back();
    refIndex_.push_back(int(refs_.size()));
    refs_.push_back(&slot);
}

Args ArgList::args() {
    ptrs_.resize(vals_.size());
    for (size_t i = 0; i < vals_.size(); ++i)
        ptrs_[i] = refIndex_[i] < 0 ? &vals_[i] : refs_[size_t(refIndex_[i])];
    return Args(ptrs_.data(), ptrs_.size());
}

void registerProc(std::string_view name, ProcFn fn) { registry()[upper(name)] = fn; }

ProcFn findProc(std::string_view name) {
    auto& r = registry();
    auto it = r.find(upper(name));
    return it == r.end() ? nullptr : it->second;
}

Value callProc(std::string_view name, Args& args) {
    for (;;) {
        ProcFn fn = findProc(name);
        if (fn) {
            ProcFrame frame(name);
            return fn(args);
        }
        Error e;
        e.genCode = EG_NOFUNC;
        e.operation = upper(name);
        e.canRetry = true;
        e.canDefault = true;
        ErrorAnswer a = raise(e);
        if (a.kind == ErrorAnswer::Retry) continue;
        return a.kind == ErrorAnswer::Substitute ? a.value : Value();
    }
}

Value callProc(std::string_view name, ArgList args) {
    Args a = args.args();
    return callProc(name, a);
}

std::vector<std::string> procNames() {
    std::vector<std::string> names;
    for (auto& [k, v] : registry()) names.push_back(k);
    std::sort(names.begin(), names.end());
    return names;
}

ProcFrame::ProcFrame(std::string_view name) { stack().push_back({upper(name), 0, privateMark()}); }

ProcFrame::~ProcFrame() {
    auto& s = stack();
    releasePrivatesTo(s.back().privMark);
    s.pop_back();
}

void setProcLine(int line) {
    if (!stack().empty()) stack().back().line = line;
}

std::string procName(int level) {
    auto& s = stack();
    if (level < 0 || size_t(level) >= s.size()) return "";
    return s[s.size() - 1 - size_t(level)].name;
}

int procLine(int level) {
    auto& s = stack();
    if (level < 0 || size_t(level) >= s.size()) return 0;
    return s[s.size() - 1 - size_t(level)].line;
}

int callDepth() { return int(stack().size()); }

}  // namespace xb
