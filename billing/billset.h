// The table set of bill entry opened for a while by a module that saves or removes bills outside
// the entry screens.
#pragma once

#include <utility>
#include <vector>

#include "runtime/value/value.h"
#include "runtime/vars/memvar.h"

namespace kx {

// Opens the sale (or purchase, which holds the sale set too) table set with the key orders saving
// seeks in, for the life of the guard: every area it opens is closed again and the bill's state
// variables (SBBN, FONCE, FBBN, ITEMR) are put back as they were.
class BillSetOpen {
public:
    explicit BillSetOpen(bool purchase);
    ~BillSetOpen();
    BillSetOpen(const BillSetOpen&) = delete;
    BillSetOpen& operator=(const BillSetOpen&) = delete;
    bool ok() const { return ok_; }

private:
    static constexpr int kAreas = 250;
    bool used_[kAreas + 1] = {};
    std::vector<std::pair<const xb::Var*, xb::Value>> kept_;
    bool ok_ = false;
};

}  // namespace kx
