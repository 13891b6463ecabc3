// Whether a screen taken at one of the keys showed a text.
#pragma once

#include <string>

#include "ui_fixture.h"

namespace kxtest {

inline bool shownAtAKey(const KeyRecorder& rec, const std::string& text) {
    for (const Shot& s : rec.shots)
        for (const std::string& r : s.rows)
            if (r.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace kxtest
