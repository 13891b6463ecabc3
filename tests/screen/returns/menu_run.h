// The returns' menus run by key script, every screen they show kept.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "screen_harness.h"
#include "ui_fixture.h"

namespace kxtest {

// Runs fn with the answers, the screens it showed in shots; true when it ran to its end.
inline bool runKeepingScreens(ScreenHarness& h, const std::vector<Answer>& answers, const std::function<void()>& fn,
                              std::vector<Shot>& shots) {
    shots.clear();
    KeyRecorder rec(h.term());
    const bool done = h.run(answers, fn);
    shots = rec.shots;
    return done;
}

// Whether a row of a kept screen holds the text.
inline bool shownIn(const std::vector<Shot>& shots, const std::string& text) {
    for (const auto& s : shots)
        for (const auto& r : s.rows)
            if (r.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace kxtest
