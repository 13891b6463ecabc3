// The step runner shared by the report dialogs and the returns' input screens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/steps.h"

namespace {

using kx::steps::Step;

// Each step answers from its own list of answers, one per visit; the trail records the visits.
struct Script {
    std::vector<std::vector<Step>> answers;
    std::string trail;
    bool run() {
        std::vector<size_t> visit(answers.size(), 0);
        std::vector<std::function<Step()>> steps;
        for (size_t i = 0; i < answers.size(); ++i)
            steps.push_back([this, i, &visit] {
                trail += char('a' + i);
                // A step asked once more than its answers ends the run, marked in the trail.
                if (visit[i] >= answers[i].size()) {
                    trail += '!';
                    return Step::End;
                }
                return answers[i][visit[i]++];
            });
        return kx::steps::run(steps);
    }
};

TEST(StepRunner, GoesOnBackSkipsAndEnds) {
    constexpr Step N = Step::Next, B = Step::Back, S = Step::Skip, E = Step::End;
    struct Case {
        const char* what;
        std::vector<std::vector<Step>> answers;
        bool done;
        const char* trail;
    };
    const Case cases[] = {
        {"every step passed", {{N}, {N}, {N}}, true, "abc"},
        {"esc on the first step leaves", {{B}}, false, "a"},
        {"esc goes back one step", {{N, N}, {B, N}, {N}}, true, "ababc"},
        {"a skipped step is passed forward", {{N}, {S}, {N}}, true, "abc"},
        {"and passed backward on the way back", {{N, N}, {S, S, S}, {B, N}}, true, "abcbabc"},
        {"a skipped first step on the way back leaves", {{S, S}, {B}}, false, "aba"},
        {"an ending step ends", {{N}, {E}, {N}}, false, "ab"},
    };
    for (const Case& c : cases) {
        Script s{c.answers, ""};
        EXPECT_EQ(s.run(), c.done) << c.what;
        EXPECT_EQ(s.trail, c.trail) << c.what;
    }
}

}  // namespace
