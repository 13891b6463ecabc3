// The bill-wise dialogs: one bill's settlement rows edited against the party's open documents,
// and where a note was adjusted.
#pragma once

#include <string_view>

#include "runtime/vars/procs.h"

namespace kx {

// The settlement rows of one bill (kind "A" sale side, "B" purchase side; codeKey is the kind +
// key, key the key alone or blank). A note is shown by VPAIDCR instead. F3 replaces the bill's
// rows and sets its status; Esc leaves every table as it was.
void VPAID(std::string_view codeKey, std::string_view key);
// The bills a note (kind "A"/"B", key) was adjusted against, with its amount and balance.
void VPAIDCR(std::string_view kind, std::string_view key);

extern const xb::ProcTable kSettlementProcs;

}  // namespace kx
