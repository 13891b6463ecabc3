// What the masters' screen tests look for in a screen the program showed.
#pragma once

#include <string>

#include "ui_fixture.h"

namespace kxtest {

// True when the text stands on any row of the shot.
inline bool anywhere(const Shot& shot, const std::string& text) {
    for (int r = 0; r < 25; ++r)
        if (shot.has(r, text)) return true;
    return false;
}

}  // namespace kxtest
