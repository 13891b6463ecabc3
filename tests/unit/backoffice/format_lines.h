// The lines of a print-format section as the designer's tests compare them.
#pragma once

#include <string>
#include <vector>

#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"

namespace designertest {

// The lines of the section key in chforms (open under its name) as "SEQ:ND1", in index order.
inline std::vector<std::string> sectionLines(const std::string& nn) {
    std::vector<std::string> out;
    xb::dbSelectArea("chforms");
    xb::dbSetOrder(1);
    xb::dbSeek(xb::Value::str(nn), 0);
    for (; !xb::eof() && xb::fieldGet("NN").s() == nn; xb::dbSkip())
        out.push_back(std::to_string(int(xb::fieldGet("SEQ").n())) + ":" + xb::alltrim(xb::fieldGet("ND1").s()));
    return out;
}

}  // namespace designertest
