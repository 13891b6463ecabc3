// The screen harness: runs a procedure on the headless terminal with a key script and gives the
// screen back for assertions.
//
//   ScreenHarness h;
//   h.run("ABC{Enter}{F2}", [&] { ... the procedure ... });
//   EXPECT_EQ(h.row(5), "Name: ABC");
//   EXPECT_EQ(h.attr(5, 6), 0x70);
//
// A procedure that waits for a key after the script is used up throws xb::KeysExhausted, so a
// forgotten key fails the test instead of hanging it; run() reports whether that happened.
//
// A long script is written one answer a line, each labelled with what it answers; stoppedAt()
// then names the answer the program stopped in:
//
//   h.run({{"code: blank, a new one", "{Enter}"},
//          {"name", "salary{Enter}"},
//          {"confirm", "Y"}},
//         [&] { ... });
//   EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/term/headless.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/settings.h"

namespace kxtest {

// One answer of a key script: what the program asks, and the keys typed to it.
struct Answer {
    std::string label;
    std::string keys;
};

class ScreenHarness {
public:
    explicit ScreenHarness(xb::HeadlessTerminal::Options opt = {}) : term_(opt) {
        saved_ = xb::settings();
        xb::setColor("W/N,N/W,N,N,N/W");
    }
    ~ScreenHarness() { xb::settings() = saved_; }

    // Types the script, then runs the procedure. Returns false when the procedure waited for a
    // key after the script was used up.
    bool run(std::string_view script, const std::function<void()>& proc) {
        answers_.clear();
        term_.type(script);
        return runTyped(proc);
    }
    // The same with the script written as labelled answers, typed in order.
    bool run(const std::vector<Answer>& answers, const std::function<void()>& proc) {
        answers_.clear();
        for (const Answer& a : answers) {
            term_.type(a.keys);
            answers_.emplace_back(a.label, term_.keysLeft());
        }
        return runTyped(proc);
    }
    // The label of the answer the last labelled script stopped in: the first whose keys were not
    // all taken, else the last ("" for a script without labels).
    std::string stoppedAt() const {
        if (answers_.empty()) return {};
        const size_t taken = answers_.back().second - term_.keysLeft();
        for (const auto& [label, typedTo] : answers_)
            if (typedTo > taken) return "stopped in the answer: " + label;
        return "stopped after the answer: " + answers_.back().first;
    }

private:
    bool runTyped(const std::function<void()>& proc) {
        try {
            proc();
        } catch (const xb::KeysExhausted&) {
            exhausted_ = true;
            return false;
        }
        return true;
    }

public:
    // Row r with its trailing blanks cut.
    std::string row(int r) const {
        std::string s = term_.rowText(r);
        size_t e = s.find_last_not_of(' ');
        return e == std::string::npos ? std::string() : s.substr(0, e + 1);
    }
    std::string text(int r, int c, int n) const { return term_.text(r, c, n); }
    uint8_t attr(int r, int c) const { return term_.attrAt(r, c); }
    uint8_t ch(int r, int c) const { return term_.charAt(r, c); }
    int cursorRow() const { return xb::row(); }
    int cursorCol() const { return xb::col(); }
    size_t keysLeft() const { return term_.keysLeft(); }
    bool exhausted() const { return exhausted_; }
    std::string dump() const { return term_.dump(); }
    xb::HeadlessTerminal& term() { return term_; }

private:
    xb::HeadlessTerminal term_;
    xb::Settings saved_;
    bool exhausted_ = false;
    // Each answer's label and the keys typed up to its end (counted as keysLeft() counts them).
    std::vector<std::pair<std::string, size_t>> answers_;
};

}  // namespace kxtest
