// Marking of bills and vouchers for a list of selection options without the selection menus: the
// options that only set the selection memory set it, the others mark the records that match the
// memory as it stands through this node's selection marks, which the filter builders then read.
#pragma once

#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

// MRP5XXX, MRP5YYY, MRP5ZZZ: the option numbers of the sales, purchase and voucher selection
// menus, in turn. Bills and vouchers of DR_1 to DR_2 (the firm's year when both are empty) are
// marked; DR_1 and DR_2 are emptied afterwards. The bills (vouchers) marked.
int MRP5XXX(const std::vector<int>& options);
int MRP5YYY(const std::vector<int>& options);
int MRP5ZZZ(const std::vector<int>& options);

extern const xb::ProcTable kRegisterMarkProcs;  // register_marks.cpp

}  // namespace kx
