// Shared between the memvar table and the call stack: frames own the privates they declared.
#pragma once

#include <string>
#include <vector>

#include "runtime/value/value.h"

namespace xb {

struct MemvarSymbol {
    std::string name;
    // The visible slot is the last one; slot 0 may be the public. Each slot is heap-held so that a
    // reference stays valid while newer privates are pushed.
    std::vector<std::unique_ptr<Value>> slots;
    bool hasPublic = false;
    bool handle = false;  // a Var handle names it
};

MemvarSymbol* memvarSymbol(std::string_view name);  // creates the symbol (no slot) when missing
// Frame bookkeeping: the call stack pushes a mark and pops the privates declared since.
size_t privateMark();
void releasePrivatesTo(size_t mark);

}  // namespace xb
