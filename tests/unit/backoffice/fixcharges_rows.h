// The rules of fixchrg as the tests compare them.
#pragma once

#include <string>
#include <vector>

#include "core/fields.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"

namespace fixtest {

// The live rules of the open fixchrg, their fields joined by blanks.
inline std::vector<std::string> storedRules() {
    std::vector<std::string> out;
    xb::dbSelectArea("fixchrg");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::deleted()) continue;
        std::string row;
        for (const char* f : {"ENTTYPE", "SRSFIX", "SRSCODE", "PTYFIX", "PTYCODE", "ITMFIX", "ITMCODE", "GDSFIX",
                              "GDSCODE", "CHRGCODE"})
            row += std::string(row.empty() ? "" : " ") + xb::rtrim(kx::ftext(f));
        out.push_back(row);
    }
    return out;
}

}  // namespace fixtest
