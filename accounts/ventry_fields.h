// The small field helpers of the voucher screens.
#pragma once

#include <string>

#include "runtime/value/strings.h"
#include "runtime/value/value.h"
#include "ui/ui.h"

namespace kx {

// One field at row, col in the picture or mode; true when it was left with Esc. wrong and message
// are a refusal the field checks.
inline bool fieldEscaped(xb::Value& value, int row, int col, const std::string& mode, const std::string& wrong = {},
                         const std::string& message = {}) {
    GetsField f;
    f.row = row;
    f.col = col;
    f.mode = mode;
    if (!wrong.empty()) {
        f.cond[0] = wrong;
        f.msg[0] = message;
    }
    GETS(value, f);
    return f.esc;
}

// The question answered Y.
inline bool answeredYes(const std::string& question) { return xb::upper(BWARN(23, question)) == "Y"; }

}  // namespace kx
