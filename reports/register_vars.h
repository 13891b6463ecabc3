// The run state the registers share between their dialog, their gathering and their bodies: the
// print variables (texts) and the column lists built while the bills are copied.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "runtime/vars/memvar.h"

namespace kx::reg {

// A print variable of the report set to text (made public when no routine holds it).
void setVar(const std::string& name, const std::string& text);
// The same through the variable's handle.
void setVar(const xb::Var& var, const std::string& text);
// The names of the print variables set while it lives (the innermost recorder takes them).
class VarRecorder {
public:
    VarRecorder();
    ~VarRecorder();
    VarRecorder(const VarRecorder&) = delete;
    VarRecorder& operator=(const VarRecorder&) = delete;
    const std::set<std::string>& names() const { return names_; }

private:
    std::set<std::string> names_;
    std::set<std::string>* previous_;
};

// A run-state list of texts (ABGC1, ABTC...) written and read as an array of the run state.
void setList(const std::string& name, const std::vector<std::string>& items);
std::vector<std::string> list(const std::string& name);

// The trimmed field of the row whose key (the table's first order) is code, in the table open
// under alias; "" when there is none. Leaves the table where it stood.
std::string lookUp(const char* alias, const std::string& code, const char* field);
// A variable of the run as text: a number without decimals, a date as "yyyymmdd"; "" when it
// does not exist.
std::string memText(const char* name);
// "dd/mm/yyyy" of a stored "yyyymmdd" date ("" for a short text).
std::string slashed(const std::string& ymd);

}  // namespace kx::reg
