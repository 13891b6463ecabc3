// The run state the registers share.
#include "reports/register_vars.h"

#include <set>
#include <unordered_map>

#include "core/fields.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/value/value.h"
#include "runtime/vars/memvar.h"

namespace kx::reg {

namespace {

// This setter does not note names in the active VarRecorder; only setVar does.
void put(const std::string& name, xb::Value v) { xb::setPublic(name, std::move(v)); }

// Points at the names set of the innermost live VarRecorder, or null when none lives, in which
// case setVar records nothing.
std::set<std::string>* gRecorder = nullptr;

// The variable of a name, its handle made once a run: a report sets the same few hundred names
// bill after bill.
const xb::Var& handle(const std::string& name) {
    // The cache lives for the whole process and is never emptied, so each name's handle is built
    // once.
    static std::unordered_map<std::string, xb::Var> known;
    auto it = known.find(name);
    if (it == known.end()) it = known.emplace(name, xb::Var(name)).first;
    return it->second;
}

}  // namespace

void setVar(const std::string& name, const std::string& text) {
    // The name is noted even if the same name was set before; the set keeps it once.
    if (gRecorder) gRecorder->insert(name);
    handle(name).setPublic(xb::Value::str(text));
}

void setVar(const xb::Var& var, const std::string& text) {
    if (gRecorder) gRecorder->insert(var.name());
    var.setPublic(xb::Value::str(text));
}

// Each recorder hides the one before it and gives it back on destruction, so recorders must end in
// reverse order of creation, as scoped objects do.
VarRecorder::VarRecorder() : previous_(gRecorder) { gRecorder = &names_; }
VarRecorder::~VarRecorder() { gRecorder = previous_; }

void setList(const std::string& name, const std::vector<std::string>& items) {
    std::vector<xb::Value> values;
    for (const std::string& i : items) values.push_back(xb::Value::str(i));
    // The whole variable is replaced by a new array; earlier items are not kept.
    put(name, xb::Value::array(std::move(values)));
}

std::vector<std::string> list(const std::string& name) {
    std::vector<std::string> out;
    const xb::Value* v = xb::findMemvar(name);
    // A missing variable or a non-array gives an empty list, and items that are not text are
    // skipped.
    if (!v || !v->isArray()) return out;
    for (const xb::Value& i : v->a().items)
        if (i.isStr()) out.push_back(i.s());
    return out;
}

std::string lookUp(const char* alias, const std::string& code, const char* field) {
    return seekText(alias, code, field);
}

std::string memText(const char* name) {
    const xb::Value* v = xb::findMemvar(name);
    if (!v) return {};
    if (v->isStr()) return v->s();
    if (v->isNum()) return xb::alltrim(xb::strNum(v->n(), 12, 0));
    // An empty date (0) gives "" rather than a date text.
    if (v->isDate()) return v->j() ? xb::dateToDtos(v->j()) : std::string();
    return {};
}

std::string slashed(const std::string& ymd) {
    // Texts of 8 or more characters are read by position from their first 8; shorter ones give "".
    return ymd.size() < 8 ? std::string() : ymd.substr(6, 2) + "/" + ymd.substr(4, 2) + "/" + ymd.substr(0, 4);
}

}  // namespace kx::reg
